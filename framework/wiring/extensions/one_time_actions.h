#pragma once
// One-time gates, in memory or persisted in a bool resource, and a running flag with start and
// end events.
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/transient.h"
#include "framework/events/custom_event.h"
#include "framework/events/destroy_notice.h"
#include "framework/events/multiple_event.h"
#include "framework/foundation/resources/int_resource.h"
#include "framework/foundation/values/value_interfaces.h"

namespace Kelm::Framework::GenericEventSystem::Extensions {

// TryToDo raises OnDone until the gate is done, then OnCouldntDo. With m_AutoMarkDone the gate
// is marked done before OnDone is raised, so OnDone's listeners already see it done. The flag
// lives as long as the component.
// [0] OnDone, [1] OnCouldntDo; actions [0] TryToDo, [1] MarkDone, [2] MarkUndone.
class OneTimeAction : public engine::Behaviour,
                      public IMultipleEvent,
                      public IMultipleEventHandler {
  public:
    void AddEvents(EventList list) override;
    void AddActions(ActionList list) override;
    void AddOnDestroy(const DestroyHandler& handler) override { m_OnDestroy.Add(handler); }
    void RemoveOnDestroy(const DestroyHandler& handler) override { m_OnDestroy.Remove(handler); }

    void TryToDo();
    void MarkDone() { m_IsDone = true; }
    void MarkUndone() { m_IsDone = false; }
    bool IsDone() const { return m_IsDone; }

    // If true, it will mark the action as done when it is performed.
    bool m_AutoMarkDone = true;

    CustomEvent<> OnDone;
    CustomEvent<> OnCouldntDo;

  protected:
    void OnDestroy() override { m_OnDestroy.Fire(this); }

  private:
    engine::Transient<bool> m_IsDone;
    DestroyNotice m_OnDestroy;
};

// The same gate with its flag in a bool resource, saved at every mark, so that it survives
// restarts of the game. Without a resource TryToDo always raises OnDone and the marks do
// nothing. [0] OnDone, [1] OnCouldntDo; actions [0] TryToDo, [1] MarkDone, [2] MarkUndone.
class PermanentOneTimeAction : public engine::Behaviour,
                               public IMultipleEvent,
                               public IMultipleEventHandler {
  public:
    void AddEvents(EventList list) override;
    void AddActions(ActionList list) override;
    void AddOnDestroy(const DestroyHandler& handler) override { m_OnDestroy.Add(handler); }
    void RemoveOnDestroy(const DestroyHandler& handler) override { m_OnDestroy.Remove(handler); }

    void TryToDo();
    // Set the resource and write it to the preferences file at once.
    void MarkDone() { Mark(true); }
    void MarkUndone() { Mark(false); }

    // Resource shows that if the action has been previously done or not. When call TryToDo()
    // function, if is not done, it raises the OnDone event. Otherwise it raises OnCouldntDo
    // event.
    engine::Ref<PrimaryResourceSystem::BoolResource> m_IsDone;
    bool m_AutoMarkDone = true;

    CustomEvent<> OnDone;
    CustomEvent<> OnCouldntDo;

  protected:
    void OnDestroy() override { m_OnDestroy.Fire(this); }

  private:
    void Mark(bool isDone);

    DestroyNotice m_OnDestroy;
};

// A running flag: StartRoutine raises OnStart when not running, EndRoutine raises OnEnd when
// running; repeats raise nothing. Its bool value is whether it runs.
// [0] OnStart, [1] OnEnd; actions [0] StartRoutine, [1] EndRoutine.
class RoutineAction : public engine::Behaviour,
                      public IMultipleEvent,
                      public IMultipleEventHandler,
                      public Values::IValueGetter<bool> {
  public:
    void AddEvents(EventList list) override;
    void AddActions(ActionList list) override;
    void AddOnDestroy(const DestroyHandler& handler) override { m_OnDestroy.Add(handler); }
    void RemoveOnDestroy(const DestroyHandler& handler) override { m_OnDestroy.Remove(handler); }
    bool GetValue() const override { return m_IsRunning; }

    void StartRoutine();
    void EndRoutine();
    bool IsRunning() const { return m_IsRunning; }

    CustomEvent<> OnStart;
    CustomEvent<> OnEnd;

  protected:
    void OnDestroy() override { m_OnDestroy.Fire(this); }

  private:
    engine::Transient<bool> m_IsRunning;
    DestroyNotice m_OnDestroy;
};

}  // namespace Kelm::Framework::GenericEventSystem::Extensions
