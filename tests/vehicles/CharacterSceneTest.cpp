// The character test scene loads cleanly and plays: the hero walks, the camera follows.
#include "CharacterWorld.h"

using namespace hc;
using namespace hc::test;

namespace {

// Loads the real character scene into the shared world fixture, checks that its objects are wired
// together, then holds the forward axis and checks that hero and camera both move.
class CharacterSceneTest : public CharacterWorld {};

TEST_F(CharacterSceneTest, LoadsWithoutErrorsAndPlays) {
    // Starts before the load, so the zero counts at the end cover loading as well as play.
    Log::Capture log;
    LoadResult r = world.scenes().LoadSceneNow((kAssets / "scenes/character_test.json").string());
    ASSERT_TRUE(r.ok()) << (r.errors.empty() ? "" : r.errors.front());
    Frames(5);
    SceneObject* hero = world.Find("/Hero");
    SceneObject* cam = world.Find("/Main Camera");
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(cam, nullptr);
    auto* c = hero->Get<ThirdPersonCharacter>();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->m_IsGrounded);
    EXPECT_EQ(c->m_FootstepSounds.size(), 2u);
    EXPECT_EQ(cam->Get<PlayerCamera>()->target.get(), &hero->transform());
    EXPECT_NE(cam->Get<PlayerCamera>()->directionalLight.get(), nullptr);
    EXPECT_NE(GameControl::manager(), nullptr);

    input().SetAxis("Vertical", 1);
    // Twenty frames of 0.05 s make one second of walking; the axis stays held throughout.
    Frames(20);
    EXPECT_GT(hero->transform().position().z, 2.0f);
    EXPECT_TRUE(c->m_IsGrounded);
    EXPECT_GT(cam->transform().position().z, 0.0f);  // came along behind the hero
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

}  // namespace
