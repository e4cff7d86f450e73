// The pair cache that keeps each proxy's partners against Bullet's own hashed cache, stepping the
// same pile in both: cleaning and removing one object's pairs must leave the same pairs in the
// same order, the same manifolds in the same order and the bodies bit for bit where Bullet's
// would be.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/physics/IndexedPairCache.h"

namespace hc {
namespace {

// A ground box and a pile of boxes and spheres falling on it and on each other.
struct Pile {
    explicit Pile(btOverlappingPairCache* cache)
        : dispatcher(&config),
          broadphase(cache),
          world(&dispatcher, &broadphase, &solver, &config) {
        world.setGravity(btVector3(0, -9.81f, 0));
        AddBody(&groundShape, btVector3(0, -1, 0), 0);
        for (int i = 0; i < 24; ++i) {
            // Close enough to land on each other, apart enough to make and break pairs.
            const btVector3 at((i % 4) * 0.9f - 1.3f, 0.6f + (i / 8) * 1.1f,
                               ((i / 4) % 2) * 0.8f - 0.4f + (i % 3) * 0.05f);
            AddBody(i % 2 ? static_cast<btCollisionShape*>(&box) : &sphere, at, 1);
        }
    }
    ~Pile() {
        for (auto& b : bodies)
            if (b->isInWorld()) world.removeRigidBody(b.get());
    }
    void AddBody(btCollisionShape* shape, const btVector3& at, btScalar mass) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform.setOrigin(at);
        bodies.push_back(std::make_unique<btRigidBody>(info));
        bodies.back()->setUserIndex(static_cast<int>(bodies.size() - 1));
        world.addRigidBody(bodies.back().get());
    }

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    btBoxShape groundShape{btVector3(10, 1, 10)};
    btBoxShape box{btVector3(0.35f, 0.35f, 0.35f)};
    btSphereShape sphere{0.4f};
    std::vector<std::unique_ptr<btRigidBody>> bodies;
};

// Pairs by the user index of their objects, in array order; manifolds likewise, with their
// point counts.
std::vector<int> PairOrder(Pile& p) {
    std::vector<int> out;
    btBroadphasePairArray& pairs =
        p.broadphase.getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
        out.push_back(
            static_cast<btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject)->getUserIndex());
        out.push_back(
            static_cast<btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject)->getUserIndex());
        out.push_back(pairs[i].m_algorithm != nullptr);
    }
    return out;
}
std::vector<int> ManifoldOrder(Pile& p) {
    std::vector<int> out;
    for (int i = 0; i < p.dispatcher.getNumManifolds(); ++i) {
        const btPersistentManifold* m = p.dispatcher.getManifoldByIndexInternal(i);
        out.push_back(m->getBody0()->getUserIndex());
        out.push_back(m->getBody1()->getUserIndex());
        out.push_back(m->getNumContacts());
    }
    return out;
}

struct Op {
    int step;
    enum { Clean, Remove, Readd } kind;
    int body;
};

struct Case {
    std::string name;
    std::vector<Op> ops;
};

TEST(IndexedPairCache, SameStepsAsBulletsOwnCache) {
    const std::vector<Case> cases = {
        {"fresh contacts for one body every step",
         {{5, Op::Clean, 3},
          {6, Op::Clean, 3},
          {7, Op::Clean, 3},
          {20, Op::Clean, 3},
          {40, Op::Clean, 3},
          {41, Op::Clean, 0}}},
        {"fresh contacts for several bodies in one step",
         {{30, Op::Clean, 9}, {30, Op::Clean, 10}, {30, Op::Clean, 0}, {31, Op::Clean, 24}}},
        {"bodies leave the pile",
         {{25, Op::Remove, 6}, {26, Op::Remove, 1}, {26, Op::Remove, 2}, {50, Op::Remove, 20}}},
        {"the ground leaves and comes back",
         {{35, Op::Remove, 0}, {36, Op::Readd, 0}, {60, Op::Remove, 13}, {61, Op::Readd, 13}}},
        // Its pairs are the newest, at the end of the pair list: each removal moves another of
        // its own pairs into the freed place.
        {"the ground leaves right after it came back",
         {{30, Op::Remove, 0}, {31, Op::Readd, 0}, {32, Op::Remove, 0}, {33, Op::Readd, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        btHashedOverlappingPairCache stock;
        IndexedPairCache indexed;
        Pile a(&stock), b(&indexed);
        for (int step = 0; step < 80; ++step) {
            for (const Op& op : c.ops) {
                if (op.step != step) continue;
                for (Pile* p : {&a, &b}) {
                    btRigidBody* body = p->bodies[op.body].get();
                    if (op.kind == Op::Clean)
                        p->broadphase.getOverlappingPairCache()->cleanProxyFromPairs(
                            body->getBroadphaseHandle(), &p->dispatcher);
                    else if (op.kind == Op::Remove)
                        p->world.removeRigidBody(body);
                    else
                        p->world.addRigidBody(body);
                }
            }
            a.world.stepSimulation(1.0f / 60, 0, 1.0f / 60);
            b.world.stepSimulation(1.0f / 60, 0, 1.0f / 60);
            ASSERT_EQ(PairOrder(a), PairOrder(b)) << "step " << step;
            ASSERT_EQ(ManifoldOrder(a), ManifoldOrder(b)) << "step " << step;
            for (size_t i = 0; i < a.bodies.size(); ++i) {
                const btVector3 pa = a.bodies[i]->getWorldTransform().getOrigin();
                const btVector3 pb = b.bodies[i]->getWorldTransform().getOrigin();
                ASSERT_TRUE(pa == pb) << "body " << i << " step " << step;
            }
        }
        // The index knows each proxy's pairs.
        btBroadphasePairArray& pairs = indexed.getOverlappingPairArray();
        for (auto& body : b.bodies) {
            const btBroadphaseProxy* proxy = body->getBroadphaseHandle();
            if (!proxy) continue;
            int count = 0;
            for (int i = 0; i < pairs.size(); ++i)
                count += pairs[i].m_pProxy0 == proxy || pairs[i].m_pProxy1 == proxy;
            EXPECT_EQ(indexed.PairCount(proxy), count);
        }
        // The pile really made pairs (else nothing above was tried).
        EXPECT_GT(pairs.size(), 20);
    }
}

}  // namespace
}  // namespace hc
