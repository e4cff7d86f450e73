// The debug console: line editing, the command table, and the game's commands on a live world.
#include "engine/ui/DebugConsole.h"

#include <gtest/gtest.h>

#include "app/DebugCommands.h"
#include "city/WantedLevelManager.h"
#include "core/PrefKeys.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/RenderSystem.h"
#include "tests/core/GameTestWorld.h"

namespace hc::test {
namespace {

TEST(DebugConsoleTest, EditsTheLineRunsCommandsAndKeepsHistory) {
    DebugConsole console;
    std::vector<std::string> seen;
    // The handler joins its words with single spaces; the text it returns is what the console
    // prints and what Execute gives back.
    console.Add("echo", "echo WORDS", "prints its words", [&](const std::vector<std::string>& a) {
        std::string out;
        for (auto& w : a) out += (out.empty() ? "" : " ") + w;
        seen.push_back(out);
        return out;
    });
    console.Type("echo  h\xC3\xA9");  // a two-byte character at the end
    // Backspace has to remove both bytes of the UTF-8 character. Taking only one would leave a
    // broken byte between "h" and "ey you".
    console.Backspace();
    console.Type("ey you");
    console.Submit();
    EXPECT_EQ(seen, std::vector<std::string>{"hey you"});
    EXPECT_EQ(console.line(), "");
    // The typed line is shown with its double space intact, while splitting into words drops the
    // empty one between the spaces.
    EXPECT_EQ(console.output(), (std::vector<std::string>{"> echo  hey you", "hey you"}));

    EXPECT_EQ(console.Execute("warp 9"), "unknown command 'warp'; type help for the list");
    EXPECT_EQ(console.Execute("   "), "");
    EXPECT_NE(console.Execute("help").find("echo WORDS  - prints its words"), std::string::npos);

    console.Type("echo second");
    console.Submit();
    console.HistoryBack();
    EXPECT_EQ(console.line(), "echo second");
    console.HistoryBack();
    // The lines passed to Execute in between, such as "warp 9" and "help", are not in the history;
    // only submitted lines are.
    EXPECT_EQ(console.line(), "echo  hey you");
    console.HistoryForward();
    // The first step forward returns to "echo second"; the second goes past the newest entry and
    // leaves an empty line.
    console.HistoryForward();
    EXPECT_EQ(console.line(), "");

    for (int i = 0; i < 300; ++i) console.Execute("echo x");
    // 300 commands add more lines than are kept, so the size must stop exactly at the limit.
    EXPECT_EQ(console.output().size(), DebugConsole::kMaxOutput);
}

class GameConsoleTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        world.scenes().SetAssetsRoot(kAssets.string());
        hero = world.CreateObject("Hero");
        hero->SetTag("Player");
        hero->Add<CapsuleCollider>();
        hero->Add<RigidBody>();
        // The debug command does not switch anything itself here; it calls this callback, and the
        // test counts the calls.
        AddGameDebugCommands(console, world, [this] { ++debugToggles; });
        Frames(1);
    }
    DebugConsole console;
    SceneObject* hero = nullptr;
    int debugToggles = 0;
};

TEST_F(GameConsoleTest, TheTestersCommandsChangeTheGame) {
    EXPECT_EQ(console.Execute("teleport 5 2 -7"), "hero at 5.0 2.0 -7.0");
    Frames(1);
    // Checked after a frame, so the new place must outlast a step of the world and not merely be
    // written to the transform.
    EXPECT_NEAR(hero->transform().position().x, 5, 0.05f);
    EXPECT_NEAR(hero->transform().position().z, -7, 0.05f);

    world.store().SetInt(prefs::kCoins, 100);
    // The command adds to the purse and does not replace it: 100 + 250 = 350.
    EXPECT_EQ(console.Execute("coins 250"), "350 coins");
    EXPECT_EQ(world.store().GetInt(prefs::kCoins), 350);
    EXPECT_EQ(console.Execute("set CurrentLevel 3"), "CurrentLevel = 3");
    EXPECT_EQ(world.store().GetInt("CurrentLevel"), 3);

    console.Execute("timescale 0.5");
    EXPECT_FLOAT_EQ(world.time().timeScale, 0.5f);
    console.Execute("debug");
    EXPECT_EQ(debugToggles, 1);

    // rfind with position 0 tests whether the answer starts with this text, so the other
    // coordinates are left open. The hero stands at x = 5, and the car gets the same x at 6 m
    // distance.
    EXPECT_EQ(console.Execute("spawn car 6").rfind("spawned Car at 5.0 ", 0), 0u);
    Frames(1);
    SceneObject* car = world.FindTagged("Vehicle");
    ASSERT_NE(car, nullptr);
    EXPECT_NEAR(math::Distance(car->transform().position(), hero->transform().position()), 6, 0.5f);

    // The manager is created only now; without one the command answers that the scene has no
    // wanted level.
    auto* wanted = world.CreateObject("TrafficManager")->Add<WantedLevelManager>();
    wanted->wantedLevelData.resize(3);
    wanted->maxWantedLevel = 3;
    Frames(1);
    EXPECT_EQ(console.Execute("wanted 2"), "wanted level 2");
    EXPECT_EQ(wanted->currentWantedLevel, 2);
    EXPECT_EQ(console.Execute("wanted 9"), "wanted level 3");  // no higher than the data goes
    EXPECT_EQ(console.Execute("wanted 0"), "wanted level 0");
}

TEST_F(GameConsoleTest, BadArgumentsAnswerWithTheUsage) {
    // Arguments are checked before the scene is: "wanted two" gets the usage although no manager
    // exists, while the well-formed "wanted 1" gets as far as missing it.
    const struct {
        const char* line;
        const char* answer;
    } cases[] = {
        {"teleport 1 2", "usage: teleport X Y Z"},
        {"teleport a b c", "usage: teleport X Y Z"},
        {"coins lots", "usage: coins N"},
        {"set Coins", "usage: set KEY VALUE"},
        {"timescale -1", "usage: timescale X (0 to 10)"},
        {"spawn", "usage: spawn TEMPLATE [DISTANCE]"},
        {"wanted two", "usage: wanted N"},
        {"wanted -1", "usage: wanted N"},
        {"wanted 1", "no wanted level in this scene"},
        {"spawn ../../etc/passwd", "a template name such as police_car, got '../../etc/passwd'"},
    };
    for (const auto& c : cases) EXPECT_EQ(console.Execute(c.line), c.answer) << c.line;
    // A well-formed name without a template fails at a later stage than a path does, hence the
    // different answer; only its beginning is compared.
    EXPECT_EQ(console.Execute("spawn no_such_thing").rfind("cannot spawn: ", 0), 0u);
    // The refused "timescale -1" must leave the scale untouched.
    EXPECT_FLOAT_EQ(world.time().timeScale, 1);
}

}  // namespace
}  // namespace hc::test
