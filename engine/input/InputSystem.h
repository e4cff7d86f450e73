#pragma once
// The world's input: one Input fed by the platform's events and, in scripted runs, by an input
// script, brought up to date at the start of every frame.
#include <memory>
#include <optional>

#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/input/ScriptWalk.h"
#include "engine/world/World.h"

namespace hc {

class InputSystem : public WorldSystem {
  public:
    static constexpr SystemOrder kOrder = SystemOrder::Input;
    InputSystem() = default;
    Input& input() { return input_; }
    void SetScript(InputScript script) { script_ = std::move(script); }
    void BeginFrame(World& w) override;
    // The script's walk: where it is and how many laps it went.
    const WalkSteering& walking() const { return walking_; }

    // The current world's input (created on first use).
    static Input& Current();
    static Input& Of(World& w) { return w.GetOrAddSystem<InputSystem>().input(); }

  private:
    // Tilts the walk's axes toward its next point for the hero as the main camera sees him.
    void SteerWalk(World& w);
    Input input_;
    std::optional<InputScript> script_;
    WalkSteering walking_;
};

}  // namespace hc
