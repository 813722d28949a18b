#pragma once
// The engine log: information, warning and error lines to stderr and to any capture sinks.
// Texts use positional placeholders ("{0}"), formatted with fmt.
#include <fmt/format.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

const char* LogLevelName(LogLevel level);

struct LogLine {
    LogLevel level;
    std::string text;
};

namespace Log {

void Write(LogLevel level, std::string_view text);

// Lines below this level are not echoed to stderr (sinks still get every line).
void SetStderrLevel(LogLevel level);
void SetStderrEnabled(bool enabled);

template <typename... Args>
void Info(fmt::format_string<Args...> format, Args&&... args) {
    Write(LogLevel::Info, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void Warning(fmt::format_string<Args...> format, Args&&... args) {
    Write(LogLevel::Warning, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void Error(fmt::format_string<Args...> format, Args&&... args) {
    Write(LogLevel::Error, fmt::format(format, std::forward<Args>(args)...));
}

}  // namespace Log

// Collects every line written while it lives; tests read what the game logged.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return lines_; }
    std::vector<LogLine> Take();
    void Clear() { lines_.clear(); }
    bool Contains(std::string_view fragment) const;
    bool Contains(LogLevel level, std::string_view fragment) const;
    int Count(LogLevel level) const;

  private:
    friend void Log::Write(LogLevel, std::string_view);
    std::vector<LogLine> lines_;
};

// While it lives, lines this thread writes are kept in `sink` instead of being written; a worker
// thread uses it so that its lines reach stderr and the captures from the thread that owns them.
class LogDeferral {
  public:
    explicit LogDeferral(std::vector<LogLine>& sink);
    ~LogDeferral();
    LogDeferral(const LogDeferral&) = delete;
    LogDeferral& operator=(const LogDeferral&) = delete;

  private:
    std::vector<LogLine>* previous_;
};

}  // namespace engine
