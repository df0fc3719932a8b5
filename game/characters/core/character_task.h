#pragma once
// A task: something a character does over time for an owner (an attack, an ability, an order),
// performed as a routine on the task's own object, with start, completion, cancellation and end
// notices and a priority.
#include "engine/core/routine.h"
#include "engine/core/transient.h"
#include "framework/events/custom_event.h"
#include "framework/events/eventable_behaviour.h"
#include "game/characters/core/character_interfaces.h"

namespace Kelm::Quillmarch::CharacterControlling {

class CharacterTask : public Framework::GenericEventSystem::EventableBehaviour,
                      public virtual ICharacterTask {
  public:
    // Larger is more important.
    int m_Priority = 0;

    Framework::GenericEventSystem::CustomEvent<> m_OnTaskStart;
    Framework::GenericEventSystem::CustomEvent<> m_OnTaskComplete;
    Framework::GenericEventSystem::CustomEvent<> m_OnTaskCancel;
    Framework::GenericEventSystem::CustomEvent<> m_OnTaskEnd;

    // Publishes the four task events.
    void AddEvents(Framework::GenericEventSystem::EventList list) override;

    void AddOnStart(const Callback& callback) override;
    void RemoveOnStart(const Callback& callback) override;
    void AddOnComplete(const Callback& callback) override;
    void RemoveOnComplete(const Callback& callback) override;
    void AddOnCancel(const Callback& callback) override;
    void RemoveOnCancel(const Callback& callback) override;
    void AddOnEnd(const Callback& callback) override;
    void RemoveOnEnd(const Callback& callback) override;

    // Running while the performing routine is alive (it also ends when the task's object is
    // deactivated). A task that has never run counts as completed.
    bool IsRunning() const override;
    bool IsCompleted() const override;
    bool IsCanceled() const override;
    int Priority() const override { return m_Priority; }

    // Starts performing; while running, returns the running handle and starts nothing.
    engine::RoutineHandle Perform(Character* owner) override;
    // End a performance; nothing when not performing.
    void Complete() override;
    void Cancel() override;
    // Cancels.
    void ResetValues() override;

  protected:
    CharacterTask() = default;

    // The subclass's work; the task completes once it ends.
    virtual engine::Routine PerformProcess(Character* owner) = 0;
    virtual void DoOnComplete() = 0;
    virtual void DoOnCancel() = 0;

  private:
    engine::Routine DoPerform(Character* owner);
    void End(bool canceled);

    engine::Transient<engine::RoutineHandle> m_Performing;
    engine::Transient<engine::RoutineHandle> m_PerformProcess;
    engine::Transient<bool> m_IsCanceled;
};

}  // namespace Kelm::Quillmarch::CharacterControlling
