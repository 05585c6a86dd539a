// The built program with a sound server that stops answering (kill -STOP), PulseAudio and
// PipeWire's PulseAudio service alike: stopped before the start, and again while the board
// is idle, two tiles are clicked, and the window goes on answering the pointer within a
// tenth of a second throughout; once the server goes on (kill -CONT), the next click is
// heard at the null sinks' monitors. Screenshots go to artifacts/
// (program_stopped_server_<kind>_<step>.png).
#include "program_sound_server.h"

#include <dirent.h>
#include <sys/syscall.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

#include "support/PulseSuite.h"

namespace sonivex {
namespace {

using namespace launchtest;
using sxtest::PulseServer;

// How soon the window must show the tile under the pointer as hot.
constexpr int kAnswerMs = 100;
// How long the window is watched while the server is stopped: past the engine's own
// time-out on the server (three seconds), over the sounds' opens.
constexpr auto kWatched = std::chrono::milliseconds(4000);
// How long a late look is waited for: a freeze lasts the server's stop, seconds.
constexpr int kLateMs = 1000;

// The time the threads a look passes through spent ready to run while the machine ran
// others: the test's own thread, the X server's and the program's main thread. A look that
// was late by no more than that was slowed by the machine's load, not by the program.
class QueuedTime {
public:
    explicit QueuedTime(pid_t program)
        : paths_{"/proc/self/task/" + std::to_string(::syscall(SYS_gettid)) + "/schedstat",
                 "/proc/" + std::to_string(program) + "/task/" + std::to_string(program) + "/schedstat"} {
        if (const pid_t x = childNamed("Xvfb"); x > 0) paths_.push_back("/proc/" + std::to_string(x) + "/schedstat");
    }
    // Milliseconds, summed over the threads.
    double ms() const {
        double total = 0;
        for (const std::string& path : paths_) {
            unsigned long long running = 0, queued = 0;
            std::ifstream(path) >> running >> queued;
            total += static_cast<double>(queued) / 1e6;
        }
        return total;
    }

private:
    static pid_t childNamed(const std::string& name) {
        pid_t found = -1;
        DIR* proc = ::opendir("/proc");
        while (dirent* entry = proc ? ::readdir(proc) : nullptr) {
            const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
            std::string comm, state;
            pid_t parent = 0, ignored = 0;
            std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
            const bool read = pid > 0 && stat >> ignored >> comm >> state >> parent;
            if (read && comm == "(" + name + ")" && parent == ::getpid()) found = pid;
        }
        if (proc) ::closedir(proc);
        return found;
    }
    std::vector<std::string> paths_;
};

template <class On>
class ProgramStoppedServerTest : public ProgramOnServer<On> {
protected:
    using Base = ProgramOnServer<On>;
    using Base::clickAt;
    using Base::dpy_;
    using Base::pageArea;
    using Base::pause;
    using Base::pointerTo;
    using Base::server_;

    void TearDown() override {
        if (server_ != nullptr) server_->thaw();
        Base::TearDown();
    }

    void shot(const std::string& step) {
        sxtest::saveScreenshot(dpy_,
                               std::string("program_stopped_server_") + PulseServer::kindName(On::kKind) + "_" + step);
    }

    void clickTile(const Box& main, int n) { clickAt(main.left + tileAt(n).left, main.top + tileAt(n).top); }

    // The pointer moved onto one of two tiles of the second row, in turn: whether the
    // window showed that tile hot within kAnswerMs, the time the machine kept the look's
    // threads waiting for a processor left out. Late looks are noted in late_.
    bool answers(const Box& main) {
        const int tile = kTilesPerRow + (probes_++ % 2);
        const Box face = tileBox(tile);
        const std::vector<unsigned long> before = pageArea(main, face);
        if (!queued_) queued_.emplace(this->pid_);
        const double queuedBefore = queued_->ms();
        const auto start = std::chrono::steady_clock::now();
        pointerTo(main.left + tileAt(tile).left, main.top + tileAt(tile).top);
        const auto shown = [&] { return pageArea(main, face) != before; };
        if (sxtest::waitFor(shown, kAnswerMs)) return true;
        const bool came = sxtest::waitFor(shown, kLateMs);
        const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const double load = queued_->ms() - queuedBefore;
        late_ << " [" << (came ? std::to_string(static_cast<int>(took)) : "no answer within " + std::to_string(kLateMs))
              << " ms, " << static_cast<int>(load) << " ms of it queued]";
        return came && took - load <= kAnswerMs;
    }
    // Clicks two tiles of the first row, then watches the window for kWatched: each probe
    // answered in time; the failures counted.
    int unansweredWhile(const Box& main, const std::string& step) {
        int unanswered = 0;
        for (int tile = 0; tile < 2; ++tile) {
            clickTile(main, tile);
            unanswered += answers(main) ? 0 : 1;
        }
        const auto until = std::chrono::steady_clock::now() + kWatched;
        while (std::chrono::steady_clock::now() < until) unanswered += answers(main) ? 0 : 1;
        shot(step);
        if (!late_.str().empty()) std::printf("%s, late looks:%s\n", step.c_str(), late_.str().c_str());
        return unanswered;
    }
    // Whether a click on the first tile was heard at either sink within `ms`.
    bool clickHeard(const Box& main, int ms) {
        PulseServer::Recording first(*server_, PulseServer::kChineseSink);
        PulseServer::Recording second(*server_, PulseServer::kAsciiSink);
        if (!first.started() || !second.started()) return false;
        clickTile(main, 0);
        const auto loud = [](const std::vector<float>& samples) {
            return std::any_of(samples.begin(), samples.end(), [](float s) { return s > 0.01f || s < -0.01f; });
        };
        pause(ms);
        return loud(first.finish()) || loud(second.finish());
    }

    int probes_ = 0;
    std::optional<QueuedTime> queued_;
    std::ostringstream late_;
};

TYPED_TEST_SUITE(ProgramStoppedServerTest, sxtest::BothServers, sxtest::ServerKindNames);

TYPED_TEST(ProgramStoppedServerTest, WindowAnswersWhileTheServerIsStoppedAndTheNextClickPlaysOnceItGoesOn) {
    this->server_->freeze();
    this->startProgram("");
    const ::Window main = this->waitForMainWindow();
    ASSERT_TRUE(main) << "the main window did not show";
    const Box at = this->onScreen(main);
    this->clickNav(at, 2);
    this->pointerTo(at.left + kRestX, at.top + kRestY);
    ASSERT_FALSE(this->settledPage(at).empty()) << "the sound board never settled";

    // 1. Stopped before the start.
    EXPECT_EQ(this->unansweredWhile(at, "01_stopped_at_start"), 0)
        << "of " << this->probes_ << " looks; late:" << this->late_.str();
    this->server_->thaw();
    EXPECT_TRUE(this->clickHeard(at, 3000)) << "the click after the server went on was not heard";
    this->shot("02_went_on");

    // 2. Stopped while idle, once the device has closed after its quiet spell.
    ASSERT_TRUE(sxtest::waitFor([&] { return this->server_->list("sink-inputs").empty(); }, 10000));
    this->server_->freeze();
    this->probes_ = 0;
    this->late_.str("");
    EXPECT_EQ(this->unansweredWhile(at, "03_stopped_while_idle"), 0)
        << "of " << this->probes_ << " looks; late:" << this->late_.str();
    this->server_->thaw();
    EXPECT_TRUE(this->clickHeard(at, 3000)) << "the click after the server went on again was not heard";
    this->shot("04_went_on_again");
}

}  // namespace
}  // namespace sonivex
