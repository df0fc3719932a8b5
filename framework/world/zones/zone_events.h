#pragma once
// Zone components of the 3D physics: each turns the trigger or contact notices of its object
// into typed events for tagged bodies (see zone_tag.h). They keep no state between notices.
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "framework/events/custom_event.h"
#include "framework/events/eventable_behaviour.h"
#include "framework/events/multiple_event.h"
#include "framework/world/zones/zone_tag.h"

namespace Kelm::Framework::ZoneManaging {

// Splits trigger and contact enters and exits (no stays) into an any-tag, a player-tag and an
// AI-tag event.
class TriggerCollisionEvent : public GenericEventSystem::EventableBehaviour {
  public:
    template <class... T>
    using Event = GenericEventSystem::CustomEvent<T...>;

    // [0] OnPlayerEnterTrigger, [1] OnPlayerExitTrigger, [2] OnAIEnterTrigger,
    // [3] OnAIExitTrigger, [4] OnAnyEnterTrigger, [5] OnAnyExitTrigger,
    // [6] OnPlayerEnterCollision, [7] OnPlayerExitCollision, [8] OnAIEnterCollision,
    // [9] OnAIExitCollision, [10] OnAnyEnterCollision, [11] OnAnyExitCollision; without names.
    void AddEvents(GenericEventSystem::EventList list) override;

    // Authored.
    engine::Ref<ZoneTag> m_PlayerTag;
    engine::Ref<ZoneTag> m_AITag;

    Event<engine::Transform*> OnPlayerEnterTrigger;
    Event<engine::Transform*> OnPlayerExitTrigger;
    Event<engine::Collision> OnPlayerEnterCollision;
    Event<engine::Collision> OnPlayerExitCollision;
    Event<engine::Transform*> OnAIEnterTrigger;
    Event<engine::Transform*> OnAIExitTrigger;
    Event<engine::Collision> OnAIEnterCollision;
    Event<engine::Collision> OnAIExitCollision;
    Event<engine::Transform*, ZoneTag*> OnAnyEnterTrigger;
    Event<engine::Transform*, ZoneTag*> OnAnyExitTrigger;
    Event<engine::Collision, ZoneTag*> OnAnyEnterCollision;
    Event<engine::Collision, ZoneTag*> OnAnyExitCollision;

  private:
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionExit(const engine::Collision& collision) override;
};

// Trigger enter, stay and exit of any tagged body, with its tag.
class ZoneTriggerAnyEvent : public GenericEventSystem::EventableBehaviour {
  public:
    // [0] OnAnyEnterTrigger, [1] OnAnyExitTrigger, [2] OnAnyStayTrigger; without names.
    void AddEvents(GenericEventSystem::EventList list) override;

    GenericEventSystem::CustomEvent<engine::Transform*, ZoneTag*> OnAnyEnterTrigger;
    GenericEventSystem::CustomEvent<engine::Transform*, ZoneTag*> OnAnyExitTrigger;
    GenericEventSystem::CustomEvent<engine::Transform*, ZoneTag*> OnAnyStayTrigger;

  private:
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerStay(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
};

// Contact enter, stay and exit of any tagged body, with its tag.
class ZoneTriggerCollisionAnyEvent : public GenericEventSystem::EventableBehaviour {
  public:
    // [0] OnAnyEnterCollision, [1] OnAnyExitCollision, [2] OnAnyStayCollision; without names.
    void AddEvents(GenericEventSystem::EventList list) override;

    GenericEventSystem::CustomEvent<engine::Collision, ZoneTag*> OnAnyEnterCollision;
    GenericEventSystem::CustomEvent<engine::Collision, ZoneTag*> OnAnyExitCollision;
    GenericEventSystem::CustomEvent<engine::Collision, ZoneTag*> OnAnyStayCollision;

  private:
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionStay(const engine::Collision& collision) override;
    void OnCollisionExit(const engine::Collision& collision) override;
};

// Trigger enter, stay and exit of bodies tagged with the target tag.
class ZoneTriggerTagEvent : public GenericEventSystem::EventableBehaviour {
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
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerStay(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
};

// Contact enter, stay and exit of bodies tagged with the target tag.
class ZoneCollisionTagEvent : public GenericEventSystem::EventableBehaviour {
  public:
    // [0] OnTargetTagEnterCollision, [1] OnTargetTagExitCollision, [2] OnTargetTagStayCollision;
    // without names.
    void AddEvents(GenericEventSystem::EventList list) override;

    // Authored.
    engine::Ref<ZoneTag> m_TargetTag;

    GenericEventSystem::CustomEvent<engine::Collision> OnTargetTagEnterCollision;
    GenericEventSystem::CustomEvent<engine::Collision> OnTargetTagExitCollision;
    GenericEventSystem::CustomEvent<engine::Collision> OnTargetTagStayCollision;

  private:
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionStay(const engine::Collision& collision) override;
    void OnCollisionExit(const engine::Collision& collision) override;
};

}  // namespace Kelm::Framework::ZoneManaging
