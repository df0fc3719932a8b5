/*
 * Lends out audio sources and times their playback. The public PlaySound overloads only fill in
 * clip, duration and mixer group; PlaySoundInternal sets up and starts the source, then launches a
 * routine that waits for the duration. That routine either resets the source and returns it to the
 * pool, or stops it and leaves it with its owner. AwakeInitialize has to run first, since the pool
 * does not exist before it.
 */
#include "framework/presentation/audio/audio_source_pool.h"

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

AudioSource* AudioSourcePool::GetSource() {
    if (!*m_Pool)
        throw engine::NullReferenceException();
    // The pool can yield nothing; callers then get null, and PlaySoundInternal ignores a null
    // source.
    AudioSource* source = (*m_Pool)->GetObject().Get();
    if (source == nullptr)
        return nullptr;
    engine::Transform* transform = source->GetTransform();
    // Brings the source back under the pool's parent and to its origin, wherever an earlier user
    // left it.
    transform->SetParent(m_PoolParent.Get(), true);
    transform->SetLocalPosition(glm::vec3(0));
    return source;
}

void AudioSourcePool::PoolSource(AudioSource* source) {
    // A source destroyed while it was handed out must not go back: the pool would hand out, or
    // reparent, a dead object.
    if (!engine::IsAlive(source) || !*m_Pool)
        return;
    // Clears what a previous play may have left behind, so the next borrower starts from known
    // settings. The volume reset also undoes a fade. Pitch is not among these; WaitToPool resets
    // it.
    source->Stop();
    source->SetClip(nullptr);
    source->SetOutputAudioMixerGroup(nullptr);
    source->SetLoop(false);
    source->SetVolume(1);
    source->SetPlayOnAwake(false);
    (*m_Pool)->PoolObject(engine::Ref<AudioSource>(source));
}

AudioSource* AudioSourcePool::PlaySound(AudioClip* clip, float smoothMuteDuration) {
    // Checked before GetSource, so a dead clip does not take a source out of the pool that nothing
    // would return.
    if (!engine::IsAlive(clip))
        return nullptr;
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
    if (!engine::IsAlive(source))
        return 0;
    if (source->Loop())
        return -1;
    AudioClip* clip = source->Clip();
    return clip != nullptr ? clip->Length() : 0;
}
AudioClip* OwnClip(AudioSource* source) {
    return engine::IsAlive(source) ? source->Clip() : nullptr;
}
}  // namespace

// These overloads play the clip already set on the given source; poolOnEnd decides whether a timed
// play ends in the pool or just stops.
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

// A negative duration is endless, 0 means one clip length, and a positive one is in seconds.
void AudioSourcePool::PlaySoundInternal(AudioSource* source, AudioClip* clip, float duration,
                                        AudioMixerGroup* mixerGroup, bool poolOnEnd,
                                        float smoothMuteDuration) {
    if (!engine::IsAlive(source) || !engine::IsAlive(clip))
        return;
    // The loop setting the source had before this play decided it: a timed play switches loop
    // on or off to fit its duration, and gives the source its own setting back when it stops.
    const bool ownLoop = source->Loop();
    source->Stop();
    source->SetClip(clip);
    // No group given means the source keeps the one it has.
    if (mixerGroup != nullptr)
        source->SetOutputAudioMixerGroup(mixerGroup);
    if (duration == 0)
        duration = clip->Length();
    // For a clip of 2 seconds, a duration of 5 loops it until the routine cuts it off at 5, while
    // a duration of 1 plays without looping and is cut at 1.
    source->SetLoop(duration < 0 || duration > clip->Length());
    source->Play();
    // An endless play starts no routine, so the source stays in use until other code ends it.
    if (duration > 0) {
        if (poolOnEnd)
            StartRoutine(WaitToPool(source, duration, smoothMuteDuration));
        else
            StartRoutine(WaitToStop(source, duration, smoothMuteDuration, ownLoop));
    }
}

// The source is held as a Ref and tested again after each wait, because it may be destroyed while
// the routine is suspended.
engine::Routine AudioSourcePool::WaitToPool(engine::Ref<AudioSource> source, float duration,
                                            float smoothMuteDuration) {
    co_await engine::WaitForSeconds(duration);
    if (!source)
        co_return;
    // With looping off, the clip can run out during the fade but does not start over.
    source->SetLoop(false);
    if (smoothMuteDuration > 0)
        co_await AudioUtility::MuteSmoothly(source, smoothMuteDuration);
    if (!source)
        co_return;
    // Done here because PoolSource leaves pitch as it is, and a random pitch would otherwise carry
    // over to the next sound.
    source->SetPitch(1);
    PoolSource(source.Get());
}

engine::Routine AudioSourcePool::WaitToStop(engine::Ref<AudioSource> source, float duration,
                                            float smoothMuteDuration, bool ownLoop) {
    co_await engine::WaitForSeconds(duration);
    if (smoothMuteDuration > 0 && source)
        co_await AudioUtility::MuteSmoothly(source, smoothMuteDuration);
    if (!source)
        co_return;
    source->Stop();
    // Undoes the loop choice made to fit the duration: a looping source timed to less than its
    // clip gets its loop back.
    source->SetLoop(ownLoop);
}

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
