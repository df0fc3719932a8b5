#pragma once
// The engine log: entries at info, warning, error and exception level, each with an optional
// context object. Entries go to the installed sink (standard error by default); tests install a
// capturing sink.
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"

namespace engine {

enum class LogLevel { Info, Warning, Error, Exception };

struct LogEntry {
    LogLevel level;
    std::string message;
    Ref<Object> context;      // absent when the entry has none, or once the object is gone
    bool hasContext = false;  // whether the entry was written with a context object
};

class LogSink {
  public:
    virtual ~LogSink() = default;
    virtual void Write(const LogEntry& entry) = 0;
};

class Log {
  public:
    static void Info(std::string_view message, const Object* context = nullptr);
    static void Warning(std::string_view message, const Object* context = nullptr);
    static void Error(std::string_view message, const Object* context = nullptr);
    // Writes the failure's text form at exception level.
    static void Exception(const std::exception& failure, const Object* context = nullptr);
    static void Write(LogLevel level, std::string_view message, const Object* context);

    // Installs a sink and returns the previous one; null restores the standard-error sink.
    static LogSink* SetSink(LogSink* sink);
};

std::string_view LogLevelName(LogLevel level);

// Collects entries while alive, then restores the previous sink.
class CapturingLogSink : public LogSink {
  public:
    CapturingLogSink();
    ~CapturingLogSink() override;
    CapturingLogSink(const CapturingLogSink&) = delete;
    CapturingLogSink& operator=(const CapturingLogSink&) = delete;

    void Write(const LogEntry& entry) override;
    const std::vector<LogEntry>& Entries() const { return m_Entries; }
    void Clear() { m_Entries.clear(); }
    // Entries at the given level, and their messages.
    std::vector<std::string> Messages(LogLevel level) const;
    size_t Count(LogLevel level) const;
    // Also pass entries on to the previous sink.
    void SetEcho(bool echo) { m_Echo = echo; }

  private:
    std::vector<LogEntry> m_Entries;
    LogSink* m_Previous;
    bool m_Echo = false;
};

}  // namespace engine
