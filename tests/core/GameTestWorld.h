#pragma once
// A world for game tests: every component of the game registered, the project's tags and layers
// applied, a scratch assets folder for scene files, and frames stepped at the game's 20 fps.
#include <gtest/gtest.h>
#include "core/RegisterGame.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/Register.h"
#include "engine/audio/AudioSource.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Platform.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/ProjectSettings.h"
#include "engine/scene/SceneManager.h"
#include "engine/sdk/HouseAds.h"
#include "engine/sdk/Sdk.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/Widgets.h"
#include "engine/world/World.h"

namespace hc::test {

inline const std::filesystem::path kAssets = std::filesystem::path(HC_SOURCE_DIR) / "assets";

class GameTest : public ::testing::Test {
  protected:
    static constexpr float kFrame = 0.05f;  // the game's 20 fps

    void SetUp() override {
        RegisterGameComponents();
        Log::SetConsoleLevel(LogLevel::Off);
        ProjectSettings settings;
        std::vector<std::string> errors;
        ASSERT_TRUE(ProjectSettings::Load((kAssets / "project.json").string(), "project.json",
                                          settings, errors));
        settings.ApplyTo(world);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir = std::filesystem::temp_directory_path() / ("hc_game_test_" + name);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "scenes");
        world.scenes().SetAssetsRoot(dir.string());
        // Ads and analytics stay inside the test's folder.
        SdkServices::Of(world).Install(std::make_unique<LocalAnalytics>(
            dir / "analytics.db", [this] { return world.time().realTime; }));
        SdkServices::Of(world).Install(std::make_unique<HouseAds>(world, HouseAdsConfig{}));
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        Log::SetConsoleLevel(LogLevel::Info);
    }

    void Write(const std::string& rel, const std::string& text) {
        std::filesystem::create_directories((dir / rel).parent_path());
        std::ofstream(dir / rel) << text;
    }
    // Scene file `scenes/<name>.json` with `roots` empty root objects (more roots load slower).
    void WriteScene(const std::string& name, int roots = 1) {
        std::string s = R"({ "name": ")" + name + R"(", "objects": [)";
        for (int i = 0; i < roots; ++i)
            s += std::string(i ? "," : "") + R"({ "name": ")" + name + std::to_string(i) + R"(" })";
        Write("scenes/" + name + ".json", s + "] }");
    }
    // Build list entries: index -> scene name (files written with WriteScene).
    void SetBuildList(const std::vector<std::pair<int, std::string>>& entries) {
        std::vector<BuildEntry> list;
        for (auto& [i, n] : entries) list.push_back({i, n, "scenes/" + n + ".json"});
        world.scenes().SetBuildList(list);
    }
    // Loads the scene of build number `index` now (it becomes the active scene).
    void Open(int index) {
        const BuildEntry* e = world.scenes().FindBuildEntry(index);
        ASSERT_NE(e, nullptr);
        ASSERT_TRUE(world.scenes().LoadSceneNow(e->path, e->index, e->name).ok());
    }
    void Frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) world.Frame(dt);
    }
    // Steps frames until the scaled clock reaches `t` seconds.
    void RunUntil(double t) {
        while (world.time().gameTime + 1e-6 < t) world.Frame(kFrame);
    }
    double now() const { return world.time().gameTime; }
    int activeBuildIndex() {
        Scene* s = world.scenes().GetActiveScene();
        return s ? s->buildNumber : -1;
    }

    // The first object of that name, switched on or not (null when there is none).
    SceneObject* Named(const std::string& name) const {
        for (const auto& o : world.objects())
            if (o && o->name == name) return o.get();
        return nullptr;
    }
    SceneObject* Make(const std::string& name, SceneObject* parent = nullptr) {
        return world.CreateObject(name, parent ? &parent->transform() : nullptr);
    }

    World world;
    std::filesystem::path dir;
};

}  // namespace hc::test
