#pragma once
// The base of UI elements that are shown and hidden as a whole.
#include "engine/core/behaviour.h"
#include "engine/ui/rect_transform.h"

namespace Kelm::Framework::UI {

class UIComponent : public engine::Behaviour {
  public:
    // The object is active in the hierarchy.
    virtual bool IsActivated() const;
    virtual void UpdateUI() {}
    // The rect of its rect transform; without one, an empty rect at its world x and y.
    virtual engine::Rect GetRect() const;
    virtual void Activate();
    virtual void Deactivate();

  protected:
    UIComponent() = default;
    UIComponent(const UIComponent&) = default;
};

}  // namespace Kelm::Framework::UI
