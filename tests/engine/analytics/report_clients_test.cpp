/*
 * Checks the file-backed analytics and attribution clients by reading back what they write.
 * Clients given the same shared report file add their lines to it in call order, and Written
 * counts them together. The fixture gives each test a fresh folder, and the log it inherits shows
 * the warnings raised. The last test narrows the process's file size limit to make a write fail
 * part-way.
 */
#include "engine/analytics/report_clients.h"

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <gtest/gtest.h>

#include "tests/engine/engine_test_fixture.h"

namespace {

using engine::FileAnalyticsClient;
using engine::FileAttributionClient;
using engine::ProgressionStatus;
using engine::ReportFile;

class ReportClientsTest : public engine_test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The process id and test name keep test processes running side by side out of each
        // other's folders.
        m_Dir = std::filesystem::temp_directory_path() /
                ("kelm-reports-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A leftover folder of the same name, say from a run that ended before TearDown, would add
        // old lines to the results.
        std::filesystem::remove_all(m_Dir);
        std::filesystem::create_directories(m_Dir);
        m_File = std::make_shared<ReportFile>(m_Dir / "reports.jsonl");
    }
    void TearDown() override {
        std::filesystem::remove_all(m_Dir);
        EngineTest::TearDown();
    }
    // Opens the file anew by its path, so a report counts only once it has left the writer's
    // buffers, with no closing or flushing by the test.
    std::vector<std::string> Lines() const {
        std::ifstream in(m_File->Path());
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    std::filesystem::path m_Dir;
    std::shared_ptr<ReportFile> m_File;
};

TEST_F(ReportClientsTest, EachReportIsOneJsonLineWithTimeClientKindAndFields) {
    FileAnalyticsClient analytics(m_File);
    FileAttributionClient attribution(m_File);
    Frames(5, 0.5f);  // unscaled time 2.5

    analytics.Initialize();
    attribution.TrackEvent(engine::AttributionEvent("Start 007"));
    analytics.AddProgressionEvent(ProgressionStatus::Start, "007");
    analytics.AddDesignEvent("OpenShop");
    analytics.AddDesignEvent("RestartLevel", 2.5f);
    // The quotes in the item id must come out escaped, or the line would stop being valid JSON.
    analytics.AddBusinessEvent("Coin", 0, "Weapon", "sword \"big\"", "-");

    EXPECT_EQ(
        Lines(),
        (std::vector<std::string>{
            R"({"time":2.5,"client":"analytics","kind":"initialize","fields":{}})",
            R"({"time":2.5,"client":"attribution","kind":"event","fields":{"token":"Start 007"}})",
            R"({"time":2.5,"client":"analytics","kind":"progression","fields":{"status":"Start","progression":"007"}})",
            R"({"time":2.5,"client":"analytics","kind":"design","fields":{"event":"OpenShop"}})",
            R"({"time":2.5,"client":"analytics","kind":"design","fields":{"event":"RestartLevel","value":2.5}})",
            R"({"time":2.5,"client":"analytics","kind":"business","fields":{"currency":"Coin","amount":0,"itemType":"Weapon","itemId":"sword \"big\"","cartType":"-"}})",
        }));
    EXPECT_EQ(m_File->Written(), 6);
    EXPECT_TRUE(analytics.Initialized());
}

TEST_F(ReportClientsTest, NonFiniteValuesStayValidJson) {
    FileAnalyticsClient analytics(m_File);
    analytics.AddDesignEvent("RestartLevel", std::numeric_limits<float>::quiet_NaN());
    analytics.AddDesignEvent("RestartLevel", std::numeric_limits<float>::infinity());
    EXPECT_EQ(
        Lines(),
        (std::vector<std::string>{
            R"({"time":0,"client":"analytics","kind":"design","fields":{"event":"RestartLevel","value":"NaN"}})",
            R"({"time":0,"client":"analytics","kind":"design","fields":{"event":"RestartLevel","value":"Infinity"}})",
        }));
}

TEST_F(ReportClientsTest, SettingsNeverReachTheFileOrTheLog) {
    const engine::ReportClientSettings settings{"game-key-123", "secret-456"};
    FileAnalyticsClient analytics(m_File, settings);
    FileAttributionClient attribution(m_File, settings);
    analytics.Initialize();
    analytics.AddProgressionEvent(ProgressionStatus::Complete, "001");
    attribution.TrackEvent(engine::AttributionEvent("Complete 001"));

    std::ifstream in(m_File->Path());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("game-key-123"), std::string::npos);
    EXPECT_EQ(text.find("secret-456"), std::string::npos);
    for (const auto& entry : m_Log.Entries()) {
        EXPECT_EQ(entry.message.find("secret-456"), std::string::npos);
        EXPECT_EQ(entry.message.find("game-key-123"), std::string::npos);
    }
}

TEST_F(ReportClientsTest, AnUnwritableFileIsWarnedOnceAndReportsAreDropped) {
    // The test does not create the parent folder, so the file cannot be opened; two reports then
    // give one warning between them and no error.
    auto file = std::make_shared<ReportFile>(m_Dir / "missing-folder" / "reports.jsonl");
    FileAttributionClient attribution(file);
    attribution.TrackEvent(engine::AttributionEvent("Start 001"));
    attribution.TrackEvent(engine::AttributionEvent("Complete 001"));
    EXPECT_EQ(file->Written(), 0);
    EXPECT_EQ(m_Log.Count(engine::LogLevel::Warning), 1u);
    EXPECT_EQ(m_Log.Count(engine::LogLevel::Error), 0u);
}

TEST_F(ReportClientsTest, InstalledClientsAreProcessWideAndResetToDropping) {
    auto analytics = std::make_shared<FileAnalyticsClient>(m_File);
    engine::ReportingServices::SetAnalytics(analytics);
    engine::ReportingServices::Analytics().AddDesignEvent("OpenShop");
    EXPECT_EQ(m_File->Written(), 1);

    // The fixture still holds m_File after the reset, so a count that stays at 1 means that
    // neither later report reached it.
    engine::StaticState::ResetAll();
    engine::ReportingServices::Analytics().AddDesignEvent("OpenShop");
    engine::ReportingServices::Attribution().TrackEvent(engine::AttributionEvent("OpenShop"));
    EXPECT_EQ(m_File->Written(), 1);
}

// The report file may grow only so far, as on a nearly full disk: a write past the limit stops
// part-way and the next one fails (the signal such writes raise is ignored meanwhile).
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        // The default action of SIGXFSZ ends the process; with the signal ignored, the write
        // returns an error that the client can handle.
        m_Signal = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_Before);
        rlimit limit = m_Before;
        // Only the soft limit is lowered. An unprivileged process may raise it again up to the
        // hard limit, which the destructor relies on.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_Before);
        // The handler is put back after the old limit, so no write can meet the lowered limit with
        // the signal's default action in force.
        std::signal(SIGXFSZ, m_Signal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit m_Before{};
    void (*m_Signal)(int) = SIG_DFL;
};

TEST_F(ReportClientsTest, AReportThatDoesNotFitLeavesNoPieceOfItsLine) {
    FileAttributionClient attribution(m_File);
    attribution.TrackEvent(engine::AttributionEvent("Start 001"));
    const auto size = std::filesystem::file_size(m_File->Path());
    {
        FileSizeLimit full(size + 10);
        attribution.TrackEvent(engine::AttributionEvent("Complete 001"));  // 10 bytes go in
        attribution.TrackEvent(engine::AttributionEvent("Failed 002"));    // none do
        // Checked inside the block, while the limit still holds: the 10 bytes must be cut off
        // again at once and not by a later successful write.
        EXPECT_EQ(std::filesystem::file_size(m_File->Path()), size);
    }
    // With the limit lifted, reports resume on a line of their own, and the count covers only the
    // two that fitted whole.
    attribution.TrackEvent(engine::AttributionEvent("Start 002"));
    EXPECT_EQ(
        Lines(),
        (std::vector<std::string>{
            R"({"time":0,"client":"attribution","kind":"event","fields":{"token":"Start 001"}})",
            R"({"time":0,"client":"attribution","kind":"event","fields":{"token":"Start 002"}})",
        }));
    EXPECT_EQ(m_File->Written(), 2);
    ASSERT_EQ(m_Log.Count(engine::LogLevel::Warning), 1u);
    EXPECT_NE(m_Log.Messages(engine::LogLevel::Warning)[0].find("cannot write"), std::string::npos);
}

}  // namespace
