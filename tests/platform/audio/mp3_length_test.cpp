// MP3 lengths: the duration reported is what plays, however the file's headers mislead
// (VBR without a Xing frame, tags and junk around the frames, low sample rates), and at
// the end of a sound its position and duration agree. The files are made at test time
// with lame; the length that plays is counted by libmpg123 decoding the whole file.
#include <fcntl.h>
#include <mpg123.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/Decoder.h"
#include "platform/audio/audio_fixtures.h"
#include "platform/audio/output_standin.h"

extern char** environ;

namespace platform {
namespace {

using sxtest::TempFolder;
using sxtest::waitFor;

// Runs a program by its argument vector and waits for it; true when it exited with 0.
bool run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return spawned == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool haveLame() { return run({"lame", "--version"}); }

// Loud noise first, then a quiet tone: a VBR encoder spends many bits on the start and
// few on the rest, so an estimate from the first frame's bitrate is far off.
std::string sourceWav(int rate, int channels, double seconds) {
    const int frames = static_cast<int>(rate * seconds);
    std::vector<std::int16_t> samples;
    std::uint32_t seed = 99;
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            seed = seed * 1664525u + 1013904223u;
            const bool noisy = i < frames * 3 / 8;
            const double tone = 0.02 * std::sin(2 * M_PI * 440.0 * i / rate);
            const double value = noisy ? (static_cast<double>(seed >> 16) / 32768.0 - 1.0) * 0.7 : tone;
            samples.push_back(static_cast<std::int16_t>(value * 32767));
        }
    }
    return sxtest::wavBytes(rate, channels, samples);
}

std::string le32(std::uint32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

// An APEv2 tag (header, one comment item, footer) as taggers append it after the frames.
std::string apeTag() {
    const std::string value(4000, 'x');
    const std::string item = le32(static_cast<std::uint32_t>(value.size())) + le32(0) + "Comment" + '\0' + value;
    const auto tagSize = static_cast<std::uint32_t>(item.size() + 32);
    const auto part = [&](std::uint32_t flags) {
        return "APETAGEX" + le32(2000) + le32(tagSize) + le32(1) + le32(flags) + std::string(8, '\0');
    };
    return part(0xA0000000u) + item + part(0x80000000u);
}

std::string id3v1Tag() {
    std::string tag = "TAG" + std::string(125, '\0');
    tag.replace(3, 5, "Title");
    return tag;
}

// An ID3v2.3 tag holding a large picture, as players write cover art before the frames.
std::string id3v2WithPicture() {
    const std::string picture = std::string("\0image/png\0\3\0", 13) + std::string(300000, 'P');
    const auto size = static_cast<std::uint32_t>(picture.size());
    std::string frame = "APIC";
    for (int shift = 24; shift >= 0; shift -= 8) frame += static_cast<char>((size >> shift) & 0xFF);
    frame += std::string(2, '\0') + picture;
    const auto tagSize = static_cast<std::uint32_t>(frame.size());
    std::string header = std::string("ID3\3\0\0", 6);
    for (int shift = 21; shift >= 0; shift -= 7) header += static_cast<char>((tagSize >> shift) & 0x7F);
    return header + frame;
}

struct Mp3Case {
    const char* name;
    int rate;
    int channels;
    std::vector<std::string> lameArgs;
    std::string before;  // bytes put before the frames
    std::string after;   // bytes put after them
};

void PrintTo(const Mp3Case& row, std::ostream* out) { *out << row.name; }

// Milliseconds of sound libmpg123 gives when it decodes the whole file: what plays.
double playedMs(const std::string& path) {
    mpg123_init();
    mpg123_handle* mh = mpg123_new(nullptr, nullptr);
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
    double ms = -1;
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_open(mh, path.c_str()) == MPG123_OK && mpg123_getformat(mh, &rate, &channels, &encoding) == MPG123_OK) {
        const auto frameBytes = static_cast<std::int64_t>(mpg123_encsize(encoding) * channels);
        std::vector<unsigned char> buffer(1 << 16);
        std::int64_t bytes = 0;
        for (;;) {
            size_t done = 0;
            const int result = mpg123_read(mh, buffer.data(), buffer.size(), &done);
            bytes += static_cast<std::int64_t>(done);
            if (result != MPG123_OK && result != MPG123_NEW_FORMAT) break;
        }
        ms = static_cast<double>(bytes / frameBytes) * 1000.0 / static_cast<double>(rate);
        mpg123_close(mh);
    }
    mpg123_delete(mh);
    return ms;
}

class Mp3LengthTest : public ::testing::TestWithParam<Mp3Case> {
protected:
    void SetUp() override {
        if (!haveLame()) GTEST_SKIP() << "lame is not installed: the MP3 fixtures cannot be made";
        const Mp3Case& row = GetParam();
        const std::string wav = folder_.write("source.wav", sourceWav(row.rate, row.channels, 0.4));
        std::vector<std::string> args = {"lame", "--quiet"};
        args.insert(args.end(), row.lameArgs.begin(), row.lameArgs.end());
        args.push_back(wav);
        args.push_back(folder_.file("encoded.mp3"));
        ASSERT_TRUE(run(args)) << "lame failed";
        path_ = folder_.write("sound.mp3", row.before + sxtest::readFile(folder_.file("encoded.mp3")) + row.after);
        expectedMs_ = playedMs(path_);
        ASSERT_GT(expectedMs_, 300);
    }

    TempFolder folder_;
    std::string path_;
    double expectedMs_ = 0;
};

TEST_P(Mp3LengthTest, ReportedLengthIsWhatPlaysAndTheEndAgrees) {
    // Measured before a sample plays, as the engine does once sound is buffered ahead.
    auto decoder = audio::openDecoder(audio::openFileSource(path_));
    ASSERT_TRUE(decoder);
    decoder->measureLength();
    EXPECT_NEAR(static_cast<double>(decoder->totalFrames()) * 1000.0 / decoder->sampleRate(), expectedMs_, 30.0);

    // Played to the end on a device that takes the samples as fast as they come.
    sxtest::OutputStandIn standIn;
    audio::setAudioBackend(&standIn);
    const AudioHandle handle = AudioCreate(Hwnd{}, 0, 0, 0, 0);
    ASSERT_GE(handle, 1);
    ASSERT_EQ(AudioOpen(handle, path_), 0);
    EXPECT_TRUE(waitFor([&] { return AudioGetState(handle) == AUDIO_STATE_READY; }));
    EXPECT_NEAR(AudioGetDuration(handle), expectedMs_, 30.0);
    EXPECT_EQ(AudioGetPosition(handle), AudioGetDuration(handle));
    AudioDestroy(handle);
    audio::setAudioBackend(nullptr);
}

// A sound longer than the engine decodes ahead: its length is measured while it plays,
// long before its end, not only when the decoder reaches the end.
TEST(Mp3Length, LongVbrWithoutXingIsMeasuredWhilePlaying) {
    if (!haveLame()) GTEST_SKIP() << "lame is not installed: the MP3 fixtures cannot be made";
    TempFolder folder;
    const std::string wav = folder.write("source.wav", sourceWav(44100, 2, 2.0));
    ASSERT_TRUE(run({"lame", "--quiet", "-V2", "-t", wav, folder.file("sound.mp3")}));
    const std::string path = folder.file("sound.mp3");
    const double expectedMs = playedMs(path);
    auto estimate = audio::openDecoder(audio::openFileSource(path));
    ASSERT_TRUE(estimate);
    ASSERT_GT(std::fabs(static_cast<double>(estimate->totalFrames()) * 1000.0 / 44100 - expectedMs), 100.0)
        << "the headers alone must mislead, or this shows nothing";

    sxtest::useDiskDriver(folder.file("out.raw"));
    const AudioHandle handle = AudioCreate(Hwnd{}, 0, 0, 0, 0);
    ASSERT_GE(handle, 1);
    ASSERT_EQ(AudioOpen(handle, path), 0);
    EXPECT_TRUE(waitFor([&] { return std::fabs(AudioGetDuration(handle) - expectedMs) <= 30.0; }, 1000));
    EXPECT_EQ(AudioGetState(handle), AUDIO_STATE_PLAYING);
    EXPECT_LT(AudioGetPosition(handle), expectedMs - 500);
    AudioDestroy(handle);
}

const std::string kJunk = [] {
    std::string junk;
    while (junk.size() < 3000) junk += "not a frame, just junk; ";
    return junk;
}();

INSTANTIATE_TEST_SUITE_P(
    Files, Mp3LengthTest,
    ::testing::Values(Mp3Case{"Cbr", 44100, 2, {"-b", "128"}, "", ""},
                      Mp3Case{"VbrWithXing", 44100, 2, {"-V2"}, "", ""},
                      Mp3Case{"VbrWithoutXing", 44100, 2, {"-V2", "-t"}, "", ""},
                      Mp3Case{"NoLameTagApeTagAfter", 44100, 2, {"-b", "128", "-t"}, "", apeTag()},
                      Mp3Case{"Id3v1After", 44100, 2, {"-V2", "-t"}, "", id3v1Tag()},
                      Mp3Case{"LargeId3v2Picture", 44100, 2, {"-V2", "-t"}, id3v2WithPicture(), ""},
                      Mp3Case{"LeadingJunk", 44100, 2, {"-b", "128", "-t"}, kJunk, ""},
                      Mp3Case{"Mpeg1At48k", 48000, 2, {"-V4", "-t"}, "", ""},
                      Mp3Case{"Mpeg1At32k", 32000, 1, {"-V4", "-t"}, "", ""},
                      Mp3Case{"Mpeg2At24k", 24000, 1, {"-V4", "-t"}, "", ""},
                      Mp3Case{"Mpeg2At16k", 16000, 1, {"-b", "32", "-t"}, "", apeTag()},
                      Mp3Case{"Mpeg25At11k", 11025, 1, {"-V4", "-t"}, "", ""},
                      Mp3Case{"Mpeg25At8k", 8000, 1, {"-V6", "-t"}, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform
