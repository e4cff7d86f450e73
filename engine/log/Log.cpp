#include "engine/log/Log.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <algorithm>
#include <atomic>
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

void Emit(LogState& s, spdlog::level::level_enum lvl, std::string_view text) {
    spdlog::details::log_msg msg(spdlog::source_loc{}, "", lvl,
                                 spdlog::string_view_t(text.data(), text.size()));
    if (s.console->should_log(lvl)) s.console->log(msg);
    if (s.file) {
        s.file->log(msg);
        s.file->flush();  // a crash must not eat the lines that explain it
    }
}

}  // namespace

void Log::Init(const std::string& logFilePath) {
    LogState& s = State();
    std::shared_ptr<spdlog::sinks::basic_file_sink_mt> file;
    std::string failure;
    if (!logFilePath.empty()) {
        try {
            file = std::make_shared<spdlog::sinks::basic_file_sink_mt>(logFilePath, false);
            file->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
        } catch (const std::exception& e) {
            failure = e.what();
            file.reset();
        }
    }
    {
        std::lock_guard lock(s.mutex);
        if (s.file) s.file->flush();
        s.file = file;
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
    if (s.file) s.file->flush();
    s.file.reset();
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
    std::lock_guard lock(s.mutex);
    Emit(s, ToSpd(level), text);
    for (Capture* c : s.captures) c->lines_.push_back({level, std::string(text)});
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
