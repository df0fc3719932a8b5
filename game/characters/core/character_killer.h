#pragma once
// A kill zone: a character that touches it dies (once) and is then disabled or destroyed.
#include "engine/core/behaviour.h"
#include "engine/core/scene_object.h"

namespace Kelm::Quillmarch::CharacterControlling {

class CharacterKiller : public engine::Behaviour {
  public:
    enum class DisableMode { None = 0, Disable = 1, Destroy = 2 };

    // Whether to disable or destroy charcter in addition to killing it.
    DisableMode m_DisableMode = DisableMode::Disable;

    // What touching the zone does to the object that owns the touching collider: kills its
    // fighter unless already dead, then applies the mode whatever the fighter's state.
    void KillOwner(engine::SceneObject* owner);

  protected:
    // The owner is the object of the collider's body when it has one, else the collider's own.
    void OnTriggerEnter(engine::Collider* other) override;
};

}  // namespace Kelm::Quillmarch::CharacterControlling
