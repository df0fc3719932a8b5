#pragma once
// The page manager: one current page, a new page slides in on top and only after its arrival
// does the page it covers slide out. It keeps a history for going back, goes back directly to a
// page's authored previous page (also on the back key), and shows at most one modal page at a
// time above all managers (state shared by every manager in the process).
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/transient.h"
#include "engine/ui/rect_transform.h"
#include "framework/ui/paging/page.h"

namespace Kelm::Framework::UI::Paging {

// The managers' key: one instance, kept by the manager class; pages move only when given it.
class PageManagerKey {
  public:
    PageManagerKey(const PageManagerKey&) = delete;
    PageManagerKey& operator=(const PageManagerKey&) = delete;

  private:
    friend class PageManager;
    PageManagerKey() = default;
};

enum class PageTrackingMode { AllSwitchings = 0, IndirectPagesSwitching = 1 };

class PageManager : public engine::Behaviour {
  public:
    using Key = PageManagerKey;

    // Authored.
    engine::Ref<engine::RectTransform> m_PagesParent;
    engine::Ref<engine::RectTransform> m_ModalPagesParent;
    engine::Ref<engine::Object> m_StartPage;  // an IPage
    // Switch the start page on start of game.
    bool m_SwitchOnStart = false;
    PageTrackingMode m_TrackingMode = PageTrackingMode::AllSwitchings;
    // If true, instantly set the position of the start page on start. Otherwise, move start page
    // as on start.
    bool m_InstantStartPage = false;

    engine::RectTransform* PagesParent() const { return m_PagesParent.Get(); }

    // No page sliding in or out and no modal page shown.
    bool IsSwitchAllowed() const;
    // Records the switch in the history, then switches; only when allowed and the page is this
    // manager's.
    void SwitchPage(Page* nextPage, bool isInstant);
    void SwitchOutCurrent();
    void SwitchBackDirect();
    void SwitchBackTracked(bool isInstant);
    void SwitchStartPage();

    Page* CurrentPage() const { return m_CurrentPage->Get(); }
    Page* SwitchingInPage() const { return m_SwitchingInPage->Get(); }
    Page* SwitchingOutPage() const { return m_SwitchingOutPage->Get(); }
    // The history, oldest first (live pages; a destroyed one reads null).
    std::vector<Page*> TrackedPages() const;

    // Refused while a modal slide runs, for none, while a modal is shown and without an active
    // manager.
    static void ShowModal(ModalPage* modal, bool isInstant);
    // Refused while a modal slide runs, with no modal shown, or for another modal.
    static void HideModal(ModalPage* modal);
    static ModalPage* ShownModal();
    // The manager that last started a page switch, or null.
    static PageManager* ActiveManger();
    static bool IsValidKey(const Key* key);

  protected:
    void Start() override;
    void Update() override;
    void OnDisable() override;

  private:
    friend class BasePage;
    static const Key& TheKey();

    void TrackSwitch(Page* nextPage);
    void SwitchPageLogic(Page* nextPage, bool isInstant);
    void SwitchOutHiddenPage();
    void EndSwitch();
    static void ModalEndStep();
    // A modal slide runs: set by a show or hide, over at its end or when the modal is gone.
    static bool IsModalSwitching();

    engine::Transient<std::vector<engine::Ref<Page>>> m_TrackedPages;
    engine::Transient<engine::Ref<Page>> m_CurrentPage;
    engine::Transient<engine::Ref<Page>> m_SwitchingInPage;
    engine::Transient<engine::Ref<Page>> m_SwitchingOutPage;
};

// For buttons bound in authored data.
class PageSwitcher : public engine::Behaviour {
  public:
    // Set this if wanna tell the page to switch in or switch out. (An IPage; anything else is
    // ignored.)
    engine::Ref<engine::Object> toSwitch;
    // Set this if wanna tell the manager to switch out it's current page.
    engine::Ref<PageManager> m_Manager;

    void Switch();
    void SwitchOutCurrent();
    void SwitchBackTracked();
};

}  // namespace Kelm::Framework::UI::Paging
