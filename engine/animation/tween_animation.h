#pragma once
// Tween animation components: an authored tween of one property of one target (a move, local
// move or scale of a transform, a fade or colour change of a graphic), or a move along a path of
// waypoints. Each makes its tween when it is created (Awake) and owns it: with auto-play off the
// tween starts paused, and it is killed when the component is destroyed. Commands go through
// Tween() (a TweenHandle); a killed tween leaves the component without one (an inactive handle).
#include <vector>

#include <glm/glm.hpp>

#include "engine/animation/path_tween.h"
#include "engine/animation/tween.h"
#include "engine/core/behaviour.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transient.h"
#include "engine/math/color.h"

namespace engine {

// The tween settings both components share.
class TweenAnimationBase : public Behaviour {
  public:
    float m_Duration = 1;
    float m_Delay = 0;
    Ease m_Ease = kDefaultEase;
    int m_Loops = 1;
    LoopType m_LoopType = LoopType::Restart;
    bool m_AutoKill = true;
    bool m_AutoPlay = true;
    bool m_IgnoreTimeScale = false;

    // The tween; inactive before creation and once it was killed.
    const TweenHandle& Tween() const { return *m_Tween; }
    bool HasTween() const { return m_Tween->IsActive(); }

  protected:
    TweenAnimationBase() = default;
    virtual TweenHandle CreateTween() = 0;
    void Awake() override;
    void OnDestroy() override;

    Transient<TweenHandle> m_Tween;
};

enum class TweenAnimationType { Move, LocalMove, Scale, Fade, Color };

class TweenAnimation : public TweenAnimationBase {
  public:
    TweenAnimationType m_AnimationType = TweenAnimationType::Move;
    // A transform (moves and scales) or a graphic (fade and colour); when unset, the own object's
    // transform or its first graphic.
    Ref<Component> m_Target;
    glm::vec3 m_EndValue{0.0f};
    float m_EndAlpha = 0;
    Color m_EndColor = Color::White();

    TweenAnimationType AnimationType() const { return m_AnimationType; }

  protected:
    TweenHandle CreateTween() override;

  private:
    void SetAlpha(float alpha);
    void SetColorStep(float t);
    Transient<Ref<Component>> m_Graphic;  // the graphic a fade or colour change drives
    Transient<Color> m_StartColor;
};

class PathAnimation : public TweenAnimationBase {
  public:
    std::vector<glm::vec3> m_Waypoints;
    PathType m_PathType = PathType::Linear;

    // The path tween (with its path); inactive like Tween().
    const PathTween& Path() const { return *m_Path; }

  protected:
    TweenHandle CreateTween() override;

  private:
    Transient<PathTween> m_Path;
};

}  // namespace engine
