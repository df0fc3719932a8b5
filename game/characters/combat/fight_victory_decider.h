#pragma once
// Turns the end of a fight into the fight-win or fight-lose asset event: won when the first
// survivor has the player's faction, lost otherwise (nobody surviving included).
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "framework/world/asset_events/asset_event.h"
#include "game/characters/combat/combat_controller.h"
#include "game/characters/core/character_faction.h"

namespace Kelm::Quillmarch::CombatManaging {

// Menu "KELM/Quillmarch/CombatManaging/CharacterListEvent", default file "CharacterListEvent".
class CharacterListEvent
    : public Framework::AssetEvents::AssetEvent<CharacterControlling::CharacterList> {};

class FightVictoryDecider : public engine::Behaviour {
  public:
    engine::Ref<CharacterControlling::CombatController> m_CombatController;
    engine::Ref<CharacterControlling::CharacterFaction> m_PlayerFaction;
    // An unset event is skipped.
    engine::Ref<Framework::AssetEvents::AssetEvent<>> m_OnFightWin;
    engine::Ref<Framework::AssetEvents::AssetEvent<>> m_OnFightLose;

    // The controller's end-of-fight listener.
    void CheckCharacters(const CharacterControlling::CharacterList& winners);

  protected:
    // Listen to the controller's end of fight while enabled.
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace Kelm::Quillmarch::CombatManaging
