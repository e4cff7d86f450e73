// The closed-form capsule-box contact against Bullet's generic convex test on the same pair: the
// same contacts (none where it finds none), the same normal, depth and point.
#include <gtest/gtest.h>

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <btBulletCollisionCommon.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/physics/CapsuleBoxContact.h"

namespace hc {
namespace {

// A contact expressed for the pair in the order the caller gave it: the normal points from the
// second object towards the first and the point lies on the second. A negative distance is
// penetration depth.
struct Found {
    btVector3 normalOnB, pointOnB;
    btScalar distance;
};

// Runs one contact pass of `dispatcher`'s algorithm for the pair and returns the manifold points.
std::vector<Found> Contacts(btCollisionDispatcher& dispatcher, btCollisionObject& a,
                            btCollisionObject& b) {
    btCollisionObjectWrapper wa(nullptr, a.getCollisionShape(), &a, a.getWorldTransform(), -1, -1);
    btCollisionObjectWrapper wb(nullptr, b.getCollisionShape(), &b, b.getWorldTransform(), -1, -1);
    // The dispatcher picks the algorithm by the two shape types, so the same pair can run through
    // different code depending on what was registered. No manifold is passed in; the contacts are
    // fetched from the algorithm afterwards.
    btCollisionAlgorithm* algo =
        dispatcher.findAlgorithm(&wa, &wb, nullptr, BT_CONTACT_POINT_ALGORITHMS);
    btManifoldResult result(&wa, &wb);
    btDispatcherInfo info;
    algo->processCollision(&wa, &wb, info, &result);
    std::vector<Found> out;
    btManifoldArray manifolds;
    algo->getAllContactManifolds(manifolds);
    for (int m = 0; m < manifolds.size(); ++m) {
        const btPersistentManifold& mf = *manifolds[m];
        // An algorithm may store the pair the other way round. Then the normal is negated and the
        // point on body A is taken, as that body is the caller's `b`; a normal of (0, 1, 0)
        // becomes (0, -1, 0). The distance is the same from both sides.
        const bool swapped = mf.getBody0() != &a;
        for (int i = 0; i < mf.getNumContacts(); ++i) {
            const btManifoldPoint& p = mf.getContactPoint(i);
            out.push_back(
                swapped ? Found{-p.m_normalWorldOnB, p.getPositionWorldOnA(), p.getDistance()}
                        : Found{p.m_normalWorldOnB, p.getPositionWorldOnB(), p.getDistance()});
        }
    }
    // The dispatcher supplied the memory, so the destructor is called by hand and the block handed
    // back. This must follow the loop, since the manifolds may go away with the algorithm; `out`
    // holds copies.
    algo->~btCollisionAlgorithm();
    dispatcher.freeCollisionAlgorithm(algo);
    return out;
}

struct Case {
    std::string name;
    int capsuleAxis;  // 0 x, 1 y, 2 z
    // The height is the full one, both round caps included.
    btScalar radius, height;
    btTransform capsulePose;
    btVector3 boxHalf;
    btTransform boxPose;
    bool boxFirst;
    // Touching along a line (the capsule lies along a face): the point may be anywhere on it.
    bool line = false;
    // False for a pair too far apart to give any contact.
    bool touches = true;
};

// The angle is in radians; the defaults give a pose without rotation.
btTransform At(btScalar x, btScalar y, btScalar z, const btVector3& axis = {0, 1, 0},
               btScalar angle = 0) {
    return btTransform(btQuaternion(axis, angle), btVector3(x, y, z));
}

TEST(CapsuleBoxContact, AgreesWithTheGenericConvexTest) {
    // Centre at -0.5 and half height 0.5 put the ground's top at y = 0. An upright walker of 1.8 m
    // has its centre at 0.9 when just touching, so 0.895 sinks 5 mm and 0.905 floats 5 mm, which
    // still counts as a contact. At 0.95 the gap of 50 mm gives none.
    const btTransform ground = At(0, -0.5f, 0);
    const btVector3 groundHalf(25, 0.5f, 25);
    const std::vector<Case> cases = {
        {"walker sinking into the ground", 1, 0.3f, 1.8f, At(3, 0.895f, -2), groundHalf, ground,
         false},
        {"walker just above the ground", 1, 0.3f, 1.8f, At(3, 0.905f, -2), groundHalf, ground,
         false},
        {"walker too high for a contact", 1, 0.3f, 1.8f, At(3, 0.95f, -2), groundHalf, ground,
         false, false, false},
        {"ground first", 1, 0.3f, 1.8f, At(-7, 0.89f, 4), groundHalf, ground, true},
        {"leaning walker", 1, 0.3f, 1.8f, At(1, 0.84f, 0, btVector3(1, 0, 1).normalized(), 0.4f),
         groundHalf, ground, false},
        {"against a wall", 1, 0.3f, 1.8f, At(2.29f, 1.2f, 0), btVector3(1, 3, 4), At(1, 3, 0.5f),
         false, true},
        {"at a turned corner", 1, 0.3f, 1.8f, At(2.507f, 1.0f, 1.795f), btVector3(1, 3, 1),
         At(1, 3, 1, btVector3(0, 1, 0), 0.3f), true, true},
        {"over a tilted crate's edge", 2, 0.2f, 1.0f,
         At(0.2f, 1.16f, 0.3f, btVector3(1, 0, 0), 0.5f), btVector3(0.5f, 0.5f, 0.5f),
         At(0, 0.5f, 0, btVector3(0, 0, 1), 0.25f), false},
        {"sideways limb on an edge", 0, 0.1f, 0.7f,
         At(0.55f, 0.66f, 0.1f, btVector3(0, 0, 1), 0.6f), btVector3(0.5f, 0.5f, 0.5f),
         At(0, 0.1f, 0), false},
        {"deep inside a box", 1, 0.3f, 1.2f, At(0.1f, 0.2f, 0.1f), btVector3(1, 1, 1), At(0, 0, 0),
         false},
    };

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher generic(&config);
    btCollisionDispatcher closed(&config);
    // Declared before `create`, which receives its address, so it outlives it.
    btGjkEpaPenetrationDepthSolver deep;
    CapsuleBoxCreateFunc create(&deep);
    // Only `closed` gets the capsule-box algorithm; `generic` keeps Bullet's own choice and serves
    // as the reference.
    create.Register(closed);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<btCapsuleShape> capsule;
        // Bullet measures a capsule between the centres of its caps: 1.8 - 2 * 0.3 = 1.2.
        const btScalar h = c.height - 2 * c.radius;
        if (c.capsuleAxis == 0) capsule = std::make_unique<btCapsuleShapeX>(c.radius, h);
        if (c.capsuleAxis == 1) capsule = std::make_unique<btCapsuleShape>(c.radius, h);
        if (c.capsuleAxis == 2) capsule = std::make_unique<btCapsuleShapeZ>(c.radius, h);
        btBoxShape box(c.boxHalf);
        // Collision objects only point to their shapes, so the capsule and the box are declared
        // first and destroyed last.
        btCollisionObject co, bo;
        co.setCollisionShape(capsule.get());
        co.setWorldTransform(c.capsulePose);
        bo.setCollisionShape(&box);
        bo.setWorldTransform(c.boxPose);
        btCollisionObject& first = c.boxFirst ? bo : co;
        btCollisionObject& second = c.boxFirst ? co : bo;

        const std::vector<Found> want = Contacts(generic, first, second);
        const std::vector<Found> got = Contacts(closed, first, second);
        // Checks the reference result too, so a badly placed pair cannot pass with both sides
        // empty.
        EXPECT_EQ(!want.empty(), c.touches);
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].distance, want[i].distance, 1e-4f);
            // For unit normals this allows an angle of about 0.26 degrees.
            EXPECT_GT(got[i].normalOnB.dot(want[i].normalOnB), 1 - 1e-5f);
            const btVector3 apart = got[i].pointOnB - want[i].pointOnB;
            // Along a line contact both algorithms may choose different points, so only the offset
            // along the normal has to vanish.
            if (c.line)
                EXPECT_NEAR(apart.dot(want[i].normalOnB), 0, 1e-4f);
            else
                EXPECT_LT(apart.length(), 1e-3f);
        }
    }
}

}  // namespace
}  // namespace hc
