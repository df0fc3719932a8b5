#pragma once
// The rage: for a set time the owner's default attack hits harder, with particles and an
// animation. The task itself ends after the animation; the raised power lasts on a routine of
// its own, so cancelling the task does not shorten it.
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "game/characters/animation/character_animation.h"
#include "game/characters/core/character_task.h"

namespace Kelm::Quillmarch::AbilityManaging::Abilities {

class AbilityRage : public CharacterControlling::CharacterTask {
  public:
    // A rage is in effect.
    bool m_Enable = false;
    // Seconds of scaled time the power stays raised.
    float m_AbilityTime = 0;
    // Multiplier of the attack power.
    float m_PowerAbilityFactor = 0;
    // Played at activation; the task lasts its duration.
    engine::Ref<CharacterControlling::CharacterAnimation> m_Animation;
    // Effects shown during the rage; either may be unset.
    engine::Ref<engine::SceneObject> m_StartParticle;
    engine::Ref<engine::SceneObject> m_DuringParticle;

    void SetPowerFactor(float factor) { m_PowerAbilityFactor = factor; }
    void SetDuration(float duration) { m_AbilityTime = duration; }

    // [0] SetPowerFactor(float), [1] SetDuration(float).
    void AddActions(Framework::GenericEventSystem::ActionList list) override;

  protected:
    engine::Routine PerformProcess(CharacterControlling::Character* owner) override;
    void DoOnComplete() override {}
    void DoOnCancel() override {}

  private:
    struct Rage;
    engine::Routine RageActivation(CharacterControlling::Character* owner);
    void EndRage(Rage& rage);
};

}  // namespace Kelm::Quillmarch::AbilityManaging::Abilities
