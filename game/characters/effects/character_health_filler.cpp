/*
 * Raises a fighter's health to its maximum through a tween that calls SetHealth on every step. The
 * fighter is looked up afresh each time, from the asset to its character to that character's
 * fighter, so one that goes away during a fill is noticed. m_Filling holds the tween, and its
 * activity keeps a second fill from starting over the first.
 */
#include "game/characters/effects/character_health_filler.h"

#include "engine/core/log.h"
#include "game/characters/core/character.h"
#include "game/characters/core/character_fighter.h"

namespace Kelm::Quillmarch::CharacterControlling {

using Framework::GenericEventSystem::ActionList;

void CharacterHealthFiller::StartFilling() {
    // Activity, not a stored handle, tells whether a fill runs: a tween also ends when killed.
    if (m_Filling->IsActive())
        return;
    CharacterFighter* fighter = LinkedFighter();
    if (fighter == nullptr)
        return;
    // Both ends are read once, here. From 40 of 100 the tween writes values from 40 up to 100; a
    // health change made meanwhile is overwritten by the next step, and a later change of the
    // maximum does not move the goal.
    m_Filling = engine::Tween::To(fighter->Health(), fighter->MaxHealth(), m_Duration,
                                  engine::Bind<&CharacterHealthFiller::SetHealth>(this))
                    .SetEase(m_Ease)
                    .SetTarget(this)
                    .OnComplete(engine::Bind<&CharacterHealthFiller::ReleaseTween>(this));
}

void CharacterHealthFiller::AddActions(ActionList list) {
    EventableBehaviour::AddActions(list);
    list.Add(engine::Bind<&CharacterHealthFiller::StartFilling>(this));
}

// A missing asset is logged as an error, while an asset without a character, or a character
// without a fighter, gives only a warning.
CharacterFighter* CharacterHealthFiller::LinkedFighter() const {
    CharacterAsset* asset = m_Character.Get();
    if (asset == nullptr) {
        engine::Log::Error("CharacterHealthFiller: no character asset is set, nothing to fill.",
                           this);
        return nullptr;
    }
    Character* character = asset->GetCharacter();
    if (character == nullptr) {
        engine::Log::Warning("CharacterHealthFiller: no character is linked to " +
                                 asset->ToString() + ", nothing to fill.",
                             this);
        return nullptr;
    }
    CharacterFighter* fighter = character->Fighter();
    if (fighter == nullptr) {
        engine::Log::Warning(
            "CharacterHealthFiller: " + character->ToString() + " has no fighter, nothing to fill.",
            this);
        return nullptr;
    }
    return fighter;
}

void CharacterHealthFiller::SetHealth(float value) {
    CharacterFighter* fighter = LinkedFighter();
    if (fighter == nullptr) {
        // The character went away mid-fill: stop rather than log on every step.
        m_Filling->Kill();
        // Cleared by hand, since ReleaseTween is bound only to the tween's completion.
        m_Filling = engine::TweenHandle();
        return;
    }
    fighter->SetHealth(value);
}

void CharacterHealthFiller::ReleaseTween() {
    m_Filling = engine::TweenHandle();
}

}  // namespace Kelm::Quillmarch::CharacterControlling
