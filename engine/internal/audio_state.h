#pragma once
// The mixer state that the audio sources and clips share; internal to engine/audio. Mixer object
// names are plain unsigned numbers here so that the mixer's headers stay inside the .cpp files.
#include <vector>

namespace engine {
class AudioSource;
}

namespace engine::detail {

// Opens the default (loopback) device when none is open; false when no mixer can be made.
bool AudioReady();
// Changes each time a device opens or closes: a mixer object made under another generation
// belongs to a device that is gone and must not be used.
unsigned AudioGeneration();

// Mixer sources and buffers made and deleted through the device, so that closing it deletes what
// is left (the mixer warns about leftovers otherwise).
unsigned NewMixerSource();
void DeleteMixerSource(unsigned source, unsigned generation);
unsigned NewMixerBuffer();
// Detaches the buffer from every source that holds it, then deletes it.
void DeleteMixerBuffer(unsigned buffer, unsigned generation);

// The enabled sources, whose settings the mixer takes over before each frame.
std::vector<AudioSource*>& EnabledAudioSources();
// Hands their settings to the mixer.
void ApplyEnabledAudioSources();

}  // namespace engine::detail
