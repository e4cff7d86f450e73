#include <gtest/gtest.h>

#include "engine/render/Effects.h"
#include "engine/world/World.h"

using namespace hc;

namespace {

class EffectsTest : public ::testing::Test {
  protected:
    World world;
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(0.05f);
    }
};

TEST_F(EffectsTest, ParticlesEmitAtTheirRateAndDieAfterTheirLifetime) {
    auto* ps = world.CreateObject("Smoke")->Add<ParticleSystem>();
    ps->rateOverTime = 20;
    ps->startLifetime = 10;
    Frames(21);  // 1 s of emission (the first frame runs Start only)
    EXPECT_NEAR(static_cast<int>(ps->particles().size()), 20, 2);
    ps->Stop();
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying());  // live particles still drawn
    Frames(300);
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(EffectsTest, OneShotBurstStopsAfterItsDurationAndPausesWithTime) {
    auto* ps = world.CreateObject("Boom")->Add<ParticleSystem>();
    ps->looping = false;
    ps->rateOverTime = 0;
    ps->burst = 30;
    ps->duration = 0.5f;
    ps->startLifetime = 0.4f;
    ps->Stop();
    ps->Play();
    EXPECT_EQ(ps->particles().size(), 30u);
    world.time().timeScale = 0;
    Frames(40);
    EXPECT_EQ(ps->particles().size(), 30u);  // paused: nothing ages
    world.time().timeScale = 1;
    Frames(20);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->particles().empty());
    // The cap holds whatever is asked.
    ps->maxParticles = 5;
    ps->Emit(100);
    EXPECT_EQ(ps->particles().size(), 5u);
}

TEST_F(EffectsTest, LineRendererPointsAndBeamCap) {
    SceneObject* g = world.CreateObject("Rope");
    auto* lr = g->Add<LineRenderer>();
    lr->SetPositionCount(3);
    lr->SetPosition(2, {0, 0, 5});
    lr->SetPosition(7, {9, 9, 9});  // out of range: ignored
    EXPECT_EQ(lr->positionCount(), 3);
    EXPECT_EQ(lr->GetPosition(2), Vec3(0, 0, 5));
    lr->useWorldSpace = false;
    g->transform().SetPosition({1, 0, 0});
    EXPECT_EQ(lr->WorldPositions()[2], Vec3(1, 0, 5));

    auto* beam = world.CreateObject("Laser")->Add<BeamEffect>();
    beam->SetMaxLength(10);
    beam->SetTarget({0, 0, 30});
    Vec3 a, b;
    beam->Endpoints(a, b);
    EXPECT_NEAR(b.z, 10, 1e-4);
    beam->SetTarget({0, 0, 4});
    beam->Endpoints(a, b);
    EXPECT_NEAR(b.z, 4, 1e-4);
    // A start gap moves only the drawn start, and never past the far end.
    struct Case {
        float gap, targetZ, startZ, endZ;
    };
    const Case cases[] = {{0.3f, 4, 0.3f, 4}, {0.3f, 30, 0.3f, 10}, {5, 2, 1.8f, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "gap " << c.gap << " target " << c.targetZ);
        beam->startGap = c.gap;
        beam->SetTarget({0, 0, c.targetZ});
        beam->Endpoints(a, b);
        EXPECT_NEAR(a.z, c.startZ, 1e-4);
        EXPECT_NEAR(b.z, c.endZ, 1e-4);
    }
}

}  // namespace
