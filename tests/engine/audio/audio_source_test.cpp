/*
 * Plays generated tones through sources and checks them in two ways: the level of the last mix
 * tells what is heard, and IsPlaying and Time tell what the source reports. MakeSource builds an
 * object with its source, and Frames then advances the loop in steps of 0.1 s, which makes the
 * expected positions easy to add up. Play must come before the frames that are to carry its sound,
 * since a level is that of the latest mix.
 */
#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/core/scene_object.h"
#include "tests/engine/audio/audio_test_support.h"
#include "tests/engine/engine_test_fixture.h"

namespace {

using namespace audio_test;
using engine::AudioSource;

class AudioSourceTest : public engine_test::EngineTest {
  protected:
    // The object is inactive while the fields are set, because activation is what starts a
    // play-on-awake source. Were it active from the start, the clip and the flag would arrive too
    // late.
    AudioSource* MakeSource(engine::AudioClip* clip, bool playOnAwake = false) {
        engine::SceneObject* object = engine::SceneObject::Create("Speaker");
        object->SetActive(false);
        AudioSource* source = object->AddComponent<AudioSource>();
        source->m_Clip = clip;
        source->m_PlayOnAwake = playOnAwake;
        object->SetActive(true);
        return source;
    }
    // Hides the base version to make 0.1 s the default step; the qualified call keeps it from
    // calling itself.
    static void Frames(int count, float seconds = 0.1f) { EngineTest::Frames(count, seconds); }
};

TEST_F(AudioSourceTest, PlayingIsAudibleStoppedAndMutedAreSilent) {
    AudioSource* source = MakeSource(MakeTone("Tone", 2.0f));
    Frames(1);
    EXPECT_LT(Level(), kSilent);
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    Frames(1);
    EXPECT_NEAR(Level(), 0.21f, 0.02f);
    source->SetMute(true);
    // The first frame may still hold the fade down to silence, so the second one is measured.
    Frames(2);
    EXPECT_LT(Level(), kSilent);
    EXPECT_TRUE(source->IsPlaying());
    source->SetMute(false);
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    Frames(1);
    EXPECT_LT(Level(), kSilent);
}

TEST_F(AudioSourceTest, VolumeGroupAndListenerScaleTheLevel) {
    struct Case {
        const char* name;
        float sourceVolume;
        float groupVolume;
        float listenerVolume;
        float level;
    };
    // The three volumes multiply: a listener at 0.25 gives 0.21 * 0.25, about 0.053. A negative
    // listener volume sounds like zero.
    const Case cases[] = {
        {"full", 1, 1, 1, 0.21f},
        {"half source", 0.5f, 1, 1, 0.105f},
        {"half group", 1, 0.5f, 1, 0.105f},
        {"quiet listener", 1, 1, 0.25f, 0.053f},
        {"muted group", 1, 0, 1, 0},
        {"listener off", 1, 1, 0, 0},
        {"negative listener", 1, 1, -0.5f, 0},
    };
    // One Play serves every case: seven cases of two frames take 1.4 s, far less than the tone.
    engine::AudioClip* tone = MakeTone("Tone", 60.0f);
    engine::AudioMixerGroup* group = engine::DataAsset::Create<engine::AudioMixerGroup>("Effects");
    AudioSource* source = MakeSource(tone);
    source->SetOutputAudioMixerGroup(group);
    source->Play();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        source->m_Volume = c.sourceVolume;
        group->m_Volume = c.groupVolume;
        engine::AudioListener::SetVolume(c.listenerVolume);
        // The volume reads back as it was set, even when negative; the limit shows only in the
        // mix.
        EXPECT_EQ(engine::AudioListener::Volume(), c.listenerVolume);
        // Gain changes are smoothed over a few milliseconds: measure the frame after.
        Frames(2);
        EXPECT_NEAR(Level(), c.level, 0.01f);
    }
}

TEST_F(AudioSourceTest, AClipEndsAfterItsLengthOfUnscaledFrameTime) {
    struct Case {
        const char* name;
        float pitch;
        float timeScale;
        int framesPlaying;  // frames of 0.1 s after which it still plays
    };
    // At pitch 2 a one-second clip lasts 0.5 s, so it still plays after four frames and ends with
    // the fifth. A time scale of 0 changes nothing.
    const Case cases[] = {{"pitch 1", 1, 1, 9}, {"time stopped", 1, 0, 9}, {"pitch 2", 2, 1, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Time::SetTimeScale(c.timeScale);
        AudioSource* source = MakeSource(MakeTone("Second", 1.0f));
        source->SetPitch(c.pitch);
        source->Play();
        Frames(c.framesPlaying);
        EXPECT_TRUE(source->IsPlaying());
        // Time is the position in the clip, not the time elapsed: four frames at pitch 2 give 0.8.
        EXPECT_NEAR(source->Time(), 0.1f * c.framesPlaying * c.pitch, 1e-3f);
        Frames(1);
        EXPECT_FALSE(source->IsPlaying());
        EXPECT_EQ(source->Time(), 0.0f);
        Frames(1);
        EXPECT_LT(Level(), kSilent);
        engine::Destroy(source->GetSceneObject());
    }
}

TEST_F(AudioSourceTest, ALoopingSourcePlaysOnAndLoopOffEndsIt) {
    AudioSource* source = MakeSource(MakeTone("Half", 0.5f));
    source->SetLoop(true);
    source->Play();
    Frames(7);
    EXPECT_TRUE(source->IsPlaying());
    // Seven frames are 0.7 s, one full pass of 0.5 s and 0.2 s of the next.
    EXPECT_NEAR(source->Time(), 0.2f, 1e-3f);
    EXPECT_GT(Level(), kAudible);
    source->m_Loop = false;  // authored fields reach the mixer before the next frame
    // From 0.2 s, three frames reach the clip's end at 0.5 s, where it now stops instead of
    // wrapping.
    Frames(3);
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, PauseHoldsThePositionAndPlayStartsOver) {
    AudioSource* source = MakeSource(MakeTone("Tone", 2.0f));
    source->Play();
    Frames(3);
    source->Pause();
    EXPECT_FALSE(source->IsPlaying());
    Frames(3);
    // The three paused frames add nothing to the 0.3 s played before them.
    EXPECT_NEAR(source->Time(), 0.3f, 1e-3f);
    EXPECT_LT(Level(), kSilent);
    source->UnPause();
    Frames(2);
    EXPECT_NEAR(source->Time(), 0.5f, 1e-3f);
    // Play while playing starts from zero, so one frame later the position is 0.1 and not 0.6.
    source->Play();
    Frames(1);
    EXPECT_NEAR(source->Time(), 0.1f, 1e-3f);
}

TEST_F(AudioSourceTest, ActivationPlaysOnAwakeAndDeactivationStops) {
    AudioSource* source = MakeSource(MakeTone("Tone", 2.0f), /*playOnAwake=*/true);
    EXPECT_TRUE(source->IsPlaying());
    source->GetSceneObject()->SetActive(false);
    EXPECT_FALSE(source->IsPlaying());
    source->Play();  // an inactive source does not play
    EXPECT_FALSE(source->IsPlaying());
    source->SetPlayOnAwake(false);
    source->GetSceneObject()->SetActive(true);
    EXPECT_FALSE(source->IsPlaying());
    source->SetPlayOnAwake(true);
    // Switching the component off and on triggers play-on-awake just as activating its object
    // does.
    source->SetEnabled(false);
    source->SetEnabled(true);
    EXPECT_TRUE(source->IsPlaying());
}

TEST_F(AudioSourceTest, WithoutAClipOrAfterItsDestructionNothingSounds) {
    AudioSource* source = MakeSource(nullptr);
    // Without a clip, Play does nothing and leaves the source stopped.
    source->Play();
    EXPECT_FALSE(source->IsPlaying());
    engine::AudioClip* tone = MakeTone("Tone", 2.0f);
    source->SetClip(tone);
    source->Play();
    Frames(1);
    EXPECT_GT(Level(), kAudible);
    engine::Destroy(tone);
    Frames(2);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_LT(Level(), kSilent);
    // The test never clears the clip itself; a destroyed clip reads as null.
    EXPECT_EQ(source->Clip(), nullptr);
}

TEST_F(AudioSourceTest, ChangingTheClipStopsTheSource) {
    AudioSource* source = MakeSource(MakeTone("A", 2.0f));
    source->Play();
    source->SetClip(MakeTone("B", 2.0f));
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, ACopyPlaysOnAMixerSourceOfItsOwn) {
    AudioSource* source = MakeSource(MakeTone("Tone", 2.0f));
    source->Play();
    Frames(2);
    // Copied 0.2 s into playback, yet the copy starts out stopped. After one more frame it stands
    // at 0.1 and the original at 0.3, so they share no position.
    AudioSource* copy = engine::Instantiate(source);
    EXPECT_FALSE(copy->IsPlaying());
    copy->Play();
    Frames(1);
    EXPECT_NEAR(copy->Time(), 0.1f, 1e-3f);
    EXPECT_NEAR(source->Time(), 0.3f, 1e-3f);
    // The original's end must not silence the copy.
    engine::Destroy(source->GetSceneObject());
    Frames(1);
    EXPECT_TRUE(copy->IsPlaying());
}

}  // namespace
