#pragma once
// A test fixture with a world set up for loading files as the game does (fuzz/FuzzLoaders.h).
#include <gtest/gtest.h>

#include <memory>

#include "engine/log/Log.h"
#include "engine/world/World.h"
#include "fuzz/FuzzLoaders.h"

namespace hc::test {

class LoaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::SetConsoleLevel(LogLevel::Off);
        world = MakeLoaderWorld(HC_SOURCE_DIR "/assets");
    }
    void TearDown() override { Log::SetConsoleLevel(LogLevel::Info); }
    std::unique_ptr<World> world;
};

}  // namespace hc::test
