/*
 * Checks how sequences play tweens, callbacks, intervals and other sequences along one timeline.
 * Probes and stamps write a line to a shared journal whenever one of their callbacks runs, and
 * most tests build a sequence, step whole frames and compare the journal with the exact lines
 * expected, so both the order and the number of calls matter. The journal is cleared between
 * phases of a test so that each comparison covers only its own frames. Errors are read from the
 * fixture's log. Later tests let callbacks kill, restart or throw while their sequence is being
 * updated.
 */
#include "engine/animation/sequence.h"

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

// --- sequences ------------------------------------------------------------------------------

// Notes a callback with the game time at which it ran.
struct Stamp {
    std::string name;
    // Bound by address, so a stamp has to outlive the sequence that calls it. A line reads like
    // "stage 1 @4".
    void Hit() { Journal().push_back(name + " @" + engine::ToText(engine::Time::GameTime())); }
};

TEST_F(TweenTest, SequenceRunsItsTweensAndCallbacksInTimelineOrderPerLoop) {
    Probe a("a"), b("b"), c0("c0"), c1("c1"), seq("s");
    a.StartAll(0.5f);
    b.StartAll(0.25f);
    Sequence sequence = Tween::NewSequence();
    // The timeline is a from 0 to 0.5, c1 at 0.5, a pause to 0.75 and b from 0.75 to 1. c0 is
    // added last but placed at 0, where it runs after a's first update.
    sequence.Append(a.handle)
        .AppendCallback(engine::Bind<&Probe::Called>(&c1))
        .AppendInterval(0.25f)
        .Append(b.handle)
        .InsertCallback(0, engine::Bind<&Probe::Called>(&c0));
    seq.Watch(sequence).SetLoops(2);
    // Passing false leaves the loops out; with both loops the length would be 2.
    EXPECT_EQ(sequence.Duration(false), 1);
    EXPECT_TRUE(a.handle.IsInSequence());
    // Steps are counted in tenths of a tween: one quarter second is half of a, so "step 5", but
    // the whole of b, which goes straight to "step 10".
    const Lines loop{"a start", "a step 5", "a update", "c0 call", "s update",
                     // 0.5 s
                     "a step 10", "a update", "a step complete", "a complete", "c1 call",
                     "s update",
                     // 0.75 s: the interval
                     "s update",
                     // 1 s
                     "b start", "b step 10", "b update", "b step complete", "b complete"};
    // The sequence reports its start once, while the tweens inside it start again in each loop.
    // That is why this line is kept out of the shared list.
    Lines expected{"s start"};
    expected.insert(expected.end(), loop.begin(), loop.end());
    // The loop's end: the tweens go back to their start values, last first; the callback at the
    // start of the next loop runs at once.
    for (const char* line : {"s step complete", "b step 0", "a step 0", "c0 call", "s update"})
        expected.push_back(line);
    // Four quarters end exactly on the loop boundary, so the rewind and the next loop's callback
    // at 0 belong to the fourth frame.
    Quarters(4);
    EXPECT_EQ(Journal(), expected);
    Journal().clear();
    expected.assign(loop.begin(), loop.end());
    std::erase(expected, "c0 call");  // ran with the loop's start
    // Kill reports come only after the last loop has completed, the nested tweens first and the
    // sequence last.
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
    // One loop lasts 3 s: stage 0 at 0, stage 1 at 1 and the loop's end at 3. The lambda captures
    // the stamps by reference and is used for both halves of the test.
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
    // 12 frames of 0.5 s cover both loops. A callback at 0 runs in the first frame, hence "@0.5",
    // and at 3 s the loop's end comes before the new loop's stage 0 in the same frame.
    Frames(12, 0.5f);
    EXPECT_EQ(Journal(), (Lines{"stage 0 @0.5", "stage 1 @1", "loop end @3", "stage 0 @3",
                                "stage 1 @4", "loop end @6", "done @6"}));
    EXPECT_FALSE(sequence.IsActive());

    // Paused after the first stage, it resumes with the second; a restart begins at stage 0 with
    // no completion.
    Journal().clear();
    // Game time is 6 here. Stage 0 runs at 6.5, the four paused frames lead to 8.5, and the next
    // frame brings the sequence to its own 1 s at 9, where stage 1 is due. The restart shows in
    // the frame after it, at 9.5.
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
    // Going forward, a steps before the callbacks due in that frame; on the way back the order is
    // reversed, so c1 comes before "step 5" and c0 before "step 0". The nested tween reports no
    // update or completion while running backwards.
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
    // The inner sequence fills 0 to 0.5, which puts y at 0.5, right after the inner one completes.
    // In each frame the inner update is reported before the outer one.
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
        // Cleared for each command, so the comparison proves that this command alone logged
        // exactly one error.
        m_Log.Clear();
        command();
        EXPECT_EQ(m_Log.Messages(engine::LogLevel::Error),
                  (Lines{std::string("Tween: ") + name +
                         " is ignored on a tween inside a sequence; command the sequence "
                         "instead."}));
    }
    EXPECT_TRUE(Journal().empty());
    EXPECT_TRUE(child.IsPlaying());  // it plays with its sequence
    // Half a second is the tween's plain length. Had the delay of 1 s or the three loops been
    // accepted, it could not have finished in two quarters.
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
    // The long interval keeps this sequence running past the quarter second below, so that it
    // counts as started but not finished when more content is offered.
    sequence.AppendInterval(5);
    TweenHandle dead = Tween::To(0, 1, 1, nullptr);
    dead.Kill();
    Quarters(1);  // `started` and both sequences have started
    Journal().clear();
    Sequence fresh = Tween::NewSequence();
    // Four refusals in a row, logged in this order: already in a sequence, started, inactive, and
    // the sequence itself. A refused item adds no time, so the duration stays 0 and the chain can
    // go on.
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
    // The loop count of -1 is overridden with an error, and only a single pass of 0.25 s counts
    // towards the length.
    holder.Append(c.StartSteps(0.25f).SetLoops(-1));
    EXPECT_EQ(m_Log.Messages(engine::LogLevel::Error),
              (Lines{"Tween: a tween with endless loops plays once inside a sequence."}));
    EXPECT_EQ(holder.Duration(), 0.25f);
}

TEST_F(TweenTest, SequenceEndCompletesItsTweensWhateverTheRounding) {
    // These fractions have no exact binary form, so the sum of interval, delay and duration may
    // round differently from the time the nested tween counts for itself. In all 27 combinations
    // its completion must still come, once and before the sequence's.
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
                // The longest timeline is 0.3 + 0.7 + 0.3 = 1.3 s, about 78 frames; the limit of
                // 200 only keeps a sequence that fails to end from hanging the test.
                for (int frame = 0; frame < 200 && sequence.IsActive(); ++frame)
                    engine::PlayerLoop::Step(1.0f / 60);
                EXPECT_EQ(Journal(), (Lines{"c complete", "s complete"}));
            }
}

TEST_F(TweenTest, SequenceInsertRunsTweensSideBySide) {
    Probe a("a"), b("b");
    Sequence sequence = Tween::NewSequence();
    // Insert places b at 0.25 whatever was appended before, so it overlaps a and ends at 0.25 +
    // 0.5 = 0.75. In the second frame a finishes before b takes its first step.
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
    // move fills 0 to 2, other fills 2 to 3 and the callback sits at 3. These places stay fixed
    // when the first tween is lost.
    sequence.Append(move).Append(other).AppendCallback(engine::Bind<&Probe::Called>(&end));
    Frames(1, 0.5f);
    engine::Destroy(first);  // at the end of the next frame
    Frames(1, 0.5f);
    EXPECT_EQ(Journal(), (Lines{"a start", "a update", "a update"}));
    Journal().clear();
    // These frames cover 1 to 2 s, the rest of the dropped tween's place. Nothing moves up to fill
    // the gap, and the dropped tween leaves no kill line.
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
    // Called halfway through the first move, this also places the second, which has not begun yet,
    // and reports completion and kill before it returns.
    sequence.Complete();
    EXPECT_EQ(transform->LocalPosition(), glm::vec3(2, 4, 0));
    EXPECT_EQ(Journal(), (Lines{"s start", "s update", "s step complete", "s complete", "s kill"}));

    Journal().clear();
    // The object was left at (2, 4, 0); it is put back because the first move is expected to run
    // from the origin again.
    transform->SetLocalPosition({0, 0, 0});
    sequence = build();
    // 0.75 s is halfway through the second move, so y is 2. Rewinding from here has to undo both
    // moves, and the jumps below must work forwards and backwards across the border between them.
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
    // Two new tweens, as many as the killed sequence and its child, can take the freed slots.
    // Commands through the old handles must not reach them, and must do so without logging an
    // error.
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
    // The hook kills the sequence from within a's own step. The update lines for that frame are
    // then missing, and b reports a kill although it never started.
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
        // Only the first call restarts. Without the counter, each run of the callback at 0 would
        // send the sequence back again and it would not end.
        if (restarts++ == 0)
            again.Restart();
    };
    Quarters(1);
    EXPECT_EQ(Journal(), (Lines{"c call"}));
    // The first of these frames replays the callback from the start, the second reaches 0.5 s and
    // ends the sequence; the third is spare.
    Quarters(3);
    EXPECT_EQ(Journal(), (Lines{"c call", "c call"}));
    EXPECT_FALSE(again.IsActive());
}

TEST_F(TweenTest, ThrowingSequenceCallbackKillsTheSequence) {
    Probe a("a"), seq("s");
    Sequence sequence = Tween::NewSequence();
    // The callback and the tween are both due at 0, in the order they were added, so the exception
    // strikes before the tween's first step. It is logged rather than passed on to the frame loop.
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

}  // namespace
}  // namespace engine_test
