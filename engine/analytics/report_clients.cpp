/*
 * Routes each report to the installed client and, for the file clients, turns it into one line of
 * JSON at the end of a file. A caller gets a client from ReportingServices; the client translates
 * the call into a kind and a list of fields, ReportFile::Append builds the line, and AppendLine
 * makes the system calls. The installed clients live in two function-local statics that a
 * static-state reset empties. File clients given the same ReportFile share its write count and its
 * last error.
 */
#include "engine/analytics/report_clients.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/player_loop.h"
#include "engine/core/static_state.h"
#include "engine/core/text.h"

namespace engine {

namespace {

class DroppingAnalyticsClient : public AnalyticsClient {
  public:
    void Initialize() override {}
    void AddProgressionEvent(ProgressionStatus, const std::string&) override {}
    void AddDesignEvent(const std::string&) override {}
    void AddDesignEvent(const std::string&, float) override {}
    void AddBusinessEvent(const std::string&, int, const std::string&, const std::string&,
                          const std::string&) override {}
};

class DroppingAttributionClient : public AttributionClient {
  public:
    void TrackEvent(const AttributionEvent&) override {}
};

// Built on first use, so the reset callback and early callers cannot meet an unconstructed
// pointer. Returning a reference lets the setter and the reset replace the pointer in place.
std::shared_ptr<AnalyticsClient>& InstalledAnalytics() {
    static std::shared_ptr<AnalyticsClient> client;
    return client;
}

std::shared_ptr<AttributionClient>& InstalledAttribution() {
    static std::shared_ptr<AttributionClient> client;
    return client;
}

// Exists only so that Register runs during static initialisation. The callback drops this holder's
// share; a client also owned elsewhere lives on.
[[maybe_unused]] const bool kRegistered = StaticState::Register("engine.ReportingServices", [] {
    InstalledAnalytics().reset();
    InstalledAttribution().reset();
});

// The dump adds the quotes and escapes control characters, so a newline inside a text cannot split
// a report over two lines.
std::string JsonString(std::string_view text) {
    // Replacement of invalid UTF-8 keeps a bad item id from making the line unreadable.
    return nlohmann::json(std::string(text))
        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// JSON numbers cannot hold NaN or infinities; those are written as their text form in a string.
std::string JsonFloat(float value) {
    if (!std::isfinite(value))
        return JsonString(ToText(value));
    return ToText(value);
}

// The last get relies on float being the only type left: a new type in ReportValue without a
// branch here would throw std::bad_variant_access.
std::string JsonValue(const ReportValue& value) {
    if (const auto* text = std::get_if<std::string>(&value))
        return JsonString(*text);
    if (const auto* number = std::get_if<int>(&value))
        return ToText(*number);
    return JsonFloat(std::get<float>(value));
}

}  // namespace

std::string_view ProgressionStatusName(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Start:
            return "Start";
        case ProgressionStatus::Complete:
            return "Complete";
        case ProgressionStatus::Fail:
            return "Fail";
    }
    return "Unknown";
}

AnalyticsClient& ReportingServices::Analytics() {
    static DroppingAnalyticsClient dropping;
    auto& installed = InstalledAnalytics();
    // The reference lasts only while the client is owned. Installing another or resetting may
    // destroy it, so fetch it for each use instead of keeping it.
    return installed ? *installed : dropping;
}

AttributionClient& ReportingServices::Attribution() {
    static DroppingAttributionClient dropping;
    auto& installed = InstalledAttribution();
    return installed ? *installed : dropping;
}

void ReportingServices::SetAnalytics(std::shared_ptr<AnalyticsClient> client) {
    InstalledAnalytics() = std::move(client);
}

void ReportingServices::SetAttribution(std::shared_ptr<AttributionClient> client) {
    InstalledAttribution() = std::move(client);
}

ReportFile::ReportFile(std::filesystem::path path) : m_Path(std::move(path)) {}

// The file is opened and closed for each line, so one removed between reports is created again.
// Errors go back as text, leaving Append to decide whether to log them.
std::string ReportFile::AppendLine(std::string_view line) {
    int fd;
    do {
        fd = ::open(m_Path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return "cannot open the report file " + m_Path.string() + ": " + std::strerror(errno);
    std::string error;
    // A line that does not go in whole is cut back off, so the next report starts a line of its
    // own instead of being glued to a piece of this one.
    struct stat before {};
    // The size must be read before the first write, as it is the length to cut back to. Without it
    // nothing is written.
    if (::fstat(fd, &before) != 0) {
        error = "cannot examine the report file " + m_Path.string() + ": " + std::strerror(errno);
    } else {
        size_t written = 0;
        // A write may take fewer bytes than offered: if 60 of 100 go in, the next call starts at
        // offset 60 and offers 40.
        while (written < line.size()) {
            ssize_t count = ::write(fd, line.data() + written, line.size() - written);
            if (count < 0 && errno == EINTR)
                continue;
            // A count of 0 sets no errno, so EIO stands in for a stale value.
            if (count <= 0) {
                error = "cannot write to the report file " + m_Path.string() + ": " +
                        std::strerror(count < 0 ? errno : EIO);
                break;
            }
            written += static_cast<size_t>(count);
        }
        if (!error.empty() && written > 0 && ::ftruncate(fd, before.st_size) != 0)
            error += "; a part of the line is left in it";
    }
    // Closing can report a delayed write failure. An earlier error is kept, since it is the cause.
    if (::close(fd) != 0 && error.empty())
        error = "cannot write to the report file " + m_Path.string() + ": " + std::strerror(errno);
    return error;
}

void ReportFile::Append(std::string_view client, std::string_view kind,
                        const ReportFields& fields) {
    // Assembled by hand because a default nlohmann::json object would sort its keys, losing the
    // order of the fields.
    std::string line = "{\"time\":" + JsonFloat(Time::UnscaledTime()) +
                       ",\"client\":" + JsonString(client) + ",\"kind\":" + JsonString(kind) +
                       ",\"fields\":{";
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += ',';
        line += JsonString(fields[i].first) + ':' + JsonValue(fields[i].second);
    }
    line += "}}\n";

    const std::string error = AppendLine(line);
    if (!error.empty()) {
        // Only the previous failure is compared: failures A, A, B, A log three warnings.
        if (error != m_LastError)
            Log::Warning("Reports: " + error + "; reports are dropped.");
        m_LastError = error;
        return;
    }
    // After a success, the same failure is logged again if it returns.
    m_LastError.clear();
    ++m_Written;
}

FileAnalyticsClient::FileAnalyticsClient(std::shared_ptr<ReportFile> file,
                                         ReportClientSettings settings)
    : m_File(std::move(file)), m_Settings(std::move(settings)) {}

// The flag is set even without a file, and the other methods do not check it, so events sent
// before this call are written too.
void FileAnalyticsClient::Initialize() {
    m_Initialized = true;
    if (m_File)
        m_File->Append("analytics", "initialize", {});
}

void FileAnalyticsClient::AddProgressionEvent(ProgressionStatus status,
                                              const std::string& progression) {
    if (!m_File)
        return;
    // The name is converted explicitly because ReportValue holds a string and a string_view does
    // not convert to one implicitly.
    m_File->Append(
        "analytics", "progression",
        {{"status", std::string(ProgressionStatusName(status))}, {"progression", progression}});
}

void FileAnalyticsClient::AddDesignEvent(const std::string& eventName) {
    if (!m_File)
        return;
    m_File->Append("analytics", "design", {{"event", eventName}});
}

void FileAnalyticsClient::AddDesignEvent(const std::string& eventName, float value) {
    if (!m_File)
        return;
    m_File->Append("analytics", "design", {{"event", eventName}, {"value", value}});
}

void FileAnalyticsClient::AddBusinessEvent(const std::string& currency, int amount,
                                           const std::string& itemType, const std::string& itemId,
                                           const std::string& cartType) {
    if (!m_File)
        return;
    m_File->Append("analytics", "business",
                   {{"currency", currency},
                    {"amount", amount},
                    {"itemType", itemType},
                    {"itemId", itemId},
                    {"cartType", cartType}});
}

FileAttributionClient::FileAttributionClient(std::shared_ptr<ReportFile> file,
                                             ReportClientSettings settings)
    : m_File(std::move(file)), m_Settings(std::move(settings)) {}

void FileAttributionClient::TrackEvent(const AttributionEvent& event) {
    if (!m_File)
        return;
    m_File->Append("attribution", "event", {{"token", event.Token()}});
}

}  // namespace engine
