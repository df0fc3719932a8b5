#pragma once
// Knock-back of a hit: CharacterPusher turns the push events of a melee attack into pushes of
// the characters (the most direct one the hardest) and of loose physics props; PushComponent
// is the prop's side, which hands a kinematic body to physics before pushing it.
#include <glm/glm.hpp>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/core/transient.h"
#include "engine/physics/physics.h"
#include "framework/events/eventable_behaviour.h"
#include "game/characters/combat/melee_attack.h"

namespace Kelm::Quillmarch::CharacterControlling {

class CharacterPusher : public Framework::GenericEventSystem::EventableBehaviour {
  public:
    // Properties. Full force to apply to the most direct character.
    float m_CharacterForce = 70;
    // Force ratio to apply to characters which are not the most direct one (authored 0..1).
    float m_SplashForce = 0.5f;
    // Maximum angle around the pusher's forward to include character as most direct character.
    float m_FullForceMaxAngle = 40;
    float m_PropForce = 10;
    // The attack whose area the target-push actions search.
    engine::Ref<MeleeAttack> m_Target;

    // Pushes every character flat away from the centre; the most direct one with the full
    // force, the others with the splash share.
    void PushCharacters(engine::Transform* center, const CharacterSet& characters);
    // Pushes every prop flat away from the centre with the prop force.
    void PushProps(glm::vec3 center, const PushComponentList& props);
    void PushTargetCharacters();
    void PushTargetProps();

    // The last character of the set, in order, whose flat direction from the centre lies
    // strictly within the full-force angle of the centre's forward; null when none does.
    Character* FindMostDirectCharacter(engine::Transform* center,
                                       const CharacterSet& characters) const;

    // Publishes nothing.
    void AddEvents(Framework::GenericEventSystem::EventList list) override;
    void AddActions(Framework::GenericEventSystem::ActionList list) override;

  private:
    // False, with the reason logged, when the target attack is not set.
    bool CheckTarget() const;
};

// A loose physics prop that hits push. A kinematic body is made dynamic first and pushed on
// the next physics step, once physics has taken it over; it stays dynamic afterwards.
class PushComponent : public engine::Behaviour {
  public:
    PushComponent() = default;
    // A copy starts as a fresh prop, free to be pushed at once.
    PushComponent(const PushComponent& other);

    engine::Ref<engine::Rigidbody> m_RigidBody;

    // Adds the force as an impulse, at once or (kinematic body, or a hand-over still pending)
    // one physics step later; each deferred push runs on its own.
    void Push(const glm::vec3& force);
    bool IsDynamicApplied() const { return m_IsDynamicApplied.Get(); }

  private:
    engine::Routine PushingNextFrame(glm::vec3 force);

    engine::Transient<bool> m_IsDynamicApplied{true};
};

}  // namespace Kelm::Quillmarch::CharacterControlling
