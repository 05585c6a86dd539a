// The program's default icons on the X11 desktop under a private Xvfb: WM_SETICON with the
// small and the big icon becomes _NET_WM_ICON with both pictures, the big one first; taking
// both back leaves the window without the property.
#include <gtest/gtest.h>

// The window system first: the X headers define macros its names would trip on.
#include "platform/gdi/gdi.h"
#include "platform/win/icons.h"
#include "platform/win/win.h"

#include "platform/backend/x11/ClassSuite.h"
#include "platform/backend/x11/x11_fixtures.h"

#include <X11/Xatom.h>

#include <cstdint>
#include <vector>

namespace {

using namespace platform;

class X11Icons : public x11test::ClassSuite {
protected:
    // The window's _NET_WM_ICON as 32-bit items; empty when it has none.
    std::vector<std::uint32_t> netWmIcon(const char* title) {
        std::vector<std::uint32_t> value;
        ::Window xw = x11test::windowTitled(probe, title);
        Atom type;
        int format;
        unsigned long n = 0, after;
        unsigned char* data = nullptr;
        if (xw && XGetWindowProperty(probe, xw, XInternAtom(probe, "_NET_WM_ICON", False), 0, 1 << 16, False,
                                     XA_CARDINAL, &type, &format, &n, &after, &data) == Success && data) {
            auto* items = reinterpret_cast<unsigned long*>(data);  // format 32 comes as longs
            for (unsigned long i = 0; i < n; ++i) value.push_back(static_cast<std::uint32_t>(items[i]));
        }
        if (data) XFree(data);
        return value;
    }
};

TEST_F(X11Icons, TheDefaultIconsBecomeNetWmIconBigFirstAndGoWhenTakenBack) {
    Hwnd w = CreateWindowEx(0, kClass, "default-icons", WS_POPUP, 10, 10, 40, 40, Hwnd(), 0, Hmodule(), 0);
    ASSERT_TRUE(w);
    Hicon small, big;
    ASSERT_TRUE(loadDefaultIcons(&small, &big));
    SendMessage(w, WM_SETICON, ICON_SMALL, small.raw());
    SendMessage(w, WM_SETICON, ICON_BIG, big.raw());

    std::vector<std::uint32_t> value;
    ASSERT_TRUE(pumpUntil([&] { return (value = netWmIcon("default-icons")).size() == 2 + 32 * 32 + 2 + 16 * 16; }))
        << value.size() << " items";
    EXPECT_EQ(value[0], 32u);
    EXPECT_EQ(value[1], 32u);
    EXPECT_EQ(value[2 + 32 * 32], 16u);
    EXPECT_EQ(value[3 + 32 * 32], 16u);
    // Straight (not premultiplied) ARGB: the big icon's opaque pixels are its own colours.
    const Surface* bigPicture = GetIconSurface(big);
    ASSERT_NE(bigPicture, nullptr);
    EXPECT_EQ(value[2 + 30 * 32 + 16], bigPicture->at(16, 30));

    SendMessage(w, WM_SETICON, ICON_SMALL, 0);
    SendMessage(w, WM_SETICON, ICON_BIG, 0);
    EXPECT_TRUE(pumpUntil([&] { return netWmIcon("default-icons").empty(); }));
    DestroyWindow(w);
    DestroyIcon(small);
    DestroyIcon(big);
}

}  // namespace
