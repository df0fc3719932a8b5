/*
 * Marks the owner's fighter dead, then destroys, deactivates or keeps the owner as m_DisableMode
 * says.
 */
#include "game/characters/character_killer.h"

#include "engine/object.h"
#include "game/characters/character_fighter.h"

namespace Kelm::Quillmarch::CharacterControlling {

void CharacterKiller::KillOwner(engine::SceneObject* owner) {
    if (!engine::IsAlive(owner))
        return;
    auto* fighter = owner->GetComponent<CharacterFighter>();
    // An owner without a fighter is left untouched, whatever the mode.
    if (fighter == nullptr)
        return;
    // Health stays as it is: only the flag and the death notice.
    fighter->Die();
    // Comes after Die(), so the death notice goes out before the owner is removed.
    switch (m_DisableMode) {
        case DisableMode::Destroy:
            engine::Destroy(owner);
            break;
        case DisableMode::Disable:
            owner->SetActive(false);
            break;
        case DisableMode::None:
            break;
    }
}

}  // namespace Kelm::Quillmarch::CharacterControlling
