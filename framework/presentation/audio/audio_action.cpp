/*
 * Plays sounds through the shared source pool in one of two ways. With an own source assigned, the
 * action configures it and asks the pool only to time the play, passing false so the source is not
 * pooled afterwards. Without one, it needs a clip and borrows a pooled source that goes back when
 * a timed play ends.
 */
#include "framework/presentation/audio/audio_action.h"

#include "engine/math/random.h"
#include "framework/presentation/audio/audio_source_pool.h"

namespace Kelm::Framework::Audio {

void AudioActionBase::OnDestroy() {
    m_OnDestroy.Fire(this);
}

void AudioAction::AddActions(GenericEventSystem::ActionList list) {
    list.Add(engine::Bind<static_cast<void (AudioAction::*)()>(&AudioAction::Play)>(this));
    list.Add(engine::Bind<&AudioAction::Pause>(this));
    list.Add(engine::Bind<static_cast<void (AudioAction::*)(float)>(&AudioAction::Play)>(this));
}

void AudioAction::Play() {
    Play(m_Duration);
}

void AudioAction::Pause() {
    if (engine::AudioSource* source = m_Source.Get())
        source->Pause();
}

void AudioAction::Play(float duration) {
    if (engine::AudioSource* source = m_Source.Get()) {
        source->SetPitch(engine::Random::Range(m_MinPitch, m_MaxPitch));
        // Without a clip of its own, the action plays whatever clip the source already holds.
        if (engine::AudioClip* clip = m_Clip.Get())
            source->SetClip(clip);
        AudioSourcePool* pool = AudioSourcePool::Instance();
        // This overload works out the duration from the source, so a looping one stays endless;
        // passing 0 on would play a single clip length instead.
        if (duration == 0)
            pool->PlaySound(source, m_MixerGroup.Get(), false, 0);
        else
            pool->PlaySound(source, duration, m_MixerGroup.Get(), false, 0);
        return;
    }
    engine::AudioClip* clip = m_Clip.Get();
    if (clip == nullptr)
        return;
    AudioSourcePool* pool = AudioSourcePool::Instance();
    engine::AudioSource* pooled = pool->GetSource();
    if (pooled == nullptr)
        return;
    // The pitch is set here because the pool's play methods leave it alone; the pool sets it back
    // to 1 before a timed source returns.
    pooled->SetPitch(engine::Random::Range(m_MinPitch, m_MaxPitch));
    pooled->SetClip(clip);
    pool->PlaySound(pooled, duration, m_MixerGroup.Get(), true, 0);
}

void RandomAudioAction::AddActions(GenericEventSystem::ActionList list) {
    list.Add(engine::Bind<&RandomAudioAction::PlayRandom>(this));
}

void RandomAudioAction::PlayRandom() {
    if (m_Clips.empty())
        return;
    // The empty check above matters here, as no valid index exists for zero clips.
    const int index = engine::Random::Range(0, static_cast<int>(m_Clips.size()));
    engine::AudioClip* clip = m_Clips[static_cast<size_t>(index)].Get();
    if (engine::AudioSource* source = m_Source.Get()) {
        // If the drawn entry is empty, the own source repeats its current clip, while the pooled
        // path below plays nothing.
        if (clip != nullptr)
            source->SetClip(clip);
        AudioSourcePool* pool = AudioSourcePool::Instance();
        if (m_Duration == 0)
            pool->PlaySound(source, m_MixerGroup.Get(), false, 0);
        else
            pool->PlaySound(source, m_Duration, m_MixerGroup.Get(), false, 0);
        return;
    }
    if (clip != nullptr)
        AudioSourcePool::Instance()->PlaySound(clip, m_Duration, m_MixerGroup.Get(), 0);
}

}  // namespace Kelm::Framework::Audio
