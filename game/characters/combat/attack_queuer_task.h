#pragma once
// A task that queues another task on its owner, as an order given from authored data; it
// completes without waiting for the queued one.
#include "engine/core/object.h"
#include "game/characters/core/character_task.h"

namespace Kelm::Quillmarch::AttackManaging {

class AttackQueuerTask : public CharacterControlling::CharacterTask {
  public:
    // Must implement ICharacterTask.
    engine::Ref<engine::Object> m_Attack;
    // How to queue and run the task according the waiting attacks and running attack.
    CharacterControlling::TaskInterruption m_Interruption =
        CharacterControlling::TaskInterruption::Queue;

  protected:
    engine::Routine PerformProcess(CharacterControlling::Character* owner) override;
    void DoOnComplete() override {}
    void DoOnCancel() override {}
};

}  // namespace Kelm::Quillmarch::AttackManaging
