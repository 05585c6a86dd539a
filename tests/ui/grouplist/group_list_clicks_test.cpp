// Left-button presses on headers, items, buttons, pictures and icons with the handlers in
// their order, the pressed look until the button goes up, handlers that take the row or
// the host away, the style setters, button removal, the cell accessors, and the deep copy.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/draw/draw_fixtures.h"
#include "ui/grouplist/group_list_scene.h"

namespace sonivex::testing {
namespace {

using namespace platform;

// A routine that writes its name and the values after window and index into a shared log.
class LoggedRoutine {
public:
    LoggedRoutine(std::vector<std::string>& log, std::string name, int argCount)
        : handle(RegisterCallable(
                  [&log, name](const std::intptr_t* a, int count) -> std::intptr_t {
                      std::string line = name;
                      for (int k = 2; k < count; ++k) line += " " + std::to_string(a[k]);
                      log.push_back(line);
                      return 0;
                  },
                  argCount)) {}
    ~LoggedRoutine() { ReleaseCallable(handle); }
    LoggedRoutine(const LoggedRoutine&) = delete;
    LoggedRoutine& operator=(const LoggedRoutine&) = delete;
    std::intptr_t handle;
};

class GroupListClicksTest : public GroupListScene {
protected:
    void SetUp() override {
        GroupListScene::SetUp();
        ASSERT_GT(make({.width = 300, .height = 400}), 0);
        const std::string icon = fixtures::solidPng(16, 16, 0xFF2080E0);
        list.insertGroup("one", 1, {}, 0);
        list.insertItem(1, {.text = "a", .image = icon, .redraw = 0});
        list.insertItem(1, {.text = "b", .image = icon, .redraw = 0});
        list.insertGroup("two", 0, {}, 0);
        list.insertItem(2, {.text = "c", .redraw = 0});
        list.addButton(1, 1, {.item = 1, .text = "play", .width = 40, .height = 16, .redraw = 0});
        list.addPicture(1, 1, fixtures::solidPng(12, 12, 0xFFFF0000), "tip");
        list.redraw();
        list.setClickHandler(click.handle);
        list.setGroupExpandedHandler(expanded.handle);
        list.setGroupCollapsedHandler(collapsed.handle);
        list.setButtonClickHandler(button.handle);
        list.setItemPartClickHandler(picture.handle);
        list.setIconClickHandler(1, icon_.handle);
    }
    LPARAM centre(const Rect& r) const { return at(list, (r.left + r.right) / 2, (r.top + r.bottom) / 2); }
    // Near the right end of a row, clear of its centred button, icon and pictures.
    LPARAM plain(int group, int item) const {
        const Rect& r = list.item(group, item)->itemRect;
        return at(list, r.right - 5, (r.top + r.bottom) / 2);
    }
    LPARAM onButton() const { return centre(list.item(1, 1)->buttonRects[0]); }
    LPARAM onPicture() const { return centre(list.item(1, 1)->pictureRects[0]); }
    LPARAM onIcon(int item) const { return centre(list.item(1, item)->iconRect); }
    std::pair<int, int> selection() const { return {list.state().selectedGroup, list.state().selectedItem}; }

    std::vector<std::string> log;
    LoggedRoutine click{log, "click", 4}, expanded{log, "expanded", 3}, collapsed{log, "collapsed", 3},
            button{log, "button", 6}, picture{log, "picture", 5}, icon_{log, "icon", 4};
};

TEST_F(GroupListClicksTest, PressesCallTheirHandlersInOrder) {
    struct Step {
        const char* name;
        std::function<LPARAM()> where;
        std::vector<std::string> calls;
        std::pair<int, int> selected;
    };
    const Step steps[] = {
            {"a plain item", [&] { return plain(1, 2); }, {"click 1 2"}, {1, 2}},
            {"another item: the old one deselected first", [&] { return plain(1, 1); }, {"click 1 1"}, {1, 1}},
            {"the item's button", [&] { return onButton(); }, {"click 1 1", "button 1 1 1 1"}, {1, 1}},
            {"the item's icon", [&] { return onIcon(2); }, {"click 1 2", "icon 1 2"}, {1, 2}},
            {"a collapsed header", [&] { return over(2, 0); }, {"expanded 2", "click 2 0"}, {2, 0}},
            {"the same header again", [&] { return over(2, 0); }, {"collapsed 2", "click 2 0"}, {2, 0}},
            {"outside every row", [&] { return at(list, 150, 395); }, {}, {2, 0}},
    };
    for (const Step& step : steps) {
        log.clear();
        send(list, WM_LBUTTONDOWN, 1, step.where());
        send(list, WM_LBUTTONUP, 0, step.where());
        EXPECT_EQ(log, step.calls) << step.name;
        EXPECT_EQ(selection(), step.selected) << step.name;
        EXPECT_EQ(list.state().mouseDown, 0) << step.name;
    }
    // Exactly the selected header carries the flag.
    EXPECT_EQ(list.group(2)->selected, 1);
    EXPECT_EQ(list.item(1, 2)->selected, 0);
    EXPECT_EQ(list.group(2)->expanded, 0);
}

TEST_F(GroupListClicksTest, AHotPictureAndTheIconSwitchDecideWhatAPressIs) {
    send(list, WM_MOUSEMOVE, 0, onPicture());
    ASSERT_EQ(list.item(1, 1)->hotPicture, 1);
    send(list, WM_LBUTTONDOWN, 1, onPicture());
    EXPECT_EQ(log, (std::vector<std::string>{"click 1 1", "picture 1 1 1"}));
    // Icon clicks off: a press on the icon is a press on the row, and the routine is kept.
    list.setIconClickHandler(0, 0);
    EXPECT_EQ(list.state().linkClickHandler, icon_.handle);
    log.clear();
    send(list, WM_MOUSEMOVE, 0, onIcon(2));
    send(list, WM_LBUTTONDOWN, 1, onIcon(2));
    EXPECT_EQ(log, (std::vector<std::string>{"click 1 2"}));
    EXPECT_EQ(selection(), (std::pair<int, int>{1, 2}));
}

TEST_F(GroupListClicksTest, AButtonStaysPressedUntilTheButtonGoesUpOrTheMouseLeaves) {
    const GroupListButton& b = list.item(1, 1)->buttons[0];
    for (const UINT release : {WM_LBUTTONUP, WM_MOUSELEAVE}) {
        send(list, WM_LBUTTONDOWN, 1, onButton());
        EXPECT_EQ(b.pressed, 1) << release;
        EXPECT_EQ(list.state().pressedButton, (GroupListButtonRef{1, 1, 1, 1})) << release;
        send(list, release, 0, onButton());
        EXPECT_EQ(b.pressed, 0) << release;
        EXPECT_EQ(list.state().pressedButton, GroupListButtonRef{}) << release;
    }
}

TEST_F(GroupListClicksTest, AHandlerMayTakeItsRowOrTheHostAway) {
    const std::intptr_t removing = RegisterCallable(
            [&](const std::intptr_t* a, int) -> std::intptr_t {
                list.deleteGroup(static_cast<int>(a[2]));
                return 0;
            },
            4);
    list.setClickHandler(removing);
    send(list, WM_LBUTTONDOWN, 1, onButton());
    EXPECT_EQ(list.getGroupCount(), 1);
    EXPECT_TRUE(log.empty()) << "the button handler ran for a row that went";
    send(list, WM_LBUTTONUP);
    EXPECT_EQ(list.state().pressedButton, GroupListButtonRef{});
    // The expand handler destroys the host: the list is reset and the press ends there.
    const std::intptr_t closing = RegisterCallable(
            [&](const std::intptr_t*, int) -> std::intptr_t {
                DestroyWindow(window);
                return 0;
            },
            3);
    list.setGroupExpandedHandler(closing);
    list.setClickHandler(click.handle);
    send(list, WM_LBUTTONDOWN, 1, over(1, 0));
    EXPECT_FALSE(list.state().hostWindow);
    EXPECT_EQ(list.getGroupCount(), 0);
    EXPECT_TRUE(log.empty());
    ReleaseCallable(removing);
    ReleaseCallable(closing);
}

TEST_F(GroupListClicksTest, RemovingButtonsKeepsTheOthersIndexes) {
    GroupListItem& it = *list.itemRecord(1, 2);
    for (const char* text : {"1", "2", "3"}) list.addButton(1, 1, {.item = 2, .text = text, .width = 20, .height = 16});
    it.dockedButton4 = 3;
    send(list, WM_MOUSEMOVE, 0, centre(it.buttonRects[2]));
    ASSERT_EQ(list.state().hotButton, (GroupListButtonRef{1, 1, 2, 3}));
    EXPECT_EQ(list.removeButton(1, 1, 2, 2), 1);
    ASSERT_EQ(it.buttons.size(), 2u);
    EXPECT_EQ(it.buttons[1].text, "3");
    EXPECT_EQ(it.buttonRects.size(), 2u);
    EXPECT_EQ(it.dockedButton4, 2);
    EXPECT_EQ(list.state().hotButton.button, 2);
    // A button past the list removes nothing.
    EXPECT_EQ(list.removeButton(1, 1, 2, 5), 0);
    EXPECT_EQ(it.buttons.size(), 2u);
    struct Refused {
        const char* name;
        int part, group, item;
    };
    for (const Refused& r : {Refused{"part 0", 0, 1, 2}, Refused{"part past the columns", 2, 1, 2},
                             Refused{"group 0", 1, 0, 2}, Refused{"item past the group", 1, 1, 3}}) {
        EXPECT_EQ(list.removeButton(r.part, r.group, r.item, 1), 0) << r.name;
    }
    // Button 0 (or none) empties the list, docked places and references with it.
    EXPECT_EQ(list.removeButton(1, 1, 2), 1);
    EXPECT_TRUE(it.buttons.empty());
    EXPECT_TRUE(it.buttonRects.empty());
    EXPECT_EQ(it.dockedButton4, 0);
    EXPECT_EQ(list.state().hotButton, GroupListButtonRef{});
    EXPECT_EQ(list.buttonWidthB(1, 1, 2), 0);
    list.redraw();
}

TEST_F(GroupListClicksTest, StyleSettersAndCellAccessors) {
    EXPECT_EQ(list.setSeparatorLine(), 1);
    EXPECT_EQ(list.state().separatorShown, 1);
    EXPECT_EQ(list.state().separatorColour, 0x808080);
    EXPECT_EQ(list.state().separatorAlpha, 255);
    EXPECT_EQ(list.setStateColors(0x0000FF, {}, {}, 200), 1);
    EXPECT_EQ(list.state().hotColour, 0x0000FF);
    EXPECT_EQ(list.state().hotAlpha, 60);
    EXPECT_EQ(list.state().selectedAlpha, 200);
    // Group 0 sets only the element's images; a group gets its own as well.
    EXPECT_EQ(list.setGroupIcons("closed"), 1);
    EXPECT_EQ(list.state().expandedImage, "closed");
    EXPECT_TRUE(list.group(1)->collapsedImage.empty());
    EXPECT_EQ(list.setGroupIcons("c", std::string("o"), 2), 1);
    EXPECT_EQ(list.group(2)->expandedImage, "o");
    EXPECT_EQ(list.getHeaderHeight(), 26);
    EXPECT_EQ(list.getItemHeight(), 26);
    // The caption: a copy in, a copy out; "" and nothing changed out of range.
    EXPECT_EQ(list.groupCaption(1, std::string("音效")), "音效");
    EXPECT_EQ(list.groupCaption(3, std::string("x")), "");
    EXPECT_EQ(list.groupCaption(0), "");
    // The cell fonts: part 1 takes the second font only without the first.
    const FontSpec first{"黑体", 14}, second{"楷体", 16};
    EXPECT_EQ(list.setCellFont(1, 1, 1, first, second), 1);
    EXPECT_EQ(list.item(1, 1)->secondTextFont, first);
    EXPECT_EQ(list.setCellFont(1, 1, {}, {}, second), 1);
    EXPECT_EQ(list.item(1, 1)->thirdTextFont, second);
    EXPECT_EQ(list.setCellFont(1, 0, 1, first), 0);
    EXPECT_EQ(list.setCellFont(1, 1, 2, first), 0) << "no cell without a second column";
    // Reading a column's width keeps an auto-width column shared; a width fixes it.
    EXPECT_EQ(list.columnWidth(1), list.column(1)->width);
    EXPECT_EQ(list.column(1)->autoWidth, 1);
    EXPECT_EQ(list.columnWidth(1, 120), 120);
    EXPECT_EQ(list.column(1)->autoWidth, 0);
    EXPECT_EQ(list.columnWidth(0), -1);
    // A picture's rectangle: the right and bottom count from the edges as they are then.
    EXPECT_EQ(list.setPictureRect(1, 1, 1, {.x = 40, .width = 10}), 1);
    EXPECT_EQ(list.item(1, 1)->pictureRects[0].left, 40);
    EXPECT_EQ(list.item(1, 1)->pictureRects[0].right, 50);
    EXPECT_EQ(list.setPictureRect(1, 1, 2, {.x = 1}), 0);
    list.setItem(1, {.item = 2, .thirdText = std::string("3 秒")});
    EXPECT_EQ(list.itemRightText(1, 2), "3 秒");
    EXPECT_EQ(list.itemRightText(1, 3), "");
    // Scrolling an item into view needs an item.
    EXPECT_EQ(list.scrollToItem(1, 0), 0);
    EXPECT_EQ(list.scrollToItem(1, 2), 1);
}

TEST_F(GroupListClicksTest, ACopyIsIndependentAndSharesNoWindow) {
    list.insertColumn(60);
    list.addButton(2, 1, {.item = 1, .text = "cell", .redraw = 0});
    list.setItem(1, {.item = 1, .text = "cell text", .part = 2});
    std::unique_ptr<GroupListElement> twin = list.copy();
    ASSERT_EQ(twin->getGroupCount(), 2);
    EXPECT_EQ(twin->getItemCount(1), 2);
    EXPECT_EQ(twin->getText(1, 1, 2), "cell text");
    EXPECT_EQ(twin->buttonContent(2, 1, 1, 1), "cell");
    EXPECT_EQ(twin->state().clickHandler, click.handle);
    EXPECT_EQ(twin->getColumnCount(), 2);
    // Changing the copy leaves the source alone, and the other way round.
    twin->groupCaption(1, std::string("copy"));
    twin->itemRecord(1, 1)->buttonRects[0] = {1, 2, 3, 4};
    list.setItem(1, {.item = 2, .text = std::string("source")});
    EXPECT_EQ(list.groupCaption(1), "one");
    EXPECT_NE(list.item(1, 1)->buttonRects[0], (Rect{1, 2, 3, 4}));
    EXPECT_EQ(twin->getText(1, 2), "b");
    // The copy's tooltip and bar are its own: destroying it leaves the source's tip.
    EXPECT_FALSE(IsWindow(twin->tooltip().getWindow()));
    const Hwnd tip = list.tooltip().getWindow();
    twin->destroy();
    twin.reset();
    EXPECT_TRUE(IsWindow(tip));
    EXPECT_EQ(list.getGroupCount(), 2);
    list.destroy();
    EXPECT_EQ(list.getGroupCount(), 0);
    EXPECT_FALSE(IsWindow(tip));
}

}  // namespace
}  // namespace sonivex::testing
