// A report with cell buttons and progress cells on a host of the program's own X11 back
// end, under an Xvfb the test starts itself: a cell button is pressed and a cell edited
// with keys typed through XTest, and the screen must show what the host composes from
// the list view's buffer. The screenshot is kept as a PNG in the build folder's artifacts/.
#include <gtest/gtest.h>

// The window system first: the X headers define macros its names would trip on.
#include "platform/win/win.h"
#include "ui/core/Events.h"
#include "ui/core/UiLibrary.h"
#include "ui/draw/draw_fixtures.h"
#include "ui/listview/ListViewElement.h"
#include "ui/window/HostComposition.h"
#include "ui/window/HostWindow.h"
#include "ui/support/HostXvfbSuite.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sonivex {
namespace {

using namespace platform;

constexpr int kLeft = 100, kTop = 80, kWidth = 380, kHeight = 180;
constexpr const char* kTitle = "list-view-cells";

class ListViewCellsX11 : public testing::HostXvfbSuite {
protected:
    void SetUp() override {
        HostXvfbSuite::SetUp();
        if (!x11Ready()) return;
        initUiLibrary();
        HostCreateArgs args;
        args.x = kLeft, args.y = kTop, args.width = kWidth, args.height = kHeight;
        args.backgroundColor = 0xF0F0F0;
        args.title = kTitle;
        window = host.create(args);
    }
    void TearDown() override {
        list.destroy();
        if (IsWindow(window)) DestroyWindow(window);
        freeUiLibrary();
        HostXvfbSuite::TearDown();
    }
    // Handles messages until `done`; keys for the host go to the open cell editor, as the
    // host hands them to its focused element.
    bool pumpKeysUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 300 && !done(); ++i) {
            MsgWaitForCondition(done, 10);
            MSG m;
            while (PeekMessage(&m, Hwnd(), 0, 0, PM_REMOVE)) {
                const bool key = m.hwnd == window && (m.message == WM_KEYDOWN || m.message == WM_CHAR);
                TranslateMessage(&m);
                if (key && list.editBox().isCreated() == 1) {
                    sendElementEvent(list.editBox().getIndex(), window, m.message, m.wParam, m.lParam);
                    continue;
                }
                DispatchMessage(&m);
            }
        }
        return done();
    }
    ::Window hostXWindow() {
        ::Window rootReturn, parent, found = 0, *children = nullptr;
        unsigned count = 0;
        XQueryTree(probe, DefaultRootWindow(probe), &rootReturn, &parent, &children, &count);
        const Atom name = XInternAtom(probe, "_NET_WM_NAME", False);
        for (unsigned i = 0; i < count && !found; ++i) {
            Atom type;
            int format;
            unsigned long n, after;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(probe, children[i], name, 0, 64, False, AnyPropertyType, &type, &format, &n, &after,
                                   &data) == Success &&
                data && std::string(reinterpret_cast<char*>(data), n) == kTitle)
                found = children[i];
            if (data) XFree(data);
        }
        if (children) XFree(children);
        return found;
    }
    void press(KeySym sym) {
        const KeyCode code = XKeysymToKeycode(probe, sym);
        XTestFakeKeyEvent(probe, code, True, 0);
        XTestFakeKeyEvent(probe, code, False, 0);
        XFlush(probe);
    }
    std::vector<std::uint32_t> composition() {
        const Hdc dc = renderChildren(window, RenderRequest{});
        const Surface* surface = dc ? GetDCSurface(dc) : nullptr;
        std::vector<std::uint32_t> pixels;
        if (surface && surface->width >= kWidth && surface->height >= kHeight)
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) pixels.push_back(surface->row(y)[x] & 0xFFFFFF);
        if (dc) DeleteDC(dc);
        return pixels;
    }

    HostWindow host;
    ListViewElement list;
};

TEST_F(ListViewCellsX11, AButtonIsPressedAndACellEditedOnTheScreen) {
    ASSERT_TRUE(window);
    ReportModeArgs args;
    args.left = 10, args.top = 10, args.width = 360, args.height = 160;
    args.firstColumnWidth = 120;
    args.backColour = 0xFFFFFF;
    args.backAlpha = 255;
    ASSERT_GT(list.createReportMode(window, args), 0);
    list.setColumnHeader(1, "音效名称", {}, 0);
    for (auto [width, caption] : {std::pair{110, "进度"}, std::pair{110, "操作"}}) {
        ColumnArgs column;
        column.width = width;
        column.headerText = caption;
        column.redraw = 0;
        list.insertColumn(column);
    }
    const std::string idle = fixtures::solidPng(20, 20, 0xFF2080D0), hot = fixtures::solidPng(20, 20, 0xFF40A0F0),
                      down = fixtures::solidPng(20, 20, 0xFFD04020);
    const char* names[] = {"欢呼声", "掌声雷动", "笑声", "口哨"};
    for (int i = 0; i < 4; ++i) {
        ItemArgs row;
        row.text = names[i];
        row.redraw = 0;
        const int index = list.insertItem(row);
        ProgressStyleArgs progress;
        progress.width = 90;
        progress.position = 20 + 25 * i;
        progress.showText = 1;
        progress.barAlignX = 1;
        ASSERT_EQ(list.setProgressCellStyle(index, 2, progress), 1);
        for (const char* tip : {"播放", "收藏"}) {
            CellButtonArgs b;
            b.width = b.height = 20;
            b.kind = 2;
            b.normalImage = idle;
            b.hotImage = hot;
            b.pressedImage = down;
            b.tip = tip;
            b.redraw = 0;
            ASSERT_GE(list.addCellButton(index, 3, b), 1);
        }
        list.setCellButtonLayout(3, index, 0, {}, 1, 1, 4);
    }
    list.redraw();
    ::Window xw = 0;
    ASSERT_TRUE(pumpKeysUntil([&] {
        XWindowAttributes attrs;
        xw = hostXWindow();
        return xw && XGetWindowAttributes(probe, xw, &attrs) && attrs.map_state == IsViewable;
    }));

    // The pointer goes over row 2's first button and presses it: the button is marked
    // pressed and its row drawn alone, as the list's mouse handling does.
    const Rect face = list.getCellButtonRect(3, 2, 1);
    ASSERT_GT(face.width(), 0);
    XTestFakeMotionEvent(probe, DefaultScreen(probe), kLeft + 10 + face.left + 5, kTop + 10 + face.top + 5, 0);
    XFlush(probe);
    list.itemRecord(2)->cells[1].buttons[0].pressed = 1;
    list.drawReportRow(2, nullptr, false, true);

    // Row 3's name is edited: the editor opens over the cell and takes typed keys.
    CellEditArgs edit;
    edit.column = 1;
    edit.item = 3;
    list.beginCellEdit(edit);
    ASSERT_EQ(list.editBox().isCreated(), 1);
    XSetInputFocus(probe, xw, RevertToParent, CurrentTime);
    XSync(probe, False);
    list.editBox().caption(std::string());
    press(XK_o);
    press(XK_k);
    ASSERT_TRUE(pumpKeysUntil([&] { return list.editBox().caption() == "ok"; })) << list.editBox().caption();
    list.commitCellEdit();
    EXPECT_EQ(list.item(3)->text, "ok");
    list.setProgressPosition(4, 2, 100);

    const std::vector<std::uint32_t> wanted = composition();
    ASSERT_EQ(wanted.size(), static_cast<std::size_t>(kWidth * kHeight));
    std::vector<std::uint32_t> shot;
    std::size_t differing = 0;
    pumpKeysUntil([&] {
        shot = screenPixels(kLeft, kTop, kWidth, kHeight);
        if (shot.size() != wanted.size()) return false;
        differing = 0;
        for (std::size_t i = 0; i < shot.size(); ++i) differing += shot[i] != wanted[i] ? 1 : 0;
        return differing * 200 < shot.size();
    });
    savePixels(shot, kWidth, kHeight, "list_view_cells.png");
    EXPECT_LT(differing * 200, wanted.size()) << differing << " pixels differ";
    // The pressed face shows its own image on the screen.
    const int px = 10 + face.left + 10, py = 10 + face.top + 10;
    EXPECT_EQ(shot[static_cast<std::size_t>(py * kWidth + px)], 0xD04020u);
}

}  // namespace
}  // namespace sonivex
