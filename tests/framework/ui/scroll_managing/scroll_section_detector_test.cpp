/*
 * Scrolls a real ScrollRect and checks which section the detector reports, both to its focus
 * handlers and through OnChangeSection. Handlers and the event listener write to one shared
 * journal, so the tests compare the order of notices as well as their content. AddHandlers and the
 * detector's settings normally come before Enable, because enabling already reports the starting
 * section. The last two tests cover a scaling handler called directly and a mover that turns
 * scroll changes into movement.
 */
#include "framework/ui/scroll_managing/scroll_section_detector.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/text.h"
#include "tests/framework/ui/ui_framework_test_support.h"

namespace ui_test {
namespace {

using namespace Kelm::Framework::UI::ScrollManaging;

// Writes "focus <k>" and "unfocus" into a shared journal, under its own name.
class FocusNotes : public engine::Behaviour, public IScrollSectionFocusHandler {
  public:
    // Dereferenced without a check, so it must be set before the first notice arrives; AddHandlers
    // does so before the handler joins the list.
    std::vector<std::string>* journal = nullptr;
    void OnFocusSection(int sectionIndex) override {
        journal->push_back(Name() + " focus " + std::to_string(sectionIndex));
    }
    void OnUnfocusSection() override { journal->push_back(Name() + " unfocus"); }
};

// A 400 x 400 view over content 1200 x 1200 (so both axes scroll), the detector added inactive
// so that its handlers can be authored first.
class ScrollSectionTest : public UITest {
  protected:
    void SetUp() override {
        UITest::SetUp();
        engine::Image* view = MakeImage("View", m_Canvas, {0, 0}, {400, 400});
        engine::RectTransform* content = MakeRect("Content", view, {0, 0}, {1200, 1200});
        m_Scroll = view->GetSceneObject()->AddComponent<engine::ScrollRect>();
        m_Scroll->m_Content = content;
        m_Scroll->m_MovementType = engine::MovementType::Clamped;
        // Starts at the origin, so the first report after Enable is section 0 on both axes.
        m_Scroll->SetNormalizedPosition({0, 0});
        auto* object = engine::SceneObject::Create("Detector");
        object->SetActive(false);
        m_Detector = object->AddComponent<ScrollSectionDetector>();
        m_Detector->m_ScrollRect = m_Scroll;
        // Attached while the detector is inactive, so the report made on enabling is recorded too.
        m_Detector->OnChangeSection.AddListener(
            engine::Delegate<void(glm::ivec2)>::Callable([this](glm::ivec2 section) {
                m_Journal.push_back("section " + engine::ToText(section.x) + "," +
                                    engine::ToText(section.y));
            }));
    }
    // A handler's place in m_ChooseHandlers is the section it stands for: H0 is focused for
    // section 0, H1 for section 1. The number of handlers also sets the section count on the
    // detected axis.
    void AddHandlers(int count) {
        for (int i = 0; i < count; ++i) {
            auto* handler =
                engine::SceneObject::Create("H" + std::to_string(i))->AddComponent<FocusNotes>();
            handler->journal = &m_Journal;
            m_Detector->m_ChooseHandlers.emplace_back(handler);
        }
    }
    void Enable() { m_Detector->GetSceneObject()->SetActive(true); }
    // The position set, and its notice at the frame's end.
    void ScrollTo(const glm::vec2& position) {
        m_Scroll->SetNormalizedPosition(position);
        Frames(1);
    }

    engine::ScrollRect* m_Scroll = nullptr;
    ScrollSectionDetector* m_Detector = nullptr;
    std::vector<std::string> m_Journal;
};

TEST_F(ScrollSectionTest, PositionsMapToSectionsWithTheFirstAndLastPointsInTheEndSections) {
    // The expected index is the whole part of position times count, held within 0 to 2. For
    // example 0.34 * 3 = 1.02 gives 1, 1.0 * 3 = 3 is held at 2, and -0.5 is held at 0.
    const std::pair<float, int> cases[] = {{0.0f, 0},  {0.3f, 0}, {0.34f, 1}, {0.5f, 1},
                                           {0.67f, 2}, {1.0f, 2}, {-0.5f, 0}, {1.5f, 2}};
    for (const auto& [position, section] : cases)
        EXPECT_EQ(ScrollSectionDetector::GetSectionIndex(3, position), section) << position;
    // The degenerate inputs still give a usable index: no sections at all, and a position that is
    // not a number.
    EXPECT_EQ(ScrollSectionDetector::GetSectionIndex(0, 0.7f), 0);
    EXPECT_EQ(ScrollSectionDetector::GetSectionIndex(1, NAN), 0);
}

TEST_F(ScrollSectionTest, HorizontalHandlersAreFocusedOnePerSectionAsTheViewScrolls) {
    AddHandlers(3);
    Enable();
    // The focused handler comes first, then an unfocus for the others in list order, and the event
    // last.
    EXPECT_EQ(m_Journal, (Lines{"H0 focus 0", "H1 unfocus", "H2 unfocus", "section 0,0"}));
    m_Journal.clear();
    ScrollTo({0.3f, 0});
    EXPECT_TRUE(m_Journal.empty());  // still section 0
    ScrollTo({0.5f, 0.9f});          // the y count is 1: only x changes
    EXPECT_EQ(m_Journal, (Lines{"H1 focus 1", "H0 unfocus", "H2 unfocus", "section 1,0"}));
    m_Journal.clear();

    // A disable keeps the stored indexes: enabling again at the same place reports nothing.
    m_Detector->SetEnabled(false);
    // The view moves while the detector is off, so its stored section is still 1; enabling finds
    // section 2 and reports that change once.
    ScrollTo({1, 0});
    m_Detector->SetEnabled(true);
    EXPECT_EQ(m_Journal, (Lines{"H2 focus 2", "H0 unfocus", "H1 unfocus", "section 2,0"}));
}

TEST_F(ScrollSectionTest, VerticalDetectionFocusesNothingOnTheFirstCallWhichChangesX) {
    m_Detector->m_DetectDirection = DetectDirection::Vertical;
    AddHandlers(2);
    Enable();
    EXPECT_EQ(m_Journal, (Lines{"section 0,0"}));
    m_Journal.clear();
    // With two handlers on the y axis 0.8 * 2 = 1.6 gives section 1, while x has a single section
    // and stays at 0 even at 0.9.
    ScrollTo({0.9f, 0.8f});
    EXPECT_EQ(m_Journal, (Lines{"H1 focus 1", "H0 unfocus", "section 0,1"}));
}

TEST_F(ScrollSectionTest, WithoutHandlersTheFallbackOfOneSectionReportsOnce) {
    Enable();
    ScrollTo({0.5f, 0.5f});
    ScrollTo({1, 1});
    EXPECT_EQ(m_Journal, (Lines{"section 0,0"}));
    // The new counts are used at the next scroll: 0.9 * 2 = 1.8 and 0.3 * 4 = 1.2 both give
    // section 1.
    m_Detector->m_SectionCountFallback = {2, 4};
    ScrollTo({0.9f, 0.3f});
    EXPECT_EQ(m_Journal, (Lines{"section 0,0", "section 1,1"}));
}

TEST_F(ScrollSectionTest, AHandlerEntryOfTheWrongKindIsAnInvalidCastAndUnsetEntriesAreSkipped) {
    AddHandlers(2);
    m_Detector->m_ChooseHandlers.emplace_back(nullptr);
    m_Detector->m_ChooseHandlers.emplace_back(m_Scroll);  // no focus handler
    Enable();
    // Entries are visited in order, so H0 and H1 are told before the scroll rect fails the cast.
    // The failure ends that pass, which is why no "section 0,0" follows; it shows up as one logged
    // error and does not escape from Enable.
    EXPECT_EQ(m_Journal, (Lines{"H0 focus 0", "H1 unfocus"}));
    ASSERT_EQ(ErrorLines().size(), 1u);
    EXPECT_NE(ErrorLines()[0].find("InvalidCastException"), std::string::npos);
}

TEST_F(ScrollSectionTest, TheScaleHandlerScalesItsOwnObject) {
    auto* action = engine::SceneObject::Create("Card")->AddComponent<ScrollSectionScaleAction>();
    action->OnFocusSection(3);
    EXPECT_EQ(action->GetTransform()->LocalScale(), glm::vec3(1.2f));
    action->OnUnfocusSection();
    EXPECT_EQ(action->GetTransform()->LocalScale(), glm::vec3(1.0f));
}

TEST_F(ScrollSectionTest, TheMoverFollowsChangesAfterItsFirstNoticeByTheRatio) {
    auto* object = engine::SceneObject::Create("Mover");
    object->SetActive(false);
    auto* mover = object->AddComponent<ScrollViewContentMover>();
    auto* movable = engine::SceneObject::Create("Backdrop")->GetTransform();
    mover->m_ScrollRect = m_Scroll;
    mover->m_Movable = movable;
    mover->m_MoveRatio = {100, -10};
    object->SetActive(true);
    ScrollTo({0.5f, 0.5f});  // first notice: recorded only
    EXPECT_EQ(movable->Position(), glm::vec3(0));
    // The change from (0.5, 0.5) to (1, 0) is (0.5, -0.5); times the ratio (100, -10) it moves the
    // object by (50, 5).
    ScrollTo({1, 0});
    EXPECT_NEAR(movable->Position().x, 50.0f, 1e-3f);
    EXPECT_NEAR(movable->Position().y, 5.0f, 1e-3f);
    mover->SetEnabled(false);
    ScrollTo({0, 0});
    mover->SetEnabled(true);
    // The change is 0.5 - 1 = -0.5, so x goes from 50 back to 0. Had the scroll to 0 made while
    // disabled been stored, x would have become 100 instead.
    ScrollTo({0.5f, 0});  // moves by the change since the last stored position (1, 0)
    EXPECT_NEAR(movable->Position().x, 0.0f, 1e-3f);
}

}  // namespace
}  // namespace ui_test
