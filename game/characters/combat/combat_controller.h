#pragma once
// Runs a fight between the player's side and the opponents: every member walks to its nearest
// alive opponent until within attack range, or queues its default attack on it, and looks again
// one frame after the walk or the attack is over. The fight ends at the first look that finds a
// side empty, and the surviving side is reported.
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "framework/events/custom_event.h"
#include "framework/events/eventable_behaviour.h"
#include "framework/foundation/links/component_link.h"
#include "framework/foundation/links/data_asset_link.h"
#include "game/characters/core/character.h"

namespace Kelm::Quillmarch::CharacterControlling {

// The read-only list of characters that the end of a fight reports: the live members of the
// surviving side at the moment of the report, in list order; empty when nobody survived.
using CharacterList = std::vector<Character*>;

// A found member (or none) and its distance.
struct OpponentData {
    CharacterControlling::Character* Character = nullptr;
    float Distance = 0;
};

class CombatController : public Framework::GenericEventSystem::EventableBehaviour {
  public:
    // Authored sides. Handles read absent once a member is destroyed; destroyed members are
    // dropped from the lists at every look, so they never take part or count as survivors.
    std::vector<engine::Ref<Character>> m_Characters;
    std::vector<engine::Ref<Character>> m_Opponents;
    bool m_IsFightStarted = false;
    bool m_IsFightEnded = false;

    Framework::GenericEventSystem::CustomEvent<> OnStartFight;
    // The survivors (see CharacterList).
    Framework::GenericEventSystem::CustomEvent<CharacterList> OnEndFight;

    const std::vector<engine::Ref<Character>>& Characters() const { return m_Characters; }
    const std::vector<engine::Ref<Character>>& Opponents() const { return m_Opponents; }
    bool IsFightStarted() const { return m_IsFightStarted; }
    bool IsFightEnded() const { return m_IsFightEnded; }

    // Appends the member and follows its death. An absent character is refused with an error.
    void AddCharacter(Character* character);
    void AddOpponent(Character* opponent);
    // Removes the first equal entry; the death subscription stays (its handler then finds
    // nothing to remove).
    void RemoveCharacter(Character* character);
    void RemoveOpponent(Character* opponent);

    // Drives every member once (opponents first) and raises OnStartFight; nothing while a fight
    // runs. With a side empty the first look ends the fight before OnStartFight is raised.
    void StartFight();

    // [0] OnStartFight, [1] OnEndFight.
    void AddEvents(Framework::GenericEventSystem::EventList list) override;
    // StartFight, AddCharacter, RemoveCharacter, AddOpponent, RemoveOpponent.
    void AddActions(Framework::GenericEventSystem::ActionList list) override;

  protected:
    void OnEnable() override;

  private:
    void CleanLists();
    void Add(std::vector<engine::Ref<Character>>& list, Character* member, bool opponents);
    // Subscribes the death handler of the side.
    void FollowDeath(CharacterFighter* fighter, bool opponents);
    // Looks once for every member of the side, then follows its death.
    void DriveSide(const std::vector<engine::Ref<Character>>& side, bool opponents);
    void CheckCharacterAction(Character* member);
    OpponentData FindNearestOpponent(Character* member) const;
    static OpponentData FindByDistance(const std::vector<engine::Ref<Character>>& list,
                                       Character* member);
    void InvokeEndFightEvent();

    void OnDieCharacter(Character* character);
    void OnDieOpponents(Character* opponent);
    void OnCharacterReachTarget(Character* character);
    void OnCharacterAttackDone(Character* character);
    void CallAfterNextFrame(Character* member);
    engine::Routine CheckAfterNextFrame(engine::Ref<Character> member);
};

// Menu "KELM/Quillmarch/Character/CombatControllerAssetLink", default file "New combat controller
// asset link". Each operation does nothing while no controller is linked.
class CombatControllerAsset
    : public Framework::ComponentAssetLinking::DataAssetLink<CombatController> {
  public:
    void AddCharacter(Character* character);
    void RemoveCharacter(Character* character);
    void AddOpponent(Character* opponent);
    void RemoveOpponent(Character* opponent);

    // AddCharacter, RemoveCharacter, AddOpponent, RemoveOpponent.
    void AddActions(Framework::GenericEventSystem::ActionList list) override;
};

class CombatControllerLink
    : public Framework::ComponentAssetLinking::ComponentLink<CombatController> {
  public:
    engine::Ref<CombatController> m_Controller;
    engine::Ref<CombatControllerAsset> m_ControllerAsset;

    CombatController* LinkedObject() const override { return m_Controller.Get(); }

  protected:
    Framework::ComponentAssetLinking::DataAssetLink<CombatController>* LinkedDataAsset()
        const override {
        return m_ControllerAsset.Get();
    }
};

}  // namespace Kelm::Quillmarch::CharacterControlling
