#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>

#include "engine/physics/PhysicsWorldImpl.h"

namespace hc {

namespace {

constexpr float kTouchDistance = 0.01f;  // contact points closer than this count as touching
bool IsDynamicObject(const btCollisionObject* o) {
    return o->getInternalType() == btCollisionObject::CO_RIGID_BODY &&
           !o->isStaticOrKinematicObject();
}

ContactEvent PairEvent(ContactEventType type, const PairKey& key, const PairState& st) {
    ContactEvent e;
    e.type = type;
    e.a = key.a, e.b = key.b, e.bodyA = st.bodyA, e.bodyB = st.bodyB;
    e.userA = st.userA, e.userB = st.userB;
    return e;
}

// The end of a touch, of the kind it was.
ContactEvent ExitEvent(const PairKey& key, const PairState& st) {
    return PairEvent(st.trigger ? ContactEventType::TriggerExit : ContactEventType::CollisionExit,
                     key, st);
}

}  // namespace

// Pair filter: layer matrix, no pairs inside one body or one collision group, solid pairs need a
// dynamic body and pairs with a trigger need at least one body (as static-only pairs never raise
// events).
class LayerFilter : public btOverlapFilterCallback {
  public:
    explicit LayerFilter(const PhysicsWorld::Impl& w) : w_(w) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
        if (!o0 || !o1) return false;
        const int body0 = o0->getUserIndex2(), body1 = o1->getUserIndex2();
        if (body0 != 0 && body0 == body1) return false;
        const int group0 = o0->getUserIndex3();
        if (group0 > 0 && group0 == o1->getUserIndex3()) return false;
        const bool trig = (o0->getCollisionFlags() & kObjectIsTrigger) ||
                          (o1->getCollisionFlags() & kObjectIsTrigger);
        if (trig) {
            if (body0 == 0 && body1 == 0) return false;
        } else if (!IsDynamicObject(o0) && !IsDynamicObject(o1)) {
            return false;
        }
        if (!o0->checkCollideWith(o1) || !o1->checkCollideWith(o0)) return false;
        return w_.LayersCollideBits(static_cast<uint32_t>(p0->m_collisionFilterGroup),
                                    static_cast<uint32_t>(p1->m_collisionFilterGroup));
    }

  private:
    const PhysicsWorld::Impl& w_;
};

// Bullet refreshes the bounds of every object in every step. A static object only moves when the
// engine sets its pose or shape, which refreshes its bounds there and then; skipping it here keeps
// a step's cost with the moving objects and lets the broadphase file static ones apart.
// Followers (triggers and meshes riding on a body) are put in place after the step before, and
// their bounds with them; they are skipped too unless something else moved them since.
class StepWorld : public btDiscreteDynamicsWorld {
  public:
    StepWorld(PhysicsWorld::Impl& w, btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
              btConstraintSolver* solver, btCollisionConfiguration* config)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config), w_(w) {}
    void updateAabbs() override {
        for (int i = 0; i < m_collisionObjects.size(); ++i) {
            btCollisionObject* o = m_collisionObjects[i];
            if (o->isStaticObject() && !o->isKinematicObject()) continue;
            if (!m_forceUpdateAllAabbs && !o->isActive()) continue;
            if (PhysicsWorld::Impl::IsFollower(o)) {
                const ColliderRec* c = w_.Collider(static_cast<ColliderId>(o->getUserIndex()));
                if (c && c->placedPass == w_.boundsPass) continue;
            }
            updateSingleAabb(o);
        }
        ++w_.boundsPass;
    }

    // Swept (predictive) contacts are made only for bodies with a motion threshold set; Bullet
    // predicts every awake body's next pose to find out, and for the others that prediction is
    // thrown away. They only get their hit fraction reset, as there.
    void createPredictiveContacts(btScalar dt) override {
        releasePredictiveContacts();
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (body->getCcdSquareMotionThreshold() != 0)
                createPredictiveContactsInternal(&m_nonStaticRigidBodies[i], 1, dt);
            else
                body->setHitFraction(1);
        }
    }

  private:
    PhysicsWorld::Impl& w_;
};

// Bullet tests a pair only when one side is awake. A follower sleeps with its body; a pair of it
// with something put in place since the last step is tested as well.
class StepDispatcher : public btCollisionDispatcher {
  public:
    StepDispatcher(const PhysicsWorld::Impl& w, btCollisionConfiguration* config)
        : btCollisionDispatcher(config), w_(w) {}
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        if (btCollisionDispatcher::needsCollision(a, b)) return true;
        if (a->isActive() || b->isActive()) return false;  // refused for another reason
        return w_.FollowerPairMoved(a, b);
    }

  private:
    const PhysicsWorld::Impl& w_;
};

PhysicsWorld::Impl::Impl() {
    layerMatrix.fill(kAllLayers);
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<StepDispatcher>(*this, config.get());
    deepSolver = std::make_unique<btGjkEpaPenetrationDepthSolver>();
    capsuleBox = std::make_unique<CapsuleBoxCreateFunc>(deepSolver.get());
    capsuleBox->Register(*dispatcher);
    pairCache = std::make_unique<IndexedPairCache>();
    broadphase = std::make_unique<btDbvtBroadphase>(pairCache.get());
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<StepWorld>(*this, dispatcher.get(), broadphase.get(), solver.get(),
                                        config.get());
    // Sleeping bodies keep their bounds: every move of one (a pose set, a rebuild) refreshes
    // them there and then, and wakes it.
    world->setForceUpdateAllAabbs(false);
    filter = std::make_unique<LayerFilter>(*this);
    world->getPairCache()->setOverlapFilterCallback(filter.get());
    world->setGravity(btVector3(0, -9.81f, 0));
    bodies.emplace_back();
    colliders.emplace_back();
    wheels.emplace_back();
    joints.emplace_back();
}

PhysicsWorld::Impl::~Impl() {
    for (auto& j : joints)
        if (j) world->removeConstraint(j->constraint.get());
    for (auto& c : colliders)
        if (c) RemoveObject(*c);
    for (auto& b : bodies)
        if (b && b->rb) world->removeRigidBody(b->rb.get());
}

bool PhysicsWorld::Impl::LayersCollideBits(uint32_t bitsA, uint32_t bitsB) const {
    while (bitsA) {
        const int layer = __builtin_ctz(bitsA);
        if (layerMatrix[layer] & bitsB) return true;
        bitsA &= bitsA - 1;
    }
    return false;
}

ColliderRec* PhysicsWorld::Impl::Resolve(const btCollisionObject* obj, int childIndex) const {
    if (!obj) return nullptr;
    if (obj->getUserIndex() > 0) return Collider(static_cast<ColliderId>(obj->getUserIndex()));
    const BodyRec* b = Body(static_cast<BodyId>(obj->getUserIndex2()));
    if (!b || childIndex < 0 || childIndex >= static_cast<int>(b->children.size())) return nullptr;
    return Collider(b->children[childIndex]);
}

std::unique_ptr<btCollisionShape> PhysicsWorld::Impl::MakeShape(ColliderRec& c) {
    const ColliderDesc& d = c.desc;
    switch (d.shape) {
        case ColliderShape::Box:
            return std::make_unique<btBoxShape>(ToBt(glm::max(d.size * 0.5f, Vec3(1e-3f))));
        case ColliderShape::Sphere:
            return std::make_unique<btSphereShape>(std::max(d.radius, 1e-3f));
        case ColliderShape::Capsule: {
            const float r = std::max(d.radius, 1e-3f);
            const float h = std::max(d.height - 2.0f * r, 0.0f);
            switch (d.direction) {
                case CapsuleDirection::X:
                    return std::make_unique<btCapsuleShapeX>(r, h);
                case CapsuleDirection::Z:
                    return std::make_unique<btCapsuleShapeZ>(r, h);
                case CapsuleDirection::Y:
                    break;
            }
            return std::make_unique<btCapsuleShape>(r, h);
        }
        case ColliderShape::Mesh: {
            c.mesh = std::make_unique<btTriangleMesh>();
            const auto& m = *d.mesh;
            for (size_t i = 0; i + 2 < m.indices.size(); i += 3)
                c.mesh->addTriangle(ToBt(m.vertices[m.indices[i]]),
                                    ToBt(m.vertices[m.indices[i + 1]]),
                                    ToBt(m.vertices[m.indices[i + 2]]));
            return std::make_unique<btBvhTriangleMeshShape>(c.mesh.get(), true);
        }
    }
    return nullptr;
}

btTransform PhysicsWorld::Impl::BodyOrigin(const BodyRec& b) const {
    // The body's frame times Offset(-centre of mass), without multiplying by its identity basis.
    const btTransform& t = b.rb->getWorldTransform();
    return btTransform(t.getBasis(), t(ToBt(-b.centerOfMass)));
}

void PhysicsWorld::Impl::SyncFollowers(BodyRec& b, const btTransform& origin, bool teleport) {
    for (ColliderId id : b.colliders) {
        ColliderRec* c = Collider(id);
        if (!c || !c->object) continue;
        const btTransform t = origin * ToBt(Pose{c->desc.center, c->desc.rotation});
        c->object->setWorldTransform(t);
        // A jump must not turn into a follower velocity that flings what it touches.
        if (teleport) c->object->setInterpolationWorldTransform(t);
        if (c->objectInWorld) FollowerPlaced(*c);
    }
}

void PhysicsWorld::Impl::FollowerPlaced(ColliderRec& c) {
    world->updateSingleAabb(c.object.get());
    c.placedPass = boundsPass;
    c.placedStep = steps;
}

void PhysicsWorld::Impl::SetFollowersAsleep(BodyRec& b, bool asleep) {
    b.followersAsleep = asleep;
    for (ColliderId id : b.colliders)
        if (ColliderRec* c = Collider(id); c && c->object)
            c->object->forceActivationState(asleep ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
}

bool PhysicsWorld::Impl::FollowerPairMoved(const btCollisionObject* a,
                                           const btCollisionObject* b) const {
    if (!IsFollower(a) && !IsFollower(b)) return false;
    const auto placedNow = [&](const btCollisionObject* o) {
        const ColliderRec* c =
            o->getUserIndex() > 0 ? Collider(static_cast<ColliderId>(o->getUserIndex())) : nullptr;
        return c && c->placedStep == steps;
    };
    return placedNow(a) || placedNow(b);
}

void PhysicsWorld::Impl::RemoveObject(ColliderRec& c) {
    if (c.object && c.objectInWorld) world->removeCollisionObject(c.object.get());
    c.objectInWorld = false;
}

void PhysicsWorld::Impl::AddStaticObject(ColliderRec& c) {
    if (!c.object) {
        c.object = std::make_unique<btCollisionObject>();
        c.object->setWorldTransform(ToBt(Pose{c.desc.center, c.desc.rotation}));
    }
    c.object->setCollisionShape(c.shape.get());
    c.object->setUserIndex(static_cast<int>(c.id));
    c.object->setUserIndex2(0);
    c.object->setFriction(c.desc.friction);
    c.object->setRestitution(c.desc.restitution);
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (c.desc.isTrigger) flags |= kObjectIsTrigger;
    c.object->setCollisionFlags(flags);
    // Static things never move: marked asleep, a pair of one with a sleeping body is not tested
    // again every step (Bullet tests pairs where either side is awake).
    c.object->setActivationState(ISLAND_SLEEPING);
    c.placedStep = steps;
    if (c.desc.enabled) {
        world->addCollisionObject(c.object.get(), static_cast<int>(1u << c.desc.layer), -1);
        c.objectInWorld = true;
    }
}

void PhysicsWorld::Impl::DetachBody(BodyRec& b) {
    world->removeRigidBody(b.rb.get());
    for (ColliderId id : b.colliders)
        if (ColliderRec* c = Collider(id)) {
            RemoveObject(*c);
            c->childIndex = -1;
        }
}

// Rebuilds the compound and the follower objects of a body and puts it back in the world. Any
// change of a body's colliders, kinematic state or centre of mass goes through here.
void PhysicsWorld::Impl::RebuildBody(BodyRec& b) {
    const btTransform origin = BodyOrigin(b);
    const btVector3 v = b.rb->getLinearVelocity(), w = b.rb->getAngularVelocity();
    DetachBody(b);

    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.colliders.size()));
    b.children.clear();
    b.hasFollowers = false;
    uint32_t bits = 0;
    for (ColliderId id : b.colliders) {
        ColliderRec* c = Collider(id);
        if (!c || !c->desc.enabled) continue;
        const btTransform local = ToBt(Pose{c->desc.center, c->desc.rotation});
        if (c->desc.isTrigger || c->desc.shape == ColliderShape::Mesh) {
            // Triggers and meshes follow the body as kinematic objects of their own, so a trigger
            // never gets a contact response and a mesh never needs a mass.
            if (!c->object) {
                c->object = std::make_unique<btRigidBody>(
                    btRigidBody::btRigidBodyConstructionInfo(0, nullptr, c->shape.get()));
            }
            auto* rb = static_cast<btRigidBody*>(c->object.get());
            rb->setCollisionShape(c->shape.get());
            int flags = btCollisionObject::CF_KINEMATIC_OBJECT;
            if (c->desc.isTrigger) flags |= kObjectIsTrigger;
            rb->setCollisionFlags(flags);
            rb->setActivationState(DISABLE_DEACTIVATION);
            rb->setUserIndex(static_cast<int>(id));
            rb->setUserIndex2(static_cast<int>(b.id));
            rb->setFriction(c->desc.friction);
            rb->setRestitution(c->desc.restitution);
            rb->setWorldTransform(origin * local);
            rb->setInterpolationWorldTransform(origin * local);
            world->addRigidBody(rb, static_cast<int>(1u << c->desc.layer), -1);
            c->objectInWorld = true;
            c->placedPass = 0;  // new in the world: the step's refresh sets its bounds
            c->placedStep = steps;
            b.hasFollowers = true;
        } else {
            c->childIndex = compound->getNumChildShapes();
            compound->addChildShape(Offset(-b.centerOfMass) * local, c->shape.get());
            b.children.push_back(id);
            bits |= 1u << c->desc.layer;
        }
    }
    b.followersAsleep = false;
    b.rb->setCollisionShape(compound.get());
    b.compound = std::move(compound);
    if (!b.children.empty()) {
        ColliderRec* first = Collider(b.children.front());
        b.rb->setFriction(first->desc.friction);
        b.rb->setRestitution(first->desc.restitution);
    }

    int flags = b.rb->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (b.desc.isKinematic) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        b.rb->setMassProps(0, btVector3(0, 0, 0));
        b.rb->forceActivationState(ACTIVE_TAG);
        b.rb->setDeactivationTime(0);
    } else {
        const float mass = std::max(b.desc.mass, 1e-4f);
        btVector3 inertia(0, 0, 0);
        if (!b.children.empty()) b.compound->calculateLocalInertia(mass, inertia);
        if (inertia.isZero()) inertia.setValue(0.1f * mass, 0.1f * mass, 0.1f * mass);
        b.rb->setMassProps(mass, inertia);
        b.rb->forceActivationState(ACTIVE_TAG);
        b.rb->setDeactivationTime(0);
    }
    b.rb->setCollisionFlags(flags);
    b.rb->updateInertiaTensor();

    const btTransform com = origin * Offset(b.centerOfMass);
    b.rb->setWorldTransform(com);
    b.rb->setInterpolationWorldTransform(com);
    world->addRigidBody(b.rb.get(), static_cast<int>(bits), -1);
    b.followersBehind = true;

    if (b.desc.useGravity) {
        b.rb->setFlags(b.rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        b.rb->setGravity(world->getGravity());
    } else {
        b.rb->setFlags(b.rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        b.rb->setGravity(btVector3(0, 0, 0));
    }
    const uint32_t c = b.desc.constraints;
    b.rb->setLinearFactor(btVector3(c & kFreezePositionX ? 0 : 1, c & kFreezePositionY ? 0 : 1,
                                    c & kFreezePositionZ ? 0 : 1));
    b.rb->setAngularFactor(btVector3(c & kFreezeRotationX ? 0 : 1, c & kFreezeRotationY ? 0 : 1,
                                     c & kFreezeRotationZ ? 0 : 1));
    b.rb->setDamping(0, 0);
    if (!b.desc.isKinematic) {
        b.rb->setLinearVelocity(v);
        b.rb->setAngularVelocity(w);
    } else {
        b.rb->setLinearVelocity(btVector3(0, 0, 0));
        b.rb->setAngularVelocity(btVector3(0, 0, 0));
    }
}

void PhysicsWorld::Impl::RefreshAllPairs() {
    // Existing broadphase pairs are never filtered again, so every object goes out of the world
    // and back in, which rebuilds its pairs under the new rules.
    auto& objs = world->getCollisionObjectArray();
    std::vector<std::pair<btCollisionObject*, std::pair<int, int>>> all;
    for (int i = 0; i < objs.size(); ++i) {
        btBroadphaseProxy* p = objs[i]->getBroadphaseHandle();
        all.push_back({objs[i], {p->m_collisionFilterGroup, p->m_collisionFilterMask}});
    }
    for (auto& [o, filter] : all) world->removeCollisionObject(o);
    for (auto& c : colliders)
        if (c) c->placedPass = 0, c->placedStep = steps;
    for (auto& [o, filter] : all) {
        if (auto* rb = btRigidBody::upcast(o)) {
            const btVector3 g = rb->getGravity();
            world->addRigidBody(rb, filter.first, filter.second);
            rb->setGravity(g);
        } else {
            world->addCollisionObject(o, filter.first, filter.second);
        }
    }
}

void PhysicsWorld::Impl::ExitPairsOf(ColliderId id) {
    std::erase_if(pairs, [&](const TouchingPair& p) {
        if (p.key.a != id && p.key.b != id) return false;
        pending.push_back(ExitEvent(p.key, p.state));
        return true;
    });
}

bool PhysicsWorld::Impl::WheelAtRest(const WheelModel& wheel, size_t index) const {
    const BodyRec* b = Body(wheel.Body());
    if (!b || b->desc.isKinematic || b->rb->isActive() || !wheel.Idle()) return false;
    WheelHit hit;
    if (!wheel.GetGroundHit(hit)) return true;
    const ColliderRec* ground = Collider(hit.collider);
    if (!ground || !ground->desc.enabled || ground->revision != wheelGround[index]) return false;
    if (ground->body == kNoId) return true;
    const BodyRec* under = Body(ground->body);
    return under && !under->desc.isKinematic && !under->rb->isActive();
}

void PhysicsWorld::Impl::NoteWheelGround(const WheelModel& wheel, size_t index) {
    WheelHit hit;
    const ColliderRec* ground = wheel.GetGroundHit(hit) ? Collider(hit.collider) : nullptr;
    wheelGround[index] = ground ? ground->revision : 0;
}

Vec3 PhysicsWorld::Impl::PreVelocityAt(BodyId id, const Vec3& p) const {
    const BodyRec* b = Body(id);
    if (!b) return Vec3(0.0f);
    const Vec3 com = FromBt(b->rb->getCenterOfMassPosition());
    return b->preVelocity + glm::cross(b->preAngular, p - com);
}

void PhysicsWorld::Impl::RecycleEvents() {
    for (ContactEvent& e : events)
        if (e.contacts.capacity() > 0) {
            e.contacts.clear();
            spareContacts.push_back(std::move(e.contacts));
        }
    events.clear();
}

void PhysicsWorld::Impl::CollectEvents() {
    // Every touching contact point of the step, then grouped by collider pair (in pair order,
    // the points of a pair in the order Bullet holds them). The points of a manifold come one
    // after another: the runs of one pair are put in order, not the points.
    touches.clear();
    runs.clear();
    const auto fixedOrAsleep = [](const btCollisionObject* o) {
        return o->isStaticObject() || !o->isActive();
    };
    const int manifolds = dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        const bool still = fixedOrAsleep(m->getBody0()) && fixedOrAsleep(m->getBody1());
        // A trigger's touch carries no points: one point per pair of parts is all it needs.
        const bool trigger = (m->getBody0()->getCollisionFlags() & kObjectIsTrigger) ||
                             (m->getBody1()->getCollisionFlags() & kObjectIsTrigger);
        int taken0 = -2, taken1 = -2;
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            if (pt.getDistance() > kTouchDistance) continue;
            if (trigger && pt.m_index0 == taken0 && pt.m_index1 == taken1) continue;
            ColliderRec* c0 = Resolve(m->getBody0(), pt.m_index0);
            ColliderRec* c1 = Resolve(m->getBody1(), pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            // Normal on B points from B toward A; keep that with a < b.
            ContactPoint cp{FromBt(pt.getPositionWorldOnB()), FromBt(pt.m_normalWorldOnB),
                            pt.getDistance()};
            if (c0->id > c1->id) {
                std::swap(c0, c1);
                cp.point = FromBt(pt.getPositionWorldOnA());
                cp.normal = -cp.normal;
            }
            const PairKey key{c0->id, c1->id};
            const auto at = static_cast<uint32_t>(touches.size());
            touches.push_back(cp);
            taken0 = pt.m_index0, taken1 = pt.m_index1;
            if (!runs.empty() && !(runs.back().key < key) && !(key < runs.back().key) &&
                runs.back().first + runs.back().count == at) {
                ++runs.back().count;
                runs.back().still = runs.back().still && still;
                continue;
            }
            TouchRun r;
            r.key = key;
            r.still = still;
            r.state.trigger = c0->desc.isTrigger || c1->desc.isTrigger;
            r.state.userA = c0->desc.user;
            r.state.userB = c1->desc.user;
            r.state.bodyA = c0->body;
            r.state.bodyB = c1->body;
            r.first = at;
            r.count = 1;
            runs.push_back(r);
        }
    }
    // By pair, and the runs of a pair in the order they were found.
    std::sort(runs.begin(), runs.end(), [](const TouchRun& x, const TouchRun& y) {
        return x.key < y.key || (!(y.key < x.key) && x.first < y.first);
    });

    nowTouching.clear();
    auto old = pairs.begin();
    for (size_t first = 0; first < runs.size();) {
        size_t end = first + 1;
        while (end < runs.size() && !(runs[first].key < runs[end].key)) ++end;
        const PairKey key = runs[first].key;
        const PairState& st = runs[end - 1].state;
        while (old != pairs.end() && old->key < key) ++old;
        const bool known = old != pairs.end() && !(key < old->key);
        const bool wasTouching = known && old->state.trigger == st.trigger;
        // Solid contact between bodies that sleep goes on unchanged: it stays touching without
        // a report every step (a pile of settled bodies would otherwise report each contact).
        const bool still = std::all_of(runs.begin() + static_cast<std::ptrdiff_t>(first),
                                       runs.begin() + static_cast<std::ptrdiff_t>(end),
                                       [](const TouchRun& r) { return r.still; });
        if (wasTouching && !st.trigger && still) {
            nowTouching.push_back({key, st});
            first = end;
            continue;
        }
        if (known && !wasTouching)  // the pair changed between trigger and solid: end the old kind
            events.push_back(PairEvent(old->state.trigger ? ContactEventType::TriggerExit
                                                          : ContactEventType::CollisionExit,
                                       key, st));
        ContactEvent e;
        if (st.trigger) {
            e = PairEvent(
                wasTouching ? ContactEventType::TriggerStay : ContactEventType::TriggerEnter, key,
                st);
        } else {
            e = PairEvent(
                wasTouching ? ContactEventType::CollisionStay : ContactEventType::CollisionEnter,
                key, st);
            if (!spareContacts.empty()) {
                e.contacts = std::move(spareContacts.back());
                spareContacts.pop_back();
            }
            for (size_t r = first; r < end; ++r) {
                const auto from = touches.begin() + runs[r].first;
                e.contacts.insert(e.contacts.end(), from, from + runs[r].count);
            }
            const Vec3 at = e.contacts.front().point;
            e.relativeVelocity = PreVelocityAt(e.bodyA, at) - PreVelocityAt(e.bodyB, at);
        }
        events.push_back(std::move(e));
        nowTouching.push_back({key, st});
        first = end;
    }
    // Pairs touching before and not now, in pair order.
    auto now = nowTouching.begin();
    for (const TouchingPair& p : pairs) {
        while (now != nowTouching.end() && now->key < p.key) ++now;
        if (now != nowTouching.end() && !(p.key < now->key)) continue;
        events.push_back(ExitEvent(p.key, p.state));
    }
    pairs.swap(nowTouching);
}

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::SetGravity(const Vec3& g) {
    impl_->world->setGravity(ToBt(g));
}
Vec3 PhysicsWorld::Gravity() const {
    return FromBt(impl_->world->getGravity());
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    if (!ValidLayer(a) || !ValidLayer(b)) return;
    auto set = [&](int x, int y) {
        if (collide)
            impl_->layerMatrix[x] |= 1u << y;
        else
            impl_->layerMatrix[x] &= ~(1u << y);
    };
    set(a, b);
    set(b, a);
    impl_->RefreshAllPairs();
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
    return ValidLayer(a) && ValidLayer(b) && (impl_->layerMatrix[a] >> b & 1u);
}

void PhysicsWorld::Step(float dt) {
    Impl& w = *impl_;
    w.RecycleEvents();
    w.events.swap(w.pending);
    if (!(dt > 0.0f)) return;

    // Wheels push their bodies first, using the poses and velocities at the step start.
    std::vector<int> wheelCount(w.bodies.size(), 0);
    for (auto& wh : w.wheels)
        if (wh && wh->enabled) ++wheelCount[wh->Body()];
    w.wheelGround.resize(w.wheels.size(), 0);
    BodyId posed = kNoId;  // a body's wheels come one after another: its pose is taken once
    Pose pose;
    for (const WheelId i : w.wheelOrder) {
        WheelModel* wh = w.wheels[i].get();
        if (!wh || !wh->enabled || w.WheelAtRest(*wh, i)) continue;
        // Driven, or the ground changed: the body takes part again.
        if (IsSleeping(wh->Body())) WakeUp(wh->Body());
        if (wh->Body() != posed) {
            posed = wh->Body();
            pose = GetPose(posed);
        }
        wh->Update(*this, pose, dt, wheelCount[wh->Body()]);
        w.NoteWheelGround(*wh, i);
    }

    for (auto& bp : w.bodies) {
        if (!bp) continue;
        BodyRec& b = *bp;
        btRigidBody& rb = *b.rb;
        if (b.desc.isKinematic) {
            if (!b.hasTarget) {
                // Not moved: it stands still this step (Bullet sees no velocity either).
                b.preVelocity = b.preAngular = Vec3(0.0f);
                continue;
            }
            // A kinematic body may sleep while it stands still; a move wakes it.
            rb.activate(true);
            const btTransform from = w.BodyOrigin(b);
            const btTransform to = ToBt(b.target);
            b.hasTarget = false;
            // Bullet derives the kinematic velocity from the previous to the new transform.
            rb.setWorldTransform(to * Offset(b.centerOfMass));
            b.preVelocity = FromBt(to.getOrigin() - from.getOrigin()) / dt;
            btVector3 lin, ang;
            btTransformUtil::calculateVelocity(from, to, dt, lin, ang);
            b.preAngular = FromBt(ang);
            if (b.hasFollowers) w.SyncFollowers(b, to);
        } else {
            if (b.desc.drag > 0)
                rb.setLinearVelocity(rb.getLinearVelocity() *
                                     std::max(0.0f, 1.0f - b.desc.drag * dt));
            if (b.desc.angularDrag > 0)
                rb.setAngularVelocity(rb.getAngularVelocity() *
                                      std::max(0.0f, 1.0f - b.desc.angularDrag * dt));
            b.preVelocity = FromBt(rb.getLinearVelocity());
            b.preAngular = FromBt(rb.getAngularVelocity());
            // Followers are put in place after every step the body ends awake. Only a pose set,
            // a rebuild or falling asleep in a step (after moving a little in it) leaves them to
            // be put in place again here, from the body's pose as the step sees it.
            if (b.hasFollowers && b.followersAsleep && rb.isActive())
                w.SetFollowersAsleep(b, false);
            if (b.hasFollowers && b.followersBehind && rb.isActive()) {
                w.SyncFollowers(b, w.BodyOrigin(b));
                b.followersBehind = false;
            }
            b.awakeBefore = rb.isActive();
        }
    }

    w.world->stepSimulation(dt, 0, dt);

    // A body that fell asleep in this step has its followers put in place when it wakes; they
    // sleep until then. One woken in the step wakes them.
    for (auto& bp : w.bodies) {
        if (!bp || !bp->hasFollowers || bp->desc.isKinematic) continue;
        BodyRec& b = *bp;
        if (b.rb->isActive()) {
            if (b.followersAsleep) w.SetFollowersAsleep(b, false);
            w.SyncFollowers(b, w.BodyOrigin(b));
        } else {
            if (b.awakeBefore) b.followersBehind = true;
            if (!b.followersAsleep) w.SetFollowersAsleep(b, true);
        }
    }
    ++w.steps;
    w.CollectEvents();
}

const std::vector<ContactEvent>& PhysicsWorld::Events() const {
    return impl_->events;
}

}  // namespace hc
