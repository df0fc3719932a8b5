/*
 * Tests cameras without a brain: which one is live, and which pose UpdateState works out. The pose
 * is built from the follow target and its offset, the look-at target and then the noise stage.
 * Noise moves on only through Advance, which the cases call themselves, so each pose depends on
 * chosen time steps and not on frames.
 */
#include "engine/cameras/rig_camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/math/maths.h"
#include "tests/engine/engine_test_fixture.h"

namespace {

using engine::RigCamera;

class RigCameraTest : public engine_test::EngineTest {
  protected:
    // Cameras share priority 10 unless told otherwise, which leaves the order of activation to
    // decide between them.
    static RigCamera* MakeCamera(const char* name, int priority = 10, glm::vec3 at = {}) {
        engine::SceneObject* object = engine::SceneObject::Create(name);
        object->GetTransform()->SetPosition(at);
        auto* camera = object->AddComponent<RigCamera>();
        camera->SetPriority(priority);
        return camera;
    }
};

TEST_F(RigCameraTest, TheLiveCameraIsTheHighestPriorityThenTheLastActivated) {
    EXPECT_EQ(RigCamera::Live(), nullptr);
    RigCamera* a = MakeCamera("A");
    RigCamera* b = MakeCamera("B");
    EXPECT_EQ(RigCamera::Live(), b);
    // Going inactive and active again makes A the latest activated, so it overtakes B at equal
    // priority.
    a->GetSceneObject()->SetActive(false);
    a->GetSceneObject()->SetActive(true);
    EXPECT_EQ(RigCamera::Live(), a);
    EXPECT_TRUE(a->IsLive());
    RigCamera* high = MakeCamera("High", 20);
    // Activated after High but at a lower priority, so it becomes live only once High is switched
    // off.
    MakeCamera("Later", 10);
    EXPECT_EQ(RigCamera::Live(), high);
    high->SetEnabled(false);
    EXPECT_EQ(RigCamera::Live()->Name(), "Later");
}

TEST_F(RigCameraTest, TargetsPlaceAndTurnTheCamera) {
    RigCamera* camera = MakeCamera("Cam");
    engine::Transform* hero = engine::SceneObject::Create("Hero")->GetTransform();
    hero->SetPosition({1, 0, 5});
    camera->SetFollow(hero);
    camera->m_FollowOffset = {0, 2, -4};
    engine::Transform* chest = engine::SceneObject::Create("Chest")->GetTransform();
    chest->SetPosition({1, 2, 10});
    camera->SetLookAt(chest);
    const engine::CameraPose pose = camera->UpdateState();
    // The hero at (1, 0, 5) plus the offset (0, 2, -4). The chest lies straight ahead of that
    // point along z, so the rotation leaves the forward axis unchanged.
    EXPECT_TRUE(engine::Approximately(pose.position, glm::vec3(1, 2, 1)));
    EXPECT_TRUE(engine::Approximately(pose.rotation * glm::vec3(0, 0, 1), glm::vec3(0, 0, 1)));
    EXPECT_TRUE(engine::Approximately(camera->GetTransform()->Position(), glm::vec3(1, 2, 1)));
    camera->SetFollow(nullptr);
    // With no follow target the camera keeps its last position; moving the hero shows that the
    // link is really gone.
    hero->SetPosition({9, 9, 9});
    EXPECT_TRUE(engine::Approximately(camera->UpdateState().position, glm::vec3(1, 2, 1)));
}

TEST_F(RigCameraTest, TheNoiseStageOffsetsTheShownPoseByItsGains) {
    RigCamera* camera = MakeCamera("Cam");
    EXPECT_EQ(camera->Noise(), nullptr);
    engine::RigNoise* noise = camera->AddNoise();
    // A second call returns the existing stage instead of adding another.
    EXPECT_EQ(camera->AddNoise(), noise);
    auto* profile = engine::DataAsset::Create<engine::NoiseProfile>("Shake");
    profile->m_PositionAmplitude = {0.5f, 0.5f, 0.5f};
    profile->m_PositionFrequency = {3, 5, 7};
    noise->Advance(0.13f);
    EXPECT_EQ(camera->UpdateState().position, glm::vec3(0));  // no profile yet
    noise->SetProfile(profile);
    struct Case {
        const char* name;
        float amplitude;
        float maxOffset;
    };
    const Case cases[] = {{"normal", 1, 0.5f}, {"double", 2, 1.0f}, {"muted", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        noise->m_AmplitudeGain = c.amplitude;
        float largest = 0;
        // Two seconds in steps of 0.01 s sample the motion finely enough to come near its peak.
        // With a gain of 2 the largest offset must lie between 0.9 and 1.0, twice the amplitude of
        // 0.5; with a gain of 0 both bounds are zero.
        for (int i = 0; i < 200; ++i) {
            noise->Advance(0.01f);
            const glm::vec3 p = camera->UpdateState().position;
            largest = std::max({largest, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
        }
        EXPECT_LE(largest, c.maxOffset + 1e-5f);
        EXPECT_GE(largest, c.maxOffset * 0.9f);
    }
    noise->m_AmplitudeGain = 1;
    // A frequency gain of zero holds the noise still, so advancing it must give exactly the same
    // position.
    noise->m_FrequencyGain = 0;
    const glm::vec3 frozen = camera->UpdateState().position;
    noise->Advance(0.37f);
    EXPECT_EQ(camera->UpdateState().position, frozen);
}

TEST_F(RigCameraTest, RotationNoiseTurnsAboutThePivot) {
    RigCamera* camera = MakeCamera("Cam");
    engine::RigNoise* noise = camera->AddNoise();
    auto* profile = engine::DataAsset::Create<engine::NoiseProfile>("Turn");
    profile->m_RotationAmplitude = {0, 30, 0};
    profile->m_RotationFrequency = {1, 1, 1};
    noise->SetProfile(profile);
    // The pivot lies 5 units ahead of the camera. To keep it in place, a turn of 10 degrees would
    // have to shift the camera sideways by 5 * sin(10°), about 0.87.
    noise->m_PivotOffset = {0, 0, 5};
    noise->Advance(0.1f);  // part of a cycle: the camera is turned
    const engine::CameraPose pose = camera->UpdateState();
    // Without this check an unturned camera would pass the pivot test below trivially.
    EXPECT_GT(engine::Angle(pose.rotation * glm::vec3(0, 0, 1), glm::vec3(0, 0, 1)), 1.0f);
    // The pivot stays where it was: the camera swings around it.
    EXPECT_TRUE(engine::Approximately(pose.position + pose.rotation * noise->m_PivotOffset,
                                      glm::vec3(0, 0, 5)));
}

}  // namespace
