/*
 * Looks up the Character beside this component when the scene starts it and passes the pointer on
 * to the listeners of StartEvent.
 */
#include "game/characters/combat/combat_asset_link_testing.h"

#include "engine/core/scene_object.h"

namespace Kelm::Quillmarch::CharacterControlling {

void CombatAssetLinkTesting::AddEvents(Framework::GenericEventSystem::EventList list) {
    EventableBehaviour::AddEvents(list);
    list.Add(&StartEvent);
}

void CombatAssetLinkTesting::Start() {
    StartEvent.Invoke(GetSceneObject()->GetComponent<Character>());
}

}  // namespace Kelm::Quillmarch::CharacterControlling
