/*
 * While enabled, listens to the combat controller's end-of-fight event and turns the winner list
 * it delivers into a single win or lose event, judged by the first entry alone.
 */
#include "game/characters/combat/fight_victory_decider.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/text.h"

namespace Kelm::Quillmarch::CombatManaging {

using CharacterControlling::CharacterList;

namespace {
// The listener goes in as the plain action the delegate overload would make; making it here
// spares g++ 12 a false free-nonheap-object warning.
engine::Rc<Framework::GenericEventSystem::CustomAction<CharacterList>> AsAction(
    FightVictoryDecider* decider) {
    return engine::MakeRc<Framework::GenericEventSystem::CustomAction<CharacterList>>(
        engine::Bind<&FightVictoryDecider::CheckCharacters>(decider));
}
}  // namespace

void FightVictoryDecider::OnEnable() {
    if (!m_CombatController) {
        engine::Log::Error(
            fmt::format("{0}: the combat controller is missing; no fight will be decided.",
                        engine::ToText(this)),
            this);
        return;
    }
    m_CombatController->OnEndFight.AddListener(AsAction(this));
}

void FightVictoryDecider::OnDisable() {
    // This makes a second action object, distinct from the one OnEnable added, so the two can only
    // be matched by the method and instance they bind.
    if (m_CombatController)
        m_CombatController->OnEndFight.RemoveListener(AsAction(this));
}

void FightVictoryDecider::CheckCharacters(const CharacterList& winners) {
    // The tests run in this order because front() needs a non-empty list and Faction() a winner
    // that still exists. Later winners are not consulted.
    bool won = !winners.empty() && engine::IsAlive(winners.front()) &&
               winners.front()->Faction() == m_PlayerFaction.Get();
    Framework::AssetEvents::AssetEvent<>* event = won ? m_OnFightWin.Get() : m_OnFightLose.Get();
    if (event != nullptr)
        event->Invoke();
}

}  // namespace Kelm::Quillmarch::CombatManaging
