#pragma once
// Starts a fight when an alive opponent enters a trigger sphere around the player's character.
// While checking, the detector rides on the character with the closing distance as its radius;
// at rest it is off, back under the controller, with a radius of 0.
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/transient.h"
#include "engine/physics/physics.h"
#include "framework/events/eventable_behaviour.h"
#include "framework/world/zones/zone_events.h"
#include "framework/world/zones/zone_tag.h"
#include "game/characters/combat/combat_controller.h"
#include "game/characters/core/character_link.h"

namespace Kelm::Quillmarch::CharacterControlling {

class CombatStarter : public Framework::GenericEventSystem::EventableBehaviour {
  public:
    // References.
    engine::Ref<CharacterAsset> m_TargetCharacter;
    engine::Ref<CombatController> m_TargetCombat;
    engine::Ref<Framework::ZoneManaging::ZoneTriggerAnyEvent> m_CloseDetector;
    engine::Ref<engine::SphereCollider> m_TargetCollider;
    // Properties: the sphere's radius while checking.
    float m_CloseDistance = 5;

    // Listens to the detector (one subscription per call) and puts it on the character. Refused
    // with an error while the detector, its sphere, the controller or the character is missing.
    void StartChecking();
    // Drops one subscription and puts the detector to rest.
    void StopChecking();

    // StartChecking, StopChecking.
    void AddActions(Framework::GenericEventSystem::ActionList list) override;

  private:
    void SetTransform(bool checking);
    void TryStartFight(engine::Transform* transform, Framework::ZoneManaging::ZoneTag* tag);
    bool IsAliveOpponent(engine::Transform* transform) const;
    bool CanPlaceDetector(bool checking) const;

    // Where the detector goes back to.
    engine::Transient<engine::Ref<engine::Transform>> m_FirstParent;
};

}  // namespace Kelm::Quillmarch::CharacterControlling
