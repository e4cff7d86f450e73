// The sandbox scene loads cleanly and its stand-in body walks the street with the input axes.
#include <gtest/gtest.h>

#include "CityTestWorld.h"
#include "city/SandboxMover.h"
#include "content/CityGenerator.h"
#include "content/VehicleModel.h"

using namespace hc;
using namespace hc::test;

namespace {

class SandboxTest : public CityWorldTest {
  protected:
    void SetUp() override {
        CityWorldTest::SetUp();
        Log::ResetCounts();
        const BuildEntry* e = world.scenes().FindBuildEntry(10);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->name, "Sandbox");
        LoadResult r = world.scenes().LoadSceneNow(e->path, e->index, e->name);
        for (const std::string& err : r.errors) ADD_FAILURE() << err;
        ASSERT_TRUE(r.ok());
        Frames(1);
        body = world.Find("/Player");
        cam = world.Find("/Main Camera");
        ASSERT_NE(body, nullptr);
        ASSERT_NE(cam, nullptr);
    }
    SceneObject* body = nullptr;
    SceneObject* cam = nullptr;
};

TEST_F(SandboxTest, LoadsTheCityCameraSunAndParkedVehiclesWithoutErrors) {
    EXPECT_EQ(Log::Counts().errors, 0);
    auto* gen = world.FindFirst<CityGenerator>();
    ASSERT_NE(gen, nullptr);
    EXPECT_EQ(gen->blocksX * gen->blocksZ, 64);
    // Thousands of objects, not tens of thousands.
    EXPECT_GT(world.objectCount(), 1000u) << world.objectCount();
    EXPECT_LT(world.objectCount(), 10000u);
    EXPECT_EQ(Camera::Main(), cam->Get<Camera>());
    EXPECT_NE(world.FindFirst<Light>(), nullptr);
    EXPECT_NE(world.FindFirst<SceneLighting>(), nullptr);
    EXPECT_EQ(body->tag(), "Player");
    EXPECT_NE(body->Get<CapsuleCollider>(), nullptr);
    int parked = 0;
    for (VehicleModel* v : world.FindAll<VehicleModel>()) {
        ++parked;
        EXPECT_TRUE(v->Part("Body") || v->Part("Frame")) << v->name();
        EXPECT_EQ(v->sceneObject().tag(), "Vehicle");
    }
    EXPECT_EQ(parked, 5);
    // The camera starts behind the body, above it, looking at it.
    Vec3 toBody = body->transform().position() - cam->transform().position();
    EXPECT_GT(glm::dot(math::Normalize(toBody), cam->transform().forward()), 0.95f);
    EXPECT_GT(cam->transform().position().y, body->transform().position().y);
}

TEST_F(SandboxTest, BodyWalksAlongTheStreetRelativeToTheCamera) {
    struct Case {
        const char* axis;
        Vec3 direction;  // of the first steps, the camera looking along +Z
    };
    const Case cases[] = {{"Vertical", {0, 0, 1}}, {"Horizontal", {1, 0, 0}}};
    Vec3 start = body->transform().position();
    Input& in = InputSystem::Of(world);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axis);
        body->transform().SetPosition(start);
        body->transform().SetRotation(math::kIdentity);
        body->Get<SandboxMover>()->SnapCamera();
        in.SetAxis(c.axis, 1);
        Frames(1);
        Vec3 step = body->transform().position() - start;
        EXPECT_NEAR(glm::dot(step, c.direction), 6 * kFrame, 1e-3f);
        EXPECT_NEAR(glm::length(step - c.direction * glm::dot(step, c.direction)), 0, 1e-3f);
        in.SetAxis(c.axis, 0);
        Frames(1);
    }

    // Two seconds up the street: 12 m along +Z at 6 m/s, still on the road, camera behind.
    body->transform().SetPosition(start);
    body->transform().SetRotation(math::kIdentity);
    body->Get<SandboxMover>()->SnapCamera();
    in.SetAxis("Vertical", 1);
    Frames(40);
    Vec3 p = body->transform().position();
    EXPECT_NEAR(p.z - start.z, 12, 0.05f);
    EXPECT_NEAR(p.x, start.x, 1e-3f);
    EXPECT_NEAR(p.y, 1, 1e-3f);  // feet on the asphalt (top at 0)
    Vec3 c = cam->transform().position();
    EXPECT_LT(c.z, p.z - 4);
    EXPECT_NEAR(c.y, 3, 0.2f);
    in.SetAxis("Vertical", 0);
    Frames(5);
    EXPECT_NEAR(body->transform().position().z, p.z, 1e-4f);
}

TEST_F(SandboxTest, BodyStopsAtBuildingWalls) {
    auto* gen = world.FindFirst<CityGenerator>();
    ASSERT_NE(gen, nullptr);
    ASSERT_FALSE(gen->buildings().empty());
    const GroundRect f = gen->buildings().front().plan.footprint();
    // On the lot two metres south of the wall, walking north into it for two seconds.
    Vec3 start{(f.x0 + f.x1) * 0.5f, 1 + CityLayout::kSidewalkHeight, f.z0 - 2};
    body->transform().SetPosition(start);
    body->transform().SetRotation(math::kIdentity);
    body->Get<SandboxMover>()->SnapCamera();
    InputSystem::Of(world).SetAxis("Vertical", 1);
    Frames(40);
    Vec3 p = body->transform().position();
    EXPECT_LE(p.z, f.z0 - 0.35f);
    EXPECT_GT(p.z, f.z0 - 0.6f);
    EXPECT_NEAR(p.x, start.x, 1e-3f);
}

}  // namespace
