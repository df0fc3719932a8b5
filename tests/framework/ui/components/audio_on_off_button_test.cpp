#include "framework/ui/components/audio_on_off_button.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_device.h"
#include "engine/core/data_asset.h"
#include "tests/framework/ui/ui_framework_test_support.h"

namespace ui_test {
namespace {

using Kelm::Framework::Audio::AudioVolumeResource;
using Kelm::Framework::UI::AudioOnOffButton;
using Kelm::Framework::UI::ActionsAndEvents::NormalButtonEvent;

class SoundButtonTest : public UITest {
  protected:
    void SetUp() override {
        UITest::SetUp();
        m_Volume = engine::DataAsset::Create<AudioVolumeResource>("Volume");
        m_Button = MakeButton("Sound", m_Canvas, {0, 0});
        engine::SceneObject* object = m_Button->GetSceneObject();
        object->SetActive(false);
        auto* event = object->AddComponent<NormalButtonEvent>();
        event->m_Button = m_Button;
        auto* sound = object->AddComponent<AudioOnOffButton>();
        sound->m_VolumeResource = m_Volume;
        sound->m_ButtonEvent = event;
    }
    void Activate() {
        m_Button->GetSceneObject()->SetActive(true);
        Frames(1);
    }
    AudioVolumeResource* m_Volume = nullptr;
    engine::Button* m_Button = nullptr;
};

TEST_F(SoundButtonTest, ATapSilencesSoundThatPlaysAndRestoresSilencedSound) {
    m_Volume->SetValue(0.5f);
    Activate();  // start applies the stored volume to the listener
    EXPECT_EQ(engine::AudioListener::Volume(), 0.5f);
    Tap(m_Button);
    EXPECT_EQ(m_Volume->GetValue(), 0.0f);
    EXPECT_EQ(engine::AudioListener::Volume(), 0.0f);
    Tap(m_Button);
    EXPECT_EQ(m_Volume->GetValue(), 1.0f);
    EXPECT_EQ(engine::AudioListener::Volume(), 1.0f);
}

TEST_F(SoundButtonTest, ADisabledSoundButtonIgnoresTaps) {
    m_Volume->SetValue(1.0f);
    Activate();
    m_Button->GetSceneObject()->GetComponent<AudioOnOffButton>()->SetEnabled(false);
    Tap(m_Button);
    EXPECT_EQ(m_Volume->GetValue(), 1.0f);
}

}  // namespace
}  // namespace ui_test
