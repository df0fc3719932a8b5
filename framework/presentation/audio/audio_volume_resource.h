#pragma once
// The master volume: a stored float that drives the global listener volume and announces whether
// sound is on (any value but 0, negative ones too) or off (exactly 0).
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "framework/events/custom_event.h"
#include "framework/foundation/resources/int_resource.h"

namespace Kelm::Framework::Audio {

// Menu "KELM/Framework/Audio/AudioVolume", file name "AudioVolume".
class AudioVolumeResource : public PrimaryResourceSystem::FloatResource {
  public:
    AudioVolumeResource() = default;

    // [0] OnChangeValue, [1] OnTurnOnVolume, [2] OnTurnOffVolume, all without names.
    void AddEvents(GenericEventSystem::EventList list) override;
    // The resource's [0] Save, [1] Load, [2] SetValue, then [3] TurnOn, [4] TurnOff,
    // [5] ToggleOnOff.
    void AddActions(GenericEventSystem::ActionList list) override;

    void TurnOn() { SetValue(1); }
    void TurnOff() { SetValue(0); }
    // Reads the listener volume, not the stored value: 0 turns on, anything else off.
    void ToggleOnOff();

    GenericEventSystem::CustomEvent<> OnTurnOnVolume;
    GenericEventSystem::CustomEvent<> OnTurnOffVolume;

  protected:
    // The stored resource's enable, then the listener volume and the on/off event once more.
    void OnEnable() override;
    void SetValueInternal(float value) override;

  private:
    void ApplyVolume();
};

// On start, sets its volume resource to its own value, which applies it to the listener, raises
// its events and saves it (with auto-save).
class StartAudioVolumeSetter : public engine::Behaviour {
  public:
    engine::Ref<AudioVolumeResource> m_VolumeReosource;

  protected:
    void Start() override;
};

}  // namespace Kelm::Framework::Audio
