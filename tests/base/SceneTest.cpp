/*
 * Writes small JSON scenes and templates to disk, loads them through a world's scene manager and
 * checks the objects that come out. The fixture gives each test a folder of its own and makes it
 * the assets root, so the path passed to Write is also the path passed to the loader. Immediate
 * loads hand back a result that can be checked at once, while queued and asynchronous loads move
 * on only as the test runs frames. Broken input is checked from three sides: the returned errors,
 * the captured log and what is left in the world.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Probe.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneManager.h"

using namespace hc;
using namespace hc::test;
using json = nlohmann::json;

namespace {

class SceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The call list is reached through a function rather than held by the fixture, so it is
        // emptied here to keep one test's entries out of the next.
        Calls().clear();
        // Scene files name the component type only as text, so Probe has to be in the registry
        // before the first load.
        TypeRegistry::Get().Of<Probe>();
        // The test's name keeps folders apart within a run: seed 7 and a test called X give
        // "hc_scene_test_7_X".
        dir =
            std::filesystem::temp_directory_path() /
            ("hc_scene_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An output stream creates no folders, so both must exist before Write is called.
        std::filesystem::create_directories(dir / "templates");
        std::filesystem::create_directories(dir / "scenes");
        world.scenes().SetAssetsRoot(dir.string());
        // Some tests provoke errors on purpose. A Log::Capture still counts them while the console
        // is off.
        Log::SetConsoleLevel(LogLevel::Off);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        // The console level is shared by the whole process. This sets Info, not whatever level was
        // in force before SetUp.
        Log::SetConsoleLevel(LogLevel::Info);
    }
    // The stream is a temporary, so the file is closed and complete when the statement ends.
    // Writing to the same path again replaces the old text.
    void Write(const std::string& rel, const std::string& text) {
        std::ofstream(dir / rel) << text;
    }
    std::filesystem::path dir;
    World world;
};

TEST_F(SceneTest, LoadsObjectsFieldsReferencesAndEvents) {
    Write("scenes/a.json", R"({ "name": "A", "objects": [
      { "name": "Hero", "tag": "Player", "position": [1, 2, 3], "rotation": [0, 90, 0],
        "components": [ { "type": "Probe", "label": "hero", "value": 4, "list": [5, 6],
                          "other": { "ref": "Head" }, "peer": { "ref": "/Box" },
                          "onPoke": [ { "target": "/Box", "component": "Probe", "method": "Add", "arg": 3 },
                                      { "target": "/Box", "method": "SetActive", "arg": false } ] } ],
        "children": [ { "name": "Head", "position": [0, 1.7, 0] } ] },
      { "name": "Box", "components": [ { "type": "Probe", "label": "box", "enabled": false } ] } ] })");
    LoadResult r = world.scenes().LoadSceneNow("scenes/a.json", 3);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(world.scenes().GetActiveScene()->name, "A");
    SceneObject* hero = world.Find("/Hero");
    ASSERT_NE(hero, nullptr);
    auto* p = hero->Get<Probe>();
    EXPECT_EQ(p->value, 4);
    EXPECT_EQ(p->list, (std::vector<int>{5, 6}));
    // "Head" has no leading slash and is found below Hero; "/Box" starts from the root. Box stands
    // later in the file than Hero, so references can only be settled once the objects exist.
    EXPECT_EQ(p->other.get(), world.Find("/Hero/Head"));
    SceneObject* box = world.Find("/Box");
    // The file gives the path of an object, but peer holds that object's Probe.
    EXPECT_EQ(p->peer.get(), box->Get<Probe>());
    EXPECT_FALSE(box->Get<Probe>()->enabled());
    // World height: Hero's 2 plus Head's local 1.7. Hero's turn about the vertical axis leaves it
    // unchanged.
    EXPECT_NEAR(world.Find("/Hero/Head")->transform().position().y, 3.7f, 1e-5);
    // One poke runs both entries of onPoke. The second names no component, so its method is looked
    // up on the object itself and switches Box off.
    p->Poke();
    EXPECT_EQ(box->Get<Probe>()->value, 3);
    EXPECT_FALSE(box->switchedOn());
}

TEST_F(SceneTest, EachFaultGivesOneLineNamingFilePathAndExpectation) {
    // The expected text is matched as a part of the message, so it may stop early. In the last
    // case the text is 30 characters long and the parser fails at column 31, just past its end.
    struct Case {
        const char* scene;
        const char* expect;
    } cases[] = {
        {R"({ "objects": [ { "name": "A", "components": [ { "type": "Probe", "value": "ten" } ] } ] })",
         "bad.json: /objects/0/components/0/value: expected a whole number from -2147483648 to "
         "2147483647, got a string"},
        {R"({ "objects": [ { "name": "A", "components": [ { "type": "Teleporter" } ] } ] })",
         "bad.json: /objects/0/components/0/type: unknown component type 'Teleporter'"},
        {R"({ "objects": [ { "name": "A", "components": [ { "type": "Probe", "other": { "ref": "/Nowhere" } } ] } ] })",
         "bad.json: /objects/0/components/0/other: reference '/Nowhere' names no object"},
        {R"({ "objects": [ { "name": "A", "components": [ { "type": "Probe", "onPoke": [ { "target": "/A", "component": "Probe", "method": "Fly" } ] } ] } ] })",
         "bad.json: /objects/0/components/0/onPoke/0: Probe has no operation 'Fly'"},
        {R"({ "objects": [ { "name": "A", "components": [ { "type": "Probe", "onPoke": [ { "target": "/A", "component": "Probe", "method": "Add", "arg": "x" } ] } ] } ] })",
         "bad.json: /objects/0/components/0/onPoke/0: expected a whole number from -2147483648 "
         "to 2147483647 as the argument, got a string"},
        {R"({ "objects": [ { "name": "A", "tag": "Nobody" } ] })",
         "bad.json: /objects/0/tag: unknown tag 'Nobody'"},
        {R"({ "objects": [ { "name": "A", "positon": [0, 0, 0] } ] })",
         "bad.json: /objects/0/positon: unknown key of an object"},
        {R"({ "objects": [ { "name": "A", )",
         "bad.json: /objects/0/name: expected valid JSON (parse error at line 1, column 31"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        Write("scenes/bad.json", c.scene);
        // A new capture for each case, so the count below covers this load alone.
        Log::Capture cap;
        LoadResult r = world.scenes().LoadSceneNow("scenes/bad.json");
        EXPECT_FALSE(r.ok());
        // Must be an ASSERT: the next line reads the first error.
        ASSERT_EQ(r.errors.size(), 1u);
        EXPECT_NE(r.errors[0].find(c.expect), std::string::npos) << r.errors[0];
        EXPECT_EQ(cap.Count(LogLevel::Error), 1);
        // Nothing of the broken file is left behind.
        EXPECT_EQ(world.Find("/A"), nullptr);
        EXPECT_EQ(world.FindFirst<Probe>(true), nullptr);
    }
}

TEST_F(SceneTest, TemplatesWithOverridesAndRuntimeCopies) {
    Write("templates/car.json", R"({ "objects": [ { "name": "Car",
        "components": [ { "type": "Probe", "label": "car", "other": { "ref": "Body" } } ],
        "children": [ { "name": "Body", "components": [ { "type": "Probe", "label": "body", "value": 1 } ] } ] } ] })");
    // A key of "set" is the path below the template's root followed by the component type, so
    // "Body/Probe" reaches the Probe on Body. The entry's own name replaces "Car".
    Write("scenes/s.json", R"({ "objects": [
        { "template": "templates/car.json", "name": "Cop1", "position": [40, 0, 12],
          "set": { "Body/Probe": { "value": 9 } } },
        { "name": "Spawner", "components": [ { "type": "Probe", "label": "sp", "other": { "template": "templates/car.json" } } ] } ] })");
    ASSERT_TRUE(world.scenes().LoadSceneNow("scenes/s.json").ok());
    SceneObject* cop = world.Find("/Cop1");
    ASSERT_NE(cop, nullptr);
    EXPECT_EQ(cop->transform().position(), Vec3(40, 0, 12));
    EXPECT_EQ(world.Find("/Cop1/Body")->Get<Probe>()->value, 9);
    // The template's reference to "Body" has to lead to this copy's Body.
    EXPECT_EQ(cop->Get<Probe>()->other.get(), world.Find("/Cop1/Body"));
    // The template itself is dormant: not found, not updated.
    world.Frame(0.05f);
    EXPECT_EQ(world.Find("/Car"), nullptr);
    SceneObject* tpl = world.Find("/Spawner")->Get<Probe>()->other.get();
    ASSERT_NE(tpl, nullptr);
    EXPECT_EQ(tpl->Get<Probe>()->frames, 0);
    SceneObject* copy = world.Spawn(*tpl, Vec3{0}, math::kIdentity);
    // Still the 1 from the template file: the 9 set for Cop1 went to that copy and not into the
    // shared template.
    EXPECT_EQ(copy->transform().Find("Body")->sceneObject().Get<Probe>()->value, 1);
    EXPECT_EQ(copy->Get<Probe>()->other.get(), &copy->transform().Find("Body")->sceneObject());
}

TEST_F(SceneTest, AsyncLoadReportsProgressOverFramesAndHoldsActivation) {
    Write(
        "scenes/one.json",
        R"({ "objects": [ { "name": "Old", "components": [ { "type": "Probe", "label": "old" } ] } ] })");
    // Two hundred objects make the load long enough to spread over several frames.
    std::string many = R"({ "objects": [)";
    for (int i = 0; i < 200; ++i)
        many += std::string(i ? "," : "") + R"({ "name": "N)" + std::to_string(i) + R"(" })";
    many += "] }";
    Write("scenes/two.json", many);
    // Each entry is build number, name and path. Name and number turn up on the active scene at
    // the end of the test.
    world.scenes().SetBuildList({{0, "One", "scenes/one.json"}, {1, "Two", "scenes/two.json"}});
    ASSERT_TRUE(world.scenes().LoadSceneNow("scenes/one.json", 0, "One").ok());
    auto op = world.scenes().LoadSceneAsync("Two");
    // Set before the first frame, so the load cannot activate by itself while progress is being
    // sampled.
    op->activateWhenReady = false;
    std::vector<float> progress;
    for (int i = 0; i < 10; ++i) {
        world.Frame(0.05f);
        progress.push_back(op->progress());
    }
    EXPECT_GT(progress.size(), 3u);
    EXPECT_LT(progress[0], 0.9f);
    for (size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i], progress[i - 1]);
    // A load that is ready but held back rests at 0.9 and is not done. Until it is released, the
    // old scene stays and nothing of the new one can be found.
    EXPECT_FLOAT_EQ(progress.back(), 0.9f);
    EXPECT_FALSE(op->done());
    EXPECT_NE(world.Find("/Old"), nullptr);
    EXPECT_EQ(world.Find("/N0"), nullptr);
    op->activateWhenReady = true;
    world.Frame(0.05f);
    EXPECT_TRUE(op->done());
    EXPECT_EQ(world.Find("/Old"), nullptr);
    EXPECT_NE(world.Find("/N199"), nullptr);
    EXPECT_EQ(world.scenes().GetActiveScene()->name, "Two");
    EXPECT_EQ(world.scenes().GetActiveScene()->buildNumber, 1);
}

TEST_F(SceneTest, ObjectsKeptAcrossLoadsAndUnknownScenes) {
    Write("scenes/one.json", R"({ "objects": [ { "name": "Keep" }, { "name": "Drop" } ] })");
    world.scenes().SetBuildList({{0, "One", "scenes/one.json"}});
    ASSERT_TRUE(world.scenes().LoadSceneNow("scenes/one.json", 0).ok());
    world.scenes().KeepAcrossSceneLoads(world.Find("/Keep"));
    // The load has taken effect once the next frame has run, so the objects are counted after it.
    world.scenes().LoadScene(0);
    world.Frame(0.05f);
    EXPECT_EQ(world.FindAllTagged("").size(), 3u);  // Keep + new Keep + new Drop
    Log::Capture cap;
    // No scene has number 42: the error names the number and the current scene stays loaded.
    world.scenes().LoadScene(42);
    world.Frame(0.05f);
    EXPECT_EQ(cap.Count(LogLevel::Error, "42"), 1);
    EXPECT_NE(world.Find("/Drop"), nullptr);
}

}  // namespace
