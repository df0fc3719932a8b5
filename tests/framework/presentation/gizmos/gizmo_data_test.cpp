/*
 * Checks the numbers behind gizmo drawing: the defaults of the data assets, the placing of shapes
 * from a pose, and the way drawers and groups combine poses. The pose tests share a turn of 90
 * degrees about y, which takes +z to +x, so an offset along z shows up as a change in x. Some
 * offsets are scaled by the pose and others are not, and the expected positions pin down which.
 */
#include "framework/presentation/gizmos/gizmo_data.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/math/maths.h"
#include "tests/framework/foundation/foundation_test_support.h"

namespace {

using namespace Kelm::Framework::GizmoUtilities;

class GizmoDataTest : public foundation_test::FoundationTest {};

// Used for positions, which pick up rounding errors when they go through a rotation.
bool Near(const glm::vec3& a, const glm::vec3& b) {
    return engine::Approximately(a, b);
}

TEST_F(GizmoDataTest, DefaultsAreTheAuthoredOnes) {
    auto* cube = engine::DataAsset::Create<CubeGizmoData>("CubeGizmo");
    EXPECT_TRUE(cube->CanShow());
    EXPECT_EQ(cube->Color(), engine::Color::White());
    EXPECT_FALSE(cube->AlwaysResetRotation());
    EXPECT_EQ(cube->Size(), glm::vec3(1));
    auto* sphere = engine::DataAsset::Create<SphereGizmoData>("SphereGizmo");
    EXPECT_EQ(sphere->Radius(), 1.0f);
    EXPECT_TRUE(sphere->UseMaxFactorInScale());
    auto* line = engine::DataAsset::Create<LineGizmoData>("LineGizmo");
    EXPECT_EQ(line->StartOffsset(), glm::vec3(0));
    EXPECT_EQ(line->EndOffset(), glm::vec3(1));
    auto* mesh = engine::DataAsset::Create<MeshGizmoData>("MeshGizmo");
    EXPECT_EQ(mesh->SubmeshIndex(), -1);
    EXPECT_EQ(mesh->Mesh(), nullptr);
    auto* icon = engine::DataAsset::Create<IconGizmoData>("IconGizmo");
    EXPECT_TRUE(icon->AllowScaling());
    EXPECT_EQ(icon->Tint(), engine::Color::White());
    // glm::quat takes w first, so (1, 0, 0, 0) means no rotation.
    EXPECT_EQ(GizmoTransform::Identity(),
              GizmoTransform(glm::vec3(0), glm::quat(1, 0, 0, 0), glm::vec3(1)));
    EXPECT_EQ(GizmoTransform(glm::vec3(1, 2, 3)).scale, glm::vec3(1));
    EXPECT_STREQ(GizmoUtility::UseMaxFactorInScaleTooltip,
                 "If true, use the maximum factor(x, y, z) in scale as the scale. Otherwise, use "
                 "minimum factor.");
}

TEST_F(GizmoDataTest, UtilityScaleAndOffset) {
    EXPECT_EQ(GizmoUtility::GetScale({2, -1, 5}, true), 5.0f);
    // The sign is kept: the result is -1 and not its size.
    EXPECT_EQ(GizmoUtility::GetScale({2, -1, 5}, false), -1.0f);
    const GizmoTransform turned({1, 0, 0}, engine::Euler(0, 90, 0));
    // The offset is scaled first, to (0, 0, 2), then turned to (2, 0, 0) and added to the position
    // (1, 0, 0).
    EXPECT_TRUE(Near(GizmoUtility::OffsetPosition({0, 0, 1}, turned, {2, 2, 2}), {3, 0, 0}));
}

TEST_F(GizmoDataTest, ShapesPlaceTheirPartsByPoseAndScale) {
    const GizmoTransform pose({1, 2, 3}, engine::Euler(0, 90, 0), {2, 3, 4});
    auto* sphere = engine::DataAsset::Create<SphereGizmoData>("S");
    // The radius of 1 is multiplied by the largest scale factor, 4; with the flag off it is the
    // smallest, 2.
    EXPECT_EQ(sphere->DrawnRadius(pose), 4.0f);
    sphere->m_UseMaxFactorInScale = false;
    EXPECT_EQ(sphere->DrawnRadius(pose), 2.0f);
    auto* line = engine::DataAsset::Create<LineGizmoData>("L");
    line->m_EndOffset = {0, 0, 1};
    EXPECT_TRUE(Near(line->Start(pose), {1, 2, 3}));
    // The z scale of 4 stretches the end offset to 4, which the turn lays along x: 1 + 4 = 5.
    EXPECT_TRUE(Near(line->End(pose), {5, 2, 3}));
    auto* cube = engine::DataAsset::Create<CubeGizmoData>("C");
    cube->m_CenterOffset = {0, 0, 1};
    EXPECT_TRUE(Near(cube->Center(pose), {2, 2, 3}));  // the centre offset is not scaled
    const std::vector<glm::vec3> corners = cube->Corners(pose);
    ASSERT_EQ(corners.size(), 8u);
    // The first corner is the negative one on all three axes. Half the unit size times the scale
    // (2, 3, 4) gives (1, 1.5, 2), turned with the pose around the shifted centre.
    EXPECT_TRUE(
        Near(corners.front(), glm::vec3(2, 2, 3) + pose.rotation * glm::vec3(-1, -1.5f, -2)));
}

TEST_F(GizmoDataTest, DrawersAndGroupsComposePoses) {
    engine::SceneObject* object = engine::SceneObject::Create("Spawn Point");
    object->GetTransform()->SetPosition({10, 0, 0});
    object->GetTransform()->SetRotation(engine::Euler(0, 90, 0));
    object->GetTransform()->SetLocalScale({2, 2, 2});
    auto* drawer = object->AddComponent<AlwaysGizmoDrawer>();
    drawer->m_Offset = GizmoTransform({0, 0, 1}, glm::quat(1, 0, 0, 0), {1, 2, 3});
    GizmoTransform drawn = drawer->DrawTransform();
    // The drawer's offset turns with the object but is not scaled by it: 10 + 1 = 11, where
    // scaling would give 12. The scales do multiply, 2 * (1, 2, 3).
    EXPECT_TRUE(Near(drawn.position, {11, 0, 0}));
    EXPECT_EQ(drawn.scale, glm::vec3(2, 4, 6));
    drawer->m_UseTransformRotation = false;
    drawer->m_UseTransformScale = false;
    drawn = drawer->DrawTransform();
    // With both flags off the offset stays along z and its own scale is used alone. The object's
    // position still counts.
    EXPECT_TRUE(Near(drawn.position, {10, 0, 1}));
    EXPECT_EQ(drawn.scale, glm::vec3(1, 2, 3));

    const GizmoTransform group({1, 0, 0}, engine::Euler(0, 90, 0), {2, 2, 2});
    const GizmoTransform child = GizmoGroupData::ChildTransform(
        group, GizmoTransform({0, 0, 1}, glm::quat(1, 0, 0, 0), {3, 1, 1}));
    // Unlike the drawer, a group scales its child's offset: 1 is doubled to 2, turned onto x and
    // added to the group's 1. The child's scale is multiplied as well, 2 * (3, 1, 1).
    EXPECT_TRUE(Near(child.position, {3, 0, 0}));
    EXPECT_EQ(child.scale, glm::vec3(6, 2, 2));

    // Drawing has no editor to draw in: it runs through the data and shows nothing.
    auto* groupData = engine::DataAsset::Create<GizmoGroupData>("GizmoGroup");
    // The second entry has no gizmo data, so drawing must get past an empty entry without logging
    // anything.
    groupData->m_Gizmos = {{engine::DataAsset::Create<SphereGizmoData>("S"), {}}, {}};
    drawer->m_Data = groupData;
    drawer->DrawGizmo();
    EXPECT_TRUE(m_Log.Entries().empty());
}

}  // namespace
