// Information, warning and error messages, formatted here with fmt (checked at compile time) and handed to
// spdlog's default logger in Log.cpp; a capture that tests read. spdlog stays out of every other file.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/core.h>

namespace engine {

enum class LogLevel { Information, Warning, Error };

struct LogMessage {
    LogLevel level;
    std::string text;
};

namespace Log {
// Hands a finished message to the logger.
void Write(LogLevel level, std::string_view text);

template <class... Args>
void Info(fmt::format_string<Args...> format, Args&&... args) {
    Write(LogLevel::Information, fmt::vformat(format, fmt::make_format_args(args...)));
}
template <class... Args>
void Warning(fmt::format_string<Args...> format, Args&&... args) {
    Write(LogLevel::Warning, fmt::vformat(format, fmt::make_format_args(args...)));
}
template <class... Args>
void Error(fmt::format_string<Args...> format, Args&&... args) {
    Write(LogLevel::Error, fmt::vformat(format, fmt::make_format_args(args...)));
}
inline void Info(const std::string& text) { Write(LogLevel::Information, text); }
inline void Warning(const std::string& text) { Write(LogLevel::Warning, text); }
inline void Error(const std::string& text) { Write(LogLevel::Error, text); }
}  // namespace Log

// While alive, records every message of the default logger (and, unless `echo`, keeps them off the console).
class LogCapture {
public:
    explicit LogCapture(bool echo = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogMessage>& messages() const;
    // Messages of this level (all levels when omitted) containing `fragment`.
    int Count(const std::string& fragment, LogLevel level) const;
    int Count(const std::string& fragment) const;
    int CountLevel(LogLevel level) const;
    bool Contains(const std::string& fragment) const { return Count(fragment) > 0; }
    void Clear();

private:
    struct State;
    std::shared_ptr<State> m_State;
};

}  // namespace engine
