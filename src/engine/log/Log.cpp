/*
 * Sends each log line either to a list the current thread has set aside or to stderr and the
 * registered captures. The stderr settings and the capture list are shared by the whole process,
 * while the deferral is held per thread. Captures and deferrals take effect in their constructors
 * and end in their destructors.
 */
#include "engine/log/Log.h"

#include <algorithm>
#include <cstdio>

namespace engine {
namespace {

struct LogState {
    std::vector<LogCapture*> captures;
    LogLevel stderrLevel = LogLevel::Info;
    bool stderrEnabled = true;
};

// Built on first use, so a line logged during static initialisation still finds its state ready.
LogState& State() {
    static LogState state;
    return state;
}

thread_local std::vector<LogLine>* tDeferred = nullptr;

}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

void Log::Write(LogLevel level, std::string_view text) {
    // Comes before the stderr level check, so a deferred list receives lines of every level.
    if (tDeferred != nullptr) {
        tDeferred->push_back({level, std::string(text)});
        return;
    }
    LogState& state = State();
    if (state.stderrEnabled && level >= state.stderrLevel) {
        // A string_view need not end in a zero, so the length is passed as the precision.
        std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(text.size()),
                     text.data());
    }
    for (LogCapture* capture : state.captures) {
        capture->lines_.push_back({level, std::string(text)});
    }
}

void Log::SetStderrLevel(LogLevel level) {
    State().stderrLevel = level;
}
void Log::SetStderrEnabled(bool enabled) {
    State().stderrEnabled = enabled;
}

// Keeping the previous sink lets deferrals nest: the inner one takes the lines until it ends, then
// the outer one resumes. They must end in reverse order, on the thread that made them.
LogDeferral::LogDeferral(std::vector<LogLine>& sink) : previous_(tDeferred) {
    tDeferred = &sink;
}

LogDeferral::~LogDeferral() {
    tDeferred = previous_;
}

LogCapture::LogCapture() {
    State().captures.push_back(this);
}

LogCapture::~LogCapture() {
    auto& captures = State().captures;
    captures.erase(std::remove(captures.begin(), captures.end(), this), captures.end());
}

std::vector<LogLine> LogCapture::Take() {
    // The swap leaves the capture empty but still registered, so later lines start a new list.
    std::vector<LogLine> out;
    out.swap(lines_);
    return out;
}

bool LogCapture::Contains(std::string_view fragment) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) {
        return l.text.find(fragment) != std::string::npos;
    });
}

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) {
        return l.level == level && l.text.find(fragment) != std::string::npos;
    });
}

int LogCapture::Count(LogLevel level) const {
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
                                          [&](const LogLine& l) { return l.level == level; }));
}

}  // namespace engine
