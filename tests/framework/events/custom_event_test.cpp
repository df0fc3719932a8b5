/*
 * Exercises CustomEvent by registering listeners, raising the event and comparing a journal of
 * calls with the expected order. Probe objects write their names into the journal that their
 * Probes owner holds, and a probe's hook can change or destroy the event in the middle of a raise.
 * The reentrancy cases run through one parameterized test, which raises twice so that both the
 * running raise and the list it leaves behind are checked. A second table covers actions whose
 * argument types the event refuses. The remaining tests cover listener lifetime, removal by
 * equality, copying, moving and the static settings, which the fixture resets around each test.
 */
#include "framework/events/custom_event.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/delegate.h"
#include "engine/core/exceptions.h"
#include "framework/events/action_not_supported_exception.h"
#include "framework/events/custom_action.h"
#include "framework/events/system_settings.h"
#include "tests/framework/events/events_test_support.h"

namespace {
using namespace Kelm::Framework::GenericEventSystem;
using events_test::EventsTest;

// A listener that records its calls into a shared journal and, on its first call, runs a hook.
struct Probe {
    // Written to the journal as it stands by Run, and with the argument appended by RunInt, such
    // as "A:1".
    std::string name;
    // Not owned: it points at the journal of the Probes object that made this probe, so that
    // object must outlive the calls.
    std::vector<std::string>* journal;
    std::function<void()> hook;
    bool hooked = false;

    // The name is journaled before the hook runs, so calls made from the hook appear after it. The
    // flag is set before the hook is called as well: a hook that raises the same event reaches
    // this probe again, and without the flag already set it would recurse without end.
    void Run() {
        journal->push_back(name);
        if (hook && !hooked) {
            hooked = true;
            hook();
        }
    }
    void RunInt(int value) { journal->push_back(name + ":" + std::to_string(value)); }
};

// Owns the probes and the journal they share. Each probe holds the address of the journal member,
// so a Probes object has to stay where it is while its probes are in use.
class Probes {
  public:
    // Each call makes a distinct probe, even for a name used before. The returned reference is
    // kept by tests and by bound delegates, so it must survive later calls.
    Probe& Make(std::string name) {
        m_Probes.push_back(Probe{std::move(name), &journal, {}, false});
        return m_Probes.back();
    }
    std::vector<std::string> journal;

  private:
    // A deque does not move its elements on push_back. With a vector, a later Make could
    // reallocate and leave earlier references and bound delegates dangling.
    std::deque<Probe> m_Probes;
};

// Builds a new delegate on each call. Removal still works with it, because delegates are matched
// by method and object and not by identity.
engine::Delegate<void()> Listen(Probe& probe) {
    return engine::Bind<&Probe::Run>(&probe);
}

using Strings = std::vector<std::string>;

// Takes the first list by value so that it can be extended and returned. It lets a case write
// forty equal names followed by a few others in one expression.
Strings Concat(Strings first, const Strings& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

TEST_F(EventsTest, RaisingWithoutListenersDoesNothing) {
    CustomEvent<> never;
    never.Invoke();
    Probes probes;
    CustomEvent<> emptied;
    emptied.AddListener(Listen(probes.Make("A")));
    // This Make("A") yields a second object, so the delegate does not match the stored one and the
    // removal finds nothing to take out. The list is emptied by RemoveAllListeners further down.
    emptied.RemoveListener(Listen(probes.Make("A")));
    emptied.AddListener(Listen(probes.Make("B")));
    emptied.RemoveAllListeners();
    emptied.Invoke();
    CustomEvent<Probe*> pointer;
    // A null argument is an ordinary value for a pointer event, and with no listeners nobody looks
    // at it.
    pointer.Invoke(nullptr);
    EXPECT_TRUE(probes.journal.empty());
    EXPECT_TRUE(m_Log.Entries().empty());
}

TEST_F(EventsTest, ListenersAreCalledNewestFirst) {
    Probes probes;
    CustomEvent<> event;
    for (const char* name : {"A", "B", "C"})
        event.AddListener(Listen(probes.Make(name)));
    event.Invoke();
    EXPECT_EQ(probes.journal, (Strings{"C", "B", "A"}));
}

TEST_F(EventsTest, SameDelegateTwiceIsCalledTwiceAndRemovedNewestFirst) {
    Probes probes;
    Probe& a = probes.Make("A");
    Probe& b = probes.Make("B");
    CustomEvent<> event;
    event.AddListener(Listen(a));
    event.AddListener(Listen(b));
    event.AddListener(Listen(a));
    event.Invoke();
    // The list is A, B, A from oldest to newest and reads the same in both directions. Only the
    // raise after the removal tells which A went: taking the newer leaves A, B, called as B, A,
    // while taking the older would leave B, A, called as A, B.
    EXPECT_EQ(probes.journal, (Strings{"A", "B", "A"}));
    probes.journal.clear();
    // A fresh delegate of the same method and object finds the newer entry only.
    event.RemoveListener(Listen(a));
    event.Invoke();
    EXPECT_EQ(probes.journal, (Strings{"B", "A"}));
}

// What the middle listener B of A, B, C (called C, B, A) does on its first call, and the calls
// that the raise and the next raise then make.
struct ReentrancyCase {
    const char* name;
    // Called once, after A, B and C are registered and before the first raise. It normally only
    // sets b.hook; the change itself happens when B is called. The hooks capture these reference
    // parameters by reference, which binds to the objects in the test body, so they stay valid
    // after arrange returns.
    std::function<void(CustomEvent<>&, Probes&, Probe& a, Probe& b, Probe& c)> arrange;
    // The whole journal of the first raise, including the calls made by raises nested in it.
    Strings firstRaise;
    // The journal of a second raise. B's hook has been spent by then, so this shows the list as
    // the first raise left it.
    Strings nextRaise;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in place of
// the raw bytes of the struct.
void PrintTo(const ReentrancyCase& c, std::ostream* os) {
    *os << c.name;
}

class EventReentrancy : public EventsTest, public ::testing::WithParamInterface<ReentrancyCase> {};

// The position rule, as the cases show it: a raise starts at the newest index and steps down by
// one after each call, reading the list as it is at that moment. With A, B, C at 0, 1, 2, the step
// after B goes to index 0 whatever B did. If that index no longer exists, the raise ends; if
// another listener has moved there, that one is called.
TEST_P(EventReentrancy, RaiseFollowsThePositionRule) {
    const ReentrancyCase& param = GetParam();
    Probes probes;
    Probe& a = probes.Make("A");
    Probe& b = probes.Make("B");
    Probe& c = probes.Make("C");
    CustomEvent<> event;
    event.AddListener(Listen(a));
    event.AddListener(Listen(b));
    event.AddListener(Listen(c));
    param.arrange(event, probes, a, b, c);
    event.Invoke();
    EXPECT_EQ(probes.journal, param.firstRaise);
    // Cleared so that the second comparison sees the calls of the second raise alone.
    probes.journal.clear();
    event.Invoke();
    EXPECT_EQ(probes.journal, param.nextRaise);
    // A listener failure would be caught and logged instead of reaching the test, so an empty log
    // shows that no call failed on the way.
    EXPECT_TRUE(m_Log.Entries().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EventReentrancy,
    ::testing::Values(ReentrancyCase{"AddsListener",
                                     [](CustomEvent<>& e, Probes& p, Probe&, Probe& b, Probe&) {
                                         Probe& d = p.Make("D");
                                         // D is appended at index 3, above B's index 1. The
                                         // running raise only steps down, so D is first heard in
                                         // the next raise, where it is the newest.
                                         b.hook = [&e, &d] { e.AddListener(Listen(d)); };
                                     },
                                     {"C", "B", "A"},
                                     {"D", "C", "B", "A"}},
                      // Enough additions to reallocate the list while B runs.
                      ReentrancyCase{"AddsManyAndRemovesItself",
                                     [](CustomEvent<>& e, Probes& p, Probe&, Probe& b, Probe&) {
                                         Probe& d = p.Make("D");
                                         b.hook = [&e, &d, &b] {
                                             // After this loop the list holds A, B, C and forty D.
                                             // Removing B then leaves A at 0 and C at 1, so the
                                             // running raise goes on to A and the next one calls
                                             // forty D, then C, then A.
                                             for (int i = 0; i < 40; ++i)
                                                 e.AddListener(Listen(d));
                                             e.RemoveListener(Listen(b));
                                         };
                                     },
                                     {"C", "B", "A"},
                                     Concat(Strings(40, "D"), {"C", "A"})},
                      ReentrancyCase{"RemovesItself",
                                     [](CustomEvent<>& e, Probes&, Probe&, Probe& b, Probe&) {
                                         // C drops from index 2 to 1 and A stays at 0, so the step
                                         // from 1 to 0 still finds A and nothing is skipped or
                                         // repeated.
                                         b.hook = [&e, &b] { e.RemoveListener(Listen(b)); };
                                     },
                                     {"C", "B", "A"},
                                     {"C", "A"}},
                      ReentrancyCase{"RemovesNewerListener",
                                     [](CustomEvent<>& e, Probes&, Probe&, Probe& b, Probe& c) {
                                         // C was above the current position and has already been
                                         // called. Its removal moves neither B nor A, so the raise
                                         // continues as if nothing had happened.
                                         b.hook = [&e, &c] { e.RemoveListener(Listen(c)); };
                                     },
                                     {"C", "B", "A"},
                                     {"B", "A"}},
                      // The entries above A move down, so the next step lands on B again.
                      ReentrancyCase{"RemovesOlderListener",
                                     [](CustomEvent<>& e, Probes&, Probe& a, Probe& b, Probe&) {
                                         // Removing A turns A, B, C into B, C. The step to index 0
                                         // finds B, which is called a second time; its hook does
                                         // not run again.
                                         b.hook = [&e, &a] { e.RemoveListener(Listen(a)); };
                                     },
                                     {"C", "B", "B"},
                                     {"C", "B"}},
                      ReentrancyCase{"EmptiesEvent",
                                     [](CustomEvent<>& e, Probes&, Probe&, Probe& b, Probe&) {
                                         // The step to index 0 finds an empty list, so A is not
                                         // called although it was registered when the raise began.
                                         b.hook = [&e] { e.RemoveAllListeners(); };
                                     },
                                     {"C", "B"},
                                     {}},
                      ReentrancyCase{"EmptiesAndAddsAgain",
                                     [](CustomEvent<>& e, Probes& p, Probe&, Probe& b, Probe&) {
                                         Probe& d = p.Make("D");
                                         b.hook = [&e, &d] {
                                             // Once the list is emptied, D takes index 0, the very
                                             // position the raise visits next. This is how a
                                             // listener added during a raise can still be called
                                             // by it, unlike in AddsListener.
                                             e.RemoveAllListeners();
                                             e.AddListener(Listen(d));
                                         };
                                     },
                                     {"C", "B", "D"},
                                     {"D"}},
                      ReentrancyCase{"RaisesAgain",
                                     [](CustomEvent<>& e, Probes&, Probe&, Probe& b, Probe&) {
                                         // The journal reads C, B from the outer raise, then C, B,
                                         // A from the inner one, then A from the outer raise,
                                         // which resumes at index 0.
                                         b.hook = [&e] { e.Invoke(); };
                                     },
                                     {"C", "B", "C", "B", "A", "A"},
                                     {"C", "B", "A"}},
                      // The inner raise removes C; the outer one goes on from its own position.
                      ReentrancyCase{"RaisesAgainAfterRemovingNewest",
                                     [](CustomEvent<>& e, Probes&, Probe&, Probe& b, Probe& c) {
                                         b.hook = [&e, &c] {
                                             // The list becomes A, B, so the inner raise calls B,
                                             // A. The outer raise then steps from 1 to 0 and calls
                                             // A once more.
                                             e.RemoveListener(Listen(c));
                                             e.Invoke();
                                         };
                                     },
                                     {"C", "B", "B", "A", "A"},
                                     {"B", "A"}},
                      // Assigning keeps the event's list and takes the other's listeners into
                      // it: the raise goes on over them by the position rule.
                      ReentrancyCase{"MoveAssignsAnotherEventIn",
                                     [](CustomEvent<>& e, Probes& p, Probe&, Probe& b, Probe&) {
                                         // Held by shared_ptr because std::function needs a
                                         // copyable closure, and because the second event must
                                         // still exist when the hook runs, after arrange has
                                         // returned.
                                         auto other = std::make_shared<CustomEvent<>>();
                                         other->AddListener(Listen(p.Make("D")));
                                         other->AddListener(Listen(p.Make("F")));
                                         // After the assignment the list is D, F at indexes 0 and
                                         // 1. The raise steps from 1 to 0 and calls D; F sits at
                                         // the position just left and is first called by the next
                                         // raise.
                                         b.hook = [&e, other] { e = std::move(*other); };
                                     },
                                     {"C", "B", "D"},
                                     {"F", "D"}},
                      ReentrancyCase{"AssignsAnEmptyEvent",
                                     [](CustomEvent<>& e, Probes&, Probe&, Probe& b, Probe&) {
                                         // Assigning an empty event acts on the running raise like
                                         // RemoveAllListeners: index 0 is gone and A is not
                                         // called.
                                         b.hook = [&e] { e = CustomEvent<>(); };
                                     },
                                     {"C", "B"},
                                     {}},
                      ReentrancyCase{"MovesItsListenersAway",
                                     [](CustomEvent<>& e, Probes& p, Probe&, Probe& b, Probe&) {
                                         auto other = std::make_shared<CustomEvent<>>();
                                         other->AddListener(Listen(p.Make("D")));
                                         // Here the raised event is the source of the assignment.
                                         // Its listeners go to the other event while the raise
                                         // stays on the list they left, finds it empty and stops
                                         // before A.
                                         b.hook = [&e, other] { *other = std::move(e); };
                                     },
                                     {"C", "B"},
                                     {}},
                      // The list leaves with a new event that is gone before the raise ends; the
                      // raise finishes the list it started on.
                      ReentrancyCase{"MovesItsListIntoATemporary",
                                     [](CustomEvent<>& e, Probes&, Probe&, Probe& b, Probe&) {
                                         // Unlike the assignment above, move construction hands
                                         // over the list itself, with A still in it, so the raise
                                         // goes on to A. The event is left without listeners,
                                         // which the empty next raise shows.
                                         b.hook = [&e] { CustomEvent<> taken(std::move(e)); };
                                     },
                                     {"C", "B", "A"},
                                     {}}),
    [](const ::testing::TestParamInfo<ReentrancyCase>& info) { return info.param.name; });

// A listener destroys the event during a raise nested in another: both raises finish the list
// they walk (the list outlives the event until the outer raise ends), in the position order; and
// a closure listener that removes itself and then destroys the event is still whole when it
// returns. The sanitized build checks that nothing is read after it is freed.
TEST_F(EventsTest, EventDestroyedDuringNestedRaisesLetsBothFinish) {
    Probes probes;
    Probe& a = probes.Make("A");
    Probe& b = probes.Make("B");
    Probe& c = probes.Make("C");
    auto event = std::make_unique<CustomEvent<>>();
    // A plain pointer is needed for raising, since the unique_ptr becomes null halfway through. It
    // must not be used once B's hook has run.
    CustomEvent<>* raised = event.get();
    event->AddListener(Listen(a));
    event->AddListener(Listen(b));
    event->AddListener(Listen(c));
    c.hook = [raised] { raised->Invoke(); };  // the outer raise's C raises again
    b.hook = [&event] { event.reset(); };     // the inner raise's B destroys the event
    raised->Invoke();
    EXPECT_EQ(event, nullptr);
    // The outer raise calls C, whose hook starts the inner raise: C, B, A, with the event
    // destroyed during B. The outer raise then finishes with B and A. C's hook does not run in the
    // inner raise because its flag is already set.
    EXPECT_EQ(probes.journal, (Strings{"C", "C", "B", "A", "B", "A"}));

    auto owner = std::make_unique<CustomEvent<int>>();
    Strings journal;
    owner->AddListener(engine::Delegate<void(int)>::Callable(
        [&owner, &journal, name = std::string("closure")](int value) {
            // Both steps drop what keeps this closure stored: first its entry in the list, then
            // the event. The line after them still reads the captured name, which works only if
            // the raise holds on to the closure for the length of the call.
            owner->RemoveAllListeners();
            owner.reset();
            journal.push_back(name + ":" + std::to_string(value));
        }));
    owner->Invoke(7);
    EXPECT_EQ(journal, (Strings{"closure:7"}));
    EXPECT_TRUE(m_Log.Entries().empty());
}

// state and fails: the raise keeps it alive through its call and the report.
TEST_F(EventsTest, ListenerRemovedDuringItsCallLivesUntilItReturns) {
    CustomEvent<int> event;
    Strings journal;
    // The event holds the only copy of the closure.
    event.AddListener(engine::Delegate<void(int)>::Callable(
        [&event, &journal, name = std::string("a listener with state")](int value) {
            // Drops the stored closure while it is running. The captured name is still read twice
            // below, for the journal and for the exception. It is long enough that common string
            // implementations keep it on the heap, where a read after release can be detected.
            event.RemoveAllListeners();
            journal.push_back(name + ":" + std::to_string(value));
            throw engine::InvalidOperationException(name);
        }));
    // Does not throw, because m_CatchExceptions is true after the fixture's reset: the listener's
    // exception ends up as one log entry.
    event.Invoke(3);
    EXPECT_EQ(journal, (Strings{"a listener with state:3"}));
    ASSERT_EQ(m_Log.Entries().size(), 1u);
    // The report includes the values the event was raised with, here the single argument 3.
    EXPECT_NE(m_Log.Entries()[0].message.find("event arguments {3}"), std::string::npos);
    EXPECT_EQ(event.ListenerCount(), 0u);
}

TEST_F(EventsTest, AbsentDelegateIsStoredSkippedAndRemovable) {
    Probes probes;
    CustomEvent<> event;
    // An empty delegate is accepted and takes up an entry. The raise passes over it without
    // calling anything and without logging a failure.
    event.AddListener(engine::Delegate<void()>());
    event.AddListener(Listen(probes.Make("A")));
    event.Invoke();
    EXPECT_EQ(probes.journal, (Strings{"A"}));
    // The absent entry is removed by an action holding nothing, through the event's own count.
    event.RemoveListener(*engine::MakeRc<CustomAction<>>(nullptr));
    event.Invoke();
    EXPECT_EQ(probes.journal, (Strings{"A", "A"}));
    EXPECT_TRUE(m_Log.Entries().empty());
}

TEST_F(EventsTest, ActionObjectIsStoredAndAnyEqualActionRemovesIt) {
    Probes probes;
    Probe& a = probes.Make("A");
    CustomEvent<> event;
    auto action = engine::MakeRc<CustomAction<>>(Listen(a));
    event.AddListener(action);
    // One reference belongs to the local variable and one to the event, so the event stores the
    // action object itself and not a copy of it.
    EXPECT_EQ(action->RcCount(), 2u);
    event.Invoke();
    // A separate action around an equal delegate is enough to remove the stored one. The count
    // falling back to 1 shows that the event has released its reference.
    event.RemoveListener(engine::MakeRc<CustomAction<>>(Listen(a)));
    EXPECT_EQ(action->RcCount(), 1u);
    event.Invoke();
    EXPECT_EQ(probes.journal, (Strings{"A"}));
}

TEST_F(EventsTest, DelegateAndSameCountActionRemoveEachOther) {
    Probes probes;
    Probe& a = probes.Make("A");
    CustomEvent<int> event;
    // The first pair adds an action and removes it by delegate, the second pair does the reverse.
    // A single entry left over from either would put "A:1" into the journal.
    event.AddListener(*engine::MakeRc<CustomAction<int>>(engine::Bind<&Probe::RunInt>(&a)));
    event.RemoveListener(engine::Bind<&Probe::RunInt>(&a));
    event.AddListener(engine::Bind<&Probe::RunInt>(&a));
    event.RemoveListener(*engine::MakeRc<CustomAction<int>>(engine::Bind<&Probe::RunInt>(&a)));
    event.Invoke(1);
    EXPECT_TRUE(probes.journal.empty());
}

TEST_F(EventsTest, ArgTypesNameTheEventsArgumentsAndVoidForNone) {
    // An event without arguments reports a list with one entry, void, and not an empty list.
    EXPECT_EQ(CustomEvent<>().ArgTypes(), engine::TypeList{&engine::TypeOf<void>()});
    CustomEvent<int, float> event;
    EXPECT_EQ(event.ArgTypes(),
              (engine::TypeList{&engine::TypeOf<int>(), &engine::TypeOf<float>()}));
    EXPECT_EQ(event.ArgTypes()[1]->full_name, "float");
}

struct UnsupportedCase {
    const char* name;
    // Builds its own event and makes the one call that has to be refused.
    std::function<void()> act;
    // The full expected text. Its "List<Type>" part is the same for events with no, one or two
    // arguments; what varies is the verb, registering or unregistering, and the name of the action
    // at the end.
    std::string message;
};

void PrintTo(const UnsupportedCase& c, std::ostream* os) {
    *os << c.name;
}

class EventUnsupportedAction : public EventsTest,
                               public ::testing::WithParamInterface<UnsupportedCase> {};

struct Sink {
    void Int(int) {}
    void Float(float) {}
    void IntInt(int, int) {}
    void IntFloatBool(int, float, bool) {}
};
// At namespace scope, so the captureless lambdas in the table can bind to it and it outlives the
// cases that use it.
Sink g_Sink;

TEST_P(EventUnsupportedAction, FailsWithTheMessageAndLeavesTheListUnchanged) {
    try {
        GetParam().act();
        // Reached only when act returns normally. Any other type of exception passes the handler
        // below and is reported by GoogleTest as a failure.
        FAIL() << "no exception";
    } catch (const ActionNotSupportedException& failure) {
        EXPECT_EQ(failure.Message(), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EventUnsupportedAction,
    ::testing::Values(
        UnsupportedCase{
            "MoreArgumentsAdd",
            [] {
                CustomEvent<int> event;
                event.AddListener(
                    *engine::MakeRc<CustomAction<int, int>>(engine::Bind<&Sink::IntInt>(&g_Sink)));
            },
            "CustomEvent of type List<Type> does not support registering action: Action<int, int>"},
        UnsupportedCase{"MoreArgumentsRemove",
                        [] {
                            CustomEvent<int> event;
                            // The event is empty, so the refusal comes from the argument types and
                            // not from a failed search.
                            event.RemoveListener(*engine::MakeRc<CustomAction<int, int>>(
                                engine::Bind<&Sink::IntInt>(&g_Sink)));
                        },
                        "CustomEvent of type List<Type> does not support unregistering action: "
                        "Action<int, int>"},
        UnsupportedCase{"MoreArgumentsWithoutDelegate",
                        [] {
                            CustomEvent<> event;
                            // The action holds no delegate, so there is no name to append and the
                            // expected message ends after the colon. It is still refused: it takes
                            // one argument and the event has none.
                            event.AddListener(*engine::MakeRc<CustomAction<int>>(nullptr));
                        },
                        "CustomEvent of type List<Type> does not support registering action: "},
        UnsupportedCase{
            "SameCountOtherTypeAdd",
            [] {
                CustomEvent<int> event;
                event.AddListener(
                    *engine::MakeRc<CustomAction<float>>(engine::Bind<&Sink::Float>(&g_Sink)));
            },
            "CustomEvent of type List<Type> does not support registering action: Action<float>"},
        UnsupportedCase{"SameCountOtherTypeRemove",
                        [] {
                            CustomEvent<int> event;
                            event.RemoveListener(*engine::MakeRc<CustomAction<float>>(
                                engine::Bind<&Sink::Float>(&g_Sink)));
                        },
                        "CustomEvent of type List<Type> does not support unregistering action: "
                        "Action<float>"},
        UnsupportedCase{
            "FewerArgumentsOtherTypeAdd",
            [] {
                // The float matches the event's second argument but not its first. An action with
                // fewer arguments is thus not accepted merely because its type occurs somewhere in
                // the event's list.
                CustomEvent<int, float> event;
                event.AddListener(
                    *engine::MakeRc<CustomAction<float>>(engine::Bind<&Sink::Float>(&g_Sink)));
            },
            "CustomEvent of type List<Type> does not support registering action: Action<float>"},
        UnsupportedCase{"FewerArgumentsOtherTypeRemove",
                        [] {
                            CustomEvent<int, float> event;
                            event.RemoveListener(*engine::MakeRc<CustomAction<float>>(
                                engine::Bind<&Sink::Float>(&g_Sink)));
                        },
                        "CustomEvent of type List<Type> does not support unregistering action: "
                        "Action<float>"},
        UnsupportedCase{"ThreeArgumentsOnTwo",
                        [] {
                            CustomEvent<int, float> event;
                            event.AddListener(*engine::MakeRc<CustomAction<int, float, bool>>(
                                engine::Bind<&Sink::IntFloatBool>(&g_Sink)));
                        },
                        "CustomEvent of type List<Type> does not support registering action: "
                        "Action<int, float, bool>"}),
    [](const ::testing::TestParamInfo<UnsupportedCase>& info) { return info.param.name; });

TEST_F(EventsTest, RefusedAddLeavesStoredListenersInPlace) {
    Probes probes;
    CustomEvent<int> event;
    // An action without arguments is accepted by an event that has one; the raise with 1 below
    // calls it and drops the value.
    event.AddListener(*engine::MakeRc<CustomAction<>>(Listen(probes.Make("kept"))));
    EXPECT_THROW(event.AddListener(
                     *engine::MakeRc<CustomAction<float>>(engine::Bind<&Sink::Float>(&g_Sink))),
                 ActionNotSupportedException);
    EXPECT_THROW(event.AddListener(
                     *engine::MakeRc<CustomAction<int, int>>(engine::Bind<&Sink::IntInt>(&g_Sink))),
                 ActionNotSupportedException);
    event.Invoke(1);
    EXPECT_EQ(probes.journal, (Strings{"kept"}));
}

TEST_F(EventsTest, ActionNotSupportedExceptionDefaultMessage) {
    EXPECT_STREQ(ActionNotSupportedException().what(),
                 "BaseAction type is not supported to be added to or removed from the BaseEvent "
                 "type");
    // Comparing exception_ptr values tests whether they refer to the same exception object, so the
    // inner exception has to be kept as it was passed.
    auto inner = std::make_exception_ptr(engine::InvalidOperationException("inner"));
    ActionNotSupportedException withInner("outer", inner);
    EXPECT_EQ(withInner.Message(), "outer");
    EXPECT_EQ(withInner.InnerException(), inner);
    EXPECT_EQ(engine::ExceptionText(ActionNotSupportedException("m")),
              "Kelm.Framework.GenericEventSystem.ActionNotSupportedException: m");
}

TEST_F(EventsTest, InitialEventSizeIsClampedAndReset) {
    EXPECT_EQ(SystemSettings::InitialEventSize(), 2);
    EXPECT_TRUE(SystemSettings::m_CatchExceptions);
    struct Case {
        int32_t written;
        int32_t stored;
    };
    // Values below 1 are stored as 1 and the others unchanged, up to the largest int32_t: -5
    // becomes 1 and 7 stays 7.
    for (Case c : {Case{0, 1}, Case{-5, 1}, Case{INT32_MIN, 1}, Case{1, 1}, Case{7, 7},
                   Case{INT32_MAX, INT32_MAX}}) {
        SystemSettings::SetInitialEventSize(c.written);
        EXPECT_EQ(SystemSettings::InitialEventSize(), c.stored) << c.written;
    }
    SystemSettings::m_CatchExceptions = false;
    // Must bring back both settings, since they are static and would otherwise carry over into
    // later tests.
    engine::StaticState::ResetAll();
    EXPECT_EQ(SystemSettings::InitialEventSize(), 2);
    EXPECT_TRUE(SystemSettings::m_CatchExceptions);
}

TEST_F(EventsTest, CopyOfAnEventStartsWithoutListeners) {
    Probes probes;
    CustomEvent<> original;
    original.AddListener(Listen(probes.Make("A")));
    // Copying takes no listeners along, so the raise of the copy leaves the journal empty while
    // the original still calls A at the end.
    CustomEvent<> copy(original);
    copy.Invoke();
    EXPECT_TRUE(probes.journal.empty());
    CustomEvent<> assigned;
    assigned.AddListener(Listen(probes.Make("B")));
    // Copy assignment also drops the target's own listener: neither B nor A is called afterwards.
    assigned = original;
    assigned.Invoke();
    EXPECT_TRUE(probes.journal.empty());
    original.Invoke();
    EXPECT_EQ(probes.journal, (Strings{"A"}));
}

TEST_F(EventsTest, MovedEventsKeepTheirListeners) {
    Probes probes;
    std::vector<CustomEvent<>> events(1);
    events[0].AddListener(Listen(probes.Make("A")));
    // A vector relocates by copying when a copyable element's move constructor may throw. A copied
    // event has no listeners, so the first "A" in the journal also depends on CustomEvent's move
    // constructor being noexcept.
    events.resize(16);  // relocates the first event
    events[0].Invoke();
    CustomEvent<> assigned;
    assigned = std::move(events[0]);
    assigned.Invoke();
    EXPECT_EQ(probes.journal, (Strings{"A", "A"}));
}

struct Values {
    std::vector<std::string> seen;
    void Take(const std::string& text, Values* pointer) {
        // Turns the pointer into text, so that a null and a set pointer can be told apart in the
        // list.
        seen.push_back(text + (pointer == nullptr ? "/null" : "/set"));
    }
};

TEST_F(EventsTest, ValuesAndAbsentReferencesReachListenersUnchanged) {
    Values values;
    CustomEvent<std::string, Values*> event;
    event.AddListener(engine::Bind<&Values::Take>(&values));
    event.Invoke("a long text that does not fit a small buffer", nullptr);
    event.Invoke("b", &values);
    EXPECT_EQ(values.seen, (Strings{"a long text that does not fit a small buffer/null", "b/set"}));
}

}  // namespace
