/*
 * Ties tab buttons to their pages through the page's own switch-in event. A click only asks the
 * page to switch in; when that page reports its start, the manager selects the matching tab and
 * deselects the others. So a page switched in by other code updates the tabs too.
 */
#include "framework/ui/tab_managing/tab_button.h"

#include "engine/core/scene_object.h"

namespace Kelm::Framework::UI::TabManaging {

void TabButton::AddEvents(GenericEventSystem::EventList list) {
    list.Add(&OnSelect);
    list.Add(&OnDeselect);
}

void TabButton::Awake() {
    m_Button->OnClick().AddListener(engine::Bind<&TabButton::SwitchInPage>(this));
}

void TabButton::SwitchInPage() {
    CheckedPage().SwitchIn();
}

void TabButton::SetPageActive(bool active) {
    if (!m_ControlActivation)
        return;
    Paging::BasePage* page = CheckedPage().GetPage();
    if (page != nullptr)
        page->GetSceneObject()->SetActive(active);
}

void TabButton::Select() {
    OnSelect.Invoke(engine::RectTransform::Of(this));
    SetPageActive(true);
}

void TabButton::Deselect() {
    OnDeselect.Invoke(engine::RectTransform::Of(this));
    SetPageActive(false);
}

void TabButtonManager::AddActions(GenericEventSystem::ActionList list) {
    list.Add(engine::Bind<&TabButtonManager::Initialize>(this));
}

void TabButtonManager::Awake() {
    // Each listener keeps its tab's position by value, so m_Tabs must keep its order after this.
    for (size_t i = 0; i < m_Tabs.size(); ++i) {
        const int index = static_cast<int>(i);
        // Removed all at once on destruction, so the listener needs no identity of its own.
        m_Tabs[i]->CheckedPage().OnSwitchInStart().AddListener(
            engine::Delegate<void()>::Callable([this, index] { SelectTab(index); }));
    }
}

// With three tabs, index 1 selects tab 1, then deselects 0 and 2, raising OnDeselect even on tabs
// that were not selected.
void TabButtonManager::SelectTab(int index) {
    const auto selected = static_cast<size_t>(index);
    m_Tabs.at(selected)->Select();
    for (size_t i = 0; i < m_Tabs.size(); ++i)
        if (i != selected)
            m_Tabs[i]->Deselect();
}

void TabButtonManager::Initialize() {
    if (!m_Tabs.empty())
        m_Tabs.front()->CheckedPage().SwitchIn();
}

void TabButtonManager::OnDestroy() {
    // The listeners capture this manager, so they must go before it does; tabs already destroyed
    // read null and are skipped.
    for (const auto& tab : m_Tabs) {
        TabButton* live = tab.Get();
        if (live == nullptr)
            continue;
        if (Paging::IPage* page = live->Page())
            page->OnSwitchInStart().RemoveAllListeners();
    }
    m_OnDestroy.Fire(this);
}

}  // namespace Kelm::Framework::UI::TabManaging
