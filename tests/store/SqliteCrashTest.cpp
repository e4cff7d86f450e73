// A writer killed with SIGKILL in the middle of its frames loses no committed frame and leaves
// an intact file behind.
#include "engine/log/Log.h"
#include "engine/store/SqliteSettingsStore.h"
#include "tests/store/SqliteTestUtil.h"
#include "tests/store/TempFolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace hc {
namespace {

constexpr int kFillers = 30;

// Child: commits frame after frame, reporting each committed frame number on `out`, until killed.
[[noreturn]] void WriteFramesForever(const std::filesystem::path& file, int out) {
    Log::SetConsoleLevel(LogLevel::Off);
    SqliteSettingsStore store(file);
    for (int frame = 1;; ++frame) {
        store.SetInt("Frame", frame);
        // Enough keys that a frame spans several pages, so the kill can land inside a commit.
        for (int k = 0; k < kFillers; ++k)
            store.SetInt("Filler" + std::to_string(k) + std::string(100, 'x'), frame * 1000 + k);
        if (frame % 7 == 0)
            store.DeleteKey("Odd");
        else
            store.SetInt("Odd", frame);
        store.EndFrame();
        if (write(out, &frame, sizeof frame) != sizeof frame) _exit(0);
    }
}

TEST(SqliteCrashTest, KilledWriterKeepsEveryCommittedFrame) {
    test::TempFolder folder;
    const std::filesystem::path file = folder.path() / "settings.db";
    for (int round = 0; round < 10; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            WriteFramesForever(file, fds[1]);
        }
        close(fds[1]);
        // Wait for a number of commits that differs per round, then kill mid-stream.
        int reported = 0, frame = 0;
        while (reported < 20 + round * 7 && read(fds[0], &frame, sizeof frame) == sizeof frame)
            reported = frame;
        ASSERT_EQ(kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "round " << round;

        EXPECT_EQ(test::IntegrityCheck(file), "ok") << "round " << round;
        Log::Capture capture;
        SqliteSettingsStore store(file);
        EXPECT_EQ(capture.Count(LogLevel::Warning), 0) << "round " << round;
        EXPECT_TRUE(store.persistent());
        const int saved = store.GetInt("Frame");
        EXPECT_GE(saved, reported) << "a frame reported as committed was lost";
        // Every key comes from the same frame: commits are all or nothing.
        for (int k = 0; k < kFillers; ++k)
            EXPECT_EQ(store.GetInt("Filler" + std::to_string(k) + std::string(100, 'x')),
                      saved * 1000 + k);
        EXPECT_EQ(store.HasKey("Odd"), saved % 7 != 0);
        if (saved % 7 != 0) {
            EXPECT_EQ(store.GetInt("Odd"), saved);
        }
        store.DeleteAll();  // the next round starts over
    }
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".damaged-1"));
}

}  // namespace
}  // namespace hc
