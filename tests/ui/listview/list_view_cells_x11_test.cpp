// A report with cell buttons and progress cells on a host of the program's own X11 back
// end, under an Xvfb the test starts itself: a double click opens the cell editor (the
// program's double-click handler asks for it), keys typed through XTest change the cell,
// and a cell button is pressed with an XTest click; while it is held the screen must show
// what the host composes from the list view's buffer. The screenshot is kept as a PNG in
// the build folder's artifacts/.
#include <gtest/gtest.h>

#include "ui/listview/list_view_x11_scene.h"
#include "ui/core/Events.h"
#include "ui/draw/draw_fixtures.h"
#include "platform/backend/x11/x11_fixtures.h"
#include "ui/support/TestElement.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <functional>
#include <string>

namespace sonivex {
namespace {

using namespace platform;

class ListViewCellsX11 : public testing::ListViewX11Scene {
protected:
    ListViewCellsX11() : ListViewX11Scene(380, 180) {}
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
    void settle() {
        int rounds = 0;
        pumpKeysUntil([&] { return ++rounds > 20; });
    }
    void button(bool down) {
        XTestFakeButtonEvent(probe, 1, down ? True : False, 0);
        XFlush(probe);
        settle();
    }
    // The pointer to a point of the list view.
    void pointer(int x, int y) {
        XTestFakeMotionEvent(probe, DefaultScreen(probe), kScreenLeft + list.getHostLeft() + x,
                             kScreenTop + list.getHostTop() + y, 0);
        XFlush(probe);
        settle();
    }
    void press(KeySym sym) {
        const KeyCode code = XKeysymToKeycode(probe, sym);
        XTestFakeKeyEvent(probe, code, True, 0);
        XTestFakeKeyEvent(probe, code, False, 0);
        XFlush(probe);
    }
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
        xw = x11test::windowTitled(probe, kTitle);
        return xw && XGetWindowAttributes(probe, xw, &attrs) && attrs.map_state == IsViewable;
    }));

    // The program opens the editor from its double-click handler, at the row and column
    // the list reports.
    const std::intptr_t openEditor = RegisterCallable(
        [this](const std::intptr_t* values, int) -> std::intptr_t {
            CellEditArgs edit;
            edit.item = static_cast<int>(values[2]);
            edit.column = static_cast<int>(values[3]);
            list.beginCellEdit(edit);
            return 0;
        },
        4);
    list.setDoubleClickHandler(openEditor);
    const RectF third = list.getItemRect(3);
    pointer(static_cast<int>(third.x) + 60, static_cast<int>(third.y) + 13);
    for (int click = 0; click < 2; ++click) {
        XTestFakeButtonEvent(probe, 1, True, 0);
        XTestFakeButtonEvent(probe, 1, False, 0);
    }
    XFlush(probe);
    ASSERT_TRUE(pumpKeysUntil([&] { return list.editBox().isCreated() == 1; }));
    EXPECT_EQ(list.state().editItem, 3);
    EXPECT_EQ(list.state().editColumn, 1);
    XSetInputFocus(probe, xw, RevertToParent, CurrentTime);
    XSync(probe, False);
    list.editBox().caption(std::string());
    press(XK_o);
    press(XK_k);
    ASSERT_TRUE(pumpKeysUntil([&] { return list.editBox().caption() == "ok"; })) << list.editBox().caption();
    list.commitCellEdit();
    EXPECT_EQ(list.item(3)->text, "ok");
    list.setProgressPosition(4, 2, 100);

    // Row 2's first button is pressed with a click and held while the screen is read.
    testing::RecordingRoutine clicked(0, 5);
    list.setCellButtonHandler(clicked.handle);
    const Rect face = list.getCellButtonRect(3, 2, 1);
    ASSERT_GT(face.width(), 0);
    pointer(face.left + 5, face.top + 5);
    button(true);
    EXPECT_EQ(list.cell(2, 3)->buttons[0].pressed, 1);
    const std::vector<std::uint32_t> shot = expectScreenShowsTheComposition(
        "list_view_cells.png", [this](const std::function<bool()>& done) { return pumpKeysUntil(done); });
    // The pressed face shows its own image on the screen.
    const int px = 10 + face.left + 10, py = 10 + face.top + 10;
    ASSERT_EQ(shot.size(), static_cast<std::size_t>(width_ * height_));
    EXPECT_EQ(shot[static_cast<std::size_t>(py * width_ + px)], 0xD04020u);
    button(false);
    ASSERT_EQ(clicked.calls.size(), 1u);
    EXPECT_EQ(clicked.calls[0], (std::vector<std::intptr_t>{window.raw(), list.getIndex(), 2, 3, 1}));
    list.setDoubleClickHandler(0);
    ReleaseCallable(openEditor);
}

}  // namespace
}  // namespace sonivex
