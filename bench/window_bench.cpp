// Window-system throughput: messages dispatched per second, and presenting a 650x520
// layered window (the main window's size) on the headless and X11 desktops against a bare
// copy of the same pixels and a bare XPutImage and XShmPutImage of them. The X11 window is
// mapped, its first picture out, before its presents are timed, and each timed present
// must send a picture to the server.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/backend/headless/Headless.h"
#include "platform/backend/x11/X11Backend.h"
#include "platform/win/internal.h"
#include "platform/win/win.h"
#include "support/Xvfb.h"
#include "support/work_check.h"

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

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

// A skin as the main window has one: opaque, with transparent rounded corners whose edge
// pixels are partly transparent.
Surface picture() {
    constexpr int kRadius = 10;
    Surface s(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            int cx = x < kRadius ? kRadius - x : x >= kWidth - kRadius ? x - (kWidth - kRadius - 1) : 0;
            int cy = y < kRadius ? kRadius - y : y >= kHeight - kRadius ? y - (kHeight - kRadius - 1) : 0;
            int d2 = cx * cx + cy * cy, r2 = kRadius * kRadius;
            std::uint32_t pixel = 0xFF336699u;
            if (d2 > r2 + 2 * kRadius) pixel = 0;
            else if (d2 > r2) pixel = 0x80000000u | ((0x336699u >> 1) & 0x7F7F7Fu);
            s.row(y)[x] = pixel;
        }
    }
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

// Pictures of the window that reached the desktop: on the headless one, those it shows;
// on X11, those sent to the server.
int headlessPictures(Hwnd w) { return headless::presentCount(w); }
int x11Pictures(Hwnd w) {
    auto* x11 = dynamic_cast<detail::X11Backend*>(detail::state().backend.get());
    return x11 ? x11->picturesPutForTesting(w) : -1;
}

// The window's first picture maps it; on X11 the pictures after it are held back until the
// server says the window is mapped, which only the loop reads. So the loop runs until the
// first picture is out and the map is known, before the timing: else every timed present
// would only hold its picture back. False when that never came.
bool mappedWithFirstPicture(Hwnd w, int (*pictures)(Hwnd)) {
    const auto shown = [&] { return pictures(w) >= 1 && detail::state().backend->showsOnScreen(w); };
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    MSG m;
    while (!shown() && std::chrono::steady_clock::now() < until) {
        while (PeekMessage(&m, Hwnd(), 0, 0, PM_REMOVE)) DispatchMessage(&m);
        MsgWaitForCondition(nullptr, 5);
    }
    return shown();
}

void presentLoop(benchmark::State& state, int (*pictures)(Hwnd)) {
    Hwnd w = makeWindow(WS_EX_LAYERED);
    Surface s = picture();
    Point pos{0, 0};
    UpdateLayeredWindowSurface(w, &pos, s, {0, 0}, {kWidth, kHeight}, 255);
    if (!benchcheck::expect(state, mappedWithFirstPicture(w, pictures), "see its window mapped with its first picture")) return;
    const int before = pictures(w);
    for (auto _ : state) UpdateLayeredWindowSurface(w, &pos, s, {0, 0}, {kWidth, kHeight}, 255);
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
    state.counters["pictures_out"] = pictures(w) - before;
    benchcheck::expect(state, pictures(w) - before >= state.iterations(), "send a picture out at every iteration");
}

void BM_PresentLayeredHeadless(benchmark::State& state) {
    InitWindowSystem(BackendKind::Headless);
    presentLoop(state, headlessPictures);
    ShutdownWindowSystem();
}
BENCHMARK(BM_PresentLayeredHeadless);

// Uses the display of the session, else an Xvfb of its own (one for every benchmark here,
// gone at exit).
class BenchDisplay {
public:
    BenchDisplay() {
        if (!std::getenv("DISPLAY")) xvfb_.start();
    }

private:
    sxtest::Xvfb xvfb_{"1024x768x24"};
};

void needDisplay() { static BenchDisplay display; }

void BM_PresentLayeredX11(benchmark::State& state) {
    needDisplay();
    bool up = false;
    for (int i = 0; i < 100 && !(up = InitWindowSystem(BackendKind::X11)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!up) {
        state.SkipWithError("no X display");
        for (auto _ : state) {
        }
        return;
    }
    presentLoop(state, x11Pictures);
    ShutdownWindowSystem();
}
BENCHMARK(BM_PresentLayeredX11);

// The bare library doing the same work: a mapped 32-bit window of the same size, the
// picture copied into the image and put, and the server's copy waited for, since a
// presenter must know the server is done before it reuses its memory.
class BareWindow {
public:
    BareWindow() {
        needDisplay();
        dpy_ = XOpenDisplay(nullptr);
        if (!dpy_) return;
        XVisualInfo vi;
        if (!XMatchVisualInfo(dpy_, DefaultScreen(dpy_), 32, TrueColor, &vi)) return;
        visual_ = vi.visual;
        XSetWindowAttributes attrs{};
        attrs.colormap = XCreateColormap(dpy_, DefaultRootWindow(dpy_), visual_, AllocNone);
        attrs.override_redirect = True;
        window_ = XCreateWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, kWidth, kHeight, 0, 32, InputOutput, visual_,
                                CWColormap | CWBorderPixel | CWBackPixel | CWOverrideRedirect, &attrs);
        XMapWindow(dpy_, window_);
        gc_ = XCreateGC(dpy_, window_, 0, nullptr);
        XSync(dpy_, False);
    }
    ~BareWindow() {
        if (dpy_) XCloseDisplay(dpy_);
    }
    bool ready() const { return gc_ != nullptr; }
    Display* dpy_ = nullptr;
    Visual* visual_ = nullptr;
    ::Window window_ = 0;
    GC gc_ = nullptr;
};

void BM_BareXPutImage(benchmark::State& state) {
    BareWindow bare;
    if (!bare.ready()) {
        state.SkipWithError("no X display");
        for (auto _ : state) {
        }
        return;
    }
    Surface from = picture(), to(kWidth, kHeight);
    XImage* image = XCreateImage(bare.dpy_, bare.visual_, 32, ZPixmap, 0, reinterpret_cast<char*>(to.pixels.data()),
                                 kWidth, kHeight, 32, kWidth * 4);
    for (auto _ : state) {
        std::memcpy(to.pixels.data(), from.pixels.data(), from.pixels.size() * 4);
        XPutImage(bare.dpy_, bare.window_, bare.gc_, image, 0, 0, 0, 0, kWidth, kHeight);
        XSync(bare.dpy_, False);
    }
    image->data = nullptr;
    XDestroyImage(image);
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}
BENCHMARK(BM_BareXPutImage);

void BM_BareXShmPutImage(benchmark::State& state) {
    BareWindow bare;
    if (!bare.ready() || !XShmQueryExtension(bare.dpy_)) {
        state.SkipWithError("no X display with shared memory");
        for (auto _ : state) {
        }
        return;
    }
    XShmSegmentInfo info{};
    XImage* image = XShmCreateImage(bare.dpy_, bare.visual_, 32, ZPixmap, nullptr, &info, kWidth, kHeight);
    info.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * kHeight, IPC_CREAT | 0600);
    info.shmaddr = image->data = static_cast<char*>(shmat(info.shmid, nullptr, 0));
    info.readOnly = False;
    XShmAttach(bare.dpy_, &info);
    XSync(bare.dpy_, False);
    shmctl(info.shmid, IPC_RMID, nullptr);
    Surface from = picture();
    for (auto _ : state) {
        std::memcpy(info.shmaddr, from.pixels.data(), from.pixels.size() * 4);
        XShmPutImage(bare.dpy_, bare.window_, bare.gc_, image, 0, 0, 0, 0, kWidth, kHeight, False);
        XSync(bare.dpy_, False);
    }
    XShmDetach(bare.dpy_, &info);
    XSync(bare.dpy_, False);
    image->data = nullptr;
    XDestroyImage(image);
    shmdt(info.shmaddr);
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}
BENCHMARK(BM_BareXShmPutImage);

}  // namespace

BENCHMARK_MAIN();
