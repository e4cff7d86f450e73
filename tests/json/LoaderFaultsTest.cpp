// Each kind of file the game reads, given the smallest inputs that used to crash it or slip
// through: one error line naming the file and place, never an abort.
#include <gtest/gtest.h>

#include <string>

#include "tests/json/LoaderTestWorld.h"

namespace hc {
namespace {

using LoaderFaultsTest = test::LoaderTest;

// Runs each loader kind against each text in the same world, so every load after the first starts
// in a world that has already been through failed ones.
TEST_F(LoaderFaultsTest, EveryKindGivesOneLineForTheTextsThatBrokeThem) {
    // These faults lie in the JSON text itself, so the outcome does not depend on which members a
    // kind of file expects.
    const std::pair<const char*, std::string> texts[] = {
        {"a number too large for a double", "1e999"},
        {"deep nesting", std::string(90000, '[') + std::string(90000, ']')},
        {"a member given twice", R"({"x": 1, "x": 1})"},
        {"not JSON at all", "{]"},
    };
    for (const LoaderKindInfo& k : LoaderKinds()) {
        for (const auto& [what, text] : texts) {
            std::vector<std::string> errors = LoadAs(*world, k.kind, text);
            // Exactly one error is required, and errors[0] is read just below. A failed ASSERT
            // leaves the whole test, so the remaining kinds and texts are not tried after it.
            ASSERT_EQ(errors.size(), 1u) << k.name << ", " << what;
            const std::string& e = errors[0];
            // Even a fault at the root carries a path, the bare "/", so the prefix holds for every
            // text here.
            EXPECT_EQ(e.rfind(std::string(k.fileName) + ": /", 0), 0u) << k.name << ": " << e;
            EXPECT_NE(e.find("expected"), std::string::npos) << k.name << ": " << e;
            EXPECT_EQ(e.find('\n'), std::string::npos) << k.name << ": " << e;
        }
    }
}

// One file text that is valid JSON but holds a value its field cannot take.
struct FieldCase {
    const char* name;
    LoaderKind kind;
    std::string text;
    std::string error;  // the start of the one error line
};

TEST_F(LoaderFaultsTest, ValuesOutOfRangeNameTheFieldAndTheRange) {
    // The numbers all fit a double, so parsing succeeds and the refusal must come from the field's
    // own range. 1e39 would become infinite as a float, and 1e15 is far past the int limit of
    // 2147483647. With a step of 1e-9 s, a frame of 1/60 s would need about 16.7 million physics
    // steps. The build number's fault is reported at its list entry, /buildList/0, and not at the
    // index member.
    const FieldCase cases[] = {
        {"position that would be infinite", LoaderKind::Scene,
         R"({"objects": [{"name": "A", "position": [1e39, 0, 0]}]})",
         "scene.json: /objects/0/position/0: expected a finite number within +-3.4e38"},
        {"an int field given 1e15", LoaderKind::Scene,
         R"({"objects": [{"name": "L", "components": [{"type": "Level", "completionReward": 1e15}]}]})",
         "scene.json: /objects/0/components/0/completionReward: expected a whole number from "
         "-2147483648 to 2147483647"},
        {"a curve key with a text tangent", LoaderKind::Scene,
         R"({"objects": [{"name": "R", "components": [{"type": "GrapplingRope", "affectCurve": [{"time": 0, "value": 0, "in": "steep"}]}]}]})",
         "scene.json: /objects/0/components/0/affectCurve/0/in: expected a finite number"},
        {"a physics step that would hang the first frame", LoaderKind::BuildList,
         R"({"stepTime": 1e-9})", "project.json: /stepTime: expected a physics step from"},
        {"a build number past int", LoaderKind::BuildList,
         R"({"buildList": [{"index": 1e15, "name": "A", "path": "a.json"}]})",
         "project.json: /buildList/0: expected { \"index\": number 0..9999"},
        {"an input script frame as a huge float", LoaderKind::InputScript,
         R"({"events": [{"frame": 0, "axis": "Vertical", "value": 1e39}]})",
         "input.json: /events/0/value: expected a number"},
        {"a controller default beyond float", LoaderKind::Controller,
         R"({"parameters": [{"name": "S", "type": "float", "default": 1e39}], "layers": []})",
         "controller.json: /parameters/0/default: expected a finite number"},
        {"a timeline time beyond float", LoaderKind::Timeline,
         R"({"tracks": [], "duration": 1e300})", "timeline.json: /duration: expected a time"},
    };
    for (const FieldCase& c : cases) {
        std::vector<std::string> errors = LoadAs(*world, c.kind, c.text);
        ASSERT_FALSE(errors.empty()) << c.name;
        // Compares the start of the first error only, so the end of the message may change and
        // further errors may follow it.
        EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << c.name << ":\n  " << errors[0];
    }
}

TEST_F(LoaderFaultsTest, UnknownMembersAreOneWarningEach) {
    // Each text has one unknown member, placed at a different depth: "pth" in a build entry,
    // "extra" in an object reference, "loop" in an asset reference and "when" in a button call.
    const std::pair<LoaderKind, std::string> cases[] = {
        {LoaderKind::BuildList,
         R"({"buildList": [{"index": 0, "name": "A", "path": "a.json", "pth": "b.json"}]})"},
        {LoaderKind::Scene,
         R"({"objects": [{"name": "A"}, {"name": "L", "components": [{"type": "Level", "objectives": [{"ref": "/A", "extra": 1}]}]}]})"},
        {LoaderKind::Scene,
         R"({"objects": [{"name": "A", "components": [{"type": "AudioSource", "clip": {"asset": "clips/click.wav", "loop": true}}]}]})"},
        {LoaderKind::Scene,
         R"({"objects": [{"name": "B", "components": [{"type": "Button", "onClick": [{"target": "/B", "method": "SetActive", "arg": false, "when": 1}]}]}]})"},
    };
    for (const auto& [kind, text] : cases) {
        // A new capture for each text keeps the warnings of earlier texts out of the count.
        Log::Capture capture;
        // An unknown member must not fail the load: the error list stays empty and the only trace
        // is the warning counted next.
        EXPECT_EQ(LoadAs(*world, kind, text), std::vector<std::string>{}) << text;
        EXPECT_EQ(capture.Count(LogLevel::Warning, "unknown member"), 1) << text;
    }
}

}  // namespace
}  // namespace hc
