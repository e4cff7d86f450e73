#pragma once
// One world: the loaded scenes, their objects, the frame loop, time, randomness, the settings
// store and the platform services. The most recently created world is World::Current(), the
// engine's documented "current world" singleton that Time::, Random::, Find* and the scene
// singletons read.
//
// A frame (World::Frame) always runs in this order (systems in SystemOrder within each step):
//   1. systems' BeginFrame (input)       2. Start of newly enabled components
//   3. fixed steps: PhysicsStep, systems' FixedStep (physics, trigger and collision callbacks)
//   4. Update                            5. routines
//   6. systems' Animate (animators, OnRootMotion, OnSolveIK)
//   7. AfterUpdate                        8. systems' Render, DrawOverlay
//   9. end of frame: due and pending destroys, systems' EndFrame, scene loads, store commit
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/object/Layers.h"
#include "engine/object/SceneObject.h"
#include "engine/routine/Routine.h"
#include "engine/world/LiveList.h"
#include "engine/world/Random.h"
#include "engine/world/Time.h"

namespace hc {

class Scene;
class SceneManager;
class SettingsStore;
class Platform;

// The one order the engine systems run in, within each phase of the frame: input is read before
// the UI hit-tests it, keyboard and pad focus moves after the pointers, the platform services
// deliver their events before the game's updates, navigation moves agents before animators pose
// them, audio mixes after everything has moved, drawing comes last. A scene cannot change it by
// which system it happens to create first. Each system names its place as `static constexpr
// SystemOrder kOrder`.
enum class SystemOrder {
    Input,
    Ui,
    Focus,
    Services,
    Physics,
    Navigation,
    Animation,
    Audio,
    Render
};

// An engine subsystem hooked into the frame (physics, animation, input, rendering, audio).
class WorldSystem {
  public:
    virtual ~WorldSystem() = default;
    SystemOrder order() const { return order_; }
    virtual void BeginFrame(World&) {}
    virtual void FixedStep(World&, float /*dt*/) {}
    virtual void Animate(World&, float /*dt*/) {}
    virtual void Render(World&) {}
    virtual void EndFrame(World&) {}

  private:
    friend class World;
    SystemOrder order_ = SystemOrder::Input;
};

class World {
  public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World* Current();

    // --- objects
    // New root object (or child of `parent`) in `scene` (default: the active scene). Its
    // components get their lifecycle when the scene is live.
    SceneObject* CreateObject(std::string name, Transform* parent = nullptr,
                              Scene* scene = nullptr);
    // Destroys a game object (with its children) or a component at the end of the frame, or
    // `delay` scaled seconds later.
    void Destroy(Object* obj, float delay = 0);
    // Destroys at once (OnSwitchOff and OnRemove run now).
    void DestroyNow(Object* obj);
    // Deep copy of `original` and its children with references inside the copy remapped to the
    // copy. With no parent the copy is a root of the active scene.
    SceneObject* Spawn(const SceneObject& original, Transform* parent = nullptr);
    SceneObject* Spawn(const SceneObject& original, const Vec3& position, const Quat& rotation,
                       Transform* parent = nullptr);
    // Copy used while a scene loads: no lifecycle until the scene goes live.
    SceneObject* CloneInto(const SceneObject& original, Scene* scene, Transform* parent);

    template <class T>
    T* FindFirst(bool includeInactive = false) const {
        for (const auto& g : objects_) {
            if (!g || !Findable(*g, includeInactive)) continue;
            for (auto& c : g->components())
                if (auto* p = dynamic_cast<T*>(c.get()))
                    if (includeInactive || c->enabledSelf()) return p;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindAll(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const auto& g : objects_) {
            if (!g || !Findable(*g, includeInactive)) continue;
            for (auto& c : g->components())
                if (auto* p = dynamic_cast<T*>(c.get()))
                    if (includeInactive || c->enabledSelf()) out.push_back(p);
        }
        return out;
    }
    // Live components of type T (and its subtypes), in the order they went live; kept up to date
    // as components go on and off, so a system that looks its components up every frame pays
    // for those components only. The first call for a type builds its list once.
    template <class T>
    LiveOf<T> Live() const {
        return LiveOf<T>(LiveOfType(*SceneObject::TypeOf<T>()));
    }
    // The first of them (the one to take where a scene holds one of a kind), without a search
    // of the world's objects.
    template <class T>
    T* FirstLive() const {
        for (T* p : Live<T>()) return p;
        return nullptr;
    }
    // Every component of type T (and its subtypes) on this world's objects, switched on or not,
    // in the order they were added.
    template <class T>
    LiveOf<T> Attached() const {
        return LiveOf<T>(AttachedOfType(*SceneObject::TypeOf<T>()));
    }
    const LiveList& LiveOfType(const TypeInfo& t) const;
    const LiveList& AttachedOfType(const TypeInfo& t) const;
    SceneObject* FindTagged(std::string_view tag) const;
    std::vector<SceneObject*> FindAllTagged(std::string_view tag) const;
    SceneObject* Find(std::string_view nameOrPath) const;
    // Objects of the live scenes, in creation order (null entries are destroyed ones).
    const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }
    size_t objectCount() const { return objectCount_; }

    // --- the frame
    void Frame(float dt);
    TimeState& time() { return time_; }
    const TimeState& time() const { return time_; }
    RandomGenerator& random() { return random_; }
    Layers& layers() { return layers_; }
    const Layers& layers() const { return layers_; }
    SceneManager& scenes() { return *scenes_; }
    SettingsStore& store() { return *store_; }
    void SetStore(std::unique_ptr<SettingsStore> s);
    Platform& platform() { return *platform_; }
    void SetPlatform(std::unique_ptr<Platform> p);
    bool headless = true;

    // --- systems
    template <class T>
    T* GetSystem() const {
        // The few systems are looked up very often: a look by the type's address comes first,
        // the full comparison of types only when that misses.
        const std::type_info& want = typeid(T);
        for (const auto& [type, system] : systemIndex_)
            if (type == &want) return static_cast<T*>(system);
        for (const auto& [type, system] : systemIndex_)
            if (*type == want) return static_cast<T*>(system);
        return nullptr;
    }
    template <class T, class... A>
    T& GetOrAddSystem(A&&... args) {
        if (T* s = GetSystem<T>()) return *s;
        auto p = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = p.get();
        raw->order_ = T::kOrder;
        systemIndex_.emplace_back(&typeid(T), raw);
        InsertSystem(std::move(p));
        return *raw;
    }

    // --- routines
    RoutineHandle StartRoutine(Component* owner, Routine r);
    void StopRoutine(RoutineHandle h);
    void StopAllRoutines(const Component* owner);
    size_t routineCount() const { return routines_.size(); }

    // --- lifecycle plumbing (used by SceneObject, Component and the scene loader)
    void RefreshComponent(Component& c);
    void RefreshTree(SceneObject& root);
    void AddObjectToScene(SceneObject& g, Scene* s);
    // Live components, in the order they went live (null entries are switched off ones).
    const std::vector<Component*>& liveComponents() const { return live_.items(); }
    // Watched transforms that moved since the queue was last taken (see Transform::WatchMoves);
    // their queued flags stay set until the taker clears them.
    void NoteMoved(Transform& t) { moved_.push_back(t.handle()); }
    std::vector<ObjectHandle> TakeMoved() { return std::exchange(moved_, {}); }
    // Objects with watched transforms whose layer changed since the list was last taken (a
    // collider's layer is its object's).
    void NoteRelayered(SceneObject& g) { relayered_.push_back(g.handle()); }
    std::vector<ObjectHandle> TakeRelayered() { return std::exchange(relayered_, {}); }
    // Counts changes of parent anywhere in the world, so caches of "is below" answers know when
    // to look again.
    uint64_t reparentCount() const { return reparentCount_; }
    void NoteReparented() { ++reparentCount_; }
    // An object's tag changed from `old` (kept in the per-tag lists).
    void NoteRetagged(SceneObject& g, std::string_view old);
    // A component joins or leaves its object (kept in the per-type lists).
    void NoteAdded(Component& c);
    void NoteRemoved(Component& c);
    void DestroyObjectsOfScene(Scene* s);
    // Pending Start calls are run now (step 2 of the frame).
    void RunPendingStarts();

  private:
    // Objects with one tag, in world order (null: destroyed this frame), with their places in
    // the world's list so that one is found without a look at the others.
    struct TaggedList {
        std::vector<size_t> places;
        std::vector<SceneObject*> objects;
        bool holes = false;
    };
    struct TagHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    const TaggedList& Tagged(std::string_view tag) const;
    void Untag(SceneObject& g, std::string_view tag);
    bool Findable(const SceneObject& g, bool includeInactive) const;
    void RemoveObjectNow(Object* obj);
    void DestroyTree(SceneObject& g);
    void StepRoutines();
    void ProcessDestroys();
    void Compact();
    template <class Fn>
    void ForLive(int hook, Fn&& fn);
    template <class Fn>
    void ForSystems(Fn&& fn);
    void InsertSystem(std::unique_ptr<WorldSystem> s);
    void GoLive(Component& c);
    void LeaveLive(Component& c);

    struct RoutineEntry {
        uint64_t id;
        Ref<Component> owner;
        Routine::Handle handle;
    };

    TimeState time_;
    RandomGenerator random_;
    Layers layers_;
    std::unique_ptr<SceneManager> scenes_;
    std::unique_ptr<SettingsStore> store_;
    std::unique_ptr<Platform> platform_;
    std::vector<std::unique_ptr<SceneObject>> objects_;
    size_t objectCount_ = 0;
    // The frame's hook lists and the per-type lists (see Live and Attached).
    enum { kPhysicsStepList, kUpdateList, kAfterUpdateList, kOverlayList, kHookLists };
    LiveList live_;
    LiveList hookLists_[kHookLists];
    mutable std::unordered_map<const TypeInfo*, LiveList> liveByType_;
    mutable std::unordered_map<const TypeInfo*, LiveList> attachedByType_;
    // Built for a tag the first time it is looked for, then kept up to date.
    mutable std::unordered_map<std::string, TaggedList, TagHash, std::equal_to<>> tagged_;
    std::vector<ObjectHandle> moved_;
    std::vector<ObjectHandle> relayered_;
    uint64_t reparentCount_ = 1;
    uint64_t nextLiveOrder_ = 1;
    uint64_t nextAddOrder_ = 1;
    std::vector<Ref<Component>> pendingStart_;
    std::vector<ObjectHandle> pendingDestroy_;
    struct TimedDestroy {
        ObjectHandle h;
        double due;
    };
    std::vector<TimedDestroy> timedDestroy_;
    std::vector<RoutineEntry> routines_;
    uint64_t nextRoutineId_ = 1;
    std::vector<std::unique_ptr<WorldSystem>> systems_;
    std::vector<std::pair<const std::type_info*, WorldSystem*>> systemIndex_;
    bool compactNeeded_ = false;
    bool objectHoles_ = false;
    World* previous_ = nullptr;
};

// Shorthands for the current world.
inline void Destroy(Object* obj, float delay = 0) {
    if (World* w = World::Current()) w->Destroy(obj, delay);
}
inline SceneObject* Spawn(const SceneObject& original, const Vec3& p, const Quat& r,
                          Transform* parent = nullptr) {
    return World::Current()->Spawn(original, p, r, parent);
}
template <class T>
T* FindFirst(bool includeInactive = false) {
    World* w = World::Current();
    return w ? w->FindFirst<T>(includeInactive) : nullptr;
}

// Cached lookup of a scene singleton: returns the cached component, refinding the first live
// one of its type in the loaded scenes when the cache is empty. The refind stays cheap however
// often it is asked (everything that counts itself out of a manager asks once the manager is
// gone, as when a world is torn down).
template <class T>
T* FindSingleton(Ref<T>& cache) {
    if (T* p = cache.get()) return p;
    World* w = World::Current();
    if (!w) return nullptr;
    cache = w->FirstLive<T>();
    return cache.get();
}

}  // namespace hc
