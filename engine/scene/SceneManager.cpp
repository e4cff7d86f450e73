/*
 * Swaps scenes, keeps templates for cloning and holds the objects that outlive a load. LoadScene,
 * LoadSceneAsync and ReloadActiveScene just queue a Pending; EndFrame moves the front one through
 * StepAsync and, once it is Ready, calls Activate. LoadSceneNow and LoadSceneFromJson skip the
 * queue and go through BuildAndActivate at once. Both routes build into a dormant scene and
 * replace the loaded one only in Activate, so a load that fails before then leaves it in place.
 */
#include "engine/scene/SceneManager.h"

#include <filesystem>

#include "engine/log/Log.h"
#include "engine/object/SceneObject.h"
#include "engine/scene/SceneReader.h"
#include "engine/world/World.h"

namespace hc {

using json = nlohmann::json;

// Roots built per frame by an asynchronous load.
static constexpr size_t kRootsPerFrame = 64;

// One queued load. `entry` is a copy, so a later SetBuildList can't pull it away. `scene` is
// declared before `reader` so that the reader, which was given a pointer to it, is destroyed
// first. `op` is shared with the caller of LoadSceneAsync and may outlive this object.
struct SceneManager::Pending {
    enum class Stage { Read, Build, Ready, Failed };
    Stage stage = Stage::Read;
    bool async = false;
    BuildEntry entry;
    bool known = true;
    std::shared_ptr<SceneLoad> op = std::make_shared<SceneLoad>();
    std::unique_ptr<Scene> scene;
    std::unique_ptr<SceneReader> reader;
    json root;
};

// Neither scene is put in loaded_, the list that Activate clears, so both last as long as the
// manager.
SceneManager::SceneManager(World& world) : world_(world) {
    persistent_ = std::make_unique<Scene>();
    persistent_->name = "KeepAcrossSceneLoads";
    persistent_->isLoaded = true;
    templates_ = std::make_unique<Scene>();
    templates_->name = "Templates";
    templates_->dormant = true;
}

// Defined here because Pending is incomplete in the header and the queue's unique_ptrs need the
// full type to delete it.
SceneManager::~SceneManager() = default;

std::string SceneManager::ResolveAssetPath(const std::string& relative) const {
    std::filesystem::path p(relative);
    if (p.is_absolute()) return relative;
    return (std::filesystem::path(assetsRoot_) / p).string();
}

const BuildEntry* SceneManager::FindBuildEntry(int index) const {
    for (const auto& e : buildList_)
        if (e.index == index) return &e;
    return nullptr;
}

const BuildEntry* SceneManager::FindBuildEntry(std::string_view name) const {
    for (const auto& e : buildList_)
        if (e.name == name) return &e;
    return nullptr;
}

// A scene made here joins loaded_, so the next Activate removes it with its objects. Its path
// stays empty, which is why ReloadActiveScene refuses it.
Scene* SceneManager::defaultScene() {
    if (active_) return active_;
    // Objects made before any scene is loaded live in an unnamed scene of their own.
    auto s = std::make_unique<Scene>();
    s->name = "Untitled";
    s->isLoaded = true;
    active_ = s.get();
    loaded_.push_back(std::move(s));
    return active_;
}

std::unique_ptr<SceneManager::Pending> SceneManager::MakePending(const BuildEntry* e, bool async) {
    auto p = std::make_unique<Pending>();
    p->async = async;
    if (e) p->entry = *e;
    p->known = e != nullptr;
    return p;
}

void SceneManager::LoadScene(int buildNumber) {
    const BuildEntry* e = FindBuildEntry(buildNumber);
    if (!e) {
        Log::Error("Scene with build index {} is not in the build list", buildNumber);
        ++failedLoads_;
        return;
    }
    queue_.push_back(MakePending(e, false));
}

void SceneManager::LoadScene(std::string_view name) {
    const BuildEntry* e = FindBuildEntry(name);
    if (!e) {
        Log::Error("Scene '{}' is not in the build list", name);
        ++failedLoads_;
        return;
    }
    queue_.push_back(MakePending(e, false));
}

bool SceneManager::ReloadActiveScene() {
    if (!active_ || active_->path.empty()) return false;
    const BuildEntry e{active_->buildNumber, active_->name, active_->path};
    queue_.push_back(MakePending(&e, false));
    return true;
}

// An unknown scene is queued as well, with its operation already failed. failedLoads_ isn't raised
// here, because EndFrame counts the entry when it reaches the front.
std::shared_ptr<SceneLoad> SceneManager::LoadSceneAsync(int buildNumber) {
    const BuildEntry* e = FindBuildEntry(buildNumber);
    if (!e) Log::Error("Scene with build index {} is not in the build list", buildNumber);
    auto p = MakePending(e, true);
    auto op = p->op;
    if (!e) op->Fail();
    queue_.push_back(std::move(p));
    return op;
}

std::shared_ptr<SceneLoad> SceneManager::LoadSceneAsync(std::string_view name) {
    const BuildEntry* e = FindBuildEntry(name);
    if (!e) Log::Error("Scene '{}' is not in the build list", name);
    auto p = MakePending(e, true);
    auto op = p->op;
    if (!e) op->Fail();
    queue_.push_back(std::move(p));
    return op;
}

// Takes one load as far as it may go in this call. A synchronous load falls through from Read to
// Build and ends up Ready or Failed at once. An asynchronous one returns after reading and then
// builds up to kRootsPerFrame roots per call, so 150 roots take one reading call and three
// building calls (64, 64, 22).
void SceneManager::StepAsync(Pending& p) {
    using S = Pending::Stage;
    if (p.stage == S::Read) {
        if (!p.known) {
            p.stage = S::Failed;
            return;
        }
        std::string err;
        std::string file = p.entry.path;
        if (!ReadJsonFile(ResolveAssetPath(file), file, p.root, err)) {
            Log::Error("{}", err);
            p.op->Fail();
            p.stage = S::Failed;
            return;
        }
        p.scene = std::make_unique<Scene>();
        p.scene->dormant = true;
        p.scene->path = file;
        p.scene->buildNumber = p.entry.index;
        p.reader = std::make_unique<SceneReader>(world_, p.scene.get(), file);
        if (!p.reader->Begin(p.root)) {
            for (auto& e : p.reader->errors()) Log::Error("{}", e);
            p.op->Fail();
            p.stage = S::Failed;
            return;
        }
        p.scene->name = p.entry.name.empty() ? p.reader->sceneName : p.entry.name;
        p.stage = S::Build;
        p.op->SetProgress(0.1f);
        if (p.async) return;
    }
    if (p.stage == S::Build) {
        p.reader->BuildSome(p.async ? kRootsPerFrame : static_cast<size_t>(-1));
        // At least 1, so an empty object list doesn't divide by zero. With 64 of 160 roots built
        // the progress is 0.1 + 0.8 * 0.4 = 0.42.
        size_t total = std::max<size_t>(1, p.reader->total());
        p.op->SetProgress(0.1f +
                          0.8f * static_cast<float>(p.reader->built()) / static_cast<float>(total));
        if (!p.reader->done()) return;
        if (!p.reader->Finish()) {
            for (auto& e : p.reader->errors()) Log::Error("{}", e);
            p.op->Fail();
            p.stage = S::Failed;
            return;
        }
        p.op->SetProgress(0.9f);
        p.stage = S::Ready;
        if (p.async) return;  // activation in a later frame at the earliest
    }
}

// Works on the front of the queue only, so a load that is still building or waits for
// activateWhenReady holds up those behind it. Failed loads are dropped and the next one gets its
// turn in the same call.
void SceneManager::EndFrame() {
    while (!queue_.empty()) {
        Pending& p = *queue_.front();
        StepAsync(p);
        if (p.stage == Pending::Stage::Failed) {
            // A failed load never completes; the current scene stays.
            ++failedLoads_;
            queue_.pop_front();
            continue;
        }
        if (p.stage != Pending::Stage::Ready) return;
        if (p.async && !p.op->activateWhenReady) return;
        // Copied because pop_front destroys the Pending. Finish comes last, so done() turns true
        // only after the scene has been activated.
        auto op = p.op;
        Activate(std::move(p.scene));
        queue_.pop_front();
        op->Finish();
        return;  // one activation per frame
    }
}

// Objects are destroyed before loaded_ is cleared, while their Scene still exists. active_ is
// taken before the move empties `scene`, and dormant is cleared before RefreshTree, since a
// dormant scene gives its objects no lifecycle.
void SceneManager::Activate(std::unique_ptr<Scene> scene) {
    // The old scenes go first (OnSwitchOff, OnRemove), then the new one goes live.
    for (auto& s : loaded_) world_.DestroyObjectsOfScene(s.get());
    loaded_.clear();
    active_ = scene.get();
    scene->isLoaded = true;
    scene->dormant = false;
    world_.time().sceneStartTime = world_.time().gameTime;
    loaded_.push_back(std::move(scene));
    for (SceneObject* r : active_->GetRootGameObjects(world_)) world_.RefreshTree(*r);
    Log::Info("Scene '{}' (build index {}) loaded at {:.2f} s", active_->name, active_->buildNumber,
              world_.time().gameTime);
}

LoadResult SceneManager::LoadSceneFromJson(const json& j, const std::string& file,
                                           int buildNumber) {
    return BuildAndActivate(j, file, buildNumber, "");
}

LoadResult SceneManager::BuildAndActivate(const json& j, const std::string& file, int buildNumber,
                                          const std::string& name) {
    LoadResult result;
    auto scene = std::make_unique<Scene>();
    scene->dormant = true;
    scene->path = file;
    scene->buildNumber = buildNumber;
    SceneReader reader(world_, scene.get(), file);
    bool ok = reader.Begin(j);
    if (ok) {
        reader.BuildSome(static_cast<size_t>(-1));
        ok = reader.Finish();
    }
    if (!ok) {
        result.errors = reader.errors();
        for (auto& e : result.errors) Log::Error("{}", e);
        ++failedLoads_;
        return result;
    }
    scene->name = !name.empty() ? name : reader.sceneName;
    Scene* raw = scene.get();
    Activate(std::move(scene));
    result.scene = raw;
    return result;
}

LoadResult SceneManager::LoadSceneNow(const std::string& path, int buildNumber, std::string name) {
    json j;
    std::string err;
    if (!ReadJsonFile(ResolveAssetPath(path), path, j, err)) {
        Log::Error("{}", err);
        ++failedLoads_;
        LoadResult result;
        result.errors.push_back(err);
        return result;
    }
    return BuildAndActivate(j, path, buildNumber, name);
}

// Climbs to the top of the tree first, so a call on a child hands its root to the persistent
// scene.
void SceneManager::KeepAcrossSceneLoads(SceneObject* g) {
    if (!g) return;
    Transform* root = g->transform().root();
    world_.AddObjectToScene(root->sceneObject(), persistent_.get());
}

// The map holds the root of a loaded template, or null while it is being read. If a.json uses
// b.json and b.json uses a.json, the second request for a.json finds the null and fails instead of
// recursing without end. Failures erase the entry, so a later call tries the file again.
SceneObject* SceneManager::LoadTemplate(const std::string& path, std::string& error) {
    auto it = templateRoots_.find(path);
    if (it != templateRoots_.end()) {
        if (!it->second) error = path + ": the template includes itself";
        return it->second;
    }
    templateRoots_[path] = nullptr;  // marks "loading" against cycles
    json j;
    if (!ReadJsonFile(ResolveAssetPath(path), path, j, error)) {
        templateRoots_.erase(path);
        return nullptr;
    }
    SceneReader reader(world_, templates_.get(), path);
    bool ok = reader.Begin(j);
    if (ok) {
        reader.BuildSome(static_cast<size_t>(-1));
        ok = reader.Finish();
    }
    if (ok && reader.roots().size() != 1) {
        error = path + ": /objects: expected exactly one root object in a template";
        // Finish succeeded here, so the roots still stand in the template scene, which outlives
        // this call, and have to be removed one by one.
        for (SceneObject* r : reader.roots()) world_.DestroyNow(r);
        templateRoots_.erase(path);
        return nullptr;
    }
    if (!ok) {
        error.clear();
        for (auto& e : reader.errors()) error += (error.empty() ? "" : "\n") + e;
        templateRoots_.erase(path);
        return nullptr;
    }
    templateRoots_[path] = reader.roots()[0];
    return reader.roots()[0];
}

// Scans the world's whole object list, so the cost grows with all objects, not just this scene's.
// The result is a separate list, which Activate can walk even if refreshing a tree adds objects to
// the world.
std::vector<SceneObject*> Scene::GetRootGameObjects(const World& w) const {
    std::vector<SceneObject*> out;
    for (const auto& g : w.objects())
        if (g && g->scene() == this && !g->transform().parent()) out.push_back(g.get());
    return out;
}

}  // namespace hc
