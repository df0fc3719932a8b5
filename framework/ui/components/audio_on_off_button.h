#pragma once
// The sound on/off button: a click turns the master volume on when the listener is silent and
// off otherwise, and saves it.
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "framework/presentation/audio/audio_volume_resource.h"
#include "framework/ui/actions_and_events/button_event.h"

namespace Kelm::Framework::UI {

class AudioOnOffButton : public engine::Behaviour {
  public:
    // Authored; both must be set.
    engine::Ref<Audio::AudioVolumeResource> m_VolumeResource;
    engine::Ref<ActionsAndEvents::BaseButtonEvent> m_ButtonEvent;

  protected:
    // Applies the stored volume: sets the resource to its own value.
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void OnClick();
};

}  // namespace Kelm::Framework::UI
