// The GL work of drawing may run on the device's drawing thread while the game goes on: the
// pictures, the counters and the order of the work must be what drawing on the caller's thread
// gives, and the GL context must come back whenever the caller needs it.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/render/MeshRenderer.h"
#include "engine/render/UiRenderer.h"
#include "tests/support/DrawnWorld.h"

namespace hc {
namespace {

struct Picture {
    ImageRgba image;
    RenderStats stats;
};

// Draws a few pictures of a small scene (parts, a moving part, UI text over them), with or
// without the drawing thread; empty when the machine has no GL context.
std::vector<Picture> DrawPictures(bool drawThread, std::string& problem) {
    test::DrawnWorld drawn;
    if (!drawn.Open("drawing thread", 160, 90)) {
        problem = "no GL context: " + drawn.device.Error();
        return {};
    }
    std::string error;
    if (!drawn.StartRendering(&error)) {
        ADD_FAILURE() << error;
        return {};
    }
    World& world = drawn.world;
    drawn.AddEye();
    const Color colours[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    SceneObject* moving = nullptr;
    for (int i = 0; i < 3; ++i) {
        SceneObject* part = world.CreateObject("Part");
        part->transform().SetPosition({-2.0f + 2.0f * i, 0, 2});
        auto* mr = part->Add<MeshRenderer>();
        mr->mesh = i == 1 ? "sphere" : "cube";
        mr->material.color = colours[i];
        moving = part;
    }
    // Text bakes glyphs (a GL upload) while the UI is laid out, before the GL work is handed on.
    int picture = 0;
    drawn.render->SetUiHook([&picture](World&, UiRenderer& ui) {
        ui.Rect({10, 10, 200, 60}, {1, 1, 1, 0.5f});
        ui.Text(Vec2{20, 20}, "picture " + std::to_string(picture), 40 + picture * 7.0f,
                {1, 1, 0, 1});
    });
    if (drawThread && !drawn.device.StartDrawThread()) {
        ADD_FAILURE() << "no drawing thread";
        return {};
    }
    world.Frame(0.05f);  // new components go live in their first frame
    std::vector<Picture> pictures;
    for (picture = 0; picture < 4; ++picture) {
        moving->transform().SetPosition({2, 0.5f * picture, 2});
        drawn.render->Draw(world, 1);
        Picture p;
        p.image = drawn.device.ReadPixels();  // takes the context back by itself
        drawn.render->Finish();
        p.stats = drawn.render->renderer().FrameStats();
        pictures.push_back(std::move(p));
        drawn.device.Present();
    }
    return pictures;
}

TEST(DrawThreadTest, PicturesAndCountersAreTheSameWithTheDrawingThread) {
    std::string problem;
    const std::vector<Picture> alone = DrawPictures(false, problem);
    if (!problem.empty()) GTEST_SKIP() << problem;
    const std::vector<Picture> threaded = DrawPictures(true, problem);
    ASSERT_EQ(alone.size(), 4u);
    ASSERT_EQ(threaded.size(), alone.size());
    for (std::size_t i = 0; i < alone.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(threaded[i].stats.instances, alone[i].stats.instances);
        EXPECT_EQ(threaded[i].stats.drawCalls, alone[i].stats.drawCalls);
        EXPECT_EQ(threaded[i].stats.triangles, alone[i].stats.triangles);
        EXPECT_EQ(alone[i].stats.instances, 3);
        EXPECT_TRUE(threaded[i].image.pixels == alone[i].image.pixels) << "the pictures differ";
        if (i > 0) {
            EXPECT_FALSE(alone[i].image.pixels == alone[i - 1].image.pixels) << "nothing moved";
        }
    }
}

TEST(DrawThreadTest, HandedWorkRunsInOrderOnTheDrawingThreadAndTheContextComesBack) {
    const struct {
        const char* what;
        bool drawThread;
    } cases[] = {{"on the caller's thread", false}, {"on the drawing thread", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::DrawnWorld drawn;
        if (!drawn.Open("drawing thread", 64, 64))
            GTEST_SKIP() << "no GL context: " << drawn.device.Error();
        std::string error;
        ASSERT_TRUE(drawn.StartRendering(&error)) << error;
        if (c.drawThread) {
            ASSERT_TRUE(drawn.device.StartDrawThread());
        }
        EXPECT_EQ(drawn.device.DrawThreadRunning(), c.drawThread);
        std::vector<int> order;
        std::vector<std::thread::id> ranOn;
        for (int i = 0; i < 5; ++i)
            drawn.device.RunDrawing([&order, &ranOn, i] {
                order.push_back(i);
                ranOn.push_back(std::this_thread::get_id());
            });
        drawn.device.TakeContext();
        EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
        for (const std::thread::id& id : ranOn)
            EXPECT_EQ(id == std::this_thread::get_id(), !c.drawThread);
        // GL work outside drawing takes the context back: a mesh made now draws.
        drawn.device.RunDrawing([] {});
        const MeshId made = drawn.render->RegisterMesh("made", MakeBuiltinMesh(BuiltinMesh::Cube));
        EXPECT_NE(made, kNoMesh) << drawn.render->renderer().Error();
        EXPECT_FALSE(drawn.device.GlRenderer().empty());
        // Stopping hands the context back for good; drawing goes on on this thread.
        drawn.device.StopDrawThread();
        EXPECT_FALSE(drawn.device.DrawThreadRunning());
        drawn.device.RunDrawing([&ranOn] { ranOn.push_back(std::this_thread::get_id()); });
        EXPECT_EQ(ranOn.back(), std::this_thread::get_id());
    }
}

}  // namespace
}  // namespace hc
