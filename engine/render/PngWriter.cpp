/*
 * Writes an image to disk in three steps: check the path and size, open the file once to learn
 * whether it can be written, then let stb encode it.
 */
#include "engine/render/PngWriter.h"

#include <stb/stb_image_write.h>

#include <cstdio>

namespace hc {

bool WritePng(const std::string& path, const ImageRgba& image, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = "cannot write PNG '" + path + "': " + why;
        return false;
    };
    if (path.empty()) return fail("empty path");
    if (image.width <= 0 || image.height <= 0) return fail("image has no pixels");
    // Widened before multiplying, so that a large image does not overflow int.
    const std::size_t expected = static_cast<std::size_t>(image.width) * image.height * 4;
    if (image.pixels.size() != expected) return fail("pixel buffer size does not match image size");
    // Probe the path first: stb only reports a bare failure, we want the reason.
    std::FILE* probe = std::fopen(path.c_str(), "wb");
    if (!probe) return fail("the file cannot be opened for writing");
    std::fclose(probe);
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.pixels.data(),
                        image.width * 4)) {
        // The probe has already created or emptied the file, so a failed write would leave a
        // broken one behind.
        std::remove(path.c_str());
        return fail("encoding or writing failed");
    }
    return true;
}

}  // namespace hc
