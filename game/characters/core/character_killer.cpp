/*
 * Turns a trigger contact into a death: the touching collider is resolved to an object, whose
 * fighter dies before the object is disabled or destroyed.
 */
#include "game/characters/core/character_killer.h"

#include "engine/core/object.h"
#include "engine/physics/physics.h"
#include "game/characters/core/character_fighter.h"

namespace Kelm::Quillmarch::CharacterControlling {

void CharacterKiller::KillOwner(engine::SceneObject* owner) {
    if (!engine::IsAlive(owner))
        return;
    auto* fighter = owner->GetComponent<CharacterFighter>();
    // An object without a fighter is left as it is, whatever the mode.
    if (fighter == nullptr)
        return;
    // Health stays as it is: only the flag and the death notice.
    fighter->Die();
    // Runs after Die, so the death notice goes out before this switch touches the object.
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

void CharacterKiller::OnTriggerEnter(engine::Collider* other) {
    if (!engine::IsAlive(other))
        return;
    engine::Rigidbody* body = other->AttachedRigidbody();
    KillOwner(body != nullptr ? body->GetSceneObject() : other->GetSceneObject());
}

}  // namespace Kelm::Quillmarch::CharacterControlling
