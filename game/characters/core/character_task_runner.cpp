/*
 * Performs queued tasks one after another through a single routine, Running, that lives on the
 * owner character. RunTask puts an entry into m_Tasks and starts the routine when none is alive;
 * the routine performs the head, waits frame by frame while it runs, then pops it and goes on.
 * m_IsRunningTask says whether the present head has been performed, so code that changes the head
 * must clear it. Task notices can call back into this class in the middle of a pass, so state is
 * set before such calls and checked again after them.
 */
#include "game/characters/core/character_task_runner.h"

#include <climits>

#include "engine/core/log.h"
#include "game/characters/core/character.h"

namespace Kelm::Quillmarch::CharacterControlling {

int CharacterTaskRunner::Entry::Priority() const {
    return IsAlive() ? task->Priority() : INT_MIN;
}

// Room for a few tasks from the start: a fighter queues one or two at a time.
CharacterTaskRunner::CharacterTaskRunner(Character* owner) : m_Owner(owner), m_Tasks(4) {}

CharacterTaskRunner::~CharacterTaskRunner() {
    // The routine runs on the owner but reads this runner: it must not outlive it.
    if (m_Running.IsRunning() && m_Owner)
        m_Owner->StopRoutine(m_Running);
}

bool CharacterTaskRunner::IsRunning() const {
    return m_Running.IsRunning();
}

ICharacterTask* CharacterTaskRunner::CurrentTask() const {
    if (m_Tasks.empty() || !m_Tasks.front().IsAlive())
        return nullptr;
    return m_Tasks.front().task;
}

void CharacterTaskRunner::RunTask(ICharacterTask* task, TaskInterruption interruption) {
    if (task == nullptr) {
        engine::Log::Error(
            "[CharacterTaskRunner] RunTask : the task is missing; nothing is queued.",
            m_Owner.Get());
        return;
    }
    Entry entry;
    entry.task = task;
    // A task that is not an engine object gets no liveness handle and always counts as alive, so
    // its owner must keep it in existence while it is queued.
    if (auto* object = dynamic_cast<engine::Object*>(task)) {
        entry.life = object;
        entry.hasLife = true;
    }
    switch (interruption) {
        case TaskInterruption::ImmediateFlush:
            RunImmediate(entry, m_MoveImmediateFlush);
            break;
        case TaskInterruption::Immediate:
            RunImmediate(entry, m_MoveImmediate);
            break;
        default:
            m_Tasks.push_back(entry);
            break;
    }
    // A RunTask made from inside the routine's first pass only queues its entry: m_Starting is
    // set, and the loop already under way picks the entry up.
    if (!m_Running.IsRunning() && !m_Starting && m_Owner) {
        m_Starting = true;
        engine::RoutineHandle handle = m_Owner->StartRoutine(Running());
        m_Starting = false;
        // The first pass may already have emptied the queue and ended; a listener of the
        // completion notice may then have started the next routine, whose handle stays.
        if (handle.IsRunning())
            m_Running = handle;
    }
}

// Drops the head only if it ranks strictly lower. With 1, 2, 5, 1 queued and a new 3, the visits
// drop 1 and 2 and stop at 5, leaving 5, 1, 3.
bool CharacterTaskRunner::MoveImmediate(const Entry& task, Queue& queue) {
    if (queue.front().Priority() >= task.Priority())
        return false;
    queue.pop_front();
    return true;
}

// Takes the head off and puts it back at the end unless it ranks lower, so a full round keeps the
// survivors in order. With 5, 1, 3, 2 queued and a new 3, the result is 5, 3, 3.
bool CharacterTaskRunner::MoveImmediateFlush(const Entry& task, Queue& queue) {
    Entry head = queue.front();
    queue.pop_front();
    if (head.Priority() >= task.Priority())
        queue.push_back(head);
    return true;
}

void CharacterTaskRunner::RunImmediate(const Entry& task, Step step) {
    // Fixed before the loop: the flush step puts survivors back, and each old entry must be
    // visited just once. A visit shortens the queue by at most one, so no step sees it empty.
    const size_t count = m_Tasks.size();
    if (count == 0) {
        m_IsRunningTask = false;
    } else {
        const ICharacterTask* head = m_Tasks.front().task;
        for (size_t i = 0; i < count; ++i)
            if (!step(task, m_Tasks))
                break;
        if (m_Tasks.empty() || m_Tasks.front().task != head)
            m_IsRunningTask = false;
    }
    m_Tasks.push_back(task);
}

engine::Routine CharacterTaskRunner::Running() {
    const unsigned stops = m_Stops;
    while (!m_Tasks.empty()) {
        // Fetched anew on each turn, because the queue may have changed during a wait or a
        // Perform.
        Entry& head = m_Tasks.front();
        if (m_IsRunningTask) {
            if (head.IsAlive() && head.task->IsRunning()) {
                co_await engine::NextFrame();
                continue;
            }
            m_Tasks.pop_front();
            m_IsRunningTask = false;
            continue;
        }
        // Set before Perform, since a listener may enter an immediate task that replaces the head
        // and clears the flag; setting it afterwards would undo that.
        m_IsRunningTask = true;
        if (head.IsAlive())
            head.task->Perform(m_Owner.Get());
        if (m_Stops != stops)
            co_return;
    }
    // Both are cleared before the notice, so a listener that calls RunTask can start a new
    // routine.
    m_Running = engine::RoutineHandle();
    m_Starting = false;
    if (m_OnCompleteTasks)
        m_OnCompleteTasks();
}

void CharacterTaskRunner::StopRunning() {
    ++m_Stops;
    if (m_Running) {
        engine::RoutineHandle running = m_Running;
        m_Running = engine::RoutineHandle();
        if (m_Owner)
            m_Owner->StopRoutine(running);
    }
    if (!m_Tasks.empty()) {
        Entry head = m_Tasks.front();
        // Popped before Cancel, so listeners of the cancellation no longer find this task at the
        // head.
        m_Tasks.pop_front();
        if (head.IsAlive())
            head.task->Cancel();
    }
    m_IsRunningTask = false;
}

void CharacterTaskRunner::RaiseCancelTasks() {
    if (m_OnCancelTasks)
        m_OnCancelTasks();
}

void CharacterTaskRunner::StopCurrentTask() {
    StopRunning();
    if (m_Tasks.empty())
        RaiseCancelTasks();
}

void CharacterTaskRunner::StopAndFlush() {
    StopRunning();
    m_Tasks.clear();
    RaiseCancelTasks();
}

}  // namespace Kelm::Quillmarch::CharacterControlling
