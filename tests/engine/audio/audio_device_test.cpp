/*
 * Steps the player loop and inspects what the mixer produced in the last frame, by sample count
 * and by level. The audio device is state shared by the whole process, and the cases reopen or
 * close it. The fixture therefore opens a loopback device again after each one, so the next test
 * starts from a known output.
 */
#include "engine/audio/audio_device.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/core/scene_object.h"
#include "tests/engine/audio/audio_test_support.h"
#include "tests/engine/engine_test_fixture.h"

namespace {

using engine::Audio;

class AudioDeviceTest : public engine_test::EngineTest {
  protected:
    void TearDown() override {
        EngineTest::TearDown();
        Audio::Open(engine::AudioOutput::Loopback);
    }
};

TEST_F(AudioDeviceTest, EachFrameRendersItsUnscaledTimeOfSamples) {
    ASSERT_TRUE(Audio::Open(engine::AudioOutput::Loopback));
    EXPECT_TRUE(Audio::IsLoopback());
    // At half speed the counts below would halve if the mixer followed scaled time.
    engine::Time::SetTimeScale(0.5f);
    struct Case {
        float seconds;
        size_t frames;
    };
    // A seventh of a second is 6857.14 frames: the fractions carry over, so seven such frames
    // render exactly one second.
    const Case cases[] = {{0.1f, 4800}, {1.0f / 60, 800}, {0.0f, 0}, {1.0f / 7, 6857}};
    for (const Case& c : cases) {
        engine::PlayerLoop::Step(c.seconds);
        // The mix is interleaved stereo: 0.1 s is 4800 frames and so 9600 floats.
        EXPECT_EQ(Audio::LastMix().size(), 2 * c.frames) << c.seconds;
    }
    // The last case was already the first seventh of a second, so the loop adds just six more.
    size_t total = Audio::LastMix().size();
    for (int i = 1; i < 7; ++i) {
        engine::PlayerLoop::Step(1.0f / 7);
        total += Audio::LastMix().size();
    }
    EXPECT_EQ(total, 2u * 48000);
}

TEST_F(AudioDeviceTest, WithoutASoundDeviceTheLoopbackMixerTakesOver) {
    ASSERT_TRUE(Audio::Open(engine::AudioOutput::DefaultDevice));
    EXPECT_TRUE(Audio::IsOpen());
    // Whether a device opens depends on the machine, so both outcomes are accepted; with real
    // output LastMix stays empty.
    if (Audio::IsLoopback()) {
        ASSERT_EQ(m_Log.Entries().size(), 1u);
        EXPECT_EQ(m_Log.Entries()[0].message,
                  "No sound output device could be opened; sound is mixed without output.");
    } else {
        EXPECT_TRUE(Audio::LastMix().empty());
    }
}

TEST_F(AudioDeviceTest, SourcesAndClipsSurviveAReopenedDevice) {
    engine::SceneObject* object = engine::SceneObject::Create("Speaker");
    auto* source = object->AddComponent<engine::AudioSource>();
    source->m_Clip = audio_test::MakeTone("Tone", 2.0f);
    source->Play();
    Frames(1);
    EXPECT_GT(Audio::LastMixLevel(), audio_test::kAudible);
    ASSERT_TRUE(Audio::Open(engine::AudioOutput::Loopback));
    // Reopening stops playback but leaves the source and its clip usable: Play alone brings the
    // sound back.
    EXPECT_FALSE(source->IsPlaying());
    Frames(1);
    EXPECT_LT(Audio::LastMixLevel(), audio_test::kSilent);
    source->Play();
    Frames(1);
    EXPECT_GT(Audio::LastMixLevel(), audio_test::kAudible);
    Audio::Close();
    EXPECT_FALSE(Audio::IsOpen());
    EXPECT_FALSE(source->IsPlaying());
    source->Play();  // the next use opens a loopback device again
    EXPECT_TRUE(Audio::IsLoopback());
    EXPECT_TRUE(source->IsPlaying());
}

}  // namespace
