#pragma once
// Clock of the running world. Read it through Time:: (the current world) or World::time().
#include <cstdint>

namespace hc {

struct TimeState {
    float deltaTime = 0;           // scaled frame time (the fixed step inside FixedUpdate)
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;  // physics step, scaled seconds
    float timeScale = 1;           // 0 pauses scaled time, physics steps and scaled waits
    float maximumDeltaTime = 1.0f / 3.0f;
    double time = 0;               // scaled seconds since start
    double unscaledTime = 0;
    double fixedTime = 0;
    double levelLoadTime = 0;      // `time` when the active scene was loaded
    int64_t frameCount = 0;
    bool inFixedStep = false;
    bool inFrame = false;  // inside World::Frame
    double accumulator = 0;
};

class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static float timeScale();
    static void SetTimeScale(float s);
    static float time();
    static float unscaledTime();
    static float realtimeSinceStartup();
    static float timeSinceLevelLoad();
    static int64_t frameCount();
};

}  // namespace hc
