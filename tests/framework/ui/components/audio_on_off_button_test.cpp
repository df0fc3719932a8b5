#include "framework/ui/components/audio_on_off_button.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_device.h"
#include "engine/data/preferences.h"
#include "framework/ui/actions_and_events/button_event.h"
#include "tests/framework/foundation/resources/resource_test_support.h"
#include "tests/framework/ui/ui_framework_test_support.h"

namespace ui_test {
namespace {

using Kelm::Framework::Audio::AudioVolumeResource;
using Kelm::Framework::PrimaryResourceSystem::StartValueMode;
using Kelm::Framework::PrimaryResourceSystem::UniqueID;
using Kelm::Framework::UI::AudioOnOffButton;
using Kelm::Framework::UI::ActionsAndEvents::NormalButtonEvent;

// A sound button as a designer builds it: a button with a button event and the sound button
// beside it, over a volume asset that does not save by itself, so every stored value comes from
// the button's own save.
class SoundButtonTest : public UITest {
  protected:
    void SetUp() override {
        UITest::SetUp();
        m_Volume = foundation_test::MakeResource<AudioVolumeResource>(
            "AudioVolume", [](AudioVolumeResource& r) {
                r.m_Key = UniqueID("volume");
                r.m_Value.SetValue(0.5f);
                r.m_InitializeOptions = {StartValueMode::InitialValue, false, false};
            });
        m_Button = MakeButton("Sound", m_Canvas, {0, 0});
        engine::SceneObject* object = m_Button->GetSceneObject();
        object->SetActive(false);
        auto* event = object->AddComponent<NormalButtonEvent>();
        event->m_Button = m_Button;
        m_Sound = object->AddComponent<AudioOnOffButton>();
        m_Sound->m_VolumeResource = m_Volume;
        m_Sound->m_ButtonEvent = event;
    }
    void Activate() {
        m_Button->GetSceneObject()->SetActive(true);
        Frames(1);
    }
    static float Stored() { return engine::Preferences::GetFloat("volume", -1.0f); }

    AudioVolumeResource* m_Volume = nullptr;
    engine::Button* m_Button = nullptr;
    AudioOnOffButton* m_Sound = nullptr;
};

TEST_F(SoundButtonTest, ItsStartAppliesTheVolumeAgain) {
    engine::AudioListener::SetVolume(1.0f);  // changed behind the resource's back
    int changes = 0;
    m_Volume->OnChangeValue.AddListener(
        engine::Delegate<void(float)>::Callable([&changes](float) { ++changes; }));
    Activate();
    EXPECT_EQ(engine::AudioListener::Volume(), 0.5f);
    EXPECT_EQ(changes, 1);
}

TEST_F(SoundButtonTest, ATapSilencesPlayingSoundAndRestoresSilencedSoundAndSavesIt) {
    Activate();
    // From 0.5: the resource, the listener and the stored value after each tap.
    for (float volume : {0.0f, 1.0f, 0.0f}) {
        SCOPED_TRACE(volume);
        Tap(m_Button);
        EXPECT_EQ(m_Volume->GetValue(), volume);
        EXPECT_EQ(engine::AudioListener::Volume(), volume);
        EXPECT_EQ(Stored(), volume);
    }
}

TEST_F(SoundButtonTest, TheTapReadsTheListenerNotTheStoredValue) {
    Activate();
    engine::AudioListener::SetVolume(0.0f);  // silenced elsewhere, the resource still says 0.5
    Tap(m_Button);
    EXPECT_EQ(m_Volume->GetValue(), 1.0f);
}

TEST_F(SoundButtonTest, ADisabledSoundButtonIgnoresTaps) {
    Activate();
    m_Sound->SetEnabled(false);
    Tap(m_Button);
    EXPECT_EQ(m_Volume->GetValue(), 0.5f);
    EXPECT_EQ(Stored(), -1.0f);
}

}  // namespace
}  // namespace ui_test
