/*
 * Checks that a saved volume value, the engine's listener volume and the stored preference stay in
 * step. Setting the value passes it to the listener, raises the on or off event and then the
 * change event, and saves it. Switching on, switching off and toggling lead to the values 1 and 0,
 * and a setter component applies the value again when a scene object starts. Stored ends the
 * current frame before it reads the disk, so calling it also advances the engine by one step.
 */
#include "framework/presentation/audio/audio_volume_resource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/audio/audio_source.h"
#include "engine/core/scene_object.h"
#include "tests/engine/audio/audio_test_support.h"
#include "tests/framework/foundation/resources/resource_test_support.h"

namespace {

using Kelm::Framework::Audio::AudioVolumeResource;
using Kelm::Framework::Audio::StartAudioVolumeSetter;
using Kelm::Framework::PrimaryResourceSystem::StartValueMode;
namespace events = Kelm::Framework::GenericEventSystem;

class AudioVolumeResourceTest : public foundation_test::ResourceTest {
  protected:
    // The default key has to match the one that Stored reads. A volume made under another key
    // would be saved where that helper does not look.
    AudioVolumeResource* MakeVolume(float initial, std::string key = "volume") {
        return foundation_test::MakeResource<AudioVolumeResource>(
            "AudioVolume", [initial, key](AudioVolumeResource& r) {
                r.m_Key = Kelm::Framework::PrimaryResourceSystem::UniqueID(key);
                r.m_Value.SetValue(initial);
                // With SavedValue, an entry already stored under the key takes the place of the
                // initial value when the resource is set up.
                r.m_InitializeOptions = {StartValueMode::SavedValue, true, true};
            });
    }
    // All three listeners write to one journal, so a comparison also checks that on or off comes
    // before the change. They capture the fixture and stay valid for the whole test.
    void Listen(AudioVolumeResource* volume) {
        volume->OnTurnOnVolume.AddListener(
            engine::Delegate<void()>::Callable([this] { m_Journal.push_back("on"); }));
        volume->OnTurnOffVolume.AddListener(
            engine::Delegate<void()>::Callable([this] { m_Journal.push_back("off"); }));
        volume->OnChangeValue.AddListener(engine::Delegate<void(float)>::Callable(
            [this](float v) { m_Journal.push_back("change " + engine::ToText(v)); }));
    }
    // What the file holds once the frame has ended (saves may be written at the frame's end).
    float Stored() const {
        // A step of zero length ends the frame without moving game time. Reading then throws, and
        // so fails the test, if the key is missing or its value is not a float.
        engine::PlayerLoop::Step(0);
        return std::get<float>(OnDisk().at("volume"));
    }
    std::vector<std::string> m_Journal;
};

TEST_F(AudioVolumeResourceTest, PublishedListsKeepTheResourcesOwnFirst) {
    AudioVolumeResource* volume = MakeVolume(1);
    std::vector<events::BaseEvent*> list;
    volume->AddEvents(events::EventList(list));
    // The order is part of the check: the general change event comes first, then the two that
    // belong to the volume. The action list below follows the same rule, with Save, Load and
    // SetValue ahead of the switches.
    EXPECT_EQ(list,
              (std::vector<events::BaseEvent*>{&volume->OnChangeValue, &volume->OnTurnOnVolume,
                                               &volume->OnTurnOffVolume}));
    EXPECT_EQ(
        foundation_test::ActionNames(foundation_test::PublishedActions(*volume)),
        (std::vector<std::string>{"Save", "Load", "SetValue", "TurnOn", "TurnOff", "ToggleOnOff"}));
}

TEST_F(AudioVolumeResourceTest, TheValueDrivesTheListenerAndTheOnOffEvents) {
    struct Case {
        const char* name;
        float value;
        const char* event;
    };
    // Only exactly 0 counts as off. A value of -1 raises the on event and reaches the listener
    // unclamped, and setting 1 a second time raises both events again because an unchanged value
    // is not filtered out.
    const Case cases[] = {{"off", 0, "off"},
                          {"half", 0.5f, "on"},
                          {"negative", -1, "on"},
                          {"full", 1, "on"},
                          {"same again", 1, "on"}};
    AudioVolumeResource* volume = MakeVolume(1);
    Listen(volume);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Journal.clear();
        volume->SetValue(c.value);
        EXPECT_EQ(engine::AudioListener::Volume(), c.value);
        EXPECT_EQ(m_Journal,
                  (std::vector<std::string>{c.event, "change " + engine::ToText(c.value)}));
        EXPECT_EQ(Stored(), c.value);
    }
}

TEST_F(AudioVolumeResourceTest, SoundIsSwitchedOffAndOnThroughTheMix) {
    AudioVolumeResource* volume = MakeVolume(1);
    engine::SceneObject* object = engine::SceneObject::Create("Speaker");
    auto* source = object->AddComponent<engine::AudioSource>();
    // The 5 s tone outlasts the five frames of 0.1 s in this test, so silence can only come from
    // the volume and not from the clip ending.
    source->m_Clip = audio_test::MakeTone("Tone", 5.0f);
    source->Play();
    Frames(1, 0.1f);
    EXPECT_GT(audio_test::Level(), audio_test::kAudible);
    volume->TurnOff();
    Frames(2, 0.1f);
    EXPECT_LT(audio_test::Level(), audio_test::kSilent);
    EXPECT_EQ(Stored(), 0.0f);
    // The source is not started again. Sound returning here shows that switching off muted the mix
    // and left the source playing.
    volume->TurnOn();
    Frames(2, 0.1f);
    EXPECT_GT(audio_test::Level(), audio_test::kAudible);
    EXPECT_EQ(Stored(), 1.0f);
}

TEST_F(AudioVolumeResourceTest, ToggleReadsTheListenerVolume) {
    struct Case {
        float listener;
        float result;
    };
    // Any listener volume other than 0 toggles to 0, and 0 toggles to 1. A level such as 0.3 is
    // not remembered, so switching back on gives full volume.
    const Case cases[] = {{0.3f, 0}, {0, 1}, {1, 0}};
    AudioVolumeResource* volume = MakeVolume(1);
    for (const Case& c : cases) {
        // Set on the listener directly, past the resource. In the first case the resource still
        // holds 1 while the listener has 0.3.
        engine::AudioListener::SetVolume(c.listener);
        volume->ToggleOnOff();
        EXPECT_EQ(volume->GetValue(), c.result) << c.listener;
        EXPECT_EQ(engine::AudioListener::Volume(), c.result);
    }
}

TEST_F(AudioVolumeResourceTest, AStoredVolumeIsAppliedWhenTheAssetIsEnabled) {
    // The entry must exist before the resource is made, since it is read during setup. The initial
    // value is 1, so a result of 0 can only have come from storage.
    engine::Preferences::SetFloat("volume", 0);
    m_Log.Clear();
    AudioVolumeResource* volume = MakeVolume(1);
    EXPECT_EQ(volume->GetValue(), 0.0f);
    EXPECT_EQ(engine::AudioListener::Volume(), 0.0f);
}

TEST_F(AudioVolumeResourceTest, TheStartSetterReappliesAndSaves) {
    AudioVolumeResource* volume = MakeVolume(0.5f);
    // The listener and the stored entry are both moved away from the resource's 0.5, so the setter
    // has to correct each of them.
    engine::AudioListener::SetVolume(1);
    engine::Preferences::SetFloat("volume", 0.25f);  // a stale entry that the start overwrites
    // Listening starts after the resource is set up, so the journal holds only the events that the
    // setter causes.
    Listen(volume);
    auto* setter = engine::SceneObject::Create("Setter")->AddComponent<StartAudioVolumeSetter>();
    // The reference has to be assigned before the first frame, because that frame runs the
    // setter's start.
    setter->m_VolumeReosource = volume;
    Frames(1, 0.1f);
    EXPECT_EQ(engine::AudioListener::Volume(), 0.5f);
    // A single pair of events shows that the value was applied once. The change event is raised
    // although the resource's own value was 0.5 all along.
    EXPECT_EQ(m_Journal, (std::vector<std::string>{"on", "change 0.5"}));
    EXPECT_EQ(Stored(), 0.5f);
}

}  // namespace
