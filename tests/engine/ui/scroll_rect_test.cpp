/*
 * Drives a ScrollRect through its setters and through simulated pointer input, then checks where
 * the content ends up and what listeners were told. The fixture builds the canvas, view and
 * content and registers a recorder with the view's change event. Tests adjust the settings first,
 * then press, move and release the pointer, and run frames before they read notices or the result
 * of a drag.
 */
#include "engine/ui/scroll_rect.h"

#include <vector>

#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/math/maths.h"
#include "tests/engine/engine_test_fixture.h"
#include "tests/engine/ui/ui_test_support.h"

namespace engine_test {
namespace {

using engine::Input;
using engine::ScrollRect;

// Keeps the reported positions in order of arrival, so a test can check how many notices came as
// well as their values.
class Notices : public engine::Behaviour {
  public:
    void Note(glm::vec2 position) { seen.push_back(position); }
    void Click() { ++clicks; }
    std::vector<glm::vec2> seen;
    int clicks = 0;
};

// A 400 x 400 view at the screen's centre over content 1200 wide and 400 high, its left edge at
// the view's left edge.
class ScrollRectTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Canvas* canvas = MakeCanvas("Canvas");
        engine::Image* view = MakeImage("View", canvas, {0, 0}, {400, 400});
        view->GetSceneObject()->AddComponent<engine::RectMask2D>();
        m_Content = MakeRect("Content", view, {0, 0}, {1200, 400});
        // Pivot and anchors share the left middle point, so an anchored x of 0 lines up the two
        // left edges and a negative x is the distance scrolled.
        m_Content->SetPivot({0, 0.5f});
        m_Content->SetAnchorMin({0, 0.5f});
        m_Content->SetAnchorMax({0, 0.5f});
        m_Content->SetAnchoredPosition({0, 0});
        m_Content->GetSceneObject()->AddComponent<engine::Image>();
        m_Scroll = view->GetSceneObject()->AddComponent<ScrollRect>();
        m_Scroll->m_Content = m_Content;
        m_Scroll->m_Vertical = false;
        m_Notices = view->GetSceneObject()->AddComponent<Notices>();
        m_Scroll->OnValueChanged().AddListener(engine::Bind<&Notices::Note>(m_Notices));
    }
    // The shift to the left divided by the 1200 - 400 = 800 pixels that do not fit: 0 at the left
    // edge, 1 with the content at x = -800.
    float X() const { return m_Scroll->NormalizedPosition().x; }

    engine::RectTransform* m_Content = nullptr;
    ScrollRect* m_Scroll = nullptr;
    Notices* m_Notices = nullptr;
    const glm::vec2 m_Centre{540, 960};
};

TEST_F(ScrollRectTest, SettingThePositionMovesTheContentAndNoticesAtTheFrameEnd) {
    EXPECT_FLOAT_EQ(X(), 0.0f);
    m_Scroll->SetHorizontalNormalizedPosition(0.5f);
    // Half of 800 is a shift of 400, and it shows before a frame has run, while the notice is
    // still pending.
    EXPECT_TRUE(engine::Approximately(m_Content->AnchoredPosition(), glm::vec2(-400, 0)));
    EXPECT_TRUE(m_Notices->seen.empty());
    Frames(1);
    ASSERT_EQ(m_Notices->seen.size(), 1u);
    EXPECT_NEAR(m_Notices->seen[0].x, 0.5f, 1e-5f);
    Frames(2);
    EXPECT_EQ(m_Notices->seen.size(), 1u);  // nothing moved since
    m_Scroll->SetNormalizedPosition({1, 0});
    EXPECT_NEAR(X(), 1.0f, 1e-5f);
}

TEST_F(ScrollRectTest, ADragMovesTheContentWithThePointerAndAClampedViewStopsAtItsEdge) {
    m_Scroll->m_MovementType = engine::MovementType::Clamped;
    // With inertia off, the position after the release comes from the pointer alone.
    m_Scroll->m_Inertia = false;
    Input::PressPointer(m_Centre);
    Input::MovePointer(m_Centre + glm::vec2(-100, 0));  // begins the drag
    Input::MovePointer(m_Centre + glm::vec2(-200, 0));
    Frames(1);
    // The full 200 pixels count from the press point, including the move that began the drag; 200
    // / 800 gives 0.25.
    EXPECT_TRUE(engine::Approximately(m_Content->AnchoredPosition(), glm::vec2(-200, 0)));
    EXPECT_NEAR(X(), 0.25f, 1e-5f);
    // 1500 is more than the 800 available, so the clamp holds the content at -800, which reads as
    // 1.
    Input::MovePointer(m_Centre + glm::vec2(-1500, 0));
    Input::ReleasePointer(m_Centre + glm::vec2(-1500, 0));
    Frames(1);
    EXPECT_NEAR(X(), 1.0f, 1e-5f);
    EXPECT_NEAR(m_Notices->seen.back().x, 1.0f, 1e-5f);
}

// Over content that scrolls both ways, a view locked to one axis keeps the other part of a
// diagonal drag from the content.
TEST_F(ScrollRectTest, AViewLockedToOneAxisIgnoresTheOtherPartOfADrag) {
    struct Case {
        const char* name;
        bool horizontal;
        bool vertical;
        glm::vec2 moved;
    };
    const glm::vec2 drag(-150, 120);
    for (const Case& c :
         {Case{"both", true, true, drag}, Case{"horizontal", true, false, {-150, 0}},
          Case{"vertical", false, true, {0, 120}}}) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so size and position are set again each time. A height of
        // 1200 leaves 400 pixels of travel up and down; at the fixture's 400 the clamp would hold
        // y at 0 even with vertical scrolling on.
        m_Content->SetSizeDelta({1200, 1200});
        m_Content->SetAnchoredPosition({0, 0});
        m_Scroll->m_MovementType = engine::MovementType::Clamped;
        m_Scroll->m_Inertia = false;
        m_Scroll->m_Horizontal = c.horizontal;
        m_Scroll->m_Vertical = c.vertical;
        Input::PressPointer(m_Centre);
        Input::MovePointer(m_Centre + drag * 0.5f);  // begins the drag
        Input::MovePointer(m_Centre + drag);
        Input::ReleasePointer(m_Centre + drag);
        Frames(1);
        EXPECT_TRUE(engine::Approximately(m_Content->AnchoredPosition(), c.moved))
            << m_Content->AnchoredPosition().x << ", " << m_Content->AnchoredPosition().y;
    }
}

TEST_F(ScrollRectTest, AnElasticViewStretchesPastItsEdgeAndSpringsBack) {
    // The movement type is left alone, so this test relies on elastic being the default. Without
    // inertia, only the spring moves the content after the release.
    m_Scroll->m_Inertia = false;
    Input::PressPointer(m_Centre);
    // The content already rests at its left edge, so a pull to the right goes straight past it.
    Input::MovePointer(m_Centre + glm::vec2(200, 0));
    Frames(1);
    const float stretched = m_Content->AnchoredPosition().x;
    EXPECT_GT(stretched, 0.0f);
    EXPECT_LT(stretched, 200.0f);  // resisted
    Input::ReleasePointer(m_Centre + glm::vec2(200, 0));
    Frames(30, 0.05f);
    EXPECT_NEAR(m_Content->AnchoredPosition().x, 0.0f, 0.5f);
}

TEST_F(ScrollRectTest, AReleasedDragGlidesOnWithInertia) {
    Input::PressPointer(m_Centre);
    Frames(1, 0.02f);
    // One step of 40 pixels per 0.02 s frame gives the drag a steady speed of 2000 pixels per
    // second to the left.
    for (int i = 1; i <= 5; ++i) {
        Input::MovePointer(m_Centre + glm::vec2(-40.0f * static_cast<float>(i), 0));
        Frames(1, 0.02f);
    }
    Input::ReleasePointer(m_Centre + glm::vec2(-200, 0));
    // The release gets a frame of its own before the start is read, so the distance checked below
    // is covered wholly after letting go.
    Frames(1, 0.02f);
    const float released = m_Content->AnchoredPosition().x;
    Frames(10, 0.02f);
    EXPECT_LT(m_Content->AnchoredPosition().x, released - 20.0f);
}

TEST_F(ScrollRectTest, ADragThatStartsOnAButtonInsideScrollsInsteadOfClicking) {
    // The content spans x 340 to 1540 on screen, so its centre is 940 and the button's is 440. The
    // button covers 340 to 540, inside the view.
    engine::Button* button =
        MakeButton("Item", m_Content, {-500, 0});  // 100 left of the view's centre
    button->OnClick().AddListener(engine::Bind<&Notices::Click>(m_Notices));
    const glm::vec2 onButton = ScreenCentre(button);
    // A plain tap must click first; otherwise the unchanged count after the drag would prove
    // nothing.
    Input::Tap(onButton);
    Frames(1);
    EXPECT_EQ(m_Notices->clicks, 1);
    Input::PressPointer(onButton);
    Input::MovePointer(onButton + glm::vec2(-30, 0));
    // The pointer is still over the button here, so the missing click is due to the drag and not
    // to leaving the button.
    Input::ReleasePointer(onButton + glm::vec2(-30, 0));
    Frames(1);
    EXPECT_EQ(m_Notices->clicks, 1);
    EXPECT_LT(m_Content->AnchoredPosition().x, -20.0f);
    EXPECT_FALSE(button->IsPressed());
}

}  // namespace
}  // namespace engine_test
