// A text box on a host window of the X11 desktop under a private Xvfb: ASCII typed on
// the keyboard and Chinese committed through the X input method (keys whose keysyms are
// CJK characters) end up in the box as GBK text. The box's picture is saved
// as a PNG under the build folder's artifacts/: the picture it painted for the screen.
#include <gtest/gtest.h>
// The window system first: the X headers define macros (None, Bool...) that its names would trip on.
#include "platform/gdi/gdi.h"
#include "platform/win/messages.h"
#include "platform/win/win.h"
#include "ui/controls/TextBoxElement.h"
#include "ui/core/Events.h"
#include "ui/core/ModuleGlobals.h"
#include "ui/window/HostWindow.h"
#include "ui/support/HostXvfbSuite.h"
#include "platform/backend/x11/x11_fixtures.h"
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <cairo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <functional>
#include <string>

namespace sonivex::testing {
namespace {

using namespace platform;

class TextBoxX11 : public HostXvfbSuite {
protected:

    // Handles messages until `done` says yes or about two real seconds pass. Keys and
    // characters for the host go to the box, as the host hands them to its focused element.
    bool pumpUntil(const std::function<bool()>& done, Hwnd host, int boxIndex) {
        for (int i = 0; i < 200 && !done(); ++i) {
            MsgWaitForCondition(done, 10);
            MSG m;
            while (PeekMessage(&m, Hwnd(), 0, 0, PM_REMOVE)) {
                const bool forBox = m.hwnd == host && (m.message == WM_KEYDOWN || m.message == WM_CHAR ||
                                                        m.message == WM_IME_CHAR);
                TranslateMessage(&m);
                if (forBox) {
                    sendElementEvent(boxIndex, host, m.message, m.wParam, m.lParam);
                    continue;
                }
                DispatchMessage(&m);
            }
        }
        return done();
    }
    void press(KeyCode code) {
        XTestFakeKeyEvent(probe, code, True, 0);
        XTestFakeKeyEvent(probe, code, False, 0);
        XFlush(probe);
    }
    // Types a character through a spare key mapped to its keysym.
    void typeKeysym(KeyCode spare, KeySym sym) {
        KeySym syms[2] = {sym, NoSymbol};
        XChangeKeyboardMapping(probe, spare, 2, syms, 1);
        XSync(probe, False);
        press(spare);
    }
    // What the box painted for the screen: its caret-free picture, ARGB, as a PNG.
    void savePicture(const TextBoxElement& box, const std::string& name) {
        const Surface* picture = GetDCSurface(box.cleanDc());
        ASSERT_NE(picture, nullptr);
        cairo_surface_t* png = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture->width, picture->height);
        auto* pixels = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(png));
        const int stride = cairo_image_surface_get_stride(png) / 4;
        for (int y = 0; y < picture->height; ++y)
            for (int x = 0; x < picture->width; ++x) pixels[y * stride + x] = picture->row(y)[x];
        cairo_surface_mark_dirty(png);
        EXPECT_EQ(cairo_surface_write_to_png(png, (sxtest::artifactsFolder() / name).c_str()), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(png);
    }

    // How many opaque pixels of the box's picture the screen shows otherwise, at the box's
    // place on the screen; -1 when the screen cannot be read.
    int screenMismatches(const TextBoxElement& box, int screenLeft, int screenTop) {
        const Surface* picture = GetDCSurface(box.cleanDc());
        if (!picture) return -1;
        XSync(probe, False);
        XImage* shot = XGetImage(probe, DefaultRootWindow(probe), screenLeft, screenTop, picture->width,
                                 picture->height, AllPlanes, ZPixmap);
        if (!shot) return -1;
        int mismatches = 0;
        for (int y = 0; y < picture->height; ++y)
            for (int x = 0; x < picture->width; ++x) {
                const std::uint32_t p = picture->row(y)[x];
                if ((p >> 24) != 0xFF) continue;
                if ((XGetPixel(shot, x, y) & 0xFFFFFF) != (p & 0xFFFFFF)) ++mismatches;
            }
        XDestroyImage(shot);
        return mismatches;
    }
};

TEST_F(TextBoxX11, TypedAsciiAndInputMethodChineseArriveAsGbkText) {
    HostWindow host;
    HostCreateArgs hostArgs;
    hostArgs.x = 100, hostArgs.y = 100, hostArgs.width = 260, hostArgs.height = 60;
    hostArgs.title = "textbox-typing";
    const Hwnd window = host.create(hostArgs);
    ASSERT_TRUE(window);
    TextBoxElement box;
    TextBoxCreateArgs args;
    args.left = 10;
    args.top = 10;
    args.width = 240;
    args.height = 40;
    args.borderColour = 0xC0C0C0;
    const int index = box.create(window, args);
    ASSERT_GT(index, 0);
    box.setFont({.face = "宋体", .size = 16});
    box.redraw();
    SetForegroundWindow(window);
    SetFocus(window);
    ::Window xw = 0;
    ASSERT_TRUE(pumpUntil(
        [&] {
            XWindowAttributes attrs;
            xw = x11test::windowTitled(probe, "textbox-typing");
            return xw && XGetWindowAttributes(probe, xw, &attrs) && attrs.map_state == IsViewable;
        },
        window, index));
    XSetInputFocus(probe, xw, RevertToParent, CurrentTime);
    XSync(probe, False);

    press(XKeysymToKeycode(probe, XK_o));
    press(XKeysymToKeycode(probe, XK_k));
    ASSERT_TRUE(pumpUntil([&] { return box.caption() == "ok"; }, window, index)) << box.caption();

    const KeyCode spare = x11test::spareKeycode(probe);
    ASSERT_NE(spare, 0);
    // One character at a time: the key's mapping is read when its event is looked up.
    typeKeysym(spare, 0x10097F3);  // U+97F3 音
    ASSERT_TRUE(pumpUntil([&] { return box.caption() == "ok音"; }, window, index)) << box.caption();
    typeKeysym(spare, 0x1006548);  // U+6548 效
    const std::string expected = "ok音效";
    EXPECT_TRUE(pumpUntil([&] { return box.caption() == expected; }, window, index)) << box.caption();
    EXPECT_EQ(box.caret(), (TextPlace{1, 1, 4}));

    box.redraw();
    savePicture(box, "textbox_typing.png");
    // What the screen shows at the box's place is the box's picture, typed text and all.
    EXPECT_TRUE(pumpUntil([&] { return screenMismatches(box, 100 + 10, 100 + 10) == 0; }, window, index))
        << screenMismatches(box, 110, 110) << " pixels differ";
    savePixels(screenPixels(100, 100, 260, 60), 260, 60, "textbox_typing_screen.png");

    KeySym none[2] = {NoSymbol, NoSymbol};
    XChangeKeyboardMapping(probe, spare, 2, none, 1);
    XSync(probe, False);
    box.destroyElement();
    DestroyWindow(window);
}

}  // namespace
}  // namespace sonivex::testing
