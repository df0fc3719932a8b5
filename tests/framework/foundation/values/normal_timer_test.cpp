// Timers on scaled game time: the order of their events, pausing and resuming, the time scale,
// the snapped steps and what they publish.
#include "framework/foundation/values/normal_timer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/delegate.h"
#include "engine/core/player_loop.h"
#include "engine/core/scene_object.h"
#include "engine/core/text.h"
#include "tests/framework/foundation/foundation_test_support.h"

namespace {
using namespace Kelm::Framework::Timers;
using namespace Kelm::Framework::GenericEventSystem;
using foundation_test::FoundationTest;
using Lines = std::vector<std::string>;

// Writes every timer event as "<event> <value>".
struct TimerJournal {
    // Lines are kept in call order, so comparing the whole vector checks how different events
    // follow each other as well as their values.
    Lines lines;
    void Start(float t) { lines.push_back("start " + engine::ToText(t)); }
    void End(float t) { lines.push_back("end " + engine::ToText(t)); }
    void Tick(float t) { lines.push_back("update " + engine::ToText(t)); }
    void Snap(float t) { lines.push_back("snap " + engine::ToText(t)); }

    // The listeners hold this journal's address, so the journal must outlive every call or frame
    // in which the timer can still raise an event.
    void Listen(NormalTimer& timer) {
        timer.OnStartTimer.AddListener(engine::Bind<&TimerJournal::Start>(this));
        timer.OnEndTimer.AddListener(engine::Bind<&TimerJournal::End>(this));
        timer.OnUpdateTimer.AddListener(engine::Bind<&TimerJournal::Tick>(this));
    }
    // The cast selects the overload above for the three shared events. Without it the call would
    // match this same overload again and recurse without end.
    void Listen(SnappedTimer& timer) {
        Listen(static_cast<NormalTimer&>(timer));
        timer.OnSnappedUpdate.AddListener(engine::Bind<&TimerJournal::Snap>(this));
    }
    // Hands over the lines and leaves the journal empty, so each comparison covers only what
    // happened since the previous Take.
    Lines Take() { return std::exchange(lines, {}); }
};

// Gives every timer a scene object of its own, so a test can destroy or copy one timer without
// touching another.
template <class T>
T* MakeTimer() {
    return engine::SceneObject::Create("Timer")->AddComponent<T>();
}

class Timer : public FoundationTest {};

TEST_F(Timer, RunsFromRestartToItsDurationThenStopsByItself) {
    auto* timer = MakeTimer<NormalTimer>();
    TimerJournal journal;
    journal.Listen(*timer);
    EXPECT_FALSE(timer->IsActivated());
    Frames(2, 0.25f);
    EXPECT_EQ(journal.Take(), Lines{}) << "a timer does nothing until it is started";

    timer->RestartTimer();
    EXPECT_EQ(journal.Take(), (Lines{"start 10", "update 0"}));
    EXPECT_TRUE(timer->IsActivated());

    // 39 steps of 0.25 s make 9.75 s, one frame short of the 10 s duration. A quarter is exact in
    // binary, so the sums carry no rounding error and can be compared as text.
    Frames(39, 0.25f);  // up to 9.75 s after the restart
    Lines expected;
    for (int i = 1; i <= 39; ++i)
        expected.push_back("update " + engine::ToText(0.25f * static_cast<float>(i)));
    EXPECT_EQ(journal.Take(), expected);

    Frames(1, 0.25f);  // exactly 10 s: the last update and the end, in that order
    EXPECT_EQ(journal.Take(), (Lines{"update 10", "end 10"}));
    EXPECT_FALSE(timer->IsActivated());
    EXPECT_FLOAT_EQ(timer->ElapsedTime(), 10.0f);

    Frames(3, 0.25f);
    EXPECT_EQ(journal.Take(), Lines{});
    EXPECT_FLOAT_EQ(timer->ElapsedTime(), 10.0f) << "the elapsed time stays until a restart";
}

TEST_F(Timer, FrameThatOvershootsTheDurationReportsTheDurationItself) {
    auto* timer = MakeTimer<NormalTimer>();
    timer->m_Duration = 0.3f;
    TimerJournal journal;
    journal.Listen(*timer);
    timer->RestartTimer();
    // Drops the start event and the update at 0 that the restart raised, which leaves only the
    // events of the frames below.
    journal.Take();
    Frames(2, 0.25f);  // 0.25, then 0.5 which is past 0.3
    EXPECT_EQ(journal.Take(), (Lines{"update 0.25", "update 0.3", "end 0.3"}));
}

TEST_F(Timer, ResumeAndActivateStartAFreshTimerFromZeroWithoutTheStartEvent) {
    for (bool throughActivate : {false, true}) {
        SCOPED_TRACE(throughActivate ? "Activate(true)" : "ResumeTimer");
        // The four frames put 1 s on the game clock. A timer that measured from clock zero would
        // then report 1.25 in its first frame instead of 0.25.
        Frames(4, 0.25f);  // game time is not 0 when the timer starts
        auto* timer = MakeTimer<NormalTimer>();
        TimerJournal journal;
        journal.Listen(*timer);
        if (throughActivate)
            timer->Activate(true);
        else
            timer->ResumeTimer();
        EXPECT_TRUE(timer->IsActivated());
        Frames(2, 0.25f);
        EXPECT_EQ(journal.Take(), (Lines{"update 0.25", "update 0.5"}));
        timer->OnUpdateTimer.RemoveAllListeners();  // the journal goes with this iteration
        engine::Destroy(timer->GetSceneObject());
    }
}

TEST_F(Timer, PausedTimerKeepsItsTimeAndContinuesFromItWhenResumed) {
    auto* timer = MakeTimer<NormalTimer>();
    TimerJournal journal;
    journal.Listen(*timer);
    timer->RestartTimer();
    Frames(16, 0.25f);  // 4 s
    timer->PauseTimer();
    EXPECT_FALSE(timer->IsActivated());
    journal.Take();

    // The elapsed time must stay at 4 here. If the pause did not hold, these eight frames would
    // carry it to 6.
    Frames(8, 0.25f);  // 2 s pass while paused
    EXPECT_EQ(journal.Take(), Lines{});
    EXPECT_FLOAT_EQ(timer->ElapsedTime(), 4.0f);

    // The 2 s spent paused must not count after resuming: the next frame gives 4 + 0.25 = 4.25,
    // not 6.25. Activate(true) has to continue the run just as ResumeTimer does.
    timer->Activate(true);
    Frames(1, 0.25f);
    EXPECT_EQ(journal.Take(), (Lines{"update 4.25"}));
    // No frame runs between these four calls, so no time passes and the next update is 4.25 + 0.25
    // = 4.5. The repeated calls check that pausing a paused timer or resuming a running one does
    // not shift its time.
    timer->Activate(false);
    timer->PauseTimer();  // a second pause changes nothing
    timer->ResumeTimer();
    timer->ResumeTimer();  // nor does a second resume
    Frames(1, 0.25f);
    EXPECT_EQ(journal.Take(), (Lines{"update 4.5"}));
}

TEST_F(Timer, RestartDuringARunStartsOverFromZero) {
    auto* timer = MakeTimer<NormalTimer>();
    TimerJournal journal;
    journal.Listen(*timer);
    timer->RestartTimer();
    // Eight frames bring the run to 2 s. If the restart kept that time, the frame after it would
    // report 2.25 instead of 0.25.
    Frames(8, 0.25f);
    journal.Take();
    timer->RestartTimer();
    Frames(1, 0.25f);
    EXPECT_EQ(journal.Take(), (Lines{"start 10", "update 0", "update 0.25"}));
}

TEST_F(Timer, StandsStillWhileTheTimeScaleIsZero) {
    auto* timer = MakeTimer<NormalTimer>();
    TimerJournal journal;
    journal.Listen(*timer);
    timer->RestartTimer();
    Frames(2, 0.25f);
    // Frames still run at scale 0 and the timer still raises its update in each, with the same
    // value. The expected list therefore has 0.5 five times: once from the running frame and four
    // times from the halted ones.
    engine::Time::SetTimeScale(0);
    Frames(4, 0.25f);
    engine::Time::SetTimeScale(1);
    Frames(1, 0.25f);
    EXPECT_EQ(journal.Take(),
              (Lines{"start 10", "update 0", "update 0.25", "update 0.5", "update 0.5",
                     "update 0.5", "update 0.5", "update 0.5", "update 0.75"}));
}

TEST_F(Timer, SnappedTimerReportsEachWholeStepOnce) {
    auto* timer = MakeTimer<SnappedTimer>();
    // Only the duration is set. The step size stays at its default, which the expected lines show
    // to be 1.
    timer->m_Duration = 3;
    TimerJournal journal;
    journal.Listen(*timer);
    timer->RestartTimer();
    EXPECT_EQ(journal.Take(), (Lines{"start 3", "update 0", "snap 0"}));
    // The step is reported after the update of the frame that reaches it, so "snap 1" follows
    // "update 1" and comes before "update 1.25".
    Frames(5, 0.25f);  // 0.25 .. 1.25: one step crossed
    EXPECT_EQ(journal.Take(), (Lines{"update 0.25", "update 0.5", "update 0.75", "update 1",
                                     "snap 1", "update 1.25"}));
    Frames(7, 0.25f);  // to 3: the end reports the last step before the end event
    EXPECT_EQ(journal.Take(),
              (Lines{"update 1.5", "update 1.75", "update 2", "snap 2", "update 2.25", "update 2.5",
                     "update 2.75", "update 3", "snap 3", "end 3"}));

    // A restart sets the elapsed time to 0 but keeps the last reported step. Whether "snap 0"
    // appears therefore depends on where the previous run had got to, as the two restarts here
    // show.
    timer->RestartTimer();  // the last step was 3: 0 is new again
    EXPECT_EQ(journal.Take(), (Lines{"start 3", "update 0", "snap 0"}));
    timer->RestartTimer();  // the last step was already 0
    EXPECT_EQ(journal.Take(), (Lines{"start 3", "update 0"}));
}

TEST_F(Timer, TimeSnapperReportsOnlyAChangedStep) {
    struct Case {
        // The previous field is the step remembered before the call, and stored is what must be
        // left in that variable afterwards.
        float elapsed, snap, previous;
        bool changed;
        float stored;
    };
    // The step is the elapsed time less its remainder by the snap: 2.75 by 0.5 leaves 0.25, so the
    // step is 2.5. That is a change from 2.0 but not from 2.5. A previous value of -1 lies below
    // any step of a time that is not negative, so even step 0 counts as changed.
    const Case cases[] = {
        {0.0f, 1.0f, -1.0f, true, 0.0f},
        {0.99f, 1.0f, 0.0f, false, 0.0f},
        {1.0f, 1.0f, 0.0f, true, 1.0f},
        {2.75f, 0.5f, 2.0f, true, 2.5f},
        {2.75f, 0.5f, 2.5f, false, 2.5f},
        {7.0f, 2.5f, -1.0f, true, 5.0f},
        // A snap of 0 has no steps: the remainder is NaN and nothing ever changes.
        {3.0f, 0.0f, -1.0f, false, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::ToText(c.elapsed) + " by " + engine::ToText(c.snap));
        // SnapTime writes the new step back through this argument, so each case needs a variable
        // that can be modified.
        float previous = c.previous;
        EXPECT_EQ(TimeSnapper::SnapTime(c.elapsed, c.snap, previous), c.changed);
        EXPECT_FLOAT_EQ(previous, c.stored);
    }
}

TEST_F(Timer, PublishesItsEventsAndActionsInTheirStoredOrder) {
    auto* timer = MakeTimer<SnappedTimer>();
    std::vector<BaseEvent*> events;
    std::vector<std::optional<std::string>> names;
    // The optional second list runs parallel to the events and receives one entry for each. All
    // four are empty here because these events carry no name of their own.
    timer->AddEvents(EventList(events, &names));
    EXPECT_EQ(events, (std::vector<BaseEvent*>{&timer->OnStartTimer, &timer->OnEndTimer,
                                               &timer->OnUpdateTimer, &timer->OnSnappedUpdate}));
    EXPECT_EQ(names, (std::vector<std::optional<std::string>>(4, std::nullopt)));

    auto* normal = MakeTimer<NormalTimer>();
    // Emptied so that the comparison below sees only the plain timer's three events.
    events.clear();
    normal->AddEvents(EventList(events));
    EXPECT_EQ(events, (std::vector<BaseEvent*>{&normal->OnStartTimer, &normal->OnEndTimer,
                                               &normal->OnUpdateTimer}));

    // The position in this list is what the calls below rely on: 0 restarts, 1 resumes, 2 pauses
    // and 3 takes the bool for Activate.
    const foundation_test::Actions actions = foundation_test::PublishedActions(*timer);
    EXPECT_EQ(foundation_test::ActionNames(actions),
              (Lines{"RestartTimer", "ResumeTimer", "PauseTimer", "Activate"}));
    EXPECT_EQ(foundation_test::ActionArgTypes(actions), (Lines{"", "", "", "bool"}));

    // The published actions drive this timer.
    TimerJournal journal;
    journal.Listen(*timer);
    foundation_test::CallAction(actions[0]);
    EXPECT_EQ(journal.Take(), (Lines{"start 10", "update 0", "snap 0"}));
    // The argument must reach Activate as false. The timer is running at this point, so a lost or
    // inverted value would leave it active.
    foundation_test::CallAction(actions[3], false);
    EXPECT_FALSE(timer->IsActivated());
    foundation_test::CallAction(actions[1]);
    EXPECT_TRUE(timer->IsActivated());
    foundation_test::CallAction(actions[2]);
    EXPECT_FALSE(timer->IsActivated());
}

struct DestroyJournal {
    std::vector<IMultipleEventHandler*> calls;
    void Destroyed(IMultipleEventHandler* handler) { calls.push_back(handler); }
};

// Adding the same callback twice keeps two subscriptions, so the journal expects the timer twice.
TEST_F(Timer, DestructionNoticeCallsEachSubscriptionWithTheTimer) {
    auto* timer = MakeTimer<NormalTimer>();
    DestroyJournal journal, removed;
    timer->AddOnDestroy(engine::Bind<&DestroyJournal::Destroyed>(&journal));
    timer->AddOnDestroy(engine::Bind<&DestroyJournal::Destroyed>(&journal));
    timer->AddOnDestroy(engine::Bind<&DestroyJournal::Destroyed>(&removed));
    // The delegate passed here is a newly built one, so removal has to match by bound object and
    // method. If it found no match, the removed journal would receive a call.
    timer->RemoveOnDestroy(engine::Bind<&DestroyJournal::Destroyed>(&removed));
    engine::Destroy(timer->GetSceneObject());
    // A frame is stepped so that a destroy put off to the frame's end has happened before the
    // check.
    Frames(1, 0.25f);
    // The timer pointer is only compared by address here. It must not be dereferenced once its
    // object has been destroyed.
    EXPECT_EQ(journal.calls, (std::vector<IMultipleEventHandler*>{timer, timer}));
    EXPECT_TRUE(removed.calls.empty());
}

TEST_F(Timer, CopyKeepsTheAuthoredSettingsAndStartsStoppedWithoutListeners) {
    auto* original = MakeTimer<SnappedTimer>();
    original->m_Duration = 4;
    original->m_Snap = 0.5f;
    TimerJournal journal;
    journal.Listen(*original);
    original->RestartTimer();
    // Half a second of running gives the original an elapsed time and a last step of 0.5, so
    // run-time state carried into the copy would show up in the checks below.
    Frames(2, 0.25f);
    journal.Take();

    auto* copy = engine::Instantiate(original);
    EXPECT_FLOAT_EQ(copy->Duration(), 4.0f);
    EXPECT_FLOAT_EQ(copy->m_Snap, 0.5f);
    EXPECT_FALSE(copy->IsActivated());
    EXPECT_FLOAT_EQ(copy->ElapsedTime(), 0.0f);
    TimerJournal copyJournal;
    copyJournal.Listen(*copy);
    copy->RestartTimer();
    EXPECT_EQ(copyJournal.Take(), (Lines{"start 4", "update 0", "snap 0"}))
        << "the copy reports its own first step";
    // The journal was emptied before the copy was made. Listeners carried over by the copy would
    // have written the copy's restart into it.
    EXPECT_EQ(journal.Take(), Lines{}) << "the original's listeners stay with the original";
}

}  // namespace
