/*
 * Checks how tweens run inside the frame loop: their timing, the order of their callbacks, and
 * what ends them. Probes start tweens and write each noted callback to a shared journal, frames of
 * a fixed length advance them, and the journal is compared as a whole, so a missing, extra or
 * misplaced line fails the test. Probe hooks run code from inside a callback, to kill, restart or
 * create tweens in the middle of a pass. Later tests read transforms directly and cover loops,
 * shakes, delayed calls, sequences, and relative or speed-based tweens.
 */
#include "engine/animation/tween.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/exceptions.h"
#include "engine/core/routine.h"
#include "engine/core/text.h"
#include "engine/core/transform.h"
#include "engine/math/random.h"
#include "tests/engine/animation/tween_test_support.h"
#include "tests/engine/engine_test_fixture.h"

namespace engine_test {
namespace {

TEST_F(TweenTest, DefaultEaseIsUsedWhenNoneIsSet) {
    Probe probe("a");
    // The tween is made directly because the probe's start helpers give linear values. 4.375 is a
    // quadratic ease-out a quarter of the way in: 1 - 0.75 * 0.75 = 0.4375, times 10.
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
    // The first of these frames reaches the full second and ends the tween. The other shows that
    // nothing is written after the kill.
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
    // The first of these quarters finishes the delay with no time to spare, so the tween starts
    // and steps to 0. The next two give 5 and 10.
    Quarters(3);
    EXPECT_EQ(Journal(), (Lines{"a start", "a step 0", "a update", "a step 5", "a update",
                                "a step 10", "a update", "a complete", "a kill"}));
}

TEST_F(TweenTest, ZeroDurationCompletesOnTheFirstUpdate) {
    Probe probe("a");
    // A tween from 3 to 7 with no length goes straight to its end value. It never steps to 3, and
    // no division by the zero duration may show up in the result.
    probe.Start(0, 3, 7);
    Quarters(1);
    EXPECT_EQ(Journal(), (Lines{"a start", "a step 7", "a update", "a complete", "a kill"}));
}

TEST_F(TweenTest, UpdatesAfterLateUpdateInCreationOrder) {
    Probe first("a"), second("b");
    auto* recorder = SceneObject::Create("R")->AddComponent<Recorder>();
    // A tween made in Update still advances by that whole frame.
    recorder->hook = [&](Recorder&, const std::string& what) {
        // The check on the handle keeps the hook from making another tween while the first one is
        // running.
        if (what == "Update" && !second.handle.IsActive())
            second.StartSteps(1);
    };
    first.StartSteps(1);
    Frames(1, 0.25f);
    // How many fixed updates fit in a frame depends on the fixed time step, which is not what this
    // test is about, so those lines are left out before comparing.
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
    // At double speed a quarter-second frame moves the scaled tween by half a second, from 0
    // straight to 5. The real-time one moves by its usual quarter, from 5 to 7.5.
    engine::Time::SetTimeScale(2);
    Quarters(1);
    EXPECT_EQ(Journal(), (Lines{"scaled step 5", "real step 7.5"}));
}

TEST_F(TweenTest, DestroyedTargetDropsTheTweenWithoutCallbacks) {
    SceneObject* object = SceneObject::Create("Target");
    Probe probe("a");
    TweenHandle handle = probe.Start(1).SetTarget(object);
    engine::Destroy(object);  // deferred: the tween still updates this frame
    Quarters(1);
    EXPECT_EQ(Journal(), (Lines{"a start", "a step 2.5", "a update"}));
    Journal().clear();
    // The target is gone by now, so the tween is dropped. The probe does note kills, so the empty
    // journal proves that the kill callback is skipped.
    Quarters(1);
    EXPECT_TRUE(Journal().empty());
    EXPECT_FALSE(handle.IsActive());
    EXPECT_EQ(Tween::Count(), 0);
}

TEST_F(TweenTest, CallbackKillsItsOwnTweenAndStartsAnother) {
    Probe first("a"), second("b");
    // The hook gets the text without the probe's name, and it runs after the line has been written
    // to the journal. That is why "a step 2.5" stands before the "a kill" it causes.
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
    // A half-second tween gives 5 and 10. The killed tween writes no update line, neither in the
    // frame of its kill nor here.
    Quarters(2);
    EXPECT_EQ(Journal(), (Lines{"b step 5", "b step 10"}));
    EXPECT_FALSE(first.handle.IsActive());
    EXPECT_EQ(Tween::Count(), 0);
}

TEST_F(TweenTest, CallbackCompletesOrRestartsItsOwnTween) {
    Probe completes("a"), restarts("b");
    // Completing from inside a step nests the final step in the first one. The nested call reports
    // "step 10", which does not match, so the hook does not call itself again. The outer step then
    // ends without an update line, because its tween is gone.
    completes.hook = [](Probe& self, const std::string& what) {
        if (what == "step 2.5")
            self.handle.Complete();
    };
    // Without this flag the tween would restart at each completion and outlive the test's frames.
    bool restarted = false;
    restarts.hook = [&](Probe& self, const std::string& what) {
        if (what == "complete" && !restarted) {
            restarted = true;
            // A restart from the complete callback takes the place of the automatic kill. The
            // tween runs its quarter second again in the next frame and is killed when it
            // completes the second time.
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
        // The exception must not leave the tween pass. The failing tween gets its kill line but no
        // update line, and the other tween still steps to 5 in the same frame.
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
    // Unlike a kill, the reset calls nothing back, yet the old handle turns inactive at once.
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

// At an inner loop end the end value and step complete are written first, then the value where the
// next loop begins, then a single update for the frame: 10, then 0 for Restart or 10 for Yoyo. At
// the last end the update comes before step complete. Six quarters of the endless case cover three
// loops and stop at the start of the fourth, a backwards one, so the last step is 10.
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
    // The frame of 10 s covers three loops of 0.25 s, or of no length, in one go. Each loop end
    // steps to 10 and reports, with no step to 0 between, since the tween does not come to rest at
    // a loop's start. There is still a single update.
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
    // The third frame has to end the tween. A tiny remainder would leave it short of 10 and need a
    // fourth frame.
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
        // A thousand seconds hold about a million loops of 0.001 s, and a loop of no length would
        // never use the time up. The cap limits both to the same number of loop ends.
        Frames(1, 1000);
        EXPECT_EQ(loopEnds, Tween::kMaxLoopsPerUpdate);
        // Reaching the cap neither ends nor pauses the tween: the next frame passes the same
        // number of loop ends again.
        Frames(1, 1000);
        EXPECT_EQ(loopEnds, 2 * Tween::kMaxLoopsPerUpdate);
        EXPECT_TRUE(probe.handle.IsActive());
        // The tween is endless and its callbacks are bound to a probe that lives for one pass of
        // this loop, so it has to be ended before the probe goes.
        probe.handle.Kill();
    }
}

// --- transform tweens -----------------------------------------------------------------------

struct TransformCase {
    // make builds the tween, while read and write access the same property that it animates, so
    // one test body serves all three kinds.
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
        // The parent's offset makes world and local position differ, so a tween that worked in the
        // wrong space would miss the expected values.
        parent->GetTransform()->SetPosition({10, 0, 0});
        SceneObject* object = SceneObject::Create("Object");
        engine::Transform* transform = object->GetTransform();
        transform->SetParent(parent->GetTransform(), false);
        TweenHandle handle = c.make(transform, {4, 8, 12}, 0.5f);
        handle.SetEase(Ease::Linear).SetDelay(0.5f);
        EXPECT_EQ(handle.Target(), object);
        Quarters(1);
        c.write(*transform, {2, 2, 2});  // during the delay: this is the start value
        // The delay ends exactly here, and the tween takes its start value from the transform now,
        // not from when it was made. Half way it must then be at (3, 5, 7), the middle of (2, 2,
        // 2) and (4, 8, 12).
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
    // Other code changes x and z while the tween runs. If the tween wrote back a whole stored
    // scale, 2 and 3 would return; it has to leave both at 5 and set y alone.
    transform->SetLocalScale({5, transform->LocalScale().y, 5});
    Quarters(1);
    EXPECT_EQ(transform->LocalScale(), glm::vec3(5, 2, 5));
    // The second yoyo loop takes y from 2 back to 1 in two quarters, and the endless tween goes
    // on.
    Quarters(2);
    EXPECT_EQ(transform->LocalScale(), glm::vec3(5, 1, 5));
    EXPECT_TRUE(handle.IsActive());
}

TEST_F(TweenTest, TransformTweenIsDroppedWithItsObjectAndNeedsATransform) {
    SceneObject* object = SceneObject::Create("Object");
    Probe probe("a");
    TweenHandle handle = Tween::Move(object->GetTransform(), {1, 1, 1}, 1);
    // Watch notes callbacks of a tween that the probe did not start. There are no step lines,
    // because the steps go to the transform.
    probe.Watch(handle);
    Quarters(1);
    // The object lives until the end of the next frame, which gives the second update. After that
    // the tween is dropped, with neither a complete nor a kill line.
    engine::Destroy(object);
    Quarters(2);
    EXPECT_EQ(Journal(), (Lines{"a start", "a update", "a update"}));
    EXPECT_FALSE(handle.IsActive());

    // A null transform gives an inactive handle and one logged error, not a crash, so callers can
    // go on to use the handle.
    TweenHandle none = Tween::Move(nullptr, {1, 1, 1}, 1);
    EXPECT_FALSE(none.IsActive());
    EXPECT_EQ(m_Log.Messages(engine::LogLevel::Error),
              (Lines{"Tween: Move needs a live transform; no tween is made."}));
}

// --- shake ----------------------------------------------------------------------------------

std::vector<glm::vec3> ShakeOffsets(engine::Transform* transform, int seed, glm::vec3 strength,
                                    float randomness) {
    // Seeding comes before the tween is made, so that its random draws depend on the seed and not
    // on what earlier tests or calls have drawn.
    engine::Random::InitState(seed);
    glm::vec3 start = transform->Position();
    TweenHandle handle = Tween::ShakePosition(transform, 1, strength, 10, randomness);
    handle.SetEase(Ease::Linear);
    std::vector<glm::vec3> offsets;
    while (handle.IsActive()) {
        engine::PlayerLoop::Step(0.05f);
        // Offsets are taken from the starting position, which lets shakes of objects in different
        // places be compared.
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
    // One second in frames of 0.05 s gives 20 offsets. The sizes are asserted first because the
    // loop below indexes both lists.
    ASSERT_EQ(a.size(), 20u);
    ASSERT_EQ(a.size(), b.size());
    bool moved = false;
    for (size_t i = 0; i < a.size(); ++i) {
        // The two objects shake around different positions, so adding and subtracting these rounds
        // differently, and equal offsets can be compared only within a tolerance.
        EXPECT_NEAR(a[i].x, b[i].x, 1e-5);
        EXPECT_NEAR(a[i].y, b[i].y, 1e-5);
        EXPECT_LE(std::abs(a[i].x), strength.x + 1e-5f);
        EXPECT_LE(std::abs(a[i].y), strength.y + 1e-5f);
        // An axis with zero strength must not move at all.
        EXPECT_EQ(a[i].z, 0);
        // Guards against a shake that does nothing, which would pass the limit checks above.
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
    // The first offset gives the direction of the line. It must not be near zero, since the cross
    // product with a zero vector is zero and the loop below would then accept anything.
    ASSERT_GT(glm::length(line), 0.01f);
    // Parallel vectors have a cross product of zero, whichever way they point, so swings to both
    // sides of the start pass.
    for (const glm::vec3& offset : offsets)
        EXPECT_LT(glm::length(glm::cross(offset, line)), 1e-4f);
    EXPECT_EQ(transform->Position(), glm::vec3(0));
}

TEST_F(TweenTest, ShakeWithBadSettingsLogsAndStillEndsAtTheStart) {
    engine::Transform* transform = SceneObject::Create("A")->GetTransform();
    TweenHandle handle = Tween::ShakePosition(transform, 0.5f, glm::vec3(1), 0, 500);
    // The last two arguments are both refused, with one error each. The tween is made all the same
    // and runs its half second.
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
    // Two probes share the journal: c notes the call itself and d the callbacks of the tween
    // behind it, which shows that the call comes after the update and before step complete.
    tween.Watch(handle);
    TweenHandle killed = Tween::DelayedCall(0.5f, engine::Bind<&Probe::Called>(&cancelled));
    Quarters(1);
    // Killed half way through its wait, this call must never run, so no line of x may appear in
    // the journal.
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
    // Real time is set on the sequence as a whole, and its interval follows it.
    real.SetRealTime(true);
    engine::Time::SetTimeScale(0);
    // The real-time call and sequence are due after the first quarter. The second quarter shows
    // that they run once.
    Quarters(2);
    EXPECT_EQ(Journal(), (Lines{"real call call", "real sequence call"}));
    Journal().clear();
    engine::Time::SetTimeScale(1);
    // One quarter at normal speed is enough for the scaled ones, and it takes that full quarter:
    // no time was gathered while the scale was 0.
    Quarters(1);
    EXPECT_EQ(Journal(), (Lines{"scaled call call", "scaled sequence call"}));
}

TEST_F(TweenTest, CallbacksMayStartManyTweensAndEndEndlessOnes) {
    Probe maker("m"), endless("e");
    std::vector<TweenHandle> made;
    // The tweens are added in the middle of the tween pass, so the storage may have to grow while
    // it is being walked.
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
    // With no duration and no end, one frame would pass loop ends up to the cap. The kill in the
    // third one has to stop the loop at once, so the count stays at 3.
    endless.StartSteps(0);
    // StartSteps notes steps alone, so the step-complete callback that the hook waits for is added
    // by hand.
    endless.handle.SetLoops(-1).OnStepComplete(engine::Bind<&Probe::StepCompleted>(&endless));
    Quarters(1);
    EXPECT_EQ(loops, 3);
    EXPECT_FALSE(endless.handle.IsActive());
    // The thousand new tweens plus the maker, which is half way through its half second. The new
    // ones have not been updated yet.
    EXPECT_EQ(Tween::Count(), 1001);
    Quarters(2);
    EXPECT_EQ(Tween::Count(), 0);
    EXPECT_FALSE(made.back().IsActive());
}

// --- relative, speed-based and waiting ------------------------------------------------------

TEST_F(TweenTest, RelativeAndSpeedBasedTakeEffectAtTheStart) {
    Probe probe("a");
    TweenHandle handle = probe.StartSteps(5).SetRelative(true).SetSpeedBased(true);
    // 0 to 10 relative to 0 at 5 units per second: two seconds.
    Quarters(4);
    // The 5 given as a duration was a speed until the start, when it was turned into 10 / 5 = 2
    // seconds. One second in, the value is half of 10.
    EXPECT_EQ(handle.Duration(), 2);
    EXPECT_EQ(Journal().back(), "a step 5");

    engine::Transform* transform = SceneObject::Create("Object")->GetTransform();
    transform->SetPosition({1, 0, 0});
    // Relative to x = 1, the end is x = 3. The distance of 2 at 4 units per second takes half a
    // second, so the two quarters give 2 and 3.
    TweenHandle move = Tween::Move(transform, {2, 0, 0}, 4).SetRelative(true).SetSpeedBased(true);
    move.SetEase(Ease::Linear);
    Quarters(1);
    EXPECT_EQ(transform->Position(), glm::vec3(2, 0, 0));
    Quarters(1);
    EXPECT_EQ(transform->Position(), glm::vec3(3, 0, 0));
    EXPECT_FALSE(move.IsActive());
}

}  // namespace
}  // namespace engine_test
