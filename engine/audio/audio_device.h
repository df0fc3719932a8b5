#pragma once
// The sound device. The engine owns one: the default output when the program asks for sound, and
// otherwise (headless runs, tests, CI, or when no output device opens) a loopback device whose
// mix the engine renders itself at the end of every frame, one frame's unscaled time step of
// samples at a time. Playback then follows the frame clock exactly: a clip of length L at pitch 1
// ends after L seconds of unscaled frame time, whatever the wall clock does, and the time scale
// does not stop sound. The rendered samples of the last frame can be read (tests measure levels).
//
// The device opens on first use (a loopback one) unless Open chose first. Sources and clips made
// before a reopening get new mixer objects of their own the next time they are used; what was
// playing stops.
#include <span>

namespace engine {

enum class AudioOutput {
    Loopback,       // mixed by the engine per frame, nothing is heard
    DefaultDevice,  // the system's default output; the loopback device when none opens
};

class Audio {
  public:
    // The loopback mix: stereo, 32-bit float, this many frames per second.
    static constexpr int kLoopbackFrequency = 48000;

    // Closes the current device (if any) and opens the one asked for. False when no mixer at all
    // could be made (then sound is silent and every source reads as stopped), with an error log.
    static bool Open(AudioOutput output);
    // Stops every sound and closes the device; the next use opens a loopback device.
    static void Close();
    static bool IsOpen();
    // Whether the open device is the engine-rendered loopback device.
    static bool IsLoopback();

    // The samples the loopback device rendered in the last frame: interleaved left and right,
    // frequency x the frame's unscaled step of frames (the fractions carry over to later frames).
    // Empty with an output device.
    static std::span<const float> LastMix();
    // The root mean square of LastMix (0 when it is empty).
    static float LastMixLevel();
};

// The global listener: the master volume applied to every sound.
class AudioListener {
  public:
    static float Volume();
    // Kept as given (so reading it back gives the same value); a negative volume mixes as 0.
    static void SetVolume(float volume);
};

}  // namespace engine
