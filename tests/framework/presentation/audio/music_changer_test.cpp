/*
 * Checks that ChangeMusic puts a new clip and volume on the persistent music player and leaves it
 * playing, that asking for the clip already in use changes nothing, and that a missing player or
 * clip is tolerated. One helper builds the player that PersistentMusic::Instance() then leads to;
 * the other builds a changer, which gets no pointer to that player.
 */
#include "framework/presentation/audio/music_changer.h"

#include <gtest/gtest.h>

#include "tests/framework/presentation/audio/audio_test_support.h"

namespace {

using namespace audio_component_test;
using Kelm::Framework::Audio::MusicChanger;
using Kelm::Framework::Audio::PersistentMusic;

class MusicChangerTest : public AudioComponentTest {
  protected:
    // The object stays inactive until the clip and the loop flag are set, so its components first
    // become active fully configured.
    static engine::AudioSource* MakeMusicPlayer(engine::AudioClip* clip) {
        engine::SceneObject* object = engine::SceneObject::Create("Music");
        object->SetActive(false);
        auto* player = object->AddComponent<engine::AudioSource>();
        player->m_Clip = clip;
        player->m_Loop = true;
        object->AddComponent<PersistentMusic>();
        object->SetActive(true);
        return player;
    }
    static MusicChanger* MakeChanger(engine::AudioClip* music, float volume) {
        auto* changer = engine::SceneObject::Create("Changer")->AddComponent<MusicChanger>();
        changer->m_Music = music;
        changer->m_Volume = volume;
        return changer;
    }
};

TEST_F(MusicChangerTest, TheMusicChangesAndPlaysOnAcrossSceneLoads) {
    engine::AudioSource* player = MakeMusicPlayer(MakeTone("Menu", 0.5f));
    EXPECT_EQ(PersistentMusic::Instance()->MusicPlayer(), player);
    engine::AudioClip* battle = MakeTone("Battle", 0.5f);
    MakeChanger(battle, 0.6f)->ChangeMusic();
    EXPECT_EQ(player->Clip(), battle);
    EXPECT_FLOAT_EQ(player->Volume(), 0.6f);
    EXPECT_TRUE(player->IsPlaying());
    engine::SceneManager::RegisterScene("Next", [] {});
    engine::SceneManager::LoadScene("Next");
    // These frames run well past the end of the 0.5 s clip, so a player that did not loop would
    // have stopped by now.
    Frames(20);
    EXPECT_TRUE(engine::IsAlive(player));
    EXPECT_TRUE(player->IsPlaying());  // the player's own loop setting
    EXPECT_GT(Level(), kAudible * 0.5f);
}

TEST_F(MusicChangerTest, TheSameMusicIsLeftAlone) {
    engine::AudioClip* menu = MakeTone("Menu", 2.0f);
    engine::AudioSource* player = MakeMusicPlayer(menu);
    Frames(5);
    // A changed volume would show that the call went on despite the equal clip; a time other than
    // 0.5 s would show a restart.
    MakeChanger(menu, 0.2f)->ChangeMusic();
    EXPECT_EQ(player->Volume(), 1.0f);
    EXPECT_NEAR(player->Time(), 0.5f, 1e-3f);
}

TEST_F(MusicChangerTest, NothingHappensWithoutAMusicPlayerOrClip) {
    // This has to come before MakeMusicPlayer, as it needs a scene with no persistent player.
    MakeChanger(MakeTone("Battle", 0.5f), 1)->ChangeMusic();
    EXPECT_FALSE(PersistentMusic::IsAlive());  // not made on demand
    engine::AudioSource* player = MakeMusicPlayer(nullptr);
    MakeChanger(nullptr, 1)->ChangeMusic();
    EXPECT_FALSE(player->IsPlaying());
}

}  // namespace
