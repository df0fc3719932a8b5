/*
 * Runs a melee attack in two halves that meet only through the remembered owner. The performance
 * stores the owner, has it turn toward the target, and waits until the end of the turn calls back
 * to play the animation; only then does the attack's duration start to count. The hit,
 * ApplayDamage, is called separately: it searches a sphere cut to a cone, damages the target,
 * raises the push events and then deals splash damage to the others. Since the owner is set by a
 * performance, a hit before the first one finds no owner and does nothing but log.
 */
#include "game/characters/combat/melee_attack.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <typeinfo>

#include <fmt/format.h>

#include "engine/core/delegate.h"
#include "engine/core/log.h"
#include "engine/core/text.h"
#include "engine/core/type_info.h"
#include "engine/math/maths.h"
#include "game/characters/combat/character_pusher.h"
#include "game/characters/core/character.h"

namespace Kelm::Quillmarch::CharacterControlling {

using Framework::GenericEventSystem::ActionList;
using Framework::GenericEventSystem::EventList;

namespace {

// Argument lists of events and actions write the prop list and the character set the way the
// system writes its collections.
[[maybe_unused]] const bool kCollectionsNamed = [] {
    engine::RegisterTypeName(typeid(PushComponentList),
                             "List<Kelm.Quillmarch.CharacterControlling.PushComponent>");
    engine::RegisterTypeName(typeid(CharacterSet),
                             "HashSet<Kelm.Quillmarch.CharacterControlling.Character>");
    return true;
}();

// Alive in the fight: not destroyed, with a fighter that is not dead.
bool IsFighting(const Character* character) {
    if (!engine::IsAlive(character))
        return false;
    const CharacterFighter* fighter = character->Fighter();
    return fighter != nullptr && !fighter->IsDead();
}

// Removes height so that the cone test compares headings on the ground plane. With forward (0, 0,
// 1), a collider at offset (0, 2, 5) becomes (0, 0, 5) and counts as 0 degrees off, although it
// stands higher.
glm::vec3 Flat(glm::vec3 v) {
    v.y = 0;
    return v;
}

}  // namespace

bool CharacterSet::Add(Character* character) {
    if (Contains(character))
        return false;
    if (m_Heap.empty() && m_Size < kInline) {
        m_Inline[m_Size++] = character;
        return true;
    }
    // Reached with an empty heap only when all 24 inline slots are taken. The 25th character
    // therefore first copies those 24 over, so that begin() and end() span one contiguous array in
    // the order of adding.
    if (m_Heap.empty())
        m_Heap.assign(m_Inline, m_Inline + m_Size);
    m_Heap.push_back(character);
    ++m_Size;
    return true;
}

void CharacterSet::Remove(Character* character) {
    // A non-empty m_Heap, not the size, tells which storage is in use: a set that grew to 25 and
    // shrank to 10 still lives on the heap. Erasing the last heap item leaves both storages empty,
    // and the next Add starts inline again.
    if (!m_Heap.empty()) {
        auto it = std::find(m_Heap.begin(), m_Heap.end(), character);
        if (it != m_Heap.end()) {
            m_Heap.erase(it);
            --m_Size;
        }
        return;
    }
    Character** items = m_Inline;
    Character** last = items + m_Size;
    Character** it = std::find(items, last, character);
    if (it != last) {
        // Shifts the tail down one slot to keep the order of adding. The ranges overlap, which
        // std::copy allows here because the destination begins before the source.
        std::copy(it + 1, last, it);
        --m_Size;
    }
}

bool CharacterSet::Contains(const Character* character) const {
    // Compares addresses without dereferencing them, so asking about a null or destroyed character
    // is harmless. Add relies on this scan to keep each character once.
    return std::find(begin(), end(), character) != end();
}

std::vector<engine::Collider*> CharacterAreaEffect::Search(
    engine::Transform* origin, int layerMask, engine::QueryTriggerInteraction triggers) const {
    int capacity = m_HitColliderMax;
    if (capacity < 0) {
        engine::Log::Error(
            fmt::format("[CharacterAreaEffect] the hit collider cap {0} is negative; the area "
                        "finds nothing.",
                        capacity));
        capacity = 0;
    }
    // The buffer's length is the cap on hits. It limits colliders before the cone is applied, so
    // colliders behind the owner can use up slots that ones in front would have needed.
    std::vector<engine::Collider*> found(static_cast<size_t>(capacity), nullptr);
    if (capacity == 0)
        return found;
    glm::vec3 position = origin->Position();
    int count = engine::Physics::OverlapSphereNonAlloc(position + m_AngleOffset, m_AttackRadius,
                                                       found, layerMask, triggers);
    // Cuts off the unused null entries; the cone filter below dereferences each element it is
    // given.
    found.resize(static_cast<size_t>(count));
    glm::vec3 forward = Flat(origin->Forward());
    float halfAngle = m_AttackAngle / 2;
    // The cone is measured from the origin itself, while the sphere is centred at the origin plus
    // m_AngleOffset. It tests the collider's transform position, not its surface, so a wide body
    // reaching into the cone is still dropped when its position lies outside. With m_AttackAngle
    // 90 the limit is 45 degrees to either side: 40 stays, 50 goes. The negated comparison also
    // drops a NaN angle.
    std::erase_if(found, [&](engine::Collider* collider) {
        glm::vec3 direction = Flat(collider->GetTransform()->Position() - position);
        return !(engine::Angle(direction, forward) <= halfAngle);
    });
    return found;
}

bool CharacterAreaEffect::FindBoth(Character* current, CharacterSet& characters,
                                   PushComponentList& props) const {
    // Each early false here and below sends ApplayDamage to the separate searches, which repeat
    // the work and log what is wrong. These checks therefore stay silent, and they come before the
    // outputs are touched.
    if (!engine::IsAlive(current) || current->Faction() == nullptr || m_HitColliderMax <= 0)
        return false;
    engine::Transform* origin = current->GetTransform();
    const glm::vec3 position = origin->Position();
    const glm::vec3 center = position + m_AngleOffset;
    if (!(m_AttackRadius > 0) || !std::isfinite(m_AttackRadius) || !std::isfinite(center.x) ||
        !std::isfinite(center.y) || !std::isfinite(center.z))
        return false;  // the two queries' own reports
    // Fresh buffers for each search in the system; reused here, as nothing runs in between
    // that could search again.
    static std::vector<engine::Collider*> forCharacters;
    static std::vector<engine::Collider*> forProps;
    const auto capacity = static_cast<size_t>(m_HitColliderMax);
    forCharacters.assign(capacity, nullptr);
    forProps.assign(capacity, nullptr);
    // Each filter fills its own buffer up to the full cap, as two separate queries would, so a
    // crowd of props cannot push characters out of the result. The character filter also accepts
    // triggers, while the prop filter follows the global setting.
    auto [countCharacters, countProps] = engine::Physics::OverlapSphereNonAlloc(
        center, m_AttackRadius, forCharacters,
        {m_AttackLayer, engine::QueryTriggerInteraction::Collide}, forProps,
        {engine::Physics::DefaultQueryLayers, engine::QueryTriggerInteraction::UseGlobal});
    const glm::vec3 forward = Flat(origin->Forward());
    const float halfAngle = m_AttackAngle / 2;
    auto inCone = [&](engine::Collider* collider) {
        glm::vec3 direction = Flat(collider->GetTransform()->Position() - position);
        return engine::Angle(direction, forward) <= halfAngle;
    };
    const CharacterFaction* faction = current->Faction();
    characters.Clear();
    for (int i = 0; i < countCharacters; ++i) {
        engine::Collider* collider = forCharacters[static_cast<size_t>(i)];
        if (!inCone(collider))
            continue;
        Character* character = collider->GetComponent<Character>();
        // Only destruction is ruled out here, not death: a character whose fighter is dead still
        // enters the set. ApplayDamage tests for death before it deals damage.
        if (engine::IsAlive(character) && faction->IsOpponent(character->Faction()))
            characters.Add(character);
    }
    props.clear();
    for (int i = 0; i < countProps; ++i) {
        engine::Collider* collider = forProps[static_cast<size_t>(i)];
        if (!inCone(collider))
            continue;
        if (PushComponent* prop = collider->GetComponent<PushComponent>())
            props.push_back(prop);
    }
    return true;
}

CharacterSet CharacterAreaEffect::FindCharacters(Character* current) const {
    CharacterSet characters;
    if (!engine::IsAlive(current)) {
        engine::Log::Error(
            "[CharacterAreaEffect] FindCharacters: the searching character is "
            "missing; nobody is found.");
        return characters;
    }
    const CharacterFaction* faction = current->Faction();
    if (faction == nullptr) {
        engine::Log::Error(
            fmt::format("{0} has no faction, so nobody is its opponent.", engine::ToText(current)),
            current);
        return characters;
    }
    // A character with several colliders is kept once because Add refuses repeats, yet each of its
    // colliders takes a slot of the cap. If every character carries two, a cap of 20 yields at
    // most 10 characters.
    for (engine::Collider* collider :
         Search(current->GetTransform(), m_AttackLayer, engine::QueryTriggerInteraction::Collide)) {
        Character* character = collider->GetComponent<Character>();
        // Checked for liveness here, so the set holds only characters alive during this call.
        if (engine::IsAlive(character) && faction->IsOpponent(character->Faction()))
            characters.Add(character);
    }
    return characters;
}

PushComponentList CharacterAreaEffect::FindProps(Character* current) const {
    if (!engine::IsAlive(current)) {
        engine::Log::Error(
            "[CharacterAreaEffect] FindProps: the searching character is missing; "
            "nothing is found.");
        return {};
    }
    return FindProps(current->GetTransform());
}

PushComponentList CharacterAreaEffect::FindProps(engine::Transform* current) const {
    PushComponentList props;
    if (!engine::IsAlive(current)) {
        engine::Log::Error(
            "[CharacterAreaEffect] FindProps: the searching transform is missing; "
            "nothing is found.");
        return props;
    }
    for (engine::Collider* collider : Search(current, engine::Physics::DefaultQueryLayers,
                                             engine::QueryTriggerInteraction::UseGlobal)) {
        if (PushComponent* prop = collider->GetComponent<PushComponent>())
            props.push_back(prop);
    }
    return props;
}

void CharacterAreaEffect::DrawRadiusVision(engine::Transform* /*transform*/) const {
    // An editor aid only; a headless run has nothing to draw on.
}

float MeleeAttack::AttackDuration() const {
    int speed = m_BaseAttackSpeed;
    if (speed <= 0) {
        engine::Log::Error(
            fmt::format("{0}: the attack speed {1} is not positive; the minimum {2} is used.",
                        engine::ToText(this), speed, MinAttackSpeed),
            this);
        speed = MinAttackSpeed;
    }
    // The cast keeps the division in floating point; in integers a speed of 150 would count as 1
    // instead of 1.5. With a base time of 1 second, speed 100 gives 1 second, 200 gives 0.5 and
    // the minimum of 20 gives 5.
    float duration = m_BaseAttackTime / (static_cast<float>(speed) / AttackCountUnit);
    if (!(duration >= 0) || std::isinf(duration)) {
        // A wait of NaN or infinite seconds would never end.
        engine::Log::Error(
            fmt::format("{0}: the attack time {1} gives no usable duration; 0 is used.",
                        engine::ToText(this), engine::ToText(m_BaseAttackTime)),
            this);
        return 0;
    }
    return duration;
}

void MeleeAttack::SetAttackDuration(float duration) {
    // Written as a negation so that NaN is refused along with zero and negative durations.
    if (!(duration > 0)) {
        engine::Log::Error(
            fmt::format("{0}: cannot set the attack duration to {1}: it must be positive; the "
                        "attack speed stays {2}.",
                        engine::ToText(this), engine::ToText(duration), m_BaseAttackSpeed),
            this);
        return;
    }
    // The inverse of AttackDuration. With a base time of 1, a duration of 0.3 gives 333.33, stored
    // as 333, which reads back as about 0.3003 seconds. A duration of 200 gives 0.5 and is
    // refused, since truncation would store a speed of 0.
    float speed = m_BaseAttackTime * AttackCountUnit / duration;
    // 2^31 is exact in float; every float below it fits an int.
    if (!(speed >= 1) || !(speed < 2147483648.0f)) {
        engine::Log::Error(
            fmt::format("{0}: the attack duration {1} gives the attack speed {2}, outside 1 to "
                        "{3}; the attack speed stays {4}.",
                        engine::ToText(this), engine::ToText(duration), engine::ToText(speed),
                        INT_MAX, m_BaseAttackSpeed),
            this);
        return;
    }
    // The range check above has to come first, because converting a float that does not fit an int
    // is undefined behaviour. The authored limits are not applied here: a base time of 1 and a
    // duration of 0.125 store 800.
    m_BaseAttackSpeed = static_cast<int>(speed);
}

CharacterSet MeleeAttack::GetOpponents() const {
    Character* owner = Owner();
    if (owner == nullptr) {
        engine::Log::Error(
            fmt::format("{0}: there are no opponents without the owner of a performance.",
                        engine::ToText(this)),
            this);
        return {};
    }
    CharacterSet opponents = m_AttackArea.FindCharacters(owner);
    // The search does not exclude the character it is made for, so without this an owner whose
    // faction counts itself as an opponent would be hit by its own attack.
    opponents.Remove(owner);
    return opponents;
}

// Measured from this component's transform, whereas GetOpponents measures from the owner's. The
// two areas coincide only when both sit on the same transform.
PushComponentList MeleeAttack::GetProps() const {
    return m_AttackArea.FindProps(GetTransform());
}

void MeleeAttack::ApplayDamage() {
    if (Owner() == nullptr) {
        engine::Log::Error(
            fmt::format("{0}: ApplayDamage needs the owner of a performance; there is none "
                        "(never performed, or the owner is gone), so nothing is hit.",
                        engine::ToText(this)),
            this);
        return;
    }
    // One search for both when the owner's transform is the attack's own (as on a fighter).
    Character* owner = Owner();
    // FindBoth uses the owner's transform for characters and props alike, so it can replace
    // GetProps only when that transform is also this component's. The comparison must come first,
    // because a successful FindBoth has already filled the working lists.
    if (owner->GetTransform() == GetTransform() &&
        m_AttackArea.FindBoth(owner, m_Opponents.Get(), m_Props.Get())) {
        m_Opponents->Remove(owner);
    } else {
        m_Opponents = GetOpponents();
        m_Props = GetProps();
    }
    // Read once: the handle reads absent for a destroyed target, and damage cannot destroy it
    // within this call (destruction is deferred to the end of the frame).
    Character* target = TargetEnemy->Get();
    // Being aimed at is not enough for full power: the target must also be inside the area at the
    // moment of the hit, so one that walked away during the swing is spared.
    if (m_NeedTargetEnemy && target != nullptr && m_Opponents->Contains(target) &&
        IsFighting(target))
        target->GetDamage(m_AttackPower);
    // Both push events go out after the target's damage and before the splash. The target is taken
    // out of the set only afterwards, so listeners get it along with the others.
    OnPushCharacter.Invoke(GetTransform(), m_Opponents.Get());
    OnPushProp.Invoke(GetTransform()->Position(), m_Props.Get());
    m_Opponents->Remove(target);
    // A copy: a listener may start another hit on this attack, which refills the working set.
    CharacterSet others = m_Opponents.Get();
    // Each remaining opponent takes this whole amount; it is not divided among them. With power 3
    // and ratio 0.5, four opponents lose 1.5 each.
    float splash = m_AttackPower * m_AttackSplashRatio;
    for (Character* opponent : others) {
        // Tested again at each step, because a push listener or the damage dealt to an earlier
        // opponent may have killed this one since the search.
        if (IsFighting(opponent))
            opponent->GetDamage(splash);
    }
    m_Opponents->Clear();
    m_Props->clear();
}

engine::Routine MeleeAttack::PerformProcess(Character* owner) {
    // These three fields must be set before StartAttack, since an attack that needs no target
    // calls Attack at once. Attack checks m_IsAttacking, reads the owner and sets
    // m_IsRotatedToCharacter; resetting that flag afterwards would leave the loop below waiting
    // for a turn already finished.
    m_IsAttacking = true;
    m_Character = engine::Ref<Character>(owner);
    m_IsRotatedToCharacter = false;
    StartAttack(owner);
    // An owner that cannot swing (dead, or no target) keeps the task running until it is
    // cancelled or stopped from outside.
    while (!m_IsRotatedToCharacter.Get())
        co_await engine::NextFrame();
    // The duration is read after the turn, so a speed changed while turning still counts, and the
    // whole performance lasts the turn plus this wait.
    co_await engine::WaitForSeconds(AttackDuration());
}

void MeleeAttack::StartAttack(Character* owner) {
    if (!engine::IsAlive(owner)) {
        engine::Log::Error(fmt::format("{0}: performed without an owner; it does not swing.",
                                       engine::ToText(this)),
                           this);
        return;
    }
    if (!IsFighting(owner))
        return;
    if (!m_NeedTargetEnemy) {
        Attack();
        return;
    }
    Character* target = TargetEnemy->Get();
    if (target == nullptr)
        return;
    CharacterMovementBase* movement = owner->Movement();
    if (movement == nullptr) {
        engine::Log::Error(
            fmt::format("{0}: the owner has no movement part to turn toward its target.",
                        engine::ToText(this)),
            this);
        return;
    }
    // Passes a position, not the transform, so the owner turns to where the target stands now and
    // does not follow it if it moves during the turn.
    movement->RotateToward(target->GetTransform()->Position(),
                           engine::Bind<&MeleeAttack::Attack>(this));
}

void MeleeAttack::Attack() {
    // The turn may finish after the performance was completed or cancelled. Both clear
    // m_IsAttacking, which makes the late callback do nothing instead of playing an attack that is
    // over.
    if (!m_IsAttacking.Get())
        return;
    // Set before the owner and its animation part are looked up, so the waiting routine goes on to
    // its timed wait even when one of them is missing.
    m_IsRotatedToCharacter = true;
    Character* owner = Owner();
    if (owner == nullptr)
        return;
    if (CharacterAnimationController* controller = owner->GetCharacterAnimationController())
        controller->Play(m_Animation.Get());
    else
        engine::Log::Error(fmt::format("{0}: the owner has no animation part to play the attack.",
                                       engine::ToText(this)),
                           this);
}

void MeleeAttack::DoOnComplete() {
    m_IsAttacking = false;
}

void MeleeAttack::DoOnCancel() {
    m_IsAttacking = false;
}

void MeleeAttack::AddEvents(EventList list) {
    CharacterAttack::AddEvents(list);
    list.Add(&OnPushCharacter);
    list.Add(&OnPushProp);
}

void MeleeAttack::AddActions(ActionList list) {
    // The task bases publish no actions, so the hit comes first, then power and duration.
    list.Add(engine::Bind<&MeleeAttack::ApplayDamage>(this));
    CharacterAttack::AddActions(list);
}

}  // namespace Kelm::Quillmarch::CharacterControlling
