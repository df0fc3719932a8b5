#pragma once
// A character's health, defense, attack range, default attack and task queue.
#include <memory>

#include "engine/core/object.h"
#include "engine/core/transient.h"
#include "framework/events/custom_event.h"
#include "game/characters/core/character_component.h"
#include "game/characters/core/character_task_runner.h"

namespace Kelm::Quillmarch::CharacterControlling {

class CharacterFighter : public CharacterComponent {
  public:
    static constexpr float DamagePercent = 100;

    // Attack properties. The default attack must implement ITargeteeAttack.
    engine::Ref<engine::Object> m_DefaultAttack;
    float m_AttackRange = 3;
    // Defense properties; defense is a percent of each hit taken away.
    float m_MaximumHealth = 100;
    float m_Defense = 0;
    float m_Health = 100;
    bool m_IsDead = false;

    // (damage actually applied, health after it).
    Framework::GenericEventSystem::CustomEvent<float, float> m_OnGetDamage;
    // The owner, once per death.
    Framework::GenericEventSystem::CustomEvent<Character*> m_OnDie;
    // For wiring only; nothing here raises it.
    Framework::GenericEventSystem::CustomEvent<> m_OnAttackStart;
    // The owner, whenever the task queue runs empty.
    Framework::GenericEventSystem::CustomEvent<Character*> m_OnAttackDone;
    // The new health, on every write of Health.
    Framework::GenericEventSystem::CustomEvent<float> m_OnSetHealth;

    bool IsAttacking() const;
    float AttackRange() const { return m_AttackRange; }
    float Health() const { return m_Health; }
    // Clamps to [0, maximum], raises the set notice, and raises the death once at 0.
    void SetHealth(float value);
    float MaxHealth() const { return m_MaximumHealth; }
    float Defense() const { return m_Defense; }
    float DefenseRatio() const { return m_Defense / DamagePercent; }
    float GetDamageRatio() const { return 1 - m_Defense / DamagePercent; }
    // The raw damage needed to kill from full health (infinite when defense blocks everything).
    float MaxAbsoluteHealth() const { return m_MaximumHealth / GetDamageRatio(); }
    bool IsDead() const { return m_IsDead; }
    // Null when unset; throws InvalidCastException when the object is not such an attack.
    ITargeteeAttack* DefaultAttack() const;
    // Null before the first enable.
    CharacterTaskRunner* TaskRunner() const { return m_TaskRunner.Get().get(); }

    void GetDamage(float damageAmount);
    void Die();
    // Keeps the current health within the new maximum.
    void SetMaxHealth(float maxHealth);
    void SetDefense(float defense);

    // Straight onto the runner, without the walking logic of the character.
    void AttackQueue(ICharacterTask* attack, TaskInterruption interruption);
    // Cancels the current task, drops the rest, raises the runner's cancel notice.
    void StopAttacks();
    // Cancels the current task; the rest waits for the next queued one.
    void StopCurrentAttack();

    void AddEvents(Framework::GenericEventSystem::EventList list) override;
    void AddActions(Framework::GenericEventSystem::ActionList list) override;
    void ResetValues() override;
    void OnCharacterEnable(Character* character) override;
    void OnCharacterDisable(Character* character) override;

  private:
    float CalculateDefense(float damage) const;
    void OnAttackDone();
    // Logs a refused value; false when the value is not a number.
    bool CheckNumber(float value, const char* what) const;

    // Made on the first enable and kept for the life of the component.
    engine::Transient<std::unique_ptr<CharacterTaskRunner>> m_TaskRunner;
};

}  // namespace Kelm::Quillmarch::CharacterControlling
