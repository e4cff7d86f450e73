// WAV loading: the shipped generated clips, format conversion and damaged files.
#include "engine/audio/AudioClip.h"
#include "tools/gen_clips/ClipSynth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace hc {
namespace {

const std::string kClipDir = std::string(HC_SOURCE_DIR) + "/assets/clips/";

std::string WriteTemp(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::string path = ::testing::TempDir() + "/" + name;
    // The temporary stream closes at the end of the statement, so the bytes are on disk before a
    // test loads the path. Binary mode keeps them unchanged on every platform.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

TEST(AudioClipWav, ShippedClipsAreTheGeneratorsOutputAndLoad) {
    // The clips are generated again in memory and compared with the files in assets, so a change
    // to the generator fails here until the files are written anew.
    for (const clips::GeneratedClip& generated : clips::GenerateAll()) {
        SCOPED_TRACE(generated.fileName);
        const std::string path = kClipDir + generated.fileName;
        ASSERT_TRUE(std::filesystem::exists(path)) << "run gen_clips assets/clips";
        EXPECT_LT(std::filesystem::file_size(path), 200u * 1024u);
        std::string error;
        auto clip = AudioClip::LoadWav(path, &error);
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->channels(), 1);
        EXPECT_EQ(clip->name(), std::filesystem::path(path).stem().string());
        // Fatal, because the loop below uses one index for both sample arrays.
        ASSERT_EQ(clip->frames(), int(generated.samples.size())) << "regenerate assets/clips";
        float peak = 0, worst = 0;
        for (size_t i = 0; i < generated.samples.size(); ++i) {
            peak = std::max(peak, std::fabs(clip->samples()[i]));
            worst = std::max(worst, std::fabs(clip->samples()[i] - generated.samples[i]));
        }
        // The files hold 16-bit samples, so a loaded value may differ from the generated float by
        // rounding; two steps of 1/32767 are allowed.
        EXPECT_LT(worst, 2.0f / 32767) << "regenerate assets/clips";
        EXPECT_GT(peak, 0.3f) << "audible";
        EXPECT_LE(peak, 1.0f);
        EXPECT_NEAR(clip->length(), generated.samples.size() / 44100.0f, 1e-6);
    }
}

TEST(AudioClipWav, LoopableClipsJoinWithoutAClick) {
    for (const clips::GeneratedClip& c : clips::GenerateAll()) {
        if (!c.loopable) continue;
        SCOPED_TRACE(c.fileName);
        const std::vector<float>& s = c.samples;
        // The largest step inside the clip is the measure for the seam: a jump no bigger than that
        // does not stand out when the clip repeats.
        float largestStep = 0;
        for (size_t i = 1; i < s.size(); ++i)
            largestStep = std::max(largestStep, std::fabs(s[i] - s[i - 1]));
        // The jump from the last sample back to the first is no larger than any step inside.
        EXPECT_LE(std::fabs(s.front() - s.back()), largestStep);
    }
}

TEST(AudioClipWav, OtherRatesAreConvertedToTheMixerRate) {
    std::vector<float> tone(22050);  // 1 s at 22.05 kHz
    // The tone advances 0.05 rad per sample at 22050 Hz and therefore 0.025 rad at 44100 Hz.
    // Output sample 1000 falls on source sample 500, and both are at 25 rad.
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * std::sin(i * 0.05f);
    const std::string path = WriteTemp("rate22k.wav", clips::EncodeWav16(tone, 22050));
    std::string error;
    auto clip = AudioClip::LoadWav(path, &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_NEAR(clip->length(), 1.0f, 0.01f);
    EXPECT_EQ(clip->frames(), 44100);
    // Same tone, not shifted in time by the resampler.
    for (int j : {1000, 20000, 44000})
        EXPECT_NEAR(clip->samples()[j], 0.5f * std::sin(j * 0.025f), 0.02f) << j;
}

TEST(AudioClipWav, MissingOrDamagedFilesGiveAnErrorNamingTheFile) {
    const std::vector<std::uint8_t> good =
        clips::EncodeWav16(std::vector<float>(1000, 0.1f), 44100);
    // Twelve bytes hold the RIFF tag, the size and the WAVE tag, so the format chunk is absent.
    std::vector<std::uint8_t> headerOnly(good.begin(), good.begin() + 12);
    std::vector<std::uint8_t> badCodec = good;
    badCodec[20] = 0x55;  // format tag: MPEG layer 3, which SDL does not decode
    std::vector<std::uint8_t> noChannels = good;
    // Bytes 22 and 23 hold the channel count, low byte first; clearing the low byte of a mono file
    // makes it 0.
    noChannels[22] = 0;
    std::vector<std::uint8_t> hugeRate = good;
    // Bytes 24 to 27 hold the sample rate, low byte first, so this gives 0x7fffffff, or 2147483647
    // Hz.
    hugeRate[24] = hugeRate[25] = hugeRate[26] = 0xff;
    hugeRate[27] = 0x7f;
    const std::string text = "this is not a sound";
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"empty.wav", {}},
        {"text.wav", std::vector<std::uint8_t>(text.begin(), text.end())},
        {"header_only.wav", headerOnly},
        {"bad_codec.wav", badCodec},
        {"no_channels.wav", noChannels},
        {"huge_rate.wav", hugeRate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = WriteTemp(c.name, c.bytes);
        std::string error;
        EXPECT_FALSE(AudioClip::LoadWav(path, &error));
        // The message must begin with the full path, so a log line tells which file is at fault.
        EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    }
    std::string error;
    const std::string missing = ::testing::TempDir() + "/no_such_clip.wav";
    EXPECT_FALSE(AudioClip::LoadWav(missing, &error));
    EXPECT_EQ(error.rfind(missing + ": ", 0), 0u) << error;

    // A data chunk cut short loads what is there (or fails) but never reads past the file.
    std::vector<std::uint8_t> cut(good.begin(), good.end() - 501);
    // The header still announces all 1000 samples. The 501 bytes removed are an odd number, so the
    // cut also falls inside a 16-bit sample.
    auto clip = AudioClip::LoadWav(WriteTemp("cut.wav", cut), &error);
    if (clip) {
        EXPECT_LE(clip->frames(), 1000);
    }
}

TEST(AudioClipSamples, FromSamplesKeepsTheMixerSafe) {
    const float nan = std::nanf("");
    auto mono = AudioClip::FromSamples("m", {0.5f, 2.0f, -3.0f, nan, INFINITY});
    // Finite values are clamped to -1 and 1, while NaN and infinity become 0: infinity turns into
    // silence, not into a full-scale sample.
    EXPECT_EQ(mono->samples(), (std::vector<float>{0.5f, 1.0f, -1.0f, 0.0f, 0.0f}));
    auto stereo = AudioClip::FromSamples("s", {0.1f, 0.2f, 0.3f}, 2);
    EXPECT_EQ(stereo->channels(), 2);
    // Three samples in two channels make one whole frame; the odd sample does not count as a
    // second.
    EXPECT_EQ(stereo->frames(), 1);
}

}  // namespace
}  // namespace hc
