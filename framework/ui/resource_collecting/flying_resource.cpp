/*
 * Sets up an icon's whole life in one call as two tweens that share one random delay: the first
 * reveals and grows it, the second carries it to the meter and ends in its destruction and the
 * arrival callback.
 */
#include "framework/ui/resource_collecting/flying_resource.h"

#include "engine/core/scene_object.h"
#include "engine/math/random.h"

namespace Kelm::Framework::UI::ResourceCollecting {

void FlyingResource::StartMovement(engine::Transform* target,
                                   const engine::Delegate<void()>& onReachMeter) {
    engine::SceneObject* object = GetSceneObject();
    engine::Transform* transform = GetTransform();
    object->SetActive(false);
    transform->SetLocalScale(glm::vec3(0.0f));
    const float delay = engine::Random::Range(0.0f, m_MaxStartDelay);
    const engine::Ref<engine::SceneObject> icon(object);
    engine::Tween::Scale(transform, glm::vec3(1.0f), m_ScaleDuration)
        .SetDelay(delay)
        .SetEase(m_ScaleEase)
        .SetRealTime(true)
        .OnStart(engine::Delegate<void()>::Callable([icon] {
            if (engine::SceneObject* live = icon.Get())
                live->SetActive(true);
        }));
    // Waits out the pop-in as well: with a delay of 1.2, a scale time of 0.5 and a move time of 1,
    // the icon grows from 1.2 to 1.7 and flies from 1.7 to 2.7.
    engine::Tween::Move(transform, target->Position(), m_MoveDuration)
        .SetDelay(m_ScaleDuration + delay)
        .SetEase(m_MoveEase)
        .SetRealTime(true)
        .OnComplete(engine::Delegate<void()>::Callable([icon, onReachMeter] {
            engine::Destroy(icon.Get());
            if (onReachMeter)
                onReachMeter();
        }));
}

}  // namespace Kelm::Framework::UI::ResourceCollecting
