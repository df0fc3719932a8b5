/*
 * Coordinates a character's fighter, movement, animation and effects parts, above all so that
 * walking and attacking take turns. An attack stops a walk in progress, and a move ordered during
 * an attack is only recorded; in both cases a listener on the fighter's m_OnAttackDone starts the
 * walk later. The destination is remembered by the movement part, not here. A dead fighter refuses
 * new moves and attacks. OnEnable connects health and death events before any of this can show on
 * the health bar, and OnDisable disconnects them.
 */
#include "game/characters/core/character.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/text.h"

namespace Kelm::Quillmarch::CharacterControlling {

using Framework::GenericEventSystem::ActionList;
using Framework::GenericEventSystem::EventList;

void Character::Move(glm::vec3 point) {
    StartMoving(nullptr, point, m_Movement->DefaultStoppingDistance());
}

void Character::Move(glm::vec3 point, float distance) {
    StartMoving(nullptr, point, distance);
}

void Character::Move(engine::Transform* target) {
    if (!engine::IsAlive(target)) {
        engine::Log::Error(
            fmt::format("{0}: cannot move to a missing target.", engine::ToText(this)), this);
        return;
    }
    StartMoving(target, target->Position(), m_Movement->DefaultStoppingDistance());
}

void Character::Move(engine::Transform* target, float distance) {
    if (!engine::IsAlive(target)) {
        engine::Log::Error(
            fmt::format("{0}: cannot move to a missing target.", engine::ToText(this)), this);
        return;
    }
    StartMoving(target, target->Position(), distance);
}

void Character::StopMove() {
    m_Movement->StopMove();
}

bool Character::IsFighterDead() const {
    return m_Fighter->IsDead();
}

void Character::StartAttack(ICharacterTask* attack, TaskInterruption interruption) {
    if (IsFighterDead())
        return;
    if (m_Movement->IsMoving()) {
        // The walk can be resumed later only because the movement part is asked again for its last
        // target, position and stopping distance; nothing is saved here.
        m_Movement->StopMove();
        // The flag keeps the listener single. If another attack interrupts a walk before the done
        // event has come, the listener is already waiting and must not be added twice.
        if (!m_IsAttackingWhileMoving.Get()) {
            m_IsAttackingWhileMoving = true;
            m_Fighter->m_OnAttackDone.AddListener(
                engine::Bind<&Character::ContinueMoveOnEndAttack>(this));
        }
    }
    // Queued after the listener is in place, so a done event raised during this call would still
    // be heard.
    m_Fighter->AttackQueue(attack, interruption);
}

void Character::RestartRememberedWalk() {
    CharacterMovementBase* movement = m_Movement.Get();
    movement->StartMoving(movement->LastTarget(), movement->LastTargetPosition(),
                          movement->StoppingDistance());
}

void Character::ContinueMoveOnEndAttack(Character* /*character*/) {
    m_IsAttackingWhileMoving = false;
    m_Fighter->m_OnAttackDone.RemoveListener(
        engine::Bind<&Character::ContinueMoveOnEndAttack>(this));
    // A move ordered during the attack leaves MoveOnEndAttacking waiting on the same event.
    // Whichever listener runs first restarts the walk, and the other finds the character moving
    // and leaves it alone.
    if (IsFighterDead() || m_Movement->IsMoving())
        return;
    RestartRememberedWalk();
}

void Character::StartMoving(engine::Transform* target, glm::vec3 targetPosition, float distance) {
    if (IsFighterDead())
        return;
    if (m_Fighter->IsAttacking()) {
        m_Fighter->m_OnAttackDone.AddListener(engine::Bind<&Character::MoveOnEndAttacking>(this));
        // Hands the new destination to the movement part, from which RestartRememberedWalk reads
        // it back once the attack is done.
        m_Movement->ChangeTarget(target, targetPosition, distance);
        return;
    }
    // A living target overrides the position passed in with its current one. Without a target, the
    // walk goes to the given point.
    if (!engine::IsAlive(target))
        target = nullptr;
    else
        targetPosition = target->Position();
    m_Movement->StartMoving(target, targetPosition, distance);
}

void Character::MoveOnEndAttacking(Character* /*character*/) {
    m_Fighter->m_OnAttackDone.RemoveListener(engine::Bind<&Character::MoveOnEndAttacking>(this));
    if (m_Movement->IsMoving())
        return;
    RestartRememberedWalk();
}

void Character::GetDamage(float damageAmount) {
    m_Fighter->GetDamage(damageAmount);
    // The fighter refused it (and said so); there is no hit to show.
    if (std::isnan(damageAmount))
        return;
    // Health is read after the fighter has taken the damage, so the effect receives what is left,
    // not what there was before the hit.
    m_Vfx->EnableGetDamageEffect(damageAmount, m_Fighter->Health());
}

void Character::Push(glm::vec3 force) {
    m_Movement->Push(force);
}

void Character::ResetValues() {
    m_Movement->ResetValues();
    m_Fighter->ResetValues();
    m_CharacterAnimationController->ResetValues();
    m_Vfx->ResetValues();
}

void Character::AddEvents(EventList list) {
    EventableBehaviour::AddEvents(list);
}

void Character::AddActions(ActionList list) {
    EventableBehaviour::AddActions(list);
    // Move has four overloads, so the cast is needed to pick the one that takes only a point.
    list.Add(engine::Bind<static_cast<void (Character::*)(glm::vec3)>(&Character::Move)>(this));
    list.Add(engine::Bind<&Character::StopMove>(this));
    list.Add(engine::Bind<&Character::GetDamage>(this));
    list.Add(engine::Bind<&Character::Push>(this));
}

void Character::UpdateHealthBar(float health) {
    float maximum = m_Fighter->MaxHealth();
    // A maximum of 0 would give no number; the bar then reads empty.
    m_Vfx->UpdateHealthBar(maximum > 0 ? health / maximum : 0.0f);
}

void Character::CompleteDeath(Character* /*character*/) {
    // ContinueMoveOnEndAttack checks for death before it restarts a walk, so a walk interrupted by
    // an attack does not undo this stop.
    m_Movement->StopMove();
    m_Movement->EnableNavMesh(false);
    m_CharacterAnimationController->Play(m_DieAnimation.Get());
    m_Vfx->EnableHealthBar(false);
}

void Character::LogMissingPart(const char* part) {
    engine::Log::Error(
        fmt::format("{0}: the {1} part is not assigned.", engine::ToText(this), part), this);
}

void Character::OnEnable() {
    // Parts are required; a missing one is reported and skipped so the others still bind.
    if (CharacterFighter* fighter = m_Fighter.Get()) {
        // Both listeners are added before the fighter is told of the enabling, so health or death
        // events it raises in that call already reach the bar and the death handling.
        fighter->m_OnSetHealth.AddListener(engine::Bind<&Character::UpdateHealthBar>(this));
        fighter->m_OnDie.AddListener(engine::Bind<&Character::CompleteDeath>(this));
        fighter->OnCharacterEnable(this);
    } else {
        LogMissingPart("fighter");
    }
    if (CharacterMovementBase* movement = m_Movement.Get())
        movement->OnCharacterEnable(this);
    else
        LogMissingPart("movement");
    if (CharacterAnimationController* animation = m_CharacterAnimationController.Get())
        animation->OnCharacterEnable(this);
    else
        LogMissingPart("animation");
    if (CharacterVFX* vfx = m_Vfx.Get())
        vfx->OnCharacterEnable(this);
    else
        LogMissingPart("effects");
}

void Character::OnDisable() {
    // Missing parts are skipped without a message, as OnEnable has already reported them.
    if (CharacterFighter* fighter = m_Fighter.Get()) {
        fighter->m_OnSetHealth.RemoveListener(engine::Bind<&Character::UpdateHealthBar>(this));
        fighter->m_OnDie.RemoveListener(engine::Bind<&Character::CompleteDeath>(this));
        fighter->OnCharacterDisable(this);
    }
    if (CharacterMovementBase* movement = m_Movement.Get())
        movement->OnCharacterDisable(this);
    if (CharacterAnimationController* animation = m_CharacterAnimationController.Get())
        animation->OnCharacterDisable(this);
    if (CharacterVFX* vfx = m_Vfx.Get())
        vfx->OnCharacterDisable(this);
}

void Character::Start() {
    // OnEnable does not call this reset, so enabling a character again does not by itself run
    // ResetValues.
    ResetValues();
}

}  // namespace Kelm::Quillmarch::CharacterControlling
