// A scripted walk takes the hero through its points by the move axes alone, as a person at the
// keys would, whatever way the camera looks and even after a knock off the way.
#include "engine/input/InputSystem.h"
#include "tests/support/StreetWorld.h"

#include <nlohmann/json.hpp>

namespace hc::test {
namespace {

class ScriptedWalkTest : public StreetWorld {
  protected:
    void SetUp() override { BuildStreet(-1, 1, -1, 1); }
};

TEST_F(ScriptedWalkTest, TheHeroWalksThroughThePointsAndStopsAtTheLast) {
    const std::vector<Vec2> points = {{8, 0}, {8, 8}, {0, 8}};
    const struct {
        const char* name;
        Vec3 cameraAt;  // the camera looks from here
        bool knocked;   // thrown sideways half-way to the second point
    } cases[] = {
        {"camera behind, looking north", {0, 4, -8}, false},
        {"camera in the east looking west, knocked off the way", {16, 6, 4}, true},
        {"camera in the north-west looking down", {-6, 10, 14}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* hero = MakeHeroBody({0, 0, 0}, 0);
        hero->SetTag("Player");
        Aim(c.cameraAt, {4, 0, 4});
        const int start = static_cast<int>(world.time().frame);
        nlohmann::json walk = {
            {"frame", start + 2}, {"walkTo", {{8, 0}, {8, 8}, {0, 8}}}, {"radius", 1}};
        std::string error;
        auto script = InputScript::FromJson({{"events", {walk}}}, "walk.json", &error);
        ASSERT_TRUE(script) << error;
        InputSystem& input = world.GetOrAddSystem<InputSystem>();
        input.SetScript(*script);
        size_t reached = 0;
        bool thrown = false;
        for (int i = 0; i < 400; ++i) {
            Frames(1);
            if (i > 4 && !input.walking().active()) break;
            const Vec3 p = hero->transform().position();
            if (reached < points.size() && glm::length(Vec2{p.x, p.z} - points[reached]) < 1.2f)
                ++reached;
            if (c.knocked && !thrown && reached == 1 && p.z > 4) {
                hero->Get<RigidBody>()->SetVelocity({-12, 3, 0});
                thrown = true;
            }
        }
        EXPECT_EQ(reached, points.size()) << "frames " << world.time().frame - start;
        EXPECT_EQ(thrown, c.knocked);
        EXPECT_FALSE(input.walking().active());
        // The keys are let go at the last point: the hero comes to a stop near it.
        Frames(40);
        const Vec3 end = hero->transform().position();
        EXPECT_LT(glm::length(Vec2{end.x, end.z} - points.back()), 2.0f);
        EXPECT_FLOAT_EQ(input.input().Axis("Horizontal"), 0);
        EXPECT_FLOAT_EQ(input.input().Axis("Vertical"), 0);
        world.DestroyNow(hero);
    }
}

}  // namespace
}  // namespace hc::test
