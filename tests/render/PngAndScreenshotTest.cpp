#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdio>
#include <filesystem>

#include "engine/render/PngWriter.h"
#include "engine/render/ScreenshotRequest.h"

namespace hc {
namespace {

ImageRgba Gradient(int w, int h) {
    ImageRgba image{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = static_cast<std::uint8_t>(x * 10);
            p[1] = static_cast<std::uint8_t>(y * 20);
            p[2] = 7;
            p[3] = 255;
        }
    return image;
}

TEST(PngWriterTest, WrittenFileReadsBackWithTheSamePixels) {
    const std::string path = testing::TempDir() + "/render_png_roundtrip.png";
    const ImageRgba image = Gradient(13, 5);
    std::string error;
    ASSERT_TRUE(WritePng(path, image, &error)) << error;
    int w = 0, h = 0, channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(w, 13);
    EXPECT_EQ(h, 5);
    EXPECT_TRUE(std::equal(image.pixels.begin(), image.pixels.end(), data));
    stbi_image_free(data);
    std::remove(path.c_str());
}

TEST(PngWriterTest, FailuresAreReportedNotCrashed) {
    const std::string dir = testing::TempDir() + "/render_png_dir";
    std::filesystem::create_directories(dir);
    ImageRgba shortBuffer = Gradient(4, 4);
    shortBuffer.pixels.resize(10);
    const struct {
        const char* name;
        std::string path;
        ImageRgba image;
    } cases[] = {
        {"missing directory", "/nonexistent-dir/shot.png", Gradient(4, 4)},
        {"path is a directory", dir, Gradient(4, 4)},
        {"empty path", "", Gradient(4, 4)},
        {"empty image", testing::TempDir() + "/empty.png", ImageRgba{}},
        {"buffer too short", testing::TempDir() + "/short.png", shortBuffer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(WritePng(c.path, c.image, &error));
        EXPECT_NE(error.find("'" + c.path + "'"), std::string::npos) << error;
    }
    EXPECT_FALSE(WritePng("/nonexistent-dir/x.png", Gradient(2, 2))) << "no error string needed";
}

TEST(ScreenshotRequestTest, ParsesFrameAndFile) {
    const struct {
        const char* value;
        bool ok;
        int frame;
        const char* path;
    } cases[] = {
        {"120:shot.png", true, 120, "shot.png"},
        {"0:/tmp/a.png", true, 0, "/tmp/a.png"},
        {"shot.png", true, 9, "shot.png"},                    // bare file: default frame
        {"dir:name/shot.png", true, 9, "dir:name/shot.png"},  // not a frame number
        {"7:", false, 0, ""},
        {"", false, 0, ""},
        {"-3:shot.png", false, 0, ""},
        {"99999999999:shot.png", false, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        std::string error;
        const auto request = ParseScreenshotRequest(c.value, 9, &error);
        ASSERT_EQ(request.has_value(), c.ok) << error;
        if (c.ok) {
            EXPECT_EQ(request->frame, c.frame);
            EXPECT_EQ(request->path, c.path);
        } else {
            EXPECT_NE(error.find("--screenshot"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace hc
