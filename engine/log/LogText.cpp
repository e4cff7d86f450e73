/*
 * Rewrites outside text byte by byte as printable ASCII; ShowInput cuts before it escapes, so its
 * limit counts input bytes and the output can be longer.
 */
#include "engine/log/LogText.h"

#include <spdlog/fmt/fmt.h>

#include "engine/reflect/TypeBuilder.h"

namespace hc {

std::string EscapeForLog(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        switch (c) {
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            // Doubled so that a backslash followed by n in the input stays distinct from an
            // escaped line break.
            case '\\':
                out += "\\\\";
                break;
            default:
                if (c < 0x20 || c >= 0x7f)
                    out += fmt::format("\\x{:02x}", c);
                else
                    out += static_cast<char>(c);
        }
    }
    return out;
}

std::string ShowInput(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return EscapeForLog(text);
    return EscapeForLog(text.substr(0, maxBytes)) + fmt::format("... ({} bytes)", text.size());
}

}  // namespace hc
