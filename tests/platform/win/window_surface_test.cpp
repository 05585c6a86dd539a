// A top-level window's picture: a window never shown and never drawn on holds no pixels,
// and whoever asks for them (a DC on the hidden window, its first show, a layered update,
// a size change while hidden) meets the picture it met when every window had its pixels
// from the start.
#include <malloc.h>

#include <cstddef>
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer runtime's count (its header is not always installed).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <functional>

#include "platform/backend/headless/Headless.h"
#include "WinFixture.h"

namespace wintest {
namespace {

namespace hl = platform::headless;

class WindowSurface : public WinFixture {};

// Bytes the program holds on the heap (the sanitizers keep a heap of their own).
std::size_t heapInUse() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

void showNow(Hwnd w) {
    ShowWindow(w, SW_SHOWNOACTIVATE);
    UpdateWindow(w);
}

TEST_F(WindowSurface, AHiddenWindowHoldsNoPixelsUntilItShowsOrIsDrawnOn) {
    const std::size_t before = heapInUse();
    Hwnd hidden = make("hidden", {0, 0, 2000, 1500}, WS_POPUP);  // 12 MB of pixels
    SetWindowPos(hidden, Hwnd(), 0, 0, 2100, 1600, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_LT(heapInUse(), before + (1u << 20));
    const Surface* asked = GetWindowSurface(hidden);
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->width, 2100);
    EXPECT_EQ(asked->height, 1600);
    EXPECT_GE(heapInUse(), before + 2100u * 1600 * 4);
}

// What each road to the pixels shows: the window's picture after it (its size and a pixel),
// and what the desktop shows once the window is on it.
TEST_F(WindowSurface, EveryRoadToAHiddenWindowsPixelsMeetsTheSamePicture) {
    Hdc source = CreateCompatibleDC(Hdc());
    Hbitmap bitmap = CreateCompatibleBitmap(source, 60, 40);
    SelectObject(source, bitmap);
    GetDCSurface(source)->fill(0xFF00FF00);
    const auto layeredUpdate = [source](Hwnd w) {
        Point pos{0, 0}, from{0, 0};
        Size size{60, 40};
        BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        UpdateLayeredWindow(w, Hdc(), &pos, &size, source, &from, ColorRef(), &blend, ULW_ALPHA);
    };
    const auto resize = [](int w, int h) {
        return [w, h](Hwnd hwnd) {
            SetWindowPos(hwnd, Hwnd(), 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        };
    };
    struct Case {
        const char* name;
        DWORD ex;
        std::vector<std::function<void(Hwnd)>> steps;
        int width, height;
        std::uint32_t pixel;  // at (5, 5)
    };
    const Case cases[] = {
        {"only asked for", 0, {}, 80, 50, 0},
        {"shown", 0, {showNow}, 80, 50, 0},
        {"drawn on while hidden", 0, {fillRed}, 80, 50, 0xFFFF0000},
        {"drawn on while hidden, then shown", 0, {fillRed, showNow}, 80, 50, 0xFFFF0000},
        {"resized while hidden", 0, {resize(30, 20)}, 30, 20, 0},
        {"resized while hidden, then shown", 0, {resize(30, 20), showNow}, 30, 20, 0},
        {"drawn on, then resized while hidden", 0, {fillRed, resize(30, 20)}, 30, 20, 0},
        {"drawn on, resized, drawn on again", 0, {fillRed, resize(30, 20), fillRed}, 30, 20, 0xFFFF0000},
        {"shown, hidden and resized", 0,
         {showNow, fillRed, [](Hwnd w) { ShowWindow(w, SW_HIDE); }, resize(90, 70), showNow}, 90, 70, 0},
        {"layered, shown", WS_EX_LAYERED, {showNow}, 0, 0, 0},
        {"layered, drawn on while hidden", WS_EX_LAYERED, {fillRed}, 80, 50, 0xFFFF0000},
        {"layered, updated while hidden", WS_EX_LAYERED, {layeredUpdate}, 60, 40, 0xFF00FF00},
        {"layered, updated while hidden, then shown", WS_EX_LAYERED, {layeredUpdate, showNow}, 60, 40, 0xFF00FF00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hwnd w = make(c.name, {0, 0, 80, 50}, WS_POPUP, c.ex);
        for (const auto& step : c.steps) step(w);
        pump();
        const bool shown = IsWindowVisible(w);
        // The layered window shown without a picture shows nothing yet.
        if (shown && c.width > 0) {
            const Surface* onDesktop = hl::shownPicture(w);
            ASSERT_NE(onDesktop, nullptr);
            EXPECT_EQ(onDesktop->width, c.width);
            EXPECT_EQ(onDesktop->at(5, 5), c.pixel);
        }
        const Surface* picture = GetWindowSurface(w);
        ASSERT_NE(picture, nullptr);
        if (c.width > 0) {
            EXPECT_EQ(picture->width, c.width);
            EXPECT_EQ(picture->height, c.height);
        }
        EXPECT_EQ(picture->at(5, 5), c.pixel);
        DestroyWindow(w);
    }
    DeleteDC(source);
}

}  // namespace
}  // namespace wintest
