/*
 * Checks that the tween components turn their authored fields into a tween when their object is
 * activated. Each test deactivates a new object, adds the component, sets its fields and only then
 * activates it, since the tween is made from the values present at that moment. Fixed frame steps
 * then bring a linear tween to a point where its value can be worked out by hand, and setups that
 * get no tween are checked through the log.
 */
#include "engine/animation/tween_animation.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/maths.h"
#include "engine/ui/ui_elements.h"
#include "tests/engine/engine_test_fixture.h"

namespace {

using engine::TweenAnimation;
using engine::TweenAnimationType;

class TweenAnimationTest : public engine_test::EngineTest {};

TEST_F(TweenAnimationTest, TheComponentMakesItsTweenWhenCreated) {
    engine::SceneObject* object = engine::SceneObject::Create("Box");
    object->SetActive(false);
    auto* move = object->AddComponent<TweenAnimation>();
    move->m_EndValue = {4, 0, 0};
    move->m_Duration = 2;
    move->m_Ease = engine::Ease::Linear;
    // The tween is still made on activation, but it stands still until Play is called on its
    // handle.
    move->m_AutoPlay = false;
    EXPECT_FALSE(move->HasTween());
    object->SetActive(true);
    ASSERT_TRUE(move->HasTween());
    EXPECT_FALSE(move->Tween().IsPlaying());
    EXPECT_EQ(move->Tween().Target(), object);
    engine::TweenHandle tween = move->Tween();
    tween.Play();
    // Five frames of 0.2 s are 1 s of the 2 s duration, so the move from x 0 to 4 stands at 2.
    Frames(5, 0.2f);
    EXPECT_NEAR(object->GetTransform()->Position().x, 2.0f, 1e-4f);
    // The handle copied above outlives the component and shows that destroying the component ends
    // its tween, even halfway through.
    engine::Destroy(move);
    Frames(1);
    EXPECT_FALSE(tween.IsActive());
}

TEST_F(TweenAnimationTest, FadesAndColoursTweenAGraphic) {
    engine::SceneObject* object = engine::SceneObject::Create("Label");
    object->SetActive(false);
    auto* text = object->AddComponent<engine::Text>();
    auto* fade = object->AddComponent<TweenAnimation>();
    fade->m_AnimationType = TweenAnimationType::Fade;
    fade->m_Target = text;
    fade->m_Duration = 1;
    fade->m_Ease = engine::Ease::Linear;
    fade->m_EndAlpha = 0;
    object->SetActive(true);
    Frames(5, 0.1f);
    EXPECT_NEAR(text->GetColor().a, 0.5f, 1e-4f);
    EXPECT_EQ(fade->AnimationType(), TweenAnimationType::Fade);

    engine::SceneObject* second = engine::SceneObject::Create("Wrong");
    second->SetActive(false);
    auto* wrong = second->AddComponent<TweenAnimation>();  // a move of a graphic
    // The type keeps its default, which does not fit a Text, so no tween is made. The log is not
    // cleared in this test, so the single entry also shows that the valid fade above logged
    // nothing.
    wrong->m_Target = text;
    second->SetActive(true);
    EXPECT_FALSE(wrong->HasTween());
    EXPECT_EQ(m_Log.Entries().size(), 1u);
}

TEST_F(TweenAnimationTest, AFadeOrColourWithoutATargetDrivesItsOwnObjectsGraphic) {
    struct Case {
        const char* name;
        TweenAnimationType type;
        bool hasGraphic;
        engine::Color halfway;  // after half the duration
    };
    // The graphic starts as opaque white. A fade to 0 changes only alpha, to 0.5 at halfway; the
    // colour tween heads for {0, 1, 0, 0}, so r, b and alpha reach 0.5 while g stays 1. Without a
    // graphic `halfway` is never read.
    const Case cases[] = {
        {"fade", TweenAnimationType::Fade, true, {1, 1, 1, 0.5f}},
        {"colour", TweenAnimationType::Color, true, {0.5f, 1, 0.5f, 0.5f}},
        {"fade without a graphic", TweenAnimationType::Fade, false, {}},
        {"colour without a graphic", TweenAnimationType::Color, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework calls these once per test, not per case; the loop repeats them and empties
        // the log because the counts below are for one case.
        TearDown();
        SetUp();
        m_Log.Clear();
        engine::SceneObject* object = engine::SceneObject::Create("Label");
        object->SetActive(false);
        engine::Text* text = c.hasGraphic ? object->AddComponent<engine::Text>() : nullptr;
        auto* animation = object->AddComponent<TweenAnimation>();
        animation->m_AnimationType = c.type;
        animation->m_Duration = 1;
        animation->m_Ease = engine::Ease::Linear;
        animation->m_EndAlpha = 0;
        animation->m_EndColor = {0, 1, 0, 0};
        object->SetActive(true);
        if (!c.hasGraphic) {
            EXPECT_FALSE(animation->HasTween());
            EXPECT_EQ(m_Log.Count(engine::LogLevel::Error), 1u);
            continue;
        }
        ASSERT_TRUE(animation->HasTween());
        EXPECT_TRUE(m_Log.Entries().empty());
        EXPECT_EQ(animation->Tween().Target(), text);
        EXPECT_FALSE(animation->m_Target);  // the authored target stays unset

        // A copy drives the graphic of its own object, the original keeps fading its own.
        engine::SceneObject* copy = engine::Instantiate(object);
        auto* copyText = copy->GetComponent<engine::Text>();
        // The copy has its tween before any frame has run, so both tweens advance through the same
        // five frames and must show the same halfway colour.
        ASSERT_TRUE(copy->GetComponent<TweenAnimation>()->HasTween());
        EXPECT_EQ(copy->GetComponent<TweenAnimation>()->Tween().Target(), copyText);
        Frames(5, 0.1f);
        for (const engine::Text* graphic : {text, copyText}) {
            const engine::Color color = graphic->GetColor();
            EXPECT_NEAR(color.r, c.halfway.r, 1e-4f);
            EXPECT_NEAR(color.g, c.halfway.g, 1e-4f);
            EXPECT_NEAR(color.b, c.halfway.b, 1e-4f);
            EXPECT_NEAR(color.a, c.halfway.a, 1e-4f);
        }
    }
}

TEST_F(TweenAnimationTest, APathAnimationMovesAlongItsWaypoints) {
    engine::SceneObject* object = engine::SceneObject::Create("Cart");
    object->SetActive(false);
    auto* path = object->AddComponent<engine::PathAnimation>();
    path->m_Waypoints = {{0, 0, 2}, {2, 0, 2}};
    path->m_Duration = 4;
    path->m_Ease = engine::Ease::Linear;
    object->SetActive(true);
    // The path begins at the object's own position: 2 from the origin to the first waypoint, then
    // 2 to the second.
    EXPECT_FLOAT_EQ(path->Path().PathLength(), 4.0f);
    // 3 s of 4 s cover a distance of 3, which is 1 past the corner at (0, 0, 2).
    Frames(10, 0.3f);
    EXPECT_TRUE(engine::Approximately(object->GetTransform()->Position(), glm::vec3(1, 0, 2)));
}

}  // namespace
