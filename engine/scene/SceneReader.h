#pragma once
// Builds the objects of a scene or template file (JSON) into a dormant scene, then resolves the
// references between them. Errors name the file, the JSON path and what was expected; a file with
// any error is not used at all (its objects are removed without a lifecycle).
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/json/JsonRead.h"
#include "engine/reflect/Context.h"

namespace hc {

class World;
class SceneManager;
class Scene;
class SceneObject;
class Transform;
class Component;

class SceneReader {
  public:
    SceneReader(World& world, Scene* target, std::string file);

    // Checks the file's outer shape ({ "name", "objects": [...] }); false on error.
    bool Begin(const nlohmann::json& root);
    size_t total() const { return objects_ ? objects_->size() : 0; }
    size_t built() const { return next_; }
    bool done() const { return next_ >= total(); }
    // Builds up to `maxRoots` more root objects.
    void BuildSome(size_t maxRoots);
    // Resolves references; on any error removes what was built (unless `discardOnError` is
    // false: the scene checker looks at the objects first). True when the file is usable.
    bool Finish(bool discardOnError = true);
    // Removes every object built so far, without a lifecycle.
    void Discard();

    const std::vector<std::string>& errors() const { return ctx_.errors(); }
    const std::vector<SceneObject*>& roots() const { return roots_; }
    std::string sceneName;

  private:
    SceneObject* BuildNode(const nlohmann::json& node, Transform* parent);
    void ReadComponents(const nlohmann::json& list, SceneObject& g);
    void ReadOverrides(const nlohmann::json& set, SceneObject& g);
    void ReadFields(const nlohmann::json& fields, Component& c, bool skipType);
    SceneObject* ResolvePath(const std::string& ref, SceneObject* holder) const;

    World& world_;
    Scene* target_;
    ReadContext ctx_;
    const nlohmann::json* objects_ = nullptr;
    nlohmann::json root_;
    size_t next_ = 0;
    std::vector<SceneObject*> roots_;
};

}  // namespace hc
