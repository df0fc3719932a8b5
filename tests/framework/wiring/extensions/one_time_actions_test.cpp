// One-time gates in memory and persisted in a bool resource, and the running flag, tried through
// wired buttons.
#include "framework/wiring/extensions/one_time_actions.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/player_loop.h"
#include "engine/core/scene_object.h"
#include "engine/data/preferences.h"
#include "framework/foundation/resources/int_resource.h"
#include "framework/foundation/resources/storable_resource.h"
#include "framework/wiring/extensions/conditional_actions.h"
#include "tests/framework/foundation/resources/resource_test_support.h"
#include "tests/framework/wiring/extensions/extensions_test_support.h"

namespace extensions_test {
namespace {

using Extensions::ConditionalAction;
using Extensions::OneTimeAction;
using Extensions::PermanentOneTimeAction;
using Extensions::RoutineAction;
using Kelm::Framework::PrimaryResourceSystem::BoolResource;
using Kelm::Framework::PrimaryResourceSystem::ResourceInitializeOptions;
using Kelm::Framework::PrimaryResourceSystem::StartValueMode;
using Kelm::Framework::PrimaryResourceSystem::UniqueID;

// Buttons wired to the gate's three actions; its two events ring "Done" and "Couldnt".
class GateButtons : public ExtensionsTest {
  protected:
    // Works for both gate types, since they share the same indexes: actions 0, 1 and 2 try, mark
    // and unmark, and events 0 and 1 report success and refusal. Each call replaces the three
    // buttons, so Press acts on the gate wired last.
    template <class Gate>
    void WireGate(Gate* gate) {
        tryButton = Make<Publisher>("Try");
        markButton = Make<Publisher>("Mark");
        unmarkButton = Make<Publisher>("Unmark");
        Wire({Link(tryButton, kOnPing, gate, 0), Link(markButton, kOnPing, gate, 1),
              Link(unmarkButton, kOnPing, gate, 2), Link(gate, 0, Make<Stamp>("Done"), 0),
              Link(gate, 1, Make<Stamp>("Couldnt"), 0)});
    }
    // "try", "mark", "unmark".
    void Press(const std::string& button) {
        (button == "try"    ? tryButton
         : button == "mark" ? markButton
                            : unmarkButton)
            ->OnPing.Invoke();
    }
    // What the presses raised, "Done" or "Couldnt" each.
    static Lines Outcomes() {
        // Cuts "Done 0" down to "Done". Some tests run frames between presses, and the frame
        // number would otherwise have to be part of each expectation.
        Lines outcomes;
        for (const std::string& line : Journal())
            outcomes.push_back(line.substr(0, line.find(' ')));
        return outcomes;
    }

    Publisher* tryButton = nullptr;
    Publisher* markButton = nullptr;
    Publisher* unmarkButton = nullptr;
};

struct GateCase {
    const char* name;
    bool autoMarkDone;
    std::vector<std::string> presses;
    // May be shorter than the presses, because marking and unmarking raise nothing.
    Lines outcomes;
};

class OneTimeActionTest : public GateButtons, public ::testing::WithParamInterface<GateCase> {};

TEST_P(OneTimeActionTest, RaisesDoneUntilMarked) {
    const GateCase& c = GetParam();
    WireGate(Author<OneTimeAction>("Gate",
                                   [&](OneTimeAction& g) { g.m_AutoMarkDone = c.autoMarkDone; }));
    for (const std::string& press : c.presses)
        Press(press);
    EXPECT_EQ(Outcomes(), c.outcomes);
}

// In WithoutAutoMarkUntilMarked both early tries succeed because a try leaves the gate open. The
// mark then closes it silently, so four presses give three outcomes. In MarkBeforeAnyTry the first
// try is already refused, and the unmark lets the second through.
const auto kGateCases = ::testing::Values(
    GateCase{"AutoMarkSecondTryFails", true, {"try", "try", "try"}, {"Done", "Couldnt", "Couldnt"}},
    GateCase{"WithoutAutoMarkUntilMarked",
             false,
             {"try", "try", "mark", "try"},
             {"Done", "Done", "Couldnt"}},
    GateCase{
        "UnmarkOpensAgain", true, {"try", "unmark", "try", "try"}, {"Done", "Done", "Couldnt"}},
    GateCase{"MarkBeforeAnyTry", true, {"mark", "try", "unmark", "try"}, {"Couldnt", "Done"}});

INSTANTIATE_TEST_SUITE_P(Presses, OneTimeActionTest, kGateCases,
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GateButtons, OneTimeActionIsMarkedBeforeItsDoneListenersRun) {
    auto* gate = Make<OneTimeAction>("Gate");
    // A designer wires the gate's own OnDone back to its TryToDo: the nested try already finds
    // it done.
    Wire({Link(gate, 0, gate, 0)});
    // The gate's link to itself is wired before this, so the Done stamp, wired later, is called
    // first and the nested try second. If the mark were set only after the listeners had run, the
    // nested try would succeed again and recurse without end.
    WireGate(gate);
    Press("try");
    EXPECT_EQ(Outcomes(), (Lines{"Done", "Couldnt"}));
}

// A real preferences file, so that a "restart" (a new engine with the store read again from
// disk) sees what the gate saved.
class PermanentGateTest : public GateButtons {
  protected:
    // The process id and the test name keep tests that run at the same time from sharing a file.
    // Removing a leftover first makes every test start with no saved value; a missing file is no
    // error here.
    void SetUp() override {
        GateButtons::SetUp();
        m_Path = std::filesystem::temp_directory_path() /
                 ("kelm-gates-" + std::to_string(::getpid()) + "-" +
                  testing::UnitTest::GetInstance()->current_test_info()->name() + ".json");
        std::filesystem::remove(m_Path);
        engine::Preferences::Open(m_Path);
    }
    // The store is closed before its file is removed.
    void TearDown() override {
        GateButtons::TearDown();
        engine::Preferences::Store().Close();
        std::filesystem::remove(m_Path);
    }

    // A flag stored under a fixed key, starting from its saved value.
    static BoolResource* Flag() {
        return foundation_test::MakeResource<BoolResource>("TutorialDone", [](BoolResource& r) {
            // The key has to stay the same across restarts, as it is how a newly made flag finds
            // the value saved by the earlier one. OnDisk looks it up under the same name.
            r.m_Key = UniqueID("tutorial-done");
            r.m_InitializeOptions =
                ResourceInitializeOptions(StartValueMode::SavedValue, true, false);
        });
    }
    // The flag may be null, which gives a gate without storage. The gate is wired here too, so a
    // test can press buttons straight after the call.
    PermanentOneTimeAction* Gate(BoolResource* flag, bool autoMarkDone = true) {
        auto* gate = Author<PermanentOneTimeAction>("Gate", [&](PermanentOneTimeAction& g) {
            g.m_IsDone = flag;
            g.m_AutoMarkDone = autoMarkDone;
        });
        WireGate(gate);
        return gate;
    }
    // The flag as the file on disk holds it at the end of the frame (when the store writes what
    // was set during it), read by a store of its own.
    std::optional<int> OnDisk() const {
        // Runs a whole frame with no time passing, so calling this also moves the frame count on.
        engine::PlayerLoop::Step(0.0f);
        engine::PreferencesStore store;
        store.OpenReadOnly(m_Path);
        // A key that was never written gives an empty result, which a test can tell apart from a
        // stored 0.
        if (!store.HasKey("tutorial-done"))
            return std::nullopt;
        return store.GetInt("tutorial-done");
    }
    // Closes the store before the engine is reset and opens the same file afterwards. The journal
    // is emptied so that later outcomes stand alone. Callers must make the flag, the gate and the
    // buttons again before the next press.
    void Restart() {
        engine::Preferences::Store().Close();
        engine::ResetEngine();
        Journal().clear();
        engine::Preferences::Open(m_Path);
    }

    std::filesystem::path m_Path;
};

TEST_F(PermanentGateTest, TheDoneMarkIsOnDiskWithinTheFrameAndSurvivesARestart) {
    Gate(Flag());
    Press("try");
    EXPECT_EQ(OnDisk(), 1);
    Press("try");
    EXPECT_EQ(Outcomes(), (Lines{"Done", "Couldnt"}));

    Restart();
    Gate(Flag());
    Press("try");
    // This gate was never tried before, so the refusal can come only from the 1 read back from the
    // file.
    EXPECT_EQ(Outcomes(), (Lines{"Couldnt"}));

    Press("unmark");
    // Unmarking writes a 0 and keeps the key, and the gate made after the next restart opens on
    // it.
    EXPECT_EQ(OnDisk(), 0);
    Restart();
    Gate(Flag());
    Press("try");
    EXPECT_EQ(Outcomes(), (Lines{"Done"}));
    // Reports each entry as its own failure, so the message shows up in the test output.
    for (const auto& entry : m_Log.Entries())
        ADD_FAILURE() << engine::LogLevelName(entry.level) << ": " << entry.message;
}

TEST_F(PermanentGateTest, WithoutAutoMarkItStaysOpenUntilMarked) {
    Gate(Flag(), false);
    Press("try");
    Press("try");
    EXPECT_EQ(OnDisk(), 0);  // the flag's first load stored its authored value
    Press("mark");
    EXPECT_EQ(OnDisk(), 1);
    Press("try");
    // Neither of the first two tries changed the flag; the explicit mark did, and it alone closes
    // the gate.
    EXPECT_EQ(Outcomes(), (Lines{"Done", "Done", "Couldnt"}));
}

TEST_F(PermanentGateTest, WithoutAResourceItAlwaysSucceedsAndMarksNothing) {
    Gate(nullptr);
    Press("try");
    Press("mark");
    Press("try");
    Press("unmark");
    EXPECT_EQ(Outcomes(), (Lines{"Done", "Done"}));
    // Empty rather than 0: with no flag to load or set, the key never reaches the file.
    EXPECT_EQ(OnDisk(), std::nullopt);
}

TEST_F(ExtensionsTest, RoutineActionRaisesOnlyOnChangesAndAnswersAsACondition) {
    auto* start = Make<Publisher>("Start");
    auto* end = Make<Publisher>("End");
    auto* ask = Make<Publisher>("Ask");
    auto* routine = Make<RoutineAction>("Routine");
    // The routine serves as the condition here: an ask raises event 0 while it is running and
    // event 1 while it is not.
    auto* whileRunning = Author<ConditionalAction>(
        "WhileRunning", [&](ConditionalAction& c) { c.m_Condition = routine; });
    Wire({Link(start, kOnPing, routine, 0), Link(end, kOnPing, routine, 1),
          Link(routine, 0, Make<Stamp>("Started"), 0), Link(routine, 1, Make<Stamp>("Ended"), 0),
          Link(ask, kOnPing, whileRunning, 0), Link(whileRunning, 0, Make<Stamp>("Running"), 0),
          Link(whileRunning, 1, Make<Stamp>("Idle"), 0)});

    // Ending a routine that was never started is no change, so nothing is raised.
    end->OnPing.Invoke();
    ask->OnPing.Invoke();
    start->OnPing.Invoke();
    start->OnPing.Invoke();
    ask->OnPing.Invoke();
    end->OnPing.Invoke();
    end->OnPing.Invoke();
    ask->OnPing.Invoke();
    // Eight presses leave five lines. The early end, the second start and the second end add none,
    // while each of the three asks is answered.
    EXPECT_EQ(Journal(), (Lines{"Idle 0", "Started 0", "Running 0", "Ended 0", "Idle 0"}));
}

}  // namespace
}  // namespace extensions_test
