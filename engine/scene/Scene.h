#pragma once
// A loaded scene: a named set of root objects. A dormant scene (templates, a scene still loading)
// gives its objects no lifecycle and hides them from lookups.
#include <string>
#include <vector>

namespace hc {

class SceneObject;
class World;

class Scene {
  public:
    std::string name;
    std::string path;
    int buildNumber = -1;
    bool dormant = false;

    // Root objects in creation order.
    std::vector<SceneObject*> GetRootGameObjects(const World& w) const;
    bool isLoaded = false;
};

}  // namespace hc
