/*
 * Checks how a camera-driven area announces itself through an asset link, calls its registered
 * repeaters and works out the rectangle visible at a repeater's depth. MakeArea builds the camera
 * and the area, the tests register Probe objects and step the player loop, and the probes record
 * the calls and rectangles they receive. Probes are registered by raw pointer and live on the
 * test's stack, so they must stay alive while the loop is stepped. The expected rectangles follow
 * from the camera numbers in MakeArea.
 */
#include "framework/world/area_repeating/rect_area_2d.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/data_asset.h"
#include "engine/core/player_loop.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "tests/framework/foundation/foundation_test_support.h"

namespace rect_area_2d_test {
namespace {

using engine::SceneObject;
using Kelm::Framework::AreaRepeating2D::CameraRectArea2D;
using Kelm::Framework::AreaRepeating2D::IRepeater2D;
using Kelm::Framework::AreaRepeating2D::Rect;
using Kelm::Framework::AreaRepeating2D::RectArea2DAssetLink;
using Lines = std::vector<std::string>;

// A plain repeater that writes what it is given.
struct Probe : IRepeater2D {
    std::string name;
    float z = 0;
    float previousZ = 0;
    // Not owned, and dereferenced by Initialize and UpdateTransform, so it must be set before the
    // probe is registered.
    Lines* journal = nullptr;
    Rect current;
    Rect previous;
    float change = 0;

    float CurrentPositionZ() const override { return z; }
    float PreviousPositionZ() const override { return previousZ; }
    void Initialize(const Rect& rect) override {
        current = rect;
        journal->push_back(name + " Initialize");
    }
    void UpdateTransform(const Rect& before, const Rect& now, float k) override {
        previous = before;
        current = now;
        change = k;
        journal->push_back(name + " Update");
        // Moves on only after the update, so that until then the area can still measure last
        // frame's rectangle at the depth the probe had last frame.
        previousZ = z;
    }
};

class RectAreaTest : public foundation_test::FoundationTest {
  protected:
    void MakeArea(bool orthographic) {
        m_Link = engine::DataAsset::Create<RectArea2DAssetLink>("AreaLink");
        SceneObject* cameraObject = SceneObject::Create("Camera");
        cameraObject->GetTransform()->SetPosition({0, 2.5f, -10});
        m_Camera = cameraObject->AddComponent<engine::Camera>();
        m_Camera->m_Orthographic = orthographic;
        // A half height of 2.5 around y 2.5 and an aspect of 2 show x from -5 to 5 and y from 0 to
        // 5.
        m_Camera->m_OrthographicSize = 2.5f;
        m_Camera->m_Aspect = 2;
        m_Camera->m_FieldOfView = 90;
        SceneObject* areaObject = SceneObject::Create("Area");
        // The object stays inactive until camera and link are assigned, because activating it is
        // what makes the area use them.
        areaObject->SetActive(false);
        m_Area = areaObject->AddComponent<CameraRectArea2D>();
        m_Area->m_Camera = m_Camera;
        m_Area->m_AssetLink = m_Link;
        areaObject->SetActive(true);
    }
    Probe MakeProbe(const std::string& name, float z) {
        Probe probe;
        probe.name = name;
        probe.z = z;
        // Equal depths mean the first update sees no movement of the probe itself.
        probe.previousZ = z;
        probe.journal = &m_Journal;
        return probe;
    }
    static void ExpectRect(const Rect& actual, const Rect& expected, const std::string& where) {
        EXPECT_NEAR(actual.x, expected.x, 1e-3) << where;
        EXPECT_NEAR(actual.y, expected.y, 1e-3) << where;
        EXPECT_NEAR(actual.width, expected.width, 1e-3) << where;
        EXPECT_NEAR(actual.height, expected.height, 1e-3) << where;
    }

    RectArea2DAssetLink* m_Link = nullptr;
    engine::Camera* m_Camera = nullptr;
    CameraRectArea2D* m_Area = nullptr;
    Lines m_Journal;
};

TEST_F(RectAreaTest, TheAreaLinksItselfAndUpdatesItsRepeatersInOrder) {
    MakeArea(true);
    // The link is filled by activation alone; no frame has run yet.
    EXPECT_EQ(m_Link->Area(), m_Area);
    Probe a = MakeProbe("A", 0);
    Probe b = MakeProbe("B", 0);
    m_Area->AddRepeater(&a);
    m_Area->AddRepeater(&b);
    m_Area->AddRepeater(&a);  // duplicates are kept
    // The first step starts the area: it initialises the whole list, then updates the whole list,
    // within one frame.
    engine::PlayerLoop::Step(0.1f);
    EXPECT_EQ(m_Journal, (Lines{"A Initialize", "B Initialize", "A Initialize", "A Update",
                                "B Update", "A Update"}));
    m_Journal.clear();
    m_Area->RemoveRepeater(&a);  // the first occurrence
    engine::PlayerLoop::Step(0.1f);
    // Taking the first A out of A, B, A leaves B, A, so the order of the calls changes too.
    EXPECT_EQ(m_Journal, (Lines{"B Update", "A Update"}));

    m_Journal.clear();
    Probe late = MakeProbe("Late", 0);
    m_Area->AddRepeater(&late);
    EXPECT_EQ(m_Journal, (Lines{"Late Initialize"})) << "registered after the start";
}

TEST_F(RectAreaTest, AnOrthographicViewIsTheSameAtEveryDepth) {
    MakeArea(true);
    Probe probe = MakeProbe("P", 30);
    m_Area->AddRepeater(&probe);
    engine::PlayerLoop::Step(0.1f);
    // Half the width is 2.5 * 2 = 5, so x starts at 0 - 5 and y at 2.5 - 2.5. The depth of 30
    // plays no part.
    ExpectRect(m_Area->GetRect(probe), {-5, 0, 10, 5}, "at 30");
    m_Camera->GetTransform()->SetPosition({3, 2.5f, -10});
    engine::PlayerLoop::Step(0.1f);
    ExpectRect(probe.previous, {-5, 0, 10, 5}, "last frame");
    ExpectRect(probe.current, {-2, 0, 10, 5}, "this frame");
    EXPECT_EQ(probe.change, 1.0f);
}

TEST_F(RectAreaTest, APerspectiveViewScalesWithTheDistance) {
    MakeArea(false);  // 90 degrees: the half height equals the distance
    Probe probe = MakeProbe("P", 10);
    m_Area->AddRepeater(&probe);
    engine::PlayerLoop::Step(0.1f);
    // From z -10 to z 10 is 20, so the half height is 20 and the half width 40: x = -40, y = 2.5 -
    // 20 = -17.5.
    ExpectRect(m_Area->GetRect(probe), {-40, -17.5f, 80, 40}, "20 away");
    m_Camera->GetTransform()->SetPosition({0, 2.5f, 0});  // now 10 away
    engine::PlayerLoop::Step(0.1f);
    // The change is the new size over the old, here 20 / 40, the same as the ratio of the
    // distances 10 / 20.
    EXPECT_FLOAT_EQ(probe.change, 0.5f);
    ExpectRect(probe.current, {-20, -7.5f, 40, 20}, "this frame");
    ExpectRect(probe.previous, {-40, -17.5f, 80, 40}, "last frame, at its distance");
    EXPECT_EQ(m_Log.Count(engine::LogLevel::Warning), 0u);

    // The distance is 0 and the view there has no size, so a ratio would be 0 / 0; a change of 1
    // leaves the repeater as it is.
    Probe flat = MakeProbe("Flat", 0);  // at the camera's depth
    m_Area->AddRepeater(&flat);
    Frames(3, 0.1f);
    EXPECT_EQ(flat.change, 1.0f);
    EXPECT_EQ(m_Log.Count(engine::LogLevel::Warning), 1u) << "once per area";
}

}  // namespace
}  // namespace rect_area_2d_test
