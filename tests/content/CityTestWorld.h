#pragma once
// A world for city tests: the city and engine shape components registered, the project's layers,
// tags and input map applied, and the real assets folder as the assets root.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Runner.h"
#include "city/Register.h"
#include "engine/input/InputMap.h"
#include "engine/input/InputSystem.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/ProjectSettings.h"
#include "engine/scene/SceneManager.h"
#include "engine/world/World.h"

namespace hc::test {

inline const std::filesystem::path kAssets = std::filesystem::path(HC_SOURCE_DIR) / "assets";

// Applies assets/project.json and the input map to `w`; reads assets from the real folder.
inline void SetUpWorld(World& w) {
    RegisterGameComponents();
    ProjectSettings settings;
    std::vector<std::string> errors;
    ASSERT_TRUE(ProjectSettings::Load((kAssets / "project.json").string(), "project.json", settings,
                                      errors));
    settings.ApplyTo(w);
    w.scenes().SetAssetsRoot(kAssets.string());
    std::string err;
    auto map = InputMap::Load((kAssets / settings.inputMap).string(), &err);
    ASSERT_TRUE(map) << err;
    InputSystem::Of(w).SetMap(std::move(*map));
}

// Sets `w` up and loads the play scene ("City") into it, one frame run; faults fail the test.
inline void LoadPlayScene(World& w) {
    SetUpWorld(w);
    const BuildEntry* e = w.scenes().FindBuildEntry("City");
    ASSERT_NE(e, nullptr);
    LoadResult r = w.scenes().LoadSceneNow(e->path, e->index, e->name);
    for (const std::string& err : r.errors) ADD_FAILURE() << err;
    ASSERT_TRUE(r.ok());
    w.Frame(0.05f);
}

class CityWorldTest : public ::testing::Test {
  protected:
    static constexpr float kFrame = 0.05f;
    void SetUp() override {
        Log::SetConsoleLevel(LogLevel::Off);
        SetUpWorld(world);
    }
    void TearDown() override { Log::SetConsoleLevel(LogLevel::Info); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(kFrame);
    }
    World world;
};

// The first object named `name` under (and including) `root`, inactive ones too.
inline SceneObject* FindDeep(SceneObject& root, std::string_view name) {
    SceneObject* found = nullptr;
    root.VisitTree(true, [&](const SceneObject& g) {
        if (g.name == name) found = const_cast<SceneObject*>(&g);
        return found == nullptr;
    });
    return found;
}

inline int CountNamed(SceneObject& root, std::string_view name) {
    int n = 0;
    root.VisitTree(true, [&](const SceneObject& g) {
        n += g.name == name ? 1 : 0;
        return true;
    });
    return n;
}

}  // namespace hc::test
