#pragma once
// The outside reporting services the game talks to: an analytics client (progression, design and
// business events) and an attribution client (events named by a token text). The game only calls
// them; nothing comes back, and no report is retried or stored by the caller.
//
// The installed clients are process-wide. Until the program installs real ones, reports go to a
// client that drops them. The real clients here append each report as one JSON line to a report
// file:
//   {"time":12.5,"client":"analytics","kind":"progression","fields":{"status":"Start","progression":"007"}}
// "time" is the unscaled frame time in seconds (deterministic in the headless loop). The keys or
// tokens a client is configured with are settings: they are held by the client and never logged
// or written into a report.
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

enum class ProgressionStatus { Start, Complete, Fail };
std::string_view ProgressionStatusName(ProgressionStatus status);

class AnalyticsClient {
  public:
    virtual ~AnalyticsClient() = default;
    virtual void Initialize() = 0;
    virtual void AddProgressionEvent(ProgressionStatus status, const std::string& progression) = 0;
    virtual void AddDesignEvent(const std::string& eventName) = 0;
    virtual void AddDesignEvent(const std::string& eventName, float value) = 0;
    virtual void AddBusinessEvent(const std::string& currency, int amount,
                                  const std::string& itemType, const std::string& itemId,
                                  const std::string& cartType) = 0;
};

// An attribution event is made from its token, then tracked.
class AttributionEvent {
  public:
    explicit AttributionEvent(std::string token) : m_Token(std::move(token)) {}
    const std::string& Token() const { return m_Token; }

  private:
    std::string m_Token;
};

class AttributionClient {
  public:
    virtual ~AttributionClient() = default;
    virtual void TrackEvent(const AttributionEvent& event) = 0;
};

class ReportingServices {
  public:
    // The installed clients; a dropping client while none is installed.
    static AnalyticsClient& Analytics();
    static AttributionClient& Attribution();
    // Null restores the dropping client. Both return to it on a static-state reset.
    static void SetAnalytics(std::shared_ptr<AnalyticsClient> client);
    static void SetAttribution(std::shared_ptr<AttributionClient> client);
};

// What a client is configured with. Secret: never logged, never written into a report.
struct ReportClientSettings {
    std::string key;
    std::string secret;
};

// One report's fields, in the order they are written.
using ReportValue = std::variant<std::string, int, float>;
using ReportFields = std::vector<std::pair<std::string, ReportValue>>;

// An append-only file of JSON lines, one a report. Each line is written whole or not at all: a
// write that stops part-way (a full disk) is cut back to where the line began. A file that cannot
// be opened or written is logged once per cause and the report is dropped (a report is never
// worth stopping the game for).
class ReportFile {
  public:
    explicit ReportFile(std::filesystem::path path);
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;

    const std::filesystem::path& Path() const { return m_Path; }
    void Append(std::string_view client, std::string_view kind, const ReportFields& fields);
    // Reports written so far by this object.
    int Written() const { return m_Written; }

  private:
    // Appends the line; the error, or empty.
    std::string AppendLine(std::string_view line);

    std::filesystem::path m_Path;
    std::string m_LastError;
    int m_Written = 0;
};

class FileAnalyticsClient : public AnalyticsClient {
  public:
    FileAnalyticsClient(std::shared_ptr<ReportFile> file, ReportClientSettings settings = {});
    void Initialize() override;
    void AddProgressionEvent(ProgressionStatus status, const std::string& progression) override;
    void AddDesignEvent(const std::string& eventName) override;
    void AddDesignEvent(const std::string& eventName, float value) override;
    void AddBusinessEvent(const std::string& currency, int amount, const std::string& itemType,
                          const std::string& itemId, const std::string& cartType) override;
    bool Initialized() const { return m_Initialized; }

  private:
    std::shared_ptr<ReportFile> m_File;
    ReportClientSettings m_Settings;
    bool m_Initialized = false;
};

class FileAttributionClient : public AttributionClient {
  public:
    FileAttributionClient(std::shared_ptr<ReportFile> file, ReportClientSettings settings = {});
    void TrackEvent(const AttributionEvent& event) override;

  private:
    std::shared_ptr<ReportFile> m_File;
    ReportClientSettings m_Settings;
};

}  // namespace engine
