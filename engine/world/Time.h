#pragma once
// Clock of the running world. Read it through Time:: (the current world) or World::time().
#include <cstdint>

namespace hc {

// The physics step a project may choose, in seconds: below the minimum a frame would run
// thousands of steps (1e-9 hangs the first frame), above it contacts and wheels go unstable.
constexpr float kMinStepTime = 0.002f;
constexpr float kMaxStepTime = 0.1f;
// Physics steps one frame may run. A long frame (or a large time scale) would otherwise owe more
// steps than it can pay, the next frame longer still; past the cap the owed time is dropped.
constexpr int kMaxStepsPerFrame = 32;

struct TimeState {
    float frameTime = 0;  // scaled frame time (the fixed step inside PhysicsStep)
    float realFrameTime = 0;
    float stepTime = 0.02f;  // physics step, scaled seconds
    float timeScale = 1;     // 0 pauses scaled time, physics steps and scaled waits
    float maxFrameTime = 1.0f / 3.0f;
    double gameTime = 0;  // scaled seconds since start
    double realTime = 0;
    double stepClock = 0;
    double sceneStartTime = 0;  // `time` when the active scene was loaded
    int64_t frame = 0;
    bool inPhysicsStep = false;
    bool inFrame = false;  // inside World::Frame
    double accumulator = 0;
    bool stepCapLogged = false;  // the cap above was hit and said so (once per world)
};

class Time {
  public:
    static float frameTime();
    static float realFrameTime();
    static float stepTime();
    static float timeScale();
    static void SetTimeScale(float s);
    static float gameTime();
    static float realTime();
    static float sceneTime();
    static int64_t frame();
};

}  // namespace hc
