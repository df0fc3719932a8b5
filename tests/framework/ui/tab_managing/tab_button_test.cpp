#include "framework/ui/tab_managing/tab_button.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/exceptions.h"
#include "framework/ui/actions_and_events/select_actions.h"
#include "framework/ui/paging/page_manager.h"
#include "tests/framework/ui/ui_framework_test_support.h"

namespace ui_test {
namespace {

using Kelm::Framework::UI::ActionsAndEvents::ScaleSelectAction;
using Kelm::Framework::UI::Paging::Page;
using Kelm::Framework::UI::Paging::PageManager;
using namespace Kelm::Framework::UI::TabManaging;

// Three tabs along the bottom over three pages of one manager; each tab's select and deselect
// are written down, and the manager is made inactive so its tabs are authored first.
class TabTest : public UITest {
  protected:
    void SetUp() override {
        UITest::SetUp();
        engine::RectTransform* pages = MakeRect("Pages", m_Canvas, {0, 0}, {0, 0});
        pages->Stretch();
        m_Manager = engine::SceneObject::Create("Manager")->AddComponent<PageManager>();
        m_Manager->m_PagesParent = pages;
        auto* object = engine::SceneObject::Create("Tabs");
        // Kept inactive until the loop has filled m_Tabs, so the manager wakes with its full list
        // of tabs.
        object->SetActive(false);
        m_Tabs = object->AddComponent<TabButtonManager>();
        for (int i = 0; i < 3; ++i) {
            const std::string name = std::to_string(i);
            engine::RectTransform* rect = MakeRect("Page" + name, pages, {0, 0}, {0, 0});
            rect->Stretch();
            auto* page = rect->GetSceneObject()->AddComponent<Page>();
            page->m_Manager = m_Manager;
            // Long enough for a switch to be still running one frame after a tap, which the
            // SwitchingInPage check relies on.
            page->switchInDuration = 0.5f;
            page->switchOutDuration = 0.5f;
            m_Pages.push_back(page);
            engine::Button* button =
                MakeButton("Tab" + name, m_Canvas, {-300.0f + 300.0f * i, -800});
            // MakeButton's object is switched off so that TabButton gets its button, page and
            // listeners before it wakes.
            button->GetSceneObject()->SetActive(false);
            auto* tab = button->GetSceneObject()->AddComponent<TabButton>();
            tab->m_Button = button;
            tab->m_Page = page;
            tab->OnSelect.AddListener(Note("select " + name));
            tab->OnDeselect.AddListener(Note("deselect " + name));
            button->GetSceneObject()->SetActive(true);
            m_Tabs->m_Tabs.emplace_back(tab);
        }
        object->SetActive(true);
    }
    // The lambda copies the text, because callers pass a temporary string that is gone by the time
    // the event fires. An entry joins that text with the name of the rect passed by the event, as
    // in "select 0 Tab0".
    engine::Delegate<void(engine::RectTransform*)> Note(const std::string& what) {
        return engine::Delegate<void(engine::RectTransform*)>::Callable(
            [this, what](engine::RectTransform* rect) {
                m_Journal.push_back(what + " " + rect->Name());
            });
    }
    TabButton* TabAt(int i) const { return m_Tabs->m_Tabs[static_cast<size_t>(i)].Get(); }

    PageManager* m_Manager = nullptr;
    TabButtonManager* m_Tabs = nullptr;
    std::vector<Page*> m_Pages;
    std::vector<std::string> m_Journal;
};

TEST_F(TabTest, InitializeSwitchesTheFirstPageInAndSelectsItsTab) {
    m_Tabs->Initialize();
    // The selected tab reports first, then the others in list order, even though tabs 1 and 2 were
    // not selected before.
    EXPECT_EQ(m_Journal, (Lines{"select 0 Tab0", "deselect 1 Tab1", "deselect 2 Tab2"}));
    EXPECT_TRUE(m_Pages[0]->GetSceneObject()->ActiveSelf());
    EXPECT_FALSE(m_Pages[1]->GetSceneObject()->ActiveSelf());
}

TEST_F(TabTest, TappingATabSelectsItAsItsPageStartsSlidingAndHidesTheOtherPages) {
    m_Tabs->Initialize();
    Frames(10);
    // Drops the events of Initialize, so the journal holds only what the tap causes.
    m_Journal.clear();
    Tap(TabAt(2));
    EXPECT_EQ(m_Manager->SwitchingInPage(), m_Pages[2]);
    EXPECT_EQ(m_Journal, (Lines{"select 2 Tab2", "deselect 0 Tab0", "deselect 1 Tab1"}));
    // The page being left is already inactive while page 2 is still sliding in, so hiding does not
    // wait for the switch to end.
    EXPECT_FALSE(m_Pages[0]->GetSceneObject()->ActiveSelf());
    EXPECT_TRUE(m_Pages[2]->GetSceneObject()->ActiveSelf());
}

TEST_F(TabTest, ASelectedTabDrivesItsVisualThroughAuthoredWiring) {
    // One visual serves all three tabs: the event passes the tab's own rect, so the scale lands on
    // the tab that raised it and not on the "Grow" object.
    auto* visual = engine::SceneObject::Create("Grow")->AddComponent<ScaleSelectAction>();
    visual->m_SelectScale = {1.2f, 1.2f, 1};
    visual->m_DeselectScale = {1, 1, 1};
    for (int i = 0; i < 3; ++i) {
        Wire(TabAt(i), 0, visual, 0);  // OnSelect -> Select(rect)
        Wire(TabAt(i), 1, visual, 1);  // OnDeselect -> Deselect(rect)
    }
    m_Tabs->Initialize();
    Frames(10);
    Tap(TabAt(1));
    EXPECT_EQ(TabAt(1)->GetTransform()->LocalScale(), glm::vec3(1.2f, 1.2f, 1));
    EXPECT_EQ(TabAt(0)->GetTransform()->LocalScale(), glm::vec3(1, 1, 1));
}

// The counterpart of the Initialize test, where page 1 ends up inactive; with the flag off on each
// tab it stays active.
TEST_F(TabTest, WithoutActivationControlThePagesStayAsTheyAre) {
    for (int i = 0; i < 3; ++i)
        TabAt(i)->m_ControlActivation = false;
    m_Tabs->Initialize();
    EXPECT_TRUE(m_Pages[1]->GetSceneObject()->ActiveSelf());
}

TEST_F(TabTest, DestroyingTheManagerRemovesEveryListenerOfThePagesSwitchInStart) {
    int others = 0;
    // A listener that does not belong to the manager. It is removed along with the manager's own,
    // so the count stays 0 when the page switches in.
    m_Pages[1]->OnSwitchInStart().AddListener(
        engine::Delegate<void()>::Callable([&others] { ++others; }));
    engine::Destroy(m_Tabs->GetSceneObject());
    // Lets the destruction take effect before the page is switched in.
    Frames(1);
    m_Pages[1]->SwitchIn();
    EXPECT_EQ(others, 0);
    EXPECT_TRUE(m_Journal.empty());
}

// A tab whose page is unset (its button set) and everything that reaches the page through it:
// each ends in one NullReferenceException, thrown to a direct caller or logged by the guard of an
// engine callback, never in a crash; the tab works once its page is set again.
TEST_F(TabTest, ATabWithoutAPageFailsWithANullReferenceAndStaysUsable) {
    struct Case {
        const char* what;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"a tap on the tab", [this] { Tap(TabAt(0)); }},
        {"Select", [this] { TabAt(0)->Select(); }},
        {"Deselect", [this] { TabAt(0)->Deselect(); }},
        {"Initialize of a manager whose first tab it is", [this] { m_Tabs->Initialize(); }},
        {"the creation of a manager of the tab",
         [this] {
             auto* object = engine::SceneObject::Create("More tabs");
             object->SetActive(false);
             auto* manager = object->AddComponent<TabButtonManager>();
             manager->m_Tabs = m_Tabs->m_Tabs;
             object->SetActive(true);
             engine::Destroy(object);
             Frames(1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh scene per case.
        TearDown();
        m_Pages.clear();
        SetUp();
        m_Log.Clear();
        TabAt(0)->m_Page = nullptr;
        int thrown = 0;
        try {
            c.act();
        } catch (const engine::NullReferenceException&) {
            ++thrown;
        }
        size_t logged = 0;
        for (const auto& entry : m_Log.Entries())
            if (entry.message.find("NullReferenceException") != std::string::npos)
                ++logged;
        EXPECT_EQ(thrown + logged, 1u);

        TabAt(0)->m_Page = m_Pages[0];
        m_Journal.clear();
        Tap(TabAt(0));
        EXPECT_EQ(m_Manager->SwitchingInPage(), m_Pages[0]);
        ASSERT_FALSE(m_Journal.empty());
        EXPECT_EQ(m_Journal.front(), "select 0 Tab0");
    }
}

}  // namespace
}  // namespace ui_test
