// A combo box and a scroll panel on the program's own X11 back end under openbox, driven
// by the pointer through XTest: the drop-down opened by its arrow, scrolled by the wheel
// and picked by a click, and closed by a click elsewhere; the panel scrolled by the wheel
// and by its bar's arrow. The screen is saved under the build folder's artifacts/.
#include <gtest/gtest.h>

// The window system first: the X headers define macros its names would trip on.
#include "platform/win/win.h"
#include "ui/containers/ComboBox.h"
#include "ui/containers/ScrollPanel.h"
#include "ui/controls/LabelElement.h"
#include "ui/support/TestElement.h"

#include "openbox_suite.h"

#include <memory>
#include <string>
#include <vector>

namespace sonivex {
namespace {

using namespace platform;
using testing::RecordingRoutine;

class ComboPanelX11 : public testing::OpenboxSuite {
protected:
    void SetUp() override { startDesktop(560, 400, 0xF0F0F0); }
    void TearDown() override {
        combo.destroyElement();
        panel.destroyElement();
        stopDesktop();
    }
    // A screen point of an element, from its host rectangle's top-left.
    static Point onElement(const Rect& host, int x, int y) { return {kOwnerLeft + host.left + x, kOwnerTop + host.top + y}; }

    ComboBoxElement combo;
    ScrollPanelElement panel;
};

TEST_F(ComboPanelX11, AComboListOpensScrollsIsPickedAndClosesByAClickElsewhere) {
    ComboCreateArgs args;
    args.left = 20, args.top = 30, args.width = 180, args.listOnly = 1, args.text = "输出设备";
    ASSERT_GT(combo.create(owner, args), 0);
    for (int i = 1; i <= 12; ++i) combo.addItem("扬声器 " + std::to_string(i));
    RecordingRoutine picked(0, 3);
    combo.setSelectionHandler(picked.handle);
    const Rect field = combo.getHostRect();
    const Rect b = combo.buttonRect();
    const Point arrow = onElement(field, (b.left + b.right) / 2, (b.top + b.bottom) / 2);

    clickAt(arrow);
    ASSERT_TRUE(pumpUntil([&] { return combo.dropOpen() == 1 && IsWindowVisible(combo.dropHost().getHwnd()); }));
    Rect drop;
    GetWindowRect(combo.dropHost().getHwnd(), &drop);
    EXPECT_EQ(drop.left, kOwnerLeft + field.left);
    EXPECT_EQ(drop.top, kOwnerTop + field.bottom + 1);
    EXPECT_EQ(drop.height(), 160);
    screenshot("combo_x11_open");

    ListViewElement& list = combo.dropList();
    pointerTo({drop.left + 40, drop.top + 50});
    press(5);  // the wheel, down
    ASSERT_TRUE(pumpUntil([&] { return list.state().vScrollPos > list.vScrollBar().getMinimum(); }))
        << "the list scrolls by the wheel";
    screenshot("combo_x11_scrolled");

    // Pick the row under the pointer: one the wheel brought into view.
    const Point rowPoint{drop.left + 40, drop.top + 150};
    const int row = list.itemAtPoint(rowPoint.x - drop.left, rowPoint.y - drop.top);
    ASSERT_GT(row, 8) << "a row below the first page";
    clickAt(rowPoint);
    ASSERT_TRUE(pumpUntil([&] { return !picked.calls.empty(); }));
    EXPECT_EQ(picked.calls[0][2], row);
    EXPECT_EQ(combo.currentIndex(), row);
    EXPECT_EQ(combo.caption(), combo.itemText(row));
    EXPECT_TRUE(pumpUntil([&] { return !IsWindow(combo.dropHost().getHwnd()); }));
    screenshot("combo_x11_picked");

    pumpUntil([] { return false; }, 600);  // no double click on the arrow
    clickAt(arrow);
    ASSERT_TRUE(pumpUntil([&] { return combo.dropOpen() == 1; }));
    EXPECT_TRUE(list.isItemSelected(row)) << "the current row is selected when the list opens again";
    screenshot("combo_x11_reopened");
    clickAt({kOwnerLeft + 300, kOwnerTop + 350});  // the owner's empty area
    EXPECT_TRUE(pumpUntil([&] { return combo.dropOpen() == 0 && !IsWindow(combo.dropHost().getHwnd()); }));
    EXPECT_EQ(picked.calls.size(), 1u) << "closing picks nothing";
}

TEST_F(ComboPanelX11, APanelScrollsByTheWheelAndByItsBar) {
    ScrollPanelCreateArgs args;
    args.left = 250, args.top = 20, args.width = 280, args.height = 220;
    args.showBorder = 1, args.borderColor = 0x808080, args.barsAvoidCorner = 1, args.barColour = 0xC0C0C0;
    ASSERT_GT(panel.create(owner, args), 0);
    std::vector<std::unique_ptr<LabelElement>> labels;
    for (int i = 0; i < 12; ++i) {
        labels.push_back(std::make_unique<LabelElement>());
        LabelCreateArgs label;
        label.parentIndex = panel.getIndex();
        label.left = 10, label.top = 10 + i * 40, label.width = 200, label.height = 30;
        label.caption = "设置项 " + std::to_string(i + 1);
        label.backColour = i % 2 == 0 ? 0xFFE0C0 : 0xC0E0FF;
        label.backAlpha = 255;
        ASSERT_GT(labels.back()->create(owner, label), 0);
    }
    ASSERT_EQ(panel.contentHeight(), 10 + 11 * 40 + 30 + 5);
    ASSERT_EQ(panel.verticalBar().visible(), 1);
    screenshot("scroll_panel_x11_top");

    const Rect area = panel.getHostRect();
    pointerTo(onElement(area, 240, 100));  // right of the labels
    const int step = panel.verticalBar().getWheelStep();
    press(5);
    ASSERT_TRUE(pumpUntil([&] { return panel.verticalPosition(0) == 1 + step; })) << "the wheel over the panel";
    panel.setChildrenWheelForwarding(1);
    pointerTo(onElement(labels[1]->getHostRect(), 20, 10));
    press(5);
    ASSERT_TRUE(pumpUntil([&] { return panel.verticalPosition(0) == 1 + 2 * step; })) << "the wheel over a child";
    EXPECT_EQ(labels[0]->getLocalRect().top, 10 - 2 * step);

    VScrollBarElement& bar = panel.verticalBar();
    const Rect down = bar.getPartRects().forwardArrow;
    const int before = bar.position();
    clickAt(onElement(bar.getHostRect(), (down.left + down.right) / 2, (down.top + down.bottom) / 2));
    ASSERT_TRUE(pumpUntil([&] { return bar.position() > before; })) << "the bar's arrow";
    EXPECT_EQ(labels[0]->getLocalRect().top, 10 - (bar.position() - 1));
    screenshot("scroll_panel_x11_scrolled");
}

}  // namespace
}  // namespace sonivex
