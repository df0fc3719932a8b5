#include "framework/presentation/audio/audio_source_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/player_loop.h"
#include "tests/framework/presentation/audio/audio_test_support.h"

namespace {

using namespace audio_component_test;
using engine::AudioSource;

class AudioSourcePoolTest : public AudioComponentTest {};

TEST_F(AudioSourcePoolTest, ThePoolIsFilledFromItsTemplateAndHandsOutUnderItsParent) {
    AudioSourcePool* pool = MakePool(2);
    // The true argument includes inactive objects. Without it the parked sources would not be
    // found.
    std::vector<AudioSource*> parked =
        pool->GetTransform()->GetComponentsInChildren<AudioSource>(true);
    ASSERT_EQ(parked.size(), 2u);
    for (AudioSource* source : parked)
        EXPECT_FALSE(source->GetSceneObject()->ActiveSelf());
    AudioSource* source = pool->GetSource();
    // The pool hands out its last parked source first, so it works as a stack.
    EXPECT_EQ(source, parked.back());
    EXPECT_TRUE(source->GetSceneObject()->ActiveSelf());
    EXPECT_EQ(source->Name(), AudioSourcePool::kSourceName);
    EXPECT_EQ(source->GetTransform()->Parent(), pool->GetTransform());
    EXPECT_EQ(source->GetTransform()->LocalPosition(), glm::vec3(0));
    // Takes the second and last parked source, so the next request meets an empty pool.
    pool->GetSource();
    AudioSource* made = pool->GetSource();  // an empty pool makes a new one
    EXPECT_NE(made, nullptr);
    EXPECT_EQ(pool->GetTransform()->GetComponentsInChildren<AudioSource>(true).size(), 3u);
}

TEST_F(AudioSourcePoolTest, APooledPlayOfTheClipsLengthEndsBackInThePool) {
    AudioSourcePool* pool = MakePool();
    // With a clip and one number, the number is the fade and the duration is the clip's own
    // length. A fade of 0 ends the sound without lowering the volume first.
    AudioSource* source = pool->PlaySound(MakeTone("Tone", 1.0f), 0.0f);
    source->SetPitch(1.5f);  // the pool puts the pitch back when the sound ends
    source->SetVolume(0.5f);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_FALSE(source->Loop());
    Frames(5);
    EXPECT_GT(Level(), kAudible);
    Frames(8);
    EXPECT_TRUE(IsPooled(source));
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(source->Volume(), 1.0f);
    EXPECT_EQ(source->Pitch(), 1.0f);
    EXPECT_FALSE(source->Loop());
    EXPECT_EQ(source->OutputAudioMixerGroup(), nullptr);
    // The returned source went on top of the one still parked, so it is the next to be handed out.
    EXPECT_EQ(pool->GetSource(), source);
}

TEST_F(AudioSourcePoolTest, TheDurationDecidesLoopingAndCutting) {
    struct Case {
        const char* name;
        float duration;  // the clip is 1 s long
        bool loops;
        int framesSounding;  // frames of 0.1 s with sound
    };
    // A duration equal to the clip needs no loop. At 1.5 s the 1 s clip must loop to fill the time
    // and is then cut, and at 0.4 s it is cut within its first pass. At 0.1 s a frame these give
    // 10, 15 and 4 sounding frames.
    const Case cases[] = {{"the clip's length", 1.0f, false, 10},
                          {"one and a half clips", 1.5f, true, 15},
                          {"cut early", 0.4f, false, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioSourcePool* pool = MakePool();
        engine::AudioMixerGroup* group = engine::DataAsset::Create<engine::AudioMixerGroup>("Fx");
        AudioSource* source = pool->PlaySound(MakeTone("Tone", 1.0f), c.duration, group, 0);
        EXPECT_EQ(source->Loop(), c.loops);
        EXPECT_EQ(source->OutputAudioMixerGroup(), group);
        int sounding = 0;
        // 25 frames are 2.5 s, well past the longest case, so every source has had time to return.
        for (int frame = 0; frame < 25; ++frame) {
            Frames(1);
            if (Level() > kAudible)
                ++sounding;
        }
        // One frame either way is allowed because the start or the stop may fall on either side of
        // a frame's measurement.
        EXPECT_NEAR(sounding, c.framesSounding, 1);
        EXPECT_TRUE(IsPooled(source));
        // Clears the engine and the static state, so the next case builds a new pool. Pointers
        // from this case must not be used after this.
        engine::ResetEngine();
        engine::StaticState::ResetAll();
    }
}

TEST_F(AudioSourcePoolTest, ANegativeDurationLoopsAndNeverReturnsByItself) {
    AudioSourcePool* pool = MakePool();
    AudioSource* source = pool->PlaySound(MakeTone("Tone", 0.5f), -1.0f, 0.5f);
    EXPECT_TRUE(source->Loop());
    // Three seconds are six lengths of the clip. With a negative duration the wait has no end, so
    // the 0.5 s fade never begins either and only PoolSource brings the source back.
    Frames(30);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_FALSE(IsPooled(source));
    pool->PoolSource(source);
    EXPECT_TRUE(IsPooled(source));
    EXPECT_FALSE(source->PlayOnAwake());
}

TEST_F(AudioSourcePoolTest, AFadeLowersTheVolumeLinearlyThenTheSourceIsReset) {
    AudioSourcePool* pool = MakePool();
    AudioSource* source = pool->PlaySound(MakeTone("Tone", 2.0f), 0.5f, 0.5f);
    Frames(5);  // the wait ends in this frame: the fade starts at full volume
    std::vector<float> volumes;
    std::vector<float> levels;
    // The limit of 20 readings keeps the loop from running forever if the source never returns.
    while (!IsPooled(source) && volumes.size() < 20) {
        volumes.push_back(source->Volume());
        levels.push_back(Level());
        Frames(1);
    }
    ASSERT_TRUE(IsPooled(source));
    ASSERT_GE(volumes.size(), 5u);
    EXPECT_FLOAT_EQ(volumes[0], 1.0f);
    // A 0.5 s fade at 0.1 s a frame lowers the volume by 0.2 each time: 1, 0.8, 0.6, 0.4, 0.2. The
    // frame that would reach 0 pools the source instead, so no reading is 0.
    for (size_t i = 1; i < volumes.size(); ++i) {
        EXPECT_NEAR(volumes[i - 1] - volumes[i], 0.2f, 1e-3f) << i;
        EXPECT_GT(volumes[i], 0.0f);
        EXPECT_LT(levels[i], levels[i - 1]) << i;
    }
    EXPECT_EQ(source->Volume(), 1.0f);
}

TEST_F(AudioSourcePoolTest, AFadeOnAGivenSourceLeavesItStoppedAtTheLastVolume) {
    AudioSourcePool* pool = MakePool();
    AudioSource* source = MakeSource(MakeTone("Tone", 2.0f));
    pool->PlaySound(source, 0.3f, false, 0.3f);
    // One second covers the 0.3 s of play and the 0.3 s fade with room to spare.
    Frames(10);
    EXPECT_FALSE(source->IsPlaying());
    // The fade takes three frames and sets 1, 2/3 and 1/3. The next frame stops the source without
    // writing 0, and a source that is not the pool's does not get its volume reset.
    EXPECT_NEAR(source->Volume(), 1.0f / 3.0f, 1e-3f);
    EXPECT_TRUE(source->GetSceneObject()->ActiveSelf());
    EXPECT_EQ(source->Clip() != nullptr, true);
}

TEST_F(AudioSourcePoolTest, APlainPlayAfterATimedLoopDoesNotLoopForever) {
    AudioSourcePool* pool = MakePool();
    AudioSource* source = MakeSource(MakeTone("Tone", 0.5f));
    pool->PlaySound(source, 0.8f, false, 0);  // longer than the clip: loops, then is cut
    Frames(10);
    EXPECT_FALSE(source->IsPlaying());
    // The loop switched on for the 0.8 s play must be undone when it stops, because the next call
    // takes the source's own setting and would otherwise repeat the clip without end.
    EXPECT_FALSE(source->Loop());
    pool->PlaySound(source, false, 0);  // the source's own setting: play the clip once
    Frames(6);
    EXPECT_FALSE(source->IsPlaying());

    // A source authored to loop gets its loop back after a cut-short play.
    AudioSource* looping = MakeSource(MakeTone("Tone", 0.5f), /*loop=*/true);
    // 0.2 s is shorter than the clip, so looping is off during this play and comes back only at
    // the stop.
    pool->PlaySound(looping, 0.2f, false, 0);
    EXPECT_FALSE(looping->Loop());
    Frames(4);
    EXPECT_FALSE(looping->IsPlaying());
    EXPECT_TRUE(looping->Loop());
}

TEST_F(AudioSourcePoolTest, OverlappingTimedPlaysLeaveTheLoopAsItWasBeforeTheFirst) {
    struct Case {
        const char* name;
        bool authoredLoop;
        float first;     // played at 0 s; the clip is 1 s long
        float secondAt;  // the second play starts this late, while the first is pending
        float second;
    };
    const Case cases[] = {
        {"both loop past the clip", false, 2.0f, 1.0f, 5.0f},
        {"the later ends first", false, 5.0f, 1.0f, 0.5f},
        {"a cut loop under a long one", false, 2.0f, 0.5f, 0.3f},
        {"both cut an authored loop", true, 0.8f, 0.5f, 0.9f},
        {"a long loop over a cut authored loop", true, 0.8f, 0.5f, 3.0f},
    };
    AudioSourcePool* pool = MakePool();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioSource* source = MakeSource(MakeTone("Tone", 1.0f), c.authoredLoop);
        pool->PlaySound(source, c.first, false, 0);
        Frames(static_cast<int>(c.secondAt * 10 + 0.5f));
        pool->PlaySound(source, c.second, false, 0);
        Frames(static_cast<int>((std::max(c.first, c.secondAt + c.second) - c.secondAt) * 10) + 3);
        EXPECT_FALSE(source->IsPlaying());
        EXPECT_EQ(source->Loop(), c.authoredLoop);

        // A plain play follows the source's own setting again: once, or for good.
        pool->PlaySound(source, false, 0);
        Frames(15);
        EXPECT_EQ(source->IsPlaying(), c.authoredLoop);
        source->Stop();
    }

    // A pooled play counts too: the pool's reset is not undone by a later play's end.
    AudioSource* pooled = pool->PlaySound(MakeTone("Tone", 1.0f), 2.0f, 0);
    Frames(10);
    pool->PlaySound(pooled, 5.0f, false, 0);
    Frames(53);
    ASSERT_TRUE(IsPooled(pooled));
    EXPECT_FALSE(pooled->Loop());
    ASSERT_EQ(pool->GetSource(), pooled);
    pooled->SetClip(MakeTone("Tone", 1.0f));
    pool->PlaySound(pooled, false, 0);
    Frames(15);
    EXPECT_FALSE(pooled->IsPlaying());
}

TEST_F(AudioSourcePoolTest, ASourceDestroyedWhileHandedOutNeverReturnsToThePool) {
    AudioSourcePool* pool = MakePool(1);
    m_Log.Clear();
    AudioSource* source = pool->PlaySound(MakeTone("Tone", 0.5f), 0.0f);
    // The pool is now empty and the return due at 0.5 s still refers to this source. The ten
    // frames below let that moment pass; it must neither log anything nor put the dead source
    // back.
    engine::Destroy(source->GetSceneObject());
    Frames(10);
    AudioSource* next = pool->GetSource();
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(engine::IsAlive(next));
    EXPECT_TRUE(m_Log.Entries().empty());
}

TEST_F(AudioSourcePoolTest, PendingStopsWaitInScaledTimeAndEarlierTimersStillFire) {
    AudioSourcePool* pool = MakePool();
    AudioSource* source = MakeSource(MakeTone("Tone", 5.0f));
    pool->PlaySound(source, 0.5f, false, 0);
    // 0.2 s have passed, which leaves 0.3 s on the first timer when the second play begins.
    Frames(2);
    pool->PlaySound(source, 3.0f, false, 0);  // the first timer still stops it at 0.5 s
    engine::Time::SetTimeScale(0);
    // These frames would add up to 1 s at normal scale, enough to fire the first timer. At scale 0
    // they add nothing.
    Frames(10);
    EXPECT_TRUE(source->IsPlaying());
    engine::Time::SetTimeScale(1);
    // Four more frames make 0.6 s of game time. That is past the first timer at 0.5 s but far
    // before the second at 3.2 s, so only the first can have stopped the source.
    Frames(4);
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourcePoolTest, NothingPlaysWithoutASourceOrAClip) {
    AudioSourcePool* pool = MakePool(1);
    m_Log.Clear();
    EXPECT_EQ(pool->PlaySound(nullptr, 1.0f, 0.0f), nullptr);
    EXPECT_NE(pool->GetSource(), nullptr);  // the idle source was not taken by the failed play
    AudioSource* silent = MakeSource(nullptr);
    pool->PlaySound(silent, false, 0);
    // The cast gives the null pointer a type and so names the overload that takes a source.
    pool->PlaySound(static_cast<AudioSource*>(nullptr), 1.0f, true, 0);
    EXPECT_FALSE(silent->IsPlaying());
    EXPECT_TRUE(m_Log.Entries().empty());
}

}  // namespace
