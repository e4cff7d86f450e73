#pragma once
// The build list (build number -> scene file and name), scene loading and unloading, templates
// and the objects that survive loads. Owned by the world.
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/Scene.h"
#include "engine/scene/SceneLoad.h"

namespace hc {

class World;
class SceneObject;

struct BuildEntry {
    int index = 0;
    std::string name;
    std::string path;  // relative to the assets folder
};

// Result of reading a scene or template file.
struct LoadResult {
    Scene* scene = nullptr;           // the (still dormant) scene, or null on failure
    std::vector<std::string> errors;  // one line each: file, JSON path, what was expected
    bool ok() const { return scene != nullptr && errors.empty(); }
};

class SceneManager {
  public:
    explicit SceneManager(World& world);
    ~SceneManager();

    // Folder that scene, template and asset paths are relative to.
    void SetAssetsRoot(std::string root) { assetsRoot_ = std::move(root); }
    const std::string& assetsRoot() const { return assetsRoot_; }
    std::string ResolveAssetPath(const std::string& relative) const;

    void SetBuildList(std::vector<BuildEntry> list) { buildList_ = std::move(list); }
    const std::vector<BuildEntry>& buildList() const { return buildList_; }
    int buildListSize() const { return static_cast<int>(buildList_.size()); }
    const BuildEntry* FindBuildEntry(int index) const;
    const BuildEntry* FindBuildEntry(std::string_view name) const;

    // Replaces the loaded scene at the end of this frame. Unknown scenes: one error, no change.
    void LoadScene(int buildNumber);
    void LoadScene(std::string_view name);
    // Loads the active scene again from its file at the end of this frame (also a scene that was
    // read from a file outside the build list). False when there is no active scene.
    bool ReloadActiveScene();
    // Loads over several frames; progress reaches 0.9 when only activation is left. The old scene
    // goes away when the new one activates. Unknown scenes: an operation that never completes.
    std::shared_ptr<SceneLoad> LoadSceneAsync(int buildNumber);
    std::shared_ptr<SceneLoad> LoadSceneAsync(std::string_view name);

    // Reads a scene file now and makes it the active scene, replacing the loaded one (runner,
    // tests). Errors are logged, one line each, and returned; on failure nothing changes.
    LoadResult LoadSceneNow(const std::string& path, int buildNumber = -1, std::string name = "");
    // Reads a scene from JSON already in memory (tests); `file` names it in errors.
    LoadResult LoadSceneFromJson(const nlohmann::json& j, const std::string& file,
                                 int buildNumber = -1);

    Scene* GetActiveScene() const { return active_; }
    // Scene that new objects go to when none is given.
    Scene* defaultScene();
    // Keeps an object (a root) alive across scene loads.
    void KeepAcrossSceneLoads(SceneObject* g);
    Scene* persistentScene() const { return persistent_.get(); }
    Scene* templateScene() const { return templates_.get(); }

    // Loads (once) a template file into the dormant template scene; returns its root or null
    // with the reason in `error`.
    SceneObject* LoadTemplate(const std::string& path, std::string& error);

    // End of frame: advances asynchronous loads and performs pending ones.
    void EndFrame();
    bool loading() const { return !queue_.empty(); }
    // Scene loads that failed since start: unknown build numbers or names and broken files
    // (the runner ends a headless run on one).
    int failedLoads() const { return failedLoads_; }

  private:
    struct Pending;
    void Activate(std::unique_ptr<Scene> scene);
    LoadResult BuildAndActivate(const nlohmann::json& j, const std::string& file, int buildNumber,
                                const std::string& name);
    void StepAsync(Pending& p);
    std::unique_ptr<Pending> MakePending(const BuildEntry* e, bool async);

    World& world_;
    std::string assetsRoot_ = "assets";
    std::vector<BuildEntry> buildList_;
    std::vector<std::unique_ptr<Scene>> loaded_;
    Scene* active_ = nullptr;
    std::unique_ptr<Scene> persistent_;
    std::unique_ptr<Scene> templates_;
    std::map<std::string, SceneObject*> templateRoots_;
    std::deque<std::unique_ptr<Pending>> queue_;
    int failedLoads_ = 0;
};

}  // namespace hc
