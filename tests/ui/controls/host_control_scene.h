// A host for the element control tests on the headless desktop: 300 x 200 at the screen's corner,
// opaque so that the desktop's pointer reaches it, shown and painted. Hovering moves the
// desktop pointer and lets virtual time pass until a tooltip's show delay is over.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/backend/headless/Headless.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/gdi.h"
#include "platform/win/win.h"
#include "ui/core/HostTable.h"
#include "ui/core/virtual_time.h"
#include "ui/support/HostDesktop.h"
#include "ui/window/HostWindow.h"

namespace sonivex::testing {

// The box of a DC's pixels that hold any ink (alpha above 0), edges inclusive.
struct InkBox {
    int left = 0, top = 0, right = -1, bottom = -1;
    bool empty() const { return right < left; }
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

inline InkBox inkBox(platform::Hdc dc, platform::Rect within = {0, 0, 100000, 100000}) {
    InkBox box{100000, 100000, -1, -1};
    const platform::Surface* s = platform::GetDCSurface(dc);
    if (!s) return {};
    for (int y = std::max(within.top, 0); y < std::min(within.bottom, s->height); ++y) {
        for (int x = std::max(within.left, 0); x < std::min(within.right, s->width); ++x) {
            if ((s->at(x, y) >> 24) == 0) continue;
            box.left = std::min(box.left, x), box.right = std::max(box.right, x);
            box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
        }
    }
    return box.right < 0 ? InkBox{} : box;
}

// Premultiplied ARGB of one pixel of a DC; 0 outside it.
inline std::uint32_t pixelOf(platform::Hdc dc, int x, int y) {
    const platform::Surface* s = platform::GetDCSurface(dc);
    return s ? s->at(x, y) : 0;
}

// All pixels of a DC, for comparing two drawings.
inline std::vector<std::uint32_t> pixelsOf(platform::Hdc dc) {
    const platform::Surface* s = platform::GetDCSurface(dc);
    return s ? s->pixels : std::vector<std::uint32_t>{};
}

class HostControlScene : public HostDesktop {
protected:
    void SetUp() override {
        HostDesktop::SetUp();
        HostCreateArgs args;
        args.x = 0, args.y = 0, args.width = 300, args.height = 200;
        args.backgroundColor = 0x303030;
        window = host.create(args);
        ASSERT_TRUE(window);
        pump();
    }

    // Moves the pointer onto a host client point, as a hand does, in two steps, and rests
    // it there long enough for a tip to show.
    void hover(platform::Point client) {
        // The host sits at the screen's origin.
        platform::headless::mouseMove({client.x - 1, client.y});
        platform::headless::mouseMove(client);
        runFor(clock_, platform::GetDoubleClickTime() + 50);
    }
    void leaveHost() {
        platform::headless::mouseMove({295, 195});
        platform::headless::mouseMove({600, 500});
        runFor(clock_, 50);
    }
    void wait(std::uint64_t ms) { runFor(clock_, ms); }
    // The buffer element n drew its last picture into.
    platform::Hdc bufferOf(int index) { return hostTable().recordOfWindow(window)->element(index)->bufferDc; }
    // Buffers are kept between paints: a test that asks whether a paint drew marks the
    // buffer with a value no paint leaves (a paint starts from cleared pixels).
    void markUnpainted(int index) {
        if (platform::Surface* s = platform::GetDCSurface(bufferOf(index))) s->fill(kUnpainted);
    }
    bool paintedSinceMark(int index) {
        const platform::Surface* s = platform::GetDCSurface(bufferOf(index));
        return !s || s->at(0, 0) != kUnpainted;
    }
    static constexpr std::uint32_t kUnpainted = 0x01020304;

    HostWindow host;
    platform::Hwnd window;
};

}  // namespace sonivex::testing
