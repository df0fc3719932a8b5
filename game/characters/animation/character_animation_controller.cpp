/*
 * Drives a character's animator along two separate paths. Every frame the walking speed is
 * normalized, mapped through a curve, optionally smoothed and written as the walk blend. One-shot
 * requests go through Play, which fits the attack speed, settles priority between the playing and
 * the waiting slot, and schedules the start for the next frame. A non-looping animation also
 * starts a timer, whose end moves the waiting animation into the playing slot and sends it through
 * Play again.
 */
#include "game/characters/animation/character_animation_controller.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/player_loop.h"
#include "engine/core/text.h"
#include "engine/math/maths.h"
#include "game/characters/core/character.h"
#include "game/characters/core/character_fighter.h"

namespace Kelm::Quillmarch::CharacterControlling {

// The purpose completes the sentence "has no animator to ...", so callers pass a verb phrase such
// as "reset".
engine::Animator* CharacterAnimationController::AnimatorOrReport(const std::string& purpose) const {
    engine::Animator* animator = m_Animator.Get();
    if (animator == nullptr)
        engine::Log::Error(
            "Character animation controller \"" + Name() + "\" has no animator to " + purpose + ".",
            this);
    return animator;
}

void CharacterAnimationController::Update() {
    UpdataWalkAnimationSpeed();
}

void CharacterAnimationController::UpdataWalkAnimationSpeed() {
    // Without an animator there is nothing to blend; ResetValues and Play report the fault, a
    // report every frame would bury it.
    if (!m_Animator)
        return;
    float normalized = 0;
    const Character* owner = GetCharacter();
    if (const CharacterMovementBase* movement = owner != nullptr ? owner->Movement() : nullptr) {
        // A character that is not moving keeps 0, which still goes through the curve, so the
        // curve's value at 0 decides the standing blend. Moving at 2 with a top speed of 4 gives
        // 0.5.
        if (movement->IsMoving())
            normalized = movement->NavMeshSpeed() / movement->MaxSpeed();
        // A top speed of 0 would make the ratio infinite or not a number: read as standing.
        if (!std::isfinite(normalized))
            normalized = 0;
    }
    // The curve is authored data and may leave the 0 to 1 range; the clamp keeps the blend inside
    // it.
    const float target =
        std::clamp(m_WalkAnimationSpeed.animationSpeedPerSpeed.Evaluate(normalized), 0.0f, 1.0f);
    UpdateAnimationSpeed(target);
}

void CharacterAnimationController::UpdateAnimationSpeed(float target) {
    AnimationSpeed& walk = m_WalkAnimationSpeed;
    // With changeSpeed 1 and a frame of 0.1 s, a value of 0.2 heading for 1 becomes 0.3.
    // MoveTowards stops at the target, so a long frame does not overshoot.
    if (walk.smoothSpeedChange)
        walk.animationSpeed = engine::MoveTowards(walk.animationSpeed.Get(), target,
                                                  walk.changeSpeed * engine::Time::DeltaTime());
    else
        walk.animationSpeed = target;
    // Relies on the caller having checked m_Animator; a new caller has to do the same.
    m_Animator->SetFloat(MoveSpeedParameter, walk.animationSpeed.Get());
}

void CharacterAnimationController::ResetValues() {
    if (engine::Animator* animator = AnimatorOrReport("reset"))
        animator->SetFloat(MoveSpeedParameter, 0);
}

void CharacterAnimationController::Play(BaseCharacterAnimation* animation) {
    if (!engine::IsAlive(animation))
        return;
    // Has to come first: a random animation picks its member here, and the duration and loop flag
    // read later belong to that member.
    animation->Initialize();
    if (!CalculateAttackAnimatioDuration(animation))
        return;
    if (!CalculatePriority(animation))
        return;
    if (!m_NextFrame->IsRunning())
        m_NextFrame = StartRoutine(PlayNextFrame(m_DoingAnimation->Get()));
}

bool CharacterAnimationController::CalculateAttackAnimatioDuration(
    BaseCharacterAnimation* animation) {
    engine::Animator* animator = AnimatorOrReport("play " + animation->Name());
    if (animator == nullptr)
        return false;
    const Character* owner = GetCharacter();
    const CharacterFighter* fighter = owner != nullptr ? owner->Fighter() : nullptr;
    const ITargeteeAttack* attack = fighter != nullptr ? fighter->DefaultAttack() : nullptr;
    if (attack == nullptr) {
        engine::Log::Error("Character animation controller \"" + Name() + "\" cannot play " +
                               engine::ToText(static_cast<const engine::Object*>(animation)) +
                               ": its fighter has no default attack to fit \"" +
                               AttackSpeedParameter + "\" to.",
                           this);
        return false;
    }
    const float attackDuration = attack->AttackDuration();
    // A 1.2 s animation against a 0.8 s attack gives 1.5, the speed at which it fits into 0.8 s.
    const float ratio = animation->Duration() / attackDuration;
    if (!std::isfinite(ratio)) {
        // An attack duration of 0 (or broken durations) would write infinity or NaN into the
        // animator and freeze or break the attack state; the parameter keeps its value instead.
        engine::Log::Error("Character animation controller \"" + Name() + "\": \"" +
                               AttackSpeedParameter + "\" for " +
                               engine::ToText(static_cast<const engine::Object*>(animation)) +
                               " would be " + engine::ToText(ratio) + " (attack duration " +
                               engine::ToText(attackDuration) + "); it is left as it is.",
                           this);
        return true;
    }
    animator->SetFloat(AttackSpeedParameter, ratio);
    return true;
}

// An equal priority is enough to take over: with 5 playing, another 5 replaces it, while a 3 goes
// to the waiting slot. That slot holds one animation, so a later arrival overwrites it, and a
// replaced playing animation is not moved there.
bool CharacterAnimationController::CalculatePriority(BaseCharacterAnimation* animation) {
    const BaseCharacterAnimation* doing = m_DoingAnimation->Get();
    if (doing == nullptr || animation->Priority >= doing->Priority) {
        m_DoingAnimation = engine::Ref<BaseCharacterAnimation>(animation);
        return true;
    }
    m_WillingAnimation = engine::Ref<BaseCharacterAnimation>(animation);
    return false;
}

// The reference is taken by value so that it lives in the routine across the wait, and it is
// resolved only afterwards, when the animation may be gone.
engine::Routine CharacterAnimationController::PlayNextFrame(
    engine::Ref<BaseCharacterAnimation> animation) {
    co_await engine::NextFrame();
    if (BaseCharacterAnimation* playing = animation.Get()) {
        // A looping animation gets no end timer, so it keeps the playing slot until one of at
        // least its priority takes it.
        if (!playing->IsLoop())
            StartRoutine(CalculateDelay(animation));
        if (engine::Animator* animator = AnimatorOrReport("play " + playing->Name()))
            playing->Play(animator);
    }
    // Cleared on the empty path too, so that Play can schedule the next start.
    m_NextFrame = engine::RoutineHandle();
}

engine::Routine CharacterAnimationController::CalculateDelay(
    engine::Ref<BaseCharacterAnimation> animation) {
    // Used only to work out the wait; the pointer is not touched once the routine resumes.
    const BaseCharacterAnimation* playing = animation.Get();
    co_await engine::WaitForSeconds(playing != nullptr ? playing->Duration() : 0.0f);
    OnEndAnimation();
}

// The waiting animation is put into the playing slot before Play, where it meets its own priority,
// passes the "at least" test and gets its start scheduled. With nothing waiting, both slots end up
// empty and Play returns at once.
void CharacterAnimationController::OnEndAnimation() {
    BaseCharacterAnimation* next = m_WillingAnimation->Get();
    m_DoingAnimation = engine::Ref<BaseCharacterAnimation>(next);
    // Emptied before Play, or the same animation would be started again at the next end.
    m_WillingAnimation = engine::Ref<BaseCharacterAnimation>();
    Play(next);
}

void CharacterAnimationController::AddEvents(Framework::GenericEventSystem::EventList list) {
    CharacterComponent::AddEvents(list);
}

void CharacterAnimationController::AddActions(Framework::GenericEventSystem::ActionList list) {
    CharacterComponent::AddActions(list);
    list.Add(engine::Bind<&CharacterAnimationController::Play>(this));
}

}  // namespace Kelm::Quillmarch::CharacterControlling
