/*
 * Exercises the platform services a game asks for: opening addresses, sharing text, quitting, and
 * setting resolution and frame rate. A headless Platform only logs and records its requests, which
 * the tests read back through its getters and a Log::Capture. With headless off, OpenURL starts
 * the configured command, so those tests supply an opener of their own and look at what it leaves
 * on disk. An address is recorded only when it was accepted and the opener could be started.
 */
#include "engine/platform/Platform.h"

#include "engine/log/Log.h"
#include "engine/platform/UrlPolicy.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>

namespace hc {
namespace {

// Keeps expected warnings off the console and gives each test its own temporary folder. TearDown
// puts the console level back to Info, because the log level is shared by the whole test process.
class PlatformTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::SetConsoleLevel(LogLevel::Off);
        std::string pattern = ::testing::TempDir() + "platformXXXXXX";
        // mkdtemp replaces the six X characters in place, so it needs the string's writable
        // buffer, and dir_ can only be set afterwards, when the final name is known.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        Log::SetConsoleLevel(LogLevel::Info);
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path dir_;
};

TEST_F(PlatformTest, HeadlessOpenLogsAndRecordsAcceptedAddressesOnly) {
    Platform platform;  // headless by default
    Log::Capture capture;
    EXPECT_TRUE(platform.OpenURL("https://example.com/privacy"));
    EXPECT_TRUE(platform.OpenURL("market://details?id=com.example.game"));
    EXPECT_FALSE(platform.OpenURL("file:///etc/passwd"));
    EXPECT_FALSE(platform.OpenURL("https://x\nrm -rf ~"));

    EXPECT_EQ(platform.openedUrls(),
              (std::vector<std::string>{"https://example.com/privacy",
                                        "market://details?id=com.example.game"}));
    std::vector<LogLine> lines = capture.Lines();
    // Four calls leave exactly four lines, one Info for each accepted address and one Warning for
    // each refused one.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].text, "Open URL: https://example.com/privacy");
    EXPECT_EQ(lines[0].level, LogLevel::Info);
    EXPECT_EQ(capture.Count(LogLevel::Warning, "Refused to open URL"), 2);
    // The refused address is escaped: it cannot start a fake line of its own.
    for (const LogLine& line : lines) EXPECT_EQ(line.text.find('\n'), std::string::npos);
    EXPECT_EQ(capture.Count(LogLevel::Warning, "https://x\\nrm -rf ~"), 1);
}

TEST_F(PlatformTest, WindowedOpenPassesTheAddressAsOneArgumentWithoutAShell) {
    // The test's opener writes its last argument to a file; a shell reading the address would
    // run the command inside it and create the marker file.
    std::filesystem::path out = dir_ / "argument";
    std::filesystem::path marker = dir_ / "pwned";
    PlatformOptions options;
    options.headless = false;
    // With sh -c, the first argument after the script becomes $0 and the next $1. The output path
    // is therefore $0, and the address that Platform appends arrives as $1.
    options.openCommand = {"/bin/sh", "-c", "printf '%s' \"$1\" > \"$0\"", out.string()};
    Platform platform(options);
    // The policy refuses spaces, so ${IFS} stands in for the one between touch and the marker
    // path. It would only turn into a space if a shell expanded the address.
    std::string url = "https://example.com/a;touch${IFS}" + marker.string() + "&b=$(id)";
    ASSERT_TRUE(IsOpenableUrl(url)) << "the address must reach the opener for this test";

    ASSERT_TRUE(platform.OpenURL(url));
    // The opener is a separate process. Without this wait the output file might not be written
    // yet, and a missing marker would prove nothing.
    platform.WaitForChildren();

    std::ifstream in(out);
    std::string written{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(written, url);
    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_EQ(platform.openedUrls(), std::vector<std::string>{url});
}

TEST_F(PlatformTest, MissingOpenerIsOneWarningAndNothingRecorded) {
    PlatformOptions options;
    options.headless = false;
    options.openCommand = {(dir_ / "no-such-opener").string()};
    Platform platform(options);
    Log::Capture capture;
    // The failed start must be known by the time OpenURL returns, since the result, the warning
    // and the empty record are checked without waiting for children.
    EXPECT_FALSE(platform.OpenURL("https://example.com"));
    EXPECT_EQ(capture.Count(LogLevel::Warning, "no-such-opener"), 1);
    EXPECT_TRUE(platform.openedUrls().empty());
}

TEST_F(PlatformTest, ShareQuitAndScreenRequestsAreRecorded) {
    Platform platform;
    Log::Capture capture;
    platform.ShareText("Share", "Check out Hero City? \nhttps://example.com/?id=x");
    ASSERT_EQ(platform.sharedTexts().size(), 1u);
    EXPECT_EQ(platform.sharedTexts()[0].subject, "Share");
    EXPECT_EQ(platform.sharedTexts()[0].text, "Check out Hero City? \nhttps://example.com/?id=x");
    // The first "Share: " is the log label and the second is the subject passed in.
    EXPECT_EQ(capture.Count(LogLevel::Info, "Share: Share: Check out Hero City?"), 1);

    EXPECT_FALSE(platform.quitRequested());
    platform.Quit();
    EXPECT_TRUE(platform.quitRequested());

    EXPECT_EQ(platform.frameRate(), 20);
    EXPECT_EQ(platform.resolution(), (Resolution{960, 540, false}));
    platform.SetResolution(1280, 720, true);
    platform.SetTargetFrameRate(60);
    EXPECT_EQ(platform.resolution(), (Resolution{1280, 720, true}));
    EXPECT_EQ(platform.frameRate(), 60);

    // A width of zero or a negative height drops the whole request: the false in the third place
    // is not applied either, and the earlier 1280 by 720 with true stays.
    platform.SetResolution(0, 720, false);
    platform.SetResolution(1280, -1, false);
    EXPECT_EQ(platform.resolution(), (Resolution{1280, 720, true}));
    EXPECT_EQ(capture.Count(LogLevel::Warning, "Ignoring screen resolution"), 2);
}

}  // namespace
}  // namespace hc
