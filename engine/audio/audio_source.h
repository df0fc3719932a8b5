#pragma once
// A source that plays a clip: volume, pitch, loop and mixer group, play on activation, and
// play, stop, pause and resume. Whether it plays and where it is in its clip come from the mixer.
//
// The authored fields may be changed at any time; the mixer takes them over when the source
// starts playing and before each mixed frame. A source stops when it is disabled or its object is
// deactivated; with play on activation it starts again from the beginning when it is enabled.
// A pitch of 0 or less holds the sound where it is (it does not play backwards).
#include "engine/audio/audio_clip.h"
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/transient.h"

namespace engine {

class AudioSource;
namespace detail {
void ApplyEnabledAudioSources();
}

class AudioSource : public Behaviour {
  public:
    AudioSource() = default;
    AudioSource(const AudioSource&) = default;
    ~AudioSource() override;

    // Authored.
    Ref<AudioClip> m_Clip;
    Ref<AudioMixerGroup> m_OutputAudioMixerGroup;
    bool m_Loop = false;
    float m_Volume = 1;  // negative mixes as 0
    float m_Pitch = 1;
    bool m_PlayOnAwake = true;
    bool m_Mute = false;

    AudioClip* Clip() const { return m_Clip.Get(); }
    // Stops the source when the clip changes.
    void SetClip(AudioClip* clip);
    AudioMixerGroup* OutputAudioMixerGroup() const { return m_OutputAudioMixerGroup.Get(); }
    void SetOutputAudioMixerGroup(AudioMixerGroup* group) { m_OutputAudioMixerGroup = group; }
    bool Loop() const { return m_Loop; }
    void SetLoop(bool loop);
    float Volume() const { return m_Volume; }
    void SetVolume(float volume);
    float Pitch() const { return m_Pitch; }
    void SetPitch(float pitch);
    bool PlayOnAwake() const { return m_PlayOnAwake; }
    void SetPlayOnAwake(bool playOnAwake) { m_PlayOnAwake = playOnAwake; }
    bool Mute() const { return m_Mute; }
    void SetMute(bool mute);

    // Plays the clip from its start (also when it is already playing). Nothing without a clip or
    // while the source is not active and enabled.
    void Play();
    void Stop();
    // Holds the sound where it is; UnPause (or Play, from the start) goes on.
    void Pause();
    void UnPause();
    // Playing and not paused; false once a clip that does not loop has been played to its end.
    bool IsPlaying() const;
    // The play position in the clip, seconds (0 when stopped).
    float Time() const;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    friend void detail::ApplyEnabledAudioSources();
    // The mixer's source, made on first use; 0 without a mixer.
    unsigned Source();
    // Hands the authored settings to the mixer.
    void Apply();

    Transient<unsigned> m_Source;
    Transient<unsigned> m_SourceGeneration;
    Transient<bool> m_Listed;
};

}  // namespace engine
