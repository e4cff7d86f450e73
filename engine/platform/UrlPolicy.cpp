/*
 * Tests an address against one rule after another and stops at the first it breaks, so `why`
 * receives a single reason and stays untouched on success.
 */
#include "engine/platform/UrlPolicy.h"

#include <spdlog/fmt/fmt.h>

#include <array>
#include <cctype>

namespace hc {
namespace {

constexpr std::size_t kMaxUrlLength = 2048;
constexpr std::array<std::string_view, 3> kSchemes{"http", "https", "market"};

bool Fail(std::string* why, std::string text) {
    if (why) *why = std::move(text);
    return false;
}

}  // namespace

bool IsOpenableUrl(std::string_view url, std::string* why) {
    if (url.empty()) return Fail(why, "empty address");
    if (url.size() > kMaxUrlLength) return Fail(why, "address longer than 2048 bytes");
    if (url.front() == '-') return Fail(why, "address starts with '-'");
    for (unsigned char c : url) {
        if (c <= 0x20 || c >= 0x7f) return Fail(why, "control, space or non-ASCII character");
    }
    std::size_t colon = url.find("://");
    if (colon == std::string_view::npos) return Fail(why, "no scheme:// prefix");
    std::string scheme(url.substr(0, colon));
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    bool allowed = false;
    for (std::string_view s : kSchemes) allowed = allowed || scheme == s;
    if (!allowed) return Fail(why, "scheme \"" + scheme + "\" is not http, https or market");
    std::string_view rest = url.substr(colon + 3);
    if (rest.empty() || rest.front() == '/') return Fail(why, "no host after ://");
    return true;
}

}  // namespace hc
