/*
 * Tracks whether a selectable is held and turns pointer clicks and PerformClick calls into one
 * guarded run of the listeners.
 */
#include "engine/ui/button.h"

#include "engine/ui/canvas.h"

namespace engine {

bool Selectable::IsInteractable() const {
    return m_Interactable && CanvasGroup::AllowsInteraction(this);
}

void Selectable::OnPointerDown(PointerEventData& /*data*/) {
    if (IsInteractable())
        m_Pressed = true;
}

// Not gated by IsInteractable, so switching that off mid-press can't leave it pressed.
void Selectable::OnPointerUp(PointerEventData& /*data*/) {
    m_Pressed = false;
}

void Selectable::OnDisable() {
    m_Pressed = false;
}

void Button::PerformClick() {
    if (!IsActiveAndEnabled() || !IsInteractable())
        return;
    m_OnClick.Invoke();
}

void Button::OnPointerClick(PointerEventData& /*data*/) {
    PerformClick();
}

}  // namespace engine
