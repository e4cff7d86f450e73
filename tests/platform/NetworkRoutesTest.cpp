/*
 * Checks how the platform layer decides whether the internet is reachable from Linux routing
 * tables and interface state. Most tests point a RoutePaths at fixture folders holding an IPv4
 * table, an IPv6 table and a net folder, so the machine's own network plays no part. The
 * parameterized test runs the whole decision, while the later ones take its parts: finding the
 * interfaces of default routes, then asking whether an interface is up. What cannot be read counts
 * in favour of being online.
 */
#include "engine/platform/NetworkRoutes.h"

#include <gtest/gtest.h>

#include <fstream>

namespace hc {
namespace {

const std::filesystem::path kFixtures =
    std::filesystem::path(HC_SOURCE_DIR) / "tests/platform/fixtures/routes";

// The order must match the members of RoutePaths: IPv4 table, IPv6 table, interface folder. The
// paths are only built here, so a fixture may leave out a file.
RoutePaths FixturePaths(const std::string& name) {
    std::filesystem::path dir = kFixtures / name;
    return {dir / "route", dir / "ipv6_route", dir / "net"};
}

struct RouteCase {
    const char* fixture;
    bool reachable;
};

class InternetReachableTest : public ::testing::TestWithParam<RouteCase> {};

TEST_P(InternetReachableTest, FollowsDefaultRouteAndInterfaceState) {
    const RouteCase& c = GetParam();
    // Guards against a misspelt fixture name. Missing tables count as reachable, so without this
    // check the cases expecting true would pass on a folder that does not exist.
    ASSERT_TRUE(std::filesystem::exists(kFixtures / c.fixture / "route")) << c.fixture;
    EXPECT_EQ(InternetReachable(FixturePaths(c.fixture)), c.reachable);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, InternetReachableTest,
                         ::testing::Values(RouteCase{"default_up", true},
                                           RouteCase{"default_down", false},
                                           RouteCase{"no_default", false},
                                           RouteCase{"ipv6_only", true},
                                           RouteCase{"default_not_flagged_up", false}),
                         [](const auto& info) { return std::string(info.param.fixture); });

// A file that cannot be opened gives an empty string rather than an error, which the IPv4 parser
// treats as a table without default routes.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(RouteParsingTest, FindsTheInterfacesOfDefaultRoutes) {
    using V = std::vector<std::string>;
    EXPECT_EQ(DefaultRouteInterfacesV4(ReadText(kFixtures / "default_up/route")), V{"eth0"});
    EXPECT_EQ(DefaultRouteInterfacesV4(ReadText(kFixtures / "no_default/route")), V{});
    // The kernel's "unreachable ::/0 on lo" entry is not a way out.
    EXPECT_EQ(DefaultRouteInterfacesV6(ReadText(kFixtures / "default_up/ipv6_route")), V{});
    EXPECT_EQ(DefaultRouteInterfacesV6(ReadText(kFixtures / "ipv6_only/ipv6_route")), V{"wlan0"});
}

TEST(RouteParsingTest, IgnoresMalformedLines) {
    // The short line has an all-zero destination but stops before the flags and mask. In the next
    // one only the destination is bad, so nothing else can be the reason for skipping it.
    const std::string v4 =
        "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\n"
        "eth0\t00000000\n"                                     // too short
        "eth0\tzzzzzzzz\t00000000\t0003\t0\t0\t0\t00000000\n"  // not hex
        "\n";
    EXPECT_TRUE(DefaultRouteInterfacesV4(v4).empty());
    EXPECT_TRUE(DefaultRouteInterfacesV4("").empty());
    EXPECT_TRUE(DefaultRouteInterfacesV6("0000 00 garbage\n").empty());
}

TEST(InterfaceStateTest, RejectsNamesThatLeaveTheInterfaceFolder) {
    RoutePaths paths = FixturePaths("default_down");
    EXPECT_FALSE(InterfaceUp(paths, "eth0"));
    EXPECT_TRUE(InterfaceUp(paths, "wlan0"));
    EXPECT_TRUE(InterfaceUp(paths, "missing0"));  // no operstate file: cannot tell, assume up
    // A lookup that finds no state file answers up, as for missing0. These names therefore have to
    // be refused for their form, or a failed lookup would let them pass as up.
    EXPECT_FALSE(InterfaceUp(paths, "../default_down/net/eth0"));
    EXPECT_FALSE(InterfaceUp(paths, ".."));
    EXPECT_FALSE(InterfaceUp(paths, ""));
}

TEST(InternetFallbackTest, UnreadableTablesDoNotLockTheGameOut) {
    RoutePaths paths{"/nonexistent/route", "/nonexistent/ipv6_route", "/nonexistent/net"};
    EXPECT_TRUE(InternetReachable(paths));
    // One readable table is enough to decide.
    paths.ipv4Routes = kFixtures / "no_default/route";
    // The IPv6 table is still unreadable here, and that must not outweigh an IPv4 table that was
    // read and has no default route.
    EXPECT_FALSE(InternetReachable(paths));
}

}  // namespace
}  // namespace hc
