// Windows and elements bound to tab pages: shown, hidden and fitted on every page change,
// nested tab controls following their page, the control's own hiding and showing, the
// page area, the window-destroy reset that leaves bound items alone, and the deep copy.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tab_scene.h"
#include "ui/core/WindowProperties.h"
#include "ui/support/TestElement.h"

namespace sonivex {
namespace {

using namespace platform;
using testing::TabScene;
using testing::TestElement;

// Binds plain windows and elements to pages of a tab control and checks, after page changes,
// resizing, hiding, destruction and copying, what is visible and where it stands. Pages are
// numbered from 1. A binding is kept per page as parallel lists of page number, target, kind and
// earlier visibility. Windows are checked through the system's own visibility and rectangle,
// elements through their record in the host. The control moves and hides bound items but does not
// own them, so they must outlive it.
class TabBindings : public TabScene {
protected:
    // Passing false leaves out WS_VISIBLE, so a test can tell that it was the binding that showed
    // the window.
    Hwnd child(bool visible = true) {
        return plainWindow({0, 0, 40, 30}, WS_CHILD | (visible ? WS_VISIBLE : 0), window);
    }
    // Both rectangles are read in screen coordinates and subtracted, which makes the result
    // comparable with the control's page area in the host.
    static Rect windowRectInHost(Hwnd w) {
        Rect r;
        GetWindowRect(w, &r);
        Rect host;
        GetWindowRect(GetParent(w), &host);
        return {r.left - host.left, r.top - host.top, r.right - host.left, r.bottom - host.top};
    }
    bool shown(int element) { return rec(element).shown == 1; }
    // Keeps just the targets. A page with nothing bound gives one 0, so the list still shows which
    // page each target belongs to.
    static std::vector<std::intptr_t> targetsOf(const TabControlElement& tab) {
        std::vector<int> pages;
        std::vector<std::intptr_t> targets;
        tab.getBindings(pages, targets);
        return targets;
    }
};

// Binding to page 3 of a control with one page adds pages 2 and 3 with empty titles. Each new page
// gets a binding entry, empty except for the one asked for.
TEST_F(TabBindings, ABuiltControlHasNoPagesAndBindingBeyondThePagesAddsThem) {
    TabControlElement tab;
    EXPECT_EQ(tab.pageCount(), 0);
    EXPECT_TRUE(tab.fields().bindings.empty());
    make(tab, {"A"});
    const Hwnd w = child();
    ASSERT_EQ(tab.bindWindow(3, w.raw(), 1), 1);
    ASSERT_EQ(tab.pageCount(), 3);
    EXPECT_EQ(tab.getPageTitle(2), "");
    EXPECT_EQ(tab.getPageTitle(3), "");
    ASSERT_EQ(tab.fields().bindings.size(), 3u);
    EXPECT_EQ(tab.fields().bindings[0], PageBinding{});
    EXPECT_EQ(tab.fields().bindings[1], PageBinding{});
    const PageBinding& third = tab.fields().bindings[2];
    EXPECT_EQ(third.pageNumbers, std::vector<int>{3});
    EXPECT_EQ(third.targets, std::vector<std::intptr_t>{w.raw()});
    EXPECT_EQ(third.targetIsWindow, std::vector<int>{1});
    // The child was created visible, and the binding records that state.
    EXPECT_EQ(third.wasVisible, std::vector<int>{1});
    std::vector<int> pages;
    std::vector<std::intptr_t> targets;
    tab.getBindings(pages, targets);
    EXPECT_EQ(pages, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(targets, (std::vector<std::intptr_t>{0, 0, w.raw()}));
    // The bound window itself carries a mark, a window property that holds its own handle.
    EXPECT_EQ(GetProp(w, prop::xzj_bdck), w.raw());
}

// A target or page that is not valid must be refused before any page is added. The rows for pages
// 5 and 4 would otherwise leave empty pages behind, and the count would not stay at 2.
TEST_F(TabBindings, ARefusedBindingChangesNothing) {
    TabControlElement tab;
    make(tab, {"A", "B"});
    // A handle that was real and is now dead, not an invented number.
    const Hwnd gone = child();
    DestroyWindow(gone);
    struct Row {
        const char* name;
        int page;
        std::intptr_t target;
        int isWindow;
    };
    const Row rows[] = {
        {"a dead window beyond the pages", 5, gone.raw(), 1},
        {"an element index beyond the host's", 4, 99, 0},
        {"element index 0", 1, 0, 0},
        {"page 0", 0, child().raw(), 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(tab.bindWindow(row.page, row.target, row.isWindow), 0);
        EXPECT_EQ(tab.pageCount(), 2);
        EXPECT_EQ(targetsOf(tab), (std::vector<std::intptr_t>{0, 0}));
    }
}

TEST_F(TabBindings, ItemsAreShownHiddenAndFittedOnEveryPageChange) {
    TabControlElement tab;
    make(tab, {"A", "B", "C"});
    const Hwnd onA = child();
    TestElement onB;
    const int b = onB.create(window, 0, {5, 5, 50, 40});
    const Hwnd onC = child();
    // The third argument tells a window from an element index, and the fourth asks for the item to
    // be fitted to the page area. The window on page 3 is bound without fitting.
    ASSERT_EQ(tab.bindWindow(1, onA.raw(), 1, 1), 1);
    ASSERT_EQ(tab.bindWindow(2, b, 0, 1), 1);
    ASSERT_EQ(tab.bindWindow(3, onC.raw(), 1), 1);
    // A window on the current page is fitted at once: the page area less the frame.
    EXPECT_EQ(windowRectInHost(onA), tab.pageAreaInHost());
    // The control stands at (10, 10) and its page area begins at (1, 31), measuring 298 by 228. In
    // the host that is 11, 41 to 309, 269, and one pixel of frame on each side leaves 12, 42 to
    // 308, 268.
    EXPECT_EQ(tab.pageAreaInHost(), (Rect{12, 42, 308, 268}));
    EXPECT_FALSE(shown(b)) << "bound to a page that is not current";
    EXPECT_EQ(rec(b).rect, (Rect{5, 5, 50, 40})) << "an element is fitted when its page is shown";

    struct Step {
        int page;
        bool a, b, c;
    };
    // The steps end on page 2 again, so the element is shown, hidden and shown a second time.
    const Step steps[] = {{2, false, true, false}, {3, false, false, true}, {1, true, false, false}, {2, false, true, false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.page);
        ASSERT_EQ(tab.selectPage(s.page), 1);
        // The comparison with 0 turns the system's integer answer into a bool that can be compared
        // with the table.
        EXPECT_EQ(IsWindowVisible(onA) != 0, s.a);
        EXPECT_EQ(shown(b), s.b);
        EXPECT_EQ(IsWindowVisible(onC) != 0, s.c);
    }
    // The element sits on the host beside the control: fitted in host coordinates to the
    // control's page area (1, 31, 298, 228).
    EXPECT_EQ(rec(b).rect, (Rect{11, 41, 309, 269}));
}

// The new size is set without a page change, so the setters themselves must fit the items again.
// At 200 by 150 the area is 198 by 118, which puts the element at 11, 41 to 209, 159 and the
// window one pixel further in.
TEST_F(TabBindings, FittedItemsFollowTheControlsSize) {
    TabControlElement tab;
    make(tab, {"A", "B"});
    const Hwnd w = child();
    TestElement e;
    const int fitted = e.create(window, 0, {5, 5, 20, 20});
    tab.bindWindow(2, w.raw(), 1, 1);
    tab.bindWindow(2, fitted, 0, 1);
    tab.selectPage(2);
    tab.width(200);
    tab.height(150);
    EXPECT_EQ(windowRectInHost(w), (Rect{12, 42, 208, 158}));
    EXPECT_EQ(rec(fitted).rect, (Rect{11, 41, 209, 159}));
}

TEST_F(TabBindings, AnElementTheApplicationHidStaysHiddenWithItsPage) {
    TabControlElement tab;
    make(tab, {"A", "B"});
    TestElement wanted, unwanted;
    const int w = wanted.create(window, 0, {5, 5, 20, 20});
    const int u = unwanted.create(window, 0, {5, 5, 20, 20});
    tab.bindWindow(2, w);
    tab.bindWindow(2, u);
    // Page 2 is not current, so both elements are already off screen. The control has to tell this
    // request apart from its own hiding when the page comes up.
    unwanted.visible(0);
    tab.selectPage(2);
    EXPECT_TRUE(shown(w));
    EXPECT_FALSE(shown(u));
}

// Both windows start hidden. The first is shown by being bound to the current page, while the
// second is bound after the control was hidden and must stay hidden.
TEST_F(TabBindings, AWindowOnTheCurrentPageIsShownOnlyWhileTheControlIsVisible) {
    TabControlElement tab;
    make(tab, {"A", "B"});
    const Hwnd first = child(false);
    tab.bindWindow(1, first.raw(), 1);
    EXPECT_TRUE(IsWindowVisible(first));
    tab.visible(0);
    const Hwnd second = child(false);
    tab.bindWindow(1, second.raw(), 1);
    EXPECT_FALSE(IsWindowVisible(second));
    EXPECT_FALSE(IsWindowVisible(first)) << "hidden with the control";
}

TEST_F(TabBindings, HidingAndShowingTheControlTakesItsCurrentPagesItemsAlong) {
    TabControlElement tab;
    make(tab, {"A", "B"});
    const Hwnd w = child();
    TestElement e, other;
    const int onA = e.create(window, 0, {5, 5, 20, 20});
    const int onB = other.create(window, 0, {5, 5, 20, 20});
    tab.bindWindow(1, w.raw(), 1);
    tab.bindWindow(1, onA);
    tab.bindWindow(2, onB);
    tab.visible(0);
    EXPECT_FALSE(IsWindowVisible(w));
    EXPECT_FALSE(shown(onA));
    tab.visible(1);
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_TRUE(shown(onA)) << "elements come back with the control, not only windows";
    // Showing the control again must not bring up the items of a page that is not current.
    EXPECT_FALSE(shown(onB));
}

// The inner control is an element bound to page 2 of the outer one and has bound items of its own.
// Hiding or showing it must reach the items of its current page, while those of its other page
// stay hidden.
TEST_F(TabBindings, ANestedTabControlFollowsItsPage) {
    TabControlElement outer, inner;
    make(outer, {"A", "B"});
    TabControlCreateArgs a = args(window);
    a.left = 20, a.top = 50, a.width = 200, a.height = 150;
    const int innerIndex = make(inner, {"X", "Y"}, a);
    const Hwnd onX = child();
    TestElement onY;
    const int y = onY.create(window, 0, {5, 5, 20, 20});
    inner.bindWindow(1, onX.raw(), 1);
    inner.bindWindow(2, y);
    ASSERT_TRUE(IsWindowVisible(onX));
    outer.bindWindow(2, innerIndex);
    EXPECT_FALSE(shown(innerIndex));
    EXPECT_FALSE(IsWindowVisible(onX)) << "the inner control's current page leaves with it";
    outer.selectPage(2);
    EXPECT_TRUE(shown(innerIndex));
    EXPECT_TRUE(IsWindowVisible(onX));
    EXPECT_FALSE(shown(y));
    // The inner page changes while it is visible. After the outer control leaves and comes back,
    // the item of inner page 2 must appear and not that of page 1.
    inner.selectPage(2);
    outer.selectPage(1);
    EXPECT_FALSE(shown(y));
    outer.selectPage(2);
    EXPECT_TRUE(shown(y));
    EXPECT_FALSE(IsWindowVisible(onX));
}

// The control remembers which page it last applied. Selecting page 2 already applied it, so a
// further call finds nothing to change and answers 0.
TEST_F(TabBindings, ApplyingTheSamePageTwiceDoesNothingTheSecondTime) {
    TabControlElement tab;
    make(tab, {"A", "B"});
    tab.bindWindow(2, child().raw(), 1);
    tab.selectPage(2);
    EXPECT_EQ(tab.applyCurrentPage(), 0);
    EXPECT_EQ(tab.fields().shownPage, 2);
}

// Areas are given as x, y, width and height in the control's own coordinates. The control is 300
// by 260, the strip takes 30 and the frame 1 on each side. With the strip on top that leaves 300 -
// 2 = 298 by 260 - 30 - 2 = 228; on the left, 268 by 258. At a width of 21 the area is one pixel
// smaller on each side, 21 - 4 = 17 wide.
TEST_F(TabBindings, ThePageAreaOnEverySide) {
    struct Row {
        const char* name;
        int orientation, stripHidden, width;
        RectF area;
    };
    const Row rows[] = {
        {"top", TAB_TOP, 0, 300, {1, 31, 298, 228}},
        {"left", TAB_LEFT, 0, 300, {31, 1, 268, 258}},
        {"bottom", TAB_BOTTOM, 0, 300, {1, 1, 298, 228}},
        {"right", TAB_RIGHT, 0, 300, {1, 1, 268, 258}},
        {"strip hidden", TAB_TOP, 1, 300, {1, 1, 298, 258}},
        // Too narrow: the area inside the frame, in the control's own coordinates.
        {"narrow", TAB_TOP, 0, 21, {2, 32, 17, 226}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TabControlElement tab;
        TabControlCreateArgs a = args(window);
        a.orientation = row.orientation, a.stripHidden = row.stripHidden, a.width = row.width;
        make(tab, {"A"}, a);
        EXPECT_EQ(tab.pageArea(), row.area);
    }
}

TEST_F(TabBindings, WindowDestroyForgetsPagesAndBindingsButLeavesBoundItemsAlone) {
    TabControlElement tab;
    const int index = make(tab, {"A", "B"});
    const Hwnd shownWindow = child(), hiddenWindow = child();
    TestElement e;
    const int onB = e.create(window, 0, {5, 5, 20, 20});
    tab.bindWindow(1, shownWindow.raw(), 1);
    tab.bindWindow(2, hiddenWindow.raw(), 1);
    tab.bindWindow(2, onB);
    // Binding has already sent the element events. Clearing them means that what is logged
    // afterwards comes from the destruction.
    e.clearLog();
    // The tip's handle is read now because it is needed for the check after the window is
    // destroyed.
    const Hwnd tip = tab.fields().tooltip.getWindow();
    send(tab, WM_DESTROY);
    EXPECT_FALSE(IsWindow(tip));
    EXPECT_EQ(tab.pageCount(), 0);
    EXPECT_TRUE(tab.fields().bindings.empty());
    EXPECT_FALSE(tab.fields().hostWindow);
    // The window on the current page stays visible and the one on page 2 stays hidden. The reset
    // drops the bindings without showing or hiding what they named.
    EXPECT_TRUE(IsWindowVisible(shownWindow));
    EXPECT_TRUE(IsWindow(hiddenWindow));
    EXPECT_FALSE(IsWindowVisible(hiddenWindow));
    EXPECT_TRUE(e.received.empty()) << "the bound element heard nothing";
    EXPECT_FALSE(shown(onB));
    EXPECT_EQ(rec(index).released, 1);

    // The same object can be created again after the reset. It starts afresh with one page, which
    // is current, and none of the old ones.
    EXPECT_GT(tab.create(args(window)), 0);
    EXPECT_EQ(tab.pageCount(), 1);
    EXPECT_EQ(tab.currentPage(), 1);
}

TEST_F(TabBindings, TheControlOwnsNoBoundWindow) {
    const Hwnd w = child();
    {
        TabControlElement tab;
        make(tab, {"A"});
        // The control is destroyed at the end of this block, while the window is still bound to
        // its page.
        tab.bindWindow(1, w.raw(), 1);
        // A window of no library host is wrapped by the page's own host.
        EXPECT_EQ(tab.page(1)->host.get().getHwnd(), w);
    }
    EXPECT_TRUE(IsWindow(w)) << "the control went, its bound window stays";
}

// The copy takes over titles and binding records but not the wrapped host window or the tip
// window, so destroying or changing it cannot reach those of the original.
TEST_F(TabBindings, ACopyIsIndependentButNamesTheSameBoundItems) {
    TabControlElement tab;
    make(tab, {"A", "B", "C"});
    const Hwnd w = child();
    tab.bindWindow(2, w.raw(), 1);
    const std::unique_ptr<TabControlElement> twin = tab.copy();
    ASSERT_EQ(twin->pageCount(), 3);
    EXPECT_EQ(titles(*twin), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(targetsOf(*twin), targetsOf(tab)) << "the same bound window";
    EXPECT_FALSE(twin->page(2)->host.get().getHwnd()) << "the copy's page wraps no window";
    EXPECT_FALSE(twin->fields().tooltip.getWindow()) << "nor does it share the tip window";
    EXPECT_TRUE(IsWindow(tab.fields().tooltip.getWindow()));

    // The copy gets a new title, a new binding and a new page in turn. Any list still shared
    // between the two would show one of these changes in the original below.
    twin->setPage(1, std::string("甲"), {}, 0);
    twin->bindWindow(3, child().raw(), 1);
    TabPageArgs d;
    d.title = "D";
    twin->addPage(d);
    EXPECT_EQ(titles(tab), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(targetsOf(tab), (std::vector<std::intptr_t>{0, w.raw(), 0}));
    // The original's page still wraps its window after the copy has been changed.
    EXPECT_EQ(tab.page(2)->host.get().getHwnd(), w);
}

}  // namespace
}  // namespace sonivex
