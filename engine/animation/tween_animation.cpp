/*
 * Turns authored component settings into running tweens. Awake asks the subclass for a tween
 * through CreateTween, applies the shared settings to it and keeps the handle, which OnDestroy
 * uses to kill it. Transform and path tweens write their values themselves, while fades and colour
 * changes run a plain float tween whose steps come back to this component.
 */
#include "engine/animation/tween_animation.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/ui/ui_elements.h"

namespace engine {

void TweenAnimationBase::Awake() {
    TweenHandle tween = CreateTween();
    if (!tween.IsActive())
        return;
    tween.SetEase(m_Ease)
        .SetDelay(m_Delay)
        .SetLoops(m_Loops, m_LoopType)
        .SetAutoKill(m_AutoKill)
        .SetRealTime(m_IgnoreTimeScale);
    // A new tween is already playing, so it is paused here, before the tween pass can move it.
    if (!m_AutoPlay)
        tween.Pause();
    m_Tween = tween;
}

void TweenAnimationBase::OnDestroy() {
    // Killed without completing, so the property stays at the value last shown.
    TweenHandle tween = *m_Tween;
    tween.Kill();
}

TweenHandle TweenAnimation::CreateTween() {
    switch (m_AnimationType) {
        case TweenAnimationType::Move:
        case TweenAnimationType::LocalMove:
        case TweenAnimationType::Scale: {
            Component* target = m_Target ? m_Target.Get() : GetTransform();
            auto* transform = dynamic_cast<Transform*>(target);
            // A target of another type ends at the shared error log below the switch.
            if (transform == nullptr)
                break;
            if (m_AnimationType == TweenAnimationType::Move)
                return Tween::Move(transform, m_EndValue, m_Duration);
            if (m_AnimationType == TweenAnimationType::LocalMove)
                return Tween::LocalMove(transform, m_EndValue, m_Duration);
            return Tween::Scale(transform, m_EndValue, m_Duration);
        }
        case TweenAnimationType::Fade:
        case TweenAnimationType::Color: {
            Graphic* graphic =
                m_Target ? dynamic_cast<Graphic*>(m_Target.Get()) : GetComponent<Graphic>();
            if (graphic == nullptr) {
                if (!m_Target) {
                    Log::Error(
                        "The tween animation has no target and its object has no "
                        "graphic to fade or colour; no tween is made.",
                        this);
                    return TweenHandle();
                }
                break;
            }
            // Kept apart from the authored target: a copy of this component drives its own
            // object's graphic, not this one's.
            m_Graphic = Ref<Component>(graphic);
            // Read at creation, not after the delay as transform tweens do, so colour changes made
            // during the delay don't move the start.
            m_StartColor = graphic->GetColor();
            if (m_AnimationType == TweenAnimationType::Fade)
                return Tween::To(graphic->GetColor().a, m_EndAlpha, m_Duration,
                                 Bind<&TweenAnimation::SetAlpha>(this))
                    .SetTarget(graphic);
            return Tween::To(0, 1, m_Duration, Bind<&TweenAnimation::SetColorStep>(this))
                .SetTarget(graphic);
        }
    }
    Log::Error("The tween animation's target does not fit its animation type; no tween is made.",
               this);
    return TweenHandle();
}

void TweenAnimation::SetAlpha(float alpha) {
    if (auto* graphic = dynamic_cast<Graphic*>(m_Graphic->Get())) {
        // Starts from the current colour, so changes others make to red, green and blue during a
        // fade survive.
        Color color = graphic->GetColor();
        color.a = alpha;
        graphic->SetColor(color);
    }
}

void TweenAnimation::SetColorStep(float t) {
    if (auto* graphic = dynamic_cast<Graphic*>(m_Graphic->Get())) {
        const Color& a = *m_StartColor;
        const Color& b = m_EndColor;
        // All four channels are written from the stored start: red from 0.2 to 1 at t 0.5 gives
        // 0.6.
        graphic->SetColor({a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                           a.a + (b.a - a.a) * t});
    }
}

TweenHandle PathAnimation::CreateTween() {
    // The base class keeps only the plain handle, so the path is kept here for Path(); both refer
    // to one tween.
    m_Path = PathTween::Make(GetTransform(), m_Waypoints, m_Duration, m_PathType);
    return *m_Path;
}

}  // namespace engine
