// Window-system throughput: messages dispatched per second, and presenting a 650x520
// layered window (the main window's size) on the headless and X11 desktops against a bare
// copy of the same pixels.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/win/win.h"
#include "support/Xvfb.h"

namespace {

using namespace platform;

constexpr int kWidth = 650, kHeight = 520;

Hwnd makeWindow(DWORD exStyle) {
    WNDCLASSEX wc;
    wc.lpszClassName = "BenchWindow";
    wc.lpfnWndProc = WndProcFromFunction([](Hwnd h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m >= WM_USER) return wp + 1;
        return DefWindowProc(h, m, wp, lp);
    });
    RegisterClassEx(wc);
    return CreateWindowEx(exStyle, "BenchWindow", "bench", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, Hwnd(), 0,
                          Hmodule(), 0);
}

Surface picture() {
    Surface s(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) s.row(y)[x] = (x + y) % 7 ? 0xFF336699u : 0u;
    return s;
}

void BM_SendMessage(benchmark::State& state) {
    InitWindowSystem(BackendKind::Headless);
    Hwnd w = makeWindow(0);
    WPARAM v = 0;
    for (auto _ : state) v = static_cast<WPARAM>(SendMessage(w, WM_USER, v, 0));
    benchmark::DoNotOptimize(v);
    state.SetItemsProcessed(state.iterations());
    ShutdownWindowSystem();
}
BENCHMARK(BM_SendMessage);

void BM_PostAndDispatch(benchmark::State& state) {
    InitWindowSystem(BackendKind::Headless);
    Hwnd w = makeWindow(0);
    MSG m;
    for (auto _ : state) {
        for (int i = 0; i < 64; ++i) PostMessage(w, WM_USER, i, 0);
        while (PeekMessage(&m, Hwnd(), 0, 0, PM_REMOVE)) DispatchMessage(&m);
    }
    state.SetItemsProcessed(state.iterations() * 64);
    ShutdownWindowSystem();
}
BENCHMARK(BM_PostAndDispatch);

void BM_BareCopy(benchmark::State& state) {
    Surface from = picture(), to(kWidth, kHeight);
    for (auto _ : state) {
        std::memcpy(to.pixels.data(), from.pixels.data(), from.pixels.size() * 4);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}
BENCHMARK(BM_BareCopy);

void presentLoop(benchmark::State& state) {
    Hwnd w = makeWindow(WS_EX_LAYERED);
    Surface s = picture();
    Point pos{0, 0};
    for (auto _ : state) UpdateLayeredWindowSurface(w, &pos, s, {0, 0}, {kWidth, kHeight}, 255);
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}

void BM_PresentLayeredHeadless(benchmark::State& state) {
    InitWindowSystem(BackendKind::Headless);
    presentLoop(state);
    ShutdownWindowSystem();
}
BENCHMARK(BM_PresentLayeredHeadless);

// Uses the display of the session, else an Xvfb of its own.
class BenchDisplay {
public:
    BenchDisplay() {
        if (!std::getenv("DISPLAY")) xvfb_.start();
    }

private:
    sxtest::Xvfb xvfb_{"1024x768x24"};
};

void BM_PresentLayeredX11(benchmark::State& state) {
    static BenchDisplay display;  // one server for every run of this benchmark, gone at exit
    bool up = false;
    for (int i = 0; i < 100 && !(up = InitWindowSystem(BackendKind::X11)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!up) {
        state.SkipWithError("no X display");
        for (auto _ : state) {
        }
        return;
    }
    presentLoop(state);
    ShutdownWindowSystem();
}
BENCHMARK(BM_PresentLayeredX11);

}  // namespace

BENCHMARK_MAIN();
