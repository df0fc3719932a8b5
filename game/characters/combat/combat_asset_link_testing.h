#pragma once
// A test aid for link wiring: on start it raises StartEvent with the character on its own
// object (null when there is none).
#include "framework/events/custom_event.h"
#include "framework/events/eventable_behaviour.h"
#include "game/characters/core/character.h"

namespace Kelm::Quillmarch::CharacterControlling {

class CombatAssetLinkTesting : public Framework::GenericEventSystem::EventableBehaviour {
  public:
    Framework::GenericEventSystem::CustomEvent<Character*> StartEvent;

    // [0] StartEvent.
    void AddEvents(Framework::GenericEventSystem::EventList list) override;

  protected:
    void Start() override;
};

}  // namespace Kelm::Quillmarch::CharacterControlling
