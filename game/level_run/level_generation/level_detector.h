#pragma once
// The detector body that follows the player: each chunk area it enters asks for one chunk more
// ahead, each one it leaves for the oldest chunk to be recycled.
#include "engine/core/listener_list.h"
#include "engine/core/object.h"
#include "engine/core/transient.h"
#include "engine/physics/physics.h"
#include "framework/events/custom_event.h"
#include "framework/events/eventable_behaviour.h"
#include "framework/foundation/links/built_in_links.h"

// The engine's listener list with one integer argument. Only listeners added at run time take
// part, so a copy starts without any.
class IntEvent {
  public:
    using Listener = engine::Delegate<void(int)>;

    void AddListener(const Listener& listener) { m_List->AddListener(listener); }
    void RemoveListener(const Listener& listener) { m_List->RemoveListener(listener); }
    void RemoveAllListeners() { m_List->RemoveAllListeners(); }
    size_t Count() const { return m_List->Count(); }
    void Invoke(int value) const { m_List->Invoke(value); }

  private:
    engine::Transient<engine::ListenerList<void(int)>> m_List;
};

namespace Kelm::Quillmarch::LevelGeneration {

class LevelDetector : public Framework::GenericEventSystem::EventableBehaviour {
  public:
    // Requests to place, or to recycle, that many chunks.
    IntEvent OnDetectDestroy;
    IntEvent OnDetectGenerate;
    Framework::GenericEventSystem::CustomEvent<> OnInitialGenerate;
    Framework::GenericEventSystem::CustomEvent<> OnGenerate;
    engine::Ref<engine::Rigidbody> m_DetectCollider;
    // The player's transform.
    engine::Ref<Framework::ComponentAssetLinking::TransformAssetLink> m_Target;
    // How much chunk to generate initially.
    int m_InitialChunksCount = 5;

    // The argument is not used: entering a chunk area asks for one more chunk ahead.
    void OnEnter(engine::Transform* transform);
    // Leaving one asks for the oldest to be recycled.
    void OnExit(engine::Transform* transform);
    // Asks for the initial chunks again.
    void Activate();
    void Deactivate() {}

    // [0] OnGenerate, [1] OnInitialGenerate.
    void AddEvents(Framework::GenericEventSystem::EventList list) override;
    // [0] OnEnter, [1] OnExit.
    void AddActions(Framework::GenericEventSystem::ActionList list) override;

  protected:
    void Start() override;
    void FixedUpdate() override;

  private:
    void GenerateInitial();
};

}  // namespace Kelm::Quillmarch::LevelGeneration
