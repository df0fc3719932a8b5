#pragma once
// Sound tests: tones made in code on the engine's loopback mixer, and the level of the last mix.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"

namespace audio_test {

// A sine tone of the given length (mono, 48 kHz).
inline engine::AudioClip* MakeTone(std::string name, float seconds, float amplitude = 0.5f,
                                   float hertz = 440.0f, int frequency = 48000) {
    const int frames = static_cast<int>(std::lround(seconds * static_cast<float>(frequency)));
    std::vector<float> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        samples[static_cast<size_t>(i)] =
            amplitude *
            static_cast<float>(std::sin(2.0 * std::numbers::pi * hertz * i / frequency));
    return engine::AudioClip::Create(std::move(name), std::move(samples), 1, frequency);
}

// A 0.5 tone mixes at about 0.21 in stereo; these bounds tell sounding from silent.
inline constexpr float kAudible = 0.1f;
inline constexpr float kSilent = 0.001f;

inline float Level() {
    return engine::Audio::LastMixLevel();
}

}  // namespace audio_test
