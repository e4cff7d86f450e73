// Cost of the animator step for a street full of walking humanoid bodies.
#include <benchmark/benchmark.h>

#include "content/HumanoidModel.h"
#include "core/RegisterGame.h"
#include "engine/anim/Animator.h"
#include "engine/log/Log.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneManager.h"
#include "engine/world/World.h"

using namespace hc;

static void BM_AnimateWalkingCrowd(benchmark::State& state) {
    Log::SetConsoleLevel(LogLevel::Off);
    RegisterGameComponents();
    World world;
    world.scenes().SetAssetsRoot(std::string(HC_SOURCE_DIR) + "/assets");
    std::string err;
    auto controller = AssetCache<AnimatorController>::Get("anim/humanoid.json", err);
    for (int i = 0; i < state.range(0); ++i) {
        SceneObject* g = world.CreateObject("Walker");
        g->transform().SetPosition(
            {static_cast<float>(i % 20) * 2, 0, static_cast<float>(i / 20) * 2});
        g->Add<HumanoidModel>();
        auto* a = g->Add<Animator>();
        a->SetController(controller);
        a->applyRootMotion = true;
        a->SetFloat("Forward", 0.5f + 0.01f * static_cast<float>(i % 50));
    }
    for (auto _ : state) world.Frame(0.05f);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AnimateWalkingCrowd)->Arg(10)->Arg(100);

BENCHMARK_MAIN();
