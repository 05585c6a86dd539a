// The combo box's drop-down on the headless desktop: its height and place below or above
// the field, one row per item with the current one selected, the pick with its handlers
// in order (a press on a row), closing by deactivation, and the arrow of an open list that
// does not reopen it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combo_scene.h"

namespace sonivex {
namespace {

using namespace platform;
using testing::ComboScene;
using testing::RecordingRoutine;

// Each test works on the fixture's own `combo` or on boxes it builds itself, and checks real
// window rectangles on the headless screen. Closing has two stages that the tests tell apart:
// `dropOpen()` falls to 0 at once, while the drop-down's window exists until `finishClose()` has
// run.
class ComboDropDown : public ComboScene {
protected:
    // Screen coordinates, so the expected values below add the owner's place at (100, 100) to the
    // field's own.
    static Rect windowRect(Hwnd w) {
        Rect r;
        GetWindowRect(w, &r);
        return r;
    }
    // The order in which the application's routines were called.
    std::vector<std::string> calls;
    // Gives a handler that appends "name:index" to `calls`, where `a[1]` is the combo's element
    // index. A pick also logs the row in `a[2]` and the current index read during the call, so
    // "picked:1,2,current 2" proves the index was set before the handler ran. The box is held by
    // reference and must outlive its handlers.
    std::intptr_t logging(const std::string& name, ComboBoxElement& box) {
        return routine([this, name, &box](const std::intptr_t* a) {
            std::string call = name + ":" + std::to_string(a[1]);
            if (name == "picked") call += "," + std::to_string(a[2]) + ",current " + std::to_string(box.currentIndex());
            calls.push_back(call);
        });
    }
};

TEST_F(ComboDropDown, HeightFollowsTheItemsUpToTheMaximum) {
    struct Row {
        const char* name;
        int items;
        int height;
    };
    // With rows the height is 20 for each plus 4 for the frame: 3 give 64 and 7 give 144. Ten
    // would need 204 and stop at the default maximum of 160. The empty list has a height of its
    // own, 26, outside that sum.
    const Row rows[] = {{"an empty list still opens", 0, 26}, {"three rows and the frame", 3, 64},
                        {"ten rows are cut to the maximum", 10, 160}, {"seven rows fit under it", 7, 144}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ComboBoxElement box;
        ComboCreateArgs args;
        args.left = 20, args.top = 30;
        ASSERT_GT(box.create(owner, args), 0);
        for (int i = 0; i < row.items; ++i) box.addItem("item " + std::to_string(i + 1));
        box.showDropDown();
        pump();
        ASSERT_TRUE(IsWindow(box.dropHost().getHwnd()));
        EXPECT_EQ(box.dropOpen(), 1);
        const Rect r = windowRect(box.dropHost().getHwnd());
        EXPECT_EQ(r.height(), row.height);
        // The drop-down is as wide as the field, whose default width is 120.
        EXPECT_EQ(r.width(), 120);
        EXPECT_EQ(box.dropList().getItemCount(), row.items);
        box.destroyElement();
    }
}

// A chooser of 23 sounds shows the rows that fit and its list's scroll bar beside them:
// the desktop shows the bar's picture in the list's gutter, which goes when the bar does.
TEST_F(ComboDropDown, AListLongerThanTheDropDownShowsItsScrollBar) {
    // 23 rows of 20 pixels need 460, far above the maximum of 160, so the list has to scroll.
    std::vector<std::string> texts;
    for (int i = 1; i <= 23; ++i) texts.push_back("音效 " + std::to_string(i));
    make(texts);
    combo.showDropDown();
    pump();
    ListViewElement& list = combo.dropList();
    ASSERT_EQ(list.state().vScrollShown, 1);
    // Taken while the bar is shown and kept by value, so both readings cover the same pixels even
    // after the bar is hidden.
    const Rect bar = list.vScrollBar().getHostRect();
    const auto gutter = [&] {
        // Pending paints are handled first, so the picture read is the one after the latest
        // change. With no picture the result is empty, which the assertion on the first reading
        // rules out.
        pump();
        std::vector<std::uint32_t> pixels;
        const Surface* shown = headless::shownPicture(dropWindow());
        if (!shown) return pixels;
        for (int y = bar.top; y < bar.bottom; ++y) {
            for (int x = bar.left; x < bar.right; ++x) pixels.push_back(shown->at(x, y));
        }
        return pixels;
    };
    const std::vector<std::uint32_t> withBar = gutter();
    ASSERT_FALSE(withBar.empty());
    list.vScrollBar().visible(0);
    combo.dropHost().redraw();
    EXPECT_NE(gutter(), withBar);
}

TEST_F(ComboDropDown, OpensBelowTheFieldOrAboveItNearTheScreensBottom) {
    make({"a", "b", "c"});
    combo.showDropDown();
    pump();
    Rect r = windowRect(dropWindow());
    EXPECT_EQ(r.left, 100 + 20);
    // The owner's top 100, the field's top 30 and its height 22 give 152; the list opens one pixel
    // below that, at 153.
    EXPECT_EQ(r.top, 100 + 30 + 22 + 1);
    EXPECT_EQ(combo.dropHost().followsOwner(), 1);
    combo.hideDropDown();
    // Hiding only begins the close. The old window must be gone before the field moves, or the
    // next `showDropDown()` would not open a new one.
    finishClose();
    ASSERT_FALSE(IsWindow(dropWindow()));

    // The host's top (100) + y + 64 must end above the panel (738): a field at 600 opens up.
    combo.move(20, 600);
    combo.showDropDown();
    pump();
    r = windowRect(dropWindow());
    // Opened upwards, the list ends exactly at the field's top edge: 700 less its height of 64 is
    // 636.
    EXPECT_EQ(r.top, 100 + 600 - 64);
    EXPECT_EQ(r.height(), 64);
}

TEST_F(ComboDropDown, OneRowPerItemWithTheCurrentOneSelected) {
    make({"甲", "乙", "丙"});
    combo.setItem(2, {}, std::string("\x89PNG"));
    // Set before the list opens, since the test is about the rows being filled with the current
    // item already selected. Item numbers count from 1, so this is the second row.
    combo.currentIndex(2);
    combo.showDropDown();
    pump();
    ListViewElement& list = combo.dropList();
    ASSERT_EQ(list.getItemCount(), 3);
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(list.item(n)->text, combo.itemText(n));
        EXPECT_EQ(list.item(n)->icon, combo.itemIcon(n));
    }
    // Comparing the whole vector also proves that no other row is selected.
    EXPECT_EQ(list.selectedItems(), (std::vector<int>{2}));
    EXPECT_EQ(list.getHostRect().width(), 120) << "the window's whole client area";
}

TEST_F(ComboDropDown, APickShowsTheItemAndCallsTheHandlersInOrder) {
    struct Row {
        const char* name;
        int listOnly;
        std::vector<std::string> expected;
    };
    // A list-only box has no edit, so nothing reports a text change. In the editable one the pick
    // puts the item's text into the edit first, and "changed" therefore comes before "picked". In
    // both, "closed" comes last, after the selection handler has run.
    const Row rows[] = {
        {"list-only", 1, {"opening:1", "picked:1,2,current 2", "closed:1"}},
        {"editable: the edit reports its new text first", 0,
         {"opening:1", "changed:1", "picked:1,2,current 2", "closed:1"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        calls.clear();
        ComboBoxElement box;
        ComboCreateArgs args;
        args.left = 20, args.top = 30, args.listOnly = row.listOnly;
        // Both rounds expect index 1, which the logged strings contain; the box of the first round
        // is destroyed before the second creates its own.
        ASSERT_EQ(box.create(owner, args), 1);
        box.addItem("first", "");
        box.addItem("second", "\x89PNG");
        // The handlers go in before the list is shown, or "opening" would be missed.
        box.setDropOpeningHandler(logging("opening", box));
        box.setTextChangedHandler(logging("changed", box));
        box.setSelectionHandler(logging("picked", box));
        box.setDropClosedHandler(logging("closed", box));
        box.showDropDown();
        pump();
        ASSERT_EQ(box.dropOpen(), 1);
        // A press on the second row of the list (rows of 20 pixels below the field).
        const Rect drop = windowRect(box.dropHost().getHwnd());
        // Down from the window's top: 1 pixel of frame, 20 for the first row, then 10 to reach the
        // middle of the second.
        clickAt({drop.left + 30, drop.top + 1 + 20 + 10});
        EXPECT_EQ(calls, row.expected);
        EXPECT_EQ(box.currentIndex(), 2);
        EXPECT_EQ(box.caption(), "second");
        EXPECT_EQ(box.iconImage(), "\x89PNG");
        // Already closed for the combo, though its window is only checked as gone after
        // `finishClose()` below.
        EXPECT_EQ(box.dropOpen(), 0);
        EXPECT_EQ(box.justClosed(), 0);
        EXPECT_EQ(box.edit().text(), row.listOnly == 0 ? "second" : "");
        finishClose();
        EXPECT_FALSE(IsWindow(box.dropHost().getHwnd()));
        box.destroyElement();
    }
}

// The handler closes the list in the middle of a pick that closes it as well. The second close
// must find nothing left to do, or the application would hear of it twice.
TEST_F(ComboDropDown, ASelectionHandlerThatHidesTheListClosesItOnce) {
    make({"1", "2"}, [] {
        ComboCreateArgs a;
        a.listOnly = 1;
        return a;
    }());
    int closed = 0;
    combo.setDropClosedHandler(routine([&](const std::intptr_t*) { ++closed; }));
    combo.setSelectionHandler(routine([&](const std::intptr_t*) { combo.hideDropDown(); }));
    combo.showDropDown();
    pump();
    // Calls the combo's click routine directly with the drop-down window and the list's own index,
    // so no mouse message is involved and the count comes from this one pick.
    combo.onListItemClicked(dropWindow(), combo.dropList().getIndex(), 1, 1);
    EXPECT_EQ(closed, 1);
    finishClose();
    EXPECT_FALSE(IsWindow(dropWindow()));
}

TEST_F(ComboDropDown, AClickElsewhereClosesTheList) {
    make({"a", "b"});
    RecordingRoutine closed(0, 2);
    combo.setDropClosedHandler(closed.handle);
    clickAt(arrow());
    ASSERT_TRUE(dropShown());
    ASSERT_EQ(combo.dropOpen(), 1);
    clickAt({100 + 300, 100 + 300});  // the owner's empty area
    EXPECT_EQ(combo.dropOpen(), 0);
    EXPECT_EQ(closed.calls.size(), 1u);
    finishClose();
    EXPECT_FALSE(IsWindow(dropWindow()));
    // Creation leaves the current index at -1, and closing without a pick must not change it.
    EXPECT_EQ(combo.currentIndex(), -1) << "nothing was picked";
}

TEST_F(ComboDropDown, TheArrowOfAnOpenListClosesItAndTheNextPressOpensIt) {
    struct Row {
        const char* name;
        int listOnly;
    };
    for (const Row row : {Row{"editable", 0}, Row{"list-only", 1}}) {
        SCOPED_TRACE(row.name);
        ComboCreateArgs args;
        args.listOnly = row.listOnly;
        args.left = 20, args.top = 30;
        ComboBoxElement box;
        ASSERT_GT(box.create(owner, args), 0);
        box.addItem("a");
        const Rect b = box.buttonRect();
        // `buttonRect()` is relative to the field, so the owner's and the field's offsets are
        // added. For the default button, 102 to 117 by 3 to 19, the centre is (109, 11) and the
        // screen point (229, 141).
        const Point arrowAt{100 + 20 + (b.left + b.right) / 2, 100 + 30 + (b.top + b.bottom) / 2};
        clickAt(arrowAt);
        ASSERT_EQ(box.dropOpen(), 1);
        // Kept because the combo's own handle may name another window after a later opening; the
        // check below must ask about this one.
        const Hwnd first = box.dropHost().getHwnd();
        settle(600);  // no double click
        clickAt(arrowAt);  // deactivates the list first, then the press lands on the arrow
        EXPECT_EQ(box.dropOpen(), 0);
        finishClose();
        EXPECT_FALSE(IsWindow(first)) << "not opened again";
        // The press that closed the list was swallowed only once, so this one opens it again.
        clickAt(arrowAt);
        EXPECT_EQ(box.dropOpen(), 1);
        EXPECT_TRUE(IsWindow(box.dropHost().getHwnd()));
        box.hideDropDown();
        finishClose();
        box.destroyElement();
    }
}

TEST_F(ComboDropDown, OpeningTwiceMakesOneWindowAndAnInvisibleComboOpensInPlace) {
    make({"a"});
    combo.visible(0);
    combo.showDropDown();
    // Read before any messages are pumped: the window exists as soon as `showDropDown()` returns,
    // and the second call has to find it.
    const Hwnd first = dropWindow();
    combo.showDropDown();
    pump();
    EXPECT_EQ(dropWindow(), first);
    EXPECT_EQ(windowRect(first).top, 100 + 30 + 22 + 1);
    // No `finishClose()` in between, on purpose: the window is still on its way out when the list
    // is asked to show again.
    combo.hideDropDown();
    combo.showDropDown();
    EXPECT_EQ(dropWindow(), first) << "a closing list is not opened again";
}

TEST_F(ComboDropDown, TheRowsTakeTheListFontOrElseTheFieldsOwn) {
    make({"a"});
    // The two setters take their fields in different orders: `setFont` has face, colour, size,
    // while `setListFont` below has face, size, style, colour.
    combo.setFont({"宋体", 0x0000FF, 13});
    combo.showDropDown();
    pump();
    FontSpec rows = combo.dropList().getFont();
    EXPECT_EQ(rows.face, "宋体");
    EXPECT_EQ(rows.size, 13);
    EXPECT_EQ(rows.colour, 0x0000FF);
    combo.hideDropDown();
    finishClose();

    // Set while the list is closed and read after the next opening. From here the list font wins
    // over the field's, so size 16 replaces 13.
    combo.setListFont({"宋体", 16, 1, 0x00FF00});
    combo.showDropDown();
    pump();
    rows = combo.dropList().getFont();
    EXPECT_EQ(rows.size, 16);
    EXPECT_EQ(rows.style, 1);
    EXPECT_EQ(rows.colour, 0x00FF00);
}

}  // namespace
}  // namespace sonivex
