/*
 * Drives an OpenAL source from the authored fields and asks OpenAL for the playing state and
 * position. The OpenAL source is made on the first Play and stored with the generation of its
 * device; code that touches it first checks both, so an id from a closed device counts as stopped.
 * Setters store the field and push it at once when the id is current, while
 * ApplyEnabledAudioSources pushes fields that were written directly. OnEnable and OnDisable
 * maintain the shared list which that pass walks.
 */
#include "engine/audio/audio_source.h"

#include <AL/al.h>

#include <algorithm>

#include "engine/audio/audio_clip.h"
#include "engine/internal/audio_state.h"

namespace engine {

namespace {
// Volume times group volume, so 0.5 in a group at 0.4 gives 0.2. Each factor is clamped on its
// own, because two negatives would otherwise multiply to an audible gain.
float Gain(const AudioSource& source) {
    if (source.m_Mute)
        return 0;
    float gain = std::max(0.0f, source.m_Volume);
    if (const AudioMixerGroup* group = source.m_OutputAudioMixerGroup.Get())
        gain *= std::max(0.0f, group->m_Volume);
    return gain;
}
}  // namespace

// The shared list holds raw pointers, so a source that is still listed must take itself out before
// its memory goes.
AudioSource::~AudioSource() {
    std::vector<AudioSource*>& enabled = detail::EnabledAudioSources();
    if (*m_Listed)
        enabled.erase(std::remove(enabled.begin(), enabled.end(), this), enabled.end());
    detail::DeleteMixerSource(*m_Source, *m_SourceGeneration);
}

// Makes a new id when there is none or the device has changed. A result of 0 is stored too, so the
// next call tries again.
unsigned AudioSource::Source() {
    if (*m_Source != 0 && *m_SourceGeneration == detail::AudioGeneration())
        return *m_Source;
    m_Source = detail::NewMixerSource();
    m_SourceGeneration = detail::AudioGeneration();
    return *m_Source;
}

void AudioSource::Apply() {
    const ALuint source = Source();
    if (source == 0)
        return;
    alSourcef(source, AL_GAIN, Gain(*this));
    alSourcef(source, AL_PITCH, std::max(0.0f, m_Pitch));
    alSourcei(source, AL_LOOPING, m_Loop ? AL_TRUE : AL_FALSE);
}

// Every enabled source, so that the mixer sees changed fields before each frame.
void detail::ApplyEnabledAudioSources() {
    for (AudioSource* source : detail::EnabledAudioSources()) {
        // Only sources with a mixer object of this device can be sounding.
        if (*source->m_Source != 0 && *source->m_SourceGeneration == detail::AudioGeneration())
            source->Apply();
    }
}

void AudioSource::SetClip(AudioClip* clip) {
    if (m_Clip.Get() == clip)
        return;
    // Stopping leaves the old buffer attached; the next Play swaps it.
    Stop();
    m_Clip = clip;
}

void AudioSource::SetLoop(bool loop) {
    m_Loop = loop;
    if (*m_Source != 0 && *m_SourceGeneration == detail::AudioGeneration())
        alSourcei(*m_Source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void AudioSource::SetVolume(float volume) {
    m_Volume = volume;
    if (*m_Source != 0 && *m_SourceGeneration == detail::AudioGeneration())
        alSourcef(*m_Source, AL_GAIN, Gain(*this));
}

void AudioSource::SetPitch(float pitch) {
    m_Pitch = pitch;
    if (*m_Source != 0 && *m_SourceGeneration == detail::AudioGeneration())
        alSourcef(*m_Source, AL_PITCH, std::max(0.0f, pitch));
}

void AudioSource::SetMute(bool mute) {
    m_Mute = mute;
    if (*m_Source != 0 && *m_SourceGeneration == detail::AudioGeneration())
        alSourcef(*m_Source, AL_GAIN, Gain(*this));
}

void AudioSource::Play() {
    AudioClip* clip = m_Clip.Get();
    if (clip == nullptr || !IsActiveAndEnabled())
        return;
    const ALuint source = Source();
    const ALuint buffer = clip->Buffer();
    if (source == 0 || buffer == 0)
        return;
    // OpenAL refuses a new buffer on a playing or paused source, so the stop has to come before
    // the attach.
    alSourceStop(source);
    ALint attached = 0;
    alGetSourcei(source, AL_BUFFER, &attached);
    if (static_cast<ALuint>(attached) != buffer)
        alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    // Settings go in before the start, so the first samples already use them.
    Apply();
    alSourceRewind(source);
    alSourcePlay(source);
}

void AudioSource::Stop() {
    if (*m_Source != 0 && *m_SourceGeneration == detail::AudioGeneration())
        alSourceStop(*m_Source);
}

void AudioSource::Pause() {
    if (*m_Source != 0 && *m_SourceGeneration == detail::AudioGeneration() && IsPlaying())
        alSourcePause(*m_Source);
}

void AudioSource::UnPause() {
    if (*m_Source == 0 || *m_SourceGeneration != detail::AudioGeneration())
        return;
    ALint state = 0;
    alGetSourcei(*m_Source, AL_SOURCE_STATE, &state);
    // Only a paused source resumes; alSourcePlay on a stopped one would start the clip from the
    // beginning.
    if (state == AL_PAUSED) {
        Apply();
        alSourcePlay(*m_Source);
    }
}

bool AudioSource::IsPlaying() const {
    if (*m_Source == 0 || *m_SourceGeneration != detail::AudioGeneration())
        return false;
    ALint state = 0;
    alGetSourcei(*m_Source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

float AudioSource::Time() const {
    if (*m_Source == 0 || *m_SourceGeneration != detail::AudioGeneration())
        return 0;
    ALfloat offset = 0;
    alGetSourcef(*m_Source, AL_SEC_OFFSET, &offset);
    return offset;
}

void AudioSource::OnEnable() {
    // The flag keeps a source from being listed twice.
    if (!*m_Listed) {
        detail::EnabledAudioSources().push_back(this);
        m_Listed = true;
    }
    if (m_PlayOnAwake)
        Play();
}

void AudioSource::OnDisable() {
    Stop();
    std::vector<AudioSource*>& enabled = detail::EnabledAudioSources();
    enabled.erase(std::remove(enabled.begin(), enabled.end(), this), enabled.end());
    m_Listed = false;
}

}  // namespace engine
