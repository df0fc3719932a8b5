/*
 * Owns the one mixer device and context, and every source and buffer name made on it. Output goes
 * to the system's device, or to a loopback device whose samples are rendered into memory once a
 * frame. The mixer opens on an explicit call or on the first request for a source or buffer.
 * Opening and closing move a generation number on; holders of names keep it beside them, so a name
 * from an earlier device is recognised and left alone.
 */
#include "engine/audio/audio_device.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_set>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/player_loop.h"
#include "engine/core/static_state.h"
#include "engine/internal/audio_state.h"

namespace engine {

namespace {

struct DeviceState {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    bool failed = false;  // no mixer could be made: do not try again until Open
    unsigned generation = 1;
    LPALCRENDERSAMPLESSOFT render = nullptr;
    double carry = 0;  // frames owed to the next render
    std::vector<float> lastMix;
    // Every live name on the current device, so that CloseDevice can delete them all and
    // DeleteMixerBuffer can find the sources using a buffer.
    std::unordered_set<ALuint> sources;
    std::unordered_set<ALuint> buffers;
    std::vector<AudioSource*> enabled;
    float listenerVolume = 1;
    bool systemAdded = false;
    bool exitHookAdded = false;
};

// Allocated once and never freed: sources destroyed while the process exits (after every static
// destructor that could own this) may still ask for it.
DeviceState& S() {
    static DeviceState* state = new DeviceState();
    return *state;
}

void ApplyListener() {
    // OpenAL rejects a negative gain, so it is clamped here; the stored volume stays as it was
    // set.
    alListenerf(AL_GAIN, std::max(0.0f, S().listenerVolume));
}

// Tears down in dependency order: sources, buffers, context, device. The enabled sources and the
// listener volume are kept, so they carry over to the next device.
void CloseDevice() {
    DeviceState& s = S();
    if (s.context != nullptr) {
        std::vector<ALuint> sources(s.sources.begin(), s.sources.end());
        // Sources go first because OpenAL refuses to delete a buffer that is still attached to
        // one.
        if (!sources.empty()) {
            alSourceStopv(static_cast<ALsizei>(sources.size()), sources.data());
            alDeleteSources(static_cast<ALsizei>(sources.size()), sources.data());
        }
        std::vector<ALuint> buffers(s.buffers.begin(), s.buffers.end());
        if (!buffers.empty())
            alDeleteBuffers(static_cast<ALsizei>(buffers.size()), buffers.data());
        // A context must not be current when it is destroyed.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(s.context);
    }
    if (s.device != nullptr)
        alcCloseDevice(s.device);
    s.sources.clear();
    s.buffers.clear();
    s.device = nullptr;
    s.context = nullptr;
    s.loopback = false;
    s.render = nullptr;
    s.carry = 0;
    s.lastMix.clear();
    // Makes every name handed out so far stale, so later deletes of them do nothing.
    ++s.generation;
}

bool OpenLoopback() {
    DeviceState& s = S();
    // Loopback is an extension, so its functions are looked up at run time; without them there is
    // no loopback mixer.
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (open == nullptr || render == nullptr)
        return false;
    ALCdevice* device = open(nullptr);
    if (device == nullptr)
        return false;
    // Pairs of attribute and value, ended by 0. MixFrame relies on this layout: two floats a frame
    // at the loopback frequency.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 Audio::kLoopbackFrequency,
                                 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    if (context == nullptr) {
        alcCloseDevice(device);
        return false;
    }
    // State is written only once both device and context exist, so a failed attempt leaves nothing
    // to undo.
    s.device = device;
    s.context = context;
    s.loopback = true;
    s.render = render;
    return true;
}

bool OpenDefault() {
    DeviceState& s = S();
    ALCdevice* device = alcOpenDevice(nullptr);
    if (device == nullptr)
        return false;
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (context == nullptr) {
        alcCloseDevice(device);
        return false;
    }
    s.device = device;
    s.context = context;
    // The render function stays null here; MixFrame returns before using it when the device is not
    // loopback.
    s.loopback = false;
    return true;
}

// Renders this frame's unscaled time of samples on the loopback device.
void MixFrame() {
    DeviceState& s = S();
    if (s.context == nullptr)
        return;
    // Runs for either kind of device, and before rendering, so that the mix hears this frame's
    // source settings.
    detail::ApplyEnabledAudioSources();
    if (!s.loopback)
        return;
    // A frame's time rarely makes a whole number of samples, so the fraction is carried over to
    // keep the long-run total right. With 735.5 owed, 735 frames are rendered into 1470 floats and
    // 0.5 waits for the next call.
    s.carry += static_cast<double>(Time::UnscaledDeltaTime()) * Audio::kLoopbackFrequency;
    const auto frames = static_cast<ALCsizei>(std::floor(s.carry));
    s.carry -= frames;
    s.lastMix.resize(static_cast<size_t>(frames) * 2);
    if (frames > 0)
        s.render(s.device, s.lastMix.data(), frames);
}

void CloseAtExit() {
    if (S().device != nullptr)
        CloseDevice();
}

// Replaces whatever device is open. A missing output device falls back to loopback, so game code
// still gets working sources and buffers; only when that fails too is the mixer marked as failed.
bool OpenOutput(AudioOutput output) {
    DeviceState& s = S();
    if (s.device != nullptr)
        CloseDevice();
    // An explicit open gets a new attempt even after an earlier failure.
    s.failed = false;
    bool opened = false;
    if (output == AudioOutput::DefaultDevice) {
        opened = OpenDefault();
        if (!opened)
            Log::Warning("No sound output device could be opened; sound is mixed without output.");
    }
    if (!opened)
        opened = OpenLoopback();
    if (!opened) {
        s.failed = true;
        Log::Error("No sound mixer could be made; every sound is silent.");
        return false;
    }
    // OpenAL calls act on the current context, so this comes before the listener's gain is set.
    alcMakeContextCurrent(s.context);
    ApplyListener();
    // Closing has already moved this on when a device was replaced: the first open takes it from 1
    // to 2, a reopen from 2 to 4. Equality is all that callers test.
    ++s.generation;
    // Added once and kept through closing and reopening; MixFrame returns at once while there is
    // no context.
    if (!s.systemAdded) {
        s.systemAdded = true;
        PlayerLoop::AddSystem(PlayerLoopSlot::AfterLateUpdate, BindStatic<&MixFrame>());
    }
    // The state is never destroyed, so no destructor would close the device; this hook does it at
    // exit.
    if (!s.exitHookAdded) {
        s.exitHookAdded = true;
        std::atexit(&CloseAtExit);
    }
    return true;
}

// A reset keeps the device (sources and clips go with the objects that own them) and returns the
// listener and the mix to their starting state.
const bool kRegistered = StaticState::Register("engine.Audio", [] {
    DeviceState& s = S();
    s.listenerVolume = 1;
    s.carry = 0;
    s.lastMix.clear();
    // Without a context there is nothing to set yet; OpenOutput applies the volume when it opens
    // one.
    if (s.context != nullptr)
        ApplyListener();
});

}  // namespace

bool Audio::Open(AudioOutput output) {
    (void)kRegistered;
    return OpenOutput(output);
}

void Audio::Close() {
    if (S().device != nullptr)
        CloseDevice();
    // Clears a past failure, so the next request for a source or buffer may try to open a mixer
    // again.
    S().failed = false;
}

bool Audio::IsOpen() {
    return S().context != nullptr;
}

bool Audio::IsLoopback() {
    return S().context != nullptr && S().loopback;
}

std::span<const float> Audio::LastMix() {
    // A view of interleaved stereo that the next mixed frame or a close may invalidate. It is
    // empty on a real output device, which is not rendered here.
    return S().lastMix;
}

float Audio::LastMixLevel() {
    const std::vector<float>& mix = S().lastMix;
    if (mix.empty())
        return 0;
    // Root mean square over both channels together: samples 0.5 and -0.5 sum to 0.5 when squared,
    // average 0.25 and give 0.5.
    double sum = 0;
    for (float v : mix)
        sum += static_cast<double>(v) * v;
    return static_cast<float>(std::sqrt(sum / static_cast<double>(mix.size())));
}

float AudioListener::Volume() {
    return S().listenerVolume;
}

void AudioListener::SetVolume(float volume) {
    S().listenerVolume = volume;
    if (S().context != nullptr)
        ApplyListener();
}

// Opens the mixer on demand, as loopback, so sound reaches a real device only after an explicit
// Open. A failure is remembered, which spares each later request another attempt and another error
// log.
bool detail::AudioReady() {
    DeviceState& s = S();
    if (s.context != nullptr)
        return true;
    if (s.failed)
        return false;
    return OpenOutput(AudioOutput::Loopback);
}

unsigned detail::AudioGeneration() {
    return S().generation;
}

unsigned detail::NewMixerSource() {
    if (!AudioReady())
        return 0;
    ALuint source = 0;
    // Clears any earlier error, so the check below reports on this call alone.
    alGetError();
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR)
        return 0;
    S().sources.insert(source);
    // Sources are not placed in space: every sound plays at the listener, unattenuated.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0, 0, 0);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0);
    return source;
}

void detail::DeleteMixerSource(unsigned source, unsigned generation) {
    DeviceState& s = S();
    // A name from an earlier device may have been given out again on this one, so only a matching
    // generation may delete it.
    if (source == 0 || generation != s.generation || s.context == nullptr)
        return;
    ALuint name = source;
    alSourceStop(name);
    alDeleteSources(1, &name);
    s.sources.erase(name);
}

unsigned detail::NewMixerBuffer() {
    if (!AudioReady())
        return 0;
    ALuint buffer = 0;
    alGetError();
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR)
        return 0;
    S().buffers.insert(buffer);
    return buffer;
}

void detail::DeleteMixerBuffer(unsigned buffer, unsigned generation) {
    DeviceState& s = S();
    if (buffer == 0 || generation != s.generation || s.context == nullptr)
        return;
    // A buffer in use cannot be deleted, so each source holding it is stopped and detached first;
    // a stopped source is needed because OpenAL refuses to change the buffer of a playing one.
    for (ALuint source : s.sources) {
        ALint attached = 0;
        alGetSourcei(source, AL_BUFFER, &attached);
        if (static_cast<ALuint>(attached) == buffer) {
            alSourceStop(source);
            alSourcei(source, AL_BUFFER, 0);
        }
    }
    ALuint name = buffer;
    alDeleteBuffers(1, &name);
    s.buffers.erase(name);
}

std::vector<AudioSource*>& detail::EnabledAudioSources() {
    return S().enabled;
}

}  // namespace engine
