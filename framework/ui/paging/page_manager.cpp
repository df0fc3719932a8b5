/*
 * Runs each page switch as a chain of end events. SwitchPage checks that nothing else is moving,
 * records the page in the history and hands it to SwitchPageLogic, which starts the slide in; the
 * arrival leads to SwitchOutHiddenPage, and the end of the old page's slide out to EndSwitch. A
 * listener is hooked before its slide starts and unhooked when it is called. Modals follow the
 * same pattern through ModalEndStep, but on the process-wide state behind M(), so a shown modal
 * blocks page switches in every manager.
 */
#include "framework/ui/paging/page_manager.h"

#include "engine/core/delegate.h"
#include "engine/core/scene_object.h"
#include "engine/core/static_state.h"
#include "engine/input/input.h"

namespace Kelm::Framework::UI::Paging {

namespace {

// Shared by every manager in the process.
struct ModalState {
    engine::Ref<ModalPage> shown;
    bool switching = false;
    bool switchingIn = false;
    engine::Ref<PageManager> active;
};

ModalState& M() {
    static ModalState state;
    return state;
}

const bool kResetRegistered = engine::StaticState::Register("Kelm.Framework.UI.Paging.PageManager",
                                                            [] { M() = ModalState{}; });

// The listener goes in as the plain action the delegate overload would make; made here it spares
// g++ 12 a false free-nonheap-object warning.
engine::Rc<GenericEventSystem::CustomAction<>> AsAction(const engine::Delegate<void()>& listener) {
    return engine::MakeRc<GenericEventSystem::CustomAction<>>(listener);
}

// Puts a page under a parent (keeping its world placement) and on top of its siblings.
void BringUnder(BasePage* page, engine::Transform* parent) {
    engine::Transform* transform = page->GetTransform();
    if (transform->Parent() != parent)
        transform->SetParent(parent, true);
    transform->SetAsLastSibling();
}

engine::Transform* TransformOf(const engine::Ref<engine::RectTransform>& rect) {
    engine::RectTransform* live = rect.Get();
    return live ? live->GetTransform() : nullptr;
}

}  // namespace

const PageManagerKey& PageManager::TheKey() {
    (void)kResetRegistered;
    static const PageManagerKey key;
    return key;
}

// Only the address counts: the key can be neither copied nor built outside PageManager, so a null
// or foreign pointer fails here.
bool PageManager::IsValidKey(const Key* key) {
    return key == &TheKey();
}

PageManager* PageManager::ActiveManger() {
    return M().active.Get();
}

ModalPage* PageManager::ShownModal() {
    return M().shown.Get();
}

bool PageManager::IsModalSwitching() {
    ModalState& m = M();
    // A modal destroyed mid-slide never ends its slide: its state ends with it, or no modal could
    // ever be shown again and every page switch would stay refused.
    if (m.switching && !m.shown) {
        m.switching = false;
        m.switchingIn = false;
    }
    return m.switching;
}

// A modal counts from the moment ShowModal accepts it until its slide out has ended, since the
// shown reference is set and cleared at those two points.
bool PageManager::IsSwitchAllowed() const {
    return !m_SwitchingInPage->Get() && !m_SwitchingOutPage->Get() && !ShownModal();
}

std::vector<Page*> PageManager::TrackedPages() const {
    std::vector<Page*> pages;
    for (const auto& page : m_TrackedPages.Get())
        pages.push_back(page.Get());
    return pages;
}

void PageManager::SwitchPage(Page* nextPage, bool isInstant) {
    if (!IsSwitchAllowed() || nextPage == nullptr || nextPage->Manager() != this)
        return;
    TrackSwitch(nextPage);
    SwitchPageLogic(nextPage, isInstant);
}

// Keeps the history for SwitchBackTracked, newest last. In the indirect mode, a step from a page
// to one that names it as previous replaces its entry while fewer than two are held: with [A] and
// B's previous being A, the result is [B]; if B's previous is another page, it is [A, B].
void PageManager::TrackSwitch(Page* nextPage) {
    auto& tracked = m_TrackedPages.Get();
    if (m_TrackingMode == PageTrackingMode::IndirectPagesSwitching) {
        Page* current = CurrentPage();
        if (tracked.size() < 2 && current != nullptr && current == nextPage->PreviousPage() &&
            !tracked.empty())
            tracked.pop_back();
    }
    tracked.emplace_back(nextPage);
}

void PageManager::SwitchPageLogic(Page* nextPage, bool isInstant) {
    if (nextPage == nullptr || nextPage == CurrentPage())
        return;
    M().active = this;
    engine::Transform* parent = TransformOf(m_PagesParent);
    BringUnder(nextPage, parent);
    // In place before the slide starts, so that an end event raised inside SwitchInByManager still
    // finds the page and its listener.
    m_SwitchingInPage = engine::Ref<Page>(nextPage);
    nextPage->OnSwitchInEnd().AddListener(
        AsAction(engine::Bind<&PageManager::SwitchOutHiddenPage>(this)));
    nextPage->SwitchInByManager(TheKey(), parent, isInstant);
}

// Until this runs, CurrentPage is still the covered page. With A current and B arriving, B becomes
// current and A the page sliding out, so IsSwitchAllowed stays false until EndSwitch; with no old
// page the switch is over here.
void PageManager::SwitchOutHiddenPage() {
    Page* arriving = SwitchingInPage();
    if (arriving != nullptr)
        arriving->OnSwitchInEnd().RemoveListener(
            AsAction(engine::Bind<&PageManager::SwitchOutHiddenPage>(this)));
    Page* old = CurrentPage();
    m_CurrentPage = engine::Ref<Page>(arriving);
    m_SwitchingInPage = engine::Ref<Page>();
    if (old == nullptr)
        return;
    m_SwitchingOutPage = engine::Ref<Page>(old);
    old->OnSwitchOutEnd().AddListener(AsAction(engine::Bind<&PageManager::EndSwitch>(this)));
    old->SwitchOutByManager(TheKey());
}

void PageManager::EndSwitch() {
    if (Page* out = SwitchingOutPage()) {
        out->OnSwitchOutEnd().RemoveListener(AsAction(engine::Bind<&PageManager::EndSwitch>(this)));
        m_SwitchingOutPage = engine::Ref<Page>();
    }
}

void PageManager::SwitchBackDirect() {
    Page* current = CurrentPage();
    if (!IsSwitchAllowed() || current == nullptr)
        return;
    Page* previous = current->PreviousPage();
    // Going from B back to A leaves [A] in the indirect mode; the other mode appends, so [A, B]
    // becomes [A, B, A]. Without a previous page the history is untouched and SwitchPageLogic
    // returns at once.
    if (previous != nullptr) {
        if (m_TrackingMode == PageTrackingMode::IndirectPagesSwitching)
            m_TrackedPages->clear();
        m_TrackedPages->emplace_back(previous);
    }
    SwitchPageLogic(previous, false);
}

void PageManager::SwitchBackTracked(bool isInstant) {
    if (!IsSwitchAllowed())
        return;
    auto& tracked = m_TrackedPages.Get();
    if (tracked.size() < 2)
        return;
    // The last entry stands for the page now shown: [A, B, C] becomes [A, B] and B is switched in,
    // its entry staying as the current one. That is why fewer than two entries mean there is
    // nothing to return to.
    tracked.pop_back();
    SwitchPageLogic(tracked.back().Get(), isInstant);
}

void PageManager::SwitchOutCurrent() {
    Page* current = CurrentPage();
    if (!IsSwitchAllowed() || current == nullptr)
        return;
    current->SwitchOut();
}

void PageManager::SwitchStartPage() {
    if (!m_StartPage || CurrentPage() != nullptr)
        return;
    IPage* start = AsPage(m_StartPage.Get());
    if (m_InstantStartPage)
        start->InstantSwitchIn();
    else
        start->SwitchIn();
}

void PageManager::Start() {
    if (m_SwitchOnStart)
        SwitchStartPage();
}

void PageManager::Update() {
    // Only the manager that last began a switch reacts, so one key press does not move several
    // managers back.
    if (ActiveManger() == this && engine::Input::GetKeyDown(engine::Input::BackKey))
        SwitchBackDirect();
}

// Forgets the pages without stopping their slides; the listeners come off so that a slide ending
// later does not call into this manager.
void PageManager::OnDisable() {
    m_TrackedPages->clear();
    m_CurrentPage = engine::Ref<Page>();
    if (Page* out = SwitchingOutPage())
        out->OnSwitchOutEnd().RemoveListener(AsAction(engine::Bind<&PageManager::EndSwitch>(this)));
    m_SwitchingOutPage = engine::Ref<Page>();
    if (Page* in = SwitchingInPage())
        in->OnSwitchInEnd().RemoveListener(
            AsAction(engine::Bind<&PageManager::SwitchOutHiddenPage>(this)));
    m_SwitchingInPage = engine::Ref<Page>();
}

// ---- modal pages ----

void PageManager::ShowModal(ModalPage* modal, bool isInstant) {
    ModalState& m = M();
    PageManager* active = ActiveManger();
    if (IsModalSwitching() || modal == nullptr || m.shown || active == nullptr)
        return;
    m.shown = modal;
    engine::Transform* parent = TransformOf(active->m_ModalPagesParent);
    BringUnder(modal, parent);
    // Tells ModalEndStep which direction is ending and which event to unhook, so it is set before
    // the slide can end.
    m.switchingIn = true;
    modal->OnSwitchInEnd().AddListener(AsAction(engine::BindStatic<&PageManager::ModalEndStep>()));
    m.switching = true;
    modal->SwitchInByManager(TheKey(), parent, isInstant);
}

void PageManager::HideModal(ModalPage* modal) {
    ModalState& m = M();
    if (IsModalSwitching() || !m.shown || modal != m.shown.Get())
        return;
    m.switchingIn = false;
    modal->OnSwitchOutEnd().AddListener(AsAction(engine::BindStatic<&PageManager::ModalEndStep>()));
    m.switching = true;
    modal->SwitchOutByManager(TheKey());
}

// One handler for both directions. After a slide in the modal stays recorded as shown; after a
// slide out the record is cleared, which lets managers switch pages again.
void PageManager::ModalEndStep() {
    ModalState& m = M();
    m.switching = false;
    ModalPage* modal = m.shown.Get();
    if (m.switchingIn) {
        if (modal != nullptr)
            modal->OnSwitchInEnd().RemoveListener(
                AsAction(engine::BindStatic<&PageManager::ModalEndStep>()));
        return;
    }
    if (modal != nullptr)
        modal->OnSwitchOutEnd().RemoveListener(
            AsAction(engine::BindStatic<&PageManager::ModalEndStep>()));
    m.shown = nullptr;
}

// ---- PageSwitcher ----

void PageSwitcher::Switch() {
    if (auto* page = dynamic_cast<IPage*>(toSwitch.Get()))
        page->SwitchIn();
}

void PageSwitcher::SwitchOutCurrent() {
    // The manager wins when both references are set; the page is told directly only without one.
    if (PageManager* manager = m_Manager.Get())
        manager->SwitchOutCurrent();
    else if (auto* page = dynamic_cast<IPage*>(toSwitch.Get()))
        page->SwitchOut();
}

void PageSwitcher::SwitchBackTracked() {
    if (PageManager* manager = m_Manager.Get())
        manager->SwitchBackTracked(false);
}

}  // namespace Kelm::Framework::UI::Paging
