/*
 * Splits the value at its first colon and treats the part before it as a frame number only when it
 * is all digits; otherwise the whole value stays the file name.
 */
#include "engine/render/ScreenshotRequest.h"

#include <cctype>

namespace hc {

std::optional<ScreenshotRequest> ParseScreenshotRequest(std::string_view value, int defaultFrame,
                                                        std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<ScreenshotRequest> {
        if (error) *error = "--screenshot '" + std::string(value) + "': " + why;
        return std::nullopt;
    };
    ScreenshotRequest request{defaultFrame, std::string(value)};
    const std::size_t colon = value.find(':');
    if (colon != std::string_view::npos) {
        const std::string_view head = value.substr(0, colon);
        bool digits = !head.empty();
        for (char c : head) digits = digits && std::isdigit(static_cast<unsigned char>(c));
        // "C:/a.png" has a non-digit head, so it remains a path.
        if (digits) {
            // Nine digits reach at most 999999999, which fits a 32-bit int, so std::stoi cannot
            // throw.
            if (head.size() > 9) return fail("frame number is too large");
            request.frame = std::stoi(std::string(head));
            request.path = std::string(value.substr(colon + 1));
        } else if (!head.empty() && head.front() == '-') {
            return fail("expected FRAME:FILE with a frame number of 0 or more");
        }
    }
    // Only a negative defaultFrame can get here.
    if (request.frame < 0) return fail("expected a frame number of 0 or more");
    // Catches both "" and "12:".
    if (request.path.empty()) return fail("expected a file name after the frame number");
    return request;
}

}  // namespace hc
