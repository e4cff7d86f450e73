// The scene checker finds every set-up fault of a file without running it, one line each.
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/SceneCheck.h"
#include "tests/json/LoaderTestWorld.h"

namespace hc {
namespace {

using SceneCheckTest = test::LoaderTest;

// Looks for the text anywhere in a line, so an expected entry may be just the beginning of a
// longer message.
bool Has(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& l : lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

TEST_F(SceneCheckTest, ReportsEveryFaultOfAFileOneLineEach) {
    // Nine faults in seven objects: B holds three of them and the others one each. One fault must
    // not hide the next, neither in a later object nor in the same component.
    const char* scene = R"({ "objects": [
        { "name": "A", "components": [ { "type": "Teleporter" } ] },
        { "name": "B", "components": [ { "type": "Level", "speed": 3, "currentObjectiveIndex": 2,
                                         "objectives": [ { "ref": "/A", "why": 1 } ] } ] },
        { "name": "C", "components": [ { "type": "AudioSource", "clip": { "asset": "clips/none.wav" } } ] },
        { "name": "D", "components": [ { "type": "HumanoidModel", "heightScale": 0 } ] },
        { "name": "E", "components": [ { "type": "Button", "onClick": [ { "target": "/Nowhere", "method": "SetActive" } ] } ] },
        { "name": "F", "components": [ { "type": "NavMeshBuilder", "cacheFolder": "../../x" } ] },
        { "name": "G", "components": [ { "type": "TimelinePlayer", "playableAsset": { "asset": "timelines/none.json" } } ] } ] })";
    const std::vector<std::string> faults = CheckSceneText(*world, scene, "s.json");
    // The first six entries give the place as a JSON path, where /objects/4 is E because counting
    // starts at 0. The last three name the object and its component instead. B's reference with
    // the unknown member "why" still counts as an objective, so its list has length 1 and index 2
    // is outside it.
    const char* expected[] = {
        "s.json: /objects/0/components/0/type: unknown component type 'Teleporter'",
        "s.json: /objects/1/components/0/speed: unknown field of Level",
        "s.json: /objects/1/components/0/objectives/0/why: unknown member of a reference",
        "s.json: /objects/2/components/0/clip: cannot load asset 'clips/none.wav'",
        "s.json: /objects/4/components/0/onClick/0: reference '/Nowhere' names no object",
        // The game plays on without a cutscene, but a designer still wants to hear of it.
        "s.json: /objects/6/components/0/playableAsset: cannot load asset 'timelines/none.json'",
        "s.json: object '/B', Level: currentObjectiveIndex 2 is outside its 1 objectives",
        "s.json: object '/D', HumanoidModel: heightScale 0",
        "s.json: object '/F', NavMeshBuilder: cacheFolder '../../x': expected a path without",
    };
    for (const char* e : expected) EXPECT_TRUE(Has(faults, e)) << e;
    // Together with the search above, the equal count shows that nothing beyond the nine expected
    // faults is reported, such as a second line for the same fault.
    EXPECT_EQ(faults.size(), std::size(expected));
    for (const std::string& f : faults) EXPECT_EQ(f.find('\n'), std::string::npos) << f;
}

TEST_F(SceneCheckTest, AMemberGivenTwiceAndATemplateWithTwoRootsAreFaults) {
    // Comparing the whole vector also proves that the repeated member is the sole line returned.
    EXPECT_EQ(CheckSceneText(*world, R"({"objects": [], "objects": []})", "s.json"),
              std::vector<std::string>{
                  "s.json: /objects: expected each member once, \"objects\" is given twice"});
    // The one-root rule depends on the name passed in: "templates/t.json" is held to it, while the
    // test above checks seven roots under "s.json" without this fault.
    EXPECT_EQ(CheckSceneText(*world, R"({"objects": [{"name": "A"}, {"name": "B"}]})",
                             "templates/t.json"),
              std::vector<std::string>{
                  "templates/t.json: /objects: expected exactly one root object in a template"});
    // The same name with a single root gives no fault, so the template path alone is not what was
    // refused.
    EXPECT_EQ(CheckSceneText(*world, R"({"objects": [{"name": "A"}]})", "templates/t.json"),
              std::vector<std::string>{});
}

}  // namespace
}  // namespace hc
