#include "engine/physics/Physics.h"

#include <algorithm>
#include <typeinfo>

#include "engine/log/Log.h"
#include "engine/physics/PhysicsWheel.h"
#include "engine/reflect/TypeBuilder.h"

namespace hc {

static uint64_t PackUser(const Object& o) {
    ObjectHandle h = o.handle();
    return (static_cast<uint64_t>(h.slot) << 32) | h.gen;
}

static ObjectHandle UnpackUser(uint64_t u) {
    return {static_cast<uint32_t>(u >> 32), static_cast<uint32_t>(u & 0xffffffffu)};
}

uint64_t PhysicsSystem::UserOf(const Object& o) {
    return PackUser(o);
}

PhysicsSystem::PhysicsSystem() : phys_(std::make_unique<PhysicsWorld>()) {}
PhysicsSystem::~PhysicsSystem() = default;

Collider* PhysicsSystem::FromUser(uint64_t user) const {
    Object* o = ObjectTable::Get().Resolve(UnpackUser(user));
    if (!o) return nullptr;
    // Every hit and contact asks: the collider kinds are told apart without a full cast.
    const std::type_info& t = typeid(*o);
    if (t == typeid(BoxCollider) || t == typeid(CapsuleCollider) || t == typeid(SphereCollider) ||
        t == typeid(MeshCollider))
        return static_cast<Collider*>(o);
    return dynamic_cast<Collider*>(o);
}

// Shape of a collider in world metres, posed relative to its body (or the world when static).
ColliderDesc PhysicsSystem::DescOf(const Collider& c, const RigidBody* body) const {
    ColliderDesc d;
    const Transform& t = c.transform();
    Vec3 s = glm::abs(t.worldScale());
    Vec3 worldCenter = t.LocalToWorldPoint(c.center());
    Quat worldRot = t.rotation();
    // Read by type rather than by casts: this runs for every moved collider each step.
    const TypeInfo* type = c.type();
    auto is = [type](const TypeInfo* t) { return type && type->IsA(*t); };
    if (is(SceneObject::TypeOf<BoxCollider>())) {
        auto* b = static_cast<const BoxCollider*>(&c);
        d.shape = ColliderShape::Box;
        d.size = b->size() * s;
    } else if (is(SceneObject::TypeOf<SphereCollider>())) {
        auto* sp = static_cast<const SphereCollider*>(&c);
        d.shape = ColliderShape::Sphere;
        d.radius = sp->radius() * std::max({s.x, s.y, s.z});
    } else if (is(SceneObject::TypeOf<CapsuleCollider>())) {
        auto* cap = static_cast<const CapsuleCollider*>(&c);
        d.shape = ColliderShape::Capsule;
        int axis = static_cast<int>(cap->direction());
        float across = 0;
        for (int i = 0; i < 3; ++i)
            if (i != axis) across = std::max(across, s[i]);
        d.radius = cap->radius() * across;
        d.height = std::max(cap->height() * s[axis], 2 * d.radius);
        d.direction = static_cast<CapsuleDirection>(axis);
    } else {
        // Mesh colliders stand for the unit shape of the object's renderer: a box of its scale.
        d.shape = ColliderShape::Box;
        d.size = s;
    }
    d.isTrigger = c.isTrigger();
    d.layer = c.sceneObject().layer;
    d.user = PackUser(c);
    if (body) {
        Vec3 bp = body->transform().position();
        Quat br = body->transform().rotation();
        Quat inv = glm::inverse(br);
        d.center = inv * (worldCenter - bp);
        d.rotation = inv * worldRot;
    } else {
        d.center = worldCenter;
        d.rotation = worldRot;
    }
    return d;
}

static bool SameDesc(const ColliderDesc& a, const ColliderDesc& b) {
    return a.shape == b.shape && a.center == b.center && a.rotation == b.rotation &&
           a.size == b.size && a.radius == b.radius && a.height == b.height &&
           a.direction == b.direction && a.isTrigger == b.isTrigger && a.layer == b.layer;
}

void PhysicsSystem::AddCollider(Collider& c) {
    if (c.id_ != kNoId) RemoveCollider(c);
    RigidBody* rb = c.attachedRigidbody();
    BodyId body = rb ? rb->body_ : kNoId;
    ColliderDesc d = DescOf(c, body ? rb : nullptr);
    c.id_ = phys_->AddCollider(body, d);
    c.body_ = body;
    c.desc_ = d;
    c.version_ = c.transform().version();
    c.transform().WatchMoves();
    if (c.id_ == kNoId) {
        Log::Warning("Collider on '{}' could not be added to the physics world",
                     c.sceneObject().path());
        return;
    }
    if (!c.listed_) {
        c.listed_ = true;
        c.listOrder_ = nextListOrder_++;
        colliders_.push_back(Ref<Collider>(&c));
    }
    NotePart(c.sceneObject(), &c, true);
    // Looked at in the next sync like a changed one: its fields may differ from when it was
    // last looked at (always so the first time).
    c.NoteFieldsChanged();
}

void PhysicsSystem::NotePart(const SceneObject& o, Component* part, bool add) {
    if (!add) {
        auto it = parts_.find(&o);
        if (it == parts_.end()) return;
        std::erase_if(it->second, [part](const Ref<Component>& r) { return r == part || !r; });
        if (it->second.empty()) parts_.erase(it);
        return;
    }
    std::vector<Ref<Component>>& list = parts_[&o];
    // A dead entry is what an object once at the same address left.
    std::erase_if(list, [](const Ref<Component>& r) { return !r; });
    if (std::find(list.begin(), list.end(), part) == list.end()) list.emplace_back(part);
}

void PhysicsSystem::RemoveCollider(Collider& c) {
    NotePart(c.sceneObject(), &c, false);
    if (c.id_ != kNoId) phys_->RemoveCollider(c.id_);
    c.id_ = kNoId;
    c.body_ = kNoId;
    // Its list entry goes at the next sync: unloading a city removes thousands at once.
    collidersStale_ = true;
}

void PhysicsSystem::DropRemovedColliders() {
    if (!collidersStale_) return;
    collidersStale_ = false;
    std::erase_if(colliders_, [](const Ref<Collider>& r) {
        Collider* c = r.get();
        if (c && c->id_ == kNoId) c->listed_ = false;
        return !c || c->id_ == kNoId;
    });
}

void PhysicsSystem::ReattachColliders(SceneObject& root) {
    for (Collider* c : root.FindAllInChildren<Collider>(false))
        if (c->isLive()) AddCollider(*c);
    for (PhysicsWheel* w : root.FindAllInChildren<PhysicsWheel>(false))
        if (w->isLive()) AddWheel(*w);
}

void PhysicsSystem::AddBody(RigidBody& rb) {
    if (rb.body_ != kNoId) return;
    BodyDesc d;
    d.pose = {rb.transform().position(), rb.transform().rotation()};
    d.mass = rb.mass_;
    d.drag = rb.drag_;
    d.angularDrag = rb.angularDrag_;
    d.useGravity = rb.useGravity_;
    d.isKinematic = rb.isKinematic_;
    d.constraints = rb.constraints_;
    d.user = PackUser(rb);
    rb.body_ = phys_->CreateBody(d);
    if (rb.centerOfMassSet_) phys_->SetCenterOfMass(rb.body_, rb.centerOfMass_);
    if (rb.pendingVelocity_ != Vec3{0}) phys_->SetVelocity(rb.body_, rb.pendingVelocity_);
    rb.syncedVersion_ = rb.transform().version();
    rb.transform().WatchMoves();
    rb.listOrder_ = nextListOrder_++;
    bodies_.push_back(Ref<RigidBody>(&rb));
    NotePart(rb.sceneObject(), &rb, true);
    ReattachColliders(rb.sceneObject());
}

void PhysicsSystem::RemoveBody(RigidBody& rb) {
    if (rb.body_ == kNoId) return;
    NotePart(rb.sceneObject(), &rb, false);
    BodyId id = rb.body_;
    // Colliders and wheels of the body leave with it; live ones come back as static colliders.
    for (auto& r : colliders_)
        if (Collider* c = r.get(); c && c->body_ == id) {
            c->id_ = kNoId;
            c->body_ = kNoId;
        }
    collidersStale_ = true;
    for (auto& r : wheels_)
        if (PhysicsWheel* w = r.get(); w && w->body_ == id) w->wheel_ = kNoId;
    std::erase_if(wheels_, [](const Ref<PhysicsWheel>& r) { return !r || r->wheel_ == kNoId; });
    phys_->DestroyBody(id);
    rb.body_ = kNoId;
    std::erase_if(bodies_, [&rb](const Ref<RigidBody>& r) { return r.get() == &rb || !r; });
    if (!rb.sceneObject().destroyPending()) ReattachColliders(rb.sceneObject());
}

void PhysicsSystem::AddWheel(PhysicsWheel& w) {
    if (w.wheel_ != kNoId) RemoveWheel(w);
    RigidBody* rb = w.FindBodyInParents();
    if (!rb || rb->body_ == kNoId) return;
    WheelDesc d = w.Desc(*rb);
    d.user = PackUser(w);
    w.wheel_ = phys_->AddWheel(rb->body_, d);
    w.body_ = rb->body_;
    if (w.wheel_ != kNoId) wheels_.push_back(Ref<PhysicsWheel>(&w));
}

void PhysicsSystem::RemoveWheel(PhysicsWheel& w) {
    if (w.wheel_ != kNoId) phys_->RemoveWheel(w.wheel_);
    w.wheel_ = kNoId;
    w.body_ = kNoId;
    std::erase_if(wheels_, [&w](const Ref<PhysicsWheel>& r) { return r.get() == &w || !r; });
}

void PhysicsSystem::SyncBody(RigidBody& rb) {
    if (rb.body_ == kNoId) return;
    uint64_t v = rb.transform().version();
    if (v == rb.syncedVersion_) return;
    Pose p{rb.transform().position(), rb.transform().rotation()};
    if (rb.isKinematic_)
        phys_->MovePose(rb.body_, p);
    else
        phys_->SetPose(rb.body_, p);
    rb.syncedVersion_ = v;
}

void PhysicsSystem::SyncCollider(Collider& col, bool fieldsChanged) {
    Collider* c = &col;
    if (c->id_ == kNoId) return;
    uint64_t v = c->transform().version();
    bool moved = v != c->version_;
    // Only the fields can change an unmoved collider (the setters note it; the note is spent
    // once read, so a caller that read it passes the answer on).
    bool changed = fieldsChanged || c->FieldsChanged();
    if (!moved && !changed) return;
    c->version_ = v;
    // A collider on a body moves with it: only its own offset or fields matter.
    if (c->body_ != kNoId && !changed && c->transform().parent() == nullptr) return;
    RigidBody* rb = c->body_ != kNoId ? c->attachedRigidbody() : nullptr;
    ColliderDesc d = DescOf(*c, rb);
    if (SameDesc(d, c->desc_)) return;
    if (d.isTrigger != c->desc_.isTrigger) phys_->SetColliderTrigger(c->id_, d.isTrigger);
    if (d.layer != c->desc_.layer) phys_->SetColliderLayer(c->id_, d.layer);
    if (!rb && d.shape == c->desc_.shape && d.size == c->desc_.size &&
        d.radius == c->desc_.radius && d.height == c->desc_.height &&
        d.direction == c->desc_.direction)
        phys_->SetStaticPose(c->id_, {d.center, d.rotation});
    else
        phys_->SetColliderShape(c->id_, d);
    c->desc_ = d;
}

void PhysicsSystem::CollectMoved(World& w, std::vector<RigidBody*>& bodies,
                                 std::vector<Collider*>& colliders) {
    const TypeInfo* bodyType = SceneObject::TypeOf<RigidBody>();
    std::vector<Transform*>& stack = walkStack_;
    stack.clear();
    for (ObjectHandle h : w.TakeMoved()) {
        auto* t = static_cast<Transform*>(ObjectTable::Get().Resolve(h));
        if (!t) continue;
        t->ClearMovedQueued();
        // The moved transform and the watched ones below it (those carry colliders or bodies).
        stack.push_back(t);
        while (!stack.empty()) {
            Transform* x = stack.back();
            stack.pop_back();
            // Only the bodies and colliders in the world matter to the callers (the others are
            // passed over there): they are noted per object, sparing a look at every component.
            if (auto it = parts_.find(&x->sceneObject()); it != parts_.end())
                for (const Ref<Component>& r : it->second) {
                    Component* c = r.get();
                    if (!c) continue;
                    if (c->type() == bodyType)
                        bodies.push_back(static_cast<RigidBody*>(c));
                    else
                        colliders.push_back(static_cast<Collider*>(c));
                }
            for (Transform* ch : x->children())
                if (ch->movesWatched()) stack.push_back(ch);
        }
    }
}

void PhysicsSystem::Apply(std::vector<RigidBody*>& bodies, std::vector<Collider*>& colliders,
                          std::vector<Collider*>& fieldsChanged) {
    // In list order, bodies first, as a pass over the whole lists would go: the physics world
    // sees the same changes in the same order whichever way they were found.
    auto inListOrder = [](auto& v) {
        std::sort(v.begin(), v.end(),
                  [](const auto* a, const auto* b) { return a->listOrder_ < b->listOrder_; });
        v.erase(std::unique(v.begin(), v.end()), v.end());
    };
    colliders.insert(colliders.end(), fieldsChanged.begin(), fieldsChanged.end());
    inListOrder(bodies);
    inListOrder(colliders);
    inListOrder(fieldsChanged);
    for (RigidBody* rb : bodies) SyncBody(*rb);
    for (Collider* c : colliders) {
        auto at = std::lower_bound(
            fieldsChanged.begin(), fieldsChanged.end(), c,
            [](const Collider* a, const Collider* b) { return a->listOrder_ < b->listOrder_; });
        SyncCollider(*c, at != fieldsChanged.end() && *at == c);
    }
}

void PhysicsSystem::NoteFieldsChanged(Collider& c) {
    fieldsNoted_.emplace_back(&c);
}

void PhysicsSystem::NoteRelayered(World& w) {
    // A collider's layer is its object's: the objects whose layer changed note their colliders.
    for (ObjectHandle h : w.TakeRelayered()) {
        auto* g = static_cast<SceneObject*>(ObjectTable::Get().Resolve(h));
        if (!g) continue;
        auto it = parts_.find(g);
        if (it == parts_.end()) continue;
        const TypeInfo* bodyType = SceneObject::TypeOf<RigidBody>();
        for (const Ref<Component>& r : it->second)
            if (Component* c = r.get(); c && c->type() != bodyType)
                static_cast<Collider*>(c)->NoteFieldsChanged();
    }
}

void PhysicsSystem::Sync(World& w) {
    // Moves come from the queue of moved transforms, field changes from the colliders' own
    // notes: an object that did not change costs nothing here.
    std::vector<RigidBody*>& bodies = movedBodies_;
    std::vector<Collider*>& colliders = movedColliders_;
    bodies.clear();
    colliders.clear();
    NoteRelayered(w);
    CollectMoved(w, bodies, colliders);
    for (const Ref<RigidBody>& r : carriedBodies_)
        if (RigidBody* rb = r.get()) bodies.push_back(rb);
    carriedBodies_.clear();
    DropRemovedColliders();
    std::vector<Collider*>& changed = changedColliders_;
    changed.clear();
    for (const Ref<Collider>& r : fieldsNoted_) {
        Collider* c = r.get();
        if (!c) continue;
        c->noted_ = false;
        if (c->id_ != kNoId && c->FieldsChanged()) changed.push_back(c);
    }
    fieldsNoted_.clear();
    Apply(bodies, colliders, changed);
    for (auto& r : wheels_)
        if (PhysicsWheel* w = r.get(); w && w->wheel_ != kNoId) w->PushInputs(*phys_);
}

void PhysicsSystem::SyncMoved(World& w) {
    // Every query comes here: the lists are kept from call to call to spare allocations.
    std::vector<RigidBody*>& bodies = movedBodies_;
    std::vector<Collider*>& colliders = movedColliders_;
    bodies.clear();
    colliders.clear();
    NoteRelayered(w);
    CollectMoved(w, bodies, colliders);
    if (bodies.empty() && colliders.empty()) return;
    DropRemovedColliders();
    changedColliders_.clear();
    Apply(bodies, colliders, changedColliders_);
}

void PhysicsSystem::FixedStep(World& w, float dt) {
    Sync(w);
    phys_->Step(dt);
    for (auto& r : bodies_) {
        RigidBody* rb = r.get();
        if (!rb || rb->body_ == kNoId || rb->isKinematic_) continue;
        // Asleep: still where it was written last (any move of its transform woke it).
        if (phys_->IsSleeping(rb->body_)) continue;
        Pose p = phys_->GetPose(rb->body_);
        rb->transform().SetPositionAndRotation(p.position, p.rotation);
        rb->syncedVersion_ = rb->transform().version();
    }
    // The moves queued just now are the step's own results, already in the physics world.
    std::vector<RigidBody*>& moved = movedBodies_;
    std::vector<Collider*>& carried = movedColliders_;
    moved.clear();
    carried.clear();
    CollectMoved(w, moved, carried);
    for (Collider* c : carried)
        if (c->body_ != kNoId) c->version_ = c->transform().version();
    // A body below another one (ragdoll parts) that the other's move carried along is brought
    // in line with its transform at the next step, as every body is.
    for (RigidBody* rb : moved)
        if (rb->body_ != kNoId && rb->transform().version() != rb->syncedVersion_)
            carriedBodies_.push_back(Ref<RigidBody>(rb));
    // Callbacks may add or remove colliders: work on a copy of the step's events. The copy is
    // kept from step to step, so its events and their point lists reuse their memory.
    std::vector<ContactEvent> events = std::move(stepEvents_);
    events.assign(phys_->Events().begin(), phys_->Events().end());
    for (const auto& e : events) Deliver(w, e);
    stepEvents_ = std::move(events);
}

// Behaviours told about a contact of `c`: those of its object and of its body's object that
// listen for the event's kind (`hook`); the others would only run an empty callback.
static void Receivers(Collider& c, RigidBody* rb, uint8_t hook, std::vector<Ref<Component>>& out) {
    out.clear();
    auto add = [&](SceneObject& g) {
        if (!(g.componentHooks() & hook) || !g.activeInScene()) return;
        for (auto& comp : g.components())
            if (!comp->type() || (comp->type()->frameHooks & hook)) out.emplace_back(comp.get());
    };
    SceneObject& g = c.sceneObject();
    add(g);
    if (rb && &rb->sceneObject() != &g) add(rb->sceneObject());
}

// The live body a collider of an event moves with, found through the event's body id rather
// than by searching the collider's parents.
RigidBody* PhysicsSystem::EventBody(Collider& c, BodyId body) const {
    if (body == kNoId) return nullptr;
    Object* o = ObjectTable::Get().Resolve(UnpackUser(phys_->BodyUser(body)));
    if (o && typeid(*o) == typeid(RigidBody)) {
        auto* rb = static_cast<RigidBody*>(o);
        if (rb->isLive() && rb->body_ == body) return rb;
    }
    return c.attachedRigidbody();
}

void PhysicsSystem::Deliver(World&, const ContactEvent& e) {
    const bool collision = e.type == ContactEventType::CollisionEnter ||
                           e.type == ContactEventType::CollisionStay ||
                           e.type == ContactEventType::CollisionExit;
    const uint8_t hook = e.type == ContactEventType::TriggerStay     ? kHookTriggerInside
                         : e.type == ContactEventType::CollisionStay ? kHookContactStay
                         : collision                                 ? kHookContacts
                                                                     : kHookTriggers;
    Collider* a = FromUser(e.userA);
    Collider* b = FromUser(e.userB);
    if (!a || !b) return;  // one side is gone: nothing to name as "the other"
    Ref<Collider> ra(a), rbRef(b);
    std::vector<Ref<Component>> refs = std::move(receivers_);
    Contact col = std::move(contact_);
    auto tell = [&](Collider& self, BodyId selfId, Collider& other, BodyId otherId, bool sideA) {
        Receivers(self, EventBody(self, selfId), hook, refs);
        // Most touches (bodies resting on the ground) have nobody listening on a side.
        if (refs.empty()) return;
        col.collider = nullptr;
        col.rigidbody = nullptr;
        col.transform = nullptr;
        col.sceneObject = nullptr;
        col.relativeVelocity = Vec3(0.0f);
        col.contacts.clear();
        if (collision) {
            col.collider = &other;
            col.rigidbody = EventBody(other, otherId);
            col.transform = col.rigidbody ? &col.rigidbody->transform() : &other.transform();
            col.sceneObject = &other.sceneObject();
            col.relativeVelocity = sideA ? e.relativeVelocity : -e.relativeVelocity;
            col.contacts = e.contacts;
        }
        for (auto& rc : refs) {
            Component* c = rc.get();
            if (!c || !ra || !rbRef) continue;
            switch (e.type) {
                case ContactEventType::TriggerEnter:
                    c->OnTriggerBegin(other);
                    break;
                case ContactEventType::TriggerStay:
                    c->OnTriggerInside(other);
                    break;
                case ContactEventType::TriggerExit:
                    c->OnTriggerEnd(other);
                    break;
                case ContactEventType::CollisionEnter:
                    c->OnContactBegin(col);
                    break;
                case ContactEventType::CollisionStay:
                    c->OnContactStay(col);
                    break;
                case ContactEventType::CollisionExit:
                    c->OnContactEnd(col);
                    break;
            }
        }
    };
    // The bodies are looked up again for the second side: the first side's callbacks may have
    // switched one off.
    tell(*a, e.bodyA, *b, e.bodyB, true);
    if (ra && rbRef) tell(*b, e.bodyB, *a, e.bodyA, false);
    refs.clear();
    receivers_ = std::move(refs);
    contact_ = std::move(col);
}

void PhysicsSystem::FillHit(const PhysicsHit& in, RayHit& out) const {
    out.point = in.point;
    out.normal = in.normal;
    out.distance = in.distance;
    out.collider = FromUser(in.colliderUser);
    out.rigidbody = out.collider ? out.collider->attachedRigidbody() : nullptr;
    out.transform = out.rigidbody  ? &out.rigidbody->transform()
                    : out.collider ? &out.collider->transform()
                                   : nullptr;
}

// ---------------------------------------------------------------- queries

static PhysicsSystem* Sys() {
    World* w = World::Current();
    return w ? &PhysicsSystem::Of(*w) : nullptr;
}

// The system for a query, with the objects moved since the last sync put where they are now.
static PhysicsSystem* QuerySys() {
    World* w = World::Current();
    if (!w) return nullptr;
    PhysicsSystem& s = PhysicsSystem::Of(*w);
    s.SyncMoved(*w);
    return &s;
}

static QueryTriggers Triggers(PhysicsSystem& s, TriggerHits q) {
    if (q == TriggerHits::Ignore) return QueryTriggers::Ignore;
    if (q == TriggerHits::Collide) return QueryTriggers::Collide;
    return s.queriesHitTriggers ? QueryTriggers::Collide : QueryTriggers::Ignore;
}

static BodyId BodyOf(const RigidBody* rb) {
    return rb ? rb->bodyId() : kNoId;
}

bool Physics::CastRay(const Vec3& o, const Vec3& d, RayHit& hit, float maxDistance, LayerMask mask,
                      TriggerHits q) {
    return CastRay(o, d, hit, maxDistance, mask, q, nullptr);
}

bool Physics::CastRay(const Vec3& o, const Vec3& d, RayHit& hit, float maxDistance, LayerMask mask,
                      TriggerHits q, const RigidBody* ignore) {
    PhysicsSystem* s = QuerySys();
    if (!s || math::SqrMagnitude(d) < 1e-12f) return false;
    PhysicsHit h;
    if (!s->world().CastRay(o, d, std::min(maxDistance, 1e6f), &h, mask.value, Triggers(*s, q),
                            BodyOf(ignore)))
        return false;
    s->FillHit(h, hit);
    return hit.collider != nullptr;
}

bool Physics::CastRay(const Vec3& o, const Vec3& d, float maxDistance, LayerMask mask,
                      TriggerHits q, const RigidBody* ignore) {
    RayHit h;
    return CastRay(o, d, h, maxDistance, mask, q, ignore);
}

bool Physics::CastRay(const Vec3& o, const Vec3& d, float maxDistance, LayerMask mask,
                      TriggerHits q) {
    RayHit h;
    return CastRay(o, d, h, maxDistance, mask, q);
}

std::vector<RayHit> Physics::CastRayAll(const Vec3& o, const Vec3& d, float maxDistance,
                                        LayerMask mask, TriggerHits q) {
    std::vector<RayHit> out;
    PhysicsSystem* s = QuerySys();
    if (!s || math::SqrMagnitude(d) < 1e-12f) return out;
    for (const auto& h :
         s->world().CastRayAll(o, d, std::min(maxDistance, 1e6f), mask.value, Triggers(*s, q))) {
        RayHit r;
        s->FillHit(h, r);
        if (r.collider) out.push_back(r);
    }
    return out;
}

bool Physics::CastSegment(const Vec3& from, const Vec3& to, RayHit& hit, LayerMask mask,
                          TriggerHits q) {
    PhysicsSystem* s = QuerySys();
    if (!s) return false;
    PhysicsHit h;
    if (!s->world().CastSegment(from, to, &h, mask.value, Triggers(*s, q))) return false;
    s->FillHit(h, hit);
    return hit.collider != nullptr;
}

bool Physics::CastSegment(const Vec3& from, const Vec3& to, LayerMask mask, TriggerHits q) {
    RayHit h;
    return CastSegment(from, to, h, mask, q);
}

std::vector<Collider*> Physics::OverlapSphere(const Vec3& c, float r, LayerMask mask,
                                              TriggerHits q) {
    return OverlapSphere(c, r, mask, q, nullptr);
}

std::vector<Collider*> Physics::OverlapSphere(const Vec3& c, float r, LayerMask mask, TriggerHits q,
                                              const RigidBody* ignore) {
    std::vector<Collider*> out;
    PhysicsSystem* s = QuerySys();
    if (!s) return out;
    for (ColliderId id :
         s->world().OverlapSphere(c, r, mask.value, Triggers(*s, q), BodyOf(ignore)))
        if (const ColliderDesc* d = s->world().GetCollider(id))
            if (Collider* col = s->FromUser(d->user)) out.push_back(col);
    return out;
}

bool Physics::AnyInSphere(const Vec3& c, float r, LayerMask mask, TriggerHits q) {
    PhysicsSystem* s = QuerySys();
    return s && s->world().AnyInSphere(c, r, mask.value, Triggers(*s, q));
}

bool Physics::CastSphere(const Vec3& o, float radius, const Vec3& d, RayHit& hit, float maxDistance,
                         LayerMask mask, TriggerHits q) {
    return CastSphere(o, radius, d, hit, maxDistance, mask, q, nullptr);
}

bool Physics::CastSphere(const Vec3& o, float radius, const Vec3& d, RayHit& hit, float maxDistance,
                         LayerMask mask, TriggerHits q, const RigidBody* ignore) {
    PhysicsSystem* s = QuerySys();
    if (!s || math::SqrMagnitude(d) < 1e-12f) return false;
    PhysicsHit h;
    if (!s->world().CastSphere(o, radius, d, std::min(maxDistance, 1e6f), &h, mask.value,
                               Triggers(*s, q), BodyOf(ignore)))
        return false;
    s->FillHit(h, hit);
    return hit.collider != nullptr;
}

bool Physics::queriesHitTriggers() {
    PhysicsSystem* s = Sys();
    return !s || s->queriesHitTriggers;
}

void Physics::SetQueriesHitTriggers(bool on) {
    if (PhysicsSystem* s = Sys()) s->queriesHitTriggers = on;
}

Vec3 Physics::gravity() {
    PhysicsSystem* s = Sys();
    return s ? s->world().Gravity() : Vec3{0, -9.81f, 0};
}

void Physics::SetGravity(const Vec3& g) {
    if (PhysicsSystem* s = Sys()) s->world().SetGravity(g);
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (PhysicsSystem* s = Sys()) s->world().SetLayerCollision(a, b, !ignore);
}

}  // namespace hc
