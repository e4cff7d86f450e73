/*
 * Owns the objects of a world, decides which of their components are live and runs them all once
 * per Frame. RefreshComponent compares a component's flags with its present state and moves it in
 * or out of the live lists that the frame phases walk. Whatever goes away leaves a null slot, so
 * running loops keep their indexes, and Compact closes the slots at the end of the frame. Destroy
 * only queues a handle for ProcessDestroys, while DestroyNow acts at once. Copies are built in a
 * dormant scene and wake when RefreshTree visits them.
 */
#include "engine/world/World.h"

#include <algorithm>

#include "engine/log/Assert.h"
#include "engine/log/Log.h"
#include "engine/platform/Platform.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/MemorySettingsStore.h"
#include "engine/store/SettingsStore.h"

namespace hc {

// Worlds can nest: each one remembers the world that was current when it was made, and its
// destructor puts that one back.
static World* gCurrent = nullptr;

World* World::Current() {
    return gCurrent;
}

// The world becomes current first, so Current() already returns it while its scene manager, store
// and platform are being built.
World::World() {
    previous_ = gCurrent;
    gCurrent = this;
    scenes_ = std::make_unique<SceneManager>(*this);
    store_ = std::make_unique<MemorySettingsStore>();
    platform_ = std::make_unique<Platform>();
}

World::~World() {
    // Everything goes without lifecycle calls except OnSwitchOff/OnRemove, as on quitting.
    for (auto& g : objects_)
        if (g && !g->transform().parent()) DestroyTree(*g);
    // The entries hold released handles, so each routine has to be destroyed by hand before the
    // list is cleared.
    for (auto& r : routines_) Routine::Destroy(r.handle);
    routines_.clear();
    tagged_.clear();
    objects_.clear();
    systems_.clear();
    // Saved after the objects are gone, so settings written in OnSwitchOff or OnRemove are still
    // kept.
    if (store_) store_->Save();
    if (gCurrent == this) gCurrent = previous_;
}

void World::SetStore(std::unique_ptr<SettingsStore> s) {
    store_ = std::move(s);
}
void World::SetPlatform(std::unique_ptr<Platform> p) {
    platform_ = std::move(p);
}

// ---------------------------------------------------------------- objects

SceneObject* World::CreateObject(std::string name, Transform* parent, Scene* scene) {
    // Without an explicit scene the object joins its parent's scene, or the default scene when it
    // has no parent.
    if (!scene) scene = parent ? parent->sceneObject().scene() : scenes_->defaultScene();
    auto g = std::unique_ptr<SceneObject>(new SceneObject(*this, scene, std::move(name)));
    SceneObject* raw = g.get();
    // worldIndex_ is the object's slot in objects_. DestroyTree finds the slot by it and the tag
    // lists are sorted by it, so it must change whenever the object moves.
    raw->worldIndex_ = objects_.size();
    objects_.push_back(std::move(g));
    ++objectCount_;
    // A new object has no tag yet.
    if (!tagged_.empty())
        if (auto it = tagged_.find(std::string_view()); it != tagged_.end()) {
            // The newest object has the highest index, so appending keeps `places` ascending.
            it->second.places.push_back(raw->worldIndex_);
            it->second.objects.push_back(raw);
        }
    NoteAdded(raw->transform());
    if (parent) raw->transform().SetParent(parent, false);
    raw->UpdateActiveInScene(parent ? parent->sceneObject().activeInScene() : true);
    return raw;
}

// Objects of a dormant scene, or of none, stay hidden even when inactive ones are asked for.
bool World::Findable(const SceneObject& g, bool includeInactive) const {
    if (!g.scene() || g.scene()->dormant) return false;
    return includeInactive || g.activeInScene();
}

// The first question about a tag costs a pass over all objects; after that CreateObject,
// NoteRetagged and Untag keep the list in step. The list is stored even when empty, so a tag that
// nobody carries costs that pass only once. `places` and `objects` run in parallel, in the order
// of objects_.
const World::TaggedList& World::Tagged(std::string_view tag) const {
    auto it = tagged_.find(tag);
    if (it != tagged_.end()) return it->second;
    TaggedList& list = tagged_[std::string(tag)];
    for (const auto& g : objects_)
        if (g && g->HasTag(tag)) {
            list.places.push_back(g->worldIndex_);
            list.objects.push_back(g.get());
        }
    return list;
}

// Expects `g` to carry its new tag already, with `old` being the one it had. The object is
// inserted by its world index, not at the end: with places 2 and 9, object 5 goes between them. If
// it was tagged away and back within a frame, the new entry lands before its own old hole, so
// Untag finds the live one.
void World::NoteRetagged(SceneObject& g, std::string_view old) {
    if (tagged_.empty()) return;
    Untag(g, old);
    auto it = tagged_.find(std::string_view(g.tag()));
    if (it == tagged_.end()) return;
    TaggedList& list = it->second;
    const auto at = std::lower_bound(list.places.begin(), list.places.end(), g.worldIndex_);
    const auto i = at - list.places.begin();
    list.places.insert(at, g.worldIndex_);
    list.objects.insert(list.objects.begin() + i, &g);
}

// Nulls the object but keeps its place number, so `places` stays sorted for the binary search
// until Compact removes both.
void World::Untag(SceneObject& g, std::string_view tag) {
    auto it = tagged_.find(tag);
    if (it == tagged_.end()) return;
    TaggedList& list = it->second;
    const auto at = std::lower_bound(list.places.begin(), list.places.end(), g.worldIndex_);
    if (at == list.places.end() || *at != g.worldIndex_) return;
    SceneObject*& slot = list.objects[static_cast<size_t>(at - list.places.begin())];
    if (slot != &g) return;
    slot = nullptr;
    list.holes = true;
    compactNeeded_ = true;
}

// With several matches the one earliest in objects_ wins, which is the one created first, as
// Compact keeps the order.
SceneObject* World::FindTagged(std::string_view tag) const {
    for (SceneObject* g : Tagged(tag).objects)
        if (g && Findable(*g, false)) return g;
    return nullptr;
}

std::vector<SceneObject*> World::FindAllTagged(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (SceneObject* g : Tagged(tag).objects)
        if (g && Findable(*g, false)) out.push_back(g);
    return out;
}

// A leading '/' compares full paths; anything else, an empty string included, compares plain
// names. Each call scans the objects and the first match wins.
SceneObject* World::Find(std::string_view nameOrPath) const {
    if (!nameOrPath.empty() && nameOrPath[0] == '/') {
        for (const auto& g : objects_)
            if (g && Findable(*g, false) && g->path() == nameOrPath) return g.get();
        return nullptr;
    }
    for (const auto& g : objects_)
        if (g && Findable(*g, false) && g->name == nameOrPath) return g.get();
    return nullptr;
}

// Moves the whole subtree but refreshes nothing, so the components react to the new scene only
// after a RefreshTree.
void World::AddObjectToScene(SceneObject& g, Scene* s) {
    g.scene_ = s;
    for (Transform* c : g.transform().children()) AddObjectToScene(c->sceneObject(), s);
}

// ---------------------------------------------------------------- lifecycle

void World::RefreshComponent(Component& c) {
    // Brings one component to the state its flags ask for. The order is OnCreate once, entry into
    // the live lists, then OnSwitchOn; Start waits for RunPendingStarts.
    SceneObject& g = c.sceneObject();
    // A pending destroy counts as off, which lets the destroy paths switch a component off by
    // setting the flag and calling this method.
    bool objectLive = g.activeInScene() && g.scene() && !g.scene()->dormant && !c.destroyPending_;
    if (objectLive && !c.created_) {
        // Set before the call, so a refresh triggered from inside OnCreate does not create the
        // component a second time.
        c.created_ = true;
        c.OnCreate();
    }
    // OnCreate may have switched things off again.
    objectLive = g.activeInScene() && g.scene() && !g.scene()->dormant && !c.destroyPending_;
    bool shouldLive = objectLive && c.enabledSelf();
    if (shouldLive && !c.live_) {
        // Listed before OnSwitchOn runs, so a callback that switches the component off again finds
        // it live and a nested refresh can undo it.
        GoLive(c);
        if (!c.started_ && !c.startQueued_) {
            // The flag keeps a component that goes off and on again before its Start from being
            // queued twice.
            c.startQueued_ = true;
            pendingStart_.push_back(Ref<Component>(&c));
        }
        c.OnSwitchOn();
    } else if (!shouldLive && c.live_) {
        LeaveLive(c);
        c.OnSwitchOff();
    }
    // Merely disabling a component leaves its routines running. They stop when the object is
    // inactive, its scene is dormant or the component is being destroyed.
    if (!objectLive) StopAllRoutines(&c);
}

// upper_bound places a system after those of equal order, so ties run in the order they were
// inserted.
void World::InsertSystem(std::unique_ptr<WorldSystem> s) {
    auto at = std::upper_bound(
        systems_.begin(), systems_.end(), s->order(),
        [](SystemOrder o, const std::unique_ptr<WorldSystem>& e) { return o < e->order(); });
    systems_.insert(at, std::move(s));
}

void World::GoLive(Component& c) {
    c.live_ = true;
    // Every switch-on takes a new number, so a component that comes back joins at the end and the
    // lists keep their rising order.
    c.liveOrder_ = nextLiveOrder_++;
    live_.Add(&c, c.liveOrder_);
    // Bit h of the mask stands for hook list h: a mask of 5 joins lists 0 and 2. A component
    // without type info joins them all, as its overrides are not known.
    const uint8_t hooks = c.type_ ? c.type_->frameHooks : static_cast<uint8_t>(kAllFrameHooks);
    for (int h = 0; h < kHookLists; ++h)
        if (hooks & (1u << h)) hookLists_[h].Add(&c, c.liveOrder_);
    // Walks up the base types, so a list for a base also holds its subtypes. Only lists that
    // LiveOfType has already made are updated.
    for (const TypeInfo* t = c.type_; t; t = t->base)
        if (auto it = liveByType_.find(t); it != liveByType_.end())
            it->second.Add(&c, c.liveOrder_);
}

void World::LeaveLive(Component& c) {
    c.live_ = false;
    live_.Remove(&c, c.liveOrder_);
    // Tries every hook list without looking at the mask, since Remove ignores an order it does not
    // find.
    for (LiveList& l : hookLists_) l.Remove(&c, c.liveOrder_);
    for (const TypeInfo* t = c.type_; t; t = t->base)
        if (auto it = liveByType_.find(t); it != liveByType_.end())
            it->second.Remove(&c, c.liveOrder_);
    compactNeeded_ = true;
}

// An add order of 0 marks a component that was never added; NoteRemoved and AttachedOfType pass
// over those. Unlike the live order, this number stays the same through switching on and off.
void World::NoteAdded(Component& c) {
    HC_ASSERT(c.addOrder_ == 0, "a component is added to an object once");
    c.addOrder_ = nextAddOrder_++;
    for (const TypeInfo* t = c.type_; t; t = t->base)
        if (auto it = attachedByType_.find(t); it != attachedByType_.end())
            it->second.Add(&c, c.addOrder_);
}

// Updates the lists only and makes no callbacks, so OnSwitchOff has to be handled before this if
// it is wanted.
void World::NoteRemoved(Component& c) {
    if (c.live_) LeaveLive(c);
    if (c.addOrder_ == 0) return;
    for (const TypeInfo* t = c.type_; t; t = t->base)
        if (auto it = attachedByType_.find(t); it != attachedByType_.end()) {
            it->second.Remove(&c, c.addOrder_);
            compactNeeded_ = true;
        }
}

// Filters the full live list when a type is first asked for; from then on GoLive and LeaveLive
// maintain the result. The original order numbers are copied along because LeaveLive removes by
// them.
const LiveList& World::LiveOfType(const TypeInfo& t) const {
    auto [it, fresh] = liveByType_.try_emplace(&t);
    if (fresh) {
        const auto& items = live_.items();
        const auto& orders = live_.orders();
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i] && items[i]->type_ && items[i]->type_->IsA(t))
                it->second.Add(items[i], orders[i]);
    }
    return it->second;
}

const LiveList& World::AttachedOfType(const TypeInfo& t) const {
    auto [it, fresh] = attachedByType_.try_emplace(&t);
    if (fresh) {
        std::vector<Component*> found;
        for (const auto& g : objects_)
            if (g)
                for (const auto& c : g->components())
                    if (c->addOrder_ && c->type_ && c->type_->IsA(t)) found.push_back(c.get());
        // Object order is not add order: an old object may gain component 9 after a newer object
        // gained component 7. LiveList::Add needs rising numbers, so the finds are sorted first.
        std::sort(found.begin(), found.end(), [](const Component* a, const Component* b) {
            return a->addOrder_ < b->addOrder_;
        });
        for (Component* c : found) it->second.Add(c, c->addOrder_);
    }
    return it->second;
}

void World::RefreshTree(SceneObject& root) {
    root.UpdateActiveInScene(root.transform().parent()
                                 ? root.transform().parent()->sceneObject().activeInScene()
                                 : true);
    // Components of objects whose state changed are refreshed by UpdateActiveInScene; a
    // scene going live needs every component looked at.
    std::vector<SceneObject*> stack{&root};
    while (!stack.empty()) {
        SceneObject* g = stack.back();
        stack.pop_back();
        // The size is read on each step because callbacks may add components. The children are
        // read afterwards, so those attached by these callbacks are visited too.
        for (size_t i = 0; i < g->components_.size(); ++i) RefreshComponent(*g->components_[i]);
        const auto& ch = g->transform().children();
        // Pushed in reverse so that siblings come off the stack in their own order, each parent
        // ahead of its children.
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(&(*it)->sceneObject());
    }
}

void World::RunPendingStarts() {
    // Starts may enable more components; those start in this pass too.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i].get();
        // The queue holds references, so a component destroyed while waiting for its Start reads
        // as null here.
        if (!c) continue;
        c->startQueued_ = false;
        // One that went off before its Start is dropped, and with startQueued_ cleared the next
        // switch-on queues it again.
        if (c->started_ || !c->live_) continue;
        c->started_ = true;
        c->Start();
    }
    pendingStart_.clear();
}

void World::Destroy(Object* obj, float delay) {
    if (!obj) return;
    if (delay > 0) {
        // Due in scaled time, so a pause holds it back: at game time 10 with a delay of 2 it is
        // due at 12. Until then the object is not marked as pending and works as usual.
        timedDestroy_.push_back({obj->handle(), time_.gameTime + delay});
        return;
    }
    // A second call before the queue is processed changes nothing, so an object is queued at most
    // once.
    if (obj->destroyPending_) return;
    obj->destroyPending_ = true;
    pendingDestroy_.push_back(obj->handle());
}

void World::DestroyNow(Object* obj) {
    if (!obj) return;
    RemoveObjectNow(obj);
}

void World::RemoveObjectNow(Object* obj) {
    if (auto* g = dynamic_cast<SceneObject*>(obj)) {
        if (Transform* p = g->transform().parent()) {
            auto& siblings = p->children_;
            // The parent's child list points at this transform, so the link is cut before the
            // subtree is freed.
            siblings.erase(std::remove(siblings.begin(), siblings.end(), &g->transform()),
                           siblings.end());
            g->transform().parent_ = nullptr;
        }
        DestroyTree(*g);
        return;
    }
    if (auto* c = dynamic_cast<Component*>(obj)) {
        if (dynamic_cast<Transform*>(c)) {
            Log::Error("A Transform cannot be destroyed on its own (object '{}')",
                       c->sceneObject().name);
            return;
        }
        // With the flag set, the refresh takes the component out of the live lists, calls
        // OnSwitchOff if it was live and stops its routines.
        c->destroyPending_ = true;
        RefreshComponent(*c);
        // OnRemove pairs with OnCreate, so a component that never woke up gets neither.
        if (c->created_) c->OnRemove();
        c->sceneObject().RemoveComponentNow(c);
    }
}

void World::DestroyTree(SceneObject& root) {
    // Collect depth first, then switch everything off before anything is freed, so that
    // OnSwitchOff/OnRemove of a parent can still look at its children.
    std::vector<SceneObject*> all;
    std::vector<SceneObject*> stack{&root};
    while (!stack.empty()) {
        SceneObject* g = stack.back();
        stack.pop_back();
        all.push_back(g);
        for (Transform* c : g->transform().children()) stack.push_back(&c->sceneObject());
    }
    for (SceneObject* g : all) {
        g->destroyPending_ = true;
        for (auto& c : g->components_) {
            c->destroyPending_ = true;
            RefreshComponent(*c);
        }
    }
    for (SceneObject* g : all)
        for (auto& c : g->components_)
            if (c->created_) {
                // Cleared before the call, so OnRemove is not repeated if the callback leads back
                // to this component.
                c->created_ = false;
                c->OnRemove();
            }
    // Parents were collected ahead of their children, so going backwards frees the children first.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        SceneObject* g = *it;
        size_t i = g->worldIndex_;
        if (i < objects_.size() && objects_[i].get() == g) {
            if (!tagged_.empty()) Untag(*g, g->tag_);
            // The slot stays as null, which keeps every other worldIndex_ valid until Compact.
            objects_[i].reset();
            --objectCount_;
            compactNeeded_ = true;
            objectHoles_ = true;
        }
    }
}

void World::DestroyObjectsOfScene(Scene* s) {
    // Roots are gathered first because callbacks during removal may create objects and so
    // reallocate objects_. Children need no entry of their own, as DestroyTree takes them along.
    std::vector<SceneObject*> roots;
    for (auto& g : objects_)
        if (g && g->scene() == s && !g->transform().parent()) roots.push_back(g.get());
    for (SceneObject* r : roots) RemoveObjectNow(r);
}

void World::ProcessDestroys() {
    if (!timedDestroy_.empty()) {
        std::vector<TimedDestroy> due;
        for (auto it = timedDestroy_.begin(); it != timedDestroy_.end();) {
            // The small tolerance keeps rounding in the summed clock from putting a destroy off by
            // a frame.
            if (time_.gameTime + 1e-6 >= it->due) {
                due.push_back(*it);
                it = timedDestroy_.erase(it);
            } else {
                ++it;
            }
        }
        for (auto& d : due)
            if (Object* o = ObjectTable::Get().Resolve(d.h)) Destroy(o, 0);
    }
    // Destroy callbacks may destroy more; keep going until nothing is pending.
    while (!pendingDestroy_.empty()) {
        std::vector<ObjectHandle> batch;
        // Swapping leaves pendingDestroy_ free to collect what the callbacks queue while this
        // batch is walked.
        batch.swap(pendingDestroy_);
        for (ObjectHandle h : batch)
            if (Object* o = ObjectTable::Get().Resolve(h)) RemoveObjectNow(o);
    }
}

void World::Compact() {
    if (!compactNeeded_) return;
    compactNeeded_ = false;
    // Live lists may put their pass off: with 800 entries, 99 holes are left alone and 100 are
    // closed. As the flag is already cleared, a postponed list is looked at again after the next
    // removal that sets it.
    live_.Compact();
    for (LiveList& l : hookLists_) l.Compact();
    for (auto& [t, l] : liveByType_) l.Compact();
    for (auto& [t, l] : attachedByType_) l.Compact();
    // Tag lists lose their holes before the objects are renumbered, because the last loop below
    // dereferences every entry.
    for (auto& [tag, list] : tagged_) {
        if (!list.holes) continue;
        list.holes = false;
        size_t out = 0;
        for (size_t i = 0; i < list.objects.size(); ++i)
            if (list.objects[i]) {
                list.objects[out] = list.objects[i];
                list.places[out] = list.places[i];
                ++out;
            }
        list.objects.resize(out);
        list.places.resize(out);
    }
    if (!objectHoles_) return;
    objectHoles_ = false;
    std::erase_if(objects_, [](const std::unique_ptr<SceneObject>& g) { return !g; });
    // Closing slots moves later objects down: with slots A, null, C, object C goes from index 2 to
    // 1.
    for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->worldIndex_ = i;
    // The places move down with the objects; the order stays.
    for (auto& [tag, list] : tagged_)
        for (size_t i = 0; i < list.objects.size(); ++i)
            list.places[i] = list.objects[i]->worldIndex_;
}

// ---------------------------------------------------------------- instantiate

static void CloneTree(World& w, const SceneObject& src, Scene* scene, Transform* parent,
                      RemapContext& map,
                      std::vector<std::pair<const Component*, Component*>>& pairs,
                      SceneObject*& outRoot) {
    // Copies the structure of one node and recurses into its children; component fields are left
    // for CloneInto. `map` links every original object, transform and component to its copy, and
    // `pairs` lists the components whose fields still need copying.
    SceneObject* g = w.CreateObject(src.name, nullptr, scene);
    g->SetTag(src.tag());
    g->layer = src.layer;
    if (parent) g->transform().SetParent(parent, false);
    // Local values are set after attaching, so they end up equal to the original's whatever
    // SetParent did to them.
    g->transform().SetLocalPosition(src.transform().localPosition());
    g->transform().SetLocalRotation(src.transform().localRotation());
    g->transform().SetLocalScale(src.transform().localScale());
    map.Add(&src, g);
    map.Add(&src.transform(), &g->transform());
    // Only the outermost call finds this null, so it ends up as the root of the copy.
    if (!outRoot) outRoot = g;
    for (auto& c : src.components()) {
        if (dynamic_cast<const Transform*>(c.get())) continue;
        const TypeInfo* t = c->type();
        if (!t || !t->create) {
            Log::Warning("Cannot copy a component without a registered type on '{}'", src.name);
            continue;
        }
        Component* copy = g->Add(t->create(), t);
        map.Add(c.get(), copy);
        pairs.push_back({c.get(), copy});
    }
    for (Transform* ch : src.transform().children())
        CloneTree(w, ch->sceneObject(), scene, &g->transform(), map, pairs, outRoot);
    // Active flags are copied last so that children were attached under an inactive-safe parent.
    g->SetSwitchedOnSilently(src.switchedOn());
}

// Returns a copy that is placed in its scene but not yet awake; the caller has to run RefreshTree
// on it.
SceneObject* World::CloneInto(const SceneObject& original, Scene* scene, Transform* parent) {
    RemapContext map;
    std::vector<std::pair<const Component*, Component*>> pairs;
    SceneObject* root = nullptr;
    // Build dormant first so no lifecycle runs before the fields are copied.
    Scene staging;
    staging.dormant = true;
    CloneTree(*this, original, &staging, nullptr, map, pairs, root);
    // Fields are copied once the whole tree exists, so `map` already knows every copy, whichever
    // node a field belongs to.
    for (auto& pair : pairs) {
        // Named copies: clang 14 cannot capture structured bindings in a lambda.
        const Component* src = pair.first;
        Component* dst = pair.second;
        src->type()->ForEachField([&](const TypeInfo& owner, const FieldInfo& f) {
            // Only fields flagged kDesigner are carried over; the others keep what the new
            // component was created with.
            if (!(f.flags & kDesigner)) return;
            f.copy(owner.fromComponent(const_cast<Component*>(src)), owner.fromComponent(dst), map);
        });
    }
    // The staging scene is a local, so the tree has to leave it before this function returns.
    AddObjectToScene(*root, scene);
    if (parent) root->transform().SetParent(parent, false);
    return root;
}

SceneObject* World::Spawn(const SceneObject& original, Transform* parent) {
    Scene* scene = parent ? parent->sceneObject().scene() : scenes_->defaultScene();
    SceneObject* root = CloneInto(original, scene, parent);
    RefreshTree(*root);
    return root;
}

SceneObject* World::Spawn(const SceneObject& original, const Vec3& position, const Quat& rotation,
                          Transform* parent) {
    Scene* scene = parent ? parent->sceneObject().scene() : scenes_->defaultScene();
    SceneObject* root = CloneInto(original, scene, parent);
    // The pose is set before the refresh, so OnCreate and OnSwitchOn already see the object where
    // it was asked for.
    root->transform().SetPositionAndRotation(position, rotation);
    RefreshTree(*root);
    return root;
}

// ---------------------------------------------------------------- routines

RoutineHandle World::StartRoutine(Component* owner, Routine r) {
    // Runs the routine up to its first wait before returning. The handle is empty when there is
    // nothing to run, the object is inactive or the routine finished during that first run.
    if (!owner || !r.valid()) return {};
    if (!owner->sceneObject().activeInScene()) {
        Log::Warning("Routine not started: object '{}' is inactive", owner->sceneObject().name);
        return {};
    }
    // From here the entry in routines_ is responsible for destroying the handle.
    Routine::Handle h = r.release();
    uint64_t id = nextRoutineId_++;
    // Registered before it runs so that it can stop itself.
    routines_.push_back({id, Ref<Component>(owner), h});
    if (Routine::Begin(h)) {
        // Looked up again by id, because the routine may have started others and so changed the
        // list while it ran.
        auto it = std::find_if(routines_.begin(), routines_.end(),
                               [id](const RoutineEntry& e) { return e.id == id; });
        if (it != routines_.end()) {
            Routine::Destroy(it->handle);
            routines_.erase(it);
        }
        return {};
    }
    return {id};
}

void World::StopRoutine(RoutineHandle rh) {
    for (auto& e : routines_)
        if (e.id == rh.id && e.handle) {
            // Destroying a running routine from inside itself is not possible: mark it instead.
            e.owner.reset();
        }
}

// Only marks the entries, like StopRoutine, so it may be called from inside one of the routines it
// stops.
void World::StopAllRoutines(const Component* owner) {
    for (auto& e : routines_)
        if (e.owner.get() == owner) e.owner.reset();
}

void World::StepRoutines() {
    for (size_t i = 0; i < routines_.size(); ++i) {
        // Copied because a step may start routines, which can reallocate the list. Those are
        // appended and reached in this same pass.
        RoutineEntry e = routines_[i];
        Component* owner = e.owner.get();
        if (!owner || !owner->sceneObject().activeInScene()) continue;
        // The mark is written through the index, since `e` is only a copy; an empty owner tells
        // the sweep below to free the routine.
        if (Routine::Step(e.handle)) routines_[i].owner.reset();
    }
    // Remove finished and stopped routines.
    for (auto it = routines_.begin(); it != routines_.end();) {
        Component* owner = it->owner.get();
        if (!owner || !owner->sceneObject().activeInScene() || it->handle.done()) {
            Routine::Destroy(it->handle);
            it = routines_.erase(it);
        } else {
            ++it;
        }
    }
}

// ---------------------------------------------------------------- frame

template <class Fn>
void World::ForSystems(Fn&& fn) {
    // A system made during a phase (a component created in a callback) joins from the next phase.
    WorldSystem* now[16];
    size_t n = 0;
    for (auto& s : systems_)
        if (n < std::size(now)) now[n++] = s.get();
    HC_ASSERT(n == systems_.size(), "more engine systems than the frame has room for");
    for (size_t i = 0; i < n; ++i) fn(now[i]);
}

template <class Fn>
void World::ForLive(int hook, Fn&& fn) {
    // Read afresh each step: a hook may switch components on (appended) or off (emptied).
    const std::vector<Component*>& list = hookLists_[hook].items();
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        // A component switched on during the frame is live but not started, so it gets no hook
        // calls until RunPendingStarts has called its Start.
        if (c && c->started_) fn(*c);
    }
}

void World::Frame(float dt) {
    World* prev = gCurrent;
    gCurrent = this;
    TimeState& t = time_;
    t.inFrame = true;
    t.realFrameTime = dt;
    // The cap applies before the scale: 0.5 s at scale 2 is cut to 1/3 and becomes about 0.67. The
    // real clock still takes the whole dt.
    float scaled = std::min(dt, t.maxFrameTime) * t.timeScale;
    t.frameTime = scaled;
    // Frame 0 leaves both clocks at their starting values, so the first Start and Update see time
    // zero.
    if (t.frame > 0) {
        t.gameTime += scaled;
        t.realTime += dt;
    }

    ForSystems([&](WorldSystem* s) { s->BeginFrame(*this); });
    RunPendingStarts();

    t.accumulator += scaled;
    int steps = 0;
    // Pays the owed time in whole steps: 0.05 s at a step of 0.02 runs two and carries 0.01 over.
    // The tolerance keeps a step from slipping to the next frame through rounding.
    while (t.timeScale > 0 && t.accumulator + 1e-7 >= t.stepTime) {
        // True once 32 steps have run and another is still owed.
        if (steps++ == kMaxStepsPerFrame) {
            const double dropped = t.accumulator;
            t.accumulator = 0;
            if (!t.stepCapLogged) {
                t.stepCapLogged = true;
                Log::Warning(
                    "Physics fell behind: {} steps of {} s in one frame; dropped {:.3f} s of "
                    "physics time (said once)",
                    kMaxStepsPerFrame, t.stepTime, dropped);
            }
            break;
        }
        t.accumulator -= t.stepTime;
        t.stepClock += t.stepTime;
        t.inPhysicsStep = true;
        // Inside a step Time::frameTime() reads as the step length, so code using it works in both
        // phases; it is put back below.
        t.frameTime = t.stepTime;
        ForLive(kPhysicsStepList, [](Component& c) { c.PhysicsStep(); });
        ForSystems([&](WorldSystem* s) { s->FixedStep(*this, t.stepTime); });
        t.inPhysicsStep = false;
        t.frameTime = scaled;
    }

    // The phase order matters: routines see the results of Update, AfterUpdate sees the animated
    // state, and Render comes after everything that may still change it.
    ForLive(kUpdateList, [](Component& c) { c.Update(); });
    StepRoutines();
    ForSystems([&](WorldSystem* s) { s->Animate(*this, scaled); });
    ForLive(kAfterUpdateList, [](Component& c) { c.AfterUpdate(); });
    ForSystems([&](WorldSystem* s) { s->Render(*this); });
    ForLive(kOverlayList, [](Component& c) { c.DrawOverlay(); });

    ProcessDestroys();
    ForSystems([&](WorldSystem* s) { s->EndFrame(*this); });
    scenes_->EndFrame();
    // Runs a second time because the EndFrame calls of the systems and the scene manager may have
    // queued more.
    ProcessDestroys();
    // Left until the lists are no longer being walked, as closing slots shifts the entries.
    Compact();
    store_->EndFrame();
    ++t.frame;
    t.inFrame = false;
    // If no world was current before, this one stays current between frames.
    gCurrent = prev ? prev : this;
}

// ---------------------------------------------------------------- Time, clocks

static const TimeState& T() {
    // Without a world the clocks read as defaults: zero time, a scale of 1 and a step of 0.02.
    static TimeState none;
    World* w = World::Current();
    return w ? w->time() : none;
}

float Time::frameTime() {
    return T().frameTime;
}
float Time::realFrameTime() {
    return T().realFrameTime;
}
float Time::stepTime() {
    return T().stepTime;
}
float Time::timeScale() {
    return T().timeScale;
}
void Time::SetTimeScale(float s) {
    // Negative scales become 0, which pauses, so scaled time does not run backwards.
    if (World* w = World::Current()) w->time().timeScale = std::max(0.0f, s);
}
float Time::gameTime() {
    // The clock is summed in double and narrowed only on reading, so float rounding does not build
    // up from frame to frame.
    return static_cast<float>(T().gameTime);
}
float Time::realTime() {
    return static_cast<float>(T().realTime);
}
float Time::sceneTime() {
    // Subtracted in double before narrowing, which keeps short scene times precise late in a long
    // run.
    return static_cast<float>(T().gameTime - T().sceneStartTime);
}
int64_t Time::frame() {
    return T().frame;
}

double RoutineClock::scaledNow() {
    return T().gameTime;
}
double RoutineClock::realNow() {
    return T().realTime;
}
// Between frames the count already names the next frame; a wait begun there belongs to the
// frame that just ended, so that it resumes in the very next one.
int64_t RoutineClock::frameNow() {
    // After frame 7 the count says 8, so a wait begun before the next Frame call is stamped 7.
    return T().inFrame ? T().frame : T().frame - 1;
}

}  // namespace hc
