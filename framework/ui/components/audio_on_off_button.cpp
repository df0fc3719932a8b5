#include "framework/ui/components/audio_on_off_button.h"

#include "engine/audio/audio_device.h"
#include "framework/events/custom_action.h"

namespace Kelm::Framework::UI {

namespace {
// The listener goes in as the plain action the delegate overload would make; made here it spares
// g++ 12 a false free-nonheap-object warning.
engine::Rc<GenericEventSystem::CustomAction<>> AsAction(const engine::Delegate<void()>& listener) {
    return engine::MakeRc<GenericEventSystem::CustomAction<>>(listener);
}
}  // namespace

void AudioOnOffButton::Start() {
    Audio::AudioVolumeResource& volume = *m_VolumeResource;
    volume.SetValue(volume.GetValue());
}

void AudioOnOffButton::OnEnable() {
    m_ButtonEvent->OnClick.AddListener(AsAction(engine::Bind<&AudioOnOffButton::OnClick>(this)));
}

void AudioOnOffButton::OnDisable() {
    if (ActionsAndEvents::BaseButtonEvent* event = m_ButtonEvent.Get())
        event->OnClick.RemoveListener(AsAction(engine::Bind<&AudioOnOffButton::OnClick>(this)));
}

void AudioOnOffButton::OnClick() {
    Audio::AudioVolumeResource& volume = *m_VolumeResource;
    volume.SetValue(engine::AudioListener::Volume() == 0.0f ? 1.0f : 0.0f);
    volume.Save();
}

}  // namespace Kelm::Framework::UI
