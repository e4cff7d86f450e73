/*
 * Checks how animator controllers are read from JSON and how their root motion curves are
 * evaluated. A helper wraps states and transitions in a one-layer controller, and a table of
 * broken variants demands errors that name the file, the JSON path and the expectation. Further
 * tests load the shipped assets, cut a real one short at many places, and check what parsing works
 * out: full paths, state lookup, transition order and event order.
 */
#include "engine/anim/AnimatorController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/reflect/TypeBuilder.h"

namespace hc {
namespace {

// A minimal valid controller; each error case below breaks one piece of it.
std::string Controller(const std::string& states, const std::string& transitions = "[]",
                       const std::string& params = R"([{"name": "OnGround", "type": "bool"},
                                                        {"name": "Speed", "type": "float"}])") {
    // Splices the arguments in as raw JSON text, so each must be a complete array. Nothing is
    // checked here, which lets a case pass in broken content on purpose.
    return R"({"name": "T", "parameters": )" + params +
           R"(, "layers": [{"name": "Base", "states": )" + states + R"(, "transitions": )" +
           transitions + "}]}";
}

// Idle is state 0 and Jump state 1. The transition cases share these valid states, so the error
// can come only from the transition under test.
const std::string kTwoStates = R"([{"name": "Idle", "loop": true}, {"name": "Jump"}])";

struct ErrorCase {
    // Also becomes part of the test's name, so it must be unique in the table and made of
    // characters that GoogleTest accepts there, such as letters and digits.
    const char* label;
    std::string json;
    std::vector<std::string> mustContain;
    // GoogleTest finds this overload by argument lookup and prints the label instead of the raw
    // bytes of the struct.
    friend void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.label; }
};

class ControllerErrors : public ::testing::TestWithParam<ErrorCase> {};

// Runs once per row of the table below. A broken controller must give null and a message, never a
// partly filled controller.
TEST_P(ControllerErrors, NameFilePathAndExpectation) {
    const ErrorCase& c = GetParam();
    std::string error;
    auto ctl = AnimatorController::Parse(c.json, "anim/test.json", &error);
    EXPECT_EQ(ctl, nullptr);
    // A search backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(error.rfind("anim/test.json: ", 0), 0u) << error;
    for (const std::string& s : c.mustContain) EXPECT_NE(error.find(s), std::string::npos) << error;
}

// Fragments are matched instead of whole messages, so wording may change while path and key facts
// stay. Indices count from 0 and point at the offending entry: the duplicate state is reported at
// states/1, the second "Idle", and the unordered curve at forward/1/0, the x of the second point,
// where 0 follows 1. The misspelt key is an error in its own right, so a typing slip cannot
// silently leave a default in place. The lambda at the end names each test by its label.
INSTANTIATE_TEST_SUITE_P(
    Parse, ControllerErrors,
    ::testing::Values(
        ErrorCase{"WrongType",
                  Controller(R"([{"name": "Idle", "length": "long"}])"),
                  {"/layers/0/states/0/length", "expected a number, got a string"}},
        ErrorCase{"UnknownConditionParameter",
                  Controller(kTwoStates, R"([{"from": "Idle", "to": "Jump",
                      "conditions": [{"parameter": "Grounded", "mode": "false"}]}])"),
                  {"/layers/0/transitions/0/conditions/0/parameter", "declared parameter",
                   "\"Grounded\""}},
        ErrorCase{"TransitionToMissingState",
                  Controller(kTwoStates, R"([{"from": "Idle", "to": "Fall",
                      "conditions": [{"parameter": "OnGround", "mode": "false"}]}])"),
                  {"/layers/0/transitions/0/to", "expected a state of layer \"Base\"", "\"Fall\""}},
        ErrorCase{"ModeDoesNotFitType",
                  Controller(kTwoStates, R"([{"from": "Idle", "to": "Jump",
                      "conditions": [{"parameter": "OnGround", "mode": "greater", "value": 1}]}])"),
                  {"/layers/0/transitions/0/conditions/0/mode", "\"true\" or \"false\""}},
        ErrorCase{"TransitionThatWouldAlwaysFire",
                  Controller(kTwoStates, R"([{"from": "Idle", "to": "Jump"}])"),
                  {"/layers/0/transitions/0", "conditions or an exit time"}},
        ErrorCase{"MisspeltKey",
                  Controller(R"([{"name": "Idle", "lenght": 2}])"),
                  {"/layers/0/states/0/lenght", "unknown key"}},
        ErrorCase{"EventTimeOutsideLoop",
                  Controller(R"([{"name": "Idle", "events": [{"time": 1.5, "operation": "F"}]}])"),
                  {"/layers/0/states/0/events/0/time", "0..1"}},
        ErrorCase{"TwoEventArguments",
                  Controller(R"([{"name": "Idle", "events":
                      [{"time": 0.5, "operation": "F", "int": 1, "string": "x"}]}])"),
                  {"/layers/0/states/0/events/0", "at most one"}},
        ErrorCase{"DuplicateState",
                  Controller(R"([{"name": "Idle"}, {"name": "Idle"}])"),
                  {"/layers/0/states/1", "\"Idle\" repeats"}},
        ErrorCase{"ZeroLength",
                  Controller(R"([{"name": "Idle", "length": 0}])"),
                  {"/layers/0/states/0/length", "above 0"}},
        ErrorCase{"RootMotionCurveOutOfOrder",
                  Controller(R"([{"name": "Idle", "rootMotion":
                      {"parameter": "Speed", "forward": [[1, 2], [0, 0]]}}])"),
                  {"/layers/0/states/0/rootMotion/forward/1/0", "increasing"}},
        ErrorCase{"RootMotionOnBoolParameter",
                  Controller(R"([{"name": "Idle", "rootMotion": {"parameter": "OnGround"}}])"),
                  {"/layers/0/states/0/rootMotion/parameter", "float parameter"}},
        ErrorCase{"BrokenJson", std::string(R"({"layers": [)"), {"expected valid JSON"}},
        ErrorCase{"NoLayers", std::string(R"({"parameters": []})"), {"expected key \"layers\""}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ControllerLoad, EveryShippedControllerLoads) {
    int count = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(HC_SOURCE_DIR) + "/assets/anim")) {
        // Other files may lie in the folder and are passed over.
        if (entry.path().extension() != ".json") continue;
        std::string error;
        EXPECT_NE(AnimatorController::Load(entry.path().string(), &error), nullptr) << error;
        ++count;
    }
    // Without this an empty folder would pass, since the loop would check nothing.
    EXPECT_GE(count, 1);
}

TEST(ControllerLoad, EveryTruncationOfARealAssetFailsCleanly) {
    std::ifstream in(std::string(HC_SOURCE_DIR) + "/assets/anim/humanoid.json");
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    // A file that failed to open gives an empty text, and the loop below would then check nothing.
    // More than 1000 characters also guarantee at least 27 cuts.
    ASSERT_GT(text.size(), 1000u);
    std::string error;
    ASSERT_NE(AnimatorController::Parse(text, "humanoid.json", &error), nullptr) << error;
    // Starts with the empty text and moves on 37 characters at a time. The bound leaves off at
    // least the last three characters, because a cut that lost just a trailing line break would
    // still be valid JSON. Adding 2 on the left avoids the wrap-around that subtracting from an
    // unsigned size could cause.
    for (size_t cut = 0; cut + 2 < text.size(); cut += 37) {
        // Makes sure the message checked below comes from this cut and not from the one before.
        error.clear();
        EXPECT_EQ(AnimatorController::Parse(text.substr(0, cut), "humanoid.json", &error), nullptr);
        EXPECT_EQ(error.rfind("humanoid.json: /", 0), 0u) << error;
        EXPECT_NE(error.find(": expected "), std::string::npos) << error;
    }
}

TEST(ControllerLoad, MissingFileNamesThePath) {
    std::string error;
    EXPECT_EQ(AnimatorController::Load("/nonexistent/ctl.json", &error), nullptr);
    EXPECT_NE(error.find("/nonexistent/ctl.json"), std::string::npos);
}

// The input is out of order on purpose: the "Any State" transition is listed second and the event
// at 0.8 before the one at 0.2. By position the states are Idle 0, OpenDoor 1, the car's Sit 2,
// the bike's Sit 3 and Hit 4.
TEST(ControllerLoad, ResolvesPathsSubMachinesAndOrdersAnyStateFirst) {
    std::string error;
    auto ctl = AnimatorController::Parse(
        Controller(
            R"([{"name": "Idle", "loop": true},
                       {"machine": "Drive Car", "name": "OpenDoor"},
                       {"machine": "Drive Car", "name": "Sit"},
                       {"machine": "Drive Bike", "name": "Sit"},
                       {"name": "Hit", "events": [{"time": 0.8, "operation": "B"},
                                                  {"time": 0.2, "operation": "A", "int": 3}]}])",
            R"([{"from": "Idle", "to": "Drive Car", "conditions": [{"parameter": "OnGround"}]},
                       {"from": "Any State", "to": "Hit", "exitTime": 0.5}])"),
        "t.json", &error);
    // Ends the test on failure, since everything after it dereferences the controller.
    ASSERT_NE(ctl, nullptr) << error;
    const AnimatorLayer& layer = ctl->layers[0];
    EXPECT_EQ(layer.states[1].fullPath, "Base.Drive Car.OpenDoor");
    // The hash covers the full path with layer and machine, so the two states called Sit get
    // different inputs.
    EXPECT_EQ(layer.states[1].fullPathHash, StateNameHash("Base.Drive Car.OpenDoor"));

    struct Lookup {
        const char* name;
        int state;
    };
    // A name may be a full path, a path without the layer, a machine, which stands for its first
    // state, or a bare state name. The bare form works only while it is unique: OpenDoor gives 1,
    // but Sit exists in two machines and gives -1, the same as a name that does not exist.
    for (const Lookup& l :
         {Lookup{"Base.Drive Car.Sit", 2}, Lookup{"Drive Bike.Sit", 3}, Lookup{"Drive Car", 1},
          Lookup{"OpenDoor", 1}, Lookup{"Sit", -1}, Lookup{"Base.Idle", 0}, Lookup{"Missing", -1}})
        EXPECT_EQ(ctl->FindState(0, l.name), l.state) << l.name;

    // Transitions from any state move ahead of the others, so the entry listed first in the JSON
    // is now at index 1.
    EXPECT_EQ(layer.transitions[0].from, AnimatorTransition::kAnyState);
    EXPECT_EQ(layer.transitions[1].to, 1);  // the sub-state machine's first state
    // Events are sorted by time, which puts A at 0.2 before B at 0.8. Its "int" key also selects
    // the argument type checked next.
    EXPECT_EQ(layer.states[4].events[0].operation, "A");
    EXPECT_EQ(layer.states[4].events[0].argType, AnimationEventArg::Int);
    EXPECT_EQ(layer.states[4].events[0].intArg, 3);
}

TEST(PiecewiseLinearCurve, InterpolatesAndHoldsEnds) {
    PiecewiseLinear c{{{0, 0}, {1, 2}, {2, 6}}};
    struct Case {
        float x, y;
    };
    // Halfway between (1, 2) and (2, 6) the value is 2 + 0.5 * 4 = 4. Outside the points the end
    // values hold: -1 gives 0 and 5 gives 6, with no extrapolation.
    for (const Case& k : {Case{-1, 0}, Case{0.5f, 1}, Case{1, 2}, Case{1.5f, 4}, Case{5, 6}})
        EXPECT_FLOAT_EQ(c.Evaluate(k.x), k.y) << k.x;
    // A curve without points has no end value to hold and gives 0.
    EXPECT_EQ(PiecewiseLinear{}.Evaluate(3), 0);
}

}  // namespace
}  // namespace hc
