#pragma once
// Tabs: a tab button switches its page in; the tab manager keeps the tab of the arriving page
// selected (selected as soon as its page starts sliding in) and the others deselected.
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/delegate.h"
#include "engine/core/object.h"
#include "engine/core/transient.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "framework/events/custom_event.h"
#include "framework/events/destroy_notice.h"
#include "framework/events/multiple_event.h"
#include "framework/ui/paging/page.h"

namespace Kelm::Framework::UI::TabManaging {

class TabButton : public engine::Behaviour, public GenericEventSystem::IMultipleEvent {
  public:
    // Authored; the button and the page must be set.
    engine::Ref<engine::Button> m_Button;
    // Page to switch (an IPage).
    engine::Ref<engine::Object> m_Page;
    // Selecting the tab activates its page's object, deselecting it deactivates that object.
    bool m_ControlActivation = true;

    // Carry the tab's own rect transform.
    GenericEventSystem::CustomEvent<engine::RectTransform*> OnSelect;
    GenericEventSystem::CustomEvent<engine::RectTransform*> OnDeselect;

    engine::Button* Button() const { return m_Button.Get(); }
    // Null when unset; InvalidCastException when it is no IPage.
    Paging::IPage* Page() const { return Paging::AsPage(m_Page.Get()); }
    // The page for the tab's own work: NullReferenceException when unset,
    // MissingReferenceException when destroyed, InvalidCastException when it is no IPage.
    Paging::IPage& CheckedPage() const { return *Paging::AsPage(m_Page.operator->()); }

    // [0] OnSelect, [1] OnDeselect.
    void AddEvents(GenericEventSystem::EventList list) override;

    void Select();
    void Deselect();

  protected:
    // Adds the click listener that switches the page in; it is never removed.
    void Awake() override;

  private:
    void SwitchInPage();
    void SetPageActive(bool active);
};

class TabButtonManager : public engine::Behaviour,
                         public GenericEventSystem::IMultipleEventHandler {
  public:
    // Authored; every entry must be set.
    std::vector<engine::Ref<TabButton>> m_Tabs;

    // [0] Initialize.
    void AddActions(GenericEventSystem::ActionList list) override;
    void AddOnDestroy(const DestroyHandler& handler) override { m_OnDestroy.Add(handler); }
    void RemoveOnDestroy(const DestroyHandler& handler) override { m_OnDestroy.Remove(handler); }

    // Switches the first tab's page in.
    void Initialize();
    // Selects tab `index`, then deselects the others in index order.
    void SelectTab(int index);

  protected:
    void Awake() override;
    // Removes every listener of each tab page's switch-in start (its own and any other), then
    // sends the destruction notice.
    void OnDestroy() override;

  private:
    GenericEventSystem::DestroyNotice m_OnDestroy;
};

}  // namespace Kelm::Framework::UI::TabManaging
