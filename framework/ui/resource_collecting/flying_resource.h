#pragma once
// A flying resource icon: pops in after a random delay and flies to its meter, on real time (a
// paused game does not stop it), then destroys itself and reports its arrival.
#include "engine/animation/tween.h"
#include "engine/core/behaviour.h"
#include "engine/core/delegate.h"

namespace Kelm::Framework::UI::ResourceCollecting {

class FlyingResource : public engine::Behaviour {
  public:
    // Authored.
    float m_ScaleDuration = 0.5f;
    engine::Ease m_ScaleEase = engine::Ease::Linear;
    float m_MoveDuration = 1.0f;
    engine::Ease m_MoveEase = engine::Ease::Linear;
    float m_MaxStartDelay = 2.0f;

    // Flies to where `target` is now; `onReachMeter` (may be absent) runs after the icon's
    // object was asked to be destroyed.
    void StartMovement(engine::Transform* target, const engine::Delegate<void()>& onReachMeter);
};

}  // namespace Kelm::Framework::UI::ResourceCollecting
