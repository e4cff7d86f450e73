#pragma once
// A world with the project's input map, the UI and a HUD canvas: the gameplay HUD with its
// on-foot joystick, and helpers to press fingers and read the powers' routed input.
#include <gtest/gtest.h>
#include "core/RegisterGame.h"

#include <filesystem>
#include <string>

#include "engine/input/InputMap.h"
#include "engine/log/Log.h"
#include "engine/reflect/TypeBuilder.h"
#include "missions/GameplayUIHandler.h"
#include "missions/Register.h"
#include "player/Register.h"
#include "tests/ui/UiTestScene.h"

namespace hc::test {

class InputWorld : public UiScene {
  protected:
    static constexpr CanvasRect kStickRect{40, 300, 200, 200};  // centre (140, 400)

    void SetUp() override {
        Log::SetConsoleLevel(LogLevel::Off);
        RegisterGameComponents();
        const auto path = std::filesystem::path(HC_SOURCE_DIR) / "assets" / "input_map.json";
        std::string err;
        auto map = InputMap::Load(path.string(), &err);
        ASSERT_TRUE(map) << err;
        input.SetMap(std::move(*map));
        canvas = MakeCanvas();
        hud = world.CreateObject("HUD")->Add<GameplayUIHandler>();
        SceneObject* stick = MakeElement(canvas, "Stick", kStickRect, false);
        hud->playerJoystick = stick->Add<Joystick>();
    }
    void TearDown() override { Log::SetConsoleLevel(LogLevel::Info); }

    // Finger helpers, window pixels (the default window is the 960 x 540 canvas); one frame each.
    void FingerDown(int id, Vec2 p) {
        input.PointerDown(id, p);
        Frame();
    }
    void FingerMove(int id, Vec2 p) {
        input.PointerMove(id, p);
        Frame();
    }
    void FingerUp(int id, Vec2 p) {
        input.PointerUp(id, p);
        Frame();
    }

    static Vec2 StickCenter() { return kStickRect.center(); }

    // A run-time state field of a component, read through its reflection.
    template <class T>
    static T StateOf(const Component& c, const std::string& field) {
        for (const TypeInfo* t = c.type(); t; t = t->base)
            if (const FieldInfo* f = t->FindField(field)) {
                WriteContext wc;
                return f->write(t->fromComponent(const_cast<Component*>(&c)), wc).template get<T>();
            }
        ADD_FAILURE() << "no field " << field;
        return T{};
    }

    SceneObject* canvas = nullptr;
    GameplayUIHandler* hud = nullptr;
};

}  // namespace hc::test
