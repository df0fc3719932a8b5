#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/player_loop.h"
#include "engine/core/scene_object.h"
#include "engine/core/static_state.h"
#include "engine/physics/physics_2d.h"
#include "framework/foundation/utilities/editor_modifiable_attribute.h"
#include "framework/foundation/utilities/fps_utility.h"
#include "framework/foundation/utilities/hierarchy_separator.h"
#include "framework/foundation/utilities/point_data.h"
#include "framework/foundation/utilities/velocity_stabler.h"

namespace {

using namespace Kelm::Framework::Utilities;

// GoogleTest builds a new fixture object for each test, so the log entries counted in one test do
// not come from another. As a member, the sink exists before SetUp runs and outlasts TearDown.
class FoundationComponents : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::StaticState::ResetAll();
        engine::ResetEngine();
    }
    void TearDown() override { engine::ResetEngine(); }
    engine::CapturingLogSink m_Log;
};

TEST_F(FoundationComponents, FrameRateIsSetWhenTheSceneStarts) {
    auto* fps = engine::SceneObject::Create("Settings")->AddComponent<FPSUtility>();
    fps->_targetFrameRate = 30;
    // Adding the component and setting its field must not change the rate yet; the value is
    // applied in the next step of the loop.
    EXPECT_EQ(engine::Application::TargetFrameRate(), engine::Application::kDefaultTargetFrameRate);
    engine::PlayerLoop::Step(0.02f);
    EXPECT_EQ(engine::Application::TargetFrameRate(), 30);

    // The authored default asks for 0.
    engine::SceneObject::Create("Other")->AddComponent<FPSUtility>();
    // The second component is added after the first has already set 30, and its own first step
    // replaces that value.
    engine::PlayerLoop::Step(0.02f);
    EXPECT_EQ(engine::Application::TargetFrameRate(), 0);
}

TEST_F(FoundationComponents, HierarchySeparatorIsAPlainComponent) {
    auto* object = engine::SceneObject::Create("----");
    auto* separator = object->AddComponent<HierarchySeparator>();
    engine::PlayerLoop::Step(0.02f);
    EXPECT_EQ(object->GetComponent<HierarchySeparator>(), separator);
}

struct ForceCase {
    const char* name;
    glm::vec2 velocity;
    float mass;
    glm::vec2 force;
};

TEST_F(FoundationComponents, SpeedKeeperForce) {
    // This ball has no Rigidbody2D. StablingForce takes velocity and mass as arguments, so the
    // calculation can be checked without a body.
    auto* stabler = engine::SceneObject::Create("Ball")->AddComponent<VelocityStabler>();
    // Authored defaults: min 1, max 2, tolerance 0.2, stabling time 0.1.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The force is mass * (target speed - speed) / stabling time, along the direction of motion.
    // For velocity (3, 4) the speed is 5 and the target 2, so 2 * (2 - 5) / 0.1 = -60 along (0.6,
    // 0.8) gives (-36, -48). The tolerance only decides whether a force is needed: from 0.8 to 2.2
    // there is none, but outside that band the target is 1 or 2, not the band's edge.
    const std::vector<ForceCase> cases = {
        {"too slow: pushed up to the minimum", {0.5f, 0}, 2, {10, 0}},
        {"too slow, diagonal", {0, -0.6f}, 1, {0, -4}},
        {"at the lower edge of the band", {0, 0.8f}, 2, {0, 0}},
        {"inside the band", {1.5f, 0}, 2, {0, 0}},
        {"at the upper edge of the band", {2.2f, 0}, 2, {0, 0}},
        {"too fast: pulled down to the maximum", {3, 4}, 2, {-36, -48}},
        {"at rest: no direction to push along", {0, 0}, 2, {0, 0}},
        {"massless", {0.5f, 0}, 0, {0, 0}},
        {"NaN velocity", {nan, 0}, 2, {0, 0}},
    };
    for (const ForceCase& c : cases) {
        const glm::vec2 force = stabler->StablingForce(c.velocity, c.mass);
        // A NaN force fails this check, since no comparison with NaN holds, so the NaN and
        // zero-speed cases really demand a zero force.
        EXPECT_NEAR(force.x, c.force.x, 1e-4f) << c.name;
        EXPECT_NEAR(force.y, c.force.y, 1e-4f) << c.name;
    }
}

TEST_F(FoundationComponents, SpeedKeeperWithoutStablingTimeTakesOnePhysicsStep) {
    auto* stabler = engine::SceneObject::Create("Ball")->AddComponent<VelocityStabler>();
    const float step = engine::Time::FixedDeltaTime();
    for (float time : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        stabler->m_StablingTime = time;
        const glm::vec2 force = stabler->StablingForce({0.5f, 0}, 2);
        // A stabling time of zero, below zero or NaN cannot serve as a divisor, so the fixed
        // physics step takes its place. The speed gap is 1 - 0.5 = 0.5 and the mass is 2.
        EXPECT_FLOAT_EQ(force.x, 2 * 0.5f / step) << time;
        EXPECT_FLOAT_EQ(force.y, 0) << time;
    }
}

// On a real body without gravity: a slow and a fast ball both end inside the band, moving the same
// way as before.
TEST_F(FoundationComponents, SpeedKeeperBringsABodysSpeedIntoItsBand) {
    // With the default band of 0.8 to 2.2, the first ball starts too slow and the second too fast.
    for (const glm::vec2 start : {glm::vec2(0.2f, 0.0f), glm::vec2(0.0f, -6.0f)}) {
        auto* ball = engine::SceneObject::Create("Ball");
        auto* body = ball->AddComponent<engine::Rigidbody2D>();
        body->SetGravityScale(0);
        body->SetMass(3);
        ball->AddComponent<engine::CircleCollider2D>();
        auto* stabler = ball->AddComponent<VelocityStabler>();
        body->SetVelocity(start);
        // Each frame advances time by the fixed physics step, and the speed is read only after
        // sixty of them, when the force has had time to act.
        for (int i = 0; i < 60; ++i)
            engine::PlayerLoop::Step(engine::Time::FixedDeltaTime());
        const float speed = glm::length(body->Velocity());
        EXPECT_GE(speed, stabler->m_MinSpeed - stabler->m_SpeedTolerance)
            << start.x << "," << start.y;
        EXPECT_LE(speed, stabler->m_MaxSpeed + stabler->m_SpeedTolerance)
            << start.x << "," << start.y;
        // A positive dot product means that the ball still moves within 90 degrees of its first
        // direction, so a force that overshot and reversed it would be caught.
        EXPECT_GT(glm::dot(body->Velocity(), start), 0.0f);
        // The step of zero length gives the engine a frame to finish the destruction before the
        // next ball is made, without moving time on.
        engine::Destroy(ball);
        engine::PlayerLoop::Step(0);
    }
    EXPECT_TRUE(m_Log.Entries().empty());
}

TEST_F(FoundationComponents, SpeedKeeperWithoutABodyLogsAnError) {
    auto* ball = engine::SceneObject::Create("Ball");
    ball->AddComponent<VelocityStabler>();
    // The error is logged while the component is being added, before any step. ASSERT ends the
    // test on a wrong count, because the next line reads entry 0.
    ASSERT_EQ(m_Log.Entries().size(), 1u);
    EXPECT_EQ(m_Log.Entries()[0].level, engine::LogLevel::Error);
    // A physics step without a body must neither fail nor log the error again.
    engine::PlayerLoop::Step(engine::Time::FixedDeltaTime());
    EXPECT_EQ(m_Log.Entries().size(), 1u);
}

TEST(PoseRecords, DefaultToTheIdentityPoseAndKeepTheirValues) {
    const PointData point;
    EXPECT_EQ(point.m_Position, glm::vec3(0));
    // The glm::quat constructor takes w first, so (1, 0, 0, 0) is the identity rotation.
    EXPECT_EQ(point.m_Rotation, glm::quat(1, 0, 0, 0));
    const TransformData transform;
    EXPECT_EQ(transform.m_Rotation, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(transform.m_Scale, glm::vec3(1));

    // This is a unit quaternion, as 4 * 0.25 = 1, and turns by 120 degrees around the (1, 1, 1)
    // axis, so it cannot be mistaken for the default.
    const glm::quat turn(0.5f, 0.5f, 0.5f, 0.5f);
    const PointData placed({1, 2, 3}, turn);
    EXPECT_EQ(placed.m_Position, glm::vec3(1, 2, 3));
    EXPECT_EQ(placed.m_Rotation, turn);
    const TransformData scaled({1, 2, 3}, turn, {2, 2, 2});
    EXPECT_EQ(scaled.m_Scale, glm::vec3(2));
}

class Annotated {
  public:
    static const std::vector<EditorModifiableField>& EditorModifiableFields() {
        static const std::vector<EditorModifiableField> fields = {
            {"m_Speed", {1, "Speed"}},
            {"m_Hidden", {2, "Hidden"}},
            {"m_Again", {1, "Speed"}},
        };
        return fields;
    }

  private:
    // The annotated fields: only their names are looked up.
    [[maybe_unused]] float m_Speed = 0;
    [[maybe_unused]] int m_Hidden = 0;
    [[maybe_unused]] float m_Again = 0;
};

// Has no table of fields. The lookup must still compile for such a type and find nothing.
class NotAnnotated {};

TEST(EditorModifiableAttribute, FindsTheFirstFieldWithTheIdOrName) {
    EXPECT_EQ(EditorModifiableAttribute::GetPropertyName<Annotated>(1), "m_Speed");
    EXPECT_EQ(EditorModifiableAttribute::GetPropertyName<Annotated>(2), "m_Hidden");
    EXPECT_EQ(EditorModifiableAttribute::GetPropertyName<Annotated>("Speed"), "m_Speed");
    EXPECT_EQ(EditorModifiableAttribute::GetPropertyName<Annotated>("Hidden"), "m_Hidden");
    EXPECT_EQ(EditorModifiableAttribute::GetPropertyName<Annotated>(3), std::nullopt);
    // "m_Speed" is the answer of a lookup, not a key: only the display name, here "Speed", is
    // searched.
    EXPECT_EQ(EditorModifiableAttribute::GetPropertyName<Annotated>("m_Speed"), std::nullopt);
    EXPECT_EQ(EditorModifiableAttribute::GetPropertyName<NotAnnotated>(1), std::nullopt);
    EXPECT_EQ(EditorModifiableAttribute::GetPropertyName<NotAnnotated>("Speed"), std::nullopt);
}

}  // namespace
