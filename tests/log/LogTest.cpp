/*
 * Sends lines through the log and checks where they arrive: in captures, on stderr, in the log
 * file and in the counts per level. Log is used through static calls, so its console level, counts
 * and open file outlive a single test, and the LogTest fixture resets them around each one.
 * Captures receive lines whatever the console level is, which lets most tests run with the console
 * off. Tests that read the log file call Log::Shutdown first, so that the file is complete.
 */
#include "engine/log/Log.h"
#include "engine/log/LogText.h"
#include "engine/reflect/TypeBuilder.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace hc {
namespace {

// A file that cannot be opened reads as empty text, so a search for an expected line then fails
// and no exception is thrown.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

class LogTest : public ::testing::Test {
  protected:
    // Gives each test its own empty folder and zeroed counts. Without the reset, lines logged by
    // earlier tests in the same process would be included.
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "logXXXXXX";
        // mkdtemp overwrites the six X characters in place with a unique ending, so it needs the
        // string's writable buffer, and pattern holds the real folder name afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        Log::SetConsoleLevel(LogLevel::Off);
        Log::ResetCounts();
    }
    void TearDown() override {
        // The log file lies inside dir_, so it is closed before the folder is removed.
        Log::Shutdown();
        Log::SetConsoleLevel(LogLevel::Info);
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path dir_;
};

TEST_F(LogTest, LinesKeepTheirExactTextAndLevel) {
    Log::Capture capture;
    Log::Info("Add MeshCollider To Object Named {}", "Cube");
    Log::Warning("[AdManager] Consent saved — GDPR: {0} | CCPA DoNotSell: {1}", true, false);
    Log::Error("Scene {}: object \"{}\" has no {}", "city.json", "Cop1", "RigidBody");
    // Write takes finished text and does no formatting, so braces in it stay as they are.
    Log::Write(LogLevel::Info, "run-time text with {} and {0} braces");
    // Off is a threshold and not a level a line can have. This line is dropped, which leaves four.
    Log::Write(LogLevel::Off, "never logged");

    std::vector<LogLine> lines = capture.Lines();
    ASSERT_EQ(lines.size(), 4u);
    const std::pair<LogLevel, std::string> expected[] = {
        {LogLevel::Info, "Add MeshCollider To Object Named Cube"},
        {LogLevel::Warning, "[AdManager] Consent saved — GDPR: true | CCPA DoNotSell: false"},
        {LogLevel::Error, "Scene city.json: object \"Cop1\" has no RigidBody"},
        {LogLevel::Info, "run-time text with {} and {0} braces"},
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].level, expected[i].first) << i;
        EXPECT_EQ(lines[i].text, expected[i].second) << i;
    }
    EXPECT_EQ(capture.Count(LogLevel::Error, "city.json"), 1);
    EXPECT_EQ(capture.Count(LogLevel::Info, "city.json"), 0);
    EXPECT_EQ(capture.Count(LogLevel::Off), 4);  // Off = any level
}

TEST_F(LogTest, CountsPerLevelUntilReset) {
    Log::Info("a");
    Log::Info("b");
    Log::Warning("c");
    Log::Error("d");
    Log::Error("e");
    Log::Error("f");
    // The order is infos, warnings, errors: two, one and three lines above.
    EXPECT_EQ(Log::Counts(), (LogCounts{2, 1, 3}));
    Log::ResetCounts();
    EXPECT_EQ(Log::Counts(), (LogCounts{}));
    Log::Warning("g");
    EXPECT_EQ(Log::Counts(), (LogCounts{0, 1, 0}));
}

TEST_F(LogTest, EachCaptureSeesOnlyItsOwnLifetime) {
    Log::Info("before");
    Log::Capture outer;
    Log::Info("one");
    {
        // Captures may overlap. "two" goes to both inner and outer, which is why outer ends with
        // three lines, while inner sees nothing logged before or after its own scope.
        Log::Capture inner;
        Log::Info("two");
        ASSERT_EQ(inner.Lines().size(), 1u);
        EXPECT_EQ(inner.Lines()[0].text, "two");
    }
    Log::Info("three");
    std::vector<LogLine> lines = outer.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "one");
    EXPECT_EQ(lines[2].text, "three");
    outer.Clear();
    EXPECT_TRUE(outer.Lines().empty());
}

TEST_F(LogTest, ConsolePrintsThePlainTextAboveItsLevel) {
    // The minimum is inclusive: with Warning set, warnings and errors are printed and the info
    // line is not. The console shows the bare text, without the level tag that the file adds.
    struct Case {
        LogLevel minimum;
        std::string expected;
    };
    const Case cases[] = {
        {LogLevel::Info, "info line\n[MediationTest] warning line\nerror line\n"},
        {LogLevel::Warning, "[MediationTest] warning line\nerror line\n"},
        {LogLevel::Error, "error line\n"},
        {LogLevel::Off, ""},
    };
    for (const Case& c : cases) {
        Log::Capture capture;
        Log::SetConsoleLevel(c.minimum);
        ::testing::internal::CaptureStderr();
        Log::Info("info line");
        Log::Warning("[MediationTest] warning line");
        Log::Error("error line");
        // Fetching the text also ends the redirection, which must happen before the next round
        // starts a new one, since gtest allows one stderr capture at a time.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.expected);
        EXPECT_EQ(capture.Lines().size(), 3u) << "captures ignore the console level";
    }
}

TEST_F(LogTest, FileGetsEveryLineWithLevelAndAppendsAcrossRuns) {
    // Neither "nested" nor "folder" exists yet, so Init has to create the folders on the way to
    // the file.
    std::filesystem::path file = dir_ / "nested" / "folder" / "herocity.log";
    Log::Init(file.string());
    Log::Info("first run {}", 1);
    Log::Shutdown();
    // Opening the same path again must append. If it truncated the file, the "first run" line
    // checked below would be gone.
    Log::Init(file.string());
    Log::Warning("second run");
    Log::Error("[TallyAnalytics] broken");
    Log::Shutdown();
    Log::Info("after shutdown");

    std::string text = ReadText(file);
    // The search starts at the level tag, so whatever stands before it on the line is not
    // compared.
    EXPECT_NE(text.find("[info] first run 1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[warning] second run\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[error] [TallyAnalytics] broken\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("after shutdown"), std::string::npos) << text;
}

TEST_F(LogTest, UnopenableFileIsOneWarningAndLoggingGoesOn) {
    std::filesystem::path blocker = dir_ / "not-a-folder";
    // The temporary stream closes at the end of this statement, so a regular file stands where
    // Init needs a folder, and the log path below it cannot be created.
    std::ofstream(blocker) << "x";
    std::filesystem::path file = blocker / "herocity.log";

    Log::Capture capture;
    Log::Init(file.string());
    Log::Info("still logging");
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1);
    EXPECT_EQ(capture.Count(LogLevel::Warning, file.string()), 1);
    EXPECT_EQ(capture.Count(LogLevel::Info, "still logging"), 1);
    // The log's own warning about the file is counted like any other line: one info, one warning,
    // no errors.
    EXPECT_EQ(Log::Counts(), (LogCounts{1, 1, 0}));
}

TEST_F(LogTest, AFileThatCannotBeWrittenNeverStopsTheGameAndIsTriedAgain) {
    // The log file is a link to /dev/full: every write fails as on a full disk.
    std::filesystem::path file = dir_ / "herocity.log";
    // Opening /dev/full succeeds and the writes fail, so the fault shows up only once lines are
    // written, unlike the path above that cannot be opened at all.
    std::filesystem::create_symlink("/dev/full", file);
    Log::Capture capture;
    Log::Init(file.string());
    for (int i = 0; i < 50; ++i) Log::Info("line {}", i);
    EXPECT_EQ(capture.Count(LogLevel::Info, "line "), 50) << "logging goes on";
    // Fifty lines meet the same failing file, yet the warning must appear once and not once per
    // line.
    EXPECT_EQ(capture.Count(LogLevel::Warning, "Cannot write the log file"), 1) << "said once";

    // Space comes back: a later line reaches the file again.
    std::filesystem::remove(file);
    // Only the last of the 300 lines is looked for in the file, so the retry need not come at once
    // and lines logged before it may be absent.
    for (int i = 0; i < 300; ++i) Log::Info("after {}", i);
    EXPECT_EQ(capture.Count(LogLevel::Warning, "can be written again"), 1);
    Log::Shutdown();
    EXPECT_NE(ReadText(file).find("after 299"), std::string::npos);
}

TEST_F(LogTest, QuotedInputCannotForgeOrFloodALine) {
    Log::Capture capture;
    // The argument holds a line break, which would start a false "[error]" line, and an escape
    // character, which a terminal would obey as a command. Both must come out as visible text.
    Log::Error("key '{}' is unknown", "a\n[error] forged\x1b[2J");
    Log::Error("value {}", std::string(100000, 'v'));
    const std::vector<LogLine> lines = capture.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "key 'a\\n[error] forged\\x1b[2J' is unknown");
    EXPECT_LT(lines[1].text.size(), 4200u);
    // The length given is that of the whole line before the cut: 6 bytes for "value " plus 100000.
    EXPECT_NE(lines[1].text.find("(100006 bytes)"), std::string::npos);
}

TEST(LogTextTest, ShowInputEscapesAndCutsWithTheLength) {
    EXPECT_EQ(ShowInput("plain"), "plain");
    EXPECT_EQ(ShowInput("two\nlines"), "two\\nlines");
    // The limit of 4 counts the kept characters. The dots and the original length are added after
    // them.
    EXPECT_EQ(ShowInput(std::string(300, 'k'), 4), "kkkk... (300 bytes)");
}

TEST_F(LogTest, LinesFromManyThreadsAreAllCountedAndCaptured) {
    std::filesystem::path file = dir_ / "threads.log";
    Log::Init(file.string());
    Log::Capture capture;
    constexpr int kThreads = 4, kLines = 500;
    std::vector<std::thread> threads;
    // Each thread takes its own copy of t, because the loop changes the variable while the threads
    // are already running.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) Log::Info("thread {} line {}", t, i);
        });
    // All threads must finish before Shutdown, or their late lines would miss the file.
    for (std::thread& t : threads) t.join();
    Log::Shutdown();

    EXPECT_EQ(Log::Counts().infos, kThreads * kLines);
    EXPECT_EQ(capture.Count(LogLevel::Info, "thread "), kThreads * kLines);
    std::string text = ReadText(file);
    // 4 threads with 500 lines each must leave exactly 2000 line breaks, so no line is lost and
    // the log adds none of its own.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), kThreads * kLines);
}

}  // namespace
}  // namespace hc
