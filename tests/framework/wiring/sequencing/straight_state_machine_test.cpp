// The straight state machine, authored as a designer does: states that call handlers by
// position and wait for stored completion events, started on enable, with its events ringing
// bells; stepped in the headless loop.
#include "framework/wiring/sequencing/straight_state_machine.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/scene_object.h"
#include "framework/wiring/extensions/conditional_actions.h"
#include "tests/framework/wiring/extensions/extensions_test_support.h"

namespace extensions_test {
namespace {

using Extensions::ConditionalAction;
using Sequencing::StraightStateMachineIsInState;
using Sequencing::SudoStraightStateMachine;
using State = SudoStraightStateMachine::State;

// Builds a state machine scene in two steps and checks the run through journal lines of a bell's
// name and frame number. MakeMachine() creates the machine on an inactive object, lets the test
// author its states and collects the wiring of its events in `records`; a test may add links of
// its own. Begin() then registers the records and activates the object, which starts the machine
// unless its auto start is off. From there the tests raise publisher events by hand or step
// frames. Lines stamped 0 come from before the first step.
class StateMachineTest : public ExtensionsTest {
  protected:
    // The machine's object stays inactive until Begin(), so that the wiring of its events
    // exists when it starts on enable.
    template <class F>
    SudoStraightStateMachine* MakeMachine(F&& author) {
        machineObject = engine::SceneObject::Create("Machine");
        // Inactive before the component is added, so its callbacks wait for activation and find
        // the authored fields.
        machineObject->SetActive(false);
        auto* machine = machineObject->AddComponent<SudoStraightStateMachine>();
        author(*machine);
        // The machine's events by position are 0 start, 1 stop and 2 end. Its actions, used by the
        // tests' own links, are 0 start and 1 stop.
        records.push_back(Link(machine, 0, Make<Stamp>("Started"), 0));
        records.push_back(Link(machine, 1, Make<Stamp>("Stopped"), 0));
        records.push_back(Link(machine, 2, Make<Stamp>("Ended"), 0));
        return machine;
    }
    // A state that rings its own bell when entered.
    State Ringing(const std::string& bell, bool autoComplete,
                  std::vector<EventRegisterData> completeEvents = {}) {
        State state;
        // The bell is the first action; tests append others behind it, so its line marks the entry
        // to the state.
        state.m_Actions = {Call(Make<Stamp>(bell), 0)};
        state.m_AutoComplete = autoComplete;
        state.m_CompleteEvents = std::move(completeEvents);
        return state;
    }
    void Begin() {
        // The records are moved out, so links must be added before Begin(). Registering has to
        // precede the activation: the machine raises its start event during SetActive(true), and
        // with immediate switching its end event too.
        Wire(std::move(records));
        machineObject->SetActive(true);
    }

    engine::SceneObject* machineObject = nullptr;
    std::vector<RegisterData> records;
};

struct AutoCase {
    const char* name;
    bool switchOnNextFrame;
    Lines expected;  // "<bell> <frame>"
};

class AutoCompleteTest : public StateMachineTest, public ::testing::WithParamInterface<AutoCase> {};

// Next-frame switching needs three steps: S0 to S1, S1 to S2, and S2 to the end. The fourth step
// shows that nothing follows.
TEST_P(AutoCompleteTest, RunsAutomaticStatesInOrder) {
    const AutoCase& c = GetParam();
    SudoStraightStateMachine* machine = MakeMachine([&](SudoStraightStateMachine& m) {
        m.m_SwitchOnNextFrame = c.switchOnNextFrame;
        m.m_States = {Ringing("S0", true), Ringing("S1", true), Ringing("S2", true)};
    });
    Begin();
    Frames(4);
    EXPECT_EQ(Journal(), c.expected);
    EXPECT_FALSE(machine->IsRunning());
    // After the end the index equals the number of states, one past the last.
    EXPECT_EQ(machine->CurrentStateIndex(), 3);
    EXPECT_TRUE(m_Log.Entries().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Switches, AutoCompleteTest,
    ::testing::Values(
        AutoCase{"OnTheNextFrame", true, {"S0 0", "Started 0", "S1 1", "S2 2", "Ended 3"}},
        // Every switch nests inside the start: the end comes before OnStart.
        AutoCase{"AtOnce", false, {"S0 0", "S1 0", "S2 0", "Ended 0", "Started 0"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StateMachineTest, StatesWaitForTheirCompletionEventsOnly) {
    auto* a = Make<Publisher>("A");
    auto* b = Make<Publisher>("B");
    SudoStraightStateMachine* machine = MakeMachine([&](SudoStraightStateMachine& m) {
        // State 0 and state 2 wait for the same event, so a listener left over from state 0 would
        // show up as an extra switch.
        m.m_States = {Ringing("S0", false, {On(a, kOnPing)}),
                      Ringing("S1", false, {On(b, kOnValue), On(b, kOnPair)}),
                      Ringing("S2", false, {On(a, kOnPing)})};
    });
    Begin();
    EXPECT_EQ(Journal(), (Lines{"S0 0", "Started 0"}));

    a->OnPing.Invoke();
    // No frame has been stepped: a completion event switches inside its Invoke, and next-frame
    // switching concerns automatic completion only.
    EXPECT_EQ(machine->CurrentStateIndex(), 1);
    a->OnPing.Invoke();  // state 0 was left: its listener is gone
    EXPECT_EQ(machine->CurrentStateIndex(), 1);
    // The event's arguments play no part in the completion; raising it is enough.
    b->OnPair.Invoke(1, 2);  // either completion event of state 1
    EXPECT_EQ(machine->CurrentStateIndex(), 2);
    b->OnValue.Invoke(3);  // state 1's other event is gone too
    a->OnPing.Invoke();
    EXPECT_EQ(Journal(), (Lines{"S0 0", "Started 0", "S1 0", "S2 0", "Ended 0"}));
    EXPECT_FALSE(machine->IsRunning());

    Frames(2);
    a->OnPing.Invoke();
    b->OnValue.Invoke(1);
    // Still the five lines from above: an ended machine listens to none of its states' events.
    EXPECT_EQ(Journal().size(), 5u);
    EXPECT_TRUE(m_Log.Entries().empty());
}

struct StopCase {
    const char* name;
    int completions;  // A is raised this many times before the stop
    Lines afterStop;  // what the stop raised
    // A stop leaves the index where it was, except in the last state, where it also ends the
    // machine and the index becomes 3.
    int indexAfter;
};

class StopMachineTest : public StateMachineTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopMachineTest, StopEndsOnlyInTheLastState) {
    const StopCase& c = GetParam();
    auto* a = Make<Publisher>("A");
    auto* stop = Make<Publisher>("Stop");
    auto* ask = Make<Publisher>("Ask");
    SudoStraightStateMachine* machine = MakeMachine([&](SudoStraightStateMachine& m) {
        m.m_States = {Ringing("S0", false, {On(a, kOnPing)}),
                      Ringing("S1", false, {On(a, kOnPing)}),
                      Ringing("S2", false, {On(a, kOnPing)})};
    });
    // This link and those of the gate below must be in `records` before Begin() hands them over.
    records.push_back(Link(stop, kOnPing, machine, 1));
    // A gate on "in the state where it stopped".
    auto* inState =
        Author<StraightStateMachineIsInState>("InState", [&](StraightStateMachineIsInState& s) {
            s.m_StateMachine = machine;
            // State numbers count from one: after one completion the index is 1 and the number is
            // 2.
            s.m_StateNumber = c.completions + 1;
        });
    // The gate raises event 0 when its condition is true and event 1 when it is false, so asking
    // it journals "Yes" or "No".
    auto* gate =
        Author<ConditionalAction>("Gate", [&](ConditionalAction& g) { g.m_Condition = inState; });
    records.push_back(Link(ask, kOnPing, gate, 0));
    records.push_back(Link(gate, 0, Make<Stamp>("Yes"), 0));
    records.push_back(Link(gate, 1, Make<Stamp>("No"), 0));
    Begin();
    for (int i = 0; i < c.completions; ++i)
        a->OnPing.Invoke();

    // Drops the lines of the start and the completions, leaving only what the stop raises.
    Journal().clear();
    stop->OnPing.Invoke();
    EXPECT_EQ(Journal(), c.afterStop);
    EXPECT_FALSE(machine->IsRunning());
    EXPECT_EQ(machine->CurrentStateIndex(), c.indexAfter);

    Journal().clear();
    a->OnPing.Invoke();  // no listener is left
    stop->OnPing.Invoke();
    ask->OnPing.Invoke();
    // A second stop raises nothing, so the gate's answer stands alone. A machine stopped in state
    // 0 or 1 still counts as in that state. Stopped in the last, its index is 3 while the gate
    // asks for number 3, which is index 2, so the answer is "No".
    EXPECT_EQ(Journal(), (Lines{c.indexAfter == c.completions ? "Yes 0" : "No 0"}));
}

INSTANTIATE_TEST_SUITE_P(States, StopMachineTest,
                         ::testing::Values(StopCase{"First", 0, {"Stopped 0"}, 0},
                                           StopCase{"Second", 1, {"Stopped 0"}, 1},
                                           StopCase{"Last", 2, {"Stopped 0", "Ended 0"}, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StateMachineTest, StartWhileRunningDoesNothingAndLaterStartsBeginAgain) {
    auto* a = Make<Publisher>("A");
    auto* start = Make<Publisher>("Start");
    auto* stop = Make<Publisher>("Stop");
    SudoStraightStateMachine* machine = MakeMachine([&](SudoStraightStateMachine& m) {
        m.m_States = {Ringing("S0", false, {On(a, kOnPing)}),
                      Ringing("S1", false, {On(a, kOnPing)})};
    });
    records.push_back(Link(start, kOnPing, machine, 0));
    records.push_back(Link(stop, kOnPing, machine, 1));
    Begin();
    a->OnPing.Invoke();
    start->OnPing.Invoke();
    // A start that was obeyed would have gone back to index 0.
    EXPECT_EQ(machine->CurrentStateIndex(), 1);

    stop->OnPing.Invoke();
    start->OnPing.Invoke();
    // A new start begins at the first state; it does not resume where the stop happened.
    EXPECT_EQ(machine->CurrentStateIndex(), 0);
    a->OnPing.Invoke();
    a->OnPing.Invoke();  // ends
    start->OnPing.Invoke();
    // The stop came in the last state, so it also ended the machine.
    EXPECT_EQ(Journal(), (Lines{"S0 0", "Started 0", "S1 0", "Stopped 0", "Ended 0", "S0 0",
                                "Started 0", "S1 0", "Ended 0", "S0 0", "Started 0"}));
}

TEST_F(StateMachineTest, IsInStateFollowsTheMachine) {
    auto* a = Make<Publisher>("A");
    SudoStraightStateMachine* machine = MakeMachine([&](SudoStraightStateMachine& m) {
        m.m_States = {Ringing("S0", false, {On(a, kOnPing)}),
                      Ringing("S1", false, {On(a, kOnPing)})};
    });
    std::vector<StraightStateMachineIsInState*> numbers;
    // For two states the numbers cover every position: 0 is not started (index -1), 1 and 2 are
    // the states, and 3 is ended (index 2).
    for (int number = 0; number <= 3; ++number)
        numbers.push_back(
            Author<StraightStateMachineIsInState>("InState", [&](StraightStateMachineIsInState& s) {
                s.m_StateMachine = machine;
                s.m_StateNumber = number;
            }));
    auto* unset = Author<StraightStateMachineIsInState>(
        "NoMachine", [](StraightStateMachineIsInState& s) { s.m_StateNumber = 5; });
    // Reads all conditions afresh on each call, so one list shows that exactly one number holds at
    // a time.
    auto truths = [&] {
        std::vector<bool> values;
        for (auto* number : numbers)
            values.push_back(number->GetValue());
        return values;
    };

    EXPECT_EQ(truths(), (std::vector<bool>{true, false, false, false}));
    Begin();
    EXPECT_EQ(truths(), (std::vector<bool>{false, true, false, false}));
    a->OnPing.Invoke();
    EXPECT_EQ(truths(), (std::vector<bool>{false, false, true, false}));
    a->OnPing.Invoke();
    EXPECT_EQ(truths(), (std::vector<bool>{false, false, false, true}));
    // Takes the ended machine back to index -1, the same as before its first start.
    machine->ResetStateMachine();
    EXPECT_EQ(truths(), (std::vector<bool>{true, false, false, false}));
    // With no machine set the condition is true, although its number is 5.
    EXPECT_TRUE(unset->GetValue());

    // An index stored with the scene at the top of the int range compares without overflow.
    machine->m_StateIndex = INT_MAX;
    EXPECT_EQ(truths(), (std::vector<bool>{false, false, false, false}));
}

// [0] Raise: pings the publisher in its field.
class Raiser : public EventableBehaviour {
  public:
    void AddActions(ActionList list) override { list.Add(engine::Bind<&Raiser::Raise>(this)); }
    void Raise() { m_Target->OnPing.Invoke(); }
    // Must be set before the action runs, as Raise() uses it without a check.
    engine::Ref<Publisher> m_Target;
};

TEST_F(StateMachineTest, AnActionThatCompletesItsOwnStateSwitchesInsideTheCall) {
    auto* a = Make<Publisher>("A");
    auto* raiser = Author<Raiser>("Raiser", [&](Raiser& r) { r.m_Target = a; });
    SudoStraightStateMachine* machine = MakeMachine([&](SudoStraightStateMachine& m) {
        State first = Ringing("S0", false, {On(a, kOnPing)});
        // Raises state 0's completion event while state 0 is still running its actions. This works
        // only if the state's listeners are attached before its actions are called; otherwise the
        // raise would go unheard and the index would stay 0.
        first.m_Actions.push_back(Call(raiser, 0));
        first.m_Actions.push_back(Call(Make<Stamp>("AfterRaise"), 0));
        // Both states wait for the same event, so state 1 attaches its listener while that event
        // is still being raised.
        m.m_States = {first, Ringing("S1", false, {On(a, kOnPing)})};
    });
    Begin();
    // The raise that completed state 0 does not also complete state 1, which started inside it;
    // state 0's later action still runs after the switch.
    EXPECT_EQ(Journal(), (Lines{"S0 0", "S1 0", "AfterRaise 0", "Started 0"}));
    EXPECT_EQ(machine->CurrentStateIndex(), 1);
}

TEST_F(StateMachineTest, StopCancelsAPendingNextFrameSwitch) {
    auto* stop = Make<Publisher>("Stop");
    auto* start = Make<Publisher>("Start");
    SudoStraightStateMachine* machine = MakeMachine([&](SudoStraightStateMachine& m) {
        m.m_States = {Ringing("S0", true), Ringing("S1", true), Ringing("S2", true)};
    });
    records.push_back(Link(stop, kOnPing, machine, 1));
    records.push_back(Link(start, kOnPing, machine, 0));
    Begin();
    // At this point the automatic switch to S1 is already waiting for frame 1.
    stop->OnPing.Invoke();
    Frames(3);
    EXPECT_EQ(Journal(), (Lines{"S0 0", "Started 0", "Stopped 0"}));
    EXPECT_EQ(machine->CurrentStateIndex(), 0);

    // Stopped and started again within one frame: the old switch must not advance the new run.
    Journal().clear();
    // Both starts ask for a switch in frame 4, and only the second may take effect. If the first
    // also survived, frame 4 would show "S2 4" after "S1 4" and the index would be 2.
    start->OnPing.Invoke();
    stop->OnPing.Invoke();
    start->OnPing.Invoke();
    Frames(1);
    EXPECT_EQ(Journal(), (Lines{"S0 3", "Started 3", "Stopped 3", "S0 3", "Started 3", "S1 4"}));
    EXPECT_EQ(machine->CurrentStateIndex(), 1);
}

// [0] Restart: stops and starts its machine, the first time only.
class Restarter : public EventableBehaviour {
  public:
    void AddActions(ActionList list) override { list.Add(engine::Bind<&Restarter::Restart>(this)); }
    void Restart() {
        // The flag is set before the restart, so when the new run reaches this state the action
        // does nothing. Without it each run would restart here and S2 would never be reached.
        if (std::exchange(m_Done, true))
            return;
        // The stop has to come first, because starting a running machine does nothing.
        m_Machine->StopMachine();
        m_Machine->StartMachine();
    }
    engine::Ref<SudoStraightStateMachine> m_Machine;
    bool m_Done = false;
};

TEST_F(StateMachineTest, ASwitchLeftOverFromARunRestartedInsideAStateDoesNotAdvanceTheNewRun) {
    auto* restarter = Author<Restarter>("Restarter", [](Restarter&) {});
    SudoStraightStateMachine* machine = MakeMachine([&](SudoStraightStateMachine& m) {
        // The second state's action restarts the machine; the old run then still asks for its
        // next-frame switch out of that state, which the new run reaches a frame later.
        State second = Ringing("S1", true);
        second.m_Actions.push_back(Call(restarter, 0));
        m.m_States = {Ringing("S0", true), second, Ringing("S2", true)};
    });
    // The restarter is needed to author the states, before the machine exists for it, so the
    // reference is filled in here, ahead of Begin().
    restarter->m_Machine = machine;
    Begin();
    Frames(5);
    // In frame 1 the restart happens inside S1's action, so the new S0 also rings in frame 1. The
    // new run then takes one frame per switch: S1 in 2, S2 in 3, the end in 4. A leftover switch
    // would bring S2 forward into frame 2.
    EXPECT_EQ(Journal(), (Lines{"S0 0", "Started 0", "S1 1", "Stopped 1", "S0 1", "Started 1",
                                "S1 2", "S2 3", "Ended 4"}));
    EXPECT_FALSE(machine->IsRunning());
    EXPECT_TRUE(m_Log.Entries().empty());
}

TEST_F(StateMachineTest, AnAutomaticCompletionAskedAfterAStopInsideTheStateIsIgnored) {
    SudoStraightStateMachine* machine = MakeMachine([&](SudoStraightStateMachine& m) {
        // With immediate switching the completion follows the actions in the same call, so only
        // the stopped machine itself can turn it down.
        m.m_SwitchOnNextFrame = false;
        State first = Ringing("S0", true);
        // The state's own action stops the machine before its automatic completion is asked.
        first.m_Actions.push_back(Call(&m, 1));
        m.m_States = {first, Ringing("S1", true)};
    });
    Begin();
    Frames(2);
    // The stop nests inside the start, which still raises its own event on the way out; hence
    // "Started" after "Stopped" although the machine is no longer running.
    EXPECT_EQ(Journal(), (Lines{"S0 0", "Stopped 0", "Started 0"}));
    EXPECT_FALSE(machine->IsRunning());
    EXPECT_EQ(machine->CurrentStateIndex(), 0);
}

TEST_F(StateMachineTest, DeactivationDropsThePendingSwitchWhenItDoesNotStop) {
    SudoStraightStateMachine* machine = MakeMachine([&](SudoStraightStateMachine& m) {
        m.m_AutoStop = false;
        // With auto start on, the reactivation below could begin a new run and hide whether the
        // old switch was dropped.
        m.m_AutoStart = false;
        m.m_States = {Ringing("S0", true), Ringing("S1", true)};
    });
    Begin();
    machine->StartMachine();
    // The switch to S1 was due in the next frame and is lost here; reactivating does not bring it
    // back.
    machineObject->SetActive(false);
    Frames(2);
    machineObject->SetActive(true);
    Frames(2);
    EXPECT_EQ(Journal(), (Lines{"S0 0", "Started 0"}));
    // The machine still counts as running in state 0, though with its switch gone it does not move
    // on by itself.
    EXPECT_TRUE(machine->IsRunning());
    EXPECT_EQ(machine->CurrentStateIndex(), 0);
}

TEST_F(StateMachineTest, AMachineWithoutStatesIsReportedAndStaysIdle) {
    SudoStraightStateMachine* machine = MakeMachine([](SudoStraightStateMachine&) {});
    Begin();
    Frames(2);
    EXPECT_TRUE(Journal().empty());
    EXPECT_FALSE(machine->IsRunning());
    // The refused start leaves the index at its idle value and raises no start event.
    EXPECT_EQ(machine->CurrentStateIndex(), -1);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("has no states"), std::string::npos) << Errors()[0];
}

TEST_F(StateMachineTest, UnresolvableCompletionEntriesAreSkippedAndTheStateWaits) {
    auto* a = Make<Publisher>("A");
    auto* gone = Make<Publisher>("Gone");
    // Taken while the publisher is alive, so that the entry refers to an object that is then
    // destroyed.
    const EventRegisterData goneEntry = On(gone, kOnPing);
    engine::Destroy(gone->GetSceneObject());
    EndFrame();
    SudoStraightStateMachine* machine = MakeMachine([&](SudoStraightStateMachine& m) {
        // Four ways to miss: a negative position, no object, a destroyed publisher, and position 3
        // on a publisher whose events end at 2.
        m.m_States = {Ringing("S0", false, {On(a, -1), On(nullptr, 0), goneEntry, On(a, 3)})};
    });
    Begin();
    // Raises each of A's three events, so an entry bound to the wrong one would complete the
    // state.
    a->OnPing.Invoke();
    a->OnValue.Invoke(1);
    a->OnPair.Invoke(1, 1);
    Frames(3);
    EXPECT_TRUE(machine->IsRunning());
    EXPECT_EQ(machine->CurrentStateIndex(), 0);
    EXPECT_TRUE(m_Log.Entries().empty());
}

// Unlike a null or destroyed publisher, which is skipped silently, a live object of the wrong kind
// is logged as an error.
TEST_F(StateMachineTest, AnObjectThatPublishesNoEventsIsAnInvalidCast) {
    auto* plain = Make<Plain>("Plain");
    MakeMachine(
        [&](SudoStraightStateMachine& m) { m.m_States = {Ringing("S0", false, {On(plain, 0)})}; });
    Begin();
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("InvalidCastException"), std::string::npos) << Errors()[0];
}

TEST_F(StateMachineTest, AMismatchedActionEndsTheStatesRun) {
    auto* lamp = Make<Handler>("Lamp");
    SudoStraightStateMachine* machine = MakeMachine([&](SudoStraightStateMachine& m) {
        State first = Ringing("S0", true);
        // State actions are called without arguments, so one that takes an int fails when its turn
        // comes, after the bell has rung.
        first.m_Actions.push_back(Call(lamp, kTake));  // a one-argument action
        first.m_Actions.push_back(Call(Make<Stamp>("Later"), 0));
        m.m_States = {first, Ringing("S1", true)};
    });
    Begin();
    Frames(3);
    // Neither the later action nor the automatic completion happen, nor OnStart.
    EXPECT_EQ(Journal(), (Lines{"S0 0"}));
    // The run is marked as running in state 0 before the actions are called, so the failure leaves
    // it there, waiting without a switch to come.
    EXPECT_TRUE(machine->IsRunning());
    EXPECT_EQ(machine->CurrentStateIndex(), 0);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("InvalidCastException"), std::string::npos) << Errors()[0];
}

TEST_F(StateMachineTest, ADestroyedMachineIgnoresItsCompletionEvents) {
    auto* a = Make<Publisher>("A");
    SudoStraightStateMachine* machine = MakeMachine([&](SudoStraightStateMachine& m) {
        // With auto stop on, the destruction could stop the machine and remove the listener first;
        // off, the publisher's event is raised with the machine gone while its state was still
        // waiting.
        m.m_AutoStop = false;
        m.m_States = {Ringing("S0", false, {On(a, kOnPing)}), Ringing("S1", false)};
    });
    Begin();
    engine::Destroy(machine->GetSceneObject());
    EndFrame();
    a->OnPing.Invoke();
    EXPECT_EQ(Journal(), (Lines{"S0 0", "Started 0"}));
    // The raise neither enters S1 nor logs an error for the destroyed machine.
    EXPECT_TRUE(m_Log.Entries().empty());
}

TEST_F(StateMachineTest, APublisherDestroyedWhileAStateWaitsIsLeftAlone) {
    auto* a = Make<Publisher>("A");
    auto* stop = Make<Publisher>("Stop");
    SudoStraightStateMachine* machine = MakeMachine([&](SudoStraightStateMachine& m) {
        m.m_States = {Ringing("S0", false, {On(a, kOnPing)}), Ringing("S1", false)};
    });
    records.push_back(Link(stop, kOnPing, machine, 1));
    Begin();
    // State 0 is still listening to this publisher when it goes, so the stop below has a listener
    // to remove from an event that no longer exists.
    engine::Destroy(a->GetSceneObject());
    EndFrame();
    stop->OnPing.Invoke();  // removing the listener must not reach the released event
    EXPECT_FALSE(machine->IsRunning());
    EXPECT_TRUE(m_Log.Entries().empty());
}

}  // namespace
}  // namespace extensions_test
