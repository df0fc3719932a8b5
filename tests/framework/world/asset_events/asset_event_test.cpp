// Asset events of every arity: the log line before the listeners, listeners newest first and
// dropped when the asset is enabled again, what they publish, and the one-time actions of the
// one-time list event with its keep-loaded flag.
#include "framework/world/asset_events/asset_event.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/data_asset.h"
#include "engine/core/delegate.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/player_loop.h"
#include "engine/core/rc.h"
#include "engine/core/static_state.h"
#include "engine/core/text.h"
#include "engine/core/type_info.h"
#include "framework/events/action_not_supported_exception.h"
#include "framework/events/custom_action.h"
#include "framework/events/multiple_event.h"

namespace asset_event_test {
using namespace Kelm::Framework::AssetEvents;
using namespace Kelm::Framework::GenericEventSystem;
using Lines = std::vector<std::string>;

// Resets engine and static state on both sides of a test, so nothing carries over in either
// direction. On the way down the engine goes first, while the static state is still in place.
class AssetEventTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::StaticState::ResetAll();
        engine::ResetEngine();
    }
    void TearDown() override {
        engine::ResetEngine();
        engine::StaticState::ResetAll();
    }
    engine::CapturingLogSink m_Log;
};

// An asset event that the test can enable again, as a reload of the asset does. It reports E's
// own type.
template <class E>
class Reloadable : public E {
  public:
    void Reload() {
        // The order matters to the tests: disabling raises the destruction notice with the
        // listeners still attached, and enabling then drops them.
        this->OnDisable();
        this->OnEnable();
    }
    const engine::TypeInfo& GetType() const override { return engine::TypeOf<E>(); }
};

template <class E>
Reloadable<E>* Make(std::string name) {
    return engine::DataAsset::Create<Reloadable<E>>(std::move(name));
}

// Writes "<name>: <values>" into a shared journal when called.
template <class... T>
struct Hearer {
    // Not owned. Listener binds this object by address as well, so both must outlive the last
    // raise that reaches them.
    Lines* journal;
    std::string name;
    void Heard(T... values) {
        // A space is added per value, so without arguments the line is just "name:" with nothing
        // after it.
        std::string line = name + ":";
        ((line += " " + engine::ToText(values)), ...);
        journal->push_back(line);
    }
    void Fail(T...) {
        // Written before the throw, so the journal shows that the listener was reached.
        journal->push_back(name + ": failed");
        throw std::runtime_error("listener broke");
    }
    // Makes a new delegate on each call. Two of them compare equal because they bind the same
    // object and method, which is how RemoveEvent finds the one added earlier.
    engine::Delegate<void(T...)> Listener() { return engine::Bind<&Hearer::Heard>(this); }
};

// The values raised for each argument type.
template <class T>
T Sample();
// The general template has no body, so using a type without a specialisation here fails at link
// time.
template <>
int Sample<int>() {
    return 7;
}
template <>
float Sample<float>() {
    return 2.5f;
}
template <>
bool Sample<bool>() {
    return true;
}
template <>
std::string Sample<std::string>() {
    return "x";
}

// Declared without a body: only the tuple form below can be used. A typed test gets a single type,
// so the argument list travels as a tuple and is unpacked there.
template <class Tuple>
struct Arity;
template <class... T>
struct Arity<std::tuple<T...>> {
    using Event = AssetEvent<T...>;
    using Hear = Hearer<T...>;
    using Action = CustomAction<T...>;
    // Goes through the interface and not the concrete class. For int and float this is Invoke(7,
    // 2.5f).
    static void Raise(IAssetEvent<T...>& event) { event.Invoke(Sample<T>()...); }
    static void Call(const engine::Rc<BaseAction>& action) {
        // Succeeds only if the action has exactly the event's argument types. On failure the
        // ASSERT leaves just this helper, and the caller's journal check then fails as well.
        auto* typed = dynamic_cast<Action*>(action.Get());
        ASSERT_NE(typed, nullptr);
        typed->Action()(Sample<T>()...);
    }
    // Matches the tail of a Hearer line: " 7 2.5" for int and float, empty without arguments.
    static std::string Values() {
        std::string text;
        ((text += " " + engine::ToText(Sample<T>())), ...);
        return text;
    }
    static std::string ArgTypes(const engine::Rc<BaseAction>& action) {
        std::string text;
        // The list of types may be absent; the text then stays empty, which is also what is
        // expected for no arguments.
        if (auto types = action->ArgTypes())
            for (const engine::TypeInfo* type : *types)
                text += (text.empty() ? "" : ", ") + type->name;
        return text;
    }
    static std::string ExpectedArgTypes() {
        std::string text;
        ((text += (text.empty() ? "" : ", ") + engine::TypeOf<T>().name), ...);
        return text;
    }
};

template <class Tuple>
class AssetEventArityTest : public AssetEventTest {};

using Arities =
    ::testing::Types<std::tuple<>, std::tuple<int>, std::tuple<int, float>,
                     std::tuple<int, float, bool>, std::tuple<int, float, bool, std::string>,
                     std::tuple<int, float, bool, std::string, int>,
                     std::tuple<int, float, bool, std::string, int, float>>;
// Runs each TYPED_TEST below seven times, for zero to six arguments.
TYPED_TEST_SUITE(AssetEventArityTest, Arities);

TYPED_TEST(AssetEventArityTest, TheLogLineComesFirstThenTheListenersNewestFirst) {
    using A = Arity<TypeParam>;
    auto* event = Make<typename A::Event>("OnLevelStart");
    Lines journal;
    typename A::Hear older{&journal, "older"}, newer{&journal, "newer"};
    event->AddEvent(older.Listener());
    event->AddEvent(older.Listener());
    // Added last, so it is expected first in the journal, ahead of both copies of older.
    event->AddEvent(newer.Listener());
    A::Raise(*event);
    const std::string line = "older:" + A::Values();
    EXPECT_EQ(journal, (Lines{"newer:" + A::Values(), line, line}))
        << "a listener added twice is called twice";
    EXPECT_EQ(this->m_Log.Messages(engine::LogLevel::Info),
              Lines{"[Asset Event] Invoke => OnLevelStart"});
    ASSERT_EQ(this->m_Log.Entries().size(), 1u);
    // The entry carries the asset as its context, so the message can be traced to the object that
    // raised it.
    EXPECT_EQ(this->m_Log.Entries()[0].context.Get(), static_cast<engine::Object*>(event));

    journal.clear();
    // Passes a fresh delegate; removal goes by equality and takes off one of the two copies.
    event->RemoveEvent(older.Listener());
    event->RemoveEvent(newer.Listener());
    A::Raise(*event);
    EXPECT_EQ(journal, Lines{line}) << "removing once leaves one copy";
}

TYPED_TEST(AssetEventArityTest, WithoutTheLogFlagNothingIsWrittenAndNoListenersMeansNothingElse) {
    using A = Arity<TypeParam>;
    auto* event = Make<typename A::Event>("OnFightWin");
    // No listener is attached: the raise must still log and must not fail.
    A::Raise(*event);
    EXPECT_EQ(this->m_Log.Messages(engine::LogLevel::Info),
              Lines{"[Asset Event] Invoke => OnFightWin"});
    this->m_Log.Clear();
    // The flag is read at the raise, so switching it off takes effect at once and leaves the
    // listener call alone.
    event->m_LogOnInvoke = false;
    Lines journal;
    typename A::Hear hearer{&journal, "h"};
    event->AddEvent(hearer.Listener());
    A::Raise(*event);
    EXPECT_EQ(journal.size(), 1u);
    EXPECT_TRUE(this->m_Log.Entries().empty());
}

TYPED_TEST(AssetEventArityTest, EnablingTheAssetAgainDropsEveryListener) {
    using A = Arity<TypeParam>;
    auto* event = Make<typename A::Event>("OnLevelEnd");
    Lines journal;
    typename A::Hear hearer{&journal, "h"};
    event->AddEvent(hearer.Listener());
    // The hearer is attached a second time through the published event, so an empty journal after
    // the reload shows that both kinds of connection were dropped.
    std::vector<BaseEvent*> events;
    event->AddEvents(EventList(events));
    auto action = engine::MakeRc<typename A::Action>(hearer.Listener());
    events[0]->AddListener(*action);  // as authored wiring connects
    event->Reload();
    A::Raise(*event);
    EXPECT_EQ(journal, Lines{});
    // The event itself stays usable after the reload; only its old connections are gone.
    event->AddEvent(hearer.Listener());
    A::Raise(*event);
    EXPECT_EQ(journal.size(), 1u) << "listeners added after the enable are heard";
}

TYPED_TEST(AssetEventArityTest, PublishesItsEventAndAnActionThatRaisesIt) {
    using A = Arity<TypeParam>;
    auto* event = Make<typename A::Event>("OnChunk");
    std::vector<BaseEvent*> events;
    std::vector<std::optional<std::string>> names;
    event->AddEvents(EventList(events, &names));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], event->InternalEvent());
    // Reading it twice gives the same object, so wiring made through one pointer is seen through
    // the other.
    EXPECT_EQ(event->InternalEvent(), event->InternalEvent());
    // The asset publishes its one event without a name.
    EXPECT_EQ(names, std::vector<std::optional<std::string>>{std::nullopt});

    std::vector<engine::Rc<BaseAction>> actions;
    event->AddActions(ActionList(actions));
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0]->ActionName(), "Invoke");
    EXPECT_EQ(A::ArgTypes(actions[0]), A::ExpectedArgTypes());
    engine::Rc<BaseAction> again = event->InvokeAction();
    EXPECT_NE(again.Get(), actions[0].Get()) << "a new wrapper on every read";
    // Wrappers are equal by what they call and not by identity, so a freshly read one can stand
    // for one handed out earlier.
    EXPECT_TRUE(again->Equals(*actions[0]));

    Lines journal;
    typename A::Hear hearer{&journal, "h"};
    event->AddEvent(hearer.Listener());
    // Calling the action has to take the same path as Invoke, log line included.
    A::Call(actions[0]);
    EXPECT_EQ(journal, Lines{"h:" + A::Values()});
    EXPECT_EQ(this->m_Log.Messages(engine::LogLevel::Info),
              Lines{"[Asset Event] Invoke => OnChunk"});
}

TYPED_TEST(AssetEventArityTest, AFailingListenerIsReportedAndTheOthersStillRun) {
    using A = Arity<TypeParam>;
    auto* event = Make<typename A::Event>("OnFightLose");
    Lines journal;
    typename A::Hear first{&journal, "first"}, broken{&journal, "broken"};
    event->AddEvent(first.Listener());
    // Added last so that it runs first: the line from first then proves that the pass went on
    // after the exception.
    event->AddEvent(engine::Bind<&A::Hear::Fail>(&broken));
    A::Raise(*event);
    EXPECT_EQ(journal, (Lines{"broken: failed", "first:" + A::Values()}));
    EXPECT_EQ(this->m_Log.Count(engine::LogLevel::Info), 1u) << "the log line is not repeated";
    // A failing listener becomes an error entry; its exception does not reach whoever raised the
    // event.
    EXPECT_EQ(this->m_Log.Count(engine::LogLevel::Error), 1u);
}

TEST_F(AssetEventTest, ThePublishedEventAcceptsFewerArgumentsAndRefusesMore) {
    auto* event = Make<AssetEvent<int>>("Score");
    Lines journal;
    Hearer<> none{&journal, "none"};
    Hearer<int, int> two{&journal, "two"};
    BaseEvent& published = *event->InternalEvent();
    // An action without parameters fits an event with one int; the value is dropped when it is
    // called.
    published.AddListener(*engine::MakeRc<CustomAction<>>(none.Listener()));
    // Two parameters cannot be filled from one int, so the action is refused when it is added and
    // not when the event is raised.
    EXPECT_THROW(published.AddListener(*engine::MakeRc<CustomAction<int, int>>(two.Listener())),
                 ActionNotSupportedException);
    // Removing is just as strict: a mismatched action throws instead of being ignored as not
    // found.
    EXPECT_THROW(published.RemoveListener(*engine::MakeRc<CustomAction<int, int>>(two.Listener())),
                 ActionNotSupportedException);
    event->Invoke(3);
    EXPECT_EQ(journal, Lines{"none:"});
}

TEST_F(AssetEventTest, AFloatAssetEventIsAnAssetEventOfOneFloat) {
    auto* event = Make<FloatAssetEvent>("Progress");
    // Used through the interface to show that code written for one float accepts this type too.
    IAssetEvent<float>& face = *event;
    Lines journal;
    Hearer<float> hearer{&journal, "h"};
    face.AddEvent(hearer.Listener());
    face.Invoke(0.75f);
    EXPECT_EQ(journal, Lines{"h: 0.75"});
    // The type name comes from Reloadable's GetType, which answers for the wrapped class.
    EXPECT_EQ(event->ToString(), "Progress (Kelm.Framework.AssetEvents.FloatAssetEvent)");
}

// Raises the event from inside the destruction notice, to see who still listens then.
struct DisableProbe {
    AssetEvent<int>* event;
    void Notice(IMultipleEventHandler* handler) {
        // Both sides are brought to the interface type first, since with several bases the
        // interface pointer may differ from the asset's own address.
        EXPECT_EQ(handler, static_cast<IMultipleEventHandler*>(event));
        event->Invoke(1);
    }
};

TEST_F(AssetEventTest, DisablingRaisesTheDestructionNoticeAndKeepsTheListenersUntilTheEnable) {
    auto* event = Make<AssetEvent<int>>("OnLevelSuccess");
    Lines journal;
    Hearer<int> hearer{&journal, "h"};
    event->AddEvent(hearer.Listener());
    DisableProbe probe{event};
    event->AddOnDestroy(engine::Bind<&DisableProbe::Notice>(&probe));
    // Disabling calls the probe, which raises 1 while the hearer is still attached. Enabling then
    // clears the listeners, so the 2 raised below is not heard.
    event->Reload();
    EXPECT_EQ(journal, Lines{"h: 1"}) << "still listening while the asset is disabled";
    event->Invoke(2);
    EXPECT_EQ(journal, Lines{"h: 1"});
    // The probe lives on the stack, so its binding is taken off before a later disabling could
    // call it.
    event->RemoveOnDestroy(engine::Bind<&DisableProbe::Notice>(&probe));
}

// ---- One-time actions ----

// Writes its name into the journal when it runs; may queue a follow-up or fail.
class Step : public OneTimeListEvent::OneTimeAction {
  public:
    Step(Lines* journal, std::string name) : m_Journal(journal), m_Name(std::move(name)) {}
    void DoAction() override {
        // Comes before the optional effects, so the name is recorded even if the step then throws
        // or raises another event.
        m_Journal->push_back(m_Name);
        // The follow-up gets the name with a mark added, B' for B, and is not persistent.
        if (queueOn != nullptr)
            queueOn->AddOneTimeAction(engine::MakeRc<Step>(m_Journal, m_Name + "'"), false);
        if (raise != nullptr)
            raise->Invoke();
        if (fail)
            throw std::runtime_error("step broke");
    }
    // Null switches the effect off; the pointers are borrowed from the fixture.
    OneTimeListEvent* queueOn = nullptr;
    OneTimeListEvent* raise = nullptr;
    bool fail = false;

  private:
    Lines* m_Journal;
    std::string m_Name;
};

class OneTimeListEventTest : public AssetEventTest {
  protected:
    void SetUp() override {
        AssetEventTest::SetUp();
        m_Event = Make<OneTimeListEvent>("OnTutorialStep");
        m_Event->m_LogOnInvoke = false;
        // Attached for each test, so the journal shows where the one-time actions fall relative to
        // the listeners.
        m_Event->AddEvent(m_Listener.Listener());
    }
    engine::Rc<Step> Queue(const std::string& name, bool persistent = false) {
        auto step = engine::MakeRc<Step>(&m_Journal, name);
        m_Event->AddOneTimeAction(step, persistent);
        // The event and the caller share one object, so a test can still set queueOn, raise or
        // fail after queueing.
        return step;
    }
    // Looks at one bit and ignores other hide flags; exact values are compared through
    // GetHideFlags.
    bool KeepsLoaded() const {
        return engine::HasFlag(m_Event->GetHideFlags(), engine::HideFlags::DontUnloadUnusedAsset);
    }

    Lines m_Journal;
    Hearer<> m_Listener{&m_Journal, "listener"};
    Reloadable<OneTimeListEvent>* m_Event = nullptr;
};

TEST_F(OneTimeListEventTest, QueuedActionsRunOnceAfterTheListenersLastQueuedFirst) {
    Queue("A");
    Queue("B");
    Queue("C");
    m_Event->Invoke();
    // The queue is emptied from its end: C went in last and runs first, after the ordinary
    // listener.
    EXPECT_EQ(m_Journal, (Lines{"listener:", "C", "B", "A"}));
    m_Journal.clear();
    m_Event->Invoke();
    EXPECT_EQ(m_Journal, Lines{"listener:"});
}

TEST_F(OneTimeListEventTest, AnActionQueuedWhileRunningWaitsForTheNextRaise) {
    Queue("A");
    // B' is queued in the middle of the pass, before A has run, yet the pass must go on to A and
    // leave B' waiting.
    Queue("B")->queueOn = m_Event;
    m_Event->Invoke();
    EXPECT_EQ(m_Journal, (Lines{"listener:", "B", "A"}));
    m_Journal.clear();
    m_Event->Invoke();
    EXPECT_EQ(m_Journal, (Lines{"listener:", "B'"}));
}

TEST_F(OneTimeListEventTest, ThePublishedActionRunsTheOneTimeActionsToo) {
    Queue("A");
    std::vector<engine::Rc<BaseAction>> actions;
    m_Event->AddActions(ActionList(actions));
    ASSERT_EQ(actions.size(), 1u);
    auto* typed = dynamic_cast<CustomAction<>*>(actions[0].Get());
    ASSERT_NE(typed, nullptr);
    // The published action must reach the whole raise and not just the listeners, or queued
    // actions would be skipped when the event is raised through wiring.
    typed->Action()();
    EXPECT_EQ(m_Journal, (Lines{"listener:", "A"}));
}

TEST_F(OneTimeListEventTest, TheKeepLoadedFlag) {
    // Serves as a marker: if it is still there afterwards, nobody assigned the flags.
    m_Event->SetHideFlags(engine::HideFlags::HideInHierarchy);
    m_Event->AddOneTimeAction(nullptr, true);
    EXPECT_EQ(m_Event->GetHideFlags(), engine::HideFlags::HideInHierarchy)
        << "an absent action changes nothing, the flag included";
    m_Event->Invoke();
    EXPECT_EQ(m_Event->GetHideFlags(), engine::HideFlags::HideInHierarchy)
        << "never had an action: the flag is left alone";

    // The marker is lost here because the value is assigned, not combined with what was set.
    Queue("A", /*persistent=*/true);
    EXPECT_EQ(m_Event->GetHideFlags(), engine::HideFlags::DontUnloadUnusedAsset)
        << "setting assigns exactly the keep-loaded flag";
    Queue("B", /*persistent=*/false);
    EXPECT_TRUE(KeepsLoaded()) << "a non-persistent action never clears it";
    m_Event->Invoke();
    EXPECT_FALSE(KeepsLoaded());

    // Both bits are set by hand. By now a list exists, although empty, so this raise clears the
    // bit, whereas the one above without a list did not.
    m_Event->SetHideFlags(engine::HideFlags::DontUnloadUnusedAsset |
                          engine::HideFlags::HideInHierarchy);
    m_Event->Invoke();
    EXPECT_EQ(m_Event->GetHideFlags(), engine::HideFlags::HideInHierarchy)
        << "a present but empty list clears only the keep-loaded bit";
}

TEST_F(OneTimeListEventTest, EnablingAgainDiscardsQueuedActionsUnrunAndClearsTheFlag) {
    Queue("A", /*persistent=*/true);
    m_Event->Reload();
    EXPECT_FALSE(KeepsLoaded());
    m_Event->Invoke();
    EXPECT_EQ(m_Journal, Lines{}) << "no listener and no queued action is left";
    // Set by hand to tell an absent list from an empty one: the raise clears the flag only if a
    // list exists.
    m_Event->SetHideFlags(engine::HideFlags::DontUnloadUnusedAsset);
    m_Event->Invoke();
    EXPECT_TRUE(KeepsLoaded()) << "the list is absent again, as before the first action";
}

TEST_F(OneTimeListEventTest, AFailingActionEndsThePassAndKeepsTheOlderOnesQueued) {
    Queue("A", /*persistent=*/true);
    Queue("B")->fail = true;
    Queue("C");
    // Unlike a listener's exception, which is logged, an action's exception leaves Invoke and
    // reaches the caller.
    EXPECT_THROW(m_Event->Invoke(), std::runtime_error);
    EXPECT_EQ(m_Journal, (Lines{"listener:", "C", "B"}));
    // The pass ended before its clearing step, and A, which asked for the flag, is still queued.
    EXPECT_TRUE(KeepsLoaded());
    m_Journal.clear();
    m_Event->Invoke();
    // An action is taken off the list before it runs, so B does not come back after failing, while
    // A still gets its turn.
    EXPECT_EQ(m_Journal, (Lines{"listener:", "A"})) << "the failed one was already removed";
    EXPECT_FALSE(KeepsLoaded());
}

TEST_F(OneTimeListEventTest, ANestedRaiseFromAnActionRunsEveryActionAtMostOnce) {
    Queue("A");
    Queue("B");
    Queue("C")->raise = m_Event;
    m_Event->Invoke();
    // C is already off the list when it raises the event again. The inner raise calls the listener
    // and runs B and A; back in the outer pass nothing is left.
    EXPECT_EQ(m_Journal, (Lines{"listener:", "C", "listener:", "B", "A"}))
        << "the nested raise plays the rest; the outer pass finds the list empty";
    m_Journal.clear();
    m_Event->Invoke();
    EXPECT_EQ(m_Journal, Lines{"listener:"});
}

}  // namespace asset_event_test
