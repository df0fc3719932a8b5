#pragma once
// The pool of audio sources that sounds play on. One duration decides how a sound ends: greater
// than 0, it plays that long (looping when longer than the clip, cut when shorter), fades out
// over the fade duration and stops or goes back to the pool; below 0 it loops until somebody
// stops it; 0 means the clip's length. Timers run in scaled time on the pool's object.
#include <memory>
#include <unordered_map>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "engine/core/transient.h"
#include "framework/foundation/pools/component_pool.h"
#include "framework/foundation/singletons/component_singleton.h"

namespace Kelm::Framework::Audio {

class AudioSourcePool : public Singletons::ComponentSingleton<AudioSourcePool> {
  public:
    // The name every source gets when it leaves the pool.
    static constexpr const char* kSourceName = "Pooled Audio Source";

    // Authored.
    engine::Ref<engine::AudioSource> m_Template;
    int m_Capacity = 0;
    engine::Ref<engine::Transform> m_PoolParent;

    // Pooled plays: a source from the pool, returned to it when the sound ends; the source. Without
    // a clip nothing is taken from the pool (null).
    engine::AudioSource* PlaySound(engine::AudioClip* clip, float smoothMuteDuration);
    engine::AudioSource* PlaySound(engine::AudioClip* clip, float duration,
                                   float smoothMuteDuration);
    engine::AudioSource* PlaySound(engine::AudioClip* clip, engine::AudioMixerGroup* mixerGroup,
                                   float smoothMuteDuration);
    engine::AudioSource* PlaySound(engine::AudioClip* clip, float duration,
                                   engine::AudioMixerGroup* mixerGroup, float smoothMuteDuration);
    // Plays of a given source's own clip: for -1 (endless) when the source is set to loop, else
    // for the clip's length, unless a duration is given.
    void PlaySound(engine::AudioSource* source, bool poolOnEnd, float smoothMuteDuration);
    void PlaySound(engine::AudioSource* source, engine::AudioMixerGroup* mixerGroup, bool poolOnEnd,
                   float smoothMuteDuration);
    void PlaySound(engine::AudioSource* source, float duration, bool poolOnEnd,
                   float smoothMuteDuration);
    void PlaySound(engine::AudioSource* source, float duration, engine::AudioMixerGroup* mixerGroup,
                   bool poolOnEnd, float smoothMuteDuration);

    // Takes a source from the pool (active), under the pool parent at its local origin. The
    // caller owns it until PoolSource.
    engine::AudioSource* GetSource();
    // Stops and resets the source (no clip, no group, loop off, volume 1, no play on activation;
    // the pitch stays) and returns it to the pool. A destroyed source is left out.
    void PoolSource(engine::AudioSource* source);

  protected:
    void AwakeInitialize() override;

  private:
    void PlaySoundInternal(engine::AudioSource* source, engine::AudioClip* clip, float duration,
                           engine::AudioMixerGroup* mixerGroup, bool poolOnEnd,
                           float smoothMuteDuration);
    // The loop setting a source had before the first of its timed plays that are still pending.
    // Their routines share it, so it lives exactly while one of them is pending.
    struct LoopBefore {
        bool loop;
    };
    using SharedLoopBefore = std::shared_ptr<const LoopBefore>;
    // Joins the timed plays pending on the source, or starts their record with its setting now.
    SharedLoopBefore JoinTimedPlays(engine::AudioSource* source);

    engine::Routine WaitToPool(engine::Ref<engine::AudioSource> source, float duration,
                               float smoothMuteDuration, SharedLoopBefore loopBefore);
    engine::Routine WaitToStop(engine::Ref<engine::AudioSource> source, float duration,
                               float smoothMuteDuration, SharedLoopBefore loopBefore);

    engine::Transient<std::shared_ptr<ObjectPooling::ComponentPool<engine::AudioSource>>> m_Pool;
    // By the source's instance id; an entry whose plays have all ended has expired.
    engine::Transient<std::unordered_map<int, std::weak_ptr<const LoopBefore>>> m_LoopsBefore;
};

class AudioUtility {
  public:
    // Fades the source's volume from its current value toward 0 over `duration` seconds of
    // scaled time, once per frame; it ends when the time is up, without setting 0 itself.
    static engine::Routine MuteSmoothly(engine::Ref<engine::AudioSource> source, float duration);
};

}  // namespace Kelm::Framework::Audio
