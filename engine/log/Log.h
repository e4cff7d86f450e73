#pragma once
// The engine's logger: one process-wide instance (a documented singleton) that writes every line to
// the console (stderr) and to a log file. Lines are written exactly as given; the file adds a time
// stamp and the level in front. Safe to call from any thread.
#include <spdlog/fmt/fmt.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hc {

// Severity of a line. `Off` is only a threshold for SetConsoleLevel (nothing is logged at it).
enum class LogLevel { Info, Warning, Error, Off };

// Lines per level since start or since the last Log::ResetCounts().
struct LogCounts {
    int infos = 0;
    int warnings = 0;
    int errors = 0;
    bool operator==(const LogCounts&) const = default;
};

// One line as seen by a Log::Capture.
struct LogLine {
    LogLevel level = LogLevel::Info;
    std::string text;
};

class Log {
  public:
    // Opens `logFilePath` (created with its folders, appended to) as the log file; an empty path
    // logs to the console only. May be called again to switch files. A file that cannot be opened
    // is one warning on the console and logging goes on without a file. Logging before Init goes
    // to the console only. The game passes hc::DefaultLogFile() (engine/store/DataDir.h).
    static void Init(const std::string& logFilePath);
    // Flushes and closes the log file; console logging goes on.
    static void Shutdown();

    // fmt-style formatted lines: Log::Info("Spawned {} cars", n).
    template <typename... Args>
    static void Info(fmt::format_string<Args...> format, Args&&... args) {
        Write(LogLevel::Info, fmt::format(format, std::forward<Args>(args)...));
    }
    template <typename... Args>
    static void Warning(fmt::format_string<Args...> format, Args&&... args) {
        Write(LogLevel::Warning, fmt::format(format, std::forward<Args>(args)...));
    }
    template <typename... Args>
    static void Error(fmt::format_string<Args...> format, Args&&... args) {
        Write(LogLevel::Error, fmt::format(format, std::forward<Args>(args)...));
    }
    // Writes `text` verbatim (no formatting: braces in run-time text are kept as they are).
    static void Write(LogLevel level, std::string_view text);

    // Lines below `minimum` are not printed on the console (file and captures still get them).
    // Default: Info (everything). LogLevel::Off silences the console.
    static void SetConsoleLevel(LogLevel minimum);
    static LogCounts Counts();
    static void ResetCounts();

    // Records every line logged while it is alive (from any thread), whatever the console level.
    // Several captures may be alive at once; each sees the lines logged during its own lifetime.
    class Capture {
      public:
        Capture();
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;

        // A copy of the lines recorded so far, in order.
        std::vector<LogLine> Lines() const;
        // Lines of `level` (all levels for LogLevel::Off) whose text contains `needle`.
        int Count(LogLevel level, std::string_view needle = {}) const;
        void Clear();

      private:
        friend class Log;
        std::vector<LogLine> lines_;  // guarded by the logger's mutex
    };
};

}  // namespace hc
