// The report written when a listener fails during a raise.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/delegate.h"
#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "framework/events/custom_action.h"
#include "framework/events/custom_event.h"
#include "framework/events/system_settings.h"
#include "tests/framework/events/events_test_support.h"

namespace {
using namespace Kelm::Framework::GenericEventSystem;
using events_test::EventsTest;
using events_test::TestObject;

// Shared start of the expected reports. After it come the event's type, the failing method, its
// object, the event's arguments and, on a new line, the exception.
const std::string kHead =
    "Exception was caught by generic event system while invoking event. Event type: ";

// Supplies listeners that fail with different signatures. Its ToString is the text that the
// reports print for the object.
struct Thrower {
    std::vector<std::string>* journal = nullptr;
    std::string ToString() const { return "the thrower"; }
    void Fail() { throw engine::InvalidOperationException("boom"); }
    void FailInt(int) { throw engine::InvalidOperationException("boom"); }
    void FailThree(int, float, bool) { throw engine::InvalidOperationException("boom"); }
    void FailPointer(Thrower*) { throw engine::InvalidOperationException("boom"); }
    // Throws an int, which has no message to read, to reach the fallback text for unknown
    // exceptions.
    void FailOddly() { throw 42; }
    // Writes through journal without a check, so it may be bound only to a Thrower that was given
    // one.
    void Note() { journal->push_back("next"); }
};

void StaticFail() {
    throw std::runtime_error("static");
}

// A failing engine object.
class FailingObject : public TestObject {
  public:
    using TestObject::TestObject;
    void Fail(int) { throw engine::InvalidOperationException("boom"); }
    // Counts its runs, so that a count of 0 shows the method was never entered.
    void Count(int) { ++calls; }
    int calls = 0;
};

TEST_F(EventsTest, NoArgumentReportIsExactAndTheRaiseGoesOn) {
    std::vector<std::string> journal;
    Thrower thrower{&journal};
    CustomEvent<> event;
    // Listeners run newest first, so Note is added before Fail in order to run after it. The
    // journal entry then shows that the raise went on past the failure.
    event.AddListener(engine::Bind<&Thrower::Note>(&thrower));
    event.AddListener(engine::Bind<&Thrower::Fail>(&thrower));
    event.Invoke();
    EXPECT_EQ(journal, (std::vector<std::string>{"next"}));
    ASSERT_EQ(m_Log.Entries().size(), 1u);
    const engine::LogEntry& entry = m_Log.Entries()[0];
    EXPECT_EQ(entry.level, engine::LogLevel::Error);
    EXPECT_EQ(entry.message, kHead +
                                 "Action, Problematic action: method `Fail` of `the thrower` with "
                                 "no event arguments.\n===Exception: "
                                 "engine.InvalidOperationException: boom");
    // Thrower is not an engine object, so there is nothing to attach to the entry as context.
    EXPECT_FALSE(entry.hasContext);
}

// One row of the table: raise builds an event, adds a failing listener and raises it, and expected
// is the full message. The name also becomes the test's suffix, so it must be unique and made of
// letters, digits or underscores.
struct ReportCase {
    const char* name;
    std::function<void()> raise;
    std::string expected;
};
// GoogleTest finds this by its name and argument types and prints the case's name in place of the
// raw bytes of the struct.
void PrintTo(const ReportCase& c, std::ostream* os) {
    *os << c.name;
}

// Joins the event fixture to the table, so each row runs as a test with its own fixture object.
class ListenerReport : public EventsTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(ListenerReport, HasTheExactText) {
    GetParam().raise();
    // Stops if there is not exactly one entry, since the lines below read the first.
    ASSERT_EQ(m_Log.Entries().size(), 1u);
    EXPECT_EQ(m_Log.Entries()[0].message, GetParam().expected);
    EXPECT_EQ(m_Log.Entries()[0].level, engine::LogLevel::Error);
}

// Stands at namespace scope because the raise functions capture nothing. Its journal stays null,
// so the cases bind only its failing methods.
Thrower g_Thrower;

INSTANTIATE_TEST_SUITE_P(
    Cases, ListenerReport,
    ::testing::Values(
        ReportCase{"OneInteger",
                   [] {
                       // The number after the backtick in the report is the count of the event's
                       // arguments, so one int gives Action`1, while an event without arguments is
                       // written as plain Action.
                       CustomEvent<int> event;
                       event.AddListener(engine::Bind<&Thrower::FailInt>(&g_Thrower));
                       event.Invoke(7);
                   },
                   kHead + "Action`1, Problematic action: method `FailInt` of `the thrower` with "
                           "event arguments {7}.\n===Exception: "
                           "engine.InvalidOperationException: boom"},
        ReportCase{"ThreeValuesInOrder",
                   [] {
                       CustomEvent<int, float, bool> event;
                       event.AddListener(engine::Bind<&Thrower::FailThree>(&g_Thrower));
                       // Values are written in the order of the raise, parted by a comma and a
                       // space, and a bool appears as True with a capital.
                       event.Invoke(1, 2.5f, true);
                   },
                   kHead + "Action`3, Problematic action: method `FailThree` of `the thrower` "
                           "with event arguments {1, 2.5, True}.\n===Exception: "
                           "engine.InvalidOperationException: boom"},
        ReportCase{"AbsentReferenceArgument",
                   [] {
                       CustomEvent<Thrower*> event;
                       event.AddListener(engine::Bind<&Thrower::FailPointer>(&g_Thrower));
                       // A null pointer argument must be written as null, and the report must not
                       // try to read the object behind it.
                       event.Invoke(nullptr);
                   },
                   kHead + "Action`1, Problematic action: method `FailPointer` of `the thrower` "
                           "with event arguments {null}.\n===Exception: "
                           "engine.InvalidOperationException: boom"},
        // A converter is reported by the user's method and object; the event's own arguments
        // are all written.
        ReportCase{"ConverterNamesTheUsersMethod",
                   [] {
                       CustomEvent<int, std::string> event;
                       event.AddListener(*engine::MakeRc<CustomAction<int>>(
                           engine::Bind<&Thrower::FailInt>(&g_Thrower)));
                       // FailInt receives only the 5, yet the report counts and prints both values
                       // because it describes the event's raise.
                       event.Invoke(5, "five");
                   },
                   kHead + "Action`2, Problematic action: method `FailInt` of `the thrower` with "
                           "event arguments {5, five}.\n===Exception: "
                           "engine.InvalidOperationException: boom"},
        ReportCase{"UnboundMethod",
                   [] {
                       CustomEvent<> event;
                       // A free function has no object, so the report puts null where the object's
                       // text would stand.
                       event.AddListener(engine::BindStatic<&StaticFail>());
                       event.Invoke();
                   },
                   kHead + "Action, Problematic action: method `StaticFail` of `null` with no "
                           "event arguments.\n===Exception: std.runtime_error: static"},
        ReportCase{"NotAStandardException",
                   [] {
                       CustomEvent<> event;
                       event.AddListener(engine::Bind<&Thrower::FailOddly>(&g_Thrower));
                       event.Invoke();
                   },
                   kHead + "Action, Problematic action: method `FailOddly` of `the thrower` with "
                           "no event arguments.\n===Exception: Unknown exception"}),
    [](const ::testing::TestParamInfo<ReportCase>& info) { return info.param.name; });

TEST_F(EventsTest, ReportOfALiveEngineObjectCarriesItAsContext) {
    FailingObject object("Hero");
    CustomEvent<int> event;
    event.AddListener(engine::Bind<&FailingObject::Fail>(&object));
    event.Invoke(1);
    ASSERT_EQ(m_Log.Entries().size(), 1u);
    const engine::LogEntry& entry = m_Log.Entries()[0];
    EXPECT_TRUE(entry.hasContext);
    EXPECT_EQ(entry.context.Get(), &object);
    // Looks for a part of the message only: the object's name followed by its type in brackets,
    // then the start of the next words.
    EXPECT_NE(entry.message.find("method `Fail` of `Hero (FailingObject)` with"), std::string::npos)
        << entry.message;
}

TEST_F(EventsTest, ListenerOfADestroyedObjectIsReportedWithoutContext) {
    FailingObject object("Gone");
    std::vector<std::string> journal;
    Thrower next{&journal};
    CustomEvent<int> event;
    // Added first so that it runs after the dead object's listener and shows that the raise
    // carried on.
    event.AddListener(*engine::MakeRc<CustomAction<>>(engine::Bind<&Thrower::Note>(&next)));
    // Through a converter too: the user's delegate is the one bound to the dead object.
    event.AddListener(
        *engine::MakeRc<CustomAction<int>>(engine::Bind<&FailingObject::Count>(&object)));
    // Only marks the object as destroyed. The C++ object lives until the end of the test, so
    // reading calls below is still valid.
    object.MarkAsDestroyed();
    event.Invoke(3);
    // The failure is raised in place of the call: Count never runs, and the report names the
    // method but gives null for its object.
    EXPECT_EQ(object.calls, 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"next"}));
    ASSERT_EQ(m_Log.Entries().size(), 1u);
    const engine::LogEntry& entry = m_Log.Entries()[0];
    EXPECT_FALSE(entry.hasContext);
    EXPECT_EQ(entry.message,
              kHead +
                  "Action`1, Problematic action: method `Count` of `null` with event "
                  "arguments {3}.\n===Exception: engine.MissingReferenceException: The "
                  "object of type 'FailingObject' has been destroyed but you are still "
                  "trying to access it.");
}

// The event held the only reference to the converter; the report still reads it after the
// listener emptied the event and failed.
struct SelfRemover {
    CustomEvent<int, int>* event = nullptr;
    std::string ToString() const { return "remover"; }
    // The order matters: the event is emptied while this listener is still running, and only then
    // does it fail, so the report is written when the event no longer holds the listener.
    void Run(int) {
        event->RemoveAllListeners();
        throw engine::InvalidOperationException("after removal");
    }
};

TEST_F(EventsTest, ListenerThatEmptiesTheEventAndFailsIsStillReported) {
    CustomEvent<int, int> event;
    SelfRemover remover{&event};
    event.AddListener(
        *engine::MakeRc<CustomAction<int>>(engine::Bind<&SelfRemover::Run>(&remover)));
    // The report must still name the method and object and give both arguments, {1, 2}, though Run
    // takes only one.
    event.Invoke(1, 2);
    ASSERT_EQ(m_Log.Entries().size(), 1u);
    EXPECT_EQ(m_Log.Entries()[0].message,
              kHead +
                  "Action`2, Problematic action: method `Run` of `remover` with event "
                  "arguments {1, 2}.\n===Exception: engine.InvalidOperationException: after "
                  "removal");
}

TEST_F(EventsTest, WithoutCatchingAFailurePropagatesAndEndsTheRaise) {
    // A static setting shared by all events, so the test turns it back on further down.
    SystemSettings::m_CatchExceptions = false;
    std::vector<std::string> journal;
    Thrower thrower{&journal};
    CustomEvent<int> event;
    event.AddListener(*engine::MakeRc<CustomAction<>>(engine::Bind<&Thrower::Note>(&thrower)));
    // Added last and so called first. With catching off its exception leaves Invoke at once, and
    // the empty journal shows that the older listener was not reached.
    event.AddListener(engine::Bind<&Thrower::FailInt>(&thrower));
    EXPECT_THROW(event.Invoke(1), engine::InvalidOperationException);
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(m_Log.Entries().empty());
    // The setting is read at every call.
    SystemSettings::m_CatchExceptions = true;
    // The same event with the same two listeners now logs one failure and goes on to Note, so the
    // earlier throw removed neither.
    event.Invoke(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"next"}));
    EXPECT_EQ(m_Log.Entries().size(), 1u);
}

}  // namespace
