/*
 * Guards events behind a bool flag. The two one-time gates test it in TryToDo and raise one of two
 * events; one keeps the flag in the component, the other in a resource that Mark sets and saves.
 * RoutineAction uses its flag to let starts and ends through only in alternation. A method that
 * changes the flag itself does so before raising its event, so listeners see the new state.
 */
#include "framework/wiring/extensions/one_time_actions.h"

#include "engine/core/delegate.h"

namespace Kelm::Framework::GenericEventSystem::Extensions {

// ---- OneTimeAction ----

void OneTimeAction::AddEvents(EventList list) {
    list.Add(&OnDone);
    list.Add(&OnCouldntDo);
}

void OneTimeAction::AddActions(ActionList list) {
    list.Add(engine::Bind<&OneTimeAction::TryToDo>(this));
    list.Add(engine::Bind<&OneTimeAction::MarkDone>(this));
    list.Add(engine::Bind<&OneTimeAction::MarkUndone>(this));
}

void OneTimeAction::TryToDo() {
    // With m_AutoMarkDone, an OnDone listener that calls TryToDo again lands here instead of
    // raising OnDone without end.
    if (m_IsDone) {
        OnCouldntDo.Invoke();
        return;
    }
    if (m_AutoMarkDone)
        m_IsDone = true;
    OnDone.Invoke();
}

// ---- PermanentOneTimeAction ----

void PermanentOneTimeAction::AddEvents(EventList list) {
    list.Add(&OnDone);
    list.Add(&OnCouldntDo);
}

void PermanentOneTimeAction::AddActions(ActionList list) {
    list.Add(engine::Bind<&PermanentOneTimeAction::TryToDo>(this));
    list.Add(engine::Bind<&PermanentOneTimeAction::MarkDone>(this));
    list.Add(engine::Bind<&PermanentOneTimeAction::MarkUndone>(this));
}

void PermanentOneTimeAction::TryToDo() {
    PrimaryResourceSystem::BoolResource* isDone = m_IsDone.Get();
    if (isDone == nullptr) {
        OnDone.Invoke();
        return;
    }
    if (isDone->GetValue()) {
        OnCouldntDo.Invoke();
        return;
    }
    // With m_AutoMarkDone off the resource is left alone, and later calls raise OnDone again until
    // it is set to true.
    if (m_AutoMarkDone)
        MarkDone();
    OnDone.Invoke();
}

void PermanentOneTimeAction::Mark(bool isDone) {
    PrimaryResourceSystem::BoolResource* resource = m_IsDone.Get();
    if (resource == nullptr)
        return;
    resource->SetValue(isDone);
    // The resource's own save writes the whole store file at once, atomically.
    resource->Save();
}

// ---- RoutineAction ----

void RoutineAction::AddEvents(EventList list) {
    list.Add(&OnStart);
    list.Add(&OnEnd);
}

void RoutineAction::AddActions(ActionList list) {
    list.Add(engine::Bind<&RoutineAction::StartRoutine>(this));
    list.Add(engine::Bind<&RoutineAction::EndRoutine>(this));
}

void RoutineAction::StartRoutine() {
    if (m_IsRunning)
        return;
    m_IsRunning = true;
    OnStart.Invoke();
}

void RoutineAction::EndRoutine() {
    if (!m_IsRunning)
        return;
    // Cleared first, so a listener of OnEnd can call StartRoutine at once and have it take effect.
    m_IsRunning = false;
    OnEnd.Invoke();
}

}  // namespace Kelm::Framework::GenericEventSystem::Extensions
