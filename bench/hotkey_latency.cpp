// A sound hotkey's latency: from the press of a registered combination to the first
// decoded samples handed to the output device, through the whole road of the program (the
// desktop's hotkey message to the main window, the board's hotkey handler, playing the
// tile, the engine's open). The board is the program's main window on the headless desktop
// with two tiles whose hotkeys are registered.
//
// The floor is what the sound itself needs: libmpg123 opening the same file and decoding
// its first frame, measured in the same run, plus one period of the device (the new sound
// is taken at the device's next request). Counters mean_vs_floor and worst_vs_floor are
// the ratios; press_to_open_us is the main thread's share (press to the engine's open).
// Arg 0: a press after a quiet moment (the sound before played to its end); Arg 1: a press
// while the other tile's sound plays. On SDL's dummy driver and through a private
// PulseAudio server (support/PulseServer.h). Run it from the build folder: the sound is
// found beside the sources.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "app/globals/AppGlobals.h"
#include "app/frame/AppLook.h"
#include "app/frame/MainForm.h"
#include "app/board/SoundHotkeys.h"
#include "app/board/SoundTiles.h"
#include "app/start/MainFormEvents.h"
#include "app/start/MainWindowEvents.h"
#include "app/main/MainWindow.h"
#include "app/board/SoundStore.h"
#include "platform/audio/AudioEngine.h"
#include "platform/backend/headless/Headless.h"
#include "platform/win/win.h"
#include "support/once.h"
#include "support/sound_timing.h"
#include "ui/core/ModuleGlobals.h"
#include "ui/core/UiLibrary.h"

namespace {

using namespace sonivex;
using namespace soundbench;
using Clock = std::chrono::steady_clock;

constexpr int kCtrl = 1;
constexpr int kTileKeys[] = {112, 113};  // F1 and F2, with Ctrl
constexpr const char* kTileHotkeys[] = {"Ctrl + F1", "Ctrl + F2"};
constexpr auto kQuiet = std::chrono::milliseconds(300);

void pump() {
    platform::MSG m;
    while (platform::PeekMessage(&m, platform::Hwnd(), 0, 0, platform::PM_REMOVE)) {
        platform::TranslateMessage(&m);
        platform::DispatchMessage(&m);
    }
}

// The program's main window, its engine, and two tiles of the same sound with hotkeys.
class BoardScene {
public:
    BoardScene() {
        platform::InitWindowSystem(platform::BackendKind::Headless);
        platform::headless::setScreen({0, 0, 1280, 1024}, {0, 0, 1280, 1000});
        initModuleGlobals();
        initUiLibrary();
        initGlobals();
        appLook() = AppLook{};
        form = loadMainForm(&buildMainWindowWithEvents, &handleMainFormEvent);
        platform::ShowWindow(form, platform::SW_SHOWNORMAL);
        AppGlobals& g = globals();
        g.playerEngine.create(form, 0, 0, 0, 0);
        g.volumeSlider.position(80);
        for (const char* hotkey : kTileHotkeys) {
            ItemArgs tile;
            tile.text = "tile";
            tile.data = "tile" + hotkeyTag(hotkey);
            tile.tip = fixturePath();
            g.soundLists[0].insertItem(tile);
        }
        applySoundHotkeys(kRegisterHotkeys);
        pump();
    }
    ~BoardScene() {
        platform::AudioDestroy(globals().playerEngine.handle());
        platform::DestroyWindow(form);
        pump();
        freeGlobals();
        freeUiLibrary();
        freeModuleGlobals();
        platform::ShutdownWindowSystem();
    }
    BoardScene(const BoardScene&) = delete;
    BoardScene& operator=(const BoardScene&) = delete;

    bool ready() const { return globals().hotkeyIds[0] != 0 && globals().hotkeyIds[1] != 0; }

    platform::Hwnd form;
};

// Waits for the first samples of the sound just opened; false after 2 s without.
bool waitForFirstOutput(platform::AudioPlaybackStats& stats) {
    const auto start = Clock::now();
    const platform::AudioHandle handle = globals().playerEngine.handle();
    while ((stats = platform::AudioGetPlaybackStats(handle)).openToFirstOutputUs < 0) {
        if (secondsSince(start) > 2) return false;
        std::this_thread::yield();
    }
    return true;
}

void waitUntilEnded() {
    const auto start = Clock::now();
    while (globals().playerEngine.state() == PLAYER_STATE_PLAYING && secondsSince(start) < 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void measurePresses(benchmark::State& state) {
    const bool whilePlaying = state.range(0) != 0;
    // A missing sound would stop at the program's message box.
    if (!std::ifstream(fixturePath()).good()) {
        state.SkipWithError("the sound is missing: run from the build folder");
        return;
    }
    BoardScene scene;
    if (!scene.ready()) {
        state.SkipWithError("the hotkeys were not registered");
        return;
    }
    const std::string path = fixturePath();
    std::mt19937 random(12345);
    platform::AudioPlaybackStats stats;
    double periodSeconds = 0, worst = 0, total = 0, toOpen = 0, firstFrameTotal = 0;
    int tile = 0;
    for (auto _ : state) {
        tile = 1 - tile;  // the other tile each time: a press on the tile that plays stops it
        if (whilePlaying) {
            std::this_thread::sleep_for(
                std::chrono::duration<double>(std::uniform_real_distribution<double>(0, periodSeconds)(random)));
        } else {
            waitUntilEnded();
            std::this_thread::sleep_for(kQuiet);
        }
        const auto pressed = Clock::now();
        platform::headless::pressHotkey(kCtrl, kTileKeys[tile]);
        pump();
        const double opened = secondsSince(pressed);
        if (globals().values.playingSoundRow != tile + 1 || !waitForFirstOutput(stats)) {
            state.SkipWithError("the press played nothing");
            break;
        }
        const double seconds = secondsSince(pressed);
        periodSeconds = stats.deviceRate > 0 ? double(stats.devicePeriodFrames) / stats.deviceRate : 0;
        state.SetIterationTime(seconds);
        total += seconds;
        toOpen += opened;
        worst = std::max(worst, seconds);
        firstFrameTotal += firstFrameSeconds(path);
    }
    const double iterations = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    const double floor = firstFrameTotal / iterations + periodSeconds;
    state.counters["mpg123_first_frame_us"] = firstFrameTotal / iterations * 1e6;
    state.counters["device_period_us"] = periodSeconds * 1e6;
    state.counters["press_to_open_us"] = toOpen / iterations * 1e6;
    state.counters["mean_vs_floor"] = total / iterations / floor;
    state.counters["worst_vs_floor"] = worst / floor;
}

void BM_HotkeyToFirstOutput(benchmark::State& state) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    measurePresses(state);
}
BENCHMARK(BM_HotkeyToFirstOutput)->Arg(0)->Iterations(rounds(8))->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HotkeyToFirstOutput)->Arg(1)->Iterations(rounds(40))->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_HotkeyToFirstOutputOnServer(benchmark::State& state) {
    if (pulseServer(state)) measurePresses(state);
}
BENCHMARK(BM_HotkeyToFirstOutputOnServer)->Arg(0)->Iterations(rounds(8))->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HotkeyToFirstOutputOnServer)->Arg(1)->Iterations(rounds(40))->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
