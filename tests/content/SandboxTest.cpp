// The sandbox scene loads cleanly and the hero walks its street.
#include <gtest/gtest.h>

#include "content/CityGenerator.h"
#include "content/VehicleModel.h"
#include "tests/content/CityTestWorld.h"

using namespace hc;
using namespace hc::test;

namespace {

// Each test starts from a fresh load of build entry 10 plus one stepped frame. A failed assertion
// in SetUp makes gtest skip the test body, so tests can use body and cam without null checks.
class SandboxTest : public CityWorldTest {
  protected:
    void SetUp() override {
        CityWorldTest::SetUp();
        // Cleared after the base setup so the later zero-error check counts only what loading and
        // running this scene logs.
        Log::ResetCounts();
        const BuildEntry* e = world.scenes().FindBuildEntry(10);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->name, "Sandbox");
        LoadResult r = world.scenes().LoadSceneNow(e->path, e->index, e->name);
        // ADD_FAILURE does not stop the test, so every load error is listed before the assertion
        // below ends the setup.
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
        // The car and helicopter templates name their main part "Body", while the bike has a
        // "Frame" instead.
        EXPECT_TRUE(v->Part("Body") || v->Part("Frame")) << v->name();
        EXPECT_EQ(v->sceneObject().tag(), "Vehicle");
    }
    EXPECT_EQ(parked, 5);
    // The camera starts behind the body, above it, looking at it.
    Vec3 toBody = body->transform().position() - cam->transform().position();
    // Both vectors have unit length, so a dot product above 0.95 keeps the body within about 18
    // degrees of the view axis.
    EXPECT_GT(glm::dot(math::Normalize(toBody), cam->transform().forward()), 0.95f);
    EXPECT_GT(cam->transform().position().y, body->transform().position().y);
}

TEST_F(SandboxTest, TheHeroWalksUpTheStreetWithTheCameraBehind) {
    const Vec3 start = body->transform().position();
    InputSystem::Of(world).SetAxis("Vertical", 1);
    Frames(60);
    const Vec3 p = body->transform().position();
    // Ten units in three seconds needs an average above 3.3 units per second, so a hero that is
    // stuck or barely moving fails.
    EXPECT_GT(p.z - start.z, 10);  // three seconds at a run, along the camera's forward (+Z)
    EXPECT_NEAR(p.x, start.x, 0.2f);
    EXPECT_NEAR(p.y, 0, 0.05f);  // feet on the asphalt
    const Vec3 c = cam->transform().position();
    EXPECT_LT(c.z, p.z - 1);
    EXPECT_GT(c.y, p.y + 1);
}

}  // namespace
