#pragma once
// Writing RGBA8 images to PNG files.
#include <cstdint>
#include <string>
#include <vector>

namespace hc {

// A tightly packed RGBA8 image, rows from top to bottom.
struct ImageRgba {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4 bytes
};

// Writes `image` to `path` as a PNG. Returns false and sets `error` (when given) to a message
// naming the file when the image is empty or malformed or the file cannot be written.
bool WritePng(const std::string& path, const ImageRgba& image, std::string* error = nullptr);

}  // namespace hc
