/*
 * Drives animation components through whole frames and checks the tweens they make. In each test
 * the object is switched off before the component is added, because the component makes its tween
 * when the object becomes active, after its fields have been set. The frames that follow advance
 * the tween, and the result is read back from the transform or the graphic.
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
    move->m_AutoPlay = false;
    EXPECT_FALSE(move->HasTween());
    object->SetActive(true);
    ASSERT_TRUE(move->HasTween());
    EXPECT_FALSE(move->Tween().IsPlaying());
    EXPECT_EQ(move->Tween().Target(), object);
    engine::TweenHandle tween = move->Tween();
    tween.Play();
    // Five frames of 0.2 s make one second, half of the linear two-second move to x = 4.
    Frames(5, 0.2f);
    EXPECT_NEAR(object->GetTransform()->Position().x, 2.0f, 1e-4f);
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
    // m_AutoPlay is left at its default here and the fade runs by itself: half of its one second
    // takes alpha from 1 to 0.5.
    Frames(5, 0.1f);
    EXPECT_NEAR(text->GetColor().a, 0.5f, 1e-4f);
    EXPECT_EQ(fade->AnimationType(), TweenAnimationType::Fade);

    engine::SceneObject* second = engine::SceneObject::Create("Wrong");
    second->SetActive(false);
    auto* wrong = second->AddComponent<TweenAnimation>();  // a move of a graphic
    wrong->m_Target = text;
    second->SetActive(true);
    EXPECT_FALSE(wrong->HasTween());
    EXPECT_EQ(m_Log.Entries().size(), 1u);
}

TEST_F(TweenAnimationTest, APathAnimationMovesAlongItsWaypoints) {
    engine::SceneObject* object = engine::SceneObject::Create("Cart");
    object->SetActive(false);
    auto* path = object->AddComponent<engine::PathAnimation>();
    path->m_Waypoints = {{0, 0, 2}, {2, 0, 2}};
    path->m_Duration = 4;
    path->m_Ease = engine::Ease::Linear;
    object->SetActive(true);
    // The path begins at the object's own position, so its two legs are 2 + 2 = 4 long. Three of
    // the four seconds then cover 3 units, the last of them on the second leg.
    EXPECT_FLOAT_EQ(path->Path().PathLength(), 4.0f);
    Frames(10, 0.3f);
    EXPECT_TRUE(engine::Approximately(object->GetTransform()->Position(), glm::vec3(1, 0, 2)));
}

}  // namespace
