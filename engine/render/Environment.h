#pragma once
// Lighting and atmosphere of a scene: one directional sun, an ambient term, a sky gradient and fog.
#include "engine/math/Math.h"

namespace hc {

struct Environment {
    Vec3 sunDirection{0.35f, -0.8f, 0.5f};   // direction the sunlight travels (need not be unit)
    Color sunColour{1.0f, 0.95f, 0.85f, 1};  // black at night
    float sunIntensity = 1.0f;
    Color ambient{0.42f, 0.45f, 0.5f, 1};  // light from everywhere, added to the sun
    Color skyTop{0.25f, 0.48f, 0.85f, 1};
    Color skyHorizon{0.72f, 0.82f, 0.93f, 1};
    Color fogColour{0.72f, 0.8f, 0.9f, 1};
    float fogDensity = 0.0035f;  // per metre; exponential-squared fog, 0: none
    float lightsOn = 0.0f;       // 0..1: how many facade windows glow (night)
    bool shadows = true;         // sun shadow map (when the renderer has one)
    float shadowDistance = 130;  // metres in front of the camera that receive shadows
    float groundHeight = 0;      // world y where contact darkening at the base of objects peaks

    // A clear noon and a city night.
    static Environment Day();
    static Environment Night();
};

inline Environment Environment::Day() {
    return {};
}

inline Environment Environment::Night() {
    Environment e;
    e.sunDirection = {-0.3f, -0.7f, 0.4f};
    e.sunColour = {0, 0, 0, 1};
    e.sunIntensity = 0;
    e.ambient = {0.13f, 0.15f, 0.24f, 1};
    e.skyTop = {0.01f, 0.015f, 0.05f, 1};
    e.skyHorizon = {0.1f, 0.1f, 0.2f, 1};
    e.fogColour = {0.08f, 0.08f, 0.15f, 1};
    e.fogDensity = 0.0045f;
    e.lightsOn = 1.0f;
    e.shadows = false;
    return e;
}

}  // namespace hc
