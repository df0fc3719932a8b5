/*
 * Runs a two-stage tween chain on a camera: Shake starts the position shake, and its completion
 * callback calls MoveBack, which tweens the camera to the recorded start. Both stages put their
 * handle in m_Shaking, which tells a later Shake whether a chain is still running and so whether
 * the recorded start must be kept.
 */
#include "framework/wiring/extensions/camera_shake_action.h"

#include <fmt/format.h>

#include "engine/core/delegate.h"
#include "engine/core/log.h"
#include "engine/core/text.h"
#include "engine/core/transform.h"

namespace Kelm::Framework::GenericEventSystem::Extensions {

void CameraShakeAction::AddActions(ActionList list) {
    list.Add(engine::Bind<&CameraShakeAction::Shake>(this));
}

void CameraShakeAction::Shake() {
    if (!m_IsActive)
        return;
    engine::Camera* camera = m_Camera.Get();
    if (camera == nullptr)
        camera = engine::Camera::Main();
    if (camera == nullptr) {
        engine::Log::Error(
            fmt::format("{0}: there is no camera to shake: none is set and there is no main "
                        "camera.",
                        engine::ToText(this)),
            this);
        return;
    }
    engine::Transform* transform = camera->GetTransform();
    // While a chain runs the camera is displaced, so its current position must not be recorded. If
    // it stood at (0, 0, 0) and is at (1, 0, 0) when the second shake begins, the start stays (0,
    // 0, 0); recording again would make the camera drift.
    if (m_Shaking->IsActive())
        m_Shaking->Kill(false);
    else
        m_CameraStartPosition = transform->Position();

    // The callbacks hold what they need by value and the owner by handle: the chain finishes
    // (and the camera gets back) even when this component is gone.
    const engine::Ref<CameraShakeAction> owner(this);
    const engine::Ref<engine::Transform> cameraTransform(transform);
    // Copied now, so changing the move-back settings during a shake affects only later shakes.
    const glm::vec3 start = *m_CameraStartPosition;
    const float moveBackDuration = m_MoveBackDuration;
    const engine::Ease moveBackEase = m_MoveBackEase;
    engine::TweenHandle shake = engine::Tween::ShakePosition(
        transform, m_ShakeDuration, m_ShakeStrength, m_ShakeVibrato, m_ShakeRandomness, true);
    shake.SetEase(m_ShakeEase)
        .SetAutoKill(true)
        .OnComplete(engine::Delegate<void()>::Callable(
            [owner, cameraTransform, start, moveBackDuration, moveBackEase] {
                MoveBack(owner, cameraTransform, start, moveBackDuration, moveBackEase);
            }));
    m_Shaking = shake;
}

void CameraShakeAction::MoveBack(const engine::Ref<CameraShakeAction>& owner,
                                 const engine::Ref<engine::Transform>& camera,
                                 const glm::vec3& start, float duration, engine::Ease ease) {
    // With the camera's transform gone there is nothing to move, and the chain ends here.
    engine::Transform* transform = camera.Get();
    if (transform == nullptr)
        return;
    engine::TweenHandle moveBack = engine::Tween::Move(transform, start, duration);
    moveBack.SetEase(ease).SetAutoKill(true).OnComplete(
        engine::Delegate<void()>::Callable([owner, moveBack] {
            CameraShakeAction* action = owner.Get();
            // Clears the handle only if it still names this move-back, so a tween stored since
            // then is not forgotten.
            if (action != nullptr && *action->m_Shaking == moveBack)
                action->m_Shaking = engine::TweenHandle();
        }));
    // Replaces the finished shake's handle, so IsShaking covers the return too and a new Shake can
    // kill it.
    if (CameraShakeAction* action = owner.Get())
        action->m_Shaking = moveBack;
}

}  // namespace Kelm::Framework::GenericEventSystem::Extensions
