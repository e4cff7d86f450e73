/*
 * Drives NavCrowd over navigation meshes built from small test scenes and checks what a caller can
 * observe: path state, remaining distance, velocity, rotation and handle validity. A typical test
 * adds an agent, gives it a destination and steps Update in fixed ticks until a condition holds.
 * Planning happens during those updates, not in SetDestination, so distances only mean something
 * once PathPending clears. Agents are moved either by the crowd, or by the test, which integrates
 * DesiredVelocity and reports the result through SetAgentPosition. The slalom test builds its own
 * mesh and recomputes path lengths from the Detour corridor as an independent reference.
 */
#include "engine/nav/NavCrowd.h"

#include "engine/nav/NavMeshData.h"
#include "tests/nav/NavTestScenes.h"

#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>
#include <gtest/gtest.h>

#include <cmath>

using namespace hc;
using namespace hc::navtest;

namespace {

// One tick of simulated time, 20 to the second. No wall clock is involved, so 6 updates are 0.3 s
// of walking however fast the test runs.
constexpr float kDt = 0.05f;

class NavCrowdTest : public ::testing::Test {
  protected:
    // Besides the framework's call before each test, the table-driven walk test calls this again
    // per case, which replaces both the mesh and the crowd.
    void SetUp() override {
        nav_ = BuildOrFail(WallScene());
        // A failed build leaves through this assertion, before the pointer is dereferenced to
        // build the crowd.
        ASSERT_TRUE(nav_);
        crowd_ = std::make_unique<NavCrowd>(*nav_);
    }
    // Steps until `done` or `seconds` pass; returns the simulated time used.
    template <typename Done>
    float Run(float seconds, Done done) {
        // The condition is tested before each step, so one that already holds costs no update and
        // returns 0. Running out of time is not reported as a failure; callers check the condition
        // again afterwards.
        float t = 0;
        for (; t < seconds && !done(); t += kDt) crowd_->Update(kDt);
        return t;
    }
    // Height is dropped so that a goal given at y = 0 can be compared with an agent standing at
    // whatever height the mesh has there.
    float DistanceXZ(const Vec3& a, const Vec3& b) {
        return glm::length(Vec3{a.x - b.x, 0, a.z - b.z});
    }
    // Declared before the crowd because members are destroyed in reverse order: the crowd goes
    // first, while the mesh it was built on still exists.
    std::unique_ptr<NavMeshData> nav_;
    std::unique_ptr<NavCrowd> crowd_;
};

}  // namespace

TEST_F(NavCrowdTest, PathStateBeforeAndAfterTheFirstPlan) {
    const NavAgentId id = crowd_->AddAgent({-8, 0, 0});
    ASSERT_GE(id, 0);
    ASSERT_TRUE(crowd_->IsOnMesh(id));

    // No destination: nothing pending, nothing left to walk, no wish to move.
    EXPECT_FALSE(crowd_->PathPending(id));
    EXPECT_FALSE(crowd_->HasPath(id));
    EXPECT_EQ(crowd_->RemainingDistance(id), 0.0f);
    EXPECT_EQ(glm::length(crowd_->DesiredVelocity(id)), 0.0f);

    // The comparison is strict: with nothing left to walk, 0 is not farther than 0.
    EXPECT_FALSE(crowd_->FartherThan(id, 0));

    // Requested but not planned yet: the distance is unknown.
    ASSERT_TRUE(crowd_->SetDestination(id, {8, 0, 0}));
    EXPECT_TRUE(crowd_->PathPending(id));
    EXPECT_FALSE(crowd_->HasPath(id));
    // Infinity keeps an unplanned route from passing for an arrival: a test such as remaining <=
    // stoppingDistance stays false until the plan exists.
    EXPECT_TRUE(std::isinf(crowd_->RemainingDistance(id)));
    EXPECT_TRUE(crowd_->FartherThan(id, 1000));

    Run(2.0f, [&] { return !crowd_->PathPending(id); });
    ASSERT_FALSE(crowd_->PathPending(id));
    EXPECT_TRUE(crowd_->HasPath(id));
    EXPECT_EQ(crowd_->PathStatus(id), NavPathStatus::Complete);
    // Around the wall, not through it.
    const float expected = nav_->FindPath(crowd_->Position(id), {8, 0, 0}).Length();
    // The reference path starts from the agent's present position, since it may already have moved
    // during the updates that planned the route.
    EXPECT_NEAR(crowd_->RemainingDistance(id), expected, 0.5f);
    // The straight line from x = -8 to x = 8 is 16 m, so a longer figure shows that the route
    // bends around the wall.
    EXPECT_GT(crowd_->RemainingDistance(id), 16.0f);

    // A destination with no mesh near it is refused and keeps the current one.
    EXPECT_FALSE(crowd_->SetDestination(id, {0, 0, 80}));
    EXPECT_NEAR(crowd_->Destination(id).x, 8, 0.3f);
}

TEST_F(NavCrowdTest, AgentReachesDestinationAroundAStaticObstacle) {
    struct Case {
        const char* name;
        // Also sets the tolerances at the end of each case: 0 must finish within 0.1 m of the
        // goal, 1.5 within 1.55 m.
        float stoppingDistance;
        bool carvedObstacle;  // a carved box across the open route instead of the wall only
        bool callerMovesBody;
        float carveAt;  // seconds into the walk the box appears
    } cases[] = {
        {"exact stop behind the wall", 0.0f, false, false, 0},
        {"stopping distance 1.5 behind the wall", 1.5f, false, false, 0},
        {"carved box on the straight route", 0.5f, true, false, 0},
        {"carved box dropped in mid-walk", 0.5f, true, false, 1.0f},
        {"body moved by the caller", 0.2f, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh mesh per case, otherwise a box carved by one case would still block the route of
        // the next.
        SetUp();
        Vec3 start{-8, 0, 0}, goal{8, 0, 0};
        // These cases walk along z = -14, where the way is open until the box is added, so any
        // detour is due to the box and not to the wall.
        if (c.carvedObstacle) {
            start = {-8, 0, -14};
            goal = {8, 0, -14};
        }
        NavAgentParams params;
        params.stoppingDistance = c.stoppingDistance;
        params.updatePosition = !c.callerMovesBody;
        const NavAgentId id = crowd_->AddAgent(start, params);
        ASSERT_TRUE(crowd_->SetDestination(id, goal));

        Vec3 body = crowd_->Position(id);
        // Starting at infinity means the first finite measurement can never count as an increase.
        float lastRemaining = math::kInfinity, maxDetour = 0, t = 0;
        int increases = 0;
        bool carved = false;
        for (; t < 30.0f; t += kDt) {
            // With carveAt 0 the box is placed before the first Update, so the agent has not moved
            // yet; with 1.0 it has to change a route it is already walking.
            if (c.carvedObstacle && !carved && t >= c.carveAt) {
                ASSERT_GE(nav_->AddObstacle(NavObstacleShape::Box({0, 1, -14}, {2, 2, 10})), 0);
                carved = true;
                lastRemaining = math::kInfinity;  // the route just got longer
            }
            crowd_->Update(kDt);
            if (c.callerMovesBody) {
                // The crowd must not move the body on its own.
                ASSERT_NEAR(glm::length(crowd_->Position(id) - body), 0, 0.05f);
                // The caller's half of the loop: integrate the wanted velocity, report the new
                // position, then read back what the crowd accepted. Without the read-back, the
                // check at the next frame would compare against a position the crowd may never
                // have held.
                body += crowd_->DesiredVelocity(id) * kDt;
                crowd_->SetAgentPosition(id, body);
                body = crowd_->Position(id);
            }
            const Vec3 p = crowd_->Position(id);
            // Largest sideways departure from the starting line, checked after the walk to prove
            // that a detour really took place.
            maxDetour = std::max(maxDetour, std::abs(p.z - start.z));
            if (std::abs(p.x) < 0.9f) {
                // Crossing x = 0 only where nothing blocks.
                EXPECT_GT(std::abs(p.z - start.z), c.carvedObstacle ? 5.0f : 8.0f)
                    << "at x " << p.x;
            }
            // While a plan is pending the distance is infinite, which would fail the next
            // assertion and spoil the comparison with the previous figure.
            if (crowd_->PathPending(id)) continue;
            const float remaining = crowd_->RemainingDistance(id);
            ASSERT_FALSE(std::isinf(remaining));
            // The 5 cm of slack absorbs small jitter; growth beyond it means the measure jumped
            // although the route did not change.
            if (remaining > lastRemaining + 0.05f) ++increases;
            lastRemaining = remaining;
            // Both conditions are needed: velocity is also zero before the agent sets off, and the
            // distance alone can be met while it is still braking.
            if (crowd_->Velocity(id) == Vec3{0, 0, 0} && remaining <= c.stoppingDistance + 0.05f)
                break;
        }
        // Only the break above leaves t under 30, so this doubles as the check that the agent came
        // to rest near its goal.
        EXPECT_LT(t, 30.0f) << "never came to rest";
        EXPECT_EQ(increases, 0) << "remaining distance grew while walking";
        EXPECT_GT(maxDetour, c.carvedObstacle ? 5.0f : 8.0f);
        const float end = DistanceXZ(crowd_->Position(id), goal);
        EXPECT_LE(end, std::max(c.stoppingDistance, 0.05f) + 0.05f);
        // For a stopping distance of 1.5 the agent must end between 1.25 m and 1.55 m from the
        // goal, so both stopping short and running on are caught.
        if (c.stoppingDistance >= 1.0f) {
            EXPECT_GT(end, c.stoppingDistance - 0.25f) << "overran";
        }
        EXPECT_LT(glm::length(crowd_->DesiredVelocity(id)), 0.1f);
        // Arriving does not discard the path; only the wish to move fades.
        EXPECT_TRUE(crowd_->HasPath(id));
    }
}

TEST_F(NavCrowdTest, UnreachableDestinationGivesAPartialPathToTheNearestPoint) {
    const NavAgentId id = crowd_->AddAgent({-8, 0, 0});
    // The roof island at (12, 10, 12) has no way up.
    ASSERT_TRUE(crowd_->SetDestination(id, {12, 10, 12}));
    // The remaining distance runs to the end of the partial path, not to the roof, which is why it
    // can fall below 0.1 although the goal is never reached.
    Run(20.0f, [&] { return !crowd_->PathPending(id) && crowd_->RemainingDistance(id) < 0.1f; });
    EXPECT_EQ(crowd_->PathStatus(id), NavPathStatus::Partial);
    const Vec3 p = crowd_->Position(id);
    // The requested point is at height 10, so a low y shows that the agent stayed on the ground.
    EXPECT_LT(p.y, 1.0f);
    // Stops at the foot of the island, the closest reachable point.
    EXPECT_LT(DistanceXZ(p, {12, 0, 12}), 5.0f);
    // And stays settled there instead of replanning toward the roof every frame.
    for (int i = 0; i < 20; ++i) {
        // Twenty of these updates make one second. A replan would show as a pending path or as a
        // jump in the remaining distance.
        crowd_->Update(kDt);
        ASSERT_FALSE(crowd_->PathPending(id));
        ASSERT_LT(crowd_->RemainingDistance(id), 0.5f);
    }
    EXPECT_EQ(crowd_->PathStatus(id), NavPathStatus::Partial);
    EXPECT_NEAR(glm::length(crowd_->Position(id) - p), 0, 0.05f);
}

TEST_F(NavCrowdTest, AgentsSteerAroundAnAvoidanceObstacle) {
    // A body standing on the open route; the mesh under it is not carved.
    const Vec3 body{0, 0, -15};
    const NavAgentId obstacle = crowd_->AddAvoidanceObstacle(body, 1.0f, 2.0f);
    ASSERT_GE(obstacle, 0);
    // Obstacles share the handle type with agents but cannot be given a destination; further down,
    // moving a walking agent as if it were an obstacle is refused in the same way.
    EXPECT_FALSE(crowd_->SetDestination(obstacle, {8, 0, -15}));
    // The direct line passes 0.2 m from the body's centre, so an agent that did not steer would
    // clearly break the clearance bound below.
    const NavAgentId id = crowd_->AddAgent({-8, 0, -15.2f});
    ASSERT_TRUE(crowd_->SetDestination(id, {8, 0, -15.2f}));
    float closest = 1e9f;
    // The condition also serves as a sampler: Run evaluates it before each step, which records the
    // closest approach along the whole walk.
    Run(15.0f, [&] {
        closest = std::min(closest, DistanceXZ(crowd_->Position(id), body));
        return DistanceXZ(crowd_->Position(id), {8, 0, -15.2f}) < 0.1f;
    });
    EXPECT_LT(DistanceXZ(crowd_->Position(id), {8, 0, -15.2f}), 0.1f);
    EXPECT_GT(closest, 1.5f - 0.2f) << "walked through the obstacle";
    // The obstacle itself is never pushed.
    EXPECT_NEAR(DistanceXZ(crowd_->Position(obstacle), body), 0, 0.01f);
    EXPECT_TRUE(crowd_->MoveAvoidanceObstacle(obstacle, {1, 0, -15}, {1, 0, 0}));
    EXPECT_FALSE(crowd_->MoveAvoidanceObstacle(id, {1, 0, -15}));
    crowd_->Update(kDt);
    // The obstacle was moved with a velocity of 1 m/s along x. Had the update integrated it, x
    // would be 1.05 after one tick; it must stay where the caller put it.
    EXPECT_NEAR(crowd_->Position(obstacle).x, 1, 0.01f);
}

TEST_F(NavCrowdTest, StopHoldsTheAgentAndResumeFinishesTheWalk) {
    const NavAgentId id = crowd_->AddAgent({-8, 0, -15});
    ASSERT_TRUE(crowd_->SetDestination(id, {8, 0, -15}));
    // A condition that is never true makes Run step for the full time.
    Run(1.5f, [] { return false; });
    ASSERT_TRUE(crowd_->Stop(id));
    // Leaves time to brake before the position is recorded, so the following second measures drift
    // and not deceleration.
    Run(2.0f, [] { return false; });
    const Vec3 held = crowd_->Position(id);
    Run(1.0f, [] { return false; });
    EXPECT_NEAR(glm::length(crowd_->Position(id) - held), 0, 0.01f);
    EXPECT_TRUE(crowd_->IsStopped(id));
    // Stopping keeps the destination, which is why Resume further down works without another
    // SetDestination.
    EXPECT_TRUE(crowd_->HasDestination(id));
    // The route is open and straight here, so the flat distance to the goal equals the path
    // length.
    EXPECT_NEAR(crowd_->RemainingDistance(id), DistanceXZ(held, {8, 0, -15}), 0.2f);
    EXPECT_EQ(glm::length(crowd_->DesiredVelocity(id)), 0.0f);

    ASSERT_TRUE(crowd_->Resume(id));
    Run(15.0f, [&] { return DistanceXZ(crowd_->Position(id), {8, 0, -15}) < 0.1f; });
    EXPECT_LT(DistanceXZ(crowd_->Position(id), {8, 0, -15}), 0.1f);
}

TEST_F(NavCrowdTest, PushedAwayAfterArrivingWalksBack) {
    NavAgentParams params;
    params.stoppingDistance = 0.5f;
    const NavAgentId id = crowd_->AddAgent({-8, 0, -15}, params);
    ASSERT_TRUE(crowd_->SetDestination(id, {-4, 0, -15}));
    Run(10.0f, [&] { return crowd_->RemainingDistance(id) <= 0.5f; });
    ASSERT_LE(crowd_->RemainingDistance(id), 0.5f);
    // Shoved 3 m aside.
    ASSERT_TRUE(crowd_->SetAgentPosition(id, crowd_->Position(id) + Vec3{0, 0, 1.5f}));
    ASSERT_TRUE(crowd_->Warp(id, crowd_->Position(id) + Vec3{0, 0, 1.5f}));
    Run(0.5f, [] { return false; });
    // No new destination was given: the agent has to notice by itself that it is outside its
    // stopping distance again.
    EXPECT_GT(glm::length(crowd_->DesiredVelocity(id)), 0.5f);
    Run(10.0f, [&] { return DistanceXZ(crowd_->Position(id), {-4, 0, -15}) <= 0.6f; });
    EXPECT_LE(DistanceXZ(crowd_->Position(id), {-4, 0, -15}), 0.6f);
}

TEST_F(NavCrowdTest, RotationTurnsTowardTheWalkAtTheAngularSpeed) {
    NavAgentParams params;
    params.angularSpeed = 90.0f;
    const NavAgentId turning = crowd_->AddAgent({-8, 0, -15}, params);
    // The same struct is altered after the first agent was added. The turning agent must still
    // turn, so it has to keep the values it was added with.
    params.updateRotation = false;
    const NavAgentId fixed = crowd_->AddAgent({-8, 0, -10}, params);
    // Both face +Z and are sent toward +X (yaw 90).
    ASSERT_TRUE(crowd_->SetDestination(turning, {8, 0, -15}));
    ASSERT_TRUE(crowd_->SetDestination(fixed, {8, 0, -10}));
    Run(0.5f, [] { return false; });
    const float early = math::Yaw(crowd_->Rotation(turning) * math::kForward);
    EXPECT_GT(early, 0.0f);
    EXPECT_LE(early, 45.0f + 1e-3f);  // never faster than 90 degrees/s
    // At 90 degrees per second these two seconds allow far more than the quarter turn needed, so
    // the agent must have settled on its heading by now.
    Run(2.0f, [] { return false; });
    EXPECT_NEAR(math::Yaw(crowd_->Rotation(turning) * math::kForward), 90.0f, 5.0f);
    EXPECT_NEAR(math::Yaw(crowd_->Rotation(fixed) * math::kForward), 0.0f, 1e-3f);
}

TEST_F(NavCrowdTest, StaleAndUnknownHandlesAreHarmless) {
    const NavAgentId id = crowd_->AddAgent({-8, 0, 0});
    const NavAgentId other = crowd_->AddAgent({-8, 0, 4});
    ASSERT_TRUE(crowd_->RemoveAgent(id));
    // The freed Detour slot may be reused; the old handle must not reach the new agent.
    const NavAgentId reused = crowd_->AddAgent({-8, 0, -4});
    EXPECT_NE(reused, id);
    // Three kinds of bad handle: one that was valid and has been removed, a negative one, and one
    // that was never handed out.
    for (NavAgentId bad : {id, NavAgentId{-1}, NavAgentId{12345}}) {
        EXPECT_FALSE(crowd_->Has(bad));
        EXPECT_FALSE(crowd_->SetDestination(bad, {8, 0, 0}));
        EXPECT_FALSE(crowd_->RemoveAgent(bad));
        EXPECT_FALSE(crowd_->Warp(bad, {0, 0, -10}));
        EXPECT_EQ(crowd_->RemainingDistance(bad), 0.0f);
        EXPECT_EQ(crowd_->Position(bad), Vec3(0, 0, 0));
    }
    // The second agent and the one added after the removal; the failed calls neither removed nor
    // added any.
    EXPECT_EQ(crowd_->AgentCount(), 2);
    EXPECT_TRUE(crowd_->SetDestination(other, {8, 0, 4}));
    crowd_->Update(kDt);
    // The stale handle was used above to ask for a destination and a warp to z = -10. Had either
    // reached the agent in the reused slot, it would have left z = -4.
    EXPECT_NEAR(crowd_->Position(reused).z, -4, 0.1f);

    // An agent placed far off the mesh exists but refuses to move.
    const NavAgentId lost = crowd_->AddAgent({200, 0, 200});
    ASSERT_GE(lost, 0);
    EXPECT_FALSE(crowd_->IsOnMesh(lost));
    EXPECT_FALSE(crowd_->SetDestination(lost, {0, 0, -10}));
    // Warping onto the mesh is what makes a lost agent usable again.
    EXPECT_TRUE(crowd_->Warp(lost, {-5, 0, -10}));
    EXPECT_TRUE(crowd_->IsOnMesh(lost));
}

namespace {

// Walls from alternate sides of a 40 m wide ground: the path from one end to the other winds
// round each of them, many corners long.
NavGeometry SlalomScene() {
    NavGeometry g;
    g.AddGround(-20, -20, 20, 20, 0, nav::kWalkable);
    for (int i = 0; i < 7; ++i) {
        const float x = -15.0f + 5.0f * static_cast<float>(i);
        // Even walls span z from -20 to 12 and leave a gap at the high end; odd ones span -12 to
        // 20 and leave it at the low end. The ground runs from -20 to 20, so each gap is 8 m wide
        // and the route has to swing across between walls.
        const float z = i % 2 == 0 ? -4.0f : 4.0f;
        g.AddBox({x, 1.5f, z}, {1, 3, 32}, nav::kNotWalkable);
    }
    g.UpdateBounds();
    return g;
}

// The path length measured the long way: every corner of the agent's corridor, summed from its
// position.
float MeasuredPath(dtCrowd& crowd, dtNavMeshQuery& query, const Vec3& target) {
    // Slot 0 is the walker because the test using this adds a single agent. The editable accessor
    // is needed since findCorners is not a const method.
    dtCrowdAgent* ag = crowd.getEditableAgent(0);
    constexpr int kMax = 256;
    float verts[kMax * 3];
    unsigned char flags[kMax];
    dtPolyRef polys[kMax];
    const int n = ag->corridor.findCorners(verts, flags, polys, kMax, &query, crowd.getFilter(0));
    float len = 0;
    Vec3 prev{ag->npos[0], ag->npos[1], ag->npos[2]};
    for (int i = 0; i < n; ++i) {
        const Vec3 c{verts[i * 3], verts[i * 3 + 1], verts[i * 3 + 2]};
        len += glm::length(c - prev);
        prev = c;
    }
    // If the last corner returned is not flagged as the end of the path, the stretch from it to
    // the target is added as a straight line. With no corners at all the length is 0.
    if (n > 0 && !(flags[n - 1] & DT_STRAIGHTPATH_END)) len += glm::length(target - prev);
    return len;
}

}  // namespace

TEST(NavCrowdPathLength, RemainingDistanceMatchesTheFullMeasureAllAlongAWindingWalk) {
    struct Case {
        const char* name;
        bool callerMovesBody;
        float carveAt;     // seconds into the walk a box is carved across the route (<0: none)
        float redirectAt;  // seconds into the walk the destination changes (<0: never)
    } cases[] = {
        {"crowd moves the body", false, -1, -1},
        {"caller moves the body", true, -1, -1},
        {"box carved mid-walk", false, 3.0f, -1},
        {"destination changed mid-walk", true, -1, 4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto nav = BuildOrFail(SlalomScene());
        ASSERT_TRUE(nav);
        NavCrowd crowd(*nav);
        // A query object of the test's own, so that measuring does not go through the one the
        // crowd works with. It is released with the matching Detour call at the end of the case.
        dtNavMeshQuery* query = dtAllocNavMeshQuery();
        ASSERT_TRUE(dtStatusSucceed(query->init(nav->DetourMesh(), 2048)));
        NavAgentParams params;
        params.radius = 0.3f;
        params.updatePosition = !c.callerMovesBody;
        const NavAgentId id = crowd.AddAgent({-18, 0, 0}, params);
        ASSERT_TRUE(crowd.SetDestination(id, {18, 0, 0}));
        Vec3 body = crowd.Position(id);
        int measured = 0, longPaths = 0;
        bool carved = false, redirected = false;
        for (float t = 0; t < 90.0f; t += kDt) {
            if (c.carveAt >= 0 && !carved && t >= c.carveAt) {
                // The third wall, at x = -5, ends at z = 12. A box centred on that end narrows the
                // gap and pushes the corner the route turns around further out.
                ASSERT_GE(nav->AddObstacle(NavObstacleShape::Box({-5, 1, 12}, {1.5f, 2, 4})), 0);
                carved = true;
            }
            if (c.redirectAt >= 0 && !redirected && t >= c.redirectAt) {
                // Sends the walker back toward the end it started from, so the old corridor is of
                // little use and the measure must follow the new one.
                ASSERT_TRUE(crowd.SetDestination(id, {-18, 0, 15}));
                redirected = true;
            }
            crowd.Update(kDt);
            // The body is moved after Update and before measuring, so a distance computed during
            // the update and merely repeated would no longer match.
            if (c.callerMovesBody) {
                body += crowd.DesiredVelocity(id) * kDt;
                crowd.SetAgentPosition(id, body);
                body = crowd.Position(id);
            }
            if (crowd.PathPending(id) || !crowd.HasPath(id)) continue;
            const float remaining = crowd.RemainingDistance(id);
            if (remaining < 0.1f) break;
            const dtCrowdAgent* ag = crowd.DetourCrowd()->getAgent(0);
            // Taken from the corridor, as the point the path really ends at may differ from the
            // one requested.
            const Vec3 target{ag->corridor.getTarget()[0], ag->corridor.getTarget()[1],
                              ag->corridor.getTarget()[2]};
            // Asked twice in a frame, and the long way: the same figure to the last bit.
            ASSERT_EQ(remaining, MeasuredPath(*crowd.DetourCrowd(), *query, target)) << "at " << t;
            ASSERT_EQ(crowd.RemainingDistance(id), remaining);
            // The cheap comparison tells the same as the measure, right at it too.
            const Vec3 p = crowd.Position(id);
            // The probes sit where a shortcut could go wrong: the straight-line distance, which
            // the path can equal or exceed, and the exact length with 1 cm to either side. At the
            // exact length the answer must be false.
            for (float d : {0.0f, 0.2f, remaining * 0.5f, glm::length(target - p),
                            remaining - 0.01f, remaining, remaining + 0.01f})
                ASSERT_EQ(crowd.FartherThan(id, d), remaining > d) << "at " << t << " for " << d;
            ++measured;
            if (remaining > 20.0f) ++longPaths;
        }
        // Guards against an empty success: if nearly every frame were skipped as pending, the
        // assertions in the loop would hardly run.
        EXPECT_GT(measured, 100);
        EXPECT_GT(longPaths, 20);  // the winding part of the walk was measured too
        EXPECT_LT(crowd.RemainingDistance(id), 0.5f) << "never arrived";
        for (float d : {0.0f, 0.01f, 1.0f})
            EXPECT_EQ(crowd.FartherThan(id, d), crowd.RemainingDistance(id) > d);
        dtFreeNavMeshQuery(query);
    }
}

// Updates (of `updates`) in which the agent's velocity changed.
int SteeredUpdates(NavCrowd& crowd, NavAgentId id, int updates) {
    int steered = 0;
    for (int i = 0; i < updates; ++i) {
        const Vec3 before = crowd.Velocity(id);
        crowd.Update(kDt);
        // Any change counts, however small. This only tells steered updates apart while the agent
        // is accelerating, as at a steady speed a steered update may leave the velocity as it was.
        steered += crowd.Velocity(id) != before ? 1 : 0;
    }
    return steered;
}

TEST_F(NavCrowdTest, AnUnseenLoneWalkerIsSteeredEveryOtherUpdate) {
    struct Case {
        const char* what;
        bool unseen;
        bool callerMoves;  // updatePosition off
        bool companion;    // another agent walks beside it
        // Halving the work needs all three conditions: unseen, no neighbour, and a body moved by
        // the caller. Dropping any one of them brings back steering at each of the 6 updates.
        int steered;       // of 6 updates while it speeds up
    } cases[] = {
        {"seen", false, true, false, 6},
        {"unseen, alone", true, true, false, 3},
        {"unseen, beside another", true, true, true, 6},
        {"unseen, moved by the crowd", true, false, false, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The mesh is not altered by these cases, so a new crowd is enough to start clean.
        crowd_ = std::make_unique<NavCrowd>(*nav_);
        NavAgentParams p;
        p.updatePosition = !c.callerMoves;
        const NavAgentId id = crowd_->AddAgent({-8, 0, -15}, p);
        ASSERT_TRUE(crowd_->SetDestination(id, {8, 0, -15}));
        if (c.companion) {
            const NavAgentId other = crowd_->AddAgent({-8, 0, -16.5f}, p);
            ASSERT_TRUE(crowd_->SetDestination(other, {8, 0, -16.5f}));
        }
        crowd_->SetUnseen(id, c.unseen);
        // Returns as soon as the plan is ready, so that the counted updates fall in the phase
        // where the agent speeds up.
        Run(2.0f, [&] { return !crowd_->PathPending(id); });
        ASSERT_TRUE(crowd_->HasPath(id));
        EXPECT_EQ(SteeredUpdates(*crowd_, id, 6), c.steered);
    }
}

TEST_F(NavCrowdTest, AnUnseenWalkerMovedByTheCallerStillStopsAtItsGoal) {
    for (const float stoppingDistance : {0.0f, 1.0f}) {
        SCOPED_TRACE(stoppingDistance);
        crowd_ = std::make_unique<NavCrowd>(*nav_);
        NavAgentParams p;
        p.updatePosition = false;
        p.stoppingDistance = stoppingDistance;
        Vec3 body{-8, 0, -15};
        const Vec3 goal{8, 0, -15};
        const NavAgentId id = crowd_->AddAgent(body, p);
        ASSERT_TRUE(crowd_->SetDestination(id, goal));
        ASSERT_TRUE(crowd_->SetUnseen(id, true));
        float nearest = 1e9f;
        // There is no early exit on arrival: the remaining time gives a body that overruns or
        // creeps the chance to show it.
        for (float t = 0; t < 15.0f; t += kDt) {
            crowd_->Update(kDt);
            // On updates without steering the last velocity is applied again, so braking has to
            // allow for a longer step than one tick.
            body += crowd_->DesiredVelocity(id) * kDt;
            crowd_->SetAgentPosition(id, body);
            nearest = std::min(nearest, DistanceXZ(body, goal));
        }
        EXPECT_NEAR(DistanceXZ(body, goal), stoppingDistance, 0.15f);
        // For a stopping distance of 1 the body may never come closer than 0.85 m, which catches
        // an overrun that is later corrected and would not show in the final position.
        EXPECT_GT(nearest, stoppingDistance - 0.15f) << "ran past the goal";
        EXPECT_EQ(glm::length(crowd_->DesiredVelocity(id)), 0.0f);
    }
    EXPECT_FALSE(crowd_->SetUnseen(12345, true));
}
