/*
 * Checks the life of a single task, performed directly without a runner, and then the task that
 * queues an attack on its character. The first group follows the journal through start, complete
 * or cancel, and end, and shows which repeated calls have no effect. The second group performs an
 * AttackQueuerTask both directly and from the runner, and checks that it ends by itself whatever
 * its attack is: a valid task, an object of the wrong kind, or null.
 */
#include <string>

#include <gtest/gtest.h>

#include "game/characters/combat/attack_queuer_task.h"
#include "tests/game/characters/character_test_support.h"

namespace character_task_test {

using namespace character_test;
using Kelm::Framework::GenericEventSystem::BaseEvent;
using Kelm::Framework::GenericEventSystem::EventList;
using Kelm::Quillmarch::AttackManaging::AttackQueuerTask;

using TaskTest = CharacterTest;

TEST_F(TaskTest, ANeverRunTaskCountsAsCompleted) {
    FrameTask* task = MakeTask("A", 0);
    EXPECT_FALSE(task->IsRunning());
    // Completed here means neither running nor cancelled, so it is no proof that a task was ever
    // performed.
    EXPECT_TRUE(task->IsCompleted());
    EXPECT_FALSE(task->IsCanceled());
}

TEST_F(TaskTest, PerformCompletesWhenTheProcessEnds) {
    FrameTask* task = MakeTask("A", 0, 2);
    // The null character is fine for this test task, and the start line is written before Perform
    // returns.
    engine::RoutineHandle handle = task->Perform(nullptr);
    EXPECT_TRUE(handle.IsRunning());
    EXPECT_TRUE(task->IsRunning());
    EXPECT_EQ(Journal(), Lines{"start A"});
    Frames(5);
    // The hook DoOnComplete runs ahead of the listeners, and the end notice is last.
    EXPECT_EQ(Journal(), (Lines{"start A", "DoOnComplete A", "complete A", "end A"}));
    EXPECT_TRUE(task->IsCompleted());
    EXPECT_FALSE(handle.IsRunning());
}

TEST_F(TaskTest, PerformWhileRunningReturnsTheSameHandleAndStartsNothing) {
    FrameTask* task = MakeTask("A", 0, -1);
    engine::RoutineHandle first = task->Perform(nullptr);
    engine::RoutineHandle second = task->Perform(nullptr);
    // A caller that performs a running task again can wait on the handle it gets, because it is
    // the one of the performance under way. The single start line shows that no second process
    // began.
    EXPECT_EQ(first, second);
    EXPECT_EQ(Journal(), Lines{"start A"});
}

TEST_F(TaskTest, CancelEndsTheProcessAndReportsCancelThenEnd) {
    FrameTask* task = MakeTask("A", 0, -1);
    task->Perform(nullptr);
    task->Cancel();
    // Only the first Cancel counts. The second one and the Complete after it find the task already
    // ended, add no lines, and leave its state as cancelled.
    task->Cancel();
    task->Complete();
    EXPECT_EQ(Journal(), (Lines{"start A", "DoOnCancel A", "cancel A", "end A"}));
    EXPECT_TRUE(task->IsCanceled());
    Frames(3);
    // Still the same four lines after three frames, so the cancelled process does not report an
    // end of its own later.
    EXPECT_EQ(Journal().size(), 4u);

    // A new performance clears the cancelled state.
    task->Perform(nullptr);
    // Complete ends even a task without a set length, at once and without a frame.
    task->Complete();
    EXPECT_TRUE(task->IsCompleted());
    EXPECT_EQ(Journal().back(), "end A");
}

TEST_F(TaskTest, ResetCancels) {
    FrameTask* task = MakeTask("A", 0, -1);
    task->Perform(nullptr);
    // A reset of a running task has to end its process too, and it counts as a cancel, not as a
    // completion.
    task->ResetValues();
    EXPECT_TRUE(task->IsCanceled());
}

TEST_F(TaskTest, UnsubscribedCallbackIsNotCalled) {
    FrameTask* task = MakeTask("A", 0, -1);
    task->RemoveOnStart(engine::Bind<&FrameTask::Listen>(task));  // never subscribed: no effect
    // This listener was subscribed when the task was made, so removing it takes "end A" out of the
    // journal below while the other lines stay.
    task->RemoveOnEnd(engine::Bind<&FrameTask::NoteEnd>(task));
    task->Perform(nullptr);
    task->Complete();
    EXPECT_EQ(Journal(), (Lines{"start A", "DoOnComplete A", "complete A"}));
}

TEST_F(TaskTest, PublishesItsFourEvents) {
    FrameTask* task = MakeTask("A", 0);
    std::vector<BaseEvent*> events;
    task->AddEvents(EventList(events));
    // The comparison is by address and order, so the list holds the task's own members and not
    // copies of them.
    EXPECT_EQ(events, (std::vector<BaseEvent*>{&task->m_OnTaskStart, &task->m_OnTaskComplete,
                                               &task->m_OnTaskCancel, &task->m_OnTaskEnd}));
}

TEST_F(TaskTest, DeactivatedTaskNoLongerCountsAsRunning) {
    FrameTask* task = MakeTask("A", 0, -1);
    task->Perform(nullptr);
    task->GetSceneObject()->SetActive(false);
    // Deactivation ends the routine without a Complete or Cancel. If the task still counted as
    // running, the later Perform would just return the old handle and start nothing.
    EXPECT_FALSE(task->IsRunning());
    task->GetSceneObject()->SetActive(true);
    task->Perform(nullptr);
    EXPECT_TRUE(task->IsRunning());
}

class QueuerTest : public CharacterTest {
  protected:
    // The attack is taken as a plain engine object, so a test can pass one that is not a task.
    AttackQueuerTask* MakeQueuer(engine::Object* attack, TaskInterruption interruption) {
        auto* queuer = engine::SceneObject::Create("Queuer")->AddComponent<AttackQueuerTask>();
        queuer->m_Attack = attack;
        queuer->m_Interruption = interruption;
        return queuer;
    }
};

TEST_F(QueuerTest, QueuesItsAttackOnTheOwnerAndCompletesWithoutWaiting) {
    Character* character = MakeCharacter();
    Frames(1);
    Journal().clear();
    FrameTask* attack = MakeTask("Attack", 0, 3);
    AttackQueuerTask* queuer = MakeQueuer(attack, TaskInterruption::Immediate);
    // The queuer is performed directly and is not in the runner's queue. The runner is idle, so
    // the attack starts within this call.
    queuer->Perform(character);
    EXPECT_TRUE(attack->IsRunning());
    Frames(2);
    EXPECT_TRUE(queuer->IsCompleted());
    // The attack lasts three frames, so after two it still runs although the queuer is done: the
    // queuer does not wait for it.
    EXPECT_TRUE(attack->IsRunning());
    EXPECT_TRUE(m_Fighter->IsAttacking());
}

TEST_F(QueuerTest, QueuerOnTheRunnerQueuesBehindItself) {
    Character* character = MakeCharacter();
    Frames(1);
    Journal().clear();
    FrameTask* attack = MakeTask("Attack", 0, 1);
    // Here the queuer itself is the head of the queue when it adds the attack. The attack lands
    // behind it and starts only once the queuer has ended.
    character->StartAttack(MakeQueuer(attack, TaskInterruption::Queue), TaskInterruption::Queue);
    Frames(10);
    EXPECT_EQ(Only("start "), Lines{"start Attack"});
    EXPECT_TRUE(attack->IsCompleted());
    EXPECT_FALSE(m_Fighter->IsAttacking());
}

TEST_F(QueuerTest, AttackThatIsNotATaskIsAnErrorAndTheQueuerStillEnds) {
    Character* character = MakeCharacter();
    Frames(1);
    // A character is a valid engine object but not a task, so the conversion fails when the queuer
    // is performed.
    AttackQueuerTask* queuer = MakeQueuer(character, TaskInterruption::Queue);
    queuer->Perform(character);
    // Stops the test here if the log is empty, because the next line reads its first entry.
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("InvalidCastException"), std::string::npos);
    Frames(3);
    EXPECT_TRUE(queuer->IsCompleted());
}

TEST_F(QueuerTest, WithoutAnAttackItJustCompletes) {
    Character* character = MakeCharacter();
    Frames(1);
    AttackQueuerTask* queuer = MakeQueuer(nullptr, TaskInterruption::Queue);
    queuer->Perform(character);
    Frames(3);
    EXPECT_TRUE(queuer->IsCompleted());
    EXPECT_FALSE(m_Fighter->IsAttacking());
    // A null attack is accepted quietly, unlike an object of the wrong kind, which is logged.
    EXPECT_EQ(Errors(), Lines{});
}

}  // namespace character_task_test
