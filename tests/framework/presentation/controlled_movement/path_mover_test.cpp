#include "framework/presentation/controlled_movement/path_mover.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/math/maths.h"
#include "framework/presentation/controlled_movement/chasing_velocity.h"
#include "tests/framework/foundation/foundation_test_support.h"

namespace {

using namespace Kelm::Framework::ControlledMovement;

// A calculator that always answers the same velocity.
class Steady : public engine::Behaviour, public IVelocityCalculator {
  public:
    glm::vec3 velocity{0.0f};
    glm::vec3 GetVelocity(float) override { return velocity; }
};

class PathMoverTest : public foundation_test::FoundationTest {
  protected:
    // A paused linear path of length 10 along +x over 10 s, moved by a frame-rate updater.
    void Build(std::vector<glm::vec3> waypoints = {{10, 0, 0}}) {
        engine::SceneObject* cart = engine::SceneObject::Create("Cart");
        cart->SetActive(false);
        m_Path = cart->AddComponent<engine::PathAnimation>();
        m_Path->m_Waypoints = std::move(waypoints);
        m_Path->m_Duration = 10;
        m_Path->m_Ease = engine::Ease::Linear;
        m_Path->m_AutoPlay = false;
        m_Path->m_AutoKill = false;
        cart->SetActive(true);
        engine::SceneObject* rig = engine::SceneObject::Create("Rig");
        m_Steady = rig->AddComponent<Steady>();
        m_Mover = rig->AddComponent<PathMover>();
        m_Mover->m_Path = m_Path;
        m_Updater = rig->AddComponent<FrameRateMoveUpdater>();
        m_Updater->m_VelocityCalculator = m_Steady;
        m_Updater->m_VelocityMover = m_Mover;
    }
    glm::vec3 Cart() const { return m_Path->GetTransform()->Position(); }

    engine::PathAnimation* m_Path = nullptr;
    Steady* m_Steady = nullptr;
    PathMover* m_Mover = nullptr;
    FrameRateMoveUpdater* m_Updater = nullptr;
};

TEST_F(PathMoverTest, PlainModeAdvancesByTheTimeStepOrTheInputSpeed) {
    struct Case {
        const char* name;
        bool useInputSpeed;
        bool forward;
        float expectedTime;  // after 10 frames of 0.1 s from time 5
    };
    const Case cases[] = {{"by time", false, true, 6},
                          {"back by time", false, false, 4},
                          {"by speed 2", true, true, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Build();
        m_Mover->m_SmoothMove = false;
        m_Mover->m_UseInputSpeed = c.useInputSpeed;
        m_Mover->m_MoveForward = c.forward;
        m_Steady->velocity = {0, 2, 0};  // only its size counts in plain mode
        engine::PathTween path = m_Path->Path();
        path.Goto(5);
        Frames(10, 0.1f);
        EXPECT_NEAR(path.Elapsed(), c.expectedTime, 1e-3f);
        EXPECT_NEAR(Cart().x, c.expectedTime, 1e-3f);
    }
}

TEST_F(PathMoverTest, PlainModeWithSmoothingGetsAlongThePath) {
    Build();
    m_Steady->velocity = {1, 0, 0};
    Frames(500, 0.02f);
    // 10 s at 1 unit per second: the path's time is at its end, the cart close behind (the
    // smoothing's top speed is the input speed, so it trails), and it then arrives.
    EXPECT_GT(m_Path->Path().Elapsed(), 9.9f);
    EXPECT_GT(Cart().x, 7.0f);
    Frames(200, 0.02f);
    EXPECT_NEAR(Cart().x, 10.0f, 0.01f);
}

TEST_F(PathMoverTest, ProjectedModeFollowsThePathWhereItMeetsTheTarget) {
    // An L-shaped path: 5 along x, then 5 along z.
    Build({{5, 0, 0}, {5, 0, 5}});
    m_Mover->m_SmoothMove = false;
    m_Mover->m_ProjectDirection = {0, 0, 1};
    m_Steady->velocity = {0, 0, 1};
    m_Path->GetTransform()->SetPosition({5, 0, 0});
    engine::PathTween path = m_Path->Path();
    path.Goto(5);
    Frames(20, 0.1f);
    EXPECT_TRUE(engine::Approximately(Cart(), glm::vec3(5, 0, 2)) ||
                glm::length(Cart() - glm::vec3(5, 0, 2)) < 0.01f);
    m_Steady->velocity = {0, 0, 100};  // beyond both ends: the nearer end
    Frames(1, 0.1f);
    EXPECT_LT(glm::length(Cart() - glm::vec3(5, 0, 5)), 1e-3f);
}

TEST_F(PathMoverTest, TheSearchConvergesWhereThePathRunsAgainstTheDirection) {
    struct Case {
        const char* name;
        std::vector<glm::vec3> waypoints;
        float precision;
    };
    // Each meets z = -3 where the path runs toward -z; the second turns back first.
    const Case cases[] = {{"against the direction", {{0, 0, -10}}, 0.001f},
                          {"turning back", {{0, 0, 10}, {0, 0, -10}}, 0.001f},
                          {"finer than a float", {{0, 0, 10}, {0, 0, -10}}, 1e-9f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Build(c.waypoints);
        m_Mover->m_SmoothMove = false;
        m_Mover->m_ProjectDirection = {0, 0, 1};
        m_Mover->m_PathPositionPrecision = c.precision;
        m_Steady->velocity = {0, 0, -30};
        Frames(1, 0.1f);
        EXPECT_NEAR(Cart().z, -3.0f, 2e-3f);
    }
}

TEST_F(PathMoverTest, NothingMovesWithoutTimeOrParts) {
    Build();
    m_Steady->velocity = {1, 0, 0};
    m_Mover->m_SmoothMove = false;
    engine::Time::SetTimeScale(0);
    Frames(5, 0.1f);
    EXPECT_EQ(Cart().x, 0.0f);
    engine::Time::SetTimeScale(1);
    m_Updater->m_VelocityMover = nullptr;
    Frames(5, 0.1f);
    EXPECT_EQ(Cart().x, 0.0f);
    m_Updater->m_VelocityMover = m_Steady;  // not a mover
    m_Log.Clear();
    Frames(1, 0.1f);
    ASSERT_EQ(m_Log.Entries().size(), 1u);
    EXPECT_NE(m_Log.Entries()[0].message.find("InvalidCastException"), std::string::npos);
    m_Updater->Activate(false);
    EXPECT_FALSE(m_Updater->IsActivated());
}

}  // namespace
