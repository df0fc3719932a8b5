/*
 * Drives tweens through whole engine frames and compares the callbacks they make, in exact order,
 * with expected lists of lines. A probe binds its own methods to a tween, and each callback
 * appends a line to the journal that the fixture shares between probes. Frames of fixed length
 * advance the tweens, so the values in the lines can be worked out by hand. A test clears the
 * journal between phases, so that an expectation covers just what happened since the last clear.
 */
#include "engine/tween.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/exceptions.h"
#include "engine/text.h"
#include "engine_test_fixture.h"

namespace engine_test {
namespace {

using engine::Ease;
using engine::SceneObject;
using engine::Tween;
using engine::TweenHandle;

// Writes "<name> <callback>" for each callback of its tween; an optional hook runs after the
// entry, so cases can act from inside a callback.
struct Probe {
    // Prefixes the journal lines, so that the interleaving of two probes can be read.
    std::string name;
    // Kept in the probe so that a hook can command its own tween through the Probe& it is given.
    TweenHandle handle;
    std::function<void(Probe&, const std::string&)> hook;

    // The tween callbacks are bound to this object's address, so a probe must not be copied or
    // moved once it has started a tween.
    explicit Probe(std::string n) : name(std::move(n)) {}

    // The entry goes in before the hook runs. Whatever the hook causes, such as a kill or an
    // exception, therefore shows up after the callback that led to it.
    void Note(const std::string& what) {
        Journal().push_back(name + " " + what);
        if (hook)
            hook(*this, what);
    }
    // The value becomes part of the text, so a hook can wait for one position by comparing with
    // "step 2.5".
    void Step(float value) { Note("step " + engine::ToText(value)); }
    void Started() { Note("start"); }
    void Updated() { Note("update"); }
    void Completed() { Note("complete"); }
    void Killed() { Note("kill"); }

    // A tween of 0..10 over `duration` with every callback noted; linear, so values read plainly.
    TweenHandle& Start(float duration, float from = 0, float to = 10) {
        // The handle is stored before the callbacks are attached, and attaching them runs none of
        // them. No hook can therefore see an empty handle.
        handle = Tween::To(from, to, duration, engine::Bind<&Probe::Step>(this));
        return handle.SetEase(Ease::Linear)
            .OnStart(engine::Bind<&Probe::Started>(this))
            .OnUpdate(engine::Bind<&Probe::Updated>(this))
            .OnComplete(engine::Bind<&Probe::Completed>(this))
            .OnKill(engine::Bind<&Probe::Killed>(this));
    }
    // Only the steps, for cases about timing.
    TweenHandle& StartSteps(float duration) {
        // The same 0 to 10 range and linear ease as Start, so the step values of both helpers can
        // be compared directly.
        handle = Tween::To(0, 10, duration, engine::Bind<&Probe::Step>(this));
        return handle.SetEase(Ease::Linear);
    }
};

// Four quarters make up a one-second tween: a linear run from 0 to 10 steps to 2.5, 5, 7.5 and 10,
// with no rounding in the elapsed time.
class TweenTest : public EngineTest {
  protected:
    // Frames of a quarter second: exact in binary, so positions land exactly on the end.
    static void Quarters(int count) { Frames(count, 0.25f); }
};

// Expected curve values at the three inner points. The ends are 0 and 1 for each curve tested, so
// they are not stored here.
struct EaseCase {
    Ease ease;
    float quarter, half, threeQuarters;
};

// The quadratic values follow from squares: at 0.25 InQuad gives 0.25² = 0.0625, OutQuad gives 1 -
// 0.75² = 0.4375 and InOutQuad gives 2 · 0.25² = 0.125. The sine values are quarter or half waves,
// such as sin(π/8) = 0.3826834 for OutSine.
TEST(EaseTest, CurvesAtFixedPoints) {
    const EaseCase cases[] = {
        {Ease::Linear, 0.25f, 0.5f, 0.75f},
        {Ease::InQuad, 0.0625f, 0.25f, 0.5625f},
        {Ease::OutQuad, 0.4375f, 0.75f, 0.9375f},
        {Ease::InOutQuad, 0.125f, 0.5f, 0.875f},
        {Ease::InSine, 0.0761205f, 0.2928932f, 0.6173166f},
        {Ease::OutSine, 0.3826834f, 0.7071068f, 0.9238795f},
        {Ease::InOutSine, 0.1464466f, 0.5f, 0.8535534f},
    };
    for (const EaseCase& c : cases) {
        // The assertions are shared by all curves, so the trace is what tells which curve failed.
        SCOPED_TRACE(static_cast<int>(c.ease));
        // The ends are compared exactly, because a finished tween must land on its end value and
        // not just near it. The inner points allow for float rounding.
        EXPECT_EQ(engine::Evaluate(c.ease, 0), 0);
        EXPECT_NEAR(engine::Evaluate(c.ease, 0.25f), c.quarter, 1e-6);
        EXPECT_NEAR(engine::Evaluate(c.ease, 0.5f), c.half, 1e-6);
        EXPECT_NEAR(engine::Evaluate(c.ease, 0.75f), c.threeQuarters, 1e-6);
        EXPECT_EQ(engine::Evaluate(c.ease, 1), 1);
        // Outside the range the fraction is clamped.
        EXPECT_EQ(engine::Evaluate(c.ease, -1), 0);
        EXPECT_EQ(engine::Evaluate(c.ease, 2), 1);
    }
    // A changed default would alter each tween that sets no ease, including the 4.375 expected in
    // the next test.
    EXPECT_EQ(engine::kDefaultEase, Ease::OutQuad);
}

TEST_F(TweenTest, DefaultEaseIsUsedWhenNoneIsSet) {
    Probe probe("a");
    // Built without the probe's helpers, since both of them set a linear ease. After a quarter,
    // OutQuad gives 0.4375 of 10, which is 4.375; a linear tween would give 2.5.
    probe.handle = Tween::To(0, 10, 1, engine::Bind<&Probe::Step>(&probe));
    Quarters(1);
    EXPECT_EQ(Journal(), (Lines{"a step 4.375"}));
}

TEST_F(TweenTest, RunsOverItsDurationWithCallbacksInOrder) {
    Probe probe("a");
    // This copy names the same tween as the probe's own handle, so it can be queried after the
    // tween has ended.
    TweenHandle handle = probe.Start(1);
    EXPECT_TRUE(handle.IsActive());
    EXPECT_TRUE(handle.IsPlaying());
    EXPECT_TRUE(Journal().empty());  // nothing runs before the frame's tween pass
    Quarters(3);
    // The start comes once, ahead of the first step, and in each frame the step comes before the
    // update.
    EXPECT_EQ(Journal(), (Lines{"a start", "a step 2.5", "a update", "a step 5", "a update",
                                "a step 7.5", "a update"}));
    Journal().clear();
    // The fourth quarter finishes the tween. The fifth is one frame too many on purpose, to show
    // that nothing follows the kill.
    Quarters(2);
    EXPECT_EQ(Journal(), (Lines{"a step 10", "a update", "a complete", "a kill"}));
    EXPECT_FALSE(handle.IsActive());
    EXPECT_EQ(Tween::Count(), 0);
}

TEST_F(TweenTest, DelayRunsBeforeTheStart) {
    Probe probe("a");
    // The delay takes the first two quarters. The start comes on the frame that uses it up, with a
    // step at 0, and two more quarters then give 5 and 10.
    probe.Start(0.5f).SetDelay(0.5f);
    Quarters(1);
    EXPECT_TRUE(Journal().empty());
    Quarters(3);
    EXPECT_EQ(Journal(), (Lines{"a start", "a step 0", "a update", "a step 5", "a update",
                                "a step 10", "a update", "a complete", "a kill"}));
}

TEST_F(TweenTest, ZeroDurationCompletesOnTheFirstUpdate) {
    Probe probe("a");
    // With no duration there is no fraction to compute, so the tween goes straight to its end: 7
    // is reported and the starting 3 never is.
    probe.Start(0, 3, 7);
    Quarters(1);
    EXPECT_EQ(Journal(), (Lines{"a start", "a step 7", "a update", "a complete", "a kill"}));
}

TEST_F(TweenTest, UpdatesAfterLateUpdateInCreationOrder) {
    Probe first("a"), second("b");
    auto* recorder = SceneObject::Create("R")->AddComponent<Recorder>();
    // A tween made in Update still advances by that whole frame.
    recorder->hook = [&](Recorder&, const std::string& what) {
        // The hook runs for each recorder event, so the check on the handle keeps a second Update
        // from starting the tween again while it is active.
        if (what == "Update" && !second.handle.IsActive())
            second.StartSteps(1);
    };
    first.StartSteps(1);
    Frames(1, 0.25f);
    Lines seen;
    // How many fixed steps fall into one frame is no concern of this test, so their lines are left
    // out of the comparison.
    for (const std::string& line : Journal())
        if (line != "R.FixedUpdate")
            seen.push_back(line);
    // Both tweens step after LateUpdate. The one created during Update comes second, behind the
    // one that existed before the frame.
    EXPECT_EQ(seen, (Lines{"R.Awake", "R.OnEnable", "R.Start", "R.Update", "R.LateUpdate",
                           "a step 2.5", "b step 2.5"}));
}

TEST_F(TweenTest, TimeScaleZeroHoldsScaledTweensOnly) {
    Probe scaled("scaled"), real("real");
    scaled.StartSteps(1);
    real.StartSteps(1).SetRealTime(true);
    // At scale zero the scaled tween gets no time and writes no line at all, not even a repeated
    // step at 0. The real-time one goes on to 2.5 and 5.
    engine::Time::SetTimeScale(0);
    Quarters(2);
    EXPECT_EQ(Journal(), (Lines{"real step 2.5", "real step 5"}));
    Journal().clear();
    // At double speed a quarter frame counts as half a second for the scaled tween, which reaches
    // 5 at once. The real-time one moves by its usual quarter to 7.5.
    engine::Time::SetTimeScale(2);
    Quarters(1);
    EXPECT_EQ(Journal(), (Lines{"scaled step 5", "real step 7.5"}));
}

// One command given to a half-run tween. Lines written during the call are kept apart from those
// of later frames, so a command that acts late fails its case.
struct CommandCase {
    const char* name;
    std::function<void(TweenHandle&)> command;
    Lines atOnce;         // written by the command itself
    Lines nextTwoFrames;  // written by the two frames after it
    // Read after the two extra frames. A paused tween still counts as active.
    bool activeAfter;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CommandCase. Without it a failure would print the raw bytes of the case.
void PrintTo(const CommandCase& c, std::ostream* os) {
    *os << c.name;
}

// TweenTest is already a test fixture, so only the parameter interface is added here.
class TweenCommandTest : public TweenTest, public ::testing::WithParamInterface<CommandCase> {};

// Every case runs one quarter of a one-second tween first (value 2.5), then the command.
TEST_P(TweenCommandTest, CommandMidway) {
    const CommandCase& c = GetParam();
    Probe probe("a");
    TweenHandle handle = probe.Start(1);
    Quarters(1);
    // Removes the start, step and update of the first quarter, leaving the journal to the command.
    Journal().clear();
    c.command(handle);
    EXPECT_EQ(Journal(), c.atOnce);
    Journal().clear();
    Quarters(2);
    EXPECT_EQ(Journal(), c.nextTwoFrames);
    EXPECT_EQ(handle.IsActive(), c.activeAfter);
}

// Completing by command writes no update line, unlike reaching the end by time. Restart writes
// nothing by itself: the next frame reports the start again and counts from zero. The last
// argument turns case names into test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Commands, TweenCommandTest,
    ::testing::Values(CommandCase{"Complete",
                                  [](TweenHandle& h) { h.Complete(); },
                                  {"a step 10", "a complete", "a kill"},
                                  {},
                                  false},
                      CommandCase{"Kill", [](TweenHandle& h) { h.Kill(); }, {"a kill"}, {}, false},
                      CommandCase{"KillAndComplete",
                                  [](TweenHandle& h) { h.Kill(true); },
                                  {"a step 10", "a complete", "a kill"},
                                  {},
                                  false},
                      CommandCase{"Restart",
                                  [](TweenHandle& h) { h.Restart(); },
                                  {},
                                  {"a start", "a step 2.5", "a update", "a step 5", "a update"},
                                  true},
                      CommandCase{"Pause", [](TweenHandle& h) { h.Pause(); }, {}, {}, true},
                      CommandCase{"PauseThenPlay",
                                  [](TweenHandle& h) {
                                      // Pausing and resuming between two frames loses no progress,
                                      // so the next step is 5.
                                      h.Pause();
                                      h.Play();
                                  },
                                  {},
                                  {"a step 5", "a update", "a step 7.5", "a update"},
                                  true},
                      CommandCase{"CompleteTwice",
                                  [](TweenHandle& h) {
                                      // The first call ends the tween, so the second finds a dead
                                      // handle and adds no lines.
                                      h.Complete();
                                      h.Complete();
                                  },
                                  {"a step 10", "a complete", "a kill"},
                                  {},
                                  false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenTest, PausedTweenResumesWhereItStopped) {
    Probe probe("a");
    TweenHandle handle = probe.StartSteps(1);
    Quarters(1);
    handle.Pause();
    EXPECT_TRUE(handle.IsActive());
    EXPECT_FALSE(handle.IsPlaying());
    // Three quarters pass while paused. Had they counted, the tween would be at its end on
    // resuming instead of stepping to 5.
    Quarters(3);
    handle.Play();
    EXPECT_TRUE(handle.IsPlaying());
    Quarters(1);
    EXPECT_EQ(Journal(), (Lines{"a step 2.5", "a step 5"}));
}

TEST_F(TweenTest, CompleteBeforeTheFirstUpdateRunsTheStartFirst) {
    Probe probe("a");
    // Completing a tween that has not yet run still reports the start, so a completion is not seen
    // without a start before it.
    probe.Start(1).Complete();
    EXPECT_EQ(Journal(), (Lines{"a start", "a step 10", "a complete", "a kill"}));
}

TEST_F(TweenTest, DestroyedTargetDropsTheTweenWithoutCallbacks) {
    SceneObject* object = SceneObject::Create("Target");
    Probe probe("a");
    TweenHandle handle = probe.Start(1).SetTarget(object);
    engine::Destroy(object);  // deferred: the tween still updates this frame
    Quarters(1);
    EXPECT_EQ(Journal(), (Lines{"a start", "a step 2.5", "a update"}));
    Journal().clear();
    Quarters(1);
    // The tween is dropped without even a kill line, so code that cleans up in OnKill gets no call
    // when the target goes away.
    EXPECT_TRUE(Journal().empty());
    EXPECT_FALSE(handle.IsActive());
    EXPECT_EQ(Tween::Count(), 0);
}

TEST_F(TweenTest, StaleHandleCommandsNothing) {
    Probe first("a"), second("b");
    TweenHandle stale = first.Start(1);
    stale.Kill();
    // The new tween takes the freed slot; the old handle must not reach it.
    TweenHandle fresh = second.StartSteps(1);
    EXPECT_NE(stale, fresh);
    // Removes the kill line of the first tween, so a line written through the old handle would
    // stand out.
    Journal().clear();
    stale.Pause();
    stale.Complete();
    stale.Restart();
    stale.Kill(true);
    // The last expectation covers these setters too: the delay would hold back the new tween's
    // step, and InQuad would turn 2.5 into 0.625.
    stale.SetDelay(5).SetRealTime(true).SetEase(Ease::InQuad);
    EXPECT_FALSE(stale.IsActive());
    EXPECT_FALSE(stale.IsPlaying());
    EXPECT_TRUE(fresh.IsPlaying());
    Quarters(1);
    EXPECT_EQ(Journal(), (Lines{"b step 2.5"}));

    // A handle of a completed tween is stale too, and so is a default one.
    fresh.Complete();
    Journal().clear();
    fresh.Complete();
    TweenHandle none;
    none.Complete();
    none.Kill();
    EXPECT_FALSE(none.IsActive());
    EXPECT_TRUE(Journal().empty());
}

TEST_F(TweenTest, CallbackKillsItsOwnTweenAndStartsAnother) {
    Probe first("a"), second("b");
    first.hook = [&](Probe& self, const std::string& what) {
        // Killing from inside the step ends that frame's work for the tween, so no update line
        // follows. The kill line is written during the call.
        if (what == "step 2.5") {
            self.handle.Kill();
            second.StartSteps(0.5f);
        }
    };
    first.Start(1);
    Quarters(1);
    // Made during the tween pass, the new tween first updates on the next frame.
    EXPECT_EQ(Journal(), (Lines{"a start", "a step 2.5", "a kill"}));
    Journal().clear();
    // The second tween lasts half a second, so two quarters take it to 5 and then to its end.
    Quarters(2);
    EXPECT_EQ(Journal(), (Lines{"b step 5", "b step 10"}));
    EXPECT_FALSE(first.handle.IsActive());
    EXPECT_EQ(Tween::Count(), 0);
}

TEST_F(TweenTest, CallbackCompletesOrRestartsItsOwnTween) {
    Probe completes("a"), restarts("b");
    // Complete is called in the middle of a step and causes a nested one to 10. That text does not
    // match the condition, so the hook does not recurse.
    completes.hook = [](Probe& self, const std::string& what) {
        if (what == "step 2.5")
            self.handle.Complete();
    };
    bool restarted = false;
    restarts.hook = [&](Probe& self, const std::string& what) {
        // Restarting from the completion callback keeps the tween alive, so the first kill line is
        // missing. The flag allows this once; without it the tween would restart on each
        // completion.
        if (what == "complete" && !restarted) {
            restarted = true;
            self.handle.Restart();
        }
    };
    completes.Start(1);
    restarts.Start(0.25f);
    Quarters(2);
    EXPECT_EQ(Journal(), (Lines{"a start", "a step 2.5", "a step 10", "a complete", "a kill",
                                "b start", "b step 10", "b update", "b complete", "b start",
                                "b step 10", "b update", "b complete", "b kill"}));
}

TEST_F(TweenTest, ThrowingCallbackIsLoggedAndKillsOnlyItsTween) {
    Probe failing("a"), other("b");
    failing.hook = [](Probe&, const std::string& what) {
        // The step line is already written when this throws. The tween then goes to its kill
        // without an update, while the other tween still steps in the same frame.
        if (what == "step 5")
            throw engine::InvalidOperationException("boom");
    };
    failing.Start(1);
    other.StartSteps(1);
    Quarters(3);
    EXPECT_EQ(Journal(), (Lines{"a start", "a step 2.5", "a update", "b step 2.5", "a step 5",
                                "a kill", "b step 5", "b step 7.5"}));
    EXPECT_EQ(m_Log.Messages(engine::LogLevel::Error),
              (Lines{engine::ExceptionText(engine::InvalidOperationException("boom"))}));
    EXPECT_FALSE(failing.handle.IsActive());
    EXPECT_TRUE(other.handle.IsActive());
}

TEST_F(TweenTest, ResetDropsEveryTweenSilently) {
    Probe probe("a");
    TweenHandle handle = probe.Start(1);
    // Unlike Kill, a reset writes no kill line. The handle goes stale just the same, and later
    // frames find no tween to run.
    engine::StaticState::ResetAll();
    EXPECT_FALSE(handle.IsActive());
    EXPECT_EQ(Tween::Count(), 0);
    Quarters(2);
    EXPECT_TRUE(Journal().empty());
}

}  // namespace
}  // namespace engine_test
