/*
 * Answers from the kernel's text tables alone, with no state kept between calls, so each query
 * reads the files afresh. InternetReachable loads both route tables, hands their text to the two
 * parsers and asks InterfaceUp about the names they return, stopping at the first that passes. The
 * parsers take plain text and skip a row they cannot read, so one malformed line does not spoil
 * the rest.
 */
#include "engine/platform/NetworkRoutes.h"

#include <charconv>
#include <fstream>
#include <optional>
#include <sstream>

namespace hc {
namespace {

constexpr unsigned long kRouteUp = 0x0001;      // RTF_UP
constexpr unsigned long kRouteReject = 0x0200;  // RTF_REJECT

// The whole text must be hex digits: "0003" gives 3, while "", "1G" and "0x10" give nullopt
// because parsing fails or stops early. Overflow gives nullopt too.
std::optional<unsigned long> Hex(std::string_view text) {
    unsigned long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::vector<std::string> Fields(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> fields;
    for (std::string f; in >> f;) fields.push_back(f);
    return fields;
}

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool IsAllZero(std::string_view hex) {
    return !hex.empty() && hex.find_first_not_of('0') == std::string_view::npos;
}

}  // namespace

std::vector<std::string> DefaultRouteInterfacesV4(std::string_view table) {
    // Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT (hex fields).
    std::vector<std::string> result;
    std::istringstream in{std::string(table)};
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::vector<std::string> f = Fields(line);
        // The mask is field 7, so a row needs at least eight fields before it can be indexed.
        if (f.size() < 8) continue;
        auto dest = Hex(f[1]), flags = Hex(f[3]), mask = Hex(f[7]);
        if (!dest || !flags || !mask) continue;
        if (*dest != 0 || *mask != 0) continue;
        // Flags 0003 pass (bit 0x0001 set, 0x0200 clear); 0201 is up but a reject route, so it is
        // skipped.
        if (!(*flags & kRouteUp) || (*flags & kRouteReject) || f[0] == "lo") continue;
        result.push_back(f[0]);
    }
    return result;
}

std::vector<std::string> DefaultRouteInterfacesV6(std::string_view table) {
    // dest plen src plen nexthop metric refcnt use flags iface (no header).
    std::vector<std::string> result;
    std::istringstream in{std::string(table)};
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f = Fields(line);
        // An IPv6 address is 32 hex digits, too wide for Hex, so the destination is compared as
        // text by IsAllZero.
        if (f.size() < 10 || f[0].size() != 32) continue;
        auto plen = Hex(f[1]), flags = Hex(f[8]);
        if (!plen || !flags || !IsAllZero(f[0]) || *plen != 0) continue;
        if (!(*flags & kRouteUp) || (*flags & kRouteReject) || f[9] == "lo") continue;
        result.push_back(f[9]);
    }
    return result;
}

bool InterfaceUp(const RoutePaths& paths, const std::string& name) {
    // The name becomes a path component below, so a slash or a dot name would lead out of the
    // interfaces directory.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return false;
    std::optional<std::string> state = ReadFile(paths.interfaces / name / "operstate");
    if (!state) return true;
    // The file's text normally ends in a newline; without trimming, "down\n" would not equal
    // "down".
    std::string s = *state;
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s != "down" && s != "lowerlayerdown" && s != "notpresent";
}

bool InternetReachable(const RoutePaths& paths) {
    std::optional<std::string> v4 = ReadFile(paths.ipv4Routes);
    std::optional<std::string> v6 = ReadFile(paths.ipv6Routes);
    // One readable table is enough to decide: if it holds no default route and the other is
    // unreadable, the answer is false.
    if (!v4 && !v6) return true;
    std::vector<std::string> interfaces;
    if (v4) interfaces = DefaultRouteInterfacesV4(*v4);
    if (v6) {
        std::vector<std::string> more = DefaultRouteInterfacesV6(*v6);
        interfaces.insert(interfaces.end(), more.begin(), more.end());
    }
    for (const std::string& name : interfaces)
        if (InterfaceUp(paths, name)) return true;
    return false;
}

}  // namespace hc
