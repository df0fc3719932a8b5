// The switch to the boss music: the source takes the boss clip and plays it from its start, also
// when it already plays it; without a source the switch is reported and nothing plays.
#include "game/level_run/audio/background_event.h"

#include <gtest/gtest.h>

#include "tests/framework/presentation/audio/audio_test_support.h"

namespace {

using namespace audio_component_test;
using Kelm::Quillmarch::Audio::BackgroundEvent;

class BackgroundEventTest : public AudioComponentTest {
  protected:
    static BackgroundEvent* MakeSwitch(engine::AudioSource* source, engine::AudioClip* boss) {
        auto* background = engine::SceneObject::Create("Music")->AddComponent<BackgroundEvent>();
        background->m_Source = source;
        background->m_BossFightBackground = boss;
        return background;
    }
};

TEST_F(BackgroundEventTest, TheSourcePlaysTheBossMusicFromItsStart) {
    engine::AudioSource* source = MakeSource(MakeTone("Level", 2.0f), true);
    source->Play();
    Frames(5);
    engine::AudioClip* boss = MakeTone("Boss", 2.0f);
    BackgroundEvent* background = MakeSwitch(source, boss);
    background->PlayBossBackground();
    EXPECT_EQ(source->Clip(), boss);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_NEAR(source->Time(), 0.0f, 1e-3f);
    Frames(5);
    EXPECT_NEAR(source->Time(), 0.5f, 1e-3f);
    EXPECT_GT(Level(), kAudible);
    // Again while the boss music plays: from the start once more.
    background->PlayBossBackground();
    EXPECT_NEAR(source->Time(), 0.0f, 1e-3f);
    EXPECT_TRUE(source->IsPlaying());
}

TEST_F(BackgroundEventTest, WithoutASourceTheSwitchIsReported) {
    MakeSwitch(nullptr, MakeTone("Boss", 1.0f))->PlayBossBackground();
    ASSERT_EQ(m_Log.Count(engine::LogLevel::Error), 1u);
    EXPECT_NE(m_Log.Messages(engine::LogLevel::Error)[0].find("no audio source"),
              std::string::npos);
    Frames(2);
    EXPECT_LT(Level(), kSilent);
}

}  // namespace
