/*
 * Checks and stores decoded samples, and uploads them to the mixer the first time a buffer is
 * asked for. Load decodes and mixes down a file, then passes through Create, so both routes meet
 * the same checks. The upload is cached with the generation of the device that holds it, and is
 * made again once that device has been replaced.
 */
#include "engine/audio/audio_clip.h"

#include <AL/al.h>
#include <AL/alext.h>
#include <sndfile.h>

#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/internal/audio_state.h"

namespace engine {

AudioClip::~AudioClip() {
    // The generation makes this do nothing when the buffer's device has since been closed, since
    // closing already deleted it.
    detail::DeleteMixerBuffer(m_Buffer, m_BufferGeneration);
}

AudioClip* AudioClip::Create(std::string name, std::vector<float> samples, int channels,
                             int frequency) {
    if (channels != 1 && channels != 2)
        throw ArgumentOutOfRangeException("channels", "A clip has one or two channels.");
    if (frequency <= 0)
        throw ArgumentOutOfRangeException("frequency", "The frequency must be positive.");
    if (samples.size() % static_cast<size_t>(channels) != 0)
        throw ArgumentOutOfRangeException("samples", "The samples must hold whole frames.");
    for (float& sample : samples) {
        if (!std::isfinite(sample))
            sample = 0;
    }
    // Made only after the checks, so a throw leaves no half-filled clip behind. No samples at all
    // pass them and give a clip of length 0.
    AudioClip* clip = DataAsset::Create<AudioClip>(std::move(name));
    clip->m_Data = std::move(samples);
    clip->m_Channels = channels;
    clip->m_Frequency = frequency;
    return clip;
}

AudioClip* AudioClip::Load(const std::filesystem::path& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        Log::Error(fmt::format("The sound file {0} could not be read: {1}", path.string(),
                               sf_strerror(nullptr)));
        return nullptr;
    }
    // A frame count past what a clip can index is a broken or hostile header.
    constexpr sf_count_t kMaxSamples = sf_count_t{1} << 30;
    // Dividing the limit keeps the check itself from overflowing, and it bounds the product used
    // as the size below: six channels allow 178956970 frames.
    if (info.channels <= 0 || info.samplerate <= 0 || info.frames < 0 ||
        info.frames > kMaxSamples / info.channels) {
        sf_close(file);
        Log::Error(fmt::format("The sound file {0} has an unusable format.", path.string()));
        return nullptr;
    }
    std::vector<float> samples(static_cast<size_t>(info.frames * info.channels));
    const sf_count_t read = sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    // Fewer frames may be decoded than the header promised; the unread tail is cut off rather than
    // kept as silence.
    samples.resize(static_cast<size_t>(std::max<sf_count_t>(read, 0) * info.channels));
    int channels = info.channels;
    if (channels > 2) {
        // Each frame becomes the mean of its channels, which cannot exceed the loudest of them:
        // 1200 samples in six channels become 200.
        std::vector<float> mono(samples.size() / static_cast<size_t>(channels));
        for (size_t frame = 0; frame < mono.size(); ++frame) {
            float sum = 0;
            for (int c = 0; c < channels; ++c)
                sum += samples[frame * static_cast<size_t>(channels) + static_cast<size_t>(c)];
            mono[frame] = sum / static_cast<float>(channels);
        }
        samples = std::move(mono);
        channels = 1;
    }
    return Create(path.stem().string(), std::move(samples), channels, info.samplerate);
}

float AudioClip::Length() const {
    return m_Frequency > 0 ? static_cast<float>(Samples()) / static_cast<float>(m_Frequency) : 0;
}

unsigned AudioClip::Buffer() const {
    if (m_Buffer != 0 && m_BufferGeneration == detail::AudioGeneration())
        return m_Buffer;
    // The old name belongs to a closed device and could match another buffer on the new one, so it
    // is dropped, not deleted.
    m_Buffer = 0;
    const ALuint buffer = detail::NewMixerBuffer();
    if (buffer == 0)
        return 0;
    // Read after NewMixerBuffer, which may open a device and so move the generation on.
    m_BufferGeneration = detail::AudioGeneration();
    m_Buffer = buffer;
    const ALenum format = m_Channels == 2 ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_MONO_FLOAT32;
    alBufferData(buffer, format, m_Data.data(), static_cast<ALsizei>(m_Data.size() * sizeof(float)),
                 m_Frequency);
    return m_Buffer;
}

}  // namespace engine
