/*
 * Checks the window helpers against a headless desktop: a test creates windows with plainWindow,
 * calls a helper and compares its answer with the platform's own calls or with coordinates worked
 * out by hand. Mouse and key input is injected through the headless backend, and the tests pump
 * messages before they read positions or key states. The text and flag helpers at the end need no
 * windows and run without the fixture.
 */
#include "ui/core/WindowUtils.h"

#include <gtest/gtest.h>

#include "platform/backend/headless/Headless.h"
#include "platform/gdi/gdi.h"
#include "platform/win/win.h"
#include "ui/core/ModuleGlobals.h"
#include "ui/support/UiDesktop.h"

namespace sonivex {
namespace {

using namespace platform;

class WindowUtils : public testing::UiDesktop {};

TEST_F(WindowUtils, ExcludesVisibleChildWindowsClampedToTheClientArea) {
    const Hwnd parent = plainWindow({100, 100, 300, 250});
    plainWindow({20, 30, 60, 70}, WS_VISIBLE, parent);
    plainWindow({100, 50, 140, 90}, 0, parent);         // hidden: stays drawable
    plainWindow({-10, -5, 20, 25}, WS_VISIBLE, parent);  // partly outside: clipped from 0
    const Hdc dc = CreateCompatibleDC(Hdc());
    SelectObject(dc, CreateCompatibleBitmap(dc, 200, 150));

    ASSERT_EQ(excludeChildWindowsFromDc(parent, dc), dc);
    // GetClipRgn copies into an existing region, so an empty one is made first; the copy belongs
    // to the test and is deleted below.
    const Hrgn clip = CreateRectRgn(0, 0, 0, 0);
    // The answer 1 means the DC has a clip region. With 0 the region would stay empty and the
    // probes would say nothing.
    ASSERT_EQ(GetClipRgn(dc, clip), 1);
    struct Probe {
        Point at;
        bool drawable;
    };
    // Right and bottom edges are exclusive: the child {20, 30, 60, 70} still hides (59, 69). The
    // one starting at (-10, -5) hides (0, 0) to (19, 24), so (21, 26) is free again.
    for (const Probe& p : {Probe{{25, 35}, false}, Probe{{59, 69}, false}, Probe{{110, 60}, true},
                           Probe{{0, 0}, false}, Probe{{19, 24}, false}, Probe{{21, 26}, true},
                           Probe{{150, 120}, true}}) {
        EXPECT_EQ(PtInRegion(clip, p.at.x, p.at.y) != 0, p.drawable) << p.at.x << "," << p.at.y;
    }
    DeleteObject(clip);
    DeleteDC(dc);
}

TEST_F(WindowUtils, WindowLongCodesMapToTheirIndexes) {
    const Hwnd w = plainWindow({0, 0, 50, 50}, WS_POPUP | WS_VISIBLE | WS_DLGFRAME, {}, WS_EX_TRANSPARENT);
    const std::pair<int, int> table[] = {{1, GWL_EXSTYLE}, {2, GWL_HINSTANCE}, {3, GWL_ID},
                                         {4, GWL_STYLE},   {5, GWL_WNDPROC},   {6, GWL_HWNDPARENT}};
    // The expected value comes from GetWindowLong itself, so no style bits or handles are spelled
    // out here.
    for (auto [code, index] : table) EXPECT_EQ(getWindowLongByCode(w, code), GetWindowLong(w, index)) << code;
    // -26 is no index the system knows; codes outside 1..7 are refused rather than fatal.
    for (int code : {7, 0, 8, -1}) EXPECT_EQ(getWindowLongByCode(w, code), 0) << code;
    EXPECT_EQ(isTransparentWindow(w), 1);
    EXPECT_EQ(hasDialogFrame(w), 1);
    const Hwnd plain = plainWindow({0, 0, 50, 50});
    EXPECT_EQ(isTransparentWindow(plain), 0);
    EXPECT_EQ(hasDialogFrame(plain), 0);
}

TEST_F(WindowUtils, StandardCursorNumbers) {
    // The last three rows lie outside 1 to 12 and fall back to the arrow.
    const std::pair<int, int> table[] = {{1, IDC_CROSS},    {2, IDC_HELP},     {3, IDC_IBEAM},  {4, IDC_NO},
                                         {5, IDC_SIZEALL},  {6, IDC_SIZENESW}, {7, IDC_SIZENS}, {8, IDC_SIZENWSE},
                                         {9, IDC_SIZEWE},   {10, IDC_UPARROW}, {11, IDC_WAIT},  {12, IDC_HAND},
                                         {0, IDC_ARROW},    {13, IDC_ARROW},   {-4, IDC_ARROW}};
    for (auto [number, id] : table) {
        const Hcursor cursor = loadStandardCursor(number);
        ASSERT_TRUE(cursor) << number;
        EXPECT_EQ(GetCursorShape(cursor), id) << number;
    }
}

TEST_F(WindowUtils, CaptureTakesAndReleasesTheMouseAndSetsCursors) {
    const Hwnd w = plainWindow({10, 10, 110, 110});
    captureMouse(w, 12);
    EXPECT_EQ(GetCapture(), w);
    EXPECT_EQ(GetCursorShape(GetCursor()), IDC_HAND);

    // The class starts with the wait cursor, so an arrow found afterwards must have been written
    // by captureMouse; 3 alone would have meant the I-beam.
    SetClassLong(w, GCL_HCURSOR, LoadCursor(Hmodule(), IDC_WAIT).raw());
    captureMouse(Hwnd(), 3, w);  // a class window gets the arrow, whatever the number
    EXPECT_FALSE(GetCapture());
    EXPECT_EQ(GetCursorShape(Hcursor(GetClassLong(w, GCL_HCURSOR))), IDC_ARROW);
}

TEST_F(WindowUtils, MousePositionsRelativeToWindows) {
    const Hwnd parent = plainWindow({100, 50, 400, 350});
    const Hwnd child = plainWindow({30, 40, 80, 90}, WS_VISIBLE, parent);
    headless::mouseMove({160, 120});
    pump();
    // The parent starts at (100, 50), so the mouse at (160, 120) is at (60, 70) in it. The child
    // starts at (130, 90) on screen, which leaves (30, 30). Without a window the position stays in
    // screen coordinates.
    EXPECT_EQ(cursorPosInWindow(parent), (Point{60, 70}));
    EXPECT_EQ(cursorPosInWindow(child), (Point{30, 30}));
    EXPECT_EQ(cursorPosInWindow(), (Point{160, 120}));
    EXPECT_EQ(clientOriginOnScreen(child), (Point{130, 90}));
    EXPECT_EQ(childWindowRect(child), (Rect{30, 40, 80, 90}));
    // A packed position wins over the mouse; its words are signed.
    EXPECT_EQ(mouseXYInClient(1000, 1000, 3, 4, MAKELPARAM(-5, 20)), (Point{-8, 16}));
    // A packed value of 0 means the mouse is asked: 160 - 100 - 10 = 50 and 120 - 50 - 20 = 50. In
    // the packed case above only the second pair is subtracted: -5 - 3 = -8 and 20 - 4 = 16.
    EXPECT_EQ(mouseXYInClient(100, 50, 10, 20, 0), (Point{50, 50}));
}

TEST_F(WindowUtils, WindowRectanglesRelativeToEachOther) {
    const Hwnd window = plainWindow({100, 100, 500, 400});
    const Hwnd child = plainWindow({30, 40, 80, 70}, WS_VISIBLE, window);
    const Hwnd apart = plainWindow({50, 60, 70, 90});
    EXPECT_EQ(windowRectRelative(child, window), (Rect{30, 40, 80, 70}));
    // Both windows are top-level, so their screen origins are subtracted: 50 - 100 = -50 and 60 -
    // 100 = -40. A window left of or above the other gets negative edges.
    EXPECT_EQ(windowRectRelative(apart, window), (Rect{-50, -40, -30, -10}));
}

TEST_F(WindowUtils, KeyStateFlagReportsToggledKeys) {
    const Hwnd w = plainWindow({0, 0, 50, 50});
    SetFocus(w);
    constexpr int kCapsLock = 0x14;
    headless::pressKey(kCapsLock);
    pump();
    EXPECT_EQ(keyDown(kCapsLock, true), 1);   // released, but toggled on
    EXPECT_EQ(keyDown(kCapsLock, false), 0);  // not held now
    headless::keyDown(VK_SHIFT);
    pump();
    EXPECT_EQ(keyDown(VK_SHIFT, false), 1);
    // A key that is held answers 1 with either value of the flag.
    EXPECT_EQ(keyDown(VK_SHIFT, true), 1);
}

TEST(WindowUtilsText, BuffersAndFlags) {
    const std::string spaces = spaceBuffer(3);
    EXPECT_EQ(spaces, "   ");
    EXPECT_EQ(spaces.c_str()[3], '\0');
    EXPECT_TRUE(spaceBuffer(0).empty());
    EXPECT_TRUE(spaceBuffer(-2).empty());
    const std::string text = "音量";
    // Texts pass by address only through the module's own scratch.
    EXPECT_EQ(readScratchText(putScratchText(text)), text);
    // Address 0 reads as an empty text, which is a value; an address other than the scratch yields
    // no value at all.
    EXPECT_EQ(readScratchText(0), "");
    EXPECT_FALSE(readScratchText(reinterpret_cast<WPARAM>(copyTextBuffer(text))));
    EXPECT_EQ(isOne(1), 1);
    EXPECT_EQ(isOne(2), 0);
    EXPECT_EQ(deleteDc(Hdc()), 0);
}

}  // namespace
}  // namespace sonivex
