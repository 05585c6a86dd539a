// A scrolled list against the same list tall enough to show every row: at each scroll
// position the rows, buttons, hit tests and pixels on the element are the tall list's,
// moved up by the scroll. The tall list places every row, and its hit test is checked
// against a plain scan of all its rows, so a row placed wrong, skipped or left where it
// was shows as a difference.
#include <gtest/gtest.h>

#include "ui/core/png_pixels.h"
#include "ui/grouplist/group_list_scene.h"

namespace sonivex::testing {
namespace {

using namespace platform;

constexpr int kWidth = 220, kHeight = 160, kTallHeight = 3000;

class GroupListScrollTest : public GroupListScene {
protected:
    // Groups of varied sizes, two collapsed and one empty, buttons on some rows and the
    // looks of a selected and a hot item.
    static void fillMixed(GroupListElement& l) {
        const int sizes[] = {3, 0, 7, 1, 12, 5, 9};
        for (int g = 1; g <= 7; ++g) {
            l.insertGroup("G" + std::to_string(g), g == 4 || g == 6 ? 0 : 1, {}, 0);
            for (int i = 1; i <= sizes[g - 1]; ++i) {
                l.insertItem(g, {.text = std::to_string(g) + "." + std::to_string(i), .redraw = 0});
                if (i % 3 == 1) l.addButton(1, g, {.item = i, .width = 20, .height = 16, .redraw = 0});
            }
        }
        l.itemRecord(3, 4)->selected = 1;
        l.itemRecord(5, 7)->hot = 1;
        l.redraw();
    }
    // The tall list's answer by the plain scan: headers and items in order, the first row
    // holding the point (edges inside), a collapsed group's items never.
    std::pair<int, int> scan(const GroupListElement& l, int x, int y, int shift) const {
        auto holds = [&](Rect r) {
            OffsetRect(&r, 0, shift);
            return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
        };
        for (int g = 1; g <= l.getGroupCount(); ++g) {
            if (holds(l.group(g)->headerRect)) return {g, 0};
            if (l.group(g)->expanded == 0) continue;
            for (int i = 1; i <= static_cast<int>(l.group(g)->items.size()); ++i) {
                if (holds(l.item(g, i)->itemRect)) return {g, i};
            }
        }
        return {0, 0};
    }
};

TEST_F(GroupListScrollTest, AScrolledPageIsTheWholeListMovedUp) {
    ASSERT_GT(make({.width = kWidth, .height = kHeight}), 0);
    fillMixed(list);
    ASSERT_EQ(list.state().scrollable, 1);
    // Without a scroll bar the tall list's rows are as wide as the scrolled list's.
    const int reserved = list.state().scrollBarWidth + 5;
    GroupListElement whole;
    ASSERT_GT(whole.create(window, {.left = kLeft, .top = kTop, .width = kWidth - reserved, .height = kTallHeight}), 0);
    fillMixed(whole);
    ASSERT_EQ(whole.state().scrollable, 0);
    // The scan agrees with the tall list's own hit test on every line.
    for (int y = -2; y <= 560; ++y) {
        int g = 0, i = 0;
        whole.hitTest(kLeft + 40, kTop + y, g, i);
        ASSERT_EQ(std::pair(g, i), scan(whole, 40, y, 0)) << "tall list, y " << y;
    }

    const PngPixels tall = decodePng(whole.snapshot(nullptr, {}, {}, 1));
    const int maximum = list.scrollBar().getMaximum();
    for (int position : {1, 2, 13, 26, 27, 100, maximum / 2, maximum - 1, maximum}) {
        SCOPED_TRACE("position " + std::to_string(position));
        list.scrollBar().position(position, 0);
        list.layout();
        const int shift = -(position - 1);
        for (int g = 1; g <= list.getGroupCount(); ++g) {
            Rect header = whole.group(g)->headerRect;
            OffsetRect(&header, 0, shift);
            EXPECT_EQ(list.group(g)->headerRect, header) << "group " << g;
            for (int i = 1; i <= static_cast<int>(list.group(g)->items.size()); ++i) {
                Rect row = whole.item(g, i)->itemRect;
                OffsetRect(&row, 0, shift);
                if (row.empty() || row.bottom < 0 || row.top > kHeight) continue;
                EXPECT_EQ(list.item(g, i)->itemRect, row) << g << "." << i;
                std::vector<Rect> buttons = whole.item(g, i)->buttonRects;
                for (Rect& r : buttons) OffsetRect(&r, 0, shift);
                EXPECT_EQ(list.item(g, i)->buttonRects, buttons) << g << "." << i;
            }
        }
        for (int x : {1, 3, 5, 60, kWidth - reserved - 3, kWidth - reserved - 2}) {
            for (int y = -3; y <= kHeight + 3; ++y) {
                int g = 0, i = 0;
                list.hitTest(kLeft + x, kTop + y, g, i);
                ASSERT_EQ(std::pair(g, i), scan(whole, x, y, shift)) << "x " << x << ", y " << y;
            }
        }
        // The pixels of the content area, short of the frame and the scroll bar's side.
        const PngPixels png = decodePng(list.snapshot(nullptr, {}, {}, 1));
        const int m = list.state().contentTop;
        for (int y = m + 1; y < kHeight - m - 2; ++y) {
            for (int x = 3; x < kWidth - reserved - 8; ++x) {
                ASSERT_EQ(png.at(x, y), tall.at(x, y - shift)) << "x " << x << ", y " << y;
            }
        }
    }
}

// Rows that scroll off the element and a group that collapses take no place on it with
// them: a repaint of such an item draws nothing, and the collapsed items have no place.
TEST_F(GroupListScrollTest, ItemsThatLeaveTheElementKeepNoPlaceOnIt) {
    ASSERT_GT(make({.width = kWidth, .height = kHeight}), 0);
    fillMixed(list);
    const Rect first = list.item(1, 1)->itemRect;
    ASSERT_GE(first.top, 0);
    list.scrollBar().position(200, 0);
    list.layout();
    EXPECT_LT(list.item(1, 1)->itemRect.bottom, 0);
    list.scrollBar().position(1, 0);
    list.layout();
    EXPECT_EQ(list.item(1, 1)->itemRect, first);
    list.collapseGroup(1);
    for (int i = 1; i <= 3; ++i) EXPECT_TRUE(list.item(1, i)->itemRect.empty()) << i;
    int g = 0, i = 0;
    EXPECT_EQ(list.hitTest(kLeft + 60, kTop + first.top + 3, g, i), 1);
    EXPECT_EQ(std::pair(g, i), (std::pair{2, 0}));
}

}  // namespace
}  // namespace sonivex::testing
