/*
 * Runs a one-shot proximity check through a separate trigger zone: a start subscribes to the
 * zone's entry event, may move the zone under a linked transform, and switches it on. The first
 * matching entry, or disabling this component, unsubscribes and switches the zone off again. The
 * m_IsChecking flag ties these paths together: it blocks a second start and tells the disable path
 * whether there is anything to undo.
 */
#include "framework/world/zones/temporary_distance_detector.h"

#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/text.h"
#include "engine/core/transform.h"
#include "framework/foundation/links/data_asset_link.h"

namespace Kelm::Framework::ZoneManaging {

namespace {
using TransformLink = ComponentAssetLinking::IObjectLink<engine::Transform>;
}

void TemporaryDistanceDetector::AddEvents(GenericEventSystem::EventList list) {
    list.Add(&m_OnReachDistance);
}

void TemporaryDistanceDetector::AddActions(GenericEventSystem::ActionList list) {
    list.Add(engine::Bind<&TemporaryDistanceDetector::StartChecking>(this));
}

void TemporaryDistanceDetector::StartChecking() {
    if (m_IsChecking)
        return;
    ZoneTriggerTagEvent* detector = m_Detector.Get();
    if (detector == nullptr) {
        engine::Log::Error(engine::ToText(this) + ": no detector is set, nothing to check.", this);
        return;
    }
    // Set after the null check, so a start that found no detector can be tried again later.
    m_IsChecking = true;
    detector->OnTargetTagEnterTrigger.AddListener(
        engine::Bind<&TemporaryDistanceDetector::OnReach>(this));
    if (engine::DataAsset* target = m_Target.Get()) {
        auto* link = dynamic_cast<TransformLink*>(target);
        if (link == nullptr)
            throw engine::InvalidCastException("Unable to cast object of type '" +
                                               target->GetType().full_name + "' to type '" +
                                               engine::TypeOf<TransformLink>().full_name + "'.");
        engine::Transform* parent = link->LinkedObject();
        // A link with nothing linked would drop the detector at the world's origin.
        if (engine::IsAlive(parent))
            MoveDetectorUnder(parent);
        else
            engine::Log::Error(engine::ToText(target) +
                                   ": no transform is linked, the detector stays where it is.",
                               this);
    }
    // Activated last, after any move, so the zone does not come on at its old place.
    detector->GetSceneObject()->SetActive(true);
}

void TemporaryDistanceDetector::OnReach(engine::Transform* /*entered*/) {
    if (ZoneTriggerTagEvent* detector = m_Detector.Get()) {
        detector->OnTargetTagEnterTrigger.RemoveListener(
            engine::Bind<&TemporaryDistanceDetector::OnReach>(this));
        detector->GetSceneObject()->SetActive(false);
        // Takes the zone back from the linked transform and puts it under this component; without
        // a target it was never moved.
        if (m_Target)
            MoveDetectorUnder(GetTransform());
    }
    // Cleared before the event is raised, so a listener may call StartChecking from inside it and
    // arm a new run.
    m_IsChecking = false;
    m_OnReachDistance.Invoke();
}

void TemporaryDistanceDetector::OnDisable() {
    if (!m_IsChecking)
        return;
    m_IsChecking = false;
    if (ZoneTriggerTagEvent* detector = m_Detector.Get()) {
        detector->OnTargetTagEnterTrigger.RemoveListener(
            engine::Bind<&TemporaryDistanceDetector::OnReach>(this));
        detector->GetSceneObject()->SetActive(false);
    }
}

void TemporaryDistanceDetector::MoveDetectorUnder(engine::Transform* parent) {
    engine::Transform* detector = m_Detector->GetTransform();
    detector->SetParent(parent, true);
    // Set after the parenting because both values are relative to the new parent; glm's
    // constructor takes w first, so the quaternion is the identity.
    detector->SetLocalPosition(glm::vec3(0.0f));
    detector->SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

}  // namespace Kelm::Framework::ZoneManaging
