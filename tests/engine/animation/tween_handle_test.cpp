/*
 * Drives tweens from 0 to 10 through their handles and compares the exact order of callbacks
 * written to the journal. Probes start the tweens and write the lines, Quarters advances the
 * engine in quarter-second frames, and the journal is cleared between steps so that each
 * expectation covers one command or a few frames. Two parameterised suites share one case type and
 * run each command a quarter of the way in. The other tests cover stale handles, reads, ids,
 * delays, replaying and waiting in a routine.
 */
#include "engine/animation/tween_handle.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/animation/tween.h"
#include "engine/core/exceptions.h"
#include "engine/core/routine.h"
#include "engine/core/text.h"
#include "engine/core/transform.h"
#include "engine/math/random.h"
#include "tests/engine/animation/tween_test_support.h"
#include "tests/engine/engine_test_fixture.h"

namespace engine_test {
namespace {

// One command and its expected effect, shared by TweenCommandTest and TweenPlaybackTest. The two
// start their probes differently, so the same command can need different lines in each.
struct CommandCase {
    const char* name;
    std::function<void(TweenHandle&)> command;
    Lines atOnce;         // written by the command itself
    Lines nextTwoFrames;  // written by the two frames after it
    // Checked after the two frames, not right after the command: a tween that runs out in those
    // frames counts as inactive.
    bool activeAfter;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CommandCase; without it a failure would print the raw bytes of the struct.
void PrintTo(const CommandCase& c, std::ostream* os) {
    *os << c.name;
}

// Probes started with Start do not note pauses, plays or completed steps. The Pause case therefore
// expects no line here, while TogglePause in TweenPlaybackTest expects "a pause".
class TweenCommandTest : public TweenTest, public ::testing::WithParamInterface<CommandCase> {};

// Every case runs one quarter of a one-second tween first (value 2.5), then the command.
TEST_P(TweenCommandTest, CommandMidway) {
    const CommandCase& c = GetParam();
    Probe probe("a");
    TweenHandle handle = probe.Start(1);
    Quarters(1);
    // Drops the start and the step to 2.5, so that what follows comes from the command alone.
    Journal().clear();
    c.command(handle);
    EXPECT_EQ(Journal(), c.atOnce);
    Journal().clear();
    Quarters(2);
    EXPECT_EQ(Journal(), c.nextTwoFrames);
    EXPECT_EQ(handle.IsActive(), c.activeAfter);
}

// Complete jumps to 10 without noting an update, and Kill skips both the last step and the
// completion unless it is passed true. Restart writes nothing at once: the next frame notes the
// start again and plays its quarter from 0, giving 2.5. The final lambda makes the case name part
// of the test name, so names must be unique within a suite and free of spaces.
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
                                      // No frame passes between the two calls, so no time is lost
                                      // and the next step is 5.
                                      h.Pause();
                                      h.Play();
                                  },
                                  {},
                                  {"a step 5", "a update", "a step 7.5", "a update"},
                                  true},
                      CommandCase{"CompleteTwice",
                                  [](TweenHandle& h) {
                                      // The first Complete also kills the tween, which leaves the
                                      // handle stale, so the second writes nothing.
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
    // Time spent paused is not made up afterwards: the next step is 5, not the end value.
    Quarters(3);
    handle.Play();
    EXPECT_TRUE(handle.IsPlaying());
    Quarters(1);
    EXPECT_EQ(Journal(), (Lines{"a step 2.5", "a step 5"}));
}

TEST_F(TweenTest, CompleteBeforeTheFirstUpdateRunsTheStartFirst) {
    Probe probe("a");
    // No frame has run yet, so Complete itself has to note the start before it jumps to 10.
    probe.Start(1).Complete();
    EXPECT_EQ(Journal(), (Lines{"a start", "a step 10", "a complete", "a kill"}));
}

TEST_F(TweenTest, StaleHandleCommandsNothing) {
    Probe first("a"), second("b");
    TweenHandle stale = first.Start(1);
    stale.Kill();
    // The new tween takes the freed slot; the old handle must not reach it.
    TweenHandle fresh = second.StartSteps(1);
    EXPECT_NE(stale, fresh);
    Journal().clear();
    stale.Pause();
    stale.Complete();
    stale.Restart();
    stale.Kill(true);
    // Setters on a stale handle can still be chained. Had they reached the new tween, the delay
    // would hold back its first step, and InQuad would give 0.625 after a quarter instead of the
    // 2.5 expected below.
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

TEST_F(TweenTest, ReadsFollowThePosition) {
    Probe probe("a");
    TweenHandle handle = probe.StartSteps(0.5f).SetLoops(3).SetDelay(0.25f);
    // Three loops of 0.5 s; passing false reads a single loop. The delay is not part of the
    // duration.
    EXPECT_EQ(handle.Duration(), 1.5f);
    EXPECT_EQ(handle.Duration(false), 0.5f);
    EXPECT_EQ(handle.Delay(), 0.25f);
    EXPECT_EQ(handle.Loops(), 3);
    Quarters(1);  // the delay
    EXPECT_EQ(handle.Elapsed(), 0);
    Quarters(3);
    // 0.75 s of playing is one full loop of 0.5 s and 0.25 s of the second, which is what
    // Elapsed(false) and CompletedLoops report.
    EXPECT_EQ(handle.Elapsed(), 0.75f);
    EXPECT_EQ(handle.Elapsed(false), 0.25f);
    EXPECT_EQ(handle.CompletedLoops(), 1);
    // -1 means looping without end, so the total duration is infinite.
    handle.SetLoops(-1);
    EXPECT_EQ(handle.Duration(), std::numeric_limits<float>::infinity());
    TweenHandle none;
    EXPECT_EQ(none.Duration(), 0);
    EXPECT_EQ(none.Elapsed(), 0);
    EXPECT_FALSE(none.IsComplete());
}

TEST_F(TweenTest, AnIdStaysWithItsTweenAndNotWithItsSlot) {
    Probe first("a"), second("b");
    TweenHandle named = first.Start(1).SetId("Intro");
    EXPECT_EQ(named.Id(), "Intro");
    named.Kill();
    // The id can no longer be read once its tween is killed, even through the handle that set it.
    EXPECT_EQ(named.Id(), "");
    // The new tween takes the freed slot without the old id.
    TweenHandle fresh = second.Start(1);
    EXPECT_EQ(fresh.Id(), "");
    EXPECT_EQ(TweenHandle().Id(), "");
}

// --- commands -------------------------------------------------------------------------------

class TweenPlaybackTest : public TweenTest, public ::testing::WithParamInterface<CommandCase> {};

// Every case runs one quarter of a one-second tween first (value 2.5), then the command; every
// callback is noted.
TEST_P(TweenPlaybackTest, CommandMidway) {
    const CommandCase& c = GetParam();
    Probe probe("a");
    // StartAll also notes play, pause, rewind and completed steps, which Start leaves out.
    TweenHandle handle = probe.StartAll(1);
    Quarters(1);
    Journal().clear();
    c.command(handle);
    EXPECT_EQ(Journal(), c.atOnce);
    Journal().clear();
    Quarters(2);
    EXPECT_EQ(Journal(), c.nextTwoFrames);
    EXPECT_EQ(handle.IsActive(), c.activeAfter);
}

// Two frames from value 5. The frame that reaches 10 still notes its step and update before the
// completion lines, and the kill comes last.
const Lines kRunsOutFromHalfway{"a step 7.5",      "a update",   "a step 10", "a update",
                                "a step complete", "a complete", "a kill"};
// One quarter back from 2.5 reaches 0, where the tween pauses and notes a rewind instead of being
// killed; the second frame therefore adds nothing.
const Lines kRunsBackToTheStart{"a step 0", "a update", "a pause", "a rewind"};

// Goto(0.75f) lands on 7.5 and pauses, while passing true keeps the tween playing, as
// SetFullPosition does here. Goto(5) lies beyond the one-second tween, so the value stops at 10
// and the tween completes; unlike Complete, it also notes an update.
INSTANTIATE_TEST_SUITE_P(
    Commands, TweenPlaybackTest,
    ::testing::Values(
        CommandCase{"Complete",
                    [](TweenHandle& h) { h.Complete(); },
                    {"a step 10", "a step complete", "a complete", "a kill"},
                    {},
                    false},
        CommandCase{"Rewind",
                    [](TweenHandle& h) { h.Rewind(); },
                    {"a step 0", "a pause", "a rewind"},
                    {},
                    true},
        CommandCase{"RewindThenPlay",
                    [](TweenHandle& h) {
                        // Rewind leaves the tween paused, so Play has an effect and is noted. The
                        // next frame notes the start a second time, although the tween had already
                        // run.
                        h.Rewind();
                        h.Play();
                    },
                    {"a step 0", "a pause", "a rewind", "a play"},
                    {"a start", "a step 2.5", "a update", "a step 5", "a update"},
                    true},
        CommandCase{"PlayBackwards",
                    [](TweenHandle& h) { h.PlayBackwards(); },
                    {},
                    kRunsBackToTheStart,
                    true},
        CommandCase{"Flip", [](TweenHandle& h) { h.Flip(); }, {}, kRunsBackToTheStart, true},
        CommandCase{"FlipTwice",
                    [](TweenHandle& h) {
                        // Two flips cancel out, so the tween goes on forward from 2.5.
                        h.Flip();
                        h.Flip();
                    },
                    {},
                    {"a step 5", "a update", "a step 7.5", "a update"},
                    true},
        CommandCase{"PauseThenPlayBackwards",
                    [](TweenHandle& h) {
                        // PlayBackwards also resumes a paused tween, hence "a play"; in the
                        // PlayBackwards case the tween is already running and no such line
                        // appears.
                        h.Pause();
                        h.PlayBackwards();
                    },
                    {"a pause", "a play"},
                    kRunsBackToTheStart,
                    true},
        CommandCase{"Goto",
                    [](TweenHandle& h) { h.Goto(0.75f); },
                    {"a step 7.5", "a update", "a pause"},
                    {},
                    true},
        CommandCase{"GotoAndPlay",
                    [](TweenHandle& h) { h.Goto(0.5f, true); },
                    {"a step 5", "a update"},
                    kRunsOutFromHalfway,
                    false},
        CommandCase{"GotoPastTheEndCompletes",
                    [](TweenHandle& h) { h.Goto(5); },
                    {"a step 10", "a update", "a step complete", "a complete", "a kill"},
                    {},
                    false},
        CommandCase{"SetFullPositionKeepsPlaying",
                    [](TweenHandle& h) { h.SetFullPosition(0.5f); },
                    {"a step 5", "a update"},
                    kRunsOutFromHalfway,
                    false},
        CommandCase{"TogglePause", [](TweenHandle& h) { h.TogglePause(); }, {"a pause"}, {}, true},
        CommandCase{"TogglePauseTwice",
                    [](TweenHandle& h) {
                        h.TogglePause();
                        h.TogglePause();
                    },
                    {"a pause", "a play"},
                    {"a step 5", "a update", "a step 7.5", "a update"},
                    true},
        CommandCase{"PlayWhilePlaying",
                    [](TweenHandle& h) { h.Play(); },
                    {},
                    {"a step 5", "a update", "a step 7.5", "a update"},
                    true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenTest, RestartAndRewindWithAndWithoutTheDelay) {
    Probe probe("a");
    TweenHandle handle = probe.StartAll(1).SetDelay(0.5f);
    // The 0.5 s delay takes two frames. The second ends it exactly, so the tween starts at
    // position 0, and the third moves it to 2.5.
    Quarters(3);
    EXPECT_EQ(Journal(), (Lines{"a start", "a step 0", "a update", "a step 2.5", "a update"}));
    Journal().clear();
    // With false the delay is skipped, so the very next frame reaches 2.5.
    handle.Restart(false);
    Quarters(1);
    EXPECT_EQ(Journal(), (Lines{"a start", "a step 2.5", "a update"}));
    Journal().clear();
    // By default the delay runs again: both quarters are used up by it, and the tween only gets to
    // its start at 0.
    handle.Restart();
    Quarters(2);
    EXPECT_EQ(Journal(), (Lines{"a start", "a step 0", "a update"}));
    EXPECT_EQ(handle.Delay(), 0.5f);  // the setting stays
    Journal().clear();
    // Rewind writes a step to 0 even though the value is already 0, and false again leaves out the
    // delay, so one quarter after Play gives 2.5.
    handle.Rewind(false);
    handle.Play();
    Quarters(1);
    EXPECT_EQ(Journal(), (Lines{"a step 0", "a pause", "a rewind", "a play", "a start",
                                "a step 2.5", "a update"}));
}

TEST_F(TweenTest, WithoutAutoKillACompletedTweenStaysToBeReplayed) {
    Probe probe("a");
    // With auto-kill off, completion ends in "a pause" instead of "a kill", and the handle stays
    // valid.
    TweenHandle handle = probe.StartAll(0.5f).SetAutoKill(false);
    Quarters(2);
    EXPECT_EQ(Journal(), (Lines{"a start", "a step 5", "a update", "a step 10", "a update",
                                "a step complete", "a complete", "a pause"}));
    EXPECT_TRUE(handle.IsActive());
    EXPECT_TRUE(handle.IsComplete());
    EXPECT_FALSE(handle.IsPlaying());
    EXPECT_EQ(handle.Elapsed(), 0.5f);
    EXPECT_EQ(handle.CompletedLoops(), 1);
    Journal().clear();
    handle.Play();  // nothing left to play forward
    handle.Complete();
    Quarters(1);
    EXPECT_TRUE(Journal().empty());

    // The tween was paused at its end, so this is noted as a play. Half a second in two frames
    // goes from 10 through 5 to 0, where it pauses again.
    handle.PlayBackwards();
    Quarters(2);
    EXPECT_EQ(Journal(), (Lines{"a play", "a step 5", "a update", "a step 0", "a update", "a pause",
                                "a rewind"}));
    EXPECT_FALSE(handle.IsComplete());
    Journal().clear();
    // Unlike in the Restart case above, "a play" comes first, because the rewind left the tween
    // paused.
    handle.Restart();
    Quarters(2);
    EXPECT_EQ(Journal(), (Lines{"a play", "a start", "a step 5", "a update", "a step 10",
                                "a update", "a step complete", "a complete", "a pause"}));
    Journal().clear();
    handle.Kill();
    EXPECT_EQ(Journal(), (Lines{"a kill"}));
    EXPECT_FALSE(handle.IsActive());
}

class Waiter : public engine::Behaviour {
  public:
    // Notes the frame it resumes in, counted from the frame it started in.
    engine::Routine Wait(TweenHandle tween) {
        // Frame numbers keep rising from case to case, so only the difference from this one can be
        // compared.
        int start = engine::Time::FrameCount();
        co_await tween.WaitForCompletion();
        Journal().push_back("waited @" + engine::ToText(engine::Time::FrameCount() - start));
    }
};

TEST_F(TweenTest, WaitForCompletionEndsOnCompletionOrKill) {
    struct WaitCase {
        const char* name;
        std::function<void(TweenHandle&)> setUp;
        std::function<void(TweenHandle&)> afterFirstFrame;
        // Null when the wait must not end within the frames run.
        const char* waited;
    };
    const WaitCase cases[] = {
        // Completed in frame 2's tween pass, seen by the routines of frame 3.
        {"AutoKill", [](TweenHandle&) {}, [](TweenHandle&) {}, "waited @3"},
        {"KeptAlive", [](TweenHandle& h) { h.SetAutoKill(false); }, [](TweenHandle&) {},
         "waited @3"},
        {"Killed", [](TweenHandle&) {}, [](TweenHandle& h) { h.Kill(); }, "waited @2"},
        {"Paused", [](TweenHandle&) {}, [](TweenHandle& h) { h.Pause(); }, nullptr},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.name);
        Journal().clear();
        auto* waiter = SceneObject::Create("W")->AddComponent<Waiter>();
        // No callback is passed, so the journal holds only the waiter's line. Half a second is
        // over in the second quarter frame.
        TweenHandle handle = Tween::To(0, 1, 0.5f, nullptr);
        c.setUp(handle);
        waiter->StartRoutine(waiter->Wait(handle));
        Quarters(1);
        // Runs after frame 1, so a kill here is seen by the routines of frame 2, one frame earlier
        // than a normal completion.
        c.afterFirstFrame(handle);
        Quarters(3);
        EXPECT_EQ(Journal(), c.waited ? Lines{c.waited} : Lines{});
        // The engine is not reset between cases, so this ends the tweens that KeptAlive and Paused
        // leave active; on a stale handle it does nothing.
        handle.Kill();
    }
}

}  // namespace
}  // namespace engine_test
