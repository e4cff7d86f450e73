#pragma once
// The poses of the game's animator states: procedural stand-ins for authored clips, so the hero,
// police and people walk, run, jump, glide, crawl, punch, aim and drive without animation files.
#include "engine/anim/HumanoidPose.h"

#include <string_view>
#include <vector>

namespace hc {

// One animator layer as the poser sees it. States are layer paths ("Grounded",
// "Drive Car.OpenDoor"), viewed in the controller they come from; times are normalised and
// unwrapped.
struct HumanoidLayerPose {
    std::string_view state;
    float time = 0;
    std::string_view nextState;  // empty when not blending
    float nextTime = 0;
    float blend = 0;   // 0 = all `state`, 1 = all `nextState`
    float weight = 1;  // layers above 0 override the upper body by this much
};

// The animator parameters the poses read.
struct HumanoidPoseParams {
    float forward = 0;  // 0 idle, 0.5 walk, 1 run, 2 sprint
    float turn = 0;     // radians
    float jump = 0;     // vertical speed in the air, m/s
    float jumpLeg = 0;  // leading leg, -1..1
    int flip = 0;       // air pose variant 0..3
};

struct HumanoidPoseInput {
    std::vector<HumanoidLayerPose> layers;  // index = animator layer
    HumanoidPoseParams params;
};

// Reads states, times, blends, weights and the named parameters from a running machine.
HumanoidPoseInput PoseInputFrom(const AnimatorStateMachine& machine);

// The pose of one state at normalised time `time` (unknown states give the idle stance).
HumanoidPose StatePose(std::string_view state, float time, const HumanoidPoseParams& params);

// The full pose: layer 0 with its blend, then each upper layer over the chest, neck, head and
// arms by its weight.
HumanoidPose EvaluateHumanoidPose(const HumanoidPoseInput& input);

// The engine's body poser for the game's controllers: PoseInputFrom then EvaluateHumanoidPose.
HumanoidPose PoseGameBody(const AnimatorStateMachine& machine);

}  // namespace hc
