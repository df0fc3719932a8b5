/*
 * Checks how a canvas takes its size from the screen or from a camera's view, and how the groups
 * above an element combine. The tests build small hierarchies on the fixture's screen of 1080 x
 * 1920, then read back rectangles, scale factors and group results. The overlay cases read their
 * layout right after a resolution change, while the camera case runs a frame first.
 */
#include "engine/ui/canvas.h"

#include <gtest/gtest.h>

#include "engine/core/player_loop.h"
#include "engine/math/maths.h"
#include "engine/render/camera.h"
#include "tests/engine/engine_test_fixture.h"
#include "tests/engine/ui/ui_test_support.h"

namespace engine_test {
namespace {

using engine::Canvas;
using engine::CanvasGroup;
using engine::CanvasScaler;
using engine::Screen;

class CanvasTest : public EngineTest {};

TEST_F(CanvasTest, AnOverlayCanvasCoversTheScreenInPixels) {
    Canvas* canvas = MakeCanvas("Canvas");
    EXPECT_EQ(Screen::Width(), 1080);
    EXPECT_EQ(engine::RectTransform::Of(canvas)->WorldRect(), (engine::Rect{0, 0, 1080, 1920}));
    // Positions count from the canvas centre at (540, 960). The image's centre is at (100, 100),
    // and half its size of 200 puts its lower left corner on (0, 0).
    engine::Image* corner = MakeImage("Corner", canvas, {-440, -860}, {200, 200});
    EXPECT_EQ(corner->GetRectTransform()->WorldRect(), (engine::Rect{0, 0, 200, 200}));
    EXPECT_EQ(corner->GetCanvas(), canvas);

    // No frame runs before the next check, so the overlay canvas must already follow the new
    // resolution.
    Screen::SetResolution(720, 1280);
    EXPECT_EQ(engine::RectTransform::Of(canvas)->WorldRect(), (engine::Rect{0, 0, 720, 1280}));
}

// The match value matters only in the MatchWidthOrHeight mode; the expand and shrink cases leave
// it at 0.
struct ScalerCase {
    const char* name;
    int width, height;
    engine::ScreenMatchMode mode;
    float match;
    float factor;
};

TEST_F(CanvasTest, TheScalerFitsTheReferenceResolutionToTheScreen) {
    // A screen of 2160 x 1920 is 2 times the reference in width and 1 time in height. Halfway
    // gives the geometric mean √2, not the average 1.5. Expand takes the smaller ratio, and Shrink
    // the larger.
    const ScalerCase cases[] = {
        {"half size, match width", 540, 960, engine::ScreenMatchMode::MatchWidthOrHeight, 0, 0.5f},
        {"wider, match width", 2160, 1920, engine::ScreenMatchMode::MatchWidthOrHeight, 0, 2},
        {"wider, match height", 2160, 1920, engine::ScreenMatchMode::MatchWidthOrHeight, 1, 1},
        {"wider, halfway", 2160, 1920, engine::ScreenMatchMode::MatchWidthOrHeight, 0.5f,
         1.4142135f},
        {"wider, expand", 2160, 1920, engine::ScreenMatchMode::Expand, 0, 1},
        {"wider, shrink", 2160, 1920, engine::ScreenMatchMode::Shrink, 0, 2},
    };
    Canvas* canvas = MakeCanvas("Canvas");
    auto* scaler = canvas->GetSceneObject()->AddComponent<CanvasScaler>();
    scaler->m_UiScaleMode = engine::ScaleMode::ScaleWithScreenSize;
    scaler->m_ReferenceResolution = {1080, 1920};
    for (const ScalerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One scaler serves all cases, so each case must set mode, match and resolution, or it
        // would inherit values from the one before.
        scaler->m_ScreenMatchMode = c.mode;
        scaler->m_MatchWidthOrHeight = c.match;
        Screen::SetResolution(c.width, c.height);
        EXPECT_NEAR(canvas->ScaleFactor(), c.factor, 1e-5f);
        // The canvas keeps covering the screen: its own size shrinks or grows by the factor.
        const engine::Rect world = engine::RectTransform::Of(canvas)->WorldRect();
        EXPECT_NEAR(world.width, static_cast<float>(c.width), 1e-2f);
        EXPECT_NEAR(world.height, static_cast<float>(c.height), 1e-2f);
        // In its own units the canvas is the screen width divided by the factor: 2160 / 2 = 1080
        // when matching width.
        EXPECT_NEAR(engine::RectTransform::Of(canvas)->GetRect().width, c.width / c.factor, 1e-2f);
    }
}

TEST_F(CanvasTest, ACameraCanvasFillsTheViewAtItsPlaneDistance) {
    auto* camera = engine::SceneObject::Create("Eye")->AddComponent<engine::Camera>();
    camera->m_Orthographic = true;
    camera->m_OrthographicSize = 5;
    camera->GetTransform()->SetPosition({1, 2, 3});
    Canvas* canvas = MakeCanvas("Canvas");
    canvas->SetRenderMode(engine::RenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(camera);
    canvas->m_PlaneDistance = 10;
    Frames(1);  // laid out at the frame's start
    const engine::Transform* t = canvas->GetTransform();
    // The canvas lies 10 in front of the camera along positive z, so 3 becomes 13.
    EXPECT_TRUE(engine::Approximately(t->Position(), glm::vec3(1, 2, 13)));
    // The orthographic size is half the view's height, so 10 world units are spread over 1920
    // pixels.
    EXPECT_NEAR(t->LocalScale().x, 10.0f / 1920.0f, 1e-7f);
    EXPECT_EQ(canvas->RaycastCamera(), camera);
}

TEST_F(CanvasTest, GroupsCombineDownTheHierarchyUntilOneIgnoresItsParents) {
    Canvas* canvas = MakeCanvas("Canvas");
    engine::Image* outer = MakeImage("Outer", canvas, {0, 0}, {100, 100});
    engine::Image* inner = MakeImage("Inner", outer, {0, 0}, {50, 50});
    auto* outerGroup = outer->GetSceneObject()->AddComponent<CanvasGroup>();
    auto* innerGroup = inner->GetSceneObject()->AddComponent<CanvasGroup>();
    outerGroup->SetAlpha(0.5f);
    innerGroup->SetAlpha(0.5f);
    // Alphas multiply, 0.5 · 0.5 = 0.25, but for the two switches one false group on the way up is
    // enough, although the inner group still allows both.
    outerGroup->SetInteractable(false);
    outerGroup->SetBlocksRaycasts(false);
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(inner), 0.25f);
    EXPECT_FALSE(CanvasGroup::AllowsInteraction(inner));
    EXPECT_FALSE(CanvasGroup::AllowsRaycasts(inner));

    // The walk up stops at this group, so just its own alpha of 0.5 and its own switches count.
    innerGroup->SetIgnoreParentGroups(true);
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(inner), 0.5f);
    EXPECT_TRUE(CanvasGroup::AllowsInteraction(inner));
    EXPECT_TRUE(CanvasGroup::AllowsRaycasts(inner));

    // Disabling the group also takes away its ignore flag, so the outer group's raycast setting
    // applies to the image again.
    innerGroup->SetEnabled(false);  // a disabled group counts for nothing
    EXPECT_FALSE(CanvasGroup::AllowsRaycasts(inner));
    // NaN is stored as 0. Kept as it is, it would turn each alpha multiplied with it into NaN.
    outerGroup->SetAlpha(NAN);
    EXPECT_EQ(outerGroup->Alpha(), 0.0f);
}

}  // namespace
}  // namespace engine_test
