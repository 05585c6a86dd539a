/*
 * Checks the decoding side of the audio code: opening sound bytes held in memory, reading and
 * seeking them, telling from a path whether a file is a sound, and passing samples through a ring
 * buffer. The decoder tests wrap bytes in a memory source and hand it to openDecoder, whose empty
 * result means the bytes were refused. Those that play a sound to its end share one helper that
 * counts the frames. Samples come out as interleaved floats, with lengths and seek positions
 * counted in frames.
 */
#include "platform/audio/Decoder.h"

#include <gtest/gtest.h>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/SampleRing.h"
#include "platform/audio/audio_fixtures.h"
#include "platform/kernel/paths.h"

namespace platform::audio {
namespace {

// Reads from the decoder's current position until a read gives 0 frames, so short reads still
// count. It uses the decoder up: a second call without a seek would start at the end.
std::int64_t decodeAll(Decoder& decoder, std::vector<float>* samples = nullptr) {
    std::vector<float> chunk(1000 * static_cast<std::size_t>(decoder.channels()));
    std::int64_t frames = 0;
    for (std::size_t got; (got = decoder.read(chunk.data(), 1000)) > 0;) {
        frames += static_cast<std::int64_t>(got);
        // Copies just the filled part of the chunk. A stereo sound of 300 frames adds 600 floats,
        // not the 2000 the chunk has room for.
        if (samples) samples->insert(samples->end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got * decoder.channels()));
    }
    return frames;
}

TEST(Decoder, Mp3DecodesToItsExactLength) {
    auto decoder = openDecoder(makeMemorySource(sxtest::shippedMp3()));
    ASSERT_TRUE(decoder);
    EXPECT_EQ(decoder->sampleRate(), sxtest::kShippedMp3Rate);
    EXPECT_EQ(decoder->channels(), 1);
    // Asked before decodeAll, so this is the length known at opening, not one learned by reaching
    // the end.
    EXPECT_EQ(decoder->totalFrames(), sxtest::kShippedMp3Frames);
    EXPECT_EQ(decodeAll(*decoder), sxtest::kShippedMp3Frames);
}

TEST(Decoder, WavIsChosenByItsBytesNotItsName) {
    const auto samples = sxtest::squareWave(2 * 300, 16384);
    // A memory source is given bytes and no name, so the content alone can pick the decoder.
    auto decoder = openDecoder(makeMemorySource(sxtest::wavBytes(11025, 2, samples)));
    ASSERT_TRUE(decoder);
    EXPECT_EQ(decoder->sampleRate(), 11025);
    EXPECT_EQ(decoder->channels(), 2);
    EXPECT_EQ(decoder->totalFrames(), 300);
    std::vector<float> out;
    EXPECT_EQ(decodeAll(*decoder, &out), 300);
    ASSERT_EQ(out.size(), 600u);
    // 16384 / 32768 = 0.5. Index 8 is the first channel of frame 4, where the wave has turned
    // negative.
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    EXPECT_FLOAT_EQ(out[8], -0.5f);
}

TEST(Decoder, SeekLandsOnTheFrame) {
    std::vector<std::int16_t> ramp(1000);
    // Each frame gets its own value, so a seek that is off by one frame shows. The largest, 999 *
    // 32 = 31968, still fits in 16 bits.
    for (int i = 0; i < 1000; ++i) ramp[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i * 32);
    auto decoder = openDecoder(makeMemorySource(sxtest::wavBytes(8000, 1, ramp)));
    ASSERT_TRUE(decoder);
    ASSERT_TRUE(decoder->seek(600));
    float sample = 0;
    ASSERT_EQ(decoder->read(&sample, 1), 1u);
    // 19200 / 32768 = 0.5859375; the neighbouring frames differ by about 0.001, far beyond the
    // tolerance of this comparison.
    EXPECT_FLOAT_EQ(sample, 600 * 32 / 32768.0f);
}

TEST(Decoder, CutMp3PlaysWhatItHolds) {
    const std::string mp3 = sxtest::shippedMp3();
    auto decoder = openDecoder(makeMemorySource(mp3.substr(0, mp3.size() / 2)));
    ASSERT_TRUE(decoder);
    const std::int64_t frames = decodeAll(*decoder);
    EXPECT_GT(frames, 0);
    EXPECT_LT(frames, sxtest::kShippedMp3Frames);
}

struct Unplayable {
    const char* name;
    std::string bytes;
};

// Test names in listings show the row name, not the bytes of the row.
void PrintTo(const Unplayable& row, std::ostream* out) { *out << row.name; }

class DecoderRefusesTest : public ::testing::TestWithParam<Unplayable> {};

TEST_P(DecoderRefusesTest, GivesNoDecoder) { EXPECT_FALSE(openDecoder(makeMemorySource(GetParam().bytes))); }

// The row names become test names, so they must be unique and free of spaces. The twelve-channel
// row holds 120 / 12 = 10 whole frames, so it is not short of sound data.
INSTANTIATE_TEST_SUITE_P(
    Bytes, DecoderRefusesTest,
    ::testing::Values(Unplayable{"Empty", ""}, Unplayable{"Text", std::string(5000, 'x') + "\nsome words\n"},
                      Unplayable{"RiffHeaderOnly", "RIFF\x24\0\0\0WAVE"},
                      Unplayable{"Zeros", std::string(4096, '\0')},
                      Unplayable{"WavOfTwelveChannels",
                                 sxtest::wavBytes(8000, 12, std::vector<std::int16_t>(120, 100))}),
    [](const auto& info) { return std::string(info.param.name); });

// Files as a user meets them on the board: sounds, and files that are there but play
// nothing (0 bytes, cut before their first frame, overwritten with other bytes) or are not
// there at all. Only a sound counts as one.
TEST(AudioFileIsSound, OnlyAFileThatGivesAFrameIsASound) {
    sxtest::TempFolder folder;
    const std::string wav = sxtest::wavBytes(8000, 2, sxtest::squareWave(2 * 400, 8192));
    const std::string mp3 = sxtest::shippedMp3();
    ASSERT_FALSE(mp3.empty());
    // A real folder with a sound's extension, so the name alone cannot make it pass.
    std::filesystem::create_directory(folder.file("folder.wav"));
    const struct {
        const char* name;
        std::string file;
        bool sound;
    } rows[] = {
        {"a WAV", folder.write("sound.wav", wav), true},
        {"an MP3", folder.write("sound.mp3", mp3), true},
        {"a WAV of one frame", folder.write("one.wav", sxtest::wavBytes(8000, 1, {100})), true},
        {"0 bytes", folder.write("empty.wav", ""), false},
        {"an MP3 of 0 bytes", folder.write("empty.mp3", ""), false},
        {"a WAV cut after its header", folder.write("header.wav", wav.substr(0, 44)), false},
        {"a WAV cut inside its header", folder.write("cut.wav", wav.substr(0, 20)), false},
        {"an MP3 cut before its first frame ends", folder.write("cut.mp3", mp3.substr(0, 40)), false},
        {"a WAV overwritten with text", folder.write("text.wav", std::string(3000, 'x') + "\nnotes\n"), false},
        {"an MP3 overwritten with a page",
         folder.write("page.mp3", "<!DOCTYPE html><html><body>" + std::string(4000, ' ') + "</body></html>"), false},
        {"an MP3 overwritten with zeros", folder.write("zeros.mp3", std::string(8192, '\0')), false},
        {"a missing file", folder.file("gone.wav"), false},
        {"a folder", folder.file("folder.wav"), false},
    };
    for (const auto& row : rows) {
        const auto gbk = programPath(row.file);
        // Must stop the test here, as the next line dereferences the result.
        ASSERT_TRUE(gbk) << row.name;
        EXPECT_EQ(AudioFileIsSound(*gbk), row.sound) << row.name;
    }
}

TEST(SampleRing, WrapsAroundAndNeverOverfills) {
    SampleRing ring;
    ring.reset(8);
    std::vector<float> in = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(ring.push(in.data(), 6), 6u);
    float out[8] = {};
    EXPECT_EQ(ring.pop(out, 4), 4u);
    EXPECT_EQ(ring.push(in.data(), 6), 6u);  // crosses the end of the buffer
    // 2 samples left plus 6 new ones fill all 8 places. A ring that kept one place free would have
    // taken 5.
    EXPECT_EQ(ring.space(), 0u);
    EXPECT_EQ(ring.push(in.data(), 1), 0u);
    EXPECT_EQ(ring.pop(out, 8), 8u);
    EXPECT_EQ((std::vector<float>(out, out + 8)), (std::vector<float>{5, 6, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(ring.pop(out, 1), 0u);
}

}  // namespace
}  // namespace platform::audio
