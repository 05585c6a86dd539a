// Output devices against a real sound server (a private PulseAudio with two null sinks,
// support/PulseServer.h), driven directly: how soon a device takes a new sink, what a
// paused device costs the server, and the device names. Where the server cannot start,
// every test here says so and is skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <deque>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioLibraries.h"
#include "platform/audio/OutputDevice.h"
#include "platform/audio/SampleSink.h"
#include "support/EnvVar.h"
#include "support/PulseServer.h"
#include "support/WaitFor.h"

namespace platform {
namespace {

using sxtest::PulseServer;
using sxtest::waitFor;
using Clock = std::chrono::steady_clock;

constexpr int kRate = PulseServer::kRate;
constexpr int kChannels = 2;

// Stereo silence that counts the device's requests and their sizes, and stamps the first.
class CountingSink final : public audio::SampleSink {
public:
    void fill(float* out, std::size_t frames) override {
        std::fill(out, out + frames * kChannels, 0.0f);
        if (calls_.load() == 0) first_ = Clock::now();
        if (calls_.load() < kSizesKept) sizes_[calls_.load()] = frames;
        calls_.fetch_add(1);
    }
    int calls() const { return calls_.load(); }
    // Once calls() > 0.
    Clock::time_point first() const { return first_; }
    std::vector<std::size_t> sizes() const {
        return {sizes_.begin(), sizes_.begin() + std::min(calls_.load(), kSizesKept)};
    }

private:
    static constexpr int kSizesKept = 64;
    std::atomic<int> calls_{0};
    Clock::time_point first_;
    std::array<std::size_t, kSizesKept> sizes_{};
};

class PulseDeviceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { sxtest::SuiteServer::start(); }
    static void TearDownTestSuite() { sxtest::SuiteServer::stop(); }

    void SetUp() override {
        if (!sxtest::SuiteServer::started())
            GTEST_SKIP() << "no private sound server: " << sxtest::SuiteServer::server()->why();
        audio::startAudioSystem();
    }
    void TearDown() override {
        if (device_) device_->close();
        device_.reset();
        if (sxtest::SuiteServer::started()) audio::stopAudioSystem();
    }
    static PulseServer& server() { return *sxtest::SuiteServer::server(); }

    // A sink that lives until the device is closed (TearDown), also when a test ends early:
    // the device's thread may still be reading it until then.
    CountingSink& newSink() { return sinks_.emplace_back(); }

    // The ASCII sink's device, running on sink.
    ::testing::AssertionResult openRunning(CountingSink& sink) {
        device_ = audio::OutputDevice::open(PulseServer::kAsciiDescription, kRate, kChannels);
        if (!device_) return ::testing::AssertionFailure() << "no device opened";
        if (!device_->setSink(&sink, kRate, kChannels)) return ::testing::AssertionFailure() << "sink refused";
        device_->start();
        if (!waitFor([&] { return sink.calls() > 8; })) return ::testing::AssertionFailure() << "the device takes nothing";
        return ::testing::AssertionSuccess();
    }
    // The server's account of our one playback stream.
    static std::string streamReport() { return server().run({"pactl", "list", "sink-inputs"}); }
    // Each look starts a client of the server: the deadline is in real time.
    static bool reportShows(const std::string& text) {
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (streamReport().find(text) == std::string::npos) {
            if (Clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    std::deque<CountingSink> sinks_;
    std::shared_ptr<audio::OutputDevice> device_;
};

// Sinks that come and go while the system runs are listed as the server changes them.
TEST_F(PulseDeviceTest, DeviceNamesAreTheSinksDescriptionsAsSdlNamesThem) {
    EXPECT_EQ(audio::outputDeviceNames().size(), 2u);
    // Two more sinks with the ASCII one's description: the three must stay told apart.
    std::vector<std::string> modules;
    for (const char* name : {"sink_name=sx_twin", "sink_name=sx_triplet"}) {
        modules.push_back(server().run({"pactl", "load-module", "module-null-sink", name,
                                        std::string("sink_properties=device.description=") +
                                            PulseServer::kAsciiDescription}));
        ASSERT_FALSE(modules.back().empty());
    }
    const audio::SdlFunctions* sdl = audio::sdl();
    ASSERT_NE(sdl, nullptr);
    ASSERT_EQ(sdl->initSubSystem(SDL_INIT_AUDIO), 0);
    std::vector<std::string> sdlNames;
    for (int index = 0; index < sdl->getNumAudioDevices(0); ++index) sdlNames.emplace_back(sdl->getAudioDeviceName(index, 0));
    sdl->quitSubSystem(SDL_INIT_AUDIO);
    std::sort(sdlNames.begin(), sdlNames.end());
    EXPECT_EQ(sdlNames.size(), 4u);

    std::vector<std::string> names;
    EXPECT_TRUE(waitFor([&] {
        names = audio::outputDeviceNames();
        std::sort(names.begin(), names.end());
        return names == sdlNames;
    })) << testing::PrintToString(names) << " against SDL's " << testing::PrintToString(sdlNames);
    EXPECT_EQ(audio::audioSystemVersion().rfind("libpulse ", 0), 0u) << audio::audioSystemVersion();
    for (const std::string& module : modules) server().run({"pactl", "unload-module", module.substr(0, module.find('\n'))});
    EXPECT_TRUE(waitFor([] { return audio::outputDeviceNames().size() == 2; }));
}

// The server's client serves where SDL's driver choice is left to the system or names
// PulseAudio; a choice of another driver is SDL's, though the server answers.
TEST_F(PulseDeviceTest, ServerIsUsedUnlessSdlIsToldAnotherDriver) {
    const struct Choice {
        const char* driver;  // nullptr: none set
        const char* system;
    } choices[] = {{"dummy", "SDL "}, {nullptr, "libpulse "}, {"pulseaudio", "libpulse "}};
    audio::stopAudioSystem();  // the fixture's user: each choice starts the system afresh
    for (const Choice& choice : choices) {
        testutil::EnvVar driver("SDL_AUDIODRIVER", choice.driver != nullptr ? choice.driver : "");
        if (choice.driver == nullptr) ::unsetenv("SDL_AUDIODRIVER");
        audio::startAudioSystem();
        audio::readyAudioSystem();
        EXPECT_EQ(audio::audioSystemVersion().rfind(choice.system, 0), 0u) << audio::audioSystemVersion();
        const auto device = audio::OutputDevice::open("", kRate, kChannels);
        EXPECT_TRUE(device) << (choice.driver != nullptr ? choice.driver : "no driver set");
        if (device) device->close();
        audio::stopAudioSystem();
    }
    audio::startAudioSystem();
}

// A sound made the device's sink while another plays is taken at the server's next small
// request, not after the rest of a whole period: the device answers the server in pieces
// of half a period or less (a device that takes a whole period at a time makes a new sink
// wait up to that period). Each change lands at a random point of the period, as a click
// does; how long the waits are in real time is the player benchmark's to measure.
TEST_F(PulseDeviceTest, NewSinkIsTakenWithinAFractionOfAPeriod) {
    CountingSink& playing = newSink();
    ASSERT_TRUE(openRunning(playing));
    const auto period = std::chrono::duration<double>(double(device_->periodFrames()) / kRate);
    std::mt19937 random(7);
    std::vector<double> waits;  // in periods
    std::vector<std::size_t> sizes;
    for (int round = 0; round < 30; ++round) {
        std::this_thread::sleep_for(period * std::uniform_real_distribution<double>(0, 1)(random));
        CountingSink& next = newSink();
        const auto made = Clock::now();
        ASSERT_TRUE(device_->setSink(&next, kRate, kChannels));
        ASSERT_TRUE(waitFor([&] { return next.calls() > 3; }));
        waits.push_back(std::chrono::duration<double>(next.first() - made) / period);
        const auto taken = next.sizes();
        sizes.insert(sizes.end(), taken.begin() + 1, taken.end());
        ASSERT_TRUE(device_->setSink(&playing, kRate, kChannels));
    }
    std::sort(sizes.begin(), sizes.end());
    EXPECT_LE(sizes[sizes.size() / 2], static_cast<std::size_t>(device_->periodFrames() / 2))
        << "the device takes its samples in pieces of a period; waits in periods: "
        << testing::PrintToString(waits);
}

// A running device's stream holds no more than a period on the server. A paused device
// takes nothing from its sink from the moment pause returns, and once the server has
// played what it held, its stream is corked there: no requests, no wake-ups.
TEST_F(PulseDeviceTest, PausedDeviceIsCorkedOnTheServerAndTakesNothing) {
    CountingSink& sink = newSink();
    ASSERT_TRUE(openRunning(sink));
    const std::string running = streamReport();
    EXPECT_NE(running.find("Corked: no"), std::string::npos) << running;
    // No more ahead of the speaker than one period in the stream's queue on the server.
    const std::size_t buffered = running.find("Buffer Latency: ");
    ASSERT_NE(buffered, std::string::npos) << running;
    EXPECT_LE(std::atol(running.c_str() + buffered + 16), 1000000L * device_->periodFrames() / kRate) << running;
    device_->pause();
    const int calls = sink.calls();
    EXPECT_TRUE(reportShows("Corked: yes")) << "not corked: " << streamReport();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(sink.calls(), calls) << "a paused device took samples";

    device_->start();
    EXPECT_TRUE(waitFor([&] { return sink.calls() > calls + 8; })) << "the resumed device takes nothing";
    EXPECT_NE(streamReport().find("Corked: no"), std::string::npos) << streamReport();
}

}  // namespace
}  // namespace platform
