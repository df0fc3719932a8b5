#pragma once
// Selectables and buttons. A button clicks when the pointer is pressed and released over it
// (engine/ui/event_system.h) while it is active, enabled and interactable; PerformClick does the
// same from code. Its click listeners are a UIEvent: authored calls, then run-time listeners.
#include "engine/core/behaviour.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_elements.h"
#include "engine/ui/ui_event.h"

namespace engine {

// Something the pointer can press.
class Selectable : public Behaviour, public IPointerDownHandler, public IPointerUpHandler {
  public:
    // Authored.
    bool m_Interactable = true;
    Ref<Graphic> m_TargetGraphic;  // what a renderer tints by state

    Selectable() = default;
    Selectable(const Selectable&) = default;

    bool Interactable() const { return m_Interactable; }
    void SetInteractable(bool value) { m_Interactable = value; }
    // Its own switch and every canvas group above it.
    bool IsInteractable() const;
    // The pointer went down on it and has not come up (nor been taken by a drag).
    bool IsPressed() const { return m_Pressed; }

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;

  protected:
    void OnDisable() override;

  private:
    Transient<bool> m_Pressed;
};

class Button : public Selectable, public IPointerClickHandler {
  public:
    using ClickEvent = UIEvent<void()>;

    Button() = default;
    Button(const Button&) = default;

    ClickEvent& OnClick() { return m_OnClick; }
    const ClickEvent& OnClick() const { return m_OnClick; }

    // A click as the pointer makes it: calls the listeners when the button is active, enabled
    // and interactable; otherwise nothing.
    void PerformClick();

    void OnPointerClick(PointerEventData& data) override;

  private:
    ClickEvent m_OnClick;  // authored calls are copied with the button
};

}  // namespace engine
