// The popup menu's window on the headless desktop: placement against the work area and
// the panel, submenus beside their items, hover, clicks, hot keys, closing on leave, the
// closing handler's veto, deactivation, and handlers that tear things down.
#include <gtest/gtest.h>

#include <memory>

#include "container_scene.h"

namespace sonivex {
namespace {

using namespace platform;
using testing::ContainerScene;
using testing::RecordingRoutine;

using Args = std::vector<std::intptr_t>;

// Drives popup menus on a simulated desktop through posted mouse and key input and then reads back
// window rectangles, visibility, the hot item and the recorded handler calls. Item numbers start
// at 1, and a handler gets the menu's window and the item number. A submenu is linked by its
// window, so it has to be created before the item that opens it is inserted. Input takes effect
// once the messages are pumped, which is why the checks follow a pump or a scene helper. The menus
// in a chain share one library-wide popupMenuShown value, which must be back at 0 when the chain
// is gone.
class PopupMenuWindow : public ContainerScene {
protected:
    // A root menu "a", opener, "c" whose second item opens `sub` ("x", "y"[, "z"]).
    void rootWithSubmenu(PopupMenuElement& root, PopupMenuElement& sub, int subItems = 2) {
        // The submenu is filled first because its window must exist when the root's second item
        // takes it below. The width of 120 is what the placement numbers of the submenu test rest
        // on.
        fill(sub, {"x", "y", "z"}, 120);
        while (sub.itemCount() > subItems) sub.deleteItem(sub.itemCount());
        // Deleting from the end leaves the numbers of the remaining items unchanged, so "x" stays
        // 1 and "y" stays 2.
        root.create(owner, 150);
        root.insertItem({.text = "a"});
        root.insertItem({.text = "opener", .submenu = sub.getWindow()});
        root.insertItem({.text = "c"});
    }
    // That chain shown with the submenu open, each menu's clicks recorded.
    void showChain(PopupMenuElement& root, PopupMenuElement& sub, RecordingRoutine& rootClicks,
                   RecordingRoutine& subClicks) {
        // The submenu is left open by the last hover, not by a popup call of its own, so the chain
        // is in the state a user's mouse would produce.
        rootWithSubmenu(root, sub);
        root.setClickHandler(rootClicks.handle);
        sub.setClickHandler(subClicks.handle);
        show(root);
        hoverItem(root, 2);
    }
};

// ---- Placement --------------------------------------------------------------------------------

struct PlacementCase {
    // The name is printed with a failed check, since all rows run through the same loop.
    const char* name;
    // The part of the 1024 by 768 screen outside this rectangle is the panel.
    Rect workArea;
    int itemHeight;
    // The point handed to popup and the extra vertical offset; `expected` is the top left corner
    // of the window that results.
    int x, y, yOffset;
    Point expected;
};

// The menus are 150 wide, and three items of 22 with the border make them 76 high. At x 924 the
// right edge would be 1074, past 1024, so the menu opens at 924 - 150 = 774. At y 700 the bottom
// would be 776, so it opens at 700 - 76 = 624. At y 662 the bottom is exactly 738, the panel's
// edge, and the menu goes to 738 - 76 - 5 = 657.
TEST_F(PopupMenuWindow, PopupPlacesTheMenuAgainstTheWorkAreaAndThePanel) {
    const Rect bottomPanel{0, 0, 1024, 738}, topPanel{0, 30, 1024, 768};
    // An offset moves the menu away from the point in the direction it opens. Downwards it is
    // added, 200 + 20 = 220. Upwards it is subtracted, 752 - 76 - 20 = 656. Under a top panel, 5 +
    // 20 = 25 would still lie in the panel, so the menu starts at its lower edge, 30.
    const PlacementCase cases[] = {
        {"at the point", bottomPanel, 22, 300, 200, 0, {300, 200}},
        {"100 from the right edge opens to the left", bottomPanel, 22, 924, 200, 0, {774, 200}},
        {"ending exactly on the right edge stays", bottomPanel, 22, 874, 200, 0, {874, 200}},
        {"near the bottom opens above", bottomPanel, 22, 300, 700, 0, {300, 624}},
        {"reaching the panel ends 5 above it", bottomPanel, 22, 300, 662, 0, {300, 657}},
        {"the y offset is added", bottomPanel, 22, 300, 200, 20, {300, 220}},
        {"a top at 0 or less takes the point", bottomPanel, 200, 300, 10, 0, {300, 10}},
        {"a panel at the top keeps the menu above the point", topPanel, 22, 300, 700, 0, {300, 624}},
        // At a tray: the offset keeps the menu off the icon, on the side the menu opens.
        {"at a tray along the bottom the offset lifts the menu off the icon", {0, 0, 1024, 768}, 22, 900, 752, 20,
         {750, 656}},
        {"at a tray in a panel along the top the menu stays below the panel", topPanel, 22, 300, 5, 20, {300, 30}},
    };
    for (const PlacementCase& c : cases) {
        // The work area has to be set before the popup call, because the position is worked out
        // against it.
        headless::setScreen({0, 0, 1024, 768}, c.workArea);
        PopupMenuElement menu;
        menu.create(owner, 150, c.itemHeight);
        for (int i = 0; i < 3; ++i) menu.insertItem({.text = "item"});
        // The third argument is the auto-close setting, left unset here so that the offset can be
        // given after it.
        menu.popup(c.x, c.y, {}, c.yOffset);
        pump();
        const Rect r = windowRect(menu.getWindow());
        // The extra parentheses keep the macro from splitting its arguments at the comma inside
        // the braces.
        EXPECT_EQ((Point{r.left, r.top}), c.expected) << c.name;
        EXPECT_TRUE(shown(menu)) << c.name;
    }
}

TEST_F(PopupMenuWindow, TheTaskbarHeightIsThePanelAlongTheBottom) {
    EXPECT_EQ(taskbarHeight(), 30);
    // Here the panel stands along the left edge, 40 wide. The work area reaches the bottom of the
    // screen, so no height is taken there and the answer is 0.
    headless::setScreen({0, 0, 1024, 768}, {40, 0, 1024, 768});
    EXPECT_EQ(taskbarHeight(), 0);
}

struct SubmenuCase {
    const char* name;
    // The number of submenu items sets the submenu's height, which decides whether it has room
    // below its opener.
    int rootX, rootY, subItems;
    Point expected;
};

// The root is 150 wide and the submenu 120, and the two overlap by 5. To the right that gives 300
// + 150 - 5 = 445, to the left 874 - 120 + 5 = 759. The first row puts the submenu 25 below the
// root's top; for a root at 650 that would be 675, and the taller submenu is raised by 50 to 625.
TEST_F(PopupMenuWindow, ASubmenuOpensBesideItsItemWhereItFits) {
    const SubmenuCase cases[] = {
        {"to the right, over the frame", 300, 200, 2, {445, 225}},
        {"to the left where the right has no room", 874, 200, 2, {759, 225}},
        {"raised to end the border below the item", 300, 650, 3, {445, 625}},
    };
    for (const SubmenuCase& c : cases) {
        PopupMenuElement root, sub;
        rootWithSubmenu(root, sub, c.subItems);
        // Auto-close is switched on for the root alone, so the submenu can have the value checked
        // below only from its parent.
        root.popup(c.rootX, c.rootY, 1);
        pump();
        hoverItem(root, 2);
        ASSERT_TRUE(shown(sub)) << c.name;
        const Rect r = windowRect(sub.getWindow());
        EXPECT_EQ((Point{r.left, r.top}), c.expected) << c.name;
        EXPECT_EQ(sub.autoClose(), 1) << "the submenu follows its parent's auto-close";
    }
}

// ---- Hover and clicks -------------------------------------------------------------------------

TEST_F(PopupMenuWindow, HoverMakesOneItemHotAndMovingOnHidesTheSubmenu) {
    PopupMenuElement root, sub;
    rootWithSubmenu(root, sub);
    show(root);
    EXPECT_EQ(uiLibrary().popupMenuShown, 1);
    hoverItem(root, 2);
    EXPECT_EQ(root.fields().hotItem, 2);
    EXPECT_EQ(root.hasMouseEntered(), 1);
    EXPECT_TRUE(shown(sub));
    // Item 3 has no submenu, so moving there has to close the one item 2 opened while the root
    // stays.
    hoverItem(root, 3);
    EXPECT_EQ(root.fields().hotItem, 3);
    EXPECT_FALSE(shown(sub));
    // Hiding a submenu must not clear the value while another menu of the chain is still on
    // screen.
    EXPECT_EQ(uiLibrary().popupMenuShown, 1) << "the root still shows";
}

TEST_F(PopupMenuWindow, ReleasingOnThePressedItemChoosesItAndClosesTheChain) {
    PopupMenuElement root, sub;
    // The routine answers 0 and takes two arguments, the window and the item number, so that a
    // recorded call can be compared as a whole.
    RecordingRoutine rootClicks(0, 2), subClicks(0, 2);
    showChain(root, sub, rootClicks, subClicks);
    hoverItem(sub, 2);
    clickAt(itemPoint(sub, 2));
    ASSERT_EQ(subClicks.calls.size(), 1u);
    EXPECT_EQ(subClicks.calls[0], (Args{sub.getWindow().raw(), 2}));
    // The choice is reported to the menu that holds the item and is not passed up to its parent.
    EXPECT_TRUE(rootClicks.calls.empty());
    EXPECT_FALSE(shown(sub));
    EXPECT_FALSE(shown(root));
    EXPECT_EQ(uiLibrary().popupMenuShown, 0);
}

TEST_F(PopupMenuWindow, ClicksThatChooseNothingLeaveTheMenuOpen) {
    PopupMenuElement menu;
    fill(menu, {"a", "b", "-"});
    menu.insertItem({.text = "off", .disabled = 1});
    RecordingRoutine clicks;
    menu.setClickHandler(clicks.handle);
    show(menu);

    // The press and the release are sent apart, with the pointer moved to another item in between.
    // A choice needs both on the same item.
    hoverItem(menu, 1);
    headless::mouseDown(itemPoint(menu, 1));
    pump();
    hoverItem(menu, 2);
    headless::mouseUp(itemPoint(menu, 2));
    pump();
    EXPECT_TRUE(clicks.calls.empty()) << "pressed on one item, released on another";

    // Item 3 is the "-" entry and item 4 the disabled one. Neither may call the handler or close
    // the menu.
    for (int index : {3, 4}) {
        hoverItem(menu, index);
        clickAt(itemPoint(menu, index));
        EXPECT_TRUE(clicks.calls.empty()) << "item " << index;
    }
    EXPECT_TRUE(shown(menu));
}

TEST_F(PopupMenuWindow, ClickingASubmenuOpenerOpensItsSubmenuAndChoosesNothing) {
    PopupMenuElement root, sub;
    rootWithSubmenu(root, sub);
    RecordingRoutine clicks;
    root.setClickHandler(clicks.handle);
    show(root);
    hoverItem(root, 2);
    // The window is hidden directly and not through the menu's own hide, so the root stays open
    // with the pointer still over the opener.
    ShowWindow(sub.getWindow(), SW_HIDE);  // as after a hover elsewhere that closed it
    pump();
    clickAt(itemPoint(root, 2));
    EXPECT_TRUE(clicks.calls.empty());
    EXPECT_TRUE(shown(root));
    EXPECT_TRUE(shown(sub)) << "the click opens the submenu";
}

// However the last showing ended, the opener's submenu opens again when the mouse comes to
// it: after an item of the submenu was picked, after Esc, after the program closed it.
TEST_F(PopupMenuWindow, ASubmenuOpensAgainHoweverTheMenuLastClosed) {
    // Longer than the usual double-click time of 500 ms, so that clicks at the same spot in
    // successive showings do not join into one double click.
    constexpr int kPastDoubleClickMs = 600;
    struct Case {
        const char* name;
        // The menus come in as parameters because each case builds a new pair; an action uses just
        // the one it needs.
        std::function<void(PopupMenuElement& root, PopupMenuElement& sub)> close;
    } cases[] = {
        {"an item of the submenu picked", [this](PopupMenuElement&, PopupMenuElement& sub) {
             hoverItem(sub, 1);
             clickAt(itemPoint(sub, 1));
         }},
        {"Esc", [this](PopupMenuElement&, PopupMenuElement&) {
             headless::pressKey(VK_ESCAPE);
             pump();
         }},
        {"closed by the program", [this](PopupMenuElement& root, PopupMenuElement&) {
             root.hide(1);
             pump();
         }},
    };
    for (const Case& c : cases) {
        PopupMenuElement root, sub;
        RecordingRoutine rootClicks(0, 2), subClicks(0, 2);
        showChain(root, sub, rootClicks, subClicks);
        ASSERT_TRUE(shown(sub)) << c.name;
        c.close(root, sub);
        settle(kPastDoubleClickMs);
        ASSERT_FALSE(shown(root)) << c.name;
        ASSERT_FALSE(shown(sub)) << c.name;
        // The same pair is shown twice, so anything left over from the first showing would keep
        // the submenu shut in the second.
        for (int time = 1; time <= 2; ++time) {
            show(root);
            // A leftover hot item 2 would make the coming hover look like no change, and the
            // submenu might not open.
            EXPECT_EQ(root.fields().hotItem, 0) << c.name << ": nothing is hot before the mouse comes";
            hoverItem(root, 2);
            EXPECT_TRUE(shown(sub)) << c.name << ", showing " << time;
            hoverItem(sub, 2);
            clickAt(itemPoint(sub, 2));
            settle(kPastDoubleClickMs);  // the next click there is a click of its own
        }
        // Each of the two showings picks an item once. The case that closes by picking has one
        // more click from before the loop, and the comparison adds it as 1, which makes 3.
        EXPECT_EQ(subClicks.calls.size(), 2u + (std::string(c.name) == "an item of the submenu picked")) << c.name;
    }
}

// The two menus name each other as submenu, so the links form a ring. Closing must end although
// following the links from menu to menu would not.
TEST_F(PopupMenuWindow, MenusThatOpenEachOtherStillClose) {
    PopupMenuElement first, second;
    fill(first, {"a"});
    fill(second, {"b"});
    // Both menus are filled before this point, since each insertion needs the other menu's window.
    first.insertItem({.text = "to second", .submenu = second.getWindow()});
    second.insertItem({.text = "to first", .submenu = first.getWindow()});
    show(first);
    hoverItem(first, 2);
    ASSERT_TRUE(shown(second));
    first.hide(1);
    pump();
    EXPECT_FALSE(shown(first));
    EXPECT_FALSE(shown(second));
}

// ---- Hot keys ----------------------------------------------------------------------------------

struct HotKeyCase {
    const char* name;
    std::vector<int> held;
    int key;
    int chosen;  // 0: nothing happens
};

// Held modifiers are read as one value. Ctrl with Shift counts as Ctrl, Shift with Alt counts as
// Alt, and Ctrl with Alt matches no item here. So Ctrl, Shift and S choose nothing, because the
// item wants Shift and the keys read as Ctrl.
TEST_F(PopupMenuWindow, HotKeysChooseTheirItemWithTheirModifier) {
    const HotKeyCase cases[] = {
        {"plain key", {}, 'O', 1},
        {"lower-case hot key by its letter key", {}, 'P', 2},
        {"F1 is no letter", {}, 0x70, 0},
        {"Ctrl item with Ctrl", {VK_CONTROL}, 'C', 3},
        {"Ctrl item with Ctrl and Shift, which read as Ctrl", {VK_CONTROL, VK_SHIFT}, 'C', 3},
        {"Ctrl item with Ctrl and Alt", {VK_CONTROL, VK_MENU}, 'C', 0},
        {"Ctrl item without Ctrl", {}, 'C', 0},
        {"Shift item with Shift", {VK_SHIFT}, 'S', 4},
        {"Shift item with Ctrl", {VK_CONTROL}, 'S', 0},
        {"Alt item with Alt", {VK_MENU}, 'A', 5},
        {"Alt item with Shift and Alt, which read as Alt", {VK_SHIFT, VK_MENU}, 'A', 5},
        {"Shift item with Ctrl and Shift", {VK_CONTROL, VK_SHIFT}, 'S', 0},
        {"disabled item", {}, 'D', 0},
        {"hidden item", {}, 'H', 0},
    };
    for (const HotKeyCase& c : cases) {
        PopupMenuElement menu;
        menu.create(owner);
        menu.insertItem({.text = "&Open"});
        // The code of a small "p" is 0x70, which is also the key code of F1. Comparing the raw
        // values would let F1 choose this item and the P key, 0x50, miss it.
        menu.insertItem({.text = "&p lower"});
        menu.insertItem({.text = "&Ctrl", .hotKeyModifier = kHotKeyCtrl});
        menu.insertItem({.text = "&Shift", .hotKeyModifier = kHotKeyShift});
        menu.insertItem({.text = "&Alt", .hotKeyModifier = kHotKeyAlt});
        // The disabled and the hidden item come last, so the numbers 1 to 5 in the table follow
        // the order of insertion.
        menu.insertItem({.text = "&Disabled", .disabled = 1});
        menu.insertItem({.text = "&Hidden", .hidden = 1});
        RecordingRoutine clicks(0, 2);
        menu.setClickHandler(clicks.handle);
        show(menu);
        for (int vk : c.held) headless::keyDown(vk);
        headless::keyDown(c.key);
        headless::keyUp(c.key);
        // The modifiers are released after the key, and before the next case, which would
        // otherwise start with them held.
        for (int vk : c.held) headless::keyUp(vk);
        pump();
        if (c.chosen == 0) {
            EXPECT_TRUE(clicks.calls.empty()) << c.name;
            EXPECT_TRUE(shown(menu)) << c.name;
        } else {
            EXPECT_EQ(clicks.calls, (std::vector<Args>{{menu.getWindow().raw(), c.chosen}})) << c.name;
            EXPECT_FALSE(shown(menu)) << c.name;
        }
        // Where no item was chosen the menu is still open and must be gone before the next case
        // shows its own. For the other cases this is a second close of a menu already hidden.
        menu.hide(1);
        pump();
    }
}

// The missing handler must not stop the closing that follows a choice.
TEST_F(PopupMenuWindow, AHotKeyWithoutAClickHandlerOnlyCloses) {
    PopupMenuElement menu;
    fill(menu, {"&Open"});
    show(menu);
    headless::pressKey('O');
    pump();
    EXPECT_FALSE(shown(menu));
}

// The key is pressed with the submenu open, and one press has to end the whole chain, not just its
// innermost menu.
TEST_F(PopupMenuWindow, EscClosesTheMenuWithItsParentsAndChoosesNothing) {
    PopupMenuElement root, sub;
    RecordingRoutine rootClicks(0, 2), subClicks(0, 2);
    showChain(root, sub, rootClicks, subClicks);
    ASSERT_TRUE(shown(sub));
    headless::pressKey(VK_ESCAPE);
    pump();
    EXPECT_FALSE(shown(sub));
    EXPECT_FALSE(shown(root));
    EXPECT_TRUE(rootClicks.calls.empty());
    EXPECT_TRUE(subClicks.calls.empty());
}

// ---- Closing -----------------------------------------------------------------------------------

TEST_F(PopupMenuWindow, LeavingAfterEnteringClosesOnlyWithAutoClose) {
    for (int autoClose : {0, 1}) {
        PopupMenuElement menu;
        fill(menu, {"a", "b"});
        menu.popup(300, 200, autoClose);
        pump();
        // The pointer has to enter first, since it is leaving after entering that closes the menu.
        hoverItem(menu, 1);
        hoverAt({150, 150});  // over the owner
        EXPECT_EQ(shown(menu), autoClose == 0) << "auto-close " << autoClose;
        EXPECT_EQ(menu.fields().hotItem, 0);
        EXPECT_EQ(menu.hasMouseEntered(), 0);
        // The surface must be gone exactly when the menu was hidden. With auto-close 0 the menu is
        // still on screen and keeps it.
        EXPECT_EQ(!menu.fields().memoryDc, autoClose == 1) << "a hidden menu keeps no surface";
    }
}

TEST_F(PopupMenuWindow, LeavingForAnOpenSubmenuKeepsBothUntilTheSubmenuIsLeft) {
    PopupMenuElement root, sub;
    rootWithSubmenu(root, sub);
    root.popup(300, 200, 1);
    pump();
    hoverItem(root, 2);
    // Moving onto the submenu takes the pointer off the root, which has auto-close on. The root
    // must not treat that as being left.
    hoverItem(sub, 1);
    EXPECT_TRUE(shown(root));
    EXPECT_TRUE(shown(sub));
    hoverAt({150, 150});
    EXPECT_FALSE(shown(sub));
    EXPECT_FALSE(shown(root));
    EXPECT_EQ(uiLibrary().popupMenuShown, 0);
}

// An answer of 1 leaves the menu visible but marked closed. In that state clicks still report
// choices, but the closing handler is not asked again. Showing the menu anew ends the state.
TEST_F(PopupMenuWindow, AClosingHandlerAnsweringOneKeepsTheClosedMenuOnScreen) {
    PopupMenuElement menu;
    fill(menu, {"a", "b"});
    RecordingRoutine clicks(0, 2), closing(1, 1);
    menu.setClickHandler(clicks.handle);
    menu.setClosingHandler(closing.handle);
    show(menu);
    hoverItem(menu, 1);
    // The time is taken before the click so that the wait between the choice and the closing
    // handler can be measured.
    const std::uint64_t pressed = clock_->nowMs();
    clickAt(itemPoint(menu, 1));
    ASSERT_EQ(closing.calls, (std::vector<Args>{{menu.getWindow().raw()}}));
    EXPECT_GE(clock_->nowMs() - pressed, 100u) << "the handler is asked after the delay";
    EXPECT_EQ(clicks.calls.size(), 1u);
    EXPECT_TRUE(shown(menu));
    EXPECT_EQ(menu.fields().closed, 1);

    clickAt(itemPoint(menu, 1));
    EXPECT_EQ(clicks.calls.size(), 2u) << "clicks still reach the handler";
    EXPECT_EQ(closing.calls.size(), 1u) << "a closed menu is not closed again";
    EXPECT_TRUE(shown(menu));

    // With the answer changed to 0 and the menu shown again, the next choice asks the handler a
    // second time and this time hides the menu.
    closing.result = 0;
    show(menu);
    clickAt(itemPoint(menu, 1));
    settle();
    EXPECT_EQ(closing.calls.size(), 2u);
    EXPECT_FALSE(shown(menu));
}

TEST_F(PopupMenuWindow, LosingTheActivationClosesTheMenu) {
    struct Case {
        const char* name;
        std::function<void()> deactivate;
    } cases[] = {
        {"a click on the owner", [this] { clickAt({150, 150}); }},
        {"another program", [this] {
             headless::switchToOtherProgram();
             pump();
         }},
    };
    for (const Case& c : cases) {
        PopupMenuElement menu;
        fill(menu, {"a"});
        show(menu);
        // Without this the cases would prove nothing, as a menu that never became active cannot
        // lose the activation.
        ASSERT_EQ(GetActiveWindow(), menu.getWindow()) << c.name << ": the shown menu takes the keys";
        c.deactivate();
        EXPECT_FALSE(shown(menu)) << c.name;
        EXPECT_EQ(uiLibrary().popupMenuShown, 0) << c.name;
    }
}

TEST_F(PopupMenuWindow, AClickHandlerThatDestroysTheOwnerLeavesNothingBehind) {
    PopupMenuElement menu;
    fill(menu, {"a"});
    // The handle is kept here because the element forgets its window once that is destroyed, as
    // checked below.
    const Hwnd w = menu.getWindow();
    menu.setMessageHook(routine([](const std::intptr_t*) {}), 1);
    // Destroying the owner takes the menu window it owns with it, while the menu is still in the
    // middle of handling the click.
    menu.setClickHandler(routine([this](const std::intptr_t*) { DestroyWindow(owner); }));
    show(menu);
    hoverItem(menu, 1);
    clickAt(itemPoint(menu, 1));
    EXPECT_FALSE(IsWindow(owner));
    EXPECT_FALSE(IsWindow(w));
    EXPECT_FALSE(menu.getWindow());
    EXPECT_EQ(menu.fields().hostIndex, 0);
    EXPECT_EQ(uiLibrary().popupMenuShown, 0);
    // Messages still queued for the destroyed windows are run now and must find nothing to act on.
    pump();
}

// The menu lives in a unique_ptr so that its own click handler can delete it. The code that called
// the handler must then not touch the element again.
TEST_F(PopupMenuWindow, AHandlerMayDeleteTheMenuItCameFrom) {
    auto menu = std::make_unique<PopupMenuElement>();
    fill(*menu, {"a"});
    const Hwnd w = menu->getWindow();
    menu->setClickHandler(routine([&menu](const std::intptr_t*) { menu.reset(); }));
    // With a closing handler set, the delayed closing step would have something to call if it
    // still ran for the deleted menu.
    menu->setClosingHandler(routine([](const std::intptr_t*) {}));
    show(*menu);
    hoverItem(*menu, 1);
    clickAt(itemPoint(*menu, 1));
    // Waits past the closing delay, so that a step left pending by the deleted menu would show up
    // here.
    settle();
    EXPECT_EQ(menu, nullptr);
    EXPECT_FALSE(IsWindow(w));
}

}  // namespace
}  // namespace sonivex
