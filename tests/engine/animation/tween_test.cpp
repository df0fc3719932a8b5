#include "engine/animation/tween.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/exceptions.h"
#include "engine/core/routine.h"
#include "engine/core/text.h"
#include "engine/core/transform.h"
#include "engine/math/random.h"
#include "tests/engine/engine_test_fixture.h"

namespace engine_test {
namespace {

using engine::Ease;
using engine::LoopType;
using engine::SceneObject;
using engine::Sequence;
using engine::Tween;
using engine::TweenHandle;

// Writes "<name> <callback>" for each callback of its tween; an optional hook runs after the
// entry, so cases can act from inside a callback.
struct Probe {
    std::string name;
    TweenHandle handle;
    std::function<void(Probe&, const std::string&)> hook;

    explicit Probe(std::string n) : name(std::move(n)) {}

    void Note(const std::string& what) {
        Journal().push_back(name + " " + what);
        if (hook)
            hook(*this, what);
    }
    void Step(float value) { Note("step " + engine::ToText(value)); }
    void Started() { Note("start"); }
    void Updated() { Note("update"); }
    void Completed() { Note("complete"); }
    void Killed() { Note("kill"); }
    void Played() { Note("play"); }
    void Paused() { Note("pause"); }
    void Rewound() { Note("rewind"); }
    void StepCompleted() { Note("step complete"); }
    void Called() { Note("call"); }

    // Notes every callback but the step of any tween.
    TweenHandle& Watch(TweenHandle& tween) {
        return tween.OnStart(engine::Bind<&Probe::Started>(this))
            .OnPlay(engine::Bind<&Probe::Played>(this))
            .OnPause(engine::Bind<&Probe::Paused>(this))
            .OnUpdate(engine::Bind<&Probe::Updated>(this))
            .OnRewind(engine::Bind<&Probe::Rewound>(this))
            .OnStepComplete(engine::Bind<&Probe::StepCompleted>(this))
            .OnComplete(engine::Bind<&Probe::Completed>(this))
            .OnKill(engine::Bind<&Probe::Killed>(this));
    }
    // As Start, with the play, pause, rewind and step-complete callbacks noted too.
    TweenHandle& StartAll(float duration, float from = 0, float to = 10) {
        handle = Tween::To(from, to, duration, engine::Bind<&Probe::Step>(this));
        handle.SetEase(Ease::Linear);
        return Watch(handle);
    }

    // A tween of 0..10 over `duration` with every callback noted; linear, so values read plainly.
    TweenHandle& Start(float duration, float from = 0, float to = 10) {
        handle = Tween::To(from, to, duration, engine::Bind<&Probe::Step>(this));
        return handle.SetEase(Ease::Linear)
            .OnStart(engine::Bind<&Probe::Started>(this))
            .OnUpdate(engine::Bind<&Probe::Updated>(this))
            .OnComplete(engine::Bind<&Probe::Completed>(this))
            .OnKill(engine::Bind<&Probe::Killed>(this));
    }
    // Only the steps, for cases about timing.
    TweenHandle& StartSteps(float duration) {
        handle = Tween::To(0, 10, duration, engine::Bind<&Probe::Step>(this));
        return handle.SetEase(Ease::Linear);
    }
};

class TweenTest : public EngineTest {
  protected:
    // Frames of a quarter second: exact in binary, so positions land exactly on the end.
    static void Quarters(int count) { Frames(count, 0.25f); }
};

struct EaseCase {
    Ease ease;
    float quarter, half, threeQuarters;
};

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
        SCOPED_TRACE(static_cast<int>(c.ease));
        EXPECT_EQ(engine::Evaluate(c.ease, 0), 0);
        EXPECT_NEAR(engine::Evaluate(c.ease, 0.25f), c.quarter, 1e-6);
        EXPECT_NEAR(engine::Evaluate(c.ease, 0.5f), c.half, 1e-6);
        EXPECT_NEAR(engine::Evaluate(c.ease, 0.75f), c.threeQuarters, 1e-6);
        EXPECT_EQ(engine::Evaluate(c.ease, 1), 1);
        // Outside the range the fraction is clamped.
        EXPECT_EQ(engine::Evaluate(c.ease, -1), 0);
        EXPECT_EQ(engine::Evaluate(c.ease, 2), 1);
    }
    EXPECT_EQ(engine::kDefaultEase, Ease::OutQuad);
}

TEST_F(TweenTest, DefaultEaseIsUsedWhenNoneIsSet) {
    Probe probe("a");
    probe.handle = Tween::To(0, 10, 1, engine::Bind<&Probe::Step>(&probe));
    Quarters(1);
    EXPECT_EQ(Journal(), (Lines{"a step 4.375"}));
}

TEST_F(TweenTest, RunsOverItsDurationWithCallbacksInOrder) {
    Probe probe("a");
    TweenHandle handle = probe.Start(1);
    EXPECT_TRUE(handle.IsActive());
    EXPECT_TRUE(handle.IsPlaying());
    EXPECT_TRUE(Journal().empty());  // nothing runs before the frame's tween pass
    Quarters(3);
    EXPECT_EQ(Journal(), (Lines{"a start", "a step 2.5", "a update", "a step 5", "a update",
                                "a step 7.5", "a update"}));
    Journal().clear();
    Quarters(2);
    EXPECT_EQ(Journal(), (Lines{"a step 10", "a update", "a complete", "a kill"}));
    EXPECT_FALSE(handle.IsActive());
    EXPECT_EQ(Tween::Count(), 0);
}

TEST_F(TweenTest, DelayRunsBeforeTheStart) {
    Probe probe("a");
    probe.Start(0.5f).SetDelay(0.5f);
    Quarters(1);
    EXPECT_TRUE(Journal().empty());
    Quarters(3);
    EXPECT_EQ(Journal(), (Lines{"a start", "a step 0", "a update", "a step 5", "a update",
                                "a step 10", "a update", "a complete", "a kill"}));
}

TEST_F(TweenTest, ZeroDurationCompletesOnTheFirstUpdate) {
    Probe probe("a");
    probe.Start(0, 3, 7);
    Quarters(1);
    EXPECT_EQ(Journal(), (Lines{"a start", "a step 7", "a update", "a complete", "a kill"}));
}

TEST_F(TweenTest, UpdatesAfterLateUpdateInCreationOrder) {
    Probe first("a"), second("b");
    auto* recorder = SceneObject::Create("R")->AddComponent<Recorder>();
    // A tween made in Update still advances by that whole frame.
    recorder->hook = [&](Recorder&, const std::string& what) {
        if (what == "Update" && !second.handle.IsActive())
            second.StartSteps(1);
    };
    first.StartSteps(1);
    Frames(1, 0.25f);
    Lines seen;
    for (const std::string& line : Journal())
        if (line != "R.FixedUpdate")
            seen.push_back(line);
    EXPECT_EQ(seen, (Lines{"R.Awake", "R.OnEnable", "R.Start", "R.Update", "R.LateUpdate",
                           "a step 2.5", "b step 2.5"}));
}

TEST_F(TweenTest, TimeScaleZeroHoldsScaledTweensOnly) {
    Probe scaled("scaled"), real("real");
    scaled.StartSteps(1);
    real.StartSteps(1).SetRealTime(true);
    engine::Time::SetTimeScale(0);
    Quarters(2);
    EXPECT_EQ(Journal(), (Lines{"real step 2.5", "real step 5"}));
    Journal().clear();
    engine::Time::SetTimeScale(2);
    Quarters(1);
    EXPECT_EQ(Journal(), (Lines{"scaled step 5", "real step 7.5"}));
}

struct CommandCase {
    const char* name;
    std::function<void(TweenHandle&)> command;
    Lines atOnce;         // written by the command itself
    Lines nextTwoFrames;  // written by the two frames after it
    bool activeAfter;
};

void PrintTo(const CommandCase& c, std::ostream* os) {
    *os << c.name;
}

class TweenCommandTest : public TweenTest, public ::testing::WithParamInterface<CommandCase> {};

// Every case runs one quarter of a one-second tween first (value 2.5), then the command.
TEST_P(TweenCommandTest, CommandMidway) {
    const CommandCase& c = GetParam();
    Probe probe("a");
    TweenHandle handle = probe.Start(1);
    Quarters(1);
    Journal().clear();
    c.command(handle);
    EXPECT_EQ(Journal(), c.atOnce);
    Journal().clear();
    Quarters(2);
    EXPECT_EQ(Journal(), c.nextTwoFrames);
    EXPECT_EQ(handle.IsActive(), c.activeAfter);
}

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
                                      h.Pause();
                                      h.Play();
                                  },
                                  {},
                                  {"a step 5", "a update", "a step 7.5", "a update"},
                                  true},
                      CommandCase{"CompleteTwice",
                                  [](TweenHandle& h) {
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
    Quarters(3);
    handle.Play();
    EXPECT_TRUE(handle.IsPlaying());
    Quarters(1);
    EXPECT_EQ(Journal(), (Lines{"a step 2.5", "a step 5"}));
}

TEST_F(TweenTest, CompleteBeforeTheFirstUpdateRunsTheStartFirst) {
    Probe probe("a");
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
    Journal().clear();
    stale.Pause();
    stale.Complete();
    stale.Restart();
    stale.Kill(true);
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
    Quarters(2);
    EXPECT_EQ(Journal(), (Lines{"b step 5", "b step 10"}));
    EXPECT_FALSE(first.handle.IsActive());
    EXPECT_EQ(Tween::Count(), 0);
}

TEST_F(TweenTest, CallbackCompletesOrRestartsItsOwnTween) {
    Probe completes("a"), restarts("b");
    completes.hook = [](Probe& self, const std::string& what) {
        if (what == "step 2.5")
            self.handle.Complete();
    };
    bool restarted = false;
    restarts.hook = [&](Probe& self, const std::string& what) {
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
    engine::StaticState::ResetAll();
    EXPECT_FALSE(handle.IsActive());
    EXPECT_EQ(Tween::Count(), 0);
    Quarters(2);
    EXPECT_TRUE(Journal().empty());
}

// --- loops ----------------------------------------------------------------------------------

struct LoopCase {
    const char* name;
    int loops;
    LoopType type;
    int quarters;
    Lines journal;
    bool activeAfter;
};

void PrintTo(const LoopCase& c, std::ostream* os) {
    *os << c.name;
}

class TweenLoopTest : public TweenTest, public ::testing::WithParamInterface<LoopCase> {};

// A half-second tween of 0..10, looped, in quarter-second frames.
TEST_P(TweenLoopTest, RunsItsLoops) {
    const LoopCase& c = GetParam();
    Probe probe("a");
    probe.StartAll(0.5f).SetLoops(c.loops, c.type);
    Quarters(c.quarters);
    EXPECT_EQ(Journal(), c.journal);
    EXPECT_EQ(probe.handle.IsActive(), c.activeAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Loops, TweenLoopTest,
    ::testing::Values(LoopCase{"Restart",
                               2,
                               LoopType::Restart,
                               4,
                               {"a start", "a step 5", "a update", "a step 10", "a step complete",
                                "a step 0", "a update", "a step 5", "a update", "a step 10",
                                "a update", "a step complete", "a complete", "a kill"},
                               false},
                      LoopCase{"Yoyo",
                               2,
                               LoopType::Yoyo,
                               4,
                               {"a start", "a step 5", "a update", "a step 10", "a step complete",
                                "a step 10", "a update", "a step 5", "a update", "a step 0",
                                "a update", "a step complete", "a complete", "a kill"},
                               false},
                      LoopCase{"EndlessYoyoGoesOn",
                               -1,
                               LoopType::Yoyo,
                               6,
                               {"a start", "a step 5", "a update", "a step 10", "a step complete",
                                "a step 10", "a update", "a step 5", "a update", "a step 0",
                                "a step complete", "a step 0", "a update", "a step 5", "a update",
                                "a step 10", "a step complete", "a step 10", "a update"},
                               true},
                      LoopCase{"ZeroCountsAsOne",
                               0,
                               LoopType::Restart,
                               2,
                               {"a start", "a step 5", "a update", "a step 10", "a update",
                                "a step complete", "a complete", "a kill"},
                               false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenTest, OneUpdatePassesEveryLoopEndItsDeltaCovers) {
    const Lines expected{"a start",         "a step 10", "a step complete", "a step 10",
                         "a step complete", "a step 10", "a update",        "a step complete",
                         "a complete",      "a kill"};
    for (float duration : {0.25f, 0.0f}) {
        SCOPED_TRACE(duration);
        Journal().clear();
        Probe probe("a");
        probe.StartAll(duration).SetLoops(3).SetRealTime(true);
        Frames(1, 10);
        EXPECT_EQ(Journal(), expected);
    }
}

TEST_F(TweenTest, FramesThatAddUpToTheDurationEndItExactlyOnce) {
    // 0.05 three times rounds to the float of 0.15, though 0.15 - 0.1 is a bit more than 0.05.
    Probe probe("a");
    probe.StartSteps(0.15f);
    Frames(3, 0.05f);
    ASSERT_EQ(Journal().size(), 3u);
    EXPECT_EQ(Journal().back(), "a step 10");
    EXPECT_FALSE(probe.handle.IsActive());
}

TEST_F(TweenTest, EndlessLoopsPassAtMostTheCapPerUpdate) {
    // A tiny or zero duration with a long frame must not hang the frame.
    for (float duration : {0.001f, 0.0f}) {
        SCOPED_TRACE(duration);
        Probe probe("a");
        int loopEnds = 0;
        probe.hook = [&](Probe&, const std::string& what) { loopEnds += what == "step complete"; };
        probe.StartAll(duration).SetLoops(-1).SetRealTime(true);
        Frames(1, 1000);
        EXPECT_EQ(loopEnds, Tween::kMaxLoopsPerUpdate);
        Frames(1, 1000);
        EXPECT_EQ(loopEnds, 2 * Tween::kMaxLoopsPerUpdate);
        EXPECT_TRUE(probe.handle.IsActive());
        probe.handle.Kill();
    }
}

TEST_F(TweenTest, ReadsFollowThePosition) {
    Probe probe("a");
    TweenHandle handle = probe.StartSteps(0.5f).SetLoops(3).SetDelay(0.25f);
    EXPECT_EQ(handle.Duration(), 1.5f);
    EXPECT_EQ(handle.Duration(false), 0.5f);
    EXPECT_EQ(handle.Delay(), 0.25f);
    EXPECT_EQ(handle.Loops(), 3);
    Quarters(1);  // the delay
    EXPECT_EQ(handle.Elapsed(), 0);
    Quarters(3);
    EXPECT_EQ(handle.Elapsed(), 0.75f);
    EXPECT_EQ(handle.Elapsed(false), 0.25f);
    EXPECT_EQ(handle.CompletedLoops(), 1);
    handle.SetLoops(-1);
    EXPECT_EQ(handle.Duration(), std::numeric_limits<float>::infinity());
    TweenHandle none;
    EXPECT_EQ(none.Duration(), 0);
    EXPECT_EQ(none.Elapsed(), 0);
    EXPECT_FALSE(none.IsComplete());
}

// --- commands -------------------------------------------------------------------------------

class TweenPlaybackTest : public TweenTest, public ::testing::WithParamInterface<CommandCase> {};

// Every case runs one quarter of a one-second tween first (value 2.5), then the command; every
// callback is noted.
TEST_P(TweenPlaybackTest, CommandMidway) {
    const CommandCase& c = GetParam();
    Probe probe("a");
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

const Lines kRunsOutFromHalfway{"a step 7.5",      "a update",   "a step 10", "a update",
                                "a step complete", "a complete", "a kill"};
const Lines kRunsBackToTheStart{"a step 0", "a update", "a pause", "a rewind"};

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
                        h.Flip();
                        h.Flip();
                    },
                    {},
                    {"a step 5", "a update", "a step 7.5", "a update"},
                    true},
        CommandCase{"PauseThenPlayBackwards",
                    [](TweenHandle& h) {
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
    Quarters(3);
    EXPECT_EQ(Journal(), (Lines{"a start", "a step 0", "a update", "a step 2.5", "a update"}));
    Journal().clear();
    handle.Restart(false);
    Quarters(1);
    EXPECT_EQ(Journal(), (Lines{"a start", "a step 2.5", "a update"}));
    Journal().clear();
    handle.Restart();
    Quarters(2);
    EXPECT_EQ(Journal(), (Lines{"a start", "a step 0", "a update"}));
    EXPECT_EQ(handle.Delay(), 0.5f);  // the setting stays
    Journal().clear();
    handle.Rewind(false);
    handle.Play();
    Quarters(1);
    EXPECT_EQ(Journal(), (Lines{"a step 0", "a pause", "a rewind", "a play", "a start",
                                "a step 2.5", "a update"}));
}

TEST_F(TweenTest, WithoutAutoKillACompletedTweenStaysToBeReplayed) {
    Probe probe("a");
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

    handle.PlayBackwards();
    Quarters(2);
    EXPECT_EQ(Journal(), (Lines{"a play", "a step 5", "a update", "a step 0", "a update", "a pause",
                                "a rewind"}));
    EXPECT_FALSE(handle.IsComplete());
    Journal().clear();
    handle.Restart();
    Quarters(2);
    EXPECT_EQ(Journal(), (Lines{"a play", "a start", "a step 5", "a update", "a step 10",
                                "a update", "a step complete", "a complete", "a pause"}));
    Journal().clear();
    handle.Kill();
    EXPECT_EQ(Journal(), (Lines{"a kill"}));
    EXPECT_FALSE(handle.IsActive());
}

// --- transform tweens -----------------------------------------------------------------------

struct TransformCase {
    const char* name;
    std::function<TweenHandle(engine::Transform*, glm::vec3, float)> make;
    std::function<glm::vec3(const engine::Transform&)> read;
    std::function<void(engine::Transform&, glm::vec3)> write;
};

TEST_F(TweenTest, TransformTweensStartFromTheValueAtTheirStart) {
    const TransformCase cases[] = {
        {"Move", &Tween::Move, [](const engine::Transform& t) { return t.Position(); },
         [](engine::Transform& t, glm::vec3 v) { t.SetPosition(v); }},
        {"LocalMove", &Tween::LocalMove,
         [](const engine::Transform& t) { return t.LocalPosition(); },
         [](engine::Transform& t, glm::vec3 v) { t.SetLocalPosition(v); }},
        {"Scale", &Tween::Scale, [](const engine::Transform& t) { return t.LocalScale(); },
         [](engine::Transform& t, glm::vec3 v) { t.SetLocalScale(v); }},
    };
    for (const TransformCase& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* parent = SceneObject::Create("Parent");
        parent->GetTransform()->SetPosition({10, 0, 0});
        SceneObject* object = SceneObject::Create("Object");
        engine::Transform* transform = object->GetTransform();
        transform->SetParent(parent->GetTransform(), false);
        TweenHandle handle = c.make(transform, {4, 8, 12}, 0.5f);
        handle.SetEase(Ease::Linear).SetDelay(0.5f);
        EXPECT_EQ(handle.Target(), object);
        Quarters(1);
        c.write(*transform, {2, 2, 2});  // during the delay: this is the start value
        Quarters(1);
        EXPECT_EQ(c.read(*transform), glm::vec3(2, 2, 2));
        Quarters(1);
        EXPECT_EQ(c.read(*transform), glm::vec3(3, 5, 7));
        Quarters(1);
        EXPECT_EQ(c.read(*transform), glm::vec3(4, 8, 12));
        EXPECT_FALSE(handle.IsActive());
    }
}

TEST_F(TweenTest, ScaleYChangesOnlyTheVerticalScale) {
    engine::Transform* transform = SceneObject::Create("Slot")->GetTransform();
    transform->SetLocalScale({2, 1, 3});
    TweenHandle handle = Tween::ScaleY(transform, 2, 0.5f).SetEase(Ease::Linear);
    handle.SetLoops(-1, LoopType::Yoyo);
    Quarters(1);
    transform->SetLocalScale({5, transform->LocalScale().y, 5});
    Quarters(1);
    EXPECT_EQ(transform->LocalScale(), glm::vec3(5, 2, 5));
    Quarters(2);
    EXPECT_EQ(transform->LocalScale(), glm::vec3(5, 1, 5));
    EXPECT_TRUE(handle.IsActive());
}

TEST_F(TweenTest, TransformTweenIsDroppedWithItsObjectAndNeedsATransform) {
    SceneObject* object = SceneObject::Create("Object");
    Probe probe("a");
    TweenHandle handle = Tween::Move(object->GetTransform(), {1, 1, 1}, 1);
    probe.Watch(handle);
    Quarters(1);
    engine::Destroy(object);
    Quarters(2);
    EXPECT_EQ(Journal(), (Lines{"a start", "a update", "a update"}));
    EXPECT_FALSE(handle.IsActive());

    TweenHandle none = Tween::Move(nullptr, {1, 1, 1}, 1);
    EXPECT_FALSE(none.IsActive());
    EXPECT_EQ(m_Log.Messages(engine::LogLevel::Error),
              (Lines{"Tween: Move needs a live transform; no tween is made."}));
}

// --- shake ----------------------------------------------------------------------------------

std::vector<glm::vec3> ShakeOffsets(engine::Transform* transform, int seed, glm::vec3 strength,
                                    float randomness) {
    engine::Random::InitState(seed);
    glm::vec3 start = transform->Position();
    TweenHandle handle = Tween::ShakePosition(transform, 1, strength, 10, randomness);
    handle.SetEase(Ease::Linear);
    std::vector<glm::vec3> offsets;
    while (handle.IsActive()) {
        engine::PlayerLoop::Step(0.05f);
        offsets.push_back(transform->Position() - start);
    }
    return offsets;
}

TEST_F(TweenTest, ShakeIsRepeatableStaysWithinItsStrengthAndReturnsToTheStart) {
    engine::Transform* first = SceneObject::Create("A")->GetTransform();
    engine::Transform* second = SceneObject::Create("B")->GetTransform();
    first->SetPosition({1, 2, 3});
    second->SetPosition({-5, 0, 5});
    const glm::vec3 strength(1, 2, 0);
    std::vector<glm::vec3> a = ShakeOffsets(first, 7, strength, 90);
    std::vector<glm::vec3> b = ShakeOffsets(second, 7, strength, 90);
    std::vector<glm::vec3> c = ShakeOffsets(second, 8, strength, 90);
    ASSERT_EQ(a.size(), 20u);
    ASSERT_EQ(a.size(), b.size());
    bool moved = false;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(a[i].x, b[i].x, 1e-5);
        EXPECT_NEAR(a[i].y, b[i].y, 1e-5);
        EXPECT_LE(std::abs(a[i].x), strength.x + 1e-5f);
        EXPECT_LE(std::abs(a[i].y), strength.y + 1e-5f);
        EXPECT_EQ(a[i].z, 0);
        moved = moved || glm::length(a[i]) > 0.1f;
    }
    EXPECT_TRUE(moved);
    EXPECT_NE(a, c);  // another seed, another path
    EXPECT_EQ(first->Position(), glm::vec3(1, 2, 3));
}

TEST_F(TweenTest, ShakeWithoutRandomnessStaysOnOneLine) {
    engine::Transform* transform = SceneObject::Create("A")->GetTransform();
    std::vector<glm::vec3> offsets = ShakeOffsets(transform, 3, glm::vec3(1), 0);
    glm::vec3 line = offsets.front();
    ASSERT_GT(glm::length(line), 0.01f);
    for (const glm::vec3& offset : offsets)
        EXPECT_LT(glm::length(glm::cross(offset, line)), 1e-4f);
    EXPECT_EQ(transform->Position(), glm::vec3(0));
}

TEST_F(TweenTest, ShakeWithBadSettingsLogsAndStillEndsAtTheStart) {
    engine::Transform* transform = SceneObject::Create("A")->GetTransform();
    TweenHandle handle = Tween::ShakePosition(transform, 0.5f, glm::vec3(1), 0, 500);
    EXPECT_EQ(m_Log.Messages(engine::LogLevel::Error).size(), 2u);
    Quarters(1);
    Quarters(1);
    EXPECT_FALSE(handle.IsActive());
    EXPECT_EQ(transform->Position(), glm::vec3(0));
}

// --- delayed calls and time -----------------------------------------------------------------

TEST_F(TweenTest, DelayedCallRunsOnceBeforeItsCompletionUnlessKilled) {
    Probe call("c"), tween("d"), cancelled("x");
    TweenHandle handle = Tween::DelayedCall(0.5f, engine::Bind<&Probe::Called>(&call));
    tween.Watch(handle);
    TweenHandle killed = Tween::DelayedCall(0.5f, engine::Bind<&Probe::Called>(&cancelled));
    Quarters(1);
    killed.Kill();
    Quarters(2);
    EXPECT_EQ(Journal(), (Lines{"d start", "d update", "d update", "c call", "d step complete",
                                "d complete", "d kill"}));
    EXPECT_EQ(Tween::Count(), 0);
}

TEST_F(TweenTest, TimeScaleZeroHoldsScaledCallsAndSequencesOnly) {
    Probe scaledCall("scaled call"), realCall("real call"), scaledSeq("scaled sequence"),
        realSeq("real sequence");
    Tween::DelayedCall(0.25f, engine::Bind<&Probe::Called>(&scaledCall));
    Tween::DelayedCall(0.25f, engine::Bind<&Probe::Called>(&realCall)).SetRealTime(true);
    Sequence scaled = Tween::NewSequence();
    scaled.AppendInterval(0.25f).AppendCallback(engine::Bind<&Probe::Called>(&scaledSeq));
    Sequence real = Tween::NewSequence();
    real.AppendInterval(0.25f).AppendCallback(engine::Bind<&Probe::Called>(&realSeq));
    real.SetRealTime(true);
    engine::Time::SetTimeScale(0);
    Quarters(2);
    EXPECT_EQ(Journal(), (Lines{"real call call", "real sequence call"}));
    Journal().clear();
    engine::Time::SetTimeScale(1);
    Quarters(1);
    EXPECT_EQ(Journal(), (Lines{"scaled call call", "scaled sequence call"}));
}

// --- sequences ------------------------------------------------------------------------------

// Notes a callback with the game time at which it ran.
struct Stamp {
    std::string name;
    void Hit() { Journal().push_back(name + " @" + engine::ToText(engine::Time::GameTime())); }
};

TEST_F(TweenTest, SequenceRunsItsTweensAndCallbacksInTimelineOrderPerLoop) {
    Probe a("a"), b("b"), c0("c0"), c1("c1"), seq("s");
    a.StartAll(0.5f);
    b.StartAll(0.25f);
    Sequence sequence = Tween::NewSequence();
    sequence.Append(a.handle)
        .AppendCallback(engine::Bind<&Probe::Called>(&c1))
        .AppendInterval(0.25f)
        .Append(b.handle)
        .InsertCallback(0, engine::Bind<&Probe::Called>(&c0));
    seq.Watch(sequence).SetLoops(2);
    EXPECT_EQ(sequence.Duration(false), 1);
    EXPECT_TRUE(a.handle.IsInSequence());
    const Lines loop{"a start", "a step 5", "a update", "c0 call", "s update",
                     // 0.5 s
                     "a step 10", "a update", "a step complete", "a complete", "c1 call",
                     "s update",
                     // 0.75 s: the interval
                     "s update",
                     // 1 s
                     "b start", "b step 10", "b update", "b step complete", "b complete"};
    Lines expected{"s start"};
    expected.insert(expected.end(), loop.begin(), loop.end());
    // The loop's end: the tweens go back to their start values, last first; the callback at the
    // start of the next loop runs at once.
    for (const char* line : {"s step complete", "b step 0", "a step 0", "c0 call", "s update"})
        expected.push_back(line);
    Quarters(4);
    EXPECT_EQ(Journal(), expected);
    Journal().clear();
    expected.assign(loop.begin(), loop.end());
    std::erase(expected, "c0 call");  // ran with the loop's start
    for (const char* line :
         {"s update", "s step complete", "s complete", "a kill", "b kill", "s kill"})
        expected.push_back(line);
    Quarters(4);
    EXPECT_EQ(Journal(), expected);
    EXPECT_FALSE(a.handle.IsActive());
    EXPECT_EQ(Tween::Count(), 0);
}

TEST_F(TweenTest, StagedSequenceCallsEachStageOnTimeAndCanPauseAndRestart) {
    engine::Time::SetMaximumDeltaTime(1);  // half-second frames, uncut
    Stamp stage0{"stage 0"}, stage1{"stage 1"}, loopEnd{"loop end"}, done{"done"};
    auto build = [&] {
        Sequence sequence = Tween::NewSequence();
        sequence.AppendCallback(engine::Bind<&Stamp::Hit>(&stage0))
            .AppendInterval(1)
            .AppendCallback(engine::Bind<&Stamp::Hit>(&stage1))
            .AppendInterval(2);
        sequence.SetLoops(2)
            .SetEase(Ease::Linear)
            .OnStepComplete(engine::Bind<&Stamp::Hit>(&loopEnd))
            .OnComplete(engine::Bind<&Stamp::Hit>(&done));
        return sequence;
    };
    Sequence sequence = build();
    Frames(12, 0.5f);
    EXPECT_EQ(Journal(), (Lines{"stage 0 @0.5", "stage 1 @1", "loop end @3", "stage 0 @3",
                                "stage 1 @4", "loop end @6", "done @6"}));
    EXPECT_FALSE(sequence.IsActive());

    // Paused after the first stage, it resumes with the second; a restart begins at stage 0 with
    // no completion.
    Journal().clear();
    sequence = build();
    Frames(1, 0.5f);
    sequence.Pause();
    Frames(4, 0.5f);
    sequence.Play();
    Frames(1, 0.5f);
    sequence.Restart();
    Frames(1, 0.5f);
    EXPECT_EQ(Journal(), (Lines{"stage 0 @6.5", "stage 1 @9", "stage 0 @9.5"}));
}

TEST_F(TweenTest, YoyoSequenceShowsItsTweensOnTheWayBackAndRunsCallbacksAsPassed) {
    engine::Time::SetMaximumDeltaTime(1);  // half-second frames, uncut
    Probe a("a"), c0("c0"), c1("c1"), seq("s");
    a.StartAll(1);
    Sequence sequence = Tween::NewSequence();
    sequence.Append(a.handle)
        .InsertCallback(0, engine::Bind<&Probe::Called>(&c0))
        .InsertCallback(0.5f, engine::Bind<&Probe::Called>(&c1));
    sequence.SetLoops(2, LoopType::Yoyo)
        .OnStepComplete(engine::Bind<&Probe::StepCompleted>(&seq))
        .OnComplete(engine::Bind<&Probe::Completed>(&seq));
    Frames(4, 0.5f);
    EXPECT_EQ(Journal(), (Lines{"a start", "a step 5", "a update", "c0 call", "c1 call",
                                "a step 10", "a update", "a step complete", "a complete",
                                "s step complete", "c1 call", "a step 5", "c0 call", "a step 0",
                                "s step complete", "s complete", "a kill"}));
}

TEST_F(TweenTest, NestedSequenceRunsInsideItsParent) {
    Probe inner("i"), outer("o"), x("x"), y("y");
    Sequence in = Tween::NewSequence();
    in.AppendCallback(engine::Bind<&Probe::Called>(&x)).AppendInterval(0.5f);
    inner.Watch(in);
    Sequence out = Tween::NewSequence();
    out.Append(in).AppendCallback(engine::Bind<&Probe::Called>(&y));
    outer.Watch(out);
    Quarters(2);
    EXPECT_EQ(Journal(), (Lines{"o start", "i start", "x call", "i update", "o update", "i update",
                                "i step complete", "i complete", "y call", "o update",
                                "o step complete", "o complete", "i kill", "o kill"}));
}

TEST_F(TweenTest, TweenInsideASequenceIgnoresItsOwnCommands) {
    Probe a("a");
    a.StartSteps(0.5f);
    TweenHandle child = a.handle;
    Sequence sequence = Tween::NewSequence();
    sequence.Append(child);
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"Play", [&] { child.Play(); }},          {"Pause", [&] { child.Pause(); }},
        {"Kill", [&] { child.Kill(); }},          {"Complete", [&] { child.Complete(); }},
        {"Restart", [&] { child.Restart(); }},    {"Rewind", [&] { child.Rewind(); }},
        {"Goto", [&] { child.Goto(0.25f); }},     {"PlayBackwards", [&] { child.PlayBackwards(); }},
        {"SetDelay", [&] { child.SetDelay(1); }}, {"SetLoops", [&] { child.SetLoops(3); }},
    };
    for (const auto& [name, command] : commands) {
        SCOPED_TRACE(name);
        m_Log.Clear();
        command();
        EXPECT_EQ(m_Log.Messages(engine::LogLevel::Error),
                  (Lines{std::string("Tween: ") + name +
                         " is ignored on a tween inside a sequence; command the sequence "
                         "instead."}));
    }
    EXPECT_TRUE(Journal().empty());
    EXPECT_TRUE(child.IsPlaying());  // it plays with its sequence
    Quarters(2);
    EXPECT_EQ(Journal(), (Lines{"a step 5", "a step 10"}));
    EXPECT_FALSE(child.IsActive());
}

TEST_F(TweenTest, SequenceRefusesContentItCannotOwn) {
    Probe a("a"), b("b");
    Sequence other = Tween::NewSequence();
    other.Append(a.StartSteps(1));
    TweenHandle started = b.StartSteps(1);
    Sequence sequence = Tween::NewSequence();
    sequence.AppendInterval(5);
    TweenHandle dead = Tween::To(0, 1, 1, nullptr);
    dead.Kill();
    Quarters(1);  // `started` and both sequences have started
    Journal().clear();
    Sequence fresh = Tween::NewSequence();
    fresh.Append(a.handle).Append(started).Append(dead).Append(fresh);
    sequence.AppendInterval(1);
    EXPECT_EQ(m_Log.Messages(engine::LogLevel::Error),
              (Lines{"Tween: a sequence cannot take a tween that is already in a sequence.",
                     "Tween: a sequence cannot take a tween that has started.",
                     "Tween: a sequence cannot take an inactive tween.",
                     "Tween: a sequence cannot take a sequence into itself.",
                     "Tween: a sequence that has started takes no more content."}));
    EXPECT_EQ(fresh.Duration(), 0);

    // An endless tween plays once inside a sequence.
    m_Log.Clear();
    Probe c("c");
    Sequence holder = Tween::NewSequence();
    holder.Append(c.StartSteps(0.25f).SetLoops(-1));
    EXPECT_EQ(m_Log.Messages(engine::LogLevel::Error),
              (Lines{"Tween: a tween with endless loops plays once inside a sequence."}));
    EXPECT_EQ(holder.Duration(), 0.25f);
}

TEST_F(TweenTest, SequenceEndCompletesItsTweensWhateverTheRounding) {
    for (float interval : {0.0f, 0.1f, 0.3f})
        for (float delay : {0.0f, 0.1f, 0.7f})
            for (float duration : {0.1f, 0.2f, 0.3f}) {
                SCOPED_TRACE(engine::ToText(interval) + " " + engine::ToText(delay) + " " +
                             engine::ToText(duration));
                Journal().clear();
                Probe child("c"), seq("s");
                Sequence sequence = Tween::NewSequence();
                sequence.AppendInterval(interval).Append(
                    Tween::To(0, 1, duration, nullptr)
                        .SetDelay(delay)
                        .OnComplete(engine::Bind<&Probe::Completed>(&child)));
                sequence.OnComplete(engine::Bind<&Probe::Completed>(&seq));
                for (int frame = 0; frame < 200 && sequence.IsActive(); ++frame)
                    engine::PlayerLoop::Step(1.0f / 60);
                EXPECT_EQ(Journal(), (Lines{"c complete", "s complete"}));
            }
}

TEST_F(TweenTest, SequenceInsertRunsTweensSideBySide) {
    Probe a("a"), b("b");
    Sequence sequence = Tween::NewSequence();
    sequence.Append(a.StartSteps(0.5f)).Insert(0.25f, b.StartSteps(0.5f));
    EXPECT_EQ(sequence.Duration(), 0.75f);
    Quarters(3);
    EXPECT_EQ(Journal(), (Lines{"a step 5", "a step 10", "b step 5", "b step 10"}));
}

TEST_F(TweenTest, DestroyedTargetDropsOnlyItsTweenFromASequence) {
    engine::Time::SetMaximumDeltaTime(1);  // half-second frames, uncut
    SceneObject* first = SceneObject::Create("First");
    SceneObject* second = SceneObject::Create("Second");
    Probe a("a"), b("b"), end("end");
    TweenHandle move = Tween::Move(first->GetTransform(), {4, 0, 0}, 2);
    a.Watch(move.SetEase(Ease::Linear));
    TweenHandle other = Tween::Move(second->GetTransform(), {0, 2, 0}, 1);
    b.Watch(other.SetEase(Ease::Linear));
    Sequence sequence = Tween::NewSequence();
    sequence.Append(move).Append(other).AppendCallback(engine::Bind<&Probe::Called>(&end));
    Frames(1, 0.5f);
    engine::Destroy(first);  // at the end of the next frame
    Frames(1, 0.5f);
    EXPECT_EQ(Journal(), (Lines{"a start", "a update", "a update"}));
    Journal().clear();
    Frames(2, 0.5f);
    EXPECT_FALSE(move.IsActive());
    EXPECT_TRUE(Journal().empty());
    Frames(2, 0.5f);
    EXPECT_EQ(Journal(), (Lines{"b start", "b update", "b update", "b step complete", "b complete",
                                "end call", "b kill"}));
    EXPECT_EQ(second->GetTransform()->Position(), glm::vec3(0, 2, 0));
}

TEST_F(TweenTest, CompletingOrRewindingASequencePlacesItsTweens) {
    engine::Transform* transform = SceneObject::Create("Object")->GetTransform();
    Probe seq("s");
    auto build = [&] {
        Sequence sequence = Tween::NewSequence();
        sequence.Append(Tween::LocalMove(transform, {2, 0, 0}, 0.5f).SetEase(Ease::Linear))
            .Append(Tween::LocalMove(transform, {2, 4, 0}, 0.5f).SetEase(Ease::Linear));
        seq.Watch(sequence);
        return sequence;
    };
    Sequence sequence = build();
    Quarters(1);
    EXPECT_EQ(transform->LocalPosition(), glm::vec3(1, 0, 0));
    sequence.Complete();
    EXPECT_EQ(transform->LocalPosition(), glm::vec3(2, 4, 0));
    EXPECT_EQ(Journal(), (Lines{"s start", "s update", "s step complete", "s complete", "s kill"}));

    Journal().clear();
    transform->SetLocalPosition({0, 0, 0});
    sequence = build();
    Quarters(3);
    EXPECT_EQ(transform->LocalPosition(), glm::vec3(2, 2, 0));
    sequence.Rewind();
    EXPECT_EQ(transform->LocalPosition(), glm::vec3(0, 0, 0));
    sequence.Goto(0.75f);
    EXPECT_EQ(transform->LocalPosition(), glm::vec3(2, 2, 0));
    sequence.Goto(0.25f);
    EXPECT_EQ(transform->LocalPosition(), glm::vec3(1, 0, 0));
}

// --- handles and callbacks that change their own tweens -------------------------------------

TEST_F(TweenTest, HandlesOfAKilledSequenceStayStaleWhenTheirSlotsAreReused) {
    Probe a("a"), b("b");
    Sequence sequence = Tween::NewSequence();
    sequence.Append(a.StartSteps(1));
    TweenHandle child = a.handle;
    sequence.Kill();
    EXPECT_FALSE(child.IsActive());
    EXPECT_FALSE(child.IsInSequence());
    TweenHandle reused = b.StartSteps(1);
    TweenHandle reused2 = Tween::To(0, 1, 1, nullptr);
    child.Kill();
    sequence.Kill();
    static_cast<TweenHandle&>(sequence).Rewind();
    child.Goto(0.5f);
    EXPECT_TRUE(reused.IsActive());
    EXPECT_TRUE(reused2.IsActive());
    EXPECT_TRUE(Journal().empty());
    EXPECT_TRUE(m_Log.Entries().empty());
}

TEST_F(TweenTest, CallbacksMayEndOrRestartTheSequenceTheyRunIn) {
    // A nested tween's step kills its sequence: nothing after it runs.
    Probe a("a"), b("b"), seq("s");
    a.StartAll(0.5f);
    b.StartAll(0.5f);
    Sequence sequence = Tween::NewSequence();
    sequence.Append(a.handle).Append(b.handle);
    seq.Watch(sequence);
    a.hook = [&](Probe&, const std::string& what) {
        if (what == "step 5")
            sequence.Kill();
    };
    Quarters(2);
    EXPECT_EQ(Journal(), (Lines{"s start", "a start", "a step 5", "a kill", "b kill", "s kill"}));

    // A sequence callback restarts its sequence once: the rest of that update is skipped.
    Journal().clear();
    Probe c("c");
    int restarts = 0;
    Sequence again = Tween::NewSequence();
    again.AppendCallback(engine::Bind<&Probe::Called>(&c)).AppendInterval(0.5f);
    c.hook = [&](Probe&, const std::string&) {
        if (restarts++ == 0)
            again.Restart();
    };
    Quarters(1);
    EXPECT_EQ(Journal(), (Lines{"c call"}));
    Quarters(3);
    EXPECT_EQ(Journal(), (Lines{"c call", "c call"}));
    EXPECT_FALSE(again.IsActive());
}

TEST_F(TweenTest, CallbacksMayStartManyTweensAndEndEndlessOnes) {
    Probe maker("m"), endless("e");
    std::vector<TweenHandle> made;
    maker.hook = [&](Probe&, const std::string& what) {
        if (what == "step 5")
            for (int i = 0; i < 1000; ++i)
                made.push_back(Tween::To(0, 1, 0.25f, nullptr));
    };
    maker.StartAll(0.5f);
    int loops = 0;
    endless.hook = [&](Probe& self, const std::string& what) {
        if (what == "step complete" && ++loops == 3)
            self.handle.Kill();
    };
    endless.StartSteps(0);
    endless.handle.SetLoops(-1).OnStepComplete(engine::Bind<&Probe::StepCompleted>(&endless));
    Quarters(1);
    EXPECT_EQ(loops, 3);
    EXPECT_FALSE(endless.handle.IsActive());
    EXPECT_EQ(Tween::Count(), 1001);
    Quarters(2);
    EXPECT_EQ(Tween::Count(), 0);
    EXPECT_FALSE(made.back().IsActive());
}

TEST_F(TweenTest, ThrowingSequenceCallbackKillsTheSequence) {
    Probe a("a"), seq("s");
    Sequence sequence = Tween::NewSequence();
    sequence
        .AppendCallback(engine::Delegate<void()>::Callable(
            [] { throw engine::InvalidOperationException("boom"); }))
        .Append(a.StartSteps(0.5f));
    sequence.OnKill(engine::Bind<&Probe::Killed>(&seq));
    Quarters(1);
    EXPECT_EQ(Journal(), (Lines{"s kill"}));  // the nested tween after it never ran
    EXPECT_EQ(m_Log.Messages(engine::LogLevel::Error),
              (Lines{engine::ExceptionText(engine::InvalidOperationException("boom"))}));
    EXPECT_EQ(Tween::Count(), 0);
}

// --- relative, speed-based and waiting ------------------------------------------------------

TEST_F(TweenTest, RelativeAndSpeedBasedTakeEffectAtTheStart) {
    Probe probe("a");
    TweenHandle handle = probe.StartSteps(5).SetRelative(true).SetSpeedBased(true);
    // 0 to 10 relative to 0 at 5 units per second: two seconds.
    Quarters(4);
    EXPECT_EQ(handle.Duration(), 2);
    EXPECT_EQ(Journal().back(), "a step 5");

    engine::Transform* transform = SceneObject::Create("Object")->GetTransform();
    transform->SetPosition({1, 0, 0});
    TweenHandle move = Tween::Move(transform, {2, 0, 0}, 4).SetRelative(true).SetSpeedBased(true);
    move.SetEase(Ease::Linear);
    Quarters(1);
    EXPECT_EQ(transform->Position(), glm::vec3(2, 0, 0));
    Quarters(1);
    EXPECT_EQ(transform->Position(), glm::vec3(3, 0, 0));
    EXPECT_FALSE(move.IsActive());
}

class Waiter : public engine::Behaviour {
  public:
    // Notes the frame it resumes in, counted from the frame it started in.
    engine::Routine Wait(TweenHandle tween) {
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
        TweenHandle handle = Tween::To(0, 1, 0.5f, nullptr);
        c.setUp(handle);
        waiter->StartRoutine(waiter->Wait(handle));
        Quarters(1);
        c.afterFirstFrame(handle);
        Quarters(3);
        EXPECT_EQ(Journal(), c.waited ? Lines{c.waited} : Lines{});
        handle.Kill();
    }
}

}  // namespace
}  // namespace engine_test
