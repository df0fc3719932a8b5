/*
 * Swaps the clip on the audio source that the singleton finds on its own object when it awakes.
 */
#include "framework/presentation/audio/music_changer.h"

namespace Kelm::Framework::Audio {

void PersistentMusic::AwakeInitialize() {
    m_MusicPlayer = GetComponent<engine::AudioSource>();
}

void MusicChanger::AddActions(GenericEventSystem::ActionList list) {
    list.Add(engine::Bind<&MusicChanger::ChangeMusic>(this));
}

void MusicChanger::ChangeMusic() {
    if (!PersistentMusic::IsAlive() || !m_Music)
        return;
    engine::AudioSource* player = PersistentMusic::Instance()->MusicPlayer();
    // Asking for the clip already set leaves the source alone, even when m_Volume differs.
    if (player == nullptr || player->Clip() == m_Music.Get())
        return;
    player->Stop();
    player->SetClip(m_Music.Get());
    player->SetVolume(m_Volume);
    player->Play();
}

}  // namespace Kelm::Framework::Audio
