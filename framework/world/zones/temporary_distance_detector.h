#pragma once
// A one-shot distance check: on request it arms a target-tag trigger zone (a separate object
// whose trigger is sized to the distance) and raises one event at the first tagged entry.
#include "engine/core/data_asset.h"
#include "engine/core/delegate.h"
#include "engine/core/object.h"
#include "engine/core/transient.h"
#include "framework/events/custom_event.h"
#include "framework/events/eventable_behaviour.h"
#include "framework/events/multiple_event.h"
#include "framework/world/zones/zone_events.h"

namespace engine {
class Transform;
}

namespace Kelm::Framework::ZoneManaging {

class TemporaryDistanceDetector : public GenericEventSystem::EventableBehaviour {
  public:
    using ReachListener = engine::Delegate<void()>;

    // [0] m_OnReachDistance, without a name.
    void AddEvents(GenericEventSystem::EventList list) override;
    // [0] StartChecking.
    void AddActions(GenericEventSystem::ActionList list) override;

    // Arms the detector once (a second call while armed does nothing): listens to its entry
    // event, moves it under the target's transform when a target is set, and activates it.
    // A target that is not a transform link throws InvalidCastException after the listener is
    // added; the detector then stays inactive and this component armed until it is disabled.
    // Without a detector it logs an error and stays idle.
    void StartChecking();

    void AddOnReachDistance(const ReachListener& listener) {
        m_OnReachDistance.AddListener(listener);
    }
    void RemoveOnReachDistance(const ReachListener& listener) {
        m_OnReachDistance.RemoveListener(listener);
    }

    bool IsChecking() const { return m_IsChecking; }

    // Authored: the zone to arm, kept inactive while idle.
    engine::Ref<ZoneTriggerTagEvent> m_Detector;
    // Authored, optional: a transform link (ComponentAssetLinking::IObjectLink of a transform).
    // The detector is put under the linked transform so that it moves with it; it then needs a
    // kinematic rigid body.
    engine::Ref<engine::DataAsset> m_Target;

    GenericEventSystem::CustomEvent<> m_OnReachDistance;

  protected:
    // Disarms without raising anything and without moving the detector back.
    void OnDisable() override;

  private:
    void OnReach(engine::Transform* entered);
    // Puts the detector under the parent, at its origin with no rotation of its own.
    void MoveDetectorUnder(engine::Transform* parent);

    engine::Transient<bool> m_IsChecking;
};

}  // namespace Kelm::Framework::ZoneManaging
