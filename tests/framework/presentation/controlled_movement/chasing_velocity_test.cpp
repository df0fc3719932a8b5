/*
 * Checks the velocity a chaser is given from its distance to a chasee, the chasee's own speed and
 * a speed curve. Two Runner objects supply the positions, and the Velocity helper places the
 * chasee, sets its speed and asks for an answer over a step of 0.02 s. The calculator copies its
 * curve, so SetUp leaves its object inactive and a test can set fields before activating it.
 */
#include "framework/presentation/controlled_movement/chasing_velocity.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "tests/framework/foundation/foundation_test_support.h"

namespace {

using namespace Kelm::Framework::ControlledMovement;

// A chased object that runs at a constant velocity.
class Runner : public engine::Behaviour, public IChaseInfo {
  public:
    glm::vec3 velocity{0.0f};
    engine::Transform* Transform() const override { return GetTransform(); }
    // Predicts from where the object stands now, without moving it: at velocity 5 and a time of
    // 0.02 s the answer lies 0.1 ahead.
    glm::vec3 GetPosition(float elapsedTime) override {
        return GetTransform()->Position() + velocity * elapsedTime;
    }
};

class ChasingVelocityTest : public foundation_test::FoundationTest {
  protected:
    void SetUp() override {
        FoundationTest::SetUp();
        m_Chaser = engine::SceneObject::Create("Chaser")->AddComponent<Runner>();
        m_Chasee = engine::SceneObject::Create("Chasee")->AddComponent<Runner>();
        engine::SceneObject* object = engine::SceneObject::Create("Calculator");
        object->SetActive(false);
        m_Calculator = object->AddComponent<StraightRangeDistanceChasingVelocity>();
        m_Calculator->m_Chaser = m_Chaser;
        m_Calculator->m_Chasee = m_Chasee;
    }
    glm::vec3 Velocity(float distance, float chaseeSpeed) {
        // The first call activates the calculator; in later calls it is active already and keeps
        // the curve it copied.
        m_Calculator->GetSceneObject()->SetActive(true);
        m_Chasee->GetTransform()->SetPosition({distance, 0, 0});
        m_Chasee->velocity = {chaseeSpeed, 0, 0};
        return m_Calculator->GetVelocity(0.02f);
    }
    Runner* m_Chaser = nullptr;
    Runner* m_Chasee = nullptr;
    StraightRangeDistanceChasingVelocity* m_Calculator = nullptr;
};

TEST_F(ChasingVelocityTest, TheSpeedFollowsTheDistanceAndKeepsPaceWithAFastChasee) {
    // Past distance 2 the speed is 1 + (3 - 1) * (distance - 2) / (5 - 2), so 3.5 gives 2 and 6.5
    // gives 4. At distance 5 a chasee moving at 5 raises the result from 3 to 5, while one moving
    // at 2 leaves it at 3. A chasee behind turns the sign and keeps the size.
    struct Case {
        const char* name;
        float distance;
        float chaseeSpeed;
        float speed;
    };
    // Defaults: minimum speed 1 up to distance 2, cap 3 at distance 5, a linear curve.
    const Case cases[] = {
        {"near ahead", 1.5f, 0, 1},
        {"near behind", -1.5f, 0, -1},
        {"halfway up the curve", 3.5f, 0, 2},
        {"at the cap's distance", 5, 0, 3},
        {"beyond the curve", 6.5f, 0, 4},               // ratio 1.5: the blend overshoots the cap
        {"running away faster than the cap", 5, 5, 5},  // the chasee sets the pace
        {"running away slower than the cap", 5, 2, 3},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Velocity(c.distance, c.chaseeSpeed).x, c.speed, 1e-3f) << c.name;
}

TEST_F(ChasingVelocityTest, TheDirectionAndTheCopiedCurveShapeTheVelocity) {
    // The length of 2 must not scale the result: the speed expected below is 2 along z, not 4.
    m_Calculator->m_Direction = {0, 0, 2};
    m_Calculator->m_SpeedPerDistanceEase = engine::Curve::Constant(0, 1, 0.5f);
    m_Calculator->GetSceneObject()->SetActive(true);
    // If this curve were used, its value of 1 would give the full speed of 3 and not 2.
    m_Calculator->m_SpeedPerDistanceEase = engine::Curve::Constant(0, 1, 1.0f);  // not seen
    // The 7 along x lies across the direction and must add no velocity; the 3.5 along z is past
    // the minimum-speed distance of 2.
    m_Chasee->GetTransform()->SetPosition({7, 0, 3.5f});
    const glm::vec3 velocity = m_Calculator->GetVelocity(0.02f);
    EXPECT_NEAR(velocity.z, 2.0f, 1e-4f);  // halfway from 1 to 3
    EXPECT_EQ(velocity.x, 0.0f);
}

TEST_F(ChasingVelocityTest, AFieldThatIsNoChaseInfoFailsClearly) {
    // The calculator is a component but no IChaseInfo. The assignment is accepted, and the failed
    // cast comes from GetVelocity.
    m_Calculator->m_Chasee = m_Calculator;
    EXPECT_THROW(m_Calculator->GetVelocity(0.02f), engine::InvalidCastException);
}

}  // namespace
