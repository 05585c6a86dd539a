// The built program with a sound server that stops answering (kill -STOP), PulseAudio and
// PipeWire's PulseAudio service alike: stopped before the start, and again while the board
// is idle, two tiles are clicked, and the window goes on answering the pointer within a
// tenth of a second throughout; once the server goes on (kill -CONT), the next click is
// heard at the null sinks' monitors. Screenshots go to artifacts/
// (program_stopped_server_<kind>_<step>.png).
#include "program_sound_server.h"

#include <algorithm>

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
        sxtest::saveScreenshot(dpy_, std::string("program_stopped_server_") + PulseServer::kindName(On::kKind) + "_" + step);
    }

    void clickTile(const Box& main, int n) { clickAt(main.left + tileAt(n).left, main.top + tileAt(n).top); }

    // The pointer moved onto one of two tiles of the second row, in turn: whether the
    // window showed that tile hot within kAnswerMs.
    bool answers(const Box& main) {
        const int tile = kTilesPerRow + (probes_++ % 2);
        const Box face = tileBox(tile);
        const std::vector<unsigned long> before = pageArea(main, face);
        pointerTo(main.left + tileAt(tile).left, main.top + tileAt(tile).top);
        return sxtest::waitFor([&] { return pageArea(main, face) != before; }, kAnswerMs);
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
    EXPECT_EQ(this->unansweredWhile(at, "01_stopped_at_start"), 0) << "of " << this->probes_ << " looks";
    this->server_->thaw();
    EXPECT_TRUE(this->clickHeard(at, 3000)) << "the click after the server went on was not heard";
    this->shot("02_went_on");

    // 2. Stopped while idle, once the device has closed after its quiet spell.
    ASSERT_TRUE(sxtest::waitFor([&] { return this->server_->list("sink-inputs").empty(); }, 10000));
    this->server_->freeze();
    this->probes_ = 0;
    EXPECT_EQ(this->unansweredWhile(at, "03_stopped_while_idle"), 0) << "of " << this->probes_ << " looks";
    this->server_->thaw();
    EXPECT_TRUE(this->clickHeard(at, 3000)) << "the click after the server went on again was not heard";
    this->shot("04_went_on_again");
}

}  // namespace
}  // namespace sonivex
