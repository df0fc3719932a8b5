/*
 * Runs a character's work as two nested routines: an outer one that raises the start notice and
 * waits, and an inner one that the subclass supplies through PerformProcess. Perform starts the
 * outer routine and keeps its handle, which then answers IsRunning and tells End whether there is
 * anything to end. The work finishing, Complete and Cancel all go through End, which stops the
 * routines, calls the subclass's hook and raises the notices. m_IsCanceled keeps the last outcome
 * until the next Perform.
 */
#include "game/characters/core/character_task.h"

namespace Kelm::Quillmarch::CharacterControlling {

void CharacterTask::AddEvents(Framework::GenericEventSystem::EventList list) {
    EventableBehaviour::AddEvents(list);
    list.Add(&m_OnTaskStart);
    list.Add(&m_OnTaskComplete);
    list.Add(&m_OnTaskCancel);
    list.Add(&m_OnTaskEnd);
}

// Listeners go in as the plain action the delegate overload would make; making it here spares
// g++ 12 a false free-nonheap-object warning.
namespace {
// Each call makes a new object, so the action passed on removal is not the one that was added; a
// match has to rest on the callback inside.
engine::Rc<Framework::GenericEventSystem::CustomAction<>> AsAction(
    const ICharacterTask::Callback& callback) {
    return engine::MakeRc<Framework::GenericEventSystem::CustomAction<>>(callback);
}
}  // namespace

void CharacterTask::AddOnStart(const Callback& callback) {
    m_OnTaskStart.AddListener(AsAction(callback));
}
void CharacterTask::RemoveOnStart(const Callback& callback) {
    m_OnTaskStart.RemoveListener(AsAction(callback));
}
void CharacterTask::AddOnComplete(const Callback& callback) {
    m_OnTaskComplete.AddListener(AsAction(callback));
}
void CharacterTask::RemoveOnComplete(const Callback& callback) {
    m_OnTaskComplete.RemoveListener(AsAction(callback));
}
void CharacterTask::AddOnCancel(const Callback& callback) {
    m_OnTaskCancel.AddListener(AsAction(callback));
}
void CharacterTask::RemoveOnCancel(const Callback& callback) {
    m_OnTaskCancel.RemoveListener(AsAction(callback));
}
void CharacterTask::AddOnEnd(const Callback& callback) {
    m_OnTaskEnd.AddListener(AsAction(callback));
}
void CharacterTask::RemoveOnEnd(const Callback& callback) {
    m_OnTaskEnd.RemoveListener(AsAction(callback));
}

bool CharacterTask::IsRunning() const {
    return m_Performing.Get().IsRunning();
}

// A performance cut short by deactivation never reaches End, so its cancel flag stays false and it
// counts as completed, though no completion notice was raised.
bool CharacterTask::IsCompleted() const {
    return !IsRunning() && !m_IsCanceled.Get();
}

bool CharacterTask::IsCanceled() const {
    return !IsRunning() && m_IsCanceled.Get();
}

engine::RoutineHandle CharacterTask::Perform(Character* owner) {
    if (IsRunning())
        return m_Performing.Get();
    // A handle left by a performance that its object's deactivation cut short is dropped.
    m_Performing = engine::RoutineHandle();
    m_PerformProcess = engine::RoutineHandle();
    m_IsCanceled = false;
    engine::RoutineHandle handle = StartRoutine(DoPerform(owner));
    // The first pass may already have ended the performance (a listener completed it).
    if (handle.IsRunning())
        m_Performing = handle;
    return handle;
}

engine::Routine CharacterTask::DoPerform(Character* owner) {
    m_OnTaskStart.Invoke();
    engine::RoutineHandle process = StartRoutine(PerformProcess(owner));
    // Kept so that End can stop the work itself as well as the routine that waits for it.
    m_PerformProcess = process;
    co_await process;
    // The work is over, so End is left with only the outer routine to stop.
    m_PerformProcess = engine::RoutineHandle();
    Complete();
}

void CharacterTask::Complete() {
    End(false);
}

void CharacterTask::Cancel() {
    End(true);
}

void CharacterTask::End(bool canceled) {
    if (!m_Performing.Get())
        return;
    engine::RoutineHandle performing = m_Performing.Get();
    // Emptied before anything else happens, so a hook or listener that calls Complete or Cancel
    // again finds nothing to end.
    m_Performing = engine::RoutineHandle();
    StopRoutine(performing);
    if (m_PerformProcess.Get()) {
        engine::RoutineHandle process = m_PerformProcess.Get();
        m_PerformProcess = engine::RoutineHandle();
        StopRoutine(process);
    }
    // Set before the hooks and notices, so listeners that ask IsCanceled or IsCompleted already
    // get the new outcome.
    m_IsCanceled = canceled;
    if (canceled) {
        DoOnCancel();
        m_OnTaskCancel.Invoke();
    } else {
        DoOnComplete();
        m_OnTaskComplete.Invoke();
    }
    m_OnTaskEnd.Invoke();
}

void CharacterTask::ResetValues() {
    Cancel();
}

}  // namespace Kelm::Quillmarch::CharacterControlling
