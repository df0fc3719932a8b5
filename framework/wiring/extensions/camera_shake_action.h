#pragma once
// Shaking a camera from wiring: a position shake, then a move back to where the camera stood
// before the first shake of a chain.
#include <glm/glm.hpp>

#include "engine/animation/tween.h"
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/transient.h"
#include "engine/render/camera.h"
#include "framework/events/destroy_notice.h"
#include "framework/events/multiple_event.h"

namespace Kelm::Framework::GenericEventSystem::Extensions {

// [0] Shake. A shake during a shake or its move-back ends that one where it is, without
// completing it, and starts anew; the camera then returns to the position it had before the
// first one. Once started, a shake and its move-back run to their end even if this component
// goes away.
class CameraShakeAction : public engine::Behaviour, public IMultipleEventHandler {
  public:
    void AddActions(ActionList list) override;
    void AddOnDestroy(const DestroyHandler& handler) override { m_OnDestroy.Add(handler); }
    void RemoveOnDestroy(const DestroyHandler& handler) override { m_OnDestroy.Remove(handler); }

    // Nothing while m_IsActive is clear; without a camera (none set and no main camera) an
    // error is logged.
    void Shake();

    // Whether a shake or its move-back is running.
    bool IsShaking() const { return m_Shaking->IsActive(); }

    // If not set, it uses the main camera.
    engine::Ref<engine::Camera> m_Camera;
    bool m_IsActive = true;
    // Duration of camera shake in seconds.
    float m_ShakeDuration = 1;
    engine::Ease m_ShakeEase = engine::Ease::OutQuad;
    // Strength of camera shake in world units.
    glm::vec3 m_ShakeStrength{3, 3, 3};
    // Indicates how much will the shake vibrate (1 to 50).
    int m_ShakeVibrato = 10;
    // 0 to 180; 0 shakes along a single direction.
    float m_ShakeRandomness = 90;
    // Duration of moving back camera to its start position after shake.
    float m_MoveBackDuration = 0.3f;
    // Ease of moving back camera to its start position after shake.
    engine::Ease m_MoveBackEase = engine::Ease::InOutQuad;

  protected:
    void OnDestroy() override { m_OnDestroy.Fire(this); }

  private:
    static void MoveBack(const engine::Ref<CameraShakeAction>& owner,
                         const engine::Ref<engine::Transform>& camera, const glm::vec3& start,
                         float duration, engine::Ease ease);

    // The running shake or move-back. Handles carry the tween's generation, so once the tween
    // ended (or was dropped with its camera) this one reads inactive and commands nothing, even
    // after its slot holds another tween.
    engine::Transient<engine::TweenHandle> m_Shaking;
    // Where the camera stood before the first shake of a chain.
    engine::Transient<glm::vec3> m_CameraStartPosition;
    DestroyNotice m_OnDestroy;
};

}  // namespace Kelm::Framework::GenericEventSystem::Extensions
