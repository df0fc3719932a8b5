/*
 * Checks what the level reporter sends when level events are raised or its methods are called
 * directly, and what it writes to the log. Fake analytics and attribution clients turn calls into
 * text lines in one shared journal, which the tests compare with the expected lines. A typical
 * test builds a level list, builds a reporter on it, runs a frame so the reporter starts, clears
 * the journal, then raises events. The clearing matters because the start itself leaves a line
 * there.
 */
#include "game/level_run/analytics/verrit_game_analytics.h"

#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/analytics/report_clients.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/text.h"
#include "engine/data/preferences.h"
#include "tests/framework/foundation/resources/resource_test_support.h"

namespace {

using foundation_test::MakeResource;
using Kelm::Framework::AssetEvents::AssetEvent;
using Kelm::Framework::LevelManaging::InfiniteLevelList;
using Kelm::Framework::LevelManaging::LevelList;
using Kelm::Framework::PrimaryResourceSystem::UniqueID;
using Lines = std::vector<std::string>;

// Both clients in one journal, so the order across the two services shows.
struct ReportJournal {
    Lines lines;
};

// Writes each call as one line, with the service's name first and the arguments after it in
// parameter order. Both AddDesignEvent overloads share a prefix, so only a trailing number shows
// that the one with a value was called.
class RecordingAnalytics : public engine::AnalyticsClient {
  public:
    explicit RecordingAnalytics(std::shared_ptr<ReportJournal> journal) : m_Journal(journal) {}
    void Initialize() override { m_Journal->lines.push_back("analytics initialize"); }
    void AddProgressionEvent(engine::ProgressionStatus status, const std::string& name) override {
        m_Journal->lines.push_back(fmt::format("analytics progression {} {}",
                                               engine::ProgressionStatusName(status), name));
    }
    void AddDesignEvent(const std::string& name) override {
        m_Journal->lines.push_back("analytics design " + name);
    }
    void AddDesignEvent(const std::string& name, float value) override {
        // The number goes through engine::ToText, which drops a zero fraction: 2.5 is noted as
        // "2.5" and 3.0 as "3". Expected lines must use that form.
        m_Journal->lines.push_back("analytics design " + name + " " + engine::ToText(value));
    }
    void AddBusinessEvent(const std::string& currency, int amount, const std::string& itemType,
                          const std::string& itemId, const std::string& cartType) override {
        m_Journal->lines.push_back(fmt::format("analytics business {} {} {} {} {}", currency,
                                               amount, itemType, itemId, cartType));
    }

  private:
    // Shared ownership: when SetUp runs again and the fixture takes a new journal, a client from
    // the earlier round still has a valid one to write to, and its lines stay out of the new
    // journal.
    std::shared_ptr<ReportJournal> m_Journal;
};

class RecordingAttribution : public engine::AttributionClient {
  public:
    explicit RecordingAttribution(std::shared_ptr<ReportJournal> journal) : m_Journal(journal) {}
    void TrackEvent(const engine::AttributionEvent& event) override {
        m_Journal->lines.push_back("attribution " + event.Token());
    }

  private:
    std::shared_ptr<ReportJournal> m_Journal;
};

// Holds the journal and the three level events, and builds the reporter under test. The pointers
// are replaced whenever SetUp runs, so a test that calls it again must not keep copies from
// before.
class VerritGameAnalyticsTest : public foundation_test::ResourceTest {
  public:
    // Runs before each test and is also called inside the loops of two tests. It therefore makes
    // everything anew, clients and events included, and adds to nothing left from the round
    // before.
    void SetUp() override {
        ResourceTest::SetUp();
        m_Journal = std::make_shared<ReportJournal>();
        engine::ReportingServices::SetAnalytics(std::make_shared<RecordingAnalytics>(m_Journal));
        engine::ReportingServices::SetAttribution(
            std::make_shared<RecordingAttribution>(m_Journal));
        // The same name as the single entry in MakeLevels; the scene's body is empty because these
        // tests need none of its content.
        engine::SceneManager::RegisterScene("Level1", [] {});
        m_Start = engine::DataAsset::Create<AssetEvent<>>("LevelStart");
        m_Success = engine::DataAsset::Create<AssetEvent<>>("LevelSuccess");
        m_Lose = engine::DataAsset::Create<AssetEvent<>>("LevelLose");
    }

    // The counter counts from zero while reported levels count from one: a counter of 6 is
    // reported as "007", and 999 as "1000".
    InfiniteLevelList* MakeLevels(int counter) {
        auto* levels = MakeResource<LevelList>("Levels", [](LevelList& list) {
            list.levelNames = {"Level1"};
            list.m_Key = UniqueID("levels");
        });
        return MakeResource<InfiniteLevelList>("Infinite", [=](InfiniteLevelList& list) {
            list.m_Levels = levels;
            list.m_InfiniteLevelIndex.m_InitialValue = counter;
            list.m_Key = UniqueID("infinite");
        });
    }

    using EventField = engine::Ref<AssetEvent<>> VerritGameAnalytics::*;

    // With `unset`, that level event is left unset.
    VerritGameAnalytics* MakeReporter(InfiniteLevelList* levels, EventField unset = nullptr) {
        auto* object = engine::SceneObject::Create("Analytics");
        // The object stays inactive while the fields are filled, so the component is first enabled
        // at SetActive(true) below, with its events and level list already in place. Adding it to
        // an active object would enable it with empty fields.
        object->SetActive(false);
        auto* reporter = object->AddComponent<VerritGameAnalytics>();
        reporter->m_OnLevelStartEvent = m_Start;
        reporter->m_OnLevelSuccessEvent = m_Success;
        reporter->m_OnLevelLoseEvent = m_Lose;
        reporter->m_InfiniteLevelList = levels;
        // A null member pointer, the default, means that all three events stay set.
        if (unset != nullptr)
            reporter->*unset = nullptr;
        object->SetActive(true);
        return reporter;
    }

    std::shared_ptr<ReportJournal> m_Journal;
    AssetEvent<>* m_Start = nullptr;
    AssetEvent<>* m_Success = nullptr;
    AssetEvent<>* m_Lose = nullptr;
};

TEST_F(VerritGameAnalyticsTest, LevelNamesHaveAtLeastThreeDigits) {
    // Three digits is a minimum and not a limit, so 1000 keeps its four. The minus sign is not
    // counted as a digit: -7 gives "-007". The smallest int is written as a subtraction because
    // 2147483648 does not fit an int literal.
    const std::vector<std::pair<int, std::string>> cases = {{1, "001"},
                                                            {7, "007"},
                                                            {42, "042"},
                                                            {999, "999"},
                                                            {1000, "1000"},
                                                            {1234, "1234"},
                                                            {2147483647, "2147483647"},
                                                            {0, "000"},
                                                            {-7, "-007"},
                                                            {-2147483647 - 1, "-2147483648"}};
    for (const auto& [number, name] : cases)
        EXPECT_EQ(VerritGameAnalytics::LevelName(number), name) << number;
}

// Each level event is reported with the endless level number: the attribution event first, then
// the analytics event, then the log line.
TEST_F(VerritGameAnalyticsTest, LevelEventsAreReportedInOrderWithTheLevelName) {
    struct Case {
        int counter;
        // A pointer to the fixture's field and not to the asset, because SetUp replaces the assets
        // in every round. It is resolved only when the event is raised, and so finds the current
        // one.
        AssetEvent<>* VerritGameAnalyticsTest::*event;
        Lines reports;
        std::string log;
    };
    const std::vector<Case> cases = {
        {6,
         &VerritGameAnalyticsTest::m_Start,
         {"attribution Start 007", "analytics progression Start 007"},
         "[VerritGameAnalytics] OnStartLevel : 007"},
        {999,
         &VerritGameAnalyticsTest::m_Success,
         {"attribution Complete 1000", "analytics progression Complete 1000"},
         "[VerritGameAnalytics] OnLevelSuccessFinished : 1000"},
        {0,
         &VerritGameAnalyticsTest::m_Lose,
         {"attribution Failed 001", "analytics progression Fail 001"},
         "[VerritGameAnalytics] OnLevelFailedFinished : 001"},
    };
    for (const Case& c : cases) {
        engine::StaticState::ResetAll();  // a fresh singleton per case
        engine::ResetEngine();
        // Must come after the two resets and before MakeReporter, which copies the event pointers
        // made here into the reporter.
        SetUp();
        VerritGameAnalytics* reporter = MakeReporter(MakeLevels(c.counter));
        Frames(1, 0.1f);  // start initialises the analytics client
        m_Journal->lines.clear();
        // Drops what the set-up and the first frame logged, since the whole list of Info messages
        // is compared below.
        m_Log.Clear();

        (this->*c.event)->Invoke();
        EXPECT_EQ(m_Journal->lines, c.reports) << c.log;
        // The asset event's own line, then the report's.
        EXPECT_EQ(m_Log.Messages(engine::LogLevel::Info),
                  (Lines{"[Asset Event] Invoke => " + (this->*c.event)->Name(), c.log}));
        EXPECT_TRUE(engine::IsAlive(reporter));
    }
}

// Three frames run and still only one line is expected, so initialising belongs to the start and
// is not repeated per frame.
TEST_F(VerritGameAnalyticsTest, StartInitialisesTheAnalyticsClientOnce) {
    MakeReporter(MakeLevels(0));
    Frames(3, 0.1f);
    EXPECT_EQ(m_Journal->lines, Lines{"analytics initialize"});
}

TEST_F(VerritGameAnalyticsTest, DisabledReporterStopsListening) {
    VerritGameAnalytics* reporter = MakeReporter(MakeLevels(0));
    Frames(1, 0.1f);
    m_Journal->lines.clear();
    reporter->SetEnabled(false);
    m_Start->Invoke();
    m_Success->Invoke();
    m_Lose->Invoke();
    EXPECT_TRUE(m_Journal->lines.empty());
    // Exactly one pair of lines after enabling again shows that the listeners come back and are
    // not doubled.
    reporter->SetEnabled(true);
    m_Start->Invoke();
    EXPECT_EQ(m_Journal->lines,
              (Lines{"attribution Start 001", "analytics progression Start 001"}));
}

// These reports are called directly, without a level event. Each restart is reported anew with its
// own value, to attribution first and then to analytics.
TEST_F(VerritGameAnalyticsTest, ShopPurchaseAndRestartReports) {
    VerritGameAnalytics* reporter = MakeReporter(MakeLevels(0));
    Frames(1, 0.1f);
    m_Journal->lines.clear();
    m_Log.Clear();

    reporter->OnOpenShop();
    reporter->OnDoPurchase("Sword");
    reporter->OnRestart(2.5f);
    reporter->OnRestart(3.0f);
    EXPECT_EQ(m_Journal->lines,
              (Lines{"attribution OpenShop", "analytics design OpenShop",
                     "analytics business Coin 0 Weapon Sword -", "attribution Restart 2.5",
                     "analytics design RestartLevel 2.5", "attribution Restart 3",
                     "analytics design RestartLevel 3"}));
    // Four calls leave three Info lines: the purchase reaches the analytics client but logs
    // nothing at this level.
    EXPECT_EQ(m_Log.Messages(engine::LogLevel::Info),
              (Lines{"[VerritGameAnalytics] OnOpenShop ", "[VerritGameAnalytics] OnRestart: 2.5",
                     "[VerritGameAnalytics] OnRestart: 3"}));
}

// The reporter checks nothing and reports no failure: an unset level event is not listened to,
// and without its level list no level event is reported; the other reports go on.
TEST_F(VerritGameAnalyticsTest, UnsetReferencesAreNotListenedToAndNothingFails) {
    struct Case {
        const char* what;
        EventField unset;
        bool withList;
        Lines reports;
    };
    const Lines start = {"attribution Start 001", "analytics progression Start 001"};
    const Lines success = {"attribution Complete 001", "analytics progression Complete 001"};
    const Lines lose = {"attribution Failed 001", "analytics progression Fail 001"};
    // The first list is taken by value, so start, success and lose stay unchanged and can be used
    // in several cases.
    const auto join = [](Lines a, const Lines& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<Case> cases = {
        {"no start event", &VerritGameAnalytics::m_OnLevelStartEvent, true, join(success, lose)},
        {"no success event", &VerritGameAnalytics::m_OnLevelSuccessEvent, true, join(start, lose)},
        {"no lose event", &VerritGameAnalytics::m_OnLevelLoseEvent, true, join(start, success)},
        {"no level list", nullptr, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::StaticState::ResetAll();  // a fresh singleton per case
        engine::ResetEngine();
        SetUp();
        // Cleared before the reporter is made, so an error raised while it is enabled or started
        // counts in the check at the end of the round too.
        m_Log.Clear();
        VerritGameAnalytics* reporter = MakeReporter(c.withList ? MakeLevels(0) : nullptr, c.unset);
        Frames(1, 0.1f);
        m_Journal->lines.clear();
        m_Start->Invoke();
        m_Success->Invoke();
        m_Lose->Invoke();
        EXPECT_EQ(m_Journal->lines, c.reports);
        // Also gives back() a line to read: without a level list the journal is still empty at
        // this point.
        reporter->OnOpenShop();
        EXPECT_EQ(m_Journal->lines.back(), "analytics design OpenShop");
        EXPECT_EQ(m_Log.Count(engine::LogLevel::Error) + m_Log.Count(engine::LogLevel::Exception),
                  0u);
        EXPECT_TRUE(engine::IsAlive(reporter));
    }
}

}  // namespace
