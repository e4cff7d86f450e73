#pragma once
// The `--screenshot FRAME:FILE` command-line value: which frame to capture and where to write it.
#include <optional>
#include <string>
#include <string_view>

namespace hc {

struct ScreenshotRequest {
    int frame = 0;     // 0-based frame index to capture (before it is presented)
    std::string path;  // PNG file to write
};

// Parses "FRAME:FILE" (e.g. "120:shot.png"). A value without a leading "digits:" part is a bare
// FILE captured at `defaultFrame`. Empty file names and negative or huge frames are errors
// (nullopt, with `error` saying what was expected).
std::optional<ScreenshotRequest> ParseScreenshotRequest(std::string_view value, int defaultFrame,
                                                        std::string* error = nullptr);

}  // namespace hc
