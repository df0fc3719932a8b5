#pragma once
// Sound actions for event wiring: play one clip or a random one of several, on an own source or
// on a pooled one.
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/behaviour.h"
#include "engine/core/delegate.h"
#include "engine/core/object.h"
#include "engine/core/transient.h"
#include "framework/events/destroy_notice.h"
#include "framework/events/multiple_event.h"

namespace Kelm::Framework::Audio {

// The destruction notice that these components keep themselves.
class AudioActionBase : public engine::Behaviour, public GenericEventSystem::IMultipleEventHandler {
  public:
    void AddOnDestroy(const DestroyHandler& handler) override { m_OnDestroy.Add(handler); }
    void RemoveOnDestroy(const DestroyHandler& handler) override { m_OnDestroy.Remove(handler); }

  protected:
    AudioActionBase() = default;
    void OnDestroy() override;

  private:
    GenericEventSystem::DestroyNotice m_OnDestroy;
};

class AudioAction : public AudioActionBase {
  public:
    // [0] Play(), [1] Pause(), [2] Play(float duration).
    void AddActions(GenericEventSystem::ActionList list) override;

    // Plays for m_Duration.
    void Play();
    // Pauses the own source; a pooled sound cannot be paused.
    void Pause();
    // Greater than 0: this long; below 0: endless; 0: the clip's length (or endless, for an own
    // source set to loop). The pitch is drawn from [m_MinPitch, m_MaxPitch].
    void Play(float duration);

    // Authored.
    engine::Ref<engine::AudioSource> m_Source;
    engine::Ref<engine::AudioClip> m_Clip;
    engine::Ref<engine::AudioMixerGroup> m_MixerGroup;
    float m_Duration = 0;
    float m_MinPitch = 1;  // editor range -3 to 3
    float m_MaxPitch = 1;
};

class RandomAudioAction : public AudioActionBase {
  public:
    // [0] PlayRandom().
    void AddActions(GenericEventSystem::ActionList list) override;

    // Plays a clip drawn uniformly from m_Clips; nothing when there are none. The pitch is not
    // touched.
    void PlayRandom();

    // Authored.
    engine::Ref<engine::AudioSource> m_Source;
    std::vector<engine::Ref<engine::AudioClip>> m_Clips;
    engine::Ref<engine::AudioMixerGroup> m_MixerGroup;
    float m_Duration = 0;
};

}  // namespace Kelm::Framework::Audio
