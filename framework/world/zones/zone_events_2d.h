#pragma once
// Zone components of the 2D physics: each turns the trigger or contact notices of its object
// into typed events for tagged bodies (see zone_tag.h). They keep no state between notices.
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/physics/physics_2d.h"
#include "framework/events/custom_event.h"
#include "framework/events/eventable_behaviour.h"
#include "framework/events/multiple_event.h"
#include "framework/world/zones/zone_tag.h"

namespace Kelm::Framework::ZoneManaging {

// Splits trigger and contact enters and exits (no stays) into an any-tag, a player-tag and an
// AI-tag event.
class TriggerCollisionEvent2D : public GenericEventSystem::EventableBehaviour {
  public:
    template <class... T>
    using Event = GenericEventSystem::CustomEvent<T...>;

    // [0] OnPlayerEnterTrigger2D, [1] OnPlayerExitTrigger2D, [2] OnAIEnterTrigger2D,
    // [3] OnAIExitTrigger2D, [4] OnAnyEnterTrigger2D, [5] OnAnyExitTrigger2D,
    // [6] OnPlayerEnterCollision2D, [7] OnPlayerExitCollision2D, [8] OnAIEnterCollision2D,
    // [9] OnAIExitCollision2D, [10] OnAnyEnterCollision2D, [11] OnAnyExitCollision2D; without
    // names.
    void AddEvents(GenericEventSystem::EventList list) override;

    // Authored.
    engine::Ref<ZoneTag> m_PlayerTag;
    engine::Ref<ZoneTag> m_AITag;

    Event<engine::Transform*> OnPlayerEnterTrigger2D;
    Event<engine::Transform*> OnPlayerExitTrigger2D;
    Event<engine::Collision2D> OnPlayerEnterCollision2D;
    Event<engine::Collision2D> OnPlayerExitCollision2D;
    Event<engine::Transform*> OnAIEnterTrigger2D;
    Event<engine::Transform*> OnAIExitTrigger2D;
    Event<engine::Collision2D> OnAIEnterCollision2D;
    Event<engine::Collision2D> OnAIExitCollision2D;
    Event<engine::Transform*, ZoneTag*> OnAnyEnterTrigger2D;
    Event<engine::Transform*, ZoneTag*> OnAnyExitTrigger2D;
    Event<engine::Collision2D, ZoneTag*> OnAnyEnterCollision2D;
    Event<engine::Collision2D, ZoneTag*> OnAnyExitCollision2D;

  private:
    void OnTriggerEnter2D(engine::Collider2D* other) override;
    void OnTriggerExit2D(engine::Collider2D* other) override;
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
    void OnCollisionExit2D(const engine::Collision2D& collision) override;
};

// Trigger enter, stay and exit of any tagged body, with its tag.
class ZoneTriggerAnyEvent2D : public GenericEventSystem::EventableBehaviour {
  public:
    // [0] OnAnyEnterTrigger, [1] OnAnyExitTrigger, [2] OnAnyStayTrigger; without names.
    void AddEvents(GenericEventSystem::EventList list) override;

    GenericEventSystem::CustomEvent<engine::Transform*, ZoneTag*> OnAnyEnterTrigger;
    GenericEventSystem::CustomEvent<engine::Transform*, ZoneTag*> OnAnyExitTrigger;
    GenericEventSystem::CustomEvent<engine::Transform*, ZoneTag*> OnAnyStayTrigger;

  private:
    void OnTriggerEnter2D(engine::Collider2D* other) override;
    void OnTriggerStay2D(engine::Collider2D* other) override;
    void OnTriggerExit2D(engine::Collider2D* other) override;
};

// Contact enter, stay and exit of any tagged body, with its tag.
class ZoneTriggerCollisionAnyEvent2D : public GenericEventSystem::EventableBehaviour {
  public:
    // [0] OnAnyEnterCollision, [1] OnAnyExitCollision, [2] OnAnyStayCollision; without names.
    void AddEvents(GenericEventSystem::EventList list) override;

    GenericEventSystem::CustomEvent<engine::Collision2D, ZoneTag*> OnAnyEnterCollision;
    GenericEventSystem::CustomEvent<engine::Collision2D, ZoneTag*> OnAnyExitCollision;
    GenericEventSystem::CustomEvent<engine::Collision2D, ZoneTag*> OnAnyStayCollision;

  private:
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
    void OnCollisionStay2D(const engine::Collision2D& collision) override;
    void OnCollisionExit2D(const engine::Collision2D& collision) override;
};

// Trigger enter, stay and exit of bodies tagged with the target tag.
class ZoneTriggerTagEvent2D : public GenericEventSystem::EventableBehaviour {
  public:
    // [0] OnTargetTagEnterTrigger, [1] OnTargetTagExitTrigger, [2] OnTargetTagStayTrigger;
    // without names.
    void AddEvents(GenericEventSystem::EventList list) override;

    // Authored.
    engine::Ref<ZoneTag> m_TargetTag;

    GenericEventSystem::CustomEvent<engine::Transform*> OnTargetTagEnterTrigger;
    GenericEventSystem::CustomEvent<engine::Transform*> OnTargetTagExitTrigger;
    GenericEventSystem::CustomEvent<engine::Transform*> OnTargetTagStayTrigger;

  private:
    void OnTriggerEnter2D(engine::Collider2D* other) override;
    void OnTriggerStay2D(engine::Collider2D* other) override;
    void OnTriggerExit2D(engine::Collider2D* other) override;
};

// Contact enter, stay and exit of bodies tagged with the target tag.
class ZoneCollisionTagEvent2D : public GenericEventSystem::EventableBehaviour {
  public:
    // [0] OnTargetTagEnterCollision, [1] OnTargetTagExitCollision, [2] OnTargetTagStayCollision;
    // without names.
    void AddEvents(GenericEventSystem::EventList list) override;

    // Authored.
    engine::Ref<ZoneTag> m_TargetTag;

    GenericEventSystem::CustomEvent<engine::Collision2D> OnTargetTagEnterCollision;
    GenericEventSystem::CustomEvent<engine::Collision2D> OnTargetTagExitCollision;
    GenericEventSystem::CustomEvent<engine::Collision2D> OnTargetTagStayCollision;

  private:
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
    void OnCollisionStay2D(const engine::Collision2D& collision) override;
    void OnCollisionExit2D(const engine::Collision2D& collision) override;
};

}  // namespace Kelm::Framework::ZoneManaging
