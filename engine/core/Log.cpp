/*
 * Passes finished messages to spdlog's default logger, and lets a LogCapture record them by
 * altering that logger's sink list while it lives. The capture saves the old list, installs a
 * CaptureSink that appends to the capture's own vector, and puts the list back on destruction. The
 * counting methods scan that vector.
 */
#include "engine/core/Log.h"

#include <mutex>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

namespace engine {

void Log::Write(LogLevel level, std::string_view text) {
    spdlog::level::level_enum spdlogLevel = level == LogLevel::Error     ? spdlog::level::err
                                            : level == LogLevel::Warning ? spdlog::level::warn
                                                                         : spdlog::level::info;
    // The length is passed explicitly, so the view need not end in a null. The text goes out as it
    // is, so braces left in it are not formatted again.
    spdlog::default_logger_raw()->log(spdlogLevel, spdlog::string_view_t(text.data(), text.size()));
}

struct LogCapture::State {
    std::mutex mutex;
    std::vector<LogMessage> messages;
    std::vector<spdlog::sink_ptr> previousSinks;
    spdlog::sink_ptr sink;
};

namespace {
// base_sink holds its mutex around sink_it_, so appends from several threads come one at a time.
class CaptureSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    explicit CaptureSink(LogCapture* owner, std::vector<LogMessage>* messages) : m_Messages(messages) { (void)owner; }

protected:
    void sink_it_(const spdlog::details::log_msg& message) override {
        LogLevel level = message.level >= spdlog::level::err ? LogLevel::Error
                         : message.level == spdlog::level::warn ? LogLevel::Warning
                                                               : LogLevel::Information;
        // The payload is a view that lasts just for this call, hence the copy.
        m_Messages->push_back({level, std::string(message.payload.data(), message.payload.size())});
    }
    void flush_() override {}

private:
    std::vector<LogMessage>* m_Messages;
};
}  // namespace

LogCapture::LogCapture(bool echo) : m_State(std::make_shared<State>()) {
    auto logger = spdlog::default_logger();
    m_State->previousSinks = logger->sinks();
    m_State->sink = std::make_shared<CaptureSink>(this, &m_State->messages);
    if (!echo) logger->sinks().clear();
    logger->sinks().push_back(m_State->sink);
}

// Runs before m_State is released, so the logger drops the sink while the vector it points to
// still exists. Nested captures must end in reverse order, or the inner one would put back the
// outer one's sink.
LogCapture::~LogCapture() { spdlog::default_logger()->sinks() = m_State->previousSinks; }

const std::vector<LogMessage>& LogCapture::messages() const { return m_State->messages; }

int LogCapture::Count(const std::string& fragment, LogLevel level) const {
    int count = 0;
    for (const auto& message : m_State->messages)
        if (message.level == level && message.text.find(fragment) != std::string::npos) ++count;
    return count;
}

int LogCapture::Count(const std::string& fragment) const {
    int count = 0;
    for (const auto& message : m_State->messages)
        if (message.text.find(fragment) != std::string::npos) ++count;
    return count;
}

int LogCapture::CountLevel(LogLevel level) const {
    int count = 0;
    for (const auto& message : m_State->messages)
        if (message.level == level) ++count;
    return count;
}

void LogCapture::Clear() { m_State->messages.clear(); }

}  // namespace engine
