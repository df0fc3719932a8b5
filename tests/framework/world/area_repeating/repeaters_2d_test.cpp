/*
 * Checks the scenery that keeps a camera's view filled: a row of tiles that is extended, moved and
 * recycled, objects that follow the view as if infinitely far away, and the tile types that report
 * position and size. Some tests hand a rectangle straight to Initialize and UpdateTransform;
 * others let a row register through the asset link and step the player loop. Fields and link must
 * be set while the object is inactive, since registration happens on enabling. The first step
 * after that starts the area, which then drives its repeaters.
 */
#include "framework/world/area_repeating/repeaters_2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/data_asset.h"
#include "engine/core/player_loop.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "framework/world/area_repeating/rect_area_2d.h"
#include "tests/framework/foundation/foundation_test_support.h"

namespace repeaters_2d_test {
namespace {

using engine::SceneObject;
using Kelm::Framework::AreaRepeating2D::CameraRectArea2D;
using Kelm::Framework::AreaRepeating2D::InfiniteDistanceObject2D;
using Kelm::Framework::AreaRepeating2D::ObjectTile2D;
using Kelm::Framework::AreaRepeating2D::Rect;
using Kelm::Framework::AreaRepeating2D::RectArea2DAssetLink;
using Kelm::Framework::AreaRepeating2D::RendererTile2D;
using Kelm::Framework::AreaRepeating2D::TileRepeater2D;
using Xs = std::vector<float>;

// ExpectCovered measures with this width too, so it suits only rows made with the default width.
constexpr float kTileWidth = 4;

// A valid asset of the wrong type, used to make the link cast fail.
class OtherAsset : public engine::DataAsset {};

class RepeaterTest : public foundation_test::FoundationTest {
  protected:
    // A row whose first tile, 4 wide, is centred at x.
    TileRepeater2D* MakeRow(float x, engine::DataAsset* link = nullptr, float width = kTileWidth,
                            bool infinite = false) {
        SceneObject* first = SceneObject::Create("Tile");
        first->GetTransform()->SetPosition({x, 1, 5});
        auto* tile = first->AddComponent<ObjectTile2D>();
        tile->m_HorizontalLength = width;
        // Replaced by each call, so m_Parent refers to the tiles of the row made last.
        m_Parent = SceneObject::Create("Tiles");
        SceneObject* object = SceneObject::Create("Row");
        object->SetActive(false);
        auto* row = object->AddComponent<TileRepeater2D>();
        row->m_FirstTile = tile;
        row->m_TilesParent = m_Parent->GetTransform();
        // Without a link the row has no area to register with, and the test has to call it
        // directly.
        row->m_RectArea = link;
        row->m_IsInfiniteDistant = infinite;
        // Activation comes last because it registers the row, and with an area already started
        // that initialises it on the spot.
        object->SetActive(true);
        return row;
    }

    // Lists the tile centres by index, which runs from left to right.
    static Xs Positions(const TileRepeater2D& row) {
        Xs xs;
        for (int i = 0; i < row.TileCount(); ++i)
            xs.push_back(row.TileAt(i)->Position().x);
        return xs;
    }

    // An orthographic camera seeing x in [x0, x0 + 10] and y in [0, 5], and its area.
    void MakeArea(float x0, bool orthographic = true) {
        m_Link = engine::DataAsset::Create<RectArea2DAssetLink>("AreaLink");
        SceneObject* cameraObject = SceneObject::Create("Camera");
        // The half width is 2.5 * 2 = 5, so a centre at x0 + 5 sees x0 to x0 + 10.
        cameraObject->GetTransform()->SetPosition({x0 + 5, 2.5f, -10});
        m_Camera = cameraObject->AddComponent<engine::Camera>();
        m_Camera->m_Orthographic = orthographic;
        m_Camera->m_OrthographicSize = 2.5f;
        m_Camera->m_Aspect = 2;
        m_Camera->m_FieldOfView = 90;
        SceneObject* areaObject = SceneObject::Create("Area");
        areaObject->SetActive(false);
        m_Area = areaObject->AddComponent<CameraRectArea2D>();
        m_Area->m_Camera = m_Camera;
        m_Area->m_AssetLink = m_Link;
        areaObject->SetActive(true);
    }

    void PanCamera(float dx) {
        engine::Transform* transform = m_Camera->GetTransform();
        transform->SetPosition(transform->Position() + glm::vec3(dx, 0, 0));
    }

    // The row is contiguous and covers the camera's view.
    void ExpectCovered(const TileRepeater2D& row, const std::string& where) {
        const Xs xs = Positions(row);
        // A failed ASSERT leaves just this helper, not the calling test, but it does keep front()
        // and back() from reading an empty list.
        ASSERT_FALSE(xs.empty()) << where;
        for (size_t i = 1; i < xs.size(); ++i)
            ASSERT_NEAR(xs[i] - xs[i - 1], kTileWidth, 1e-3) << where;
        const float viewMin = m_Camera->GetTransform()->Position().x - 5;
        // Positions are centres, so half a tile is added to reach the edges: centres 2, 6, 10
        // cover 0 to 12 and thus a view of 0 to 10. The small margin absorbs float rounding.
        EXPECT_LE(xs.front() - kTileWidth / 2, viewMin + 1e-3f) << where;
        EXPECT_GE(xs.back() + kTileWidth / 2, viewMin + 10 - 1e-3f) << where;
    }

    SceneObject* m_Parent = nullptr;
    RectArea2DAssetLink* m_Link = nullptr;
    engine::Camera* m_Camera = nullptr;
    CameraRectArea2D* m_Area = nullptr;
};

TEST_F(RepeaterTest, FittingExtendsAndRelaysTheRowAgainstTheView) {
    struct Case {
        float firstX;
        // One tile is added at an end that falls short, so the row may still be too short: the
        // tile at 2 covers 0 to 4, and adding 6 reaches 8 of 10. With the first tile at 5 both
        // ends fall short, and 1 and 9 join together.
        Xs afterInitialize;
        // The updates add what is missing: 2, 6 gains 10, while -2, 2 gains 6 and then 10. The row
        // 1, 5, 9 covers -1 to 11 and stays as it is.
        Xs afterUpdates;  // once nothing changes any more
    };
    // The view spans x 0 to 10; tiles are 4 wide.
    const std::vector<Case> cases = {
        {2, {2, 6}, {2, 6, 10}},
        {-30, {-2, 2}, {-2, 2, 6, 10}},  // wholly left: 7 widths to the right in one step
        {40, {0, 4}, {0, 4, 8}},         // wholly right: 10 widths to the left
        {5, {1, 5, 9}, {1, 5, 9}},
    };
    const Rect view{0, 0, 10, 5};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstX);
        TileRepeater2D* row = MakeRow(c.firstX);
        row->Initialize(view);
        EXPECT_EQ(Positions(*row), c.afterInitialize);
        // No case lacks more than two tiles after Initialize, so the later rounds show that the
        // row settles. Equal rectangles and a change of 1 stand for a camera at rest.
        for (int i = 0; i < 5; ++i)
            row->UpdateTransform(view, view, 1);
        EXPECT_EQ(Positions(*row), c.afterUpdates);
        // The count includes the first tile, which MakeRow creates outside the parent, so the row
        // has to move it there itself.
        EXPECT_EQ(m_Parent->GetTransform()->ChildCount(), static_cast<int>(c.afterUpdates.size()))
            << "every tile lives under the tiles' parent";
        for (int i = 0; i < row->TileCount(); ++i)
            EXPECT_EQ(row->TileAt(i)->Position().z, 5.0f);
    }
}

TEST_F(RepeaterTest, TheRowFollowsAMovingCameraOverManyTileWidths) {
    MakeArea(0);
    TileRepeater2D* row = MakeRow(2, m_Link);
    engine::PlayerLoop::Step(0.1f);
    // One step both initialises the row to 2, 6 and updates it to 2, 6, 10.
    EXPECT_EQ(Positions(*row), (Xs{2, 6, 10}));
    for (int frame = 0; frame < 300; ++frame) {  // about 100 tile widths to the right
        // Less than a tile width per frame, so one new tile at an end is enough to keep up. The
        // view edges also fall at changing places within a tile.
        PanCamera(1.3f);
        engine::PlayerLoop::Step(0.1f);
        ExpectCovered(*row, "right " + std::to_string(frame));
    }
    // 300 * 2.9 = 870 to the left after 390 to the right, so the row passes its starting point and
    // goes well into negative x.
    for (int frame = 0; frame < 300; ++frame) {
        PanCamera(-2.9f);
        engine::PlayerLoop::Step(0.1f);
        ExpectCovered(*row, "left " + std::to_string(frame));
    }
    // A view 10 wide touches at most four tiles of width 4, so five allows for one spare.
    EXPECT_LE(m_Parent->GetTransform()->ChildCount(), 5) << "tiles are recycled, not piled up";

    // 1000 is 250 tile widths, far more than adding one tile per frame could bridge.
    PanCamera(1000);  // a jump: the row is laid out again in one step
    engine::PlayerLoop::Step(0.1f);
    ExpectCovered(*row, "jump right");
    PanCamera(-5000);
    engine::PlayerLoop::Step(0.1f);
    ExpectCovered(*row, "jump left");
    EXPECT_LE(m_Parent->GetTransform()->ChildCount(), 5);
}

TEST_F(RepeaterTest, AnInfinitelyDistantRowKeepsItsOffsetFromTheView) {
    MakeArea(0);
    TileRepeater2D* row = MakeRow(2, m_Link, kTileWidth, true);
    // Lets the row fill up first, so that the positions noted below are settled ones.
    Frames(3, 0.1f);
    // The first tile itself keeps its place relative to the view (a tile may join at an end when
    // the row's edge meets the view's edge within rounding).
    auto firstTileX = [row] { return row->m_FirstTile->GetTransform()->Position().x; };
    const float offset = firstTileX() - m_Camera->GetTransform()->Position().x;
    const Xs still = Positions(*row);
    Frames(5, 0.1f);
    // Compared exactly, without a tolerance, so that even rounding drift in a still view is
    // caught.
    EXPECT_EQ(Positions(*row), still) << "a still camera leaves the tiles alone";
    for (int frame = 0; frame < 100; ++frame) {
        PanCamera(0.7f);
        engine::PlayerLoop::Step(0.1f);
        EXPECT_NEAR(firstTileX() - m_Camera->GetTransform()->Position().x, offset, 1e-3) << frame;
        // An orthographic view has the same size at any depth, so following it must not rescale
        // the tiles.
        EXPECT_EQ(row->TileAt(0)->OwnedSceneObject()->GetTransform()->LocalScale(), glm::vec3(1));
        ExpectCovered(*row, "infinite " + std::to_string(frame));
    }
}

TEST_F(RepeaterTest, APerspectiveApproachShrinksInfinitelyDistantObjects) {
    MakeArea(-5, false);  // camera at x 0, z -10
    SceneObject* moon = SceneObject::Create("Moon");
    moon->GetTransform()->SetPosition({3, 0, 10});
    moon->SetActive(false);
    auto* far = moon->AddComponent<InfiniteDistanceObject2D>();
    far->m_RectArea = m_Link;
    // Activated once link and position are set, so the first step measures the moon at z 10, 20
    // units from the camera.
    moon->SetActive(true);
    engine::PlayerLoop::Step(0.1f);
    Rect previous;
    Rect current;
    float change = 0;
    for (int frame = 0; frame < 10; ++frame) {  // from 20 units away to 10
        engine::Transform* camera = m_Camera->GetTransform();
        camera->SetPosition(camera->Position() + glm::vec3(0, 0, 1));
        if (frame == 0) {
            // Asked after the camera has moved but before the step: the previous rectangle still
            // belongs to 20 units and the current one to 19.
            m_Area->GetUpdateRects(*far, previous, current, change);
            EXPECT_FLOAT_EQ(change, 19.0f / 20.0f);
        }
        engine::PlayerLoop::Step(0.1f);
    }
    // The changes multiply up: 19/20 * 18/19 * ... * 10/11 = 10/20.
    EXPECT_NEAR(moon->GetTransform()->LocalScale().x, 0.5f, 1e-4);
    // The distance from the view's centre at x 0 shrinks by the same factor, 3 * 0.5. The depth
    // stays at 10, since the next ratio is measured from it.
    EXPECT_NEAR(moon->GetTransform()->Position().x, 1.5f, 1e-4);
    EXPECT_EQ(moon->GetTransform()->Position().z, 10.0f);
}

TEST_F(RepeaterTest, ThePerspectiveViewIsMeasuredAtTheRepeatersDepth) {
    MakeArea(-5, false);  // at (0, 2.5, -10), 90 degrees, aspect 2
    struct Case {
        float z;
        Rect expected;
    };
    // At z 0 the distance is 10, so the half height is 10, the half width 20 and y = 2.5 - 10. At
    // z -5 the distance is 5 and the sizes halve.
    for (const Case& c : std::vector<Case>{{0, {-20, -7.5f, 40, 20}}, {-5, {-10, -2.5f, 20, 10}}}) {
        TileRepeater2D* row = MakeRow(0);
        // Moves the first tile and not the row object, after the row was enabled: the depth comes
        // from the tile and is read when asked for.
        row->m_FirstTile->GetTransform()->SetPosition({0, 0, c.z});
        const Rect rect = m_Area->GetRect(*row);
        EXPECT_NEAR(rect.x, c.expected.x, 1e-3) << c.z;
        EXPECT_NEAR(rect.y, c.expected.y, 1e-3) << c.z;
        EXPECT_NEAR(rect.width, c.expected.width, 1e-3) << c.z;
        EXPECT_NEAR(rect.height, c.expected.height, 1e-3) << c.z;
    }
}

TEST_F(RepeaterTest, AZeroWidthTileIsReportedOnceAndNeverLoops) {
    MakeArea(0);
    // The row starts outside the view, so it would have to be both moved and extended, and no
    // number of tiles of width 0 covers that gap.
    TileRepeater2D* row = MakeRow(-100, m_Link, 0);
    Frames(5, 0.1f);
    EXPECT_EQ(row->TileCount(), 1);
    // Comparing the whole list shows that five frames give one message.
    EXPECT_EQ(
        m_Log.Messages(engine::LogLevel::Error),
        (std::vector<std::string>{"Row (Kelm.Framework.AreaRepeating2D.TileRepeater2D): the "
                                  "tile width 0 is not above 0; the tiles are not repeated."}));
}

TEST_F(RepeaterTest, ARepeaterAtTheCamerasDepthKeepsAFiniteScale) {
    MakeArea(-5, false);
    SceneObject* flat = SceneObject::Create("Flat");
    flat->GetTransform()->SetPosition({1, 0, -10});  // the camera's own depth
    flat->SetActive(false);
    auto* object = flat->AddComponent<InfiniteDistanceObject2D>();
    object->m_RectArea = m_Link;
    flat->SetActive(true);
    Frames(3, 0.1f);
    const glm::vec3 scale = flat->GetTransform()->LocalScale();
    const glm::vec3 position = flat->GetTransform()->Position();
    // With a distance of 0 the change counts as 1, so the scale is untouched instead of becoming
    // NaN or infinite.
    EXPECT_EQ(scale, glm::vec3(1));
    EXPECT_TRUE(std::isfinite(position.x) && std::isfinite(position.y));
    EXPECT_EQ(m_Log.Count(engine::LogLevel::Warning), 1u);
}

TEST_F(RepeaterTest, RegistrationFollowsEnableAndALateRepeaterIsInitialised) {
    MakeArea(0);
    engine::PlayerLoop::Step(0.1f);  // the area has started
    TileRepeater2D* late = MakeRow(2, m_Link);
    EXPECT_EQ(Positions(*late), (Xs{2, 6})) << "initialised when it registered";
    engine::PlayerLoop::Step(0.1f);
    EXPECT_EQ(Positions(*late), (Xs{2, 6, 10}));

    late->SetEnabled(false);
    // The view moves to 40 to 50, wholly past the row, which covers 0 to 12.
    PanCamera(40);
    engine::PlayerLoop::Step(0.1f);
    EXPECT_EQ(Positions(*late), (Xs{2, 6, 10})) << "unregistered while disabled";
    late->SetEnabled(true);  // registers again: the row is kept and fitted
    // No step runs in between, so enabling by itself must have fitted the row to the new view.
    ExpectCovered(*late, "after enabling again");
}

TEST_F(RepeaterTest, ALinkWithoutAnAreaOrOfAnotherKindIsReported) {
    auto* emptyLink = engine::DataAsset::Create<RectArea2DAssetLink>("EmptyLink");
    TileRepeater2D* row = MakeRow(2, emptyLink);
    engine::PlayerLoop::Step(0.1f);
    // Not even the first tile is counted, because without an area the row is never initialised.
    EXPECT_EQ(row->TileCount(), 0);
    EXPECT_EQ(m_Log.Messages(engine::LogLevel::Warning),
              (std::vector<std::string>{
                  "Row (Kelm.Framework.AreaRepeating2D.TileRepeater2D): its area link EmptyLink "
                  "(Kelm.Framework.AreaRepeating2D.RectArea2DAssetLink) holds no area yet; it "
                  "registers when it is next enabled."}));

    auto* wrong = engine::DataAsset::Create<OtherAsset>("Wrong");
    // No step follows: the failed cast is reported while the row is being activated.
    MakeRow(2, wrong);
    ASSERT_EQ(m_Log.Count(engine::LogLevel::Error), 1u);
    EXPECT_NE(m_Log.Messages(engine::LogLevel::Error)[0].find("InvalidCastException"),
              std::string::npos);
}

TEST_F(RepeaterTest, ARendererTileIsMeasuredByItsBounds) {
    SceneObject* object = SceneObject::Create("Hill");
    object->GetTransform()->SetPosition({10, 0, 0});
    auto* renderer = object->AddComponent<engine::MeshRenderer>();
    // Centre and half sizes: the middle lies 1 to the right of the object, so x is 10 + 1 = 11,
    // and the full size is 4 by 2.
    renderer->m_LocalBounds = {{1, 0, 0}, {2, 1, 0.5f}};
    auto* tile = object->AddComponent<RendererTile2D>();
    EXPECT_EQ(tile->Position(), glm::vec3(11, 0, 0));
    EXPECT_EQ(tile->Width(), 4.0f);
    EXPECT_EQ(tile->Height(), 2.0f);
    tile->SetPosition({0, 3, 1});
    // Setting a tile's position places the middle of its bounds, so the object goes to 0 - 1 = -1.
    EXPECT_EQ(object->GetTransform()->Position(), glm::vec3(-1, 3, 1));
    EXPECT_EQ(tile->Position(), glm::vec3(0, 3, 1));
    object->GetTransform()->SetLocalScale({2, 2, 2});
    EXPECT_EQ(tile->Width(), 8.0f);

    // Without a renderer there is nothing to measure: the width is 0 and an error is logged.
    auto* bare = SceneObject::Create("Bare")->AddComponent<RendererTile2D>();
    EXPECT_EQ(bare->Width(), 0.0f);
    EXPECT_EQ(m_Log.Count(engine::LogLevel::Error), 1u);
}

}  // namespace
}  // namespace repeaters_2d_test
