// The scene of the main window's drop, tray and play-progress handlers on the headless
// desktop: the sound lists, the store, the play strip's progress bar and the player engine
// (SDL's dummy driver) in the main window.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/frame/AppAssets.h"
#include "app/support/AppScreenScene.h"
#include "app/support/SoundBoardLists.h"
#include "app/board/SoundPlayback.h"
#include "app/online/ResultPreview.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/audio_fixtures.h"
#include "support/EnvVar.h"

namespace sonivex::testing {

// What a playing row shows in place of its idle tile, told apart from every shipped tile.
inline const std::string kPlayingMark = "playing tile";

class HandlersScene : public AppScreenScene {
protected:
    void SetUp() override {
        AppScreenScene::SetUp();
        buildSoundBoardLists(mainWindow);
        ProgressBarCreateArgs bar;
        bar.host = mainWindow, bar.top = 500, bar.width = 200;
        ASSERT_GT(globals().playProgressBar.create(bar), 0);
    }
    void TearDown() override {
        setLocalPlayTimer(0);
        setResultPlayTimer(0);
        if (globals().playerEngine.handle() > 0) platform::AudioDestroy(globals().playerEngine.handle());
        AppScreenScene::TearDown();
    }

    static std::string joined(const std::vector<std::string>& paths) {
        std::string text;
        for (const std::string& p : paths) text += (text.empty() ? "" : "\r\n") + p;
        return text;
    }

    // Lets the virtual clock run in steps of the timer's period while the engine plays in
    // real time, until the timer stops or `limitMs` of real time passed; `midway` runs once
    // after `midwayMs` (never when it is below 0), `each` after every step.
    void runTimer(int (*period)(), int limitMs, int midwayMs = -1, const std::function<void()>& midway = {},
                  const std::function<void()>& each = {}) {
        const auto start = std::chrono::steady_clock::now();
        bool midwayDone = midway == nullptr || midwayMs < 0;
        for (;;) {
            const auto elapsed =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
            if (period() == 0 || elapsed > limitMs) return;
            if (!midwayDone && elapsed >= midwayMs) {
                midwayDone = true;
                midway();
            }
            clock_->advance(static_cast<std::uint64_t>(period()));
            pump();
            if (each) each();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    static bool enginePlays() { return globals().playerEngine.state() == PLAYER_STATE_PLAYING; }
    void createEngine() { ASSERT_GE(globals().playerEngine.create(mainWindow, 0, 0, 0, 0), 0); }
    std::string wav(const std::string& name, int frames) {
        return folder_.write(name, sxtest::wavBytes(8000, 1, sxtest::squareWave(frames, 8000)));
    }

    testutil::EnvVar driver_{"SDL_AUDIODRIVER", "dummy"};
    sxtest::TempFolder folder_;
};

}  // namespace sonivex::testing
