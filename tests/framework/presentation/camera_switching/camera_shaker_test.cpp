/*
 * Checks how camera shakes start, add up and end, reading the result from the rig camera's noise
 * gains and from the shaker's own duration. A shaker reaches its camera through an asset link, and
 * Shake uses either the shaker's own data or data passed in. Overlapping calls form one shake with
 * a longer total, so the data of a later call counts only if it asks to override.
 */
#include "framework/presentation/camera_switching/camera_shaker.h"

#include <gtest/gtest.h>

#include "tests/framework/presentation/camera_switching/camera_test_support.h"

namespace {

using namespace camera_test;

class CameraShakerTest : public CameraTest {
  protected:
    CameraShaker* MakeShaker(VirtualCamera* camera) {
        auto* asset = engine::DataAsset::Create<VirtualCameraAssetLink>("Shaken");
        asset->ForceLink(camera);
        auto* shaker = engine::SceneObject::Create("Shaker")->AddComponent<CameraShaker>();
        shaker->m_Camera = asset;
        shaker->m_ShakeData.noiseProfile = engine::DataAsset::Create<engine::NoiseProfile>("Hit");
        return shaker;
    }
};

TEST_F(CameraShakerTest, ShakesAddUpFromTheStartOfTheFirst) {
    VirtualCamera* camera = MakeCamera("A", true);
    CameraShaker* shaker = MakeShaker(camera);
    shaker->m_ShakeData.amplitudeGain = 2;
    shaker->Shake();
    engine::RigNoise* noise = camera->RigCamera()->Noise();
    ASSERT_NE(noise, nullptr);
    // No frame has run yet, so the gain and the profile are written by Shake itself.
    EXPECT_EQ(noise->m_AmplitudeGain, 2.0f);
    EXPECT_EQ(noise->Profile(), shaker->m_ShakeData.noiseProfile.Get());
    Frames(1, 0.1f);
    shaker->Shake();
    // Two shakes of 0.3 s make 0.6 s, counted from the start of the first; the 0.1 s already gone
    // is not added on top.
    EXPECT_FLOAT_EQ(shaker->CurrentDuration(), 0.6f);
    Frames(4, 0.1f);  // 0.5 s after the first
    EXPECT_TRUE(shaker->IsShaking());
    // This makes 0.7 s since the first shake, past the total of 0.6 s, so gains and duration are
    // back at zero.
    Frames(2, 0.1f);
    EXPECT_FALSE(shaker->IsShaking());
    EXPECT_EQ(noise->m_AmplitudeGain, 0.0f);
    EXPECT_EQ(noise->m_FrequencyGain, 0.0f);
    EXPECT_EQ(shaker->CurrentDuration(), 0.0f);
}

TEST_F(CameraShakerTest, ARunningShakeTakesNewDataOnlyWhenOverridden) {
    struct Case {
        bool overrideCurrent;
        float amplitude;
    };
    for (const Case& c : {Case{false, 1}, Case{true, 3}}) {
        VirtualCamera* camera = MakeCamera("A", true);
        CameraShaker* shaker = MakeShaker(camera);
        shaker->Shake(0.5f);
        ShakeData strong;
        strong.amplitudeGain = 3;
        strong.pivotOffset = {0, 1, 0};
        // The time grows in both cases, 0.5 + 0.5 = 1 s. The flag decides whether the running
        // amplitude of 1 stays or 3 replaces it.
        shaker->Shake(0.5f, strong, c.overrideCurrent);
        EXPECT_EQ(camera->RigCamera()->Noise()->m_AmplitudeGain, c.amplitude);
        EXPECT_FLOAT_EQ(shaker->CurrentDuration(), 1.0f);
    }
}

TEST_F(CameraShakerTest, ACameraWithoutARigCameraIsReportedAndLeftAlone) {
    VirtualCamera* camera = MakeCamera("A", true);
    engine::Destroy(camera->RigCamera());
    // The frame completes the destruction, so the shaker then meets a camera whose rig camera is
    // gone.
    Frames(1, 0.1f);
    CameraShaker* shaker = MakeShaker(camera);
    m_Log.Clear();
    shaker->Shake();
    EXPECT_FALSE(shaker->IsShaking());
    EXPECT_EQ(m_Log.Messages(engine::LogLevel::Error),
              (Lines{"The specified camera has no rig virtual camera, so it can not be shaken."}));
}

TEST_F(CameraShakerTest, ANonPositiveTotalEndsAtOnceAndDisablingForgetsTheShake) {
    VirtualCamera* camera = MakeCamera("A", true);
    CameraShaker* shaker = MakeShaker(camera);
    // A total of 0 s is over before a frame has run, with the gain already back at zero.
    shaker->Shake(0.0f);
    EXPECT_FALSE(shaker->IsShaking());
    EXPECT_EQ(camera->RigCamera()->Noise()->m_AmplitudeGain, 0.0f);
    shaker->Shake(1.0f);
    // Disabling drops the 1 s shake, so the 0.2 s one further down starts from nothing.
    shaker->SetEnabled(false);
    shaker->SetEnabled(true);
    EXPECT_EQ(shaker->CurrentDuration(), 0.0f);
    EXPECT_FALSE(shaker->IsShaking());
    shaker->Shake(0.2f);
    EXPECT_TRUE(shaker->IsShaking());
}

}  // namespace
