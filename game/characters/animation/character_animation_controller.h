#pragma once
// The animation part of a character: the walk blend follows the walking speed every frame, and
// one-shot animations (attack, die, rage) play by priority, with one animation waiting for the
// current one to end. The attack clip is scaled to fit the attack's duration.
#include <string>

#include "engine/animation/animator.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/transient.h"
#include "engine/data/curve.h"
#include "framework/events/multiple_event.h"
#include "game/characters/core/character_component.h"
#include "game/characters/core/character_interfaces.h"

namespace Kelm::Quillmarch::CharacterControlling {

class CharacterAnimationController : public CharacterComponent {
  public:
    static constexpr const char* MoveSpeedParameter = "Speed";
    // The animator float that scales the attack state.
    static constexpr const char* AttackSpeedParameter = "Attack Speed";

    class AnimationSpeed {
      public:
        // Animation speed (0-1) according to normalized speed (0-1).
        engine::Curve animationSpeedPerSpeed;
        // If true, instead of directly setting animation speed change it overtime.
        bool smoothSpeedChange = true;
        // If SmoothSpeedChange is true, how much animation speed change (0-1) per second.
        float changeSpeed = 1;
        // Run time: the current value.
        engine::Transient<float> animationSpeed;
    };

    engine::Ref<engine::Animator> m_Animator;
    AnimationSpeed m_WalkAnimationSpeed;

    CharacterAnimationController() = default;
    CharacterAnimationController(const CharacterAnimationController& other) = default;

    // The animation holding the playing slot, or null.
    BaseCharacterAnimation* DoingAnimation() const { return m_DoingAnimation->Get(); }
    // The one waiting animation, or null.
    BaseCharacterAnimation* WillingAnimation() const { return m_WillingAnimation->Get(); }

    // Initializes the animation, sets "Attack Speed" to its duration over the default attack's,
    // then gives it the playing slot when its priority is at least the playing one's (its start
    // follows one frame later, unless a start is already scheduled), else the waiting slot.
    // Null does nothing. Without an animator, an owner or a default attack it logs an error and
    // changes nothing.
    virtual void Play(BaseCharacterAnimation* animation);
    // Sets the animator float "Speed" to 0; the slots stay.
    void ResetValues() override;

    // Publishes nothing.
    void AddEvents(Framework::GenericEventSystem::EventList list) override;
    // [0] Play(BaseCharacterAnimation).
    void AddActions(Framework::GenericEventSystem::ActionList list) override;

  protected:
    // The walk blend.
    void Update() override;

  private:
    void UpdataWalkAnimationSpeed();
    void UpdateAnimationSpeed(float target);
    bool CalculateAttackAnimatioDuration(BaseCharacterAnimation* animation);
    // True when the animation took the playing slot.
    bool CalculatePriority(BaseCharacterAnimation* animation);
    engine::Routine PlayNextFrame(engine::Ref<BaseCharacterAnimation> animation);
    engine::Routine CalculateDelay(engine::Ref<BaseCharacterAnimation> animation);
    void OnEndAnimation();
    // The animator, or null with an error naming what could not be done.
    engine::Animator* AnimatorOrReport(const std::string& purpose) const;

    engine::Transient<engine::Ref<BaseCharacterAnimation>> m_DoingAnimation;
    engine::Transient<engine::Ref<BaseCharacterAnimation>> m_WillingAnimation;
    // A start scheduled for the next frame.
    engine::Transient<engine::RoutineHandle> m_NextFrame;
};

}  // namespace Kelm::Quillmarch::CharacterControlling
