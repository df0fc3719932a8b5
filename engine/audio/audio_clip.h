#pragma once
// Sound data and mixer groups.
//
// A clip holds decoded samples (mono or stereo, 32-bit float) and the frequency they play at; its
// length is frames / frequency. Clips are made from samples in code or decoded from a sound file
// (WAV, FLAC, OGG and the other formats the decoder reads). A mixer group is a named volume that
// every source routed to it is multiplied by.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/data_asset.h"
#include "engine/core/transient.h"

namespace engine {

class AudioClip : public DataAsset {
  public:
    AudioClip() = default;
    ~AudioClip() override;

    // A clip of interleaved samples (values in [-1, 1]; not finite ones are stored as 0).
    // Throws ArgumentOutOfRangeException unless channels is 1 or 2, frequency is positive and
    // samples hold whole frames.
    static AudioClip* Create(std::string name, std::vector<float> samples, int channels,
                             int frequency);
    // Decodes a sound file into a new clip named after the file's stem. Files of more than two
    // channels are mixed down to mono. Null, with an error log, when the file cannot be read.
    static AudioClip* Load(const std::filesystem::path& path);

    // Seconds at pitch 1.
    float Length() const;
    // Frames (one sample per channel each).
    int Samples() const {
        return m_Channels > 0 ? static_cast<int>(m_Data.size()) / m_Channels : 0;
    }
    int Channels() const { return m_Channels; }
    int Frequency() const { return m_Frequency; }
    const std::vector<float>& Data() const { return m_Data; }

  private:
    friend class AudioSource;
    // The mixer's buffer for this clip, made on first use (0 without a mixer).
    unsigned Buffer() const;

    std::vector<float> m_Data;
    int m_Channels = 1;
    int m_Frequency = 44100;
    mutable unsigned m_Buffer = 0;
    mutable unsigned m_BufferGeneration = 0;  // the device the buffer belongs to
};

class AudioMixerGroup : public DataAsset {
  public:
    AudioMixerGroup() = default;
    // Authored; applied to every source of the group at the next mixed frame. Negative mixes as 0.
    float m_Volume = 1;
};

}  // namespace engine
