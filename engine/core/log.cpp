/*
 * Turns each log call into one LogEntry and passes it to the installed sink. The level helpers go
 * through Log::Write, which attaches a live context as a weak handle. The sink pointer is shared
 * by the whole program and not owned, so a sink must outlive its installation. Capturing sinks
 * install themselves on construction and restore the previous one on destruction, so nested
 * captures have to end in reverse order.
 */
#include "engine/core/log.h"

#include <cstdio>

#include "engine/core/exceptions.h"

namespace engine {
namespace {
class StandardErrorSink : public LogSink {
  public:
    void Write(const LogEntry& entry) override {
        // The line is built whole and sent in one fwrite, for example "Warning: low [Door
        // (Game.Door)]".
        std::string line = std::string(LogLevelName(entry.level)) + ": " + entry.message;
        if (const Object* context = entry.context.GetObject())
            line += " [" + context->ToString() + "]";
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
};

StandardErrorSink g_StandardError;
LogSink* g_Sink = &g_StandardError;
}  // namespace

std::string_view LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "Info";
        case LogLevel::Warning:
            return "Warning";
        case LogLevel::Error:
            return "Error";
        case LogLevel::Exception:
            return "Exception";
    }
    return "Unknown";
}

void Log::Write(LogLevel level, std::string_view message, const Object* context) {
    // hasContext is true even for a destroyed object, whose handle is then left absent.
    LogEntry entry{level, std::string(message), {}, context != nullptr};
    if (IsAlive(context))
        entry.context = Ref<Object>(const_cast<Object*>(context));
    g_Sink->Write(entry);
}

void Log::Info(std::string_view message, const Object* context) {
    Write(LogLevel::Info, message, context);
}
void Log::Warning(std::string_view message, const Object* context) {
    Write(LogLevel::Warning, message, context);
}
void Log::Error(std::string_view message, const Object* context) {
    Write(LogLevel::Error, message, context);
}
void Log::Exception(const std::exception& failure, const Object* context) {
    Write(LogLevel::Exception, ExceptionText(failure), context);
}

LogSink* Log::SetSink(LogSink* sink) {
    LogSink* previous = g_Sink;
    // g_Sink never becomes null, so Log::Write calls it unchecked.
    g_Sink = sink ? sink : &g_StandardError;
    return previous;
}

// m_Entries is declared before m_Previous, so it already exists when the sink is installed.
CapturingLogSink::CapturingLogSink() : m_Previous(Log::SetSink(this)) {}
CapturingLogSink::~CapturingLogSink() {
    Log::SetSink(m_Previous);
}

void CapturingLogSink::Write(const LogEntry& entry) {
    m_Entries.push_back(entry);
    if (m_Echo && m_Previous)
        m_Previous->Write(entry);
}

std::vector<std::string> CapturingLogSink::Messages(LogLevel level) const {
    std::vector<std::string> messages;
    for (const LogEntry& entry : m_Entries)
        if (entry.level == level)
            messages.push_back(entry.message);
    return messages;
}

size_t CapturingLogSink::Count(LogLevel level) const {
    size_t count = 0;
    for (const LogEntry& entry : m_Entries)
        count += entry.level == level;
    return count;
}

}  // namespace engine
