/*
 * Plays clips on pooled or caller-owned audio sources and ends timed plays with routines. The
 * PlaySound overloads differ in how they find the source, clip and duration, then meet in
 * PlaySoundInternal, which sets up the source, starts it and, for a positive duration, launches
 * WaitToPool or WaitToStop. The pool is built in AwakeInitialize, so a source can be taken only
 * after that has run. Timed plays on one source share a record of its earlier loop setting, held
 * by their routines and found again through m_LoopsBefore.
 */
#include "framework/presentation/audio/audio_source_pool.h"

#include <memory>
#include <utility>

#include <glm/glm.hpp>

#include "engine/core/player_loop.h"

namespace Kelm::Framework::Audio {

using engine::AudioClip;
using engine::AudioMixerGroup;
using engine::AudioSource;

void AudioSourcePool::AwakeInitialize() {
    m_Pool = std::make_shared<ObjectPooling::ComponentPool<AudioSource>>(
        m_Capacity, m_Template.Get(), std::string(kSourceName), true, m_PoolParent.Get());
    (*m_Pool)->FillPool(m_Capacity);
}

// Throws before AwakeInitialize has built the pool, and returns null when the pool yields no
// source.
AudioSource* AudioSourcePool::GetSource() {
    if (!*m_Pool)
        throw engine::NullReferenceException();
    AudioSource* source = (*m_Pool)->GetObject().Get();
    if (source == nullptr)
        return nullptr;
    engine::Transform* transform = source->GetTransform();
    transform->SetParent(m_PoolParent.Get(), true);
    // Set after the parent, because a local position is relative to it.
    transform->SetLocalPosition(glm::vec3(0));
    return source;
}

// Does nothing for a dead source or before the pool exists. The resets keep one play's clip,
// group, loop and faded volume from leaking into the next use of the source.
void AudioSourcePool::PoolSource(AudioSource* source) {
    // A source destroyed while it was handed out must not go back: the pool would hand out, or
    // reparent, a dead object.
    if (!engine::IsAlive(source) || !*m_Pool)
        return;
    source->Stop();
    source->SetClip(nullptr);
    source->SetOutputAudioMixerGroup(nullptr);
    source->SetLoop(false);
    source->SetVolume(1);
    source->SetPlayOnAwake(false);
    (*m_Pool)->PoolObject(engine::Ref<AudioSource>(source));
}

AudioSource* AudioSourcePool::PlaySound(AudioClip* clip, float smoothMuteDuration) {
    // Checked first, since clip->Length() is read below and a source taken for a missing clip
    // would have no timer to bring it back.
    if (!engine::IsAlive(clip))
        return nullptr;
    // May be null; PlaySoundInternal then does nothing and the caller receives null.
    AudioSource* source = GetSource();
    PlaySoundInternal(source, clip, clip->Length(), nullptr, true, smoothMuteDuration);
    return source;
}

AudioSource* AudioSourcePool::PlaySound(AudioClip* clip, float duration, float smoothMuteDuration) {
    if (!engine::IsAlive(clip))
        return nullptr;
    AudioSource* source = GetSource();
    PlaySoundInternal(source, clip, duration, nullptr, true, smoothMuteDuration);
    return source;
}

AudioSource* AudioSourcePool::PlaySound(AudioClip* clip, AudioMixerGroup* mixerGroup,
                                        float smoothMuteDuration) {
    if (!engine::IsAlive(clip))
        return nullptr;
    AudioSource* source = GetSource();
    PlaySoundInternal(source, clip, clip->Length(), mixerGroup, true, smoothMuteDuration);
    return source;
}

AudioSource* AudioSourcePool::PlaySound(AudioClip* clip, float duration,
                                        AudioMixerGroup* mixerGroup, float smoothMuteDuration) {
    if (!engine::IsAlive(clip))
        return nullptr;
    AudioSource* source = GetSource();
    PlaySoundInternal(source, clip, duration, mixerGroup, true, smoothMuteDuration);
    return source;
}

namespace {
// -1 (endless) for a source set to loop, else its clip's length.
float OwnDuration(AudioSource* source) {
    // The 0 is never played: OwnClip gives null for the same source, and PlaySoundInternal returns
    // on that.
    if (!engine::IsAlive(source))
        return 0;
    // Loop is tested before the clip, so a looping source counts as endless whatever its clip's
    // length.
    if (source->Loop())
        return -1;
    AudioClip* clip = source->Clip();
    return clip != nullptr ? clip->Length() : 0;
}
AudioClip* OwnClip(AudioSource* source) {
    return engine::IsAlive(source) ? source->Clip() : nullptr;
}
}  // namespace

void AudioSourcePool::PlaySound(AudioSource* source, bool poolOnEnd, float smoothMuteDuration) {
    PlaySoundInternal(source, OwnClip(source), OwnDuration(source), nullptr, poolOnEnd,
                      smoothMuteDuration);
}

void AudioSourcePool::PlaySound(AudioSource* source, AudioMixerGroup* mixerGroup, bool poolOnEnd,
                                float smoothMuteDuration) {
    PlaySoundInternal(source, OwnClip(source), OwnDuration(source), mixerGroup, poolOnEnd,
                      smoothMuteDuration);
}

void AudioSourcePool::PlaySound(AudioSource* source, float duration, bool poolOnEnd,
                                float smoothMuteDuration) {
    PlaySoundInternal(source, OwnClip(source), duration, nullptr, poolOnEnd, smoothMuteDuration);
}

void AudioSourcePool::PlaySound(AudioSource* source, float duration, AudioMixerGroup* mixerGroup,
                                bool poolOnEnd, float smoothMuteDuration) {
    PlaySoundInternal(source, OwnClip(source), duration, mixerGroup, poolOnEnd, smoothMuteDuration);
}

void AudioSourcePool::PlaySoundInternal(AudioSource* source, AudioClip* clip, float duration,
                                        AudioMixerGroup* mixerGroup, bool poolOnEnd,
                                        float smoothMuteDuration) {
    if (!engine::IsAlive(source) || !engine::IsAlive(clip))
        return;
    if (duration == 0)
        duration = clip->Length();
    // Read before this play switches loop on or off to fit its duration.
    SharedLoopBefore loopBefore = duration > 0 ? JoinTimedPlays(source) : nullptr;
    source->Stop();
    source->SetClip(clip);
    // Without a group the source keeps the one it has.
    if (mixerGroup != nullptr)
        source->SetOutputAudioMixerGroup(mixerGroup);
    // With a 3 second clip, a duration of 7 loops and is ended by the routine, 2 plays once and is
    // cut, and -1 loops with no routine at all.
    source->SetLoop(duration < 0 || duration > clip->Length());
    source->Play();
    // An endless play gets no routine, so poolOnEnd has no effect on it and a pooled source stays
    // out until someone calls PoolSource.
    if (duration > 0) {
        if (poolOnEnd)
            StartRoutine(WaitToPool(source, duration, smoothMuteDuration, std::move(loopBefore)));
        else
            StartRoutine(WaitToStop(source, duration, smoothMuteDuration, std::move(loopBefore)));
    }
}

// Say a source with loop off gets a timed play that switches loop on, then a second before the
// first ends. The second finds the live record and shares its "off" instead of recording the
// temporary "on".
AudioSourcePool::SharedLoopBefore AudioSourcePool::JoinTimedPlays(AudioSource* source) {
    const auto found = m_LoopsBefore->find(source->GetInstanceID());
    if (found != m_LoopsBefore->end())
        if (SharedLoopBefore pending = found->second.lock())
            return pending;
    // The map holds weak pointers, so finished plays leave expired entries behind; clearing them
    // whenever a new record starts keeps the map from growing with every source ever played.
    std::erase_if(*m_LoopsBefore, [](const auto& item) { return item.second.expired(); });
    auto started = std::make_shared<const LoopBefore>(LoopBefore{source->Loop()});
    (*m_LoopsBefore)[source->GetInstanceID()] = started;
    return started;
}

engine::Routine AudioSourcePool::WaitToPool(engine::Ref<AudioSource> source, float duration,
                                            float smoothMuteDuration, SharedLoopBefore loopBefore) {
    // Holding the record counts this play as pending; pooling resets the loop itself.
    (void)loopBefore;
    co_await engine::WaitForSeconds(duration);
    if (!source)
        co_return;
    // With loop off, the clip may run to its end during the fade but does not begin again.
    source->SetLoop(false);
    if (smoothMuteDuration > 0)
        co_await AudioUtility::MuteSmoothly(source, smoothMuteDuration);
    // Checked again after each wait, because the source can be destroyed while the routine is
    // suspended.
    if (!source)
        co_return;
    // PoolSource leaves the pitch alone, so it is reset here before the source is handed back.
    source->SetPitch(1);
    PoolSource(source.Get());
}

engine::Routine AudioSourcePool::WaitToStop(engine::Ref<AudioSource> source, float duration,
                                            float smoothMuteDuration, SharedLoopBefore loopBefore) {
    co_await engine::WaitForSeconds(duration);
    if (smoothMuteDuration > 0 && source)
        co_await AudioUtility::MuteSmoothly(source, smoothMuteDuration);
    if (!source)
        co_return;
    source->Stop();
    // The last timed play to end gives the source the setting it had before the first: an
    // earlier one's loop, seen by a later play as the source's own, must not outlive them all.
    if (loopBefore.use_count() == 1)
        source->SetLoop(loopBefore->loop);
}

// Scales linearly from the volume at the start: from 0.8 over 2 seconds, the volume is 0.6 after
// 0.5 seconds. A duration of 0 or less skips the loop, so the division never sees zero. While game
// time stands still, the fade does too.
engine::Routine AudioUtility::MuteSmoothly(engine::Ref<AudioSource> source, float duration) {
    const float startTime = engine::Time::GameTime();
    const float startVolume = source ? source->Volume() : 0.0f;
    for (float elapsed = 0; elapsed < duration; elapsed = engine::Time::GameTime() - startTime) {
        if (!source)
            co_return;
        source->SetVolume(startVolume * (1 - elapsed / duration));
        co_await engine::NextFrame();
    }
}

}  // namespace Kelm::Framework::Audio
