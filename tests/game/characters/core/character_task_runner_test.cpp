/*
 * Drives a CharacterTaskRunner frame by frame and checks which tasks it performs, in what order,
 * and when it reports the queue as finished or cancelled. Tasks and the fixture's two listeners
 * write text lines to one shared journal, and the tests compare that journal, whole or filtered by
 * prefix, with an expected list. RunTask enters a task and performs it at once if the runner is
 * idle; Frames then lets the runner's poll notice an ended or replaced head and move on. The later
 * tests stop, destroy or deactivate things in the middle of a queue and check that the runner can
 * still be used afterwards.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/characters/core/character_task_runner.h"
#include "tests/game/characters/character_test_support.h"

namespace character_task_runner_test {

using namespace character_test;

class TaskRunnerTest : public CharacterTest {
  protected:
    void SetUp() override {
        CharacterTest::SetUp();
        m_Character = MakeCharacter();
        m_Runner = m_Fighter->TaskRunner();
        // The listeners stay subscribed for the whole test, so a test that expects a single "tasks
        // complete" also proves that no second report came.
        m_Runner->AddOnCompleteTasks(engine::Bind<&TaskRunnerTest::NoteCompleteTasks>(this));
        m_Runner->AddOnCancelTasks(engine::Bind<&TaskRunnerTest::NoteCancelTasks>(this));
        Frames(1);  // the character's start
        // Enabling and starting the character write lines of their own. They are dropped here so
        // that a test can compare the whole journal from its first task on.
        Journal().clear();
    }
    void NoteCompleteTasks() { Note("tasks complete"); }
    void NoteCancelTasks() { Note("tasks cancel"); }

    Character* m_Character = nullptr;
    CharacterTaskRunner* m_Runner = nullptr;
};

// One row of the table: the priorities already in the queue, how the new task enters, and what
// starts as a result.
struct EntryCase {
    const char* name;
    TaskInterruption mode;
    // The first is performed before the others are queued behind it.
    std::vector<int> queued;
    int newPriority;
    // The start order that follows, by task name (queued tasks are "q<index>", the new one "new").
    Lines starts;
};

// GoogleTest finds this overload through the namespace of EntryCase and prints the case name in
// failure messages instead of the raw bytes of the struct.
void PrintTo(const EntryCase& c, std::ostream* os) {
    *os << c.name;
}

class TaskEntryTest : public TaskRunnerTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(TaskEntryTest, PerformsTheQueueInTheOrderTheEntryLeaves) {
    const EntryCase& c = GetParam();
    // The first call finds an empty queue, so q0 is already running when the others arrive. That
    // is why "start q0" stands in every expected list with queued tasks, even where the new task
    // then drops q0.
    for (size_t i = 0; i < c.queued.size(); ++i)
        m_Runner->RunTask(MakeTask("q" + std::to_string(i), c.queued[i]), TaskInterruption::Queue);
    m_Runner->RunTask(MakeTask("new", c.newPriority), c.mode);
    // No frame has passed between the entries and this point, so the new task meets the queue
    // exactly as listed. The frames must outlast the longest row, because the checks below need
    // every started task to have ended.
    Frames(12);

    EXPECT_EQ(Only("start "), c.starts);
    // Dropped tasks are not cancelled: a dropped running task still completes on its own, a
    // dropped waiting one is never heard of again.
    EXPECT_EQ(Only("cancel "), Lines{});
    // The sizes match because a dropped running task still writes its "complete" line, while a
    // dropped waiting task writes neither a start nor a complete.
    EXPECT_EQ(Only("complete ").size(), c.starts.size());
    EXPECT_EQ(Only("tasks "), Lines{"tasks complete"});
    EXPECT_FALSE(m_Runner->IsRunning());
}

// Immediate looks from the head and stops at the first task that is not lower. With {1, 2, 9} and
// a new 5 it drops 1 and 2, stops at 9, and the new task goes behind 9; with {5, 1, 7} and a new 3
// it stops at once, so even the lower 1 stays. ImmediateFlush checks the whole queue: {1, 9, 2, 6}
// and a new 5 leave 9 and 6. Kept tasks hold their order of entry and are not sorted by priority,
// and the new task goes last.
INSTANTIATE_TEST_SUITE_P(
    Modes, TaskEntryTest,
    ::testing::Values(
        EntryCase{"QueueGoesBehindEverything",
                  TaskInterruption::Queue,
                  {5, 1},
                  9,
                  {"start q0", "start q1", "start new"}},
        EntryCase{"QueueOnEmptyStartsAtOnce", TaskInterruption::Queue, {}, 0, {"start new"}},
        EntryCase{
            "ImmediateOnEmptyStartsAtOnce", TaskInterruption::Immediate, {}, 0, {"start new"}},
        EntryCase{"ImmediateStopsAtAHeadOfHigherPriority",
                  TaskInterruption::Immediate,
                  {5, 1, 7},
                  3,
                  {"start q0", "start q1", "start q2", "start new"}},
        EntryCase{"ImmediateDropsLowerHeadsUpToTheFirstHigher",
                  TaskInterruption::Immediate,
                  {1, 2, 9},
                  5,
                  {"start q0", "start q2", "start new"}},
        EntryCase{"ImmediateNeverDropsEqualPriority",
                  TaskInterruption::Immediate,
                  {3, 3},
                  3,
                  {"start q0", "start q1", "start new"}},
        EntryCase{"ImmediateWhenAllAreLowerRunsTheNewTaskNext",
                  TaskInterruption::Immediate,
                  {1, 2},
                  5,
                  {"start q0", "start new"}},
        EntryCase{"FlushDropsEveryLowerTaskKeepingTheOrder",
                  TaskInterruption::ImmediateFlush,
                  {1, 9, 2, 6},
                  5,
                  {"start q0", "start q1", "start q3", "start new"}},
        EntryCase{"FlushKeepsARunningHeadOfHigherPriority",
                  TaskInterruption::ImmediateFlush,
                  {5, 1, 7},
                  3,
                  {"start q0", "start q2", "start new"}},
        EntryCase{"FlushNeverDropsEqualPriority",
                  TaskInterruption::ImmediateFlush,
                  {4, 2, 4},
                  4,
                  {"start q0", "start q2", "start new"}}),
    [](const ::testing::TestParamInfo<EntryCase>& info) { return std::string(info.param.name); });

TEST_F(TaskRunnerTest, DroppedRunningTaskRunsOnWhileTheNextHeadIsPerformed) {
    // Priority 1 and five frames long, so it is still busy when the task of priority 5 pushes it
    // out of the queue after no frames at all.
    FrameTask* slow = MakeTask("slow", 1, 5);
    m_Runner->RunTask(slow, TaskInterruption::Queue);
    m_Runner->RunTask(MakeTask("urgent", 5, 1), TaskInterruption::Immediate);
    Frames(1);
    // The poll saw the head change and performed the new head while the dropped one still runs.
    EXPECT_TRUE(slow->IsRunning());
    EXPECT_EQ(Only("start "), (Lines{"start slow", "start urgent"}));
    Frames(10);
    EXPECT_TRUE(slow->IsCompleted());
    // Two tasks ran to their end, but the dropped one no longer belongs to the queue, so its end
    // adds no report.
    EXPECT_EQ(Only("tasks "), Lines{"tasks complete"});
}

TEST_F(TaskRunnerTest, QueueModePerformsAtOnceAndReportsTheEmptyQueueAfterThePoll) {
    FrameTask* task = MakeTask("A", 0, 1);
    m_Runner->RunTask(task, TaskInterruption::Queue);
    // No frame has run yet: the start happens inside RunTask itself.
    EXPECT_EQ(Journal(), Lines{"start A"});
    EXPECT_TRUE(m_Runner->IsRunning());
    EXPECT_EQ(m_Runner->CurrentTask(), task);
    Frames(6);
    // The order is fixed: the task's own hook, its complete listeners, its end listeners, and only
    // then the runner's report, which waits for the poll to see the end.
    EXPECT_EQ(Journal(),
              (Lines{"start A", "DoOnComplete A", "complete A", "end A", "tasks complete"}));
    EXPECT_FALSE(m_Runner->IsRunning());
    EXPECT_EQ(m_Runner->CurrentTask(), nullptr);
}

TEST_F(TaskRunnerTest, TheNextTaskStartsInTheFrameTheEndIsSeen) {
    FrameTask* first = MakeTask("A", 0, 1);
    FrameTask* second = MakeTask("B", 0, 1);
    int completedAt = -1;
    int startedAt = -1;
    m_Runner->RunTask(first, TaskInterruption::Queue);
    m_Runner->RunTask(second, TaskInterruption::Queue);
    // One frame at a time, so that the index of the first frame showing each state can be
    // recorded; -1 means not seen yet.
    for (int i = 0; i < 8; ++i) {
        Frames(1);
        if (completedAt < 0 && first->IsCompleted())
            completedAt = i;
        if (startedAt < 0 && second->IsRunning())
            startedAt = i;
    }
    // Without this stop the range checks would pass on nothing: with both values at -1, -1 >= -1
    // and -1 <= 0 both hold.
    ASSERT_GE(completedAt, 0);
    // B waits for A; A's end is seen by the next poll, which starts B at once.
    EXPECT_GE(startedAt, completedAt);
    // One frame of slack covers a poll that runs before the task's own step in the same frame. If
    // A is seen completed at index 1, B may be seen running at 1 or 2.
    EXPECT_LE(startedAt, completedAt + 1);
    EXPECT_EQ(Only("start "), (Lines{"start A", "start B"}));
}

TEST_F(TaskRunnerTest, StopCurrentTaskCancelsTheHeadAndKeepsTheRestWaiting) {
    // A length of -1 gives a task that does not end by itself, so only the stop can end it.
    m_Runner->RunTask(MakeTask("A", 0, -1), TaskInterruption::Queue);
    m_Runner->RunTask(MakeTask("B", 0, 1), TaskInterruption::Queue);
    m_Runner->StopCurrentTask();
    // The cancel is complete when StopCurrentTask returns, and there is no "tasks cancel" line
    // because B is still waiting.
    EXPECT_EQ(Journal(), (Lines{"start A", "DoOnCancel A", "cancel A", "end A"}));
    EXPECT_FALSE(m_Runner->IsRunning());
    // Stopping the head also ends the routine that polls the queue. B therefore stays where it is,
    // however many frames pass, until another entry arrives.
    Frames(3);
    EXPECT_EQ(Only("start "), Lines{"start A"});

    // The next entry restarts the routine, which performs B before the new task.
    m_Runner->RunTask(MakeTask("C", 0, 1), TaskInterruption::Queue);
    Frames(8);
    EXPECT_EQ(Only("start "), (Lines{"start A", "start B", "start C"}));
    EXPECT_EQ(Only("tasks "), Lines{"tasks complete"});
}

TEST_F(TaskRunnerTest, StopCurrentTaskOnTheLastTaskReportsCancel) {
    m_Runner->RunTask(MakeTask("A", 0, -1), TaskInterruption::Queue);
    m_Runner->StopCurrentTask();
    // With nothing left behind the cancelled head the queue is empty, and this is what makes the
    // runner report the cancel.
    EXPECT_EQ(Only("tasks "), Lines{"tasks cancel"});
}

TEST_F(TaskRunnerTest, StopAndFlushCancelsTheHeadAndDropsTheRestSilently) {
    m_Runner->RunTask(MakeTask("A", 0, -1), TaskInterruption::Queue);
    m_Runner->RunTask(MakeTask("B", 0, 1), TaskInterruption::Queue);
    m_Runner->StopAndFlush();
    // The extra frames would reveal a late start of B or a second report. B leaves no line at all,
    // since it was dropped before it ever ran.
    Frames(4);
    EXPECT_EQ(Journal(), (Lines{"start A", "DoOnCancel A", "cancel A", "end A", "tasks cancel"}));
    EXPECT_EQ(m_Runner->TaskCount(), 0u);
}

TEST_F(TaskRunnerTest, StopFromATaskStartGoesNoFurther) {
    // Bind needs a member function and an object, so this small local type carries the runner into
    // the callback.
    struct Stopper {
        CharacterTaskRunner* runner;
        void Stop() { runner->StopAndFlush(); }
    } stopper{m_Runner};
    // A takes the head first, so B is started later by the poll. The stop then comes from inside
    // the runner's own pass over the queue, the case under test.
    m_Runner->RunTask(MakeTask("A", 0, 1), TaskInterruption::Queue);
    FrameTask* second = MakeTask("B", 0, 1);
    second->AddOnStart(engine::Bind<&Stopper::Stop>(&stopper));
    m_Runner->RunTask(second, TaskInterruption::Queue);
    m_Runner->RunTask(MakeTask("C", 0, 1), TaskInterruption::Queue);
    Frames(8);
    // The listener points at a local, so it is removed before that local goes out of scope. A
    // binding made from the same method and object is enough to find it.
    second->RemoveOnStart(engine::Bind<&Stopper::Stop>(&stopper));
    // The stopped pass neither performs C nor reports an empty queue after the cancel.
    EXPECT_EQ(Only("start "), (Lines{"start A", "start B"}));
    EXPECT_EQ(Only("tasks "), Lines{"tasks cancel"});
    EXPECT_FALSE(m_Runner->IsRunning());
}

TEST_F(TaskRunnerTest, CompletionListenerMayQueueTheNextTask) {
    // The way the combat controller chains attacks: queue again when the queue runs empty.
    struct Chainer {
        CharacterTaskRunner* runner;
        FrameTask* next;
        void OnDone() {
            // The exchange clears next before RunTask is entered. When B's own completion calls
            // this listener again it finds null and the chain ends.
            if (next != nullptr)
                runner->RunTask(std::exchange(next, nullptr), TaskInterruption::Queue);
        }
    } chainer{m_Runner, MakeTask("B", 0, 1)};
    m_Runner->AddOnCompleteTasks(engine::Bind<&Chainer::OnDone>(&chainer));
    m_Runner->RunTask(MakeTask("A", 0, 1), TaskInterruption::Queue);
    Frames(10);
    m_Runner->RemoveOnCompleteTasks(engine::Bind<&Chainer::OnDone>(&chainer));
    EXPECT_EQ(Only("start "), (Lines{"start A", "start B"}));
    // The queue runs empty twice, once after A and once after B, which the listener entered during
    // the first report.
    EXPECT_EQ(Only("tasks "), (Lines{"tasks complete", "tasks complete"}));
    EXPECT_FALSE(m_Runner->IsRunning());
}

// A task that is not an engine object and ends as soon as it is performed.
class InstantTask : public IdleTaskOperations {
  public:
    std::string name;
    // The empty handle gives the runner nothing to wait for, so it counts the task as ended within
    // the same pass.
    engine::RoutineHandle Perform(Character*) override {
        Note("perform " + name);
        return {};
    }
};

// No frame is run anywhere in this test. RunTask performs A, finds the queue empty and reports;
// the listener enters B through a nested RunTask, and all of it is over before the first call
// returns.
TEST_F(TaskRunnerTest, TaskEndingInTheFirstPassLetsTheCompletionListenerStartAgain) {
    InstantTask first;
    first.name = "A";
    InstantTask second;
    second.name = "B";
    struct Chainer {
        CharacterTaskRunner* runner;
        ICharacterTask* next;
        void OnDone() {
            if (next != nullptr)
                runner->RunTask(std::exchange(next, nullptr), TaskInterruption::Queue);
        }
    } chainer{m_Runner, &second};
    m_Runner->AddOnCompleteTasks(engine::Bind<&Chainer::OnDone>(&chainer));
    m_Runner->RunTask(&first, TaskInterruption::Queue);
    m_Runner->RemoveOnCompleteTasks(engine::Bind<&Chainer::OnDone>(&chainer));
    // The second "tasks complete" calls the listener once more, but next is null by then, so
    // nothing further is queued.
    EXPECT_EQ(Journal(), (Lines{"perform A", "tasks complete", "perform B", "tasks complete"}));
    EXPECT_FALSE(m_Runner->IsRunning());
    // Nothing is stuck: a later entry is performed.
    InstantTask third;
    third.name = "C";
    m_Runner->RunTask(&third, TaskInterruption::Queue);
    EXPECT_EQ(Journal().back(), "tasks complete");
    EXPECT_EQ(Only("perform "), (Lines{"perform A", "perform B", "perform C"}));
}

TEST_F(TaskRunnerTest, TaskDestroyedWhileQueuedIsSkipped) {
    // A lasts two frames and holds the head, so B is destroyed while it is still waiting.
    m_Runner->RunTask(MakeTask("A", 0, 2), TaskInterruption::Queue);
    FrameTask* doomed = MakeTask("B", 0, 1);
    m_Runner->RunTask(doomed, TaskInterruption::Queue);
    m_Runner->RunTask(MakeTask("C", 0, 1), TaskInterruption::Queue);
    engine::Destroy(doomed->GetSceneObject());
    Frames(10);
    EXPECT_EQ(Only("start "), (Lines{"start A", "start C"}));
    EXPECT_EQ(Only("tasks "), Lines{"tasks complete"});
    // The poll has to recognise an entry whose object is gone and pass over it to C, without
    // performing it and without logging.
    EXPECT_EQ(Errors(), Lines{});
}

TEST_F(TaskRunnerTest, MissingTaskIsRefusedWithAnError) {
    m_Runner->RunTask(nullptr, TaskInterruption::Immediate);
    EXPECT_EQ(Errors(),
              Lines{"[CharacterTaskRunner] RunTask : the task is missing; nothing is queued."});
    EXPECT_FALSE(m_Runner->IsRunning());
    // The refusal is silent for listeners: the runner does not treat it as a queue that ran empty,
    // so no "tasks complete" appears.
    EXPECT_EQ(Journal(), Lines{});
}

TEST_F(TaskRunnerTest, DeactivatedOwnerDoesNotLeaveTheRunnerStuck) {
    m_Runner->RunTask(MakeTask("A", 0, -1), TaskInterruption::Queue);
    // Deactivating the owner ends its routines without any call to the runner. IsRunning must
    // follow that, or the runner would look busy for good.
    m_Character->GetSceneObject()->SetActive(false);
    EXPECT_FALSE(m_Runner->IsRunning());
    m_Character->GetSceneObject()->SetActive(true);
    // A never finished by itself, so the flush clears the way for B to be performed as the head.
    m_Runner->StopAndFlush();
    m_Runner->RunTask(MakeTask("B", 0, 1), TaskInterruption::Queue);
    Frames(6);
    EXPECT_EQ(Only("start "), (Lines{"start A", "start B"}));
    EXPECT_EQ(Only("tasks "), (Lines{"tasks cancel", "tasks complete"}));
}

}  // namespace character_task_runner_test
