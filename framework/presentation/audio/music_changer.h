#pragma once
// Music that plays on across scene loads, and the action that changes what it plays.
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "framework/foundation/singletons/component_singleton.h"
#include "framework/presentation/audio/audio_action.h"

namespace Kelm::Framework::Audio {

// The music player: the audio source on the singleton's own object. Nothing makes it on demand;
// it exists once an object carrying it was created.
class PersistentMusic : public Singletons::ComponentSingleton<PersistentMusic> {
  public:
    engine::AudioSource* MusicPlayer() const { return m_MusicPlayer.Get(); }

    engine::Ref<engine::AudioSource> m_MusicPlayer;

  protected:
    void AwakeInitialize() override;
};

class MusicChanger : public AudioActionBase {
  public:
    // [0] ChangeMusic().
    void AddActions(GenericEventSystem::ActionList list) override;

    // Puts m_Music on the music player at m_Volume and plays it, unless the player already has
    // it (then nothing changes). Nothing without a music singleton or a clip.
    void ChangeMusic();

    // Authored.
    engine::Ref<engine::AudioClip> m_Music;
    float m_Volume = 1;  // editor range 0 to 1
};

}  // namespace Kelm::Framework::Audio
