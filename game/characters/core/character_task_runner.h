#pragma once
// A fighter's queue of tasks, performed one at a time, head first, by one routine on the owner
// character. A task enters behind everything, or after dropping lower-priority tasks from the
// head, or after dropping every lower-priority task.
#include "engine/core/delegate.h"
#include "engine/core/object.h"
#include "engine/core/ring_queue.h"
#include "engine/core/routine.h"
#include "game/characters/core/character_interfaces.h"

namespace Kelm::Quillmarch::CharacterControlling {

class CharacterTaskRunner {
  public:
    // A queued task with a liveness handle when it is an engine object, so that a task
    // destroyed while queued is seen as ended instead of being called.
    struct Entry {
        ICharacterTask* task = nullptr;
        engine::Ref<engine::Object> life;
        bool hasLife = false;

        bool IsAlive() const { return !hasLife || static_cast<bool>(life); }
        // A destroyed task ranks below everything, so both immediate modes drop it.
        int Priority() const;
    };
    // A ring that keeps its storage: fighters queue and finish tasks every few frames.
    using Queue = engine::RingQueue<Entry>;
    // One visit of the immediate entry: (new task, queue) -> whether to go on.
    using Step = bool (*)(const Entry& task, Queue& queue);

    explicit CharacterTaskRunner(Character* owner);
    ~CharacterTaskRunner();
    CharacterTaskRunner(const CharacterTaskRunner&) = delete;
    CharacterTaskRunner& operator=(const CharacterTaskRunner&) = delete;

    // Enters the task and starts the routine when it is not running (its first pass runs here).
    // A null task is refused with a logged error.
    void RunTask(ICharacterTask* task, TaskInterruption interruption);
    // Whether the routine is alive.
    bool IsRunning() const;
    // The head, or null when the queue is empty (or the head was destroyed).
    ICharacterTask* CurrentTask() const;
    size_t TaskCount() const { return m_Tasks.size(); }

    void AddOnCompleteTasks(const engine::Delegate<void()>& listener) {
        m_OnCompleteTasks.Combine(listener);
    }
    void RemoveOnCompleteTasks(const engine::Delegate<void()>& listener) {
        m_OnCompleteTasks.Remove(listener);
    }
    void AddOnCancelTasks(const engine::Delegate<void()>& listener) {
        m_OnCancelTasks.Combine(listener);
    }
    void RemoveOnCancelTasks(const engine::Delegate<void()>& listener) {
        m_OnCancelTasks.Remove(listener);
    }

    // Cancels the head; the rest waits for the next RunTask. Raises the cancel notice when the
    // queue is then empty.
    void StopCurrentTask();
    // Cancels the head, drops the rest without cancelling them, raises the cancel notice.
    void StopAndFlush();

  private:
    static bool MoveImmediate(const Entry& task, Queue& queue);
    static bool MoveImmediateFlush(const Entry& task, Queue& queue);
    static constexpr Step m_MoveImmediate = &MoveImmediate;
    static constexpr Step m_MoveImmediateFlush = &MoveImmediateFlush;

    void RunImmediate(const Entry& task, Step step);
    engine::Routine Running();
    void StopRunning();
    void RaiseCancelTasks();

    engine::Ref<Character> m_Owner;
    Queue m_Tasks;
    engine::RoutineHandle m_Running;
    bool m_IsRunningTask = false;
    // Set while the routine's first pass runs inside RunTask, before its handle is stored.
    bool m_Starting = false;
    // Counts stops, so that a pass stopped from inside a task's notice goes no further.
    unsigned m_Stops = 0;
    engine::MulticastDelegate<void()> m_OnCompleteTasks;
    engine::MulticastDelegate<void()> m_OnCancelTasks;
};

}  // namespace Kelm::Quillmarch::CharacterControlling
