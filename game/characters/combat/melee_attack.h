#pragma once
// A character's basic attack: turns the owner toward its target, plays the attack animation and
// lasts the attack duration. The hit itself is the separate action ApplayDamage, reached by the
// animation at its impact moment: it hurts the opponents inside a cone-cut sphere around the
// owner and raises the push events that a CharacterPusher turns into knock-back.
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/core/transient.h"
#include "engine/physics/physics.h"
#include "framework/events/custom_event.h"
#include "game/characters/combat/character_attack.h"
#include "game/characters/core/character.h"
#include "game/characters/core/character_interfaces.h"

namespace Kelm::Quillmarch::CharacterControlling {

class PushComponent;

// Characters, each once, in the order they were added. It holds raw pointers, so it lives only
// within the call that filled it (a hit clears it before returning). Up to kInline characters
// (more than a hit's default cap of colliders) sit in the set itself, so filling and copying a
// hit's set allocates nothing; beyond that they move to the heap.
class CharacterSet {
  public:
    static constexpr size_t kInline = 24;

    // False when the character is already in the set.
    bool Add(Character* character);
    void Remove(Character* character);
    bool Contains(const Character* character) const;
    void Clear() {
        m_Size = 0;
        m_Heap.clear();
    }
    bool Empty() const { return m_Size == 0; }
    size_t Size() const { return m_Size; }
    Character* const* begin() const { return m_Heap.empty() ? m_Inline : m_Heap.data(); }
    Character* const* end() const { return begin() + m_Size; }

  private:
    Character* m_Inline[kInline] = {};
    std::vector<Character*> m_Heap;  // every item, once more than kInline were held
    size_t m_Size = 0;
};

// Props found by a search, in the order found; a prop with two colliders is listed twice.
using PushComponentList = std::vector<PushComponent*>;

// The area of a melee hit: a sphere around the owner, cut to a cone around its forward.
class CharacterAreaEffect {
  public:
    static constexpr float AngleRayRatio = 0.25f;

    // Attack positioning: the layers searched for characters.
    int m_AttackLayer = 0;
    float m_AttackRadius = 3;
    // Angle around forward of character to affect attack (apply damage).
    float m_AttackAngle = 360;
    // Offset of the search sphere's centre.
    glm::vec3 m_AngleOffset{0.0f};
    // At most this many colliders are examined per search.
    int m_HitColliderMax = 20;
    // Gizmos: kept for authored data; nothing is drawn headless.
    bool m_ShowGizmos = true;

    // The characters of the opponent factions of current's faction inside the area, current's
    // own character included if it is on the layer (callers remove it). Only live characters.
    CharacterSet FindCharacters(Character* current) const;
    // The push components inside the area around current, on any layer.
    PushComponentList FindProps(Character* current) const;
    PushComponentList FindProps(engine::Transform* current) const;
    // FindCharacters(current) and FindProps(current's transform) from one query of the world,
    // when that gives the same results as asking twice: a positive cap, a usable sphere and a
    // faction. False otherwise, with nothing filled and nothing logged.
    bool FindBoth(Character* current, CharacterSet& characters, PushComponentList& props) const;
    // Editor drawing of the fan; there is no editor, so this draws nothing.
    void DrawRadiusVision(engine::Transform* transform) const;

  private:
    // The colliders found around origin whose flat direction from origin lies in the cone;
    // a fresh buffer of m_HitColliderMax entries per search.
    std::vector<engine::Collider*> Search(engine::Transform* origin, int layerMask,
                                          engine::QueryTriggerInteraction triggers) const;
};

class MeleeAttack : public CharacterAttack, public ITargeteeAttack {
  public:
    static constexpr int AttackCountUnit = 100;
    // The authored range of the attack speed, in percent of AttackCountUnit.
    static constexpr int MinAttackSpeed = 20;
    static constexpr int MaxAttackSpeed = 700;

    // Animation.
    engine::Ref<BaseCharacterAnimation> m_Animation;
    // Attack properties. If it's true that means TargetEnemy can not null.
    bool m_NeedTargetEnemy = true;
    // Whom the attack is aimed at; set and cleared by its users, never by the attack.
    engine::Transient<engine::Ref<Character>> TargetEnemy;
    float m_AttackPower = 3;
    // Attack positioning.
    CharacterAreaEffect m_AttackArea;
    // Attack timing: seconds at speed 100.
    float m_BaseAttackTime = 1;
    // Percent of AttackCountUnit, authored in 20..700.
    int m_BaseAttackSpeed = 100;
    // Share of the power dealt to the opponents other than the target, authored in 0..1.
    float m_AttackSplashRatio = 1;

    // (this component's transform, the opponents found by the hit, target included).
    Framework::GenericEventSystem::CustomEvent<engine::Transform*, CharacterSet> OnPushCharacter;
    // (this component's position, the props found by the hit).
    Framework::GenericEventSystem::CustomEvent<glm::vec3, PushComponentList> OnPushProp;

    // m_BaseAttackTime / (m_BaseAttackSpeed / 100) seconds. A speed outside 1.. counts as the
    // authored minimum, and a duration that is not a finite non-negative number as 0 (both
    // logged as errors), so the attack's wait always ends.
    float AttackDuration() const override;
    float AttackPower() const override { return m_AttackPower; }
    void SetAttackPower(float power) override { m_AttackPower = power; }
    // Stores the speed that gives the duration, truncated to a whole percent. A duration that
    // is not a positive number, or one that gives no speed in 1..INT_MAX, is refused (logged).
    void SetAttackDuration(float duration) override;
    Character* Target() const override { return TargetEnemy->Get(); }
    void SetTarget(Character* target) override { TargetEnemy = target; }

    // Resolves a hit: full power to the target, the splash share to the other opponents, then
    // the push events. Needs an owner from an earlier performance (logged error otherwise).
    void ApplayDamage();
    // The opponents of the latest performance's owner inside the area, without the owner.
    CharacterSet GetOpponents() const;
    // The props inside the area around this component.
    PushComponentList GetProps() const;
    // Editor drawing of the target; there is no editor, so this draws nothing.
    void DrawTargetEnemy() const {}

    bool IsAttacking() const { return m_IsAttacking.Get(); }
    bool IsRotatedToCharacter() const { return m_IsRotatedToCharacter.Get(); }
    // The owner of the latest performance, or null (also once it is destroyed).
    Character* Owner() const { return m_Character->Get(); }

    void AddEvents(Framework::GenericEventSystem::EventList list) override;
    void AddActions(Framework::GenericEventSystem::ActionList list) override;

  protected:
    engine::Routine PerformProcess(Character* owner) override;
    void DoOnComplete() override;
    void DoOnCancel() override;

  private:
    void StartAttack(Character* owner);
    // The end of the turn: swings unless the performance ended meanwhile.
    void Attack();

    engine::Transient<bool> m_IsAttacking;
    // The hit's working lists, cleared before the hit returns (they hold raw pointers).
    engine::Transient<CharacterSet> m_Opponents;
    engine::Transient<PushComponentList> m_Props;
    engine::Transient<engine::Ref<Character>> m_Character;
    engine::Transient<bool> m_IsRotatedToCharacter;
};

}  // namespace Kelm::Quillmarch::CharacterControlling
