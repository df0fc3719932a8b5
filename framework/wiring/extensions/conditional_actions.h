#pragma once
// Gates: raise a success or a failure event from boolean conditions, which are engine objects
// that answer a bool value (resources, nested conditions, state tests and the like).
#include <optional>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/physics/physics_2d.h"
#include "framework/events/custom_event.h"
#include "framework/events/destroy_notice.h"
#include "framework/events/multiple_event.h"

namespace Kelm::Framework::GenericEventSystem::Extensions {

// TryToDo raises OnFailed when the condition answers false, otherwise OnSucceeded (also without
// a condition). A condition that is no bool value getter is an invalid cast.
class ConditionalAction : public engine::Behaviour,
                          public IMultipleEvent,
                          public IMultipleEventHandler {
  public:
    // [0] OnSucceeded, [1] OnFailed.
    void AddEvents(EventList list) override;
    // [0] TryToDo.
    void AddActions(ActionList list) override;
    void AddOnDestroy(const DestroyHandler& handler) override { m_OnDestroy.Add(handler); }
    void RemoveOnDestroy(const DestroyHandler& handler) override { m_OnDestroy.Remove(handler); }

    void TryToDo();

    // Authored: a bool value getter.
    engine::Ref<engine::Object> m_Condition;

    CustomEvent<> OnSucceeded;
    CustomEvent<> OnFailed;

  protected:
    void OnDestroy() override { m_OnDestroy.Fire(this); }

  private:
    DestroyNotice m_OnDestroy;
};

// TryToDo reads every condition in order (no short cut) and combines them with AND (m_AndGate)
// or OR. No array succeeds; an empty array fails. An unset entry or one that is no bool value
// getter is an error that raises neither event.
class MultiConditionalAction : public engine::Behaviour,
                               public IMultipleEvent,
                               public IMultipleEventHandler {
  public:
    // [0] OnSucceeded, [1] OnFailed.
    void AddEvents(EventList list) override;
    // [0] TryToDo.
    void AddActions(ActionList list) override;
    void AddOnDestroy(const DestroyHandler& handler) override { m_OnDestroy.Add(handler); }
    void RemoveOnDestroy(const DestroyHandler& handler) override { m_OnDestroy.Remove(handler); }

    void TryToDo();

    // Authored: absent is "no array", which differs from an empty one.
    std::optional<std::vector<engine::Ref<engine::Object>>> m_Conditions;
    bool m_AndGate = false;

    CustomEvent<> OnSucceeded;
    CustomEvent<> OnFailed;

  protected:
    void OnDestroy() override { m_OnDestroy.Fire(this); }

  private:
    DestroyNotice m_OnDestroy;
};

// Raises [0] OnEnter with the contact on each 2D contact enter while the conditions hold: the
// set entries are read in order only while all read so far are true (unset ones are skipped).
class EnterCollision2DEvent : public engine::Behaviour, public IMultipleEvent {
  public:
    void AddEvents(EventList list) override;

    // Authored: absent is "no array", which lets every contact through.
    std::optional<std::vector<engine::Ref<engine::Object>>> m_Conditions;

    CustomEvent<engine::Collision2D> OnEnter;

  protected:
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
};

}  // namespace Kelm::Framework::GenericEventSystem::Extensions
