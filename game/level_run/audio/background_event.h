#pragma once
// The switch of the level's background music to the boss music, for authored wiring to call when
// the boss fight starts.
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "framework/events/eventable_behaviour.h"

namespace Kelm::Quillmarch::Audio {

class BackgroundEvent : public Framework::GenericEventSystem::EventableBehaviour {
  public:
    engine::Ref<engine::AudioClip> m_BossFightBackground;
    // The background music's source.
    engine::Ref<engine::AudioSource> m_Source;

    // The source's clip becomes the boss music, played from its start. Without a source an error
    // is logged and nothing plays.
    void PlayBossBackground();

    // [0] PlayBossBackground.
    void AddActions(Framework::GenericEventSystem::ActionList list) override;
};

}  // namespace Kelm::Quillmarch::Audio
