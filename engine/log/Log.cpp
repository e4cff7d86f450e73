#include "engine/log/Log.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include "engine/log/LogText.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

namespace hc {
namespace {

spdlog::level::level_enum ToSpd(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return spdlog::level::info;
        case LogLevel::Warning:
            return spdlog::level::warn;
        case LogLevel::Error:
            return spdlog::level::err;
        case LogLevel::Off:
            break;
    }
    return spdlog::level::off;
}

// The logger's whole state; the one instance lives for the whole process.
struct LogState {
    std::mutex mutex;
    std::shared_ptr<spdlog::sinks::stderr_color_sink_mt> console;
    std::shared_ptr<spdlog::sinks::basic_file_sink_mt> file;
    // Set while the log file cannot be written: its path, and when to try it again.
    std::string brokenFile;
    int linesUntilRetry = 0;
    std::chrono::steady_clock::time_point retryAt;
    std::vector<Log::Capture*> captures;
    std::atomic<int> infos{0}, warnings{0}, errors{0};

    LogState() : console(std::make_shared<spdlog::sinks::stderr_color_sink_mt>()) {
        // The console shows the text alone: tools and testers match whole lines.
        console->set_pattern("%^%v%$");
        console->set_level(spdlog::level::info);
    }
};

LogState& State() {
    static LogState* state = new LogState();  // never destroyed: logging works during exit
    return *state;
}

// A broken log file is tried again after this many lines or this long, whichever comes first.
constexpr int kRetryAfterLines = 200;
constexpr auto kRetryAfter = std::chrono::seconds(10);

std::shared_ptr<spdlog::sinks::basic_file_sink_mt> OpenFile(const std::string& path) {
    auto file = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, false);
    file->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
    return file;
}

// A log file that stops taking lines (a full disk, /dev/full) must never take the game down:
// the console goes on, the fault is said once, and the file is tried again now and then.
// Returns a line about the file to log as well (its fault, or its return), else "".
std::string WriteFile(LogState& s, const spdlog::details::log_msg& msg) {
    if (!s.file && !s.brokenFile.empty() &&
        (--s.linesUntilRetry <= 0 || std::chrono::steady_clock::now() >= s.retryAt)) {
        try {
            s.file = OpenFile(s.brokenFile);
        } catch (const std::exception&) {
            s.file.reset();
        }
        s.linesUntilRetry = kRetryAfterLines;
        s.retryAt = std::chrono::steady_clock::now() + kRetryAfter;
    }
    if (!s.file) return "";
    try {
        s.file->log(msg);
        s.file->flush();  // a crash must not eat the lines that explain it
        if (!s.brokenFile.empty()) {
            s.brokenFile.clear();
            return "The log file can be written again";
        }
    } catch (const std::exception& e) {
        const bool first = s.brokenFile.empty();
        s.brokenFile = s.file->filename();
        s.file.reset();
        s.linesUntilRetry = kRetryAfterLines;
        s.retryAt = std::chrono::steady_clock::now() + kRetryAfter;
        if (first)
            return "Cannot write the log file " + EscapeForLog(s.brokenFile) + ": " +
                   EscapeForLog(e.what()) +
                   "; logging to the console only and trying the file again later";
    }
    return "";
}

// Lines quote file contents and addresses: control characters would forge extra lines and a
// huge value a huge line. Printable text, including UTF-8, passes unchanged.
constexpr std::size_t kMaxLineBytes = 4096;

bool NeedsCleaning(std::string_view text) {
    if (text.size() > kMaxLineBytes) return true;
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

std::string Clean(std::string_view text) {
    std::string out;
    std::string_view head = text.substr(0, kMaxLineBytes);
    for (unsigned char c : head) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (c < 0x20 || c == 0x7f)
            out += fmt::format("\\x{:02x}", c);
        else
            out += static_cast<char>(c);
    }
    if (text.size() > kMaxLineBytes) out += fmt::format("... ({} bytes)", text.size());
    return out;
}

void ToConsole(LogState& s, const spdlog::details::log_msg& msg) {
    try {
        if (s.console->should_log(msg.level)) s.console->log(msg);
    } catch (const std::exception&) {
        // A closed or full stderr: nothing left to tell.
    }
}

// Writes one line; returns the warning about the log file itself that goes with it, if any.
std::string Emit(LogState& s, spdlog::level::level_enum lvl, std::string_view text) {
    spdlog::details::log_msg msg(spdlog::source_loc{}, "", lvl,
                                 spdlog::string_view_t(text.data(), text.size()));
    ToConsole(s, msg);
    std::string notice = WriteFile(s, msg);
    if (!notice.empty()) {
        spdlog::details::log_msg n(spdlog::source_loc{}, "", spdlog::level::warn,
                                   spdlog::string_view_t(notice.data(), notice.size()));
        ToConsole(s, n);
    }
    return notice;
}

}  // namespace

void Log::Init(const std::string& logFilePath) {
    LogState& s = State();
    std::shared_ptr<spdlog::sinks::basic_file_sink_mt> file;
    std::string failure;
    if (!logFilePath.empty()) {
        try {
            file = OpenFile(logFilePath);
        } catch (const std::exception& e) {
            failure = e.what();
            file.reset();
        }
    }
    {
        std::lock_guard lock(s.mutex);
        try {
            if (s.file) s.file->flush();
        } catch (const std::exception&) {
        }
        s.file = file;
        s.brokenFile.clear();
    }
    if (!failure.empty()) {
        // The file is gone by now, so this reaches the console (and captures) only.
        Write(LogLevel::Warning, "Cannot open log file " + logFilePath + ": " + failure +
                                     "; logging to the console only");
    }
}

void Log::Shutdown() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    try {
        if (s.file) s.file->flush();
    } catch (const std::exception&) {
    }
    s.file.reset();
    s.brokenFile.clear();
}

void Log::Write(LogLevel level, std::string_view text) {
    if (level == LogLevel::Off) return;
    LogState& s = State();
    switch (level) {
        case LogLevel::Info:
            s.infos++;
            break;
        case LogLevel::Warning:
            s.warnings++;
            break;
        case LogLevel::Error:
            s.errors++;
            break;
        case LogLevel::Off:
            break;
    }
    std::string cleaned;
    if (NeedsCleaning(text)) {
        cleaned = Clean(text);
        text = cleaned;
    }
    std::lock_guard lock(s.mutex);
    const std::string notice = Emit(s, ToSpd(level), text);
    for (Capture* c : s.captures) c->lines_.push_back({level, std::string(text)});
    if (!notice.empty()) {
        s.warnings++;
        for (Capture* c : s.captures) c->lines_.push_back({LogLevel::Warning, notice});
    }
}

void Log::SetConsoleLevel(LogLevel minimum) {
    State().console->set_level(ToSpd(minimum));
}

LogCounts Log::Counts() {
    LogState& s = State();
    return {s.infos.load(), s.warnings.load(), s.errors.load()};
}

void Log::ResetCounts() {
    LogState& s = State();
    s.infos = 0;
    s.warnings = 0;
    s.errors = 0;
}

Log::Capture::Capture() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.captures.push_back(this);
}

Log::Capture::~Capture() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.captures.erase(std::remove(s.captures.begin(), s.captures.end(), this), s.captures.end());
}

std::vector<LogLine> Log::Capture::Lines() const {
    std::lock_guard lock(State().mutex);
    return lines_;
}

int Log::Capture::Count(LogLevel level, std::string_view needle) const {
    std::lock_guard lock(State().mutex);
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) {
        return (level == LogLevel::Off || l.level == level) &&
               l.text.find(needle) != std::string::npos;
    }));
}

void Log::Capture::Clear() {
    std::lock_guard lock(State().mutex);
    lines_.clear();
}

}  // namespace hc
