#pragma once
// "Is the internet reachable?" answered from the kernel's routing tables, without sending a
// single packet: reachable when a default route (IPv4 or IPv6) goes through an interface that is
// not down.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace hc {

// Where the tables live; tests point these at fixture files.
struct RoutePaths {
    std::filesystem::path ipv4Routes = "/proc/net/route";
    std::filesystem::path ipv6Routes = "/proc/net/ipv6_route";
    std::filesystem::path interfaces = "/sys/class/net";  // <interfaces>/<name>/operstate
};

// Interfaces of the usable default routes in the text of /proc/net/route (destination and mask
// 0, flag RTF_UP set, not a reject route, not loopback).
std::vector<std::string> DefaultRouteInterfacesV4(std::string_view table);
// The same for /proc/net/ipv6_route (::/0, RTF_UP, not a reject route, not loopback).
std::vector<std::string> DefaultRouteInterfacesV6(std::string_view table);

// False when <interfaces>/<name>/operstate says "down", "lowerlayerdown" or "notpresent", or the
// name is not a plain interface name. A missing file counts as up ("unknown" too: tunnels and
// PPP links report it while they carry traffic).
bool InterfaceUp(const RoutePaths& paths, const std::string& name);

// True when any default route is on an interface that is up. When neither route table can be
// read (no /proc, a sandbox) the answer is true: nothing is known, and the game must not be
// locked behind the no-internet alert for that.
bool InternetReachable(const RoutePaths& paths = {});

}  // namespace hc
