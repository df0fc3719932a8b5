/*
 * Drives path tweens frame by frame and checks where they place a scene object's transform. The
 * tests build a path from the mover's current position plus a list of waypoints, set linear easing
 * where time must map evenly to distance, then query the path directly or step frames and read the
 * transform back. Loops, jumps, waypoint reports and the loss of the mover are covered as well.
 */
#include "engine/animation/path_tween.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/maths.h"
#include "tests/engine/engine_test_fixture.h"

namespace {

using engine::PathTween;
using engine::PathType;

class PathTweenTest : public engine_test::EngineTest {
  protected:
    engine::Transform* Mover(glm::vec3 at = {}) {
        engine::Transform* transform = engine::SceneObject::Create("Mover")->GetTransform();
        transform->SetPosition(at);
        return transform;
    }
};

bool Near(const glm::vec3& a, const glm::vec3& b, float tolerance = 1e-4f) {
    return glm::length(a - b) < tolerance;
}

TEST_F(PathTweenTest, ALinearPathRunsAtConstantSpeedThroughItsWaypoints) {
    engine::Transform* mover = Mover();
    // The mover's position becomes point 0, so two waypoints give three points and legs of 3 and 1
    // units; point 1 then lies at 3 / 4 = 0.75 of the length.
    PathTween path = PathTween::Make(mover, {{3, 0, 0}, {3, 1, 0}}, 4.0f);
    path.SetEase(engine::Ease::Linear);
    EXPECT_FLOAT_EQ(path.PathLength(), 4.0f);
    EXPECT_EQ(path.Points().size(), 3u);
    EXPECT_FLOAT_EQ(path.PointFraction(1), 0.75f);
    struct Case {
        float fraction;
        glm::vec3 point;
    };
    // Fractions are of the length: 0.875 * 4 = 3.5 units, the first leg plus half of the second.
    // Values outside 0 to 1 stop at the ends.
    const Case cases[] = {{0, {0, 0, 0}}, {0.5f, {2, 0, 0}}, {0.875f, {3, 0.5f, 0}},
                          {1, {3, 1, 0}}, {-1, {0, 0, 0}},   {2, {3, 1, 0}}};
    for (const Case& c : cases)
        EXPECT_TRUE(Near(path.PathPoint(c.fraction), c.point)) << c.fraction;
    Frames(10, 0.2f);  // 2 s of 4
    EXPECT_TRUE(Near(mover->Position(), {2, 0, 0}));
    EXPECT_FLOAT_EQ(path.Elapsed(), 2.0f);
}

TEST_F(PathTweenTest, ElapsedAndDurationCountLoopsAndGotoPlacesWithoutPlaying) {
    engine::Transform* mover = Mover();
    PathTween path = PathTween::Make(mover, {{2, 0, 0}}, 1.0f);
    path.SetEase(engine::Ease::Linear).SetLoops(3);
    EXPECT_FLOAT_EQ(path.Duration(), 3.0f);
    // After 1.5 s the second one-second loop is half done, so the mover is at x = 1 while Elapsed
    // still includes the first loop.
    Frames(15, 0.1f);
    EXPECT_NEAR(path.Elapsed(), 1.5f, 1e-4f);
    EXPECT_TRUE(Near(mover->Position(), {1, 0, 0}));
    // The time given spans all loops: 2.25 s is a quarter into the third, hence x = 0.5. Goto also
    // stops play, so the frames below leave the mover there.
    path.Goto(2.25f);
    EXPECT_FALSE(path.IsPlaying());
    EXPECT_TRUE(Near(mover->Position(), {0.5f, 0, 0}));
    Frames(3, 0.1f);
    EXPECT_TRUE(Near(mover->Position(), {0.5f, 0, 0}));
}

TEST_F(PathTweenTest, WaypointChangesAreReportedAndGotoWaypointPlaces) {
    engine::Transform* mover = Mover();
    PathTween path = PathTween::Make(mover, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, 3.0f);
    path.SetEase(engine::Ease::Linear);
    std::vector<int> passed;
    path.OnWaypointChange(
        engine::Delegate<void(int)>::Callable([&passed](int index) { passed.push_back(index); }));
    // 16 frames of 0.2 s make 3.2 s, enough to pass the 3 s end. Index 0 is the starting point, so
    // three waypoints report four changes.
    Frames(16, 0.2f);
    EXPECT_EQ(passed, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_FALSE(path.IsActive());  // completed and killed

    engine::Transform* other = Mover();
    PathTween again = PathTween::Make(other, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, 3.0f);
    again.SetEase(engine::Ease::Linear);
    again.GotoWaypoint(2);
    EXPECT_TRUE(Near(other->Position(), {2, 0, 0}));
    EXPECT_FLOAT_EQ(again.Elapsed(), 2.0f);
    again.GotoWaypoint(99);  // clamped to the last point
    EXPECT_TRUE(Near(other->Position(), {3, 0, 0}));
}

TEST_F(PathTweenTest, ASmoothPathPassesThroughEveryPoint) {
    engine::Transform* mover = Mover();
    PathTween path = PathTween::Make(mover, {{2, 2, 0}, {4, 0, 0}}, 1.0f, PathType::CatmullRom);
    const float middle = path.PointFraction(1);
    EXPECT_TRUE(Near(path.PathPoint(middle), {2, 2, 0}, 1e-3f));
    EXPECT_TRUE(Near(path.PathPoint(1), {4, 0, 0}));
    // Each straight leg is sqrt(2 * 2 + 2 * 2) = sqrt(8), about 5.657 for both.
    EXPECT_GT(path.PathLength(), 2 * std::sqrt(8.0f) - 1e-3f);  // longer than the straight legs
    EXPECT_NEAR(middle, 0.5f, 1e-3f);                           // symmetric
}

TEST_F(PathTweenTest, ADestroyedMoverDropsItsTweenAndNoTransformGivesNone) {
    engine::Transform* mover = Mover();
    PathTween path = PathTween::Make(mover, {{1, 0, 0}}, 1.0f);
    engine::Destroy(mover->GetSceneObject());
    // The destruction is carried out at a frame's end, so frames must run before the tween is
    // gone.
    Frames(2);
    EXPECT_FALSE(path.IsActive());
    PathTween none = PathTween::Make(nullptr, {{1, 0, 0}}, 1.0f);
    EXPECT_FALSE(none.IsActive());
    EXPECT_EQ(none.PathLength(), 0.0f);
    EXPECT_EQ(m_Log.Entries().size(), 1u);
}

}  // namespace
