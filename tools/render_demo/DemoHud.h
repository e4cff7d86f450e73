#pragma once
// The demo's HUD: health and energy bars, wanted stars, coins, a mission line, a minimap, an
// on-screen joystick and action buttons. Drawn in reference-canvas units.
#include "engine/render/UiRenderer.h"

namespace hc::demo {

struct HudState {
    float health = 0.72f;  // 0..1
    float energy = 0.45f;  // 0..1
    int wantedStars = 2;   // 0..5
    int coins = 370;
    float laserCooldown = 0.6f;  // 0..1 of the radial fill on the laser button
    float fps = 0;               // shown when > 0
    TextureRef minimap;          // drawn when set
    TextureRef disc;             // round mask for the laser cooldown pie
};

void DrawHud(UiRenderer& ui, const HudState& state);

}  // namespace hc::demo
