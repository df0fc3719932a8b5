/*
 * Checks how anchors, pivot, size and offsets place a rectangle within its parent, and how that
 * turns into local and world positions. The tests share one parent and one child, set the child's
 * values and read the results back at once, without running a frame. They also go the other way,
 * from a moved transform to the anchored position.
 */
#include "engine/ui/rect_transform.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/math/maths.h"
#include "tests/engine/engine_test_fixture.h"

namespace engine_test {
namespace {

using engine::RectTransform;
using engine::SceneObject;

class RectTransformTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A 400 x 200 parent with its pivot at the bottom left.
        m_Parent = SceneObject::Create("Parent")->AddComponent<RectTransform>();
        // With the pivot at the bottom left and the parent at the origin, the child's local
        // coordinates count from that corner and equal its world coordinates until a test moves
        // the parent.
        m_Parent->SetPivot({0, 0});
        m_Parent->SetSizeDelta({400, 200});
        auto* child = SceneObject::Create("Child");
        // False keeps the local position instead of the world position when the parent changes.
        child->GetTransform()->SetParent(m_Parent->GetTransform(), false);
        m_Child = child->AddComponent<RectTransform>();
    }
    RectTransform* m_Parent = nullptr;
    RectTransform* m_Child = nullptr;
};

// The rectangle is relative to the child's own pivot, so its minimum is minus the pivot times the
// size.
struct PlacementCase {
    const char* name;
    glm::vec2 anchorMin, anchorMax, pivot, sizeDelta, anchored;
    glm::vec2 local;  // the transform's local x and y
    engine::Rect rect;
};

TEST_F(RectTransformTest, AnchorsPivotAndSizePlaceTheRectInItsParent) {
    // The centred case: the anchor is at half of 400 x 200, so (200, 100) plus (10, -5) gives
    // (210, 95). The inset case: the anchors span the full width of 400, and a size delta of -40
    // leaves 360. Its pivot is on the left edge, so the rectangle starts at x = 0.
    const PlacementCase cases[] = {
        {"centred point anchor",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {100, 50},
         {10, -5},
         {210, 95},
         {-50, -25, 100, 50}},
        {"top right anchor, pivot at its corner",
         {1, 1},
         {1, 1},
         {1, 1},
         {100, 50},
         {-20, -10},
         {380, 190},
         {-100, -50, 100, 50}},
        {"stretched over the parent",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {0, 0},
         {200, 100},
         {-200, -100, 400, 200}},
        {"stretched across, inset by 20",
         {0, 0.5f},
         {1, 0.5f},
         {0, 0.5f},
         {-40, 30},
         {20, 0},
         {20, 100},
         {0, -15, 360, 30}},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All five values are set in each case, since the same child is reused and an omitted one
        // would carry over.
        m_Child->SetAnchorMin(c.anchorMin);
        m_Child->SetAnchorMax(c.anchorMax);
        m_Child->SetPivot(c.pivot);
        m_Child->SetSizeDelta(c.sizeDelta);
        m_Child->SetAnchoredPosition(c.anchored);
        const glm::vec3 local = m_Child->GetTransform()->LocalPosition();
        EXPECT_TRUE(engine::Approximately(glm::vec2(local.x, local.y), c.local));
        // Reads the position back from the placed transform, so the two conversions must undo each
        // other.
        EXPECT_TRUE(engine::Approximately(m_Child->AnchoredPosition(), c.anchored));
        EXPECT_EQ(m_Child->GetRect(), c.rect);
    }
}

TEST_F(RectTransformTest, ATweenOfTheLocalPositionMovesTheAnchoredPosition) {
    m_Child->SetAnchoredPosition({0, 0});
    m_Child->GetTransform()->SetLocalPosition({250, 130, 0});
    // The child keeps its default anchors at the parent's centre, so (250, 130) less (200, 100)
    // leaves (50, 30).
    EXPECT_TRUE(engine::Approximately(m_Child->AnchoredPosition(), glm::vec2(50, 30)));
}

TEST_F(RectTransformTest, OffsetsSetTheEdgesAndStretchFillsTheParent) {
    m_Child->SetAnchorMin({0, 0});
    m_Child->SetAnchorMax({1, 1});
    m_Child->SetOffsetMin({10, 20});
    // The upper offset counts from the parent's top right corner, so negative values move the
    // edges inwards: 400 - 10 - 30 = 360 wide and 200 - 20 - 40 = 140 high.
    m_Child->SetOffsetMax({-30, -40});
    EXPECT_TRUE(engine::Approximately(m_Child->OffsetMin(), glm::vec2(10, 20)));
    EXPECT_TRUE(engine::Approximately(m_Child->OffsetMax(), glm::vec2(-30, -40)));
    EXPECT_EQ(m_Child->GetRect().Size(), glm::vec2(360, 140));
    const engine::Rect world = m_Child->WorldRect();
    EXPECT_TRUE(engine::Approximately(world.Min(), glm::vec2(10, 20)));
    EXPECT_TRUE(engine::Approximately(world.Max(), glm::vec2(370, 160)));

    // Clears the offsets set above, so the child covers its parent exactly.
    m_Child->Stretch();
    EXPECT_EQ(m_Child->WorldRect(), (engine::Rect{0, 0, 400, 200}));
}

TEST_F(RectTransformTest, WorldCornersFollowTheParentsScaleAndRotation) {
    m_Parent->GetTransform()->SetPosition({1000, 500, 0});
    m_Parent->GetTransform()->SetLocalScale({2, 2, 1});
    m_Parent->GetTransform()->SetRotation(engine::Euler(0, 0, 90));
    m_Child->SetSizeDelta({10, 20});
    m_Child->SetAnchoredPosition({0, 0});  // centred at the parent's (200, 100)
    const auto corners = m_Child->GetWorldCorners();
    // Local (195, 90) scaled to (390, 180), turned a quarter anticlockwise.
    EXPECT_LT(glm::distance(corners[0], glm::vec3(1000 - 180, 500 + 390, 0)), 1e-3f);
    // The centre takes the same path: (200, 100) doubles to (400, 200), turns to (-200, 400) and
    // is then moved by the parent's position. The tolerance covers rounding in the rotation.
    EXPECT_LT(glm::distance(m_Child->NormalizedToWorld({0.5f, 0.5f}),
                            glm::vec3(1000 - 200, 500 + 400, 0)),
              1e-3f);
}

}  // namespace
}  // namespace engine_test
