/*
 * Moves pages in and out and passes requests for a switch to whoever may carry it out. SwitchIn
 * and SwitchOut on a page do not move it: they ask its manager, or for a modal page the static
 * modal functions of PageManager. The slide itself is done by SwitchInByManager and
 * SwitchOutByManager, which need a valid manager key and raise the start and end events. A
 * distinctive page sits in front of a linked page, handing commands down to it and repeating its
 * events, once Awake has made the link.
 */
#include "framework/ui/paging/page.h"

#include <fmt/format.h>

#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "framework/ui/paging/page_manager.h"

namespace Kelm::Framework::UI::Paging {

IPage* AsPage(engine::Object* object) {
    if (object == nullptr)
        return nullptr;
    // IPage does not derive from the engine's object type, so the cast has to be made at run time.
    // Null was returned above, so a null here can only mean a wrong type.
    auto* page = dynamic_cast<IPage*>(object);
    if (page == nullptr)
        throw engine::InvalidCastException("Specified cast is not valid.");
    return page;
}

// ---- BasePage ----

void BasePage::AddEvents(GenericEventSystem::EventList list) {
    list.Add(&m_OnSwitchInStart);
    list.Add(&m_OnSwitchInEnd);
    list.Add(&m_OnSwitchOutStart);
    list.Add(&m_OnSwitchOutEnd);
}

void BasePage::Awake() {
    // Linked before the callbacks run, so they can already reach this page through its distinctive
    // page. If the link is refused, the page still initializes.
    if (DistinctivePage* distinctive = m_DistinctiveID.Get())
        distinctive->LinkPage(this);
    // Set before the callbacks run: one that registers another callback gets it called at once,
    // instead of adding it to a list that has already been taken.
    m_IsInitialized = true;
    std::vector<engine::Delegate<void()>> waiting;
    // Taking the list out lets a callback add or remove entries without disturbing the loop.
    waiting.swap(m_OnAfterInitialize.Get());
    for (const auto& callback : waiting)
        callback();
}

void BasePage::AddOnAfterInitialize(const engine::Delegate<void()>& callback) {
    if (m_IsInitialized.Get()) {
        m_OnAfterInitialize->clear();
        if (callback)
            callback();
        return;
    }
    m_OnAfterInitialize->push_back(callback);
}

void BasePage::RemoveOnAfterInitialize(const engine::Delegate<void()>& callback) {
    auto& list = m_OnAfterInitialize.Get();
    // Searches from the end and removes one entry per call: after adding A, B, A, one removal of A
    // leaves A, B. An unknown callback changes nothing.
    for (size_t i = list.size(); i-- > 0;) {
        if (list[i] == callback) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

void BasePage::SwitchInByManager(const PageManagerKey& key, engine::Transform* parent,
                                 bool isInstant) {
    if (!PageManager::IsValidKey(&key))
        return;
    engine::Transform* transform = GetTransform();
    // Both events are raised here in the usual order, so listeners see the same sequence as with a
    // slide, but before this call returns.
    if (isInstant) {
        transform->SetLocalPosition(glm::vec3(0.0f));
        m_OnSwitchInStart.Invoke();
        m_OnSwitchInEnd.Invoke();
        return;
    }
    glm::vec2 start = m_SwitchInStartPosition;
    // The slide runs in local coordinates, so the page's world position is converted first. Under
    // an unrotated, unscaled parent at (100, 0), a page at (400, 0) starts from (300, 0). Without
    // a parent the authored start point is used.
    if (m_CurrentAsSwitchInStart && parent != nullptr) {
        const glm::vec3 local = parent->InverseTransformPoint(transform->Position());
        start = {local.x, local.y};
    }
    transform->SetLocalPosition({start.x, start.y, 0.0f});
    engine::TweenHandle slide =
        engine::Tween::LocalMove(transform, glm::vec3(0.0f), switchInDuration);
    if (switchInEase)
        slide.SetEase(*switchInEase);
    slide.SetAutoKill(true).OnComplete(engine::Bind<&BasePage::RaiseSwitchInEnd>(this));
    // Raised before Play, so start listeners run before the slide is set going.
    m_OnSwitchInStart.Invoke();
    slide.Play();
}

void BasePage::SwitchOutByManager(const PageManagerKey& key) {
    if (!PageManager::IsValidKey(&key))
        return;
    engine::Transform* transform = GetTransform();
    // The page is put at the centre first, so it leaves from there wherever it stood.
    transform->SetLocalPosition(glm::vec3(0.0f));
    engine::TweenHandle slide = engine::Tween::LocalMove(
        transform, {m_SwitchOutEndPosition.x, m_SwitchOutEndPosition.y, 0.0f}, switchOutDuration);
    if (switchOutEase)
        slide.SetEase(*switchOutEase);
    slide.SetAutoKill(true).OnComplete(engine::Bind<&BasePage::RaiseSwitchOutEnd>(this));
    m_OnSwitchOutStart.Invoke();
    slide.Play();
}

// ---- Page ----

PageManager* Page::Manager() const {
    return m_Manager.Get();
}

// The reference may name a distinctive page, so GetPage first resolves it to the page behind it. A
// modal page or an unlinked distinctive page gives null.
Page* Page::PreviousPage() const {
    IPage* previous = AsPage(m_PreviousPage.Get());
    return previous ? dynamic_cast<Page*>(previous->GetPage()) : nullptr;
}

bool Page::IsSwitchAllowed() const {
    const PageManager* manager = m_Manager.Get();
    return manager != nullptr && manager->IsSwitchAllowed();
}

void Page::SwitchIn() {
    if (PageManager* manager = m_Manager.Get())
        manager->SwitchPage(this, false);
}

void Page::InstantSwitchIn() {
    if (PageManager* manager = m_Manager.Get())
        manager->SwitchPage(this, true);
}

// Does not name this page: the manager is asked to go back from wherever it is.
void Page::SwitchOut() {
    if (PageManager* manager = m_Manager.Get())
        manager->SwitchBackDirect();
}

// ---- ModalPage ----

bool ModalPage::IsSwitchAllowed() const {
    // A modal page holds no manager of its own, so the one active at the time of the call decides.
    const PageManager* manager = PageManager::ActiveManger();
    return manager != nullptr && manager->IsSwitchAllowed();
}

void ModalPage::SwitchIn() {
    PageManager::ShowModal(this, false);
}

void ModalPage::InstantSwitchIn() {
    PageManager::ShowModal(this, true);
}

void ModalPage::SwitchOut() {
    PageManager::HideModal(this);
}

// ---- DistinctivePage ----

void DistinctivePage::AddEvents(GenericEventSystem::EventList list) {
    list.Add(&m_OnSwitchInStart);
    list.Add(&m_OnSwitchInEnd);
    list.Add(&m_OnSwitchOutStart);
    list.Add(&m_OnSwitchOutEnd);
}

bool DistinctivePage::IsSwitchAllowed() const {
    const BasePage* page = m_LinkedPage.Get();
    return page != nullptr && page->IsSwitchAllowed();
}

// The linked page's own override chooses the route, through its manager or as a modal. Without a
// live link the command does nothing.
void DistinctivePage::SwitchIn() {
    if (BasePage* page = m_LinkedPage.Get())
        page->SwitchIn();
}

void DistinctivePage::InstantSwitchIn() {
    if (BasePage* page = m_LinkedPage.Get())
        page->InstantSwitchIn();
}

void DistinctivePage::SwitchOut() {
    if (BasePage* page = m_LinkedPage.Get())
        page->SwitchOut();
}

bool DistinctivePage::LinkPage(BasePage* page) {
    if (page == nullptr) {
        // A destroyed page reads as null and has no listeners left to remove; the link is cleared
        // either way.
        if (BasePage* linked = m_LinkedPage.Get()) {
            linked->OnSwitchInStart().RemoveListener(
                engine::Bind<&DistinctivePage::ForwardInStart>(this));
            linked->OnSwitchInEnd().RemoveListener(
                engine::Bind<&DistinctivePage::ForwardInEnd>(this));
            linked->OnSwitchOutStart().RemoveListener(
                engine::Bind<&DistinctivePage::ForwardOutStart>(this));
            linked->OnSwitchOutEnd().RemoveListener(
                engine::Bind<&DistinctivePage::ForwardOutEnd>(this));
        }
        m_LinkedPage = nullptr;
        return true;
    }
    // This also refuses the page that is already linked, which keeps the forwarders from being
    // added twice and each event from being repeated twice. To change pages, unlink with null
    // first.
    if (BasePage* linked = m_LinkedPage.Get()) {
        engine::Log::Warning(
            fmt::format("{0}: Another page ({1}) is already linked to this distictive page. Check "
                        "other pages linking or choose another distictive page.",
                        Name(), linked->Name()),
            this);
        return false;
    }
    m_LinkedPage = page;
    page->OnSwitchInStart().AddListener(engine::Bind<&DistinctivePage::ForwardInStart>(this));
    page->OnSwitchInEnd().AddListener(engine::Bind<&DistinctivePage::ForwardInEnd>(this));
    page->OnSwitchOutStart().AddListener(engine::Bind<&DistinctivePage::ForwardOutStart>(this));
    page->OnSwitchOutEnd().AddListener(engine::Bind<&DistinctivePage::ForwardOutEnd>(this));
    return true;
}

}  // namespace Kelm::Framework::UI::Paging
