// Sounds opened by http address, against a server of the test's own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/DecoderWarmUp.h"
#include "platform/audio/HttpFetch.h"
#include "platform/trace.h"
#include "platform/audio/audio_fixtures.h"
#include "platform/audio/http_test_server.h"

namespace platform {
namespace {

using sxtest::waitFor;

class AudioHttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        sxtest::useDiskDriver(folder_.file("out.raw"));
        handle_ = AudioCreate(Hwnd{}, 0, 0, 0, 0);
        ASSERT_GE(handle_, 1);
        server_.serveBody("/square.wav", sxtest::wavBytes(8000, 1, sxtest::squareWave(800, 16384)));
        server_.serveBody("/big.wav", std::string(2 << 20, 'x'));
        server_.redirect("/moved", "/square.wav");
        server_.redirect("/to-file", "file:///etc/passwd");
    }
    void TearDown() override {
        AudioDestroy(handle_);
    }
    bool waitUntilEnded(int timeoutMs = 4000) {
        return waitFor([&] { return AudioGetState(handle_) == AUDIO_STATE_READY; }, timeoutMs);
    }
    std::size_t soundOut() const { return sxtest::soundSpan(sxtest::diskOutput(folder_.file("out.raw"))).count; }

    sxtest::TempFolder folder_;
    sxtest::HttpTestServer server_;
    sxtest::QuickFetchLimits limits_{500, 500, 400};
    AudioHandle handle_ = 0;
};

TEST_F(AudioHttpTest, AddressIsFetchedAndPlayed) {
    ASSERT_EQ(AudioOpen(handle_, server_.address("/square.wav")), 0);
    EXPECT_EQ(AudioGetState(handle_), AUDIO_STATE_PLAYING);
    ASSERT_TRUE(waitUntilEnded());
    EXPECT_EQ(soundOut(), 800u);
    EXPECT_EQ(AudioGetBufferProgress(handle_), 100);
    EXPECT_EQ(AudioGetDuration(handle_), 100);
}

TEST_F(AudioHttpTest, RedirectIsFollowed) {
    ASSERT_EQ(AudioOpen(handle_, server_.address("/moved")), 0);
    ASSERT_TRUE(waitUntilEnded());
    EXPECT_EQ(soundOut(), 800u);
}

// A page of the net decides only what of the net is played: a local path in a playlist
// fetched from an address is passed over.
TEST_F(AudioHttpTest, PlaylistFromAnAddressPlaysOnlyAddresses) {
    const std::string local = folder_.write("local.wav", sxtest::wavBytes(8000, 1, sxtest::squareWave(400, 8192)));
    server_.serveBody("/list.m3u8", "#EXTM3U\r\n" + server_.address("/square.wav") + "\r\n" + local +
                                         "\r\nlocal.wav\r\n#EXT-X-ENDLIST");
    ASSERT_EQ(AudioOpen(handle_, server_.address("/list.m3u8")), 0);
    ASSERT_TRUE(waitUntilEnded());
    const auto span = sxtest::soundSpan(sxtest::diskOutput(folder_.file("out.raw")));
    EXPECT_EQ(span.count, 800u);
    EXPECT_FLOAT_EQ(span.peak, 0.5f) << "the last sound played is the address, not the local file";
    EXPECT_EQ(AudioGetDuration(handle_), 100);
}

// The resident memory of the process, and its peak since resetPeak, in bytes.
long long memoryKb(const char* field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field, 0) == 0) return std::atoll(line.c_str() + std::strlen(field));
    }
    return -1;
}
long long residentBytes() { return memoryKb("VmRSS:") * 1024; }
long long peakBytes() { return memoryKb("VmHWM:") * 1024; }
bool resetPeak() { return static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5"); }

// An address that never ends (a stream) is cut at the fetch's byte limit. Meanwhile the
// engine holds no more than that limit of it, and once the sound ends it gives it back,
// the second time as the first (the allocator keeps what it was once given back).
TEST_F(AudioHttpTest, AnEndlessAddressHoldsItsByteLimitAtMostAndGivesItBack) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the thread sanitizer's shadow of every byte written counts in the resident memory";
#elif defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer holds freed memory back in its quarantine";
#endif
    constexpr long long kLimit = 48LL << 20;
    constexpr long long kSlack = kLimit / 4;
    AudioFetchLimits limits;
    limits.connectTimeoutMs = 5000;
    limits.stallTimeoutMs = 5000;
    limits.totalTimeoutMs = 120000;
    limits.maxBytes = kLimit;
    AudioSetFetchLimits(limits);
    server_.serveEndless("/endless.mp3", audio::silentMp3(1000));
    const long long before = residentBytes();
    ASSERT_GT(before, 0);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(resetPeak());
        ASSERT_EQ(AudioOpen(handle_, server_.address("/endless.mp3")), 0);
        ASSERT_TRUE(waitFor([&] { return server_.endlessLetGo(); }, 60000)) << "the fetch was not cut at its limit";
        server_.forgetLetGo();
        const long long peak = peakBytes() - before;
        EXPECT_GT(peak, kLimit - kSlack) << "the body is held while it plays";
        EXPECT_LE(peak, kLimit + kSlack) << "held at most: " << (peak >> 20) << " MB";
        ASSERT_EQ(AudioClose(handle_), 0);
        EXPECT_TRUE(waitFor([&] { return residentBytes() - before <= kSlack; }, 5000))
            << "still held after the end: " << ((residentBytes() - before) >> 20) << " MB";
    }
}

struct FailingAddress {
    const char* name;
    const char* path;
};

// Test names in listings show the row name, not the bytes of the row.
void PrintTo(const FailingAddress& row, std::ostream* out) { *out << row.name; }

class AudioHttpFailureTest : public AudioHttpTest, public ::testing::WithParamInterface<FailingAddress> {};

TEST_P(AudioHttpFailureTest, EndsInReadyWithoutSound) {
    ASSERT_EQ(AudioOpen(handle_, server_.address(GetParam().path)), 0);
    EXPECT_EQ(AudioGetState(handle_), AUDIO_STATE_PLAYING) << "5 while the address is fetched";
    ASSERT_TRUE(waitUntilEnded());
    EXPECT_EQ(soundOut(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Addresses, AudioHttpFailureTest,
                         ::testing::Values(FailingAddress{"NotFound", "/missing.mp3"},
                                           FailingAddress{"NeverAnswers", "/silent"},
                                           FailingAddress{"AboveTheSizeLimit", "/big.wav"},
                                           FailingAddress{"RedirectToAFile", "/to-file"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioHttpTest, CloseDuringAFetchReturnsAtOnce) {
    AudioFetchLimits slow = AudioGetFetchLimits();
    slow.totalTimeoutMs = 60000;
    slow.stallTimeoutMs = 60000;
    AudioSetFetchLimits(slow);
    ASSERT_EQ(AudioOpen(handle_, server_.address("/silent")), 0);
    ASSERT_TRUE(waitFor([&] { return server_.requests() == 1; }));
    ASSERT_EQ(AudioClose(handle_), 0);
    EXPECT_EQ(AudioGetState(handle_), AUDIO_STATE_READY);
    // Destroying the engine cancels the fetch instead of waiting out its time-out.
    const auto start = std::chrono::steady_clock::now();
    AudioDestroy(handle_);
    handle_ = 0;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

// Sounds whose bodies arrive in two parts: playback starts on the first part.
class AudioStreamTest : public AudioHttpTest {
protected:
    using Rest = sxtest::HttpTestServer::Rest;

    void SetUp() override {
        AudioHttpTest::SetUp();
        // Patient limits: the test, not a time-out, decides when the rest comes.
        AudioFetchLimits patient = AudioGetFetchLimits();
        patient.totalTimeoutMs = 30000;
        patient.stallTimeoutMs = 30000;
        AudioSetFetchLimits(patient);
    }
    bool soundReachedTheDevice() const { return AudioGetPlaybackStats(handle_).openToFirstOutputUs >= 0; }
    std::vector<float> output() const { return sxtest::diskOutput(folder_.file("out.raw")); }
};

struct StreamedSound {
    const char* name;
    std::string (*bytes)();
    std::size_t samples;  // samples of the whole sound that come out
    std::size_t slack;    // samples the count may miss by (an MP3's encoder delay and padding)
    int durationMs;
    int firstPartPercent;  // of the body, enough for the first chunk the worker decodes
};

void PrintTo(const StreamedSound& row, std::ostream* out) { *out << row.name; }

class AudioStreamSoundTest : public AudioStreamTest, public ::testing::WithParamInterface<StreamedSound> {};

TEST_P(AudioStreamSoundTest, PlaysBeforeTheRestArrivesThenAllOfIt) {
    const std::string body = GetParam().bytes();
    server_.serveInParts("/sound", body, body.size() * GetParam().firstPartPercent / 100, Rest::AfterRelease);
    ASSERT_EQ(AudioOpen(handle_, server_.address("/sound")), 0);
    ASSERT_TRUE(waitFor([&] { return soundReachedTheDevice(); }, 8000));
    EXPECT_FALSE(server_.restSent()) << "samples came out before the rest of the body was sent";
    EXPECT_EQ(AudioGetState(handle_), AUDIO_STATE_PLAYING);
    EXPECT_LT(AudioGetBufferProgress(handle_), 100);
    server_.releaseRest();
    ASSERT_TRUE(waitUntilEnded(8000));
    EXPECT_TRUE(server_.restSent());
    // Silence while the rest was awaited is no sound: only the sound's own samples count.
    const auto heard = sxtest::soundSpan(output(), 0.0f).count;
    EXPECT_NEAR(static_cast<double>(heard), static_cast<double>(GetParam().samples),
                static_cast<double>(GetParam().slack));
    EXPECT_EQ(AudioGetDuration(handle_), GetParam().durationMs);
    EXPECT_EQ(AudioGetBufferProgress(handle_), 100);
}

INSTANTIATE_TEST_SUITE_P(
    Sounds, AudioStreamSoundTest,
    ::testing::Values(
        StreamedSound{"Wav", [] { return sxtest::wavBytes(8000, 1, sxtest::squareWave(3200, 16384)); }, 3200, 0, 400, 50},
        StreamedSound{"Mp3", [] { return sxtest::shippedMp3(); }, sxtest::kShippedMp3Frames, 60, 400, 75}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioStreamTest, StallThenCloseEndsWithWhatArrived) {
    const std::size_t headerBytes = sxtest::wavBytes(8000, 1, {}).size();
    const std::string body = sxtest::wavBytes(8000, 1, sxtest::squareWave(3200, 16384));
    // The header and 1200 samples arrive; then the server falls silent and hangs up.
    server_.serveInParts("/sound", body, headerBytes + 1200 * 2, Rest::NoneThenClose);
    ASSERT_EQ(AudioOpen(handle_, server_.address("/sound")), 0);
    ASSERT_TRUE(waitUntilEnded(8000));
    EXPECT_EQ(sxtest::soundSpan(output()).count, 1200u);
    EXPECT_EQ(AudioGetState(handle_), AUDIO_STATE_READY);
}

TEST_F(AudioStreamTest, CloseDuringAStalledStreamReturnsAtOnce) {
    const std::string body = sxtest::wavBytes(8000, 1, sxtest::squareWave(3200, 16384));
    server_.serveInParts("/sound", body, body.size() / 2, Rest::NoneAndHoldOpen);
    ASSERT_EQ(AudioOpen(handle_, server_.address("/sound")), 0);
    ASSERT_TRUE(waitFor([&] { return soundReachedTheDevice(); }, 8000));
    // The first chunks play out and the worker waits for bytes that never come.
    ASSERT_TRUE(waitFor([&] { return AudioGetPosition(handle_) >= 100; }, 8000));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(AudioClose(handle_), 0);
    EXPECT_EQ(AudioGetState(handle_), AUDIO_STATE_READY);
    AudioDestroy(handle_);
    handle_ = 0;
    // Far below the 30 s the fetch would otherwise wait for a byte.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_LE(sxtest::soundSpan(output()).count, 1700u);
}

TEST_F(AudioHttpTest, TracedFetchIsRecordedInsteadOfMade) {
    trace::Scope tracing;
    const std::string address = server_.address("/square.wav");
    ASSERT_EQ(AudioOpen(handle_, address), 0);
    ASSERT_TRUE(waitUntilEnded());
    EXPECT_EQ(trace::texts(audio::kTraceFetch), std::vector<std::string>{address});
    EXPECT_EQ(server_.requests(), 0);
}

// Memory that runs out for the bytes of a sound (a buffer of one block here, the second
// refused as the system would refuse it) ends the fetch, failed, with the bytes that came
// and a line that says why; nothing is thrown through the transfer's callbacks, which
// would end the program.
TEST_F(AudioHttpTest, MemoryThatRunsOutEndsTheFetchWithWhatCameAndSaysWhy) {
    AudioFetchLimits limits;
    limits.connectTimeoutMs = 5000;
    limits.stallTimeoutMs = 5000;
    limits.totalTimeoutMs = 60000;
    limits.maxBytes = 8 << 20;
    audio::StreamBuffer buffer(1);
    std::atomic<bool> cancel{false};
    std::atomic<int> percent{0};
    const std::string address = server_.address("/big.wav");
    ::testing::internal::CaptureStderr();
    const bool whole = audio::streamAddress(address, limits, cancel, percent, buffer);
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(whole);
    EXPECT_TRUE(buffer.finished());
    EXPECT_FALSE(buffer.succeeded());
    EXPECT_EQ(buffer.size(), static_cast<std::int64_t>(audio::StreamBuffer::kBlockBytes));
    EXPECT_EQ(buffer.take(), std::string(audio::StreamBuffer::kBlockBytes, 'x'));
    EXPECT_NE(told.find(address + ": no memory is left"), std::string::npos) << told;
}

TEST(HttpFetch, AddressesAreEscapedAndRecognised) {
    EXPECT_EQ(audio::escapeAddress("http://h/a b\xE4\xB8\xAD.mp3"), "http://h/a%20b%E4%B8%AD.mp3");
    EXPECT_TRUE(audio::isWebAddress("HTTPS://x"));
    EXPECT_FALSE(audio::isWebAddress("ftp://x"));
    EXPECT_FALSE(audio::isWebAddress("C:\\http\\a.mp3"));
}

}  // namespace
}  // namespace platform
