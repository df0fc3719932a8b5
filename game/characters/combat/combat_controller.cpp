/*
 * Drives a fight as a loop of single looks, one chain per member. CheckCharacterAction either
 * starts a walk or queues an attack and subscribes to its end; the end handler unsubscribes and
 * schedules the next look through a routine. Deaths only shorten the two member lists, and it is a
 * later look that notices an empty side, flips the fight flags and reports the survivors. The
 * asset class at the end forwards list changes to the linked controller.
 */
#include "game/characters/combat/combat_controller.h"

#include <algorithm>
#include <exception>
#include <typeinfo>

#include <fmt/format.h>
#include <glm/glm.hpp>

#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/text.h"
#include "engine/core/type_info.h"
#include "engine/math/maths.h"

namespace Kelm::Quillmarch::CharacterControlling {

using Framework::GenericEventSystem::ActionList;
using Framework::GenericEventSystem::EventList;

namespace {

// Argument lists of events and actions write the survivors the way the system writes them.
[[maybe_unused]] const bool kCharacterListNamed = [] {
    // Runs during static initialisation; the constant exists only so that the lambda is called.
    engine::RegisterTypeName(typeid(CharacterList),
                             "IReadOnlyList<Kelm.Quillmarch.CharacterControlling.Character>");
    return true;
}();

using MemberList = std::vector<engine::Ref<Character>>;

// Alive for the fight: present, with a fighter that is not dead.
bool IsAliveMember(const Character* character) {
    // Stricter than a live handle: a dead character whose object still exists fails here, though
    // its entry may still be in a list.
    if (!engine::IsAlive(character))
        return false;
    const CharacterFighter* fighter = character->Fighter();
    return fighter != nullptr && !fighter->IsDead();
}

// The first live entry, or null.
Character* FirstMember(const MemberList& list) {
    for (const engine::Ref<Character>& entry : list)
        if (Character* character = entry.Get())
            return character;
    return nullptr;
}

// Takes out one entry at most, so a member listed twice stays in once: A, B, A becomes B, A.
void RemoveFirst(MemberList& list, const Character* character) {
    auto it = std::find_if(list.begin(), list.end(), [character](const engine::Ref<Character>& e) {
        return e.Get() == character;
    });
    if (it != list.end())
        list.erase(it);
}

void DropAbsent(MemberList& list) {
    // Drops only entries whose object is gone; dead members that still exist leave through the
    // death handlers.
    std::erase_if(list, [](const engine::Ref<Character>& entry) { return !entry; });
}

// The fighter's default attack; a referenced object that is no such attack is logged as null.
ITargeteeAttack* ReadDefaultAttack(const CharacterFighter* fighter, const engine::Object* context) {
    // The failure is stopped here so that one wrongly authored attack does not unwind through a
    // look or an event handler. Callers take null as having no usable attack.
    try {
        return fighter->DefaultAttack();
    } catch (const std::exception& failure) {
        engine::Log::Error(engine::ExceptionText(failure), context);
        return nullptr;
    }
}

}  // namespace

void CombatController::OnEnable() {
    CleanLists();
}

void CombatController::CleanLists() {
    DropAbsent(m_Characters);
    DropAbsent(m_Opponents);
}

// Shared by both sides. The fighter is required because its death event is what later takes the
// member off the list. Entries already present are not looked for, so adding a member twice lists
// it twice.
void CombatController::Add(MemberList& list, Character* member, bool opponents) {
    if (!engine::IsAlive(member) || member->Fighter() == nullptr) {
        engine::Log::Error(fmt::format("{0}: cannot add {1}, it is missing or has no fighter.",
                                       engine::ToText(this), engine::ToText(member)),
                           this);
        return;
    }
    list.emplace_back(member);
    FollowDeath(member->Fighter(), opponents);
}

// The side decides the handler, since each handler edits only its own list.
void CombatController::FollowDeath(CharacterFighter* fighter, bool opponents) {
    if (opponents)
        fighter->m_OnDie.AddListener(engine::Bind<&CombatController::OnDieOpponents>(this));
    else
        fighter->m_OnDie.AddListener(engine::Bind<&CombatController::OnDieCharacter>(this));
}

void CombatController::AddCharacter(Character* character) {
    Add(m_Characters, character, false);
}

void CombatController::AddOpponent(Character* opponent) {
    Add(m_Opponents, opponent, true);
}

void CombatController::RemoveCharacter(Character* character) {
    RemoveFirst(m_Characters, character);
}

void CombatController::RemoveOpponent(Character* opponent) {
    RemoveFirst(m_Opponents, opponent);
}

void CombatController::StartFight() {
    if (m_IsFightStarted)
        return;
    // Both flags are set before the first look, because a look does nothing while m_IsFightEnded
    // is true and may itself end the fight. Set after the drive, they would overwrite that end.
    // Clearing the ended flag also lets a finished fight be started again.
    m_IsFightStarted = true;
    m_IsFightEnded = false;
    DriveSide(m_Opponents, true);
    DriveSide(m_Characters, false);
    OnStartFight.Invoke();
}

void CombatController::DriveSide(const MemberList& side, bool opponents) {
    // A copy: a death inside a look shrinks the list while it is walked.
    MemberList members = side;
    for (const engine::Ref<Character>& entry : members) {
        Character* member = entry.Get();
        // Destroyed by an earlier member's look after the copy was made.
        if (member == nullptr)
            continue;
        CheckCharacterAction(member);
        if (CharacterFighter* fighter = member->Fighter())
            FollowDeath(fighter, opponents);
    }
}

// One decision for one member: end the fight if a side is empty, otherwise find the nearest
// opponent and walk to it or attack it. Branches that return without a subscription or a scheduled
// look leave the member idle for the rest of the fight, unless something already pending calls
// back.
void CombatController::CheckCharacterAction(Character* member) {
    // Destroyed members leave the fight here: they are never read again.
    CleanLists();
    // Several members may look after the last opponent has fallen; the ended flag lets only the
    // first of them report. The flags change before the event, so its listeners already read the
    // fight as over.
    if ((m_Characters.empty() || m_Opponents.empty()) && !m_IsFightEnded) {
        m_IsFightStarted = false;
        m_IsFightEnded = true;
        InvokeEndFightEvent();
    }
    if (m_IsFightEnded || !engine::IsAlive(member))
        return;
    OpponentData nearest = FindNearestOpponent(member);
    // Reached when the other side holds only dead members or the member's faction matches neither
    // side.
    if (nearest.Character == nullptr)
        return;
    CharacterFighter* fighter = member->Fighter();
    if (fighter == nullptr || member->Movement() == nullptr) {
        engine::Log::Error(
            fmt::format("{0}: {1} lacks its fighter or movement part and stays idle.",
                        engine::ToText(this), engine::ToText(member)),
            this);
        return;
    }
    float range = fighter->AttackRange();
    // Only a greater distance makes the member walk: with range 2, a distance of 2.5 walks and
    // exactly 2 attacks.
    if (nearest.Distance > range) {
        CharacterMovementBase* movement = member->Movement();
        engine::Transform* target = nearest.Character->GetTransform();
        if (movement->IsDestinationRefused() && movement->LastTarget() == target &&
            engine::Approximately(target->Position(), movement->LastTargetPosition())) {
            // The walk to this opponent where it stands was refused (it is off the navigation
            // surface) and logged: a new walk would start and be cancelled again every other
            // frame. Look again next frame without one: the opponent may move, die or be
            // passed by a nearer one. A dead member stops looking.
            if (IsAliveMember(member))
                CallAfterNextFrame(member);
            return;
        }
        // Subscribed before Move, so that an end raised inside that call is heard too.
        movement->m_OnEndMoving.AddListener(
            engine::Bind<&CombatController::OnCharacterReachTarget>(this));
        member->Move(target, range);
        return;
    }
    // Tested apart from the read below, so that the log tells an unset attack from one of the
    // wrong kind.
    if (!fighter->m_DefaultAttack) {
        engine::Log::Error(fmt::format("{0}: {1} has no default attack and stays idle.",
                                       engine::ToText(this), engine::ToText(member)),
                           this);
        return;
    }
    ITargeteeAttack* attack = ReadDefaultAttack(fighter, this);
    if (attack == nullptr)
        return;
    // The order counts: the listener and the target must both be in place before StartAttack,
    // which may begin the attack at once.
    fighter->m_OnAttackDone.AddListener(
        engine::Bind<&CombatController::OnCharacterAttackDone>(this));
    attack->SetTarget(nearest.Character);
    member->StartAttack(attack, TaskInterruption::Queue);
}

// The member's side is told by comparing its faction pointer with that of the first live entry of
// each list, not by searching the lists. Each list is therefore expected to hold one faction; a
// member whose faction differs from both first entries gets an empty result.
OpponentData CombatController::FindNearestOpponent(Character* member) const {
    const CharacterFaction* faction = member->Faction();
    Character* firstCharacter = FirstMember(m_Characters);
    if (firstCharacter != nullptr && faction == firstCharacter->Faction() && !m_Opponents.empty())
        return FindByDistance(m_Opponents, member);
    Character* firstOpponent = FirstMember(m_Opponents);
    if (firstOpponent != nullptr && faction == firstOpponent->Faction() && !m_Characters.empty())
        return FindByDistance(m_Characters, member);
    return {};
}

// Measures the full distance, height included, and skips dead candidates. With distances 6, 4 and
// 4 the second entry wins: 4 < 6 replaces the first, 4 < 4 fails for the third.
OpponentData CombatController::FindByDistance(const MemberList& list, Character* member) {
    OpponentData best;
    glm::vec3 position = member->GetTransform()->Position();
    for (const engine::Ref<Character>& entry : list) {
        Character* candidate = entry.Get();
        if (!IsAliveMember(candidate))
            continue;
        // The null test lets the first candidate in; Distance starts at 0, and no distance is
        // below that.
        float distance = glm::distance(candidate->GetTransform()->Position(), position);
        // Strictly nearer only: of equal distances the earlier one stays.
        if (best.Character == nullptr || distance < best.Distance)
            best = {candidate, distance};
    }
    return best;
}

void CombatController::InvokeEndFightEvent() {
    // The characters' list is asked first; with both lists empty the pointer stays null and the
    // event carries an empty list.
    const MemberList* survivors = !m_Characters.empty()  ? &m_Characters
                                  : !m_Opponents.empty() ? &m_Opponents
                                                         : nullptr;
    CharacterList winners;
    if (survivors != nullptr)
        for (const engine::Ref<Character>& entry : *survivors)
            if (Character* character = entry.Get())
                winners.push_back(character);
    OnEndFight.Invoke(winners);
}

// Only edits the list and unsubscribes; ending the fight is left to the next look. The character's
// remaining entries, if it was listed twice, stay.
void CombatController::OnDieCharacter(Character* character) {
    RemoveFirst(m_Characters, character);
    if (engine::IsAlive(character) && character->Fighter())
        character->Fighter()->m_OnDie.RemoveListener(
            engine::Bind<&CombatController::OnDieCharacter>(this));
}

void CombatController::OnDieOpponents(Character* opponent) {
    RemoveFirst(m_Opponents, opponent);
    if (engine::IsAlive(opponent) && opponent->Fighter())
        opponent->Fighter()->m_OnDie.RemoveListener(
            engine::Bind<&CombatController::OnDieOpponents>(this));
}

// The subscription covers a single walk; the next look adds it again if the member has to walk
// further. The member does not pick a new opponent while it walks, only after this call.
void CombatController::OnCharacterReachTarget(Character* character) {
    if (!engine::IsAlive(character))
        return;
    if (CharacterMovementBase* movement = character->Movement())
        movement->m_OnEndMoving.RemoveListener(
            engine::Bind<&CombatController::OnCharacterReachTarget>(this));
    CallAfterNextFrame(character);
}

void CombatController::OnCharacterAttackDone(Character* character) {
    if (!engine::IsAlive(character))
        return;
    CharacterFighter* fighter = character->Fighter();
    if (fighter == nullptr)
        return;
    // One subscription per attack, as with walks; the next look subscribes again.
    fighter->m_OnAttackDone.RemoveListener(
        engine::Bind<&CombatController::OnCharacterAttackDone>(this));
    // Clears the target, so the attack does not keep pointing at an opponent that may be destroyed
    // before the next look chooses one.
    if (ITargeteeAttack* attack = ReadDefaultAttack(fighter, this))
        attack->SetTarget(nullptr);
    CallAfterNextFrame(character);
}

// The frame in between breaks the recursion: a walk or an attack that ended at once would
// otherwise call the next look from inside the current one. The handle replaces the raw pointer
// because the member may be destroyed during the wait.
void CombatController::CallAfterNextFrame(Character* member) {
    StartRoutine(CheckAfterNextFrame(engine::Ref<Character>(member)));
}

engine::Routine CombatController::CheckAfterNextFrame(engine::Ref<Character> member) {
    co_await engine::NextFrame();
    // A member destroyed meanwhile is not read.
    if (Character* character = member.Get())
        CheckCharacterAction(character);
}

void CombatController::AddEvents(EventList list) {
    EventableBehaviour::AddEvents(list);
    list.Add(&OnStartFight);
    list.Add(&OnEndFight);
}

void CombatController::AddActions(ActionList list) {
    EventableBehaviour::AddActions(list);
    list.Add(engine::Bind<&CombatController::StartFight>(this));
    list.Add(engine::Bind<&CombatController::AddCharacter>(this));
    list.Add(engine::Bind<&CombatController::RemoveCharacter>(this));
    list.Add(engine::Bind<&CombatController::AddOpponent>(this));
    list.Add(engine::Bind<&CombatController::RemoveOpponent>(this));
}

// The link is read on every call, so a controller linked later is picked up without further setup.
void CombatControllerAsset::AddCharacter(Character* character) {
    if (CombatController* controller = LinkedObject())
        controller->AddCharacter(character);
}

void CombatControllerAsset::RemoveCharacter(Character* character) {
    if (CombatController* controller = LinkedObject())
        controller->RemoveCharacter(character);
}

void CombatControllerAsset::AddOpponent(Character* opponent) {
    if (CombatController* controller = LinkedObject())
        controller->AddOpponent(opponent);
}

void CombatControllerAsset::RemoveOpponent(Character* opponent) {
    if (CombatController* controller = LinkedObject())
        controller->RemoveOpponent(opponent);
}

void CombatControllerAsset::AddActions(ActionList list) {
    DataAssetLink::AddActions(list);
    list.Add(engine::Bind<&CombatControllerAsset::AddCharacter>(this));
    list.Add(engine::Bind<&CombatControllerAsset::RemoveCharacter>(this));
    list.Add(engine::Bind<&CombatControllerAsset::AddOpponent>(this));
    list.Add(engine::Bind<&CombatControllerAsset::RemoveOpponent>(this));
}

}  // namespace Kelm::Quillmarch::CharacterControlling
