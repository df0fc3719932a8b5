/*
 * Keeps a fighter's health and death flag and hands its attacks to a task runner. Damage is first
 * reduced by defense, then goes through SetHealth, which clamps it, announces it and raises the
 * death on reaching 0; Die raises the same death without touching health. The runner exists only
 * after the first OnCharacterEnable, so queueing before that is refused with an error, while
 * stopping then does nothing. When the runner's queue runs empty, its notice is passed on with the
 * owner.
 */
#include "game/characters/core/character_fighter.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/text.h"
#include "game/characters/core/character.h"

namespace Kelm::Quillmarch::CharacterControlling {

using Framework::GenericEventSystem::ActionList;
using Framework::GenericEventSystem::EventList;

bool CharacterFighter::IsAttacking() const {
    return m_TaskRunner.Get() && m_TaskRunner.Get()->IsRunning();
}

ITargeteeAttack* CharacterFighter::DefaultAttack() const {
    engine::Object* object = m_DefaultAttack.Get();
    if (object == nullptr)
        return nullptr;
    auto* attack = dynamic_cast<ITargeteeAttack*>(object);
    if (attack == nullptr)
        throw engine::InvalidCastException(
            fmt::format("{0} is not an attack that takes a target.", engine::ToText(object)));
    return attack;
}

bool CharacterFighter::CheckNumber(float value, const char* what) const {
    if (!std::isnan(value))
        return true;
    engine::Log::Error(
        fmt::format("{0}: {1} is not a number and is ignored.", engine::ToText(this), what), this);
    return false;
}

void CharacterFighter::SetHealth(float value) {
    // Unchecked, a NaN would come out of the min and max below as 0 and kill the fighter.
    if (!CheckNumber(value, "Health"))
        return;
    // Written out instead of std::clamp, which is undefined for a negative maximum.
    m_Health = std::max(0.0f, std::min(value, m_MaximumHealth));
    m_OnSetHealth.Invoke(m_Health);
    if (m_Health == 0 && !m_IsDead) {
        // Set before the notice, so a listener that writes health or calls Die raises no second
        // death. Healing above 0 does not clear it; ResetValues does.
        m_IsDead = true;
        m_OnDie.Invoke(GetCharacter());
    }
}

float CharacterFighter::CalculateDefense(float damage) const {
    if (damage <= 0)
        return 0;
    // With defense 25, a hit of 40 gives 40 + (25 / -100) * 40 = 30. A negative defense adds
    // damage: -50 turns 40 into 60.
    float applied = damage + (m_Defense / -DamagePercent) * damage;
    // A defense above 100 percent would turn hits into healing.
    return applied > 0 ? applied : 0;
}

void CharacterFighter::GetDamage(float damageAmount) {
    if (!CheckNumber(damageAmount, "Damage"))
        return;
    float applied = CalculateDefense(damageAmount);
    // Listeners hear the new health, and a death if there is one, before the damage notice below.
    // A hit reduced to 0 still raises the health and damage notices.
    SetHealth(m_Health - applied);
    m_OnGetDamage.Invoke(applied, m_Health);
}

void CharacterFighter::Die() {
    if (m_IsDead)
        return;
    m_IsDead = true;
    m_OnDie.Invoke(GetCharacter());
}

void CharacterFighter::SetMaxHealth(float maxHealth) {
    if (!CheckNumber(maxHealth, "Maximum health"))
        return;
    if (maxHealth < 0) {
        engine::Log::Error(fmt::format("{0}: Maximum health {1} is below 0 and is ignored.",
                                       engine::ToText(this), engine::ToText(maxHealth)),
                           this);
        return;
    }
    float health = m_Health;
    m_MaximumHealth = maxHealth;
    // Lowering the maximum from 100 to 60 cuts a health of 80 to 60; raising it heals nothing. A
    // maximum of 0 kills a living fighter.
    SetHealth(std::max(0.0f, std::min(health, maxHealth)));
}

void CharacterFighter::SetDefense(float defense) {
    if (CheckNumber(defense, "Defense"))
        m_Defense = defense;
}

void CharacterFighter::AttackQueue(ICharacterTask* attack, TaskInterruption interruption) {
    if (!m_TaskRunner.Get()) {
        engine::Log::Error(fmt::format("{0}: cannot queue a task before the character is enabled.",
                                       engine::ToText(this)),
                           this);
        return;
    }
    m_TaskRunner.Get()->RunTask(attack, interruption);
}

void CharacterFighter::StopAttacks() {
    if (m_TaskRunner.Get())
        m_TaskRunner.Get()->StopAndFlush();
}

void CharacterFighter::StopCurrentAttack() {
    if (m_TaskRunner.Get())
        m_TaskRunner.Get()->StopCurrentTask();
}

void CharacterFighter::AddEvents(EventList list) {
    CharacterComponent::AddEvents(list);
    list.Add(&m_OnGetDamage);
    list.Add(&m_OnDie);
    list.Add(&m_OnAttackStart);
    list.Add(&m_OnAttackDone);
    list.Add(&m_OnSetHealth);
}

void CharacterFighter::AddActions(ActionList list) {
    CharacterComponent::AddActions(list);
    list.Add(engine::Bind<&CharacterFighter::GetDamage>(this));
    list.Add(engine::Bind<&CharacterFighter::SetMaxHealth>(this));
    list.Add(engine::Bind<&CharacterFighter::SetDefense>(this));
}

void CharacterFighter::ResetValues() {
    // The flag is cleared after the write, so resetting a dead fighter raises no second death.
    SetHealth(m_MaximumHealth);
    m_IsDead = false;
}

void CharacterFighter::OnCharacterEnable(Character* character) {
    CharacterComponent::OnCharacterEnable(character);
    // Later enables reuse the runner, which stays bound to the character it was made with.
    if (!m_TaskRunner.Get())
        m_TaskRunner = std::make_unique<CharacterTaskRunner>(character);
    m_TaskRunner.Get()->AddOnCompleteTasks(engine::Bind<&CharacterFighter::OnAttackDone>(this));
}

void CharacterFighter::OnCharacterDisable(Character* /*character*/) {
    // Undoes the subscription made on enable, so that the next enable does not add a second one
    // and announce each finished queue twice.
    if (m_TaskRunner.Get())
        m_TaskRunner.Get()->RemoveOnCompleteTasks(
            engine::Bind<&CharacterFighter::OnAttackDone>(this));
}

void CharacterFighter::OnAttackDone() {
    m_OnAttackDone.Invoke(GetCharacter());
}

}  // namespace Kelm::Quillmarch::CharacterControlling
