/*
 * Tests building a clip from a sample vector and loading one from a sound file. The fixture gives
 * each process a scratch folder, WriteWave puts small PCM files there, and the cases compare the
 * resulting names, lengths and float samples with values worked out by hand. Bad arguments to
 * Create are expected to throw, while a file that Load can't read gives a null clip and a log
 * entry.
 */
#include "engine/audio/audio_clip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/exceptions.h"
#include "tests/engine/audio/audio_test_support.h"
#include "tests/engine/engine_test_fixture.h"

namespace {

using engine::AudioClip;

class AudioClipTest : public engine_test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The process id in the folder name keeps test processes that run side by side from
        // removing each other's files.
        m_Folder = std::filesystem::temp_directory_path() /
                   ("kelm-audio-clip-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_Folder);
    }
    void TearDown() override {
        EngineTest::TearDown();
        std::filesystem::remove_all(m_Folder);
    }

    // A 16-bit PCM wave file written byte by byte.
    std::filesystem::path WriteWave(const std::string& name, int channels, int frequency,
                                    const std::vector<int16_t>& samples) {
        std::string bytes;
        auto u32 = [&bytes](uint32_t v) {
            for (int i = 0; i < 4; ++i)
                bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
        };
        // Low byte first, as the format demands, whatever the byte order of the machine.
        auto u16 = [&bytes](uint16_t v) {
            bytes.push_back(static_cast<char>(v & 0xff));
            bytes.push_back(static_cast<char>(v >> 8));
        };
        // Two bytes a sample, counted over all channels: four samples make 8 data bytes.
        const auto dataSize = static_cast<uint32_t>(samples.size() * 2);
        bytes += "RIFF";
        // The RIFF size leaves out the tag and the size field itself, so 44 header bytes count as
        // 36.
        u32(36 + dataSize);
        bytes += "WAVEfmt ";
        u32(16);
        u16(1);
        u16(static_cast<uint16_t>(channels));
        u32(static_cast<uint32_t>(frequency));
        // Bytes per second, then bytes per frame below: four channels at 8000 Hz give 64000 and 8.
        u32(static_cast<uint32_t>(frequency * channels * 2));
        u16(static_cast<uint16_t>(channels * 2));
        u16(16);
        bytes += "data";
        u32(dataSize);
        for (int16_t s : samples)
            u16(static_cast<uint16_t>(s));
        const std::filesystem::path path = m_Folder / name;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a caller loads it.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::filesystem::path m_Folder;
};

TEST_F(AudioClipTest, ClipsMadeInCodeKnowTheirLength) {
    // 48000 interleaved floats in two channels are 24000 frames, half a second at 48000 Hz;
    // Samples counts frames.
    AudioClip* clip = AudioClip::Create("Stereo", std::vector<float>(2 * 24000, 0.25f), 2, 48000);
    EXPECT_EQ(clip->Name(), "Stereo");
    EXPECT_EQ(clip->Channels(), 2);
    EXPECT_EQ(clip->Samples(), 24000);
    EXPECT_FLOAT_EQ(clip->Length(), 0.5f);
    EXPECT_FLOAT_EQ(audio_test::MakeTone("Tone", 1.5f)->Length(), 1.5f);
}

TEST_F(AudioClipTest, BadSampleDataIsRefusedOrCleaned) {
    struct Case {
        const char* name;
        size_t samples;
        int channels;
        int frequency;
    };
    // Six samples divide evenly by three channels, so that row is refused for its channel count
    // alone.
    const Case refused[] = {{"no channels", 4, 0, 48000},
                            {"three channels", 6, 3, 48000},
                            {"zero frequency", 4, 1, 0},
                            {"half a stereo frame", 3, 2, 48000}};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(
            AudioClip::Create("Bad", std::vector<float>(c.samples), c.channels, c.frequency),
            engine::ArgumentOutOfRangeException);
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    AudioClip* clip = AudioClip::Create("Cleaned", {0.5f, nan, inf, -0.5f}, 1, 8000);
    // NaN never equals itself, so this comparison passes only if it was replaced.
    EXPECT_EQ(clip->Data(), (std::vector<float>{0.5f, 0, 0, -0.5f}));
}

TEST_F(AudioClipTest, SoundFilesAreDecoded) {
    AudioClip* mono = AudioClip::Load(WriteWave("blip.wav", 1, 8000, {16384, -16384, 0, 8192}));
    ASSERT_NE(mono, nullptr);
    EXPECT_EQ(mono->Name(), "blip");
    EXPECT_EQ(mono->Frequency(), 8000);
    // Samples are divided by 32768: 16384 becomes 0.5 exactly, so no tolerance is needed.
    EXPECT_EQ(mono->Data(), (std::vector<float>{0.5f, -0.5f, 0, 0.25f}));
    EXPECT_FLOAT_EQ(mono->Length(), 4.0f / 8000);

    // More than two channels are mixed down to one.
    AudioClip* quad = AudioClip::Load(WriteWave("quad.wav", 4, 8000, {16384, 16384, 0, 0}));
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->Channels(), 1);
    // The average of the frame: (0.5 + 0.5 + 0 + 0) / 4 = 0.25.
    EXPECT_EQ(quad->Data(), (std::vector<float>{0.25f}));
}

TEST_F(AudioClipTest, UnreadableFilesGiveNoClipAndAnError) {
    const std::filesystem::path garbage = m_Folder / "noise.wav";
    std::ofstream(garbage, std::ios::binary) << "RIFF but not really a wave file";
    for (const std::filesystem::path& path : {m_Folder / "missing.wav", garbage}) {
        SCOPED_TRACE(path.string());
        // Cleared on each pass, so the single entry expected below belongs to this path.
        m_Log.Clear();
        EXPECT_EQ(AudioClip::Load(path), nullptr);
        ASSERT_EQ(m_Log.Entries().size(), 1u);
        EXPECT_EQ(m_Log.Entries()[0].level, engine::LogLevel::Error);
        EXPECT_NE(m_Log.Entries()[0].message.find(path.string()), std::string::npos);
    }
}

}  // namespace
