// Information, warning and error messages through spdlog's default logger, and a capture that tests read.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

namespace engine {

enum class LogLevel { Information, Warning, Error };

struct LogMessage {
    LogLevel level;
    std::string text;
};

namespace Log {
template <class... Args>
void Info(spdlog::format_string_t<Args...> format, Args&&... args) {
    spdlog::info(format, std::forward<Args>(args)...);
}
template <class... Args>
void Warning(spdlog::format_string_t<Args...> format, Args&&... args) {
    spdlog::warn(format, std::forward<Args>(args)...);
}
template <class... Args>
void Error(spdlog::format_string_t<Args...> format, Args&&... args) {
    spdlog::error(format, std::forward<Args>(args)...);
}
inline void Info(const std::string& text) { spdlog::info("{}", text); }
inline void Warning(const std::string& text) { spdlog::warn("{}", text); }
inline void Error(const std::string& text) { spdlog::error("{}", text); }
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
    std::shared_ptr<State> m_state;
};

}  // namespace engine
