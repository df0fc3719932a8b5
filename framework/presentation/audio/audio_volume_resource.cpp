/*
 * Keeps the global listener volume in step with the stored float. Enabling the resource and
 * storing a value both end in ApplyVolume, which sets the listener and then raises one of the two
 * events. The base class runs first, so the value read back is the one it holds by then.
 */
#include "framework/presentation/audio/audio_volume_resource.h"

#include "engine/audio/audio_device.h"

namespace Kelm::Framework::Audio {

void AudioVolumeResource::AddEvents(GenericEventSystem::EventList list) {
    FloatResource::AddEvents(list);
    list.Add(&OnTurnOnVolume);
    list.Add(&OnTurnOffVolume);
}

void AudioVolumeResource::AddActions(GenericEventSystem::ActionList list) {
    FloatResource::AddActions(list);
    list.Add(engine::Bind<&AudioVolumeResource::TurnOn>(this));
    list.Add(engine::Bind<&AudioVolumeResource::TurnOff>(this));
    list.Add(engine::Bind<&AudioVolumeResource::ToggleOnOff>(this));
}

// A level of 0.4 toggles to 0 and then to 1, because the earlier level is not kept.
void AudioVolumeResource::ToggleOnOff() {
    SetValue(engine::AudioListener::Volume() == 0 ? 1.0f : 0.0f);
}

void AudioVolumeResource::OnEnable() {
    FloatResource::OnEnable();
    ApplyVolume();
}

void AudioVolumeResource::SetValueInternal(float value) {
    FloatResource::SetValueInternal(value);
    ApplyVolume();
}

void AudioVolumeResource::ApplyVolume() {
    const float value = GetValue();
    engine::AudioListener::SetVolume(value);
    if (value == 0)
        OnTurnOffVolume.Invoke();
    else
        OnTurnOnVolume.Invoke();
}

void StartAudioVolumeSetter::Start() {
    if (AudioVolumeResource* resource = m_VolumeReosource.Get())
        resource->SetValue(resource->GetValue());
}

}  // namespace Kelm::Framework::Audio
