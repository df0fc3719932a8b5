/*
 * Drives a PageManager through whole page switches and checks where the pages stand, which one is
 * current and what the history holds. A test makes its pages first and then calls Start, which
 * names the start page and activates the manager; later requests come from pages, a PageSwitcher,
 * the back key or the manager. A switch brings the new page in and then takes the old one out, and
 * requests made during either half are refused, so tests run Settle between switches. Modal pages
 * are tracked through static functions of PageManager and block page requests while one is shown.
 */
#include "framework/ui/paging/page_manager.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/data_asset.h"
#include "engine/input/input.h"
#include "tests/framework/ui/ui_framework_test_support.h"

namespace ui_test {
namespace {

using namespace Kelm::Framework::UI::Paging;

// A manager over a full-screen pages parent; pages slide in from the right (1080, 0) and out to
// the left (-1080, 0) in one second; frames are a tenth of a second.
class PageTest : public UITest {
  protected:
    void SetUp() override {
        UITest::SetUp();
        m_Parent = MakeRect("Pages", m_Canvas, {0, 0}, {0, 0});
        m_Parent->Stretch();
        m_ModalParent = MakeRect("Modals", m_Canvas, {0, 0}, {0, 0});
        m_ModalParent->Stretch();
        auto* object = engine::SceneObject::Create("Manager");
        // Inactive until Start has filled in the start page fields, so the manager does not come
        // alive half configured.
        object->SetActive(false);
        m_Manager = object->AddComponent<PageManager>();
        m_Manager->m_PagesParent = m_Parent;
        m_Manager->m_ModalPagesParent = m_ModalParent;
    }
    template <class P = Page>
    P* MakePage(const std::string& name, engine::Component* parent = nullptr) {
        engine::RectTransform* rect = MakeRect(
            name, parent ? parent : static_cast<engine::Component*>(m_Parent), {0, 0}, {0, 0});
        rect->Stretch();
        // 2000 is neither end of a slide, so X tells an untouched page from one that is in (0) or
        // out (-1080).
        rect->GetTransform()->SetLocalPosition({2000, 0, 0});  // off screen until switched in
        auto* page = rect->GetSceneObject()->AddComponent<P>();
        page->m_SwitchInStartPosition = {1080, 0};
        page->m_SwitchOutEndPosition = {-1080, 0};
        // Compares the exact type: a modal gets no manager here, and neither would a class derived
        // from Page.
        if constexpr (std::is_same_v<P, Page>)
            page->m_Manager = m_Manager;
        return page;
    }
    // Call it after the pages are made. The fields must be set before the activation, and the
    // frame lets the manager switch to the start page.
    void Start(Page* start, bool instant = true) {
        m_Manager->m_StartPage = start;
        m_Manager->m_SwitchOnStart = true;
        m_Manager->m_InstantStartPage = instant;
        m_Manager->GetSceneObject()->SetActive(true);
        Frames(1);
    }
    static float X(const BasePage* page) { return page->GetTransform()->LocalPosition().x; }
    // Runs a whole switch: one second in, one second out.
    static void Settle() { Frames(21); }
    // The key is held for one frame so that the manager sees it, then released so that a later
    // call counts as a new press.
    void PressBack() {
        engine::Input::PressKey(engine::KeyCode::Escape);
        Frames(1);
        engine::Input::ReleaseKey(engine::KeyCode::Escape);
    }
    // Oldest entry first; the current page is the last entry.
    std::vector<Page*> History() const { return m_Manager->TrackedPages(); }

    engine::RectTransform* m_Parent = nullptr;
    engine::RectTransform* m_ModalParent = nullptr;
    PageManager* m_Manager = nullptr;
};

TEST_F(PageTest, ANewPageSlidesInOnTopAndOnlyThenTheOldOneSlidesOut) {
    Page* a = MakePage("A");
    Page* b = MakePage("B");
    Start(a);
    EXPECT_EQ(m_Manager->CurrentPage(), a);
    EXPECT_EQ(X(a), 0.0f);
    EXPECT_EQ(PageManager::ActiveManger(), m_Manager);

    // A button bound in authored data asks a switcher for B.
    auto* switcher = engine::SceneObject::Create("ToB")->AddComponent<PageSwitcher>();
    switcher->toSwitch = b;
    engine::Button* button = MakeButton("ToB", m_Canvas, {0, -700});
    button->OnClick().AddPersistentListener<&PageSwitcher::Switch>(switcher);
    Tap(button);
    EXPECT_EQ(m_Manager->SwitchingInPage(), b);
    // The last sibling is drawn over the others, so B covers A while it slides in.
    EXPECT_EQ(b->GetTransform()->GetSiblingIndex(), m_Parent->GetTransform()->ChildCount() - 1);
    // Somewhere between the two ends: the bounds hold whatever easing the slide uses.
    Frames(4);
    EXPECT_GT(X(b), 0.0f);
    EXPECT_LT(X(b), 1080.0f);
    EXPECT_EQ(X(a), 0.0f);  // the covered page waits
    // If this were accepted, the history checked at the end would hold a third entry.
    a->SwitchIn();          // refused mid-slide
    Frames(6);
    EXPECT_EQ(X(b), 0.0f);
    EXPECT_EQ(m_Manager->CurrentPage(), b);
    // The second half of the switch: B is already current, but the manager stays locked until A
    // has left.
    EXPECT_EQ(m_Manager->SwitchingOutPage(), a);
    EXPECT_FALSE(m_Manager->IsSwitchAllowed());
    // One second is ten frames; the eleventh is spare.
    Frames(11);
    EXPECT_EQ(X(a), -1080.0f);
    EXPECT_TRUE(m_Manager->IsSwitchAllowed());
    EXPECT_EQ(History(), (std::vector<Page*>{a, b}));
}

TEST_F(PageTest, AnInstantSwitchIsCurrentAtOnceButTheOldPageStillSlidesOut) {
    Page* a = MakePage("A");
    Page* b = MakePage("B");
    Start(a);
    b->InstantSwitchIn();
    EXPECT_EQ(m_Manager->CurrentPage(), b);
    EXPECT_EQ(X(b), 0.0f);
    EXPECT_FALSE(m_Manager->IsSwitchAllowed());
    // Refused because A is still sliding out, which is why A ends at -1080 and B stays current.
    a->SwitchIn();
    Settle();
    EXPECT_EQ(m_Manager->CurrentPage(), b);
    EXPECT_EQ(X(a), -1080.0f);
}

TEST_F(PageTest, TheBackKeyGoesToThePreviousPageAndTrackedBackWalksTheHistory) {
    Page* a = MakePage("A");
    Page* b = MakePage("B");
    Page* c = MakePage("C");
    // A rather than B, so that the direct way back and the tracked way back lead to different
    // pages.
    c->m_PreviousPage = a;
    Start(a);
    b->SwitchIn();
    Settle();
    c->SwitchIn();
    Settle();
    EXPECT_EQ(History(), (std::vector<Page*>{a, b, c}));

    PressBack();  // C's previous page is A
    EXPECT_EQ(m_Manager->SwitchingInPage(), a);
    Settle();
    EXPECT_EQ(m_Manager->CurrentPage(), a);
    // Going back with the key is recorded like any other switch: A is appended, and C and B stay
    // in the history.
    EXPECT_EQ(History(), (std::vector<Page*>{a, b, c, a}));
    PressBack();  // A has no previous page
    Settle();
    EXPECT_EQ(m_Manager->CurrentPage(), a);

    // The tracked way back shortens the history instead: {a, b, c, a} loses its last entry, and C
    // is shown without being recorded again.
    m_Manager->SwitchBackTracked(false);  // pops A, shows C
    Settle();
    EXPECT_EQ(m_Manager->CurrentPage(), c);
    EXPECT_EQ(History(), (std::vector<Page*>{a, b, c}));

    // A switch to the current page is recorded but moves nothing; going back pops that copy.
    c->SwitchIn();
    // No slide has started, so the manager is free without waiting a frame.
    EXPECT_TRUE(m_Manager->IsSwitchAllowed());
    EXPECT_EQ(History(), (std::vector<Page*>{a, b, c, c}));
    m_Manager->SwitchBackTracked(false);
    EXPECT_EQ(m_Manager->CurrentPage(), c);
    EXPECT_EQ(History(), (std::vector<Page*>{a, b, c}));
}

TEST_F(PageTest, IndirectTrackingReplacesAShortHistoryWhenGoingToADirectChild) {
    m_Manager->m_TrackingMode = PageTrackingMode::IndirectPagesSwitching;
    Page* a = MakePage("A");
    Page* b = MakePage("B");
    b->m_PreviousPage = a;
    Start(a);
    EXPECT_EQ(History(), (std::vector<Page*>{a}));
    // B names A as its previous page and A is the sole entry, so {a} becomes {b} rather than {a,
    // b}.
    b->SwitchIn();
    Settle();
    EXPECT_EQ(History(), (std::vector<Page*>{b}));
    // Leaving B leads to its previous page, and the single entry is replaced again: {b} becomes
    // {a}.
    b->SwitchOut();  // back directly
    Settle();
    EXPECT_EQ(m_Manager->CurrentPage(), a);
    EXPECT_EQ(History(), (std::vector<Page*>{a}));
    m_Manager->SwitchBackTracked(false);  // fewer than two: nothing
    EXPECT_EQ(m_Manager->CurrentPage(), a);
}

TEST_F(PageTest, AShownModalBlocksEveryPageRequestUntilItIsHidden) {
    Page* a = MakePage("A");
    Page* b = MakePage("B");
    b->m_PreviousPage = a;
    ModalPage* modal = MakePage<ModalPage>("Modal", m_Canvas);
    ModalPage* other = MakePage<ModalPage>("Other", m_Canvas);
    modal->SwitchIn();  // no manager has switched a page yet
    EXPECT_EQ(PageManager::ShownModal(), nullptr);

    Start(a);
    // B has a previous page and a history of two behind it, so the requests below would have
    // somewhere to go if the modal did not block them.
    b->SwitchIn();
    Settle();
    EXPECT_TRUE(modal->IsSwitchAllowed());
    modal->SwitchIn();
    // The modal was made under the canvas; switching it in moves it under the modal pages parent.
    EXPECT_EQ(modal->GetTransform()->Parent(), m_ModalParent->GetTransform());
    // The block holds from the request on, while the modal is still sliding in.
    EXPECT_FALSE(b->IsSwitchAllowed());
    Frames(10);
    EXPECT_EQ(X(modal), 0.0f);
    a->SwitchIn();
    PressBack();
    m_Manager->SwitchBackTracked(false);
    m_Manager->SwitchOutCurrent();
    m_Manager->SwitchBackDirect();
    // A second modal is refused while one is shown, and hiding a modal that is not the shown one
    // leaves the shown one alone.
    other->SwitchIn();
    PageManager::HideModal(other);
    // Long enough for a full switch, so a request that had slipped through would show in the
    // current page.
    Settle();
    EXPECT_EQ(m_Manager->CurrentPage(), b);
    EXPECT_EQ(PageManager::ShownModal(), modal);

    modal->SwitchOut();
    Frames(10);
    EXPECT_EQ(X(modal), -1080.0f);
    EXPECT_EQ(PageManager::ShownModal(), nullptr);
    // The same key press that was ignored under the modal now works.
    PressBack();
    EXPECT_EQ(m_Manager->SwitchingInPage(), a);
}

TEST_F(PageTest, AModalDestroyedMidSlideDoesNotLockTheModalsForever) {
    Page* a = MakePage("A");
    Start(a);
    ModalPage* modal = MakePage<ModalPage>("Modal", m_Canvas);
    modal->SwitchIn();
    Frames(3);
    engine::Destroy(modal->GetSceneObject());
    // The destruction takes effect by the end of this frame; the modal must then no longer count
    // as shown, or pages and modals would stay blocked.
    Frames(1);
    EXPECT_EQ(PageManager::ShownModal(), nullptr);
    EXPECT_TRUE(a->IsSwitchAllowed());
    ModalPage* next = MakePage<ModalPage>("Next", m_Canvas);
    next->InstantSwitchIn();
    EXPECT_EQ(PageManager::ShownModal(), next);
    next->SwitchOut();
    Frames(11);
    EXPECT_EQ(PageManager::ShownModal(), nullptr);
}

TEST_F(PageTest, ADisabledManagerForgetsItsHistoryAndItsSlides) {
    Page* a = MakePage("A");
    Page* b = MakePage("B");
    Start(a);
    b->SwitchIn();
    // Disabled in the middle of B's slide, when the manager has a current page, a history and a
    // switch under way to forget.
    m_Manager->SetEnabled(false);
    EXPECT_EQ(m_Manager->CurrentPage(), nullptr);
    EXPECT_TRUE(History().empty());
    EXPECT_TRUE(m_Manager->IsSwitchAllowed());
    Settle();  // the slide still plays, but switches nothing
    EXPECT_EQ(m_Manager->CurrentPage(), nullptr);
    EXPECT_EQ(X(b), 0.0f);
}

TEST_F(PageTest, ADistinctivePageStandsForItsPageAndRefusesASecondLink) {
    auto* id = engine::DataAsset::Create<DistinctivePage>("ShopID");
    Page* a = MakePage("A");
    auto* object = engine::SceneObject::Create("Shop");
    // Inactive while the fields are set, because the page links itself to its distinctive page
    // when it is created.
    object->SetActive(false);
    object->GetTransform()->SetParent(m_Parent->GetTransform(), false);
    object->AddComponent<engine::RectTransform>()->Stretch();
    auto* shop = object->AddComponent<Page>();
    shop->m_Manager = m_Manager;
    shop->m_DistinctiveID = id;
    shop->m_PreviousPage = a;
    shop->m_SwitchInStartPosition = {1080, 0};
    // Tells the three callbacks apart by their sums: 100 for the one added before creation, 1 for
    // the one added after it, and 1 more for the end of the switch.
    int ends = 0;
    shop->AddOnAfterInitialize(engine::Delegate<void()>::Callable([&ends] { ends += 100; }));
    object->SetActive(true);  // created: linked, callbacks run
    EXPECT_EQ(ends, 100);
    // The page is already initialized, so a late callback runs within this call: 100 becomes 101.
    shop->AddOnAfterInitialize(engine::Delegate<void()>::Callable([&ends] { ends += 1; }));
    EXPECT_EQ(ends, 101);
    EXPECT_EQ(id->LinkedPage(), shop);
    // The asset passes on the events of its linked page, so a listener needs no reference to the
    // page.
    id->OnSwitchInEnd().AddListener(engine::Delegate<void()>::Callable([&ends] { ++ends; }));

    Start(a);
    auto* switcher = engine::SceneObject::Create("ToShop")->AddComponent<PageSwitcher>();
    switcher->toSwitch = id;
    switcher->Switch();
    Settle();
    EXPECT_EQ(m_Manager->CurrentPage(), shop);
    EXPECT_EQ(ends, 102);

    Page* impostor = MakePage("Impostor");
    // A refused link returns false, logs a message under the asset's name and keeps the first page
    // linked.
    EXPECT_FALSE(id->LinkPage(impostor));
    ASSERT_FALSE(m_Log.Entries().empty());
    EXPECT_EQ(m_Log.Entries().back().message,
              "ShopID: Another page (Shop) is already linked to this distictive page. Check "
              "other pages linking or choose another distictive page.");
    // Linking null clears the link, after which another page can take it.
    EXPECT_TRUE(id->LinkPage(nullptr));
    EXPECT_TRUE(id->LinkPage(impostor));
    // The previous page may be the distinctive page of a page.
    a->m_PreviousPage = id;
    // Resolved through the link to the page behind the asset, here the impostor linked just above.
    EXPECT_EQ(a->PreviousPage(), impostor);
}

TEST_F(PageTest, AStartPageThatIsNoPageIsAnInvalidCast) {
    // The field takes components of other types, so the wrong type shows up when the manager
    // starts, as one logged error. The Start helper accepts a Page and cannot be used here.
    m_Manager->m_StartPage = m_Parent;
    m_Manager->m_SwitchOnStart = true;
    m_Manager->GetSceneObject()->SetActive(true);
    Frames(1);
    ASSERT_EQ(ErrorLines().size(), 1u);
    EXPECT_NE(ErrorLines()[0].find("InvalidCastException"), std::string::npos);
}

}  // namespace
}  // namespace ui_test
