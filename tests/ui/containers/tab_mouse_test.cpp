// The tab strip under the mouse and the tab control's message procedure: the hit test,
// the hot tab with its hover handler, the close buttons' looks, clicks that change or
// close pages (with the changing handler's veto), a press that ends when the mouse
// leaves, and the current page answered to child elements.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tab_scene.h"
#include "ui/core/HostTable.h"
#include "ui/draw/draw_fixtures.h"

namespace sonivex {
namespace {

using namespace platform;
using testing::TabScene;
using Strings = std::vector<std::string>;

// Sends mouse messages to a tab control and compares the hot page, current page, buffer pixels and
// handler calls with what each message should cause. Points are given relative to the control:
// send() takes them packed by at(), while hitTestTab takes host coordinates from host(). Handlers
// made by handler() write to the shared log, so its contents show both which of them ran and in
// what order. The helpers are public because the lambdas in the click table reach them through a
// TabMouse&, which protected access from a derived test class does not allow.
class TabMouse : public TabScene {
public:
    using TabScene::at;
    using TabScene::send;
    // Host client coordinates of an element point.
    Point host(const TabControlElement& tab, int x, int y) const {
        return {tab.getHostRect().left + x, tab.getHostRect().top + y};
    }
    void move(TabControlElement& tab, int x, int y) { send(tab, WM_MOUSEMOVE, at(tab, x, y)); }
    // Press and release go to the same point; a release alone changes nothing, as the click table
    // shows.
    void click(TabControlElement& tab, int x, int y) {
        send(tab, WM_LBUTTONDOWN, at(tab, x, y));
        send(tab, WM_LBUTTONUP, at(tab, x, y));
    }
};

TEST_F(TabMouse, TheHitTestTakesEdgesSkipsDisabledAndHiddenPagesAndFindsCloseButtons) {
    TabControlElement tab;
    TabControlCreateArgs a = args(window);
    // With no spacing neighbouring tabs share an edge: x = 60 belongs to both 1 and 2, which lets
    // the rows check that the earlier one wins.
    a.tabSpacing = 0;
    a.closeButtons = 1;
    make(tab, {"A", "B", "C", "D"}, a);
    tab.setPageDisabled(3);
    tab.setPageHidden(4);
    // Tabs: 1 (0, 0)-(60, 31), 2 (60, 0)-(120, 31), 3 disabled, 4 hidden: an empty
    // rectangle at (180, 0); close button of 1 at (44, 2)-(58, 16).
    struct Row {
        const char* name;
        int x, y, page, close;
    };
    // Edges count as inside, so (120, 31) still hits tab 2 and y = 32 is the first row below. For
    // the same reason the empty rectangle of page 4 would contain its own point (180, 0); hidden
    // pages have to be skipped explicitly.
    const Row rows[] = {
        {"inside the first", 10, 10, 1, 0},    {"the shared edge goes to the earlier", 60, 10, 1, 0},
        {"the second's right edge", 120, 31, 2, 0}, {"below the strip", 10, 32, 0, 0},
        {"on a disabled tab", 150, 10, 0, 0},   {"on a hidden page's point", 180, 0, 0, 0},
        {"on a close button", 50, 10, 1, 1},   {"on a close button's edge", 58, 16, 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Starts at a value no row expects, so a 0 proves that the hit test wrote it, even when it
        // found no tab.
        int close = -1;
        const Point p = host(tab, row.x, row.y);
        EXPECT_EQ(tab.hitTestTab(p.x, p.y, close), row.page);
        EXPECT_EQ(close, row.close);
    }
    tab.hideStrip(1);
    // With the strip hidden the hit test returns 0 without writing to its output, so a caller must
    // give the variable a value first.
    int untouched = 7;
    const Point p = host(tab, 10, 10);
    EXPECT_EQ(tab.hitTestTab(p.x, p.y, untouched), 0);
    EXPECT_EQ(untouched, 7);
}

TEST_F(TabMouse, TheHotTabFollowsTheMouseAndLeavingClearsIt) {
    TabControlElement tab;
    make(tab, {"A", "B"});
    tab.setTabHoverHandler(handler("hover"));
    move(tab, 90, 10);
    EXPECT_EQ(tab.hotPage(), 2);
    EXPECT_EQ(tab.page(2)->hot, 1);
    move(tab, 95, 12);  // the same tab: no second call
    // Sets hoverSeen, which the leave message has to clear again.
    send(tab, WM_MOUSEHOVER);
    EXPECT_EQ(tab.fields().hoverSeen, 1);
    send(tab, WM_MOUSELEAVE);
    EXPECT_EQ(tab.hotPage(), 0);
    EXPECT_EQ(tab.page(2)->hot, 0);
    EXPECT_EQ(tab.fields().hoverSeen, 0) << "the next move asks for hover reports again";
    // One call for each change of the hot tab, with 0 for none: the second move within tab 2 adds
    // no entry.
    EXPECT_EQ(log, (Strings{"hover 2", "hover 0"}));
}

TEST_F(TabMouse, TheCloseButtonShowsOnTheHotTabInItsNormalHotAndPressedLooks) {
    TabControlElement tab;
    TabControlCreateArgs a = args(window);
    a.closeButtons = 1;
    make(tab, {"A", "B"}, a);
    // Just the first two looks are replaced with plain red and green; the pressed look keeps its
    // built-in image, so below it can be tested only as not green.
    tab.setCloseButtons({}, fixtures::solidPng(14, 14, 0xFFFF0000), fixtures::solidPng(14, 14, 0xFF00FF00));
    tab.redraw();
    const Rect close = tab.page(2)->closeRect;
    auto look = [&] { return bufferPixel(tab, close.left + 7, close.top + 7); };
    // Taken while no tab is hot, as the reference for a tab without a close button.
    const std::uint32_t none = look();
    // y = 20 is below the button, which ends at 16, so the tab is hot but the button is not.
    move(tab, 70, 20);  // the body of tab 2
    EXPECT_EQ(look(), 0xFFFF0000u) << "normal";
    move(tab, close.left + 3, close.top + 3);
    EXPECT_EQ(look(), 0xFF00FF00u) << "hot";
    send(tab, WM_LBUTTONDOWN, at(tab, close.left + 3, close.top + 3));
    EXPECT_NE(look(), 0xFF00FF00u) << "pressed: the built-in third frame";
    // Leaving ends the press, so when the mouse comes back the button has its normal look, not the
    // pressed one.
    send(tab, WM_MOUSELEAVE);
    move(tab, 70, 20);
    EXPECT_EQ(look(), 0xFFFF0000u);
    move(tab, 10, 20);
    EXPECT_EQ(look(), none) << "only the hot tab has one";
}

TEST_F(TabMouse, CloseButtonsWithoutImagesDrawNothing) {
    TabControlElement plain, armed;
    make(plain, {"A", "B"});
    make(armed, {"A", "B"});
    armed.setCloseButtons(1);  // the built-in images are loaded only by create
    plain.redraw();
    armed.redraw();
    // The same move on both controls makes tab 2 hot in each, so the close button setting is the
    // one difference that could show in the compared pixels.
    move(plain, 70, 20);
    move(armed, 70, 20);
    const Rect close = armed.page(2)->closeRect;
    for (int y = close.top; y < close.bottom; ++y)
        for (int x = close.left; x < close.right; ++x) ASSERT_EQ(bufferPixel(armed, x, y), bufferPixel(plain, x, y));
}

TEST_F(TabMouse, ClicksChangeOrClosePages) {
    struct Row {
        const char* name;
        std::function<void(TabMouse&, TabControlElement&)> mouse;
        bool refuse;
        Strings titles;
        std::string current;
        Strings handlers;
    };
    // With tabs of 60 and a spacing of 2, x = 10, 90 and 150 fall in tabs 1, 2 and 3, clear of
    // their close buttons (tab 2's is 106 to 120). Closing calls the close handler first, then the
    // removing one. Closing the current tab makes B current without a changing or changed call.
    const Row rows[] = {
        {"a click on another tab", [](auto& t, auto& tab) { t.click(tab, 90, 10); }, false, {"A", "B", "C"}, "B",
         {"changing 2", "changed 2"}},
        {"a click on the current tab", [](auto& t, auto& tab) { t.click(tab, 10, 10); }, false, {"A", "B", "C"}, "A",
         {}},
        {"a refused change", [](auto& t, auto& tab) { t.click(tab, 90, 10); }, true, {"A", "B", "C"}, "A",
         {"changing 2"}},
        {"a release without a press",
         [](auto& t, auto& tab) { t.send(tab, WM_LBUTTONUP, t.at(tab, 90, 10)); }, false, {"A", "B", "C"}, "A", {}},
        {"a press that left the control before its release",
         [](auto& t, auto& tab) {
             // Pressed on tab 2 and released on tab 3: the leave in between drops the press, so
             // neither tab is selected.
             t.send(tab, WM_LBUTTONDOWN, t.at(tab, 90, 10));
             t.send(tab, WM_MOUSELEAVE);
             t.send(tab, WM_LBUTTONUP, t.at(tab, 150, 10));
         },
         false, {"A", "B", "C"}, "A", {}},
        {"a click on another tab's close button",
         [](auto& t, auto& tab) { t.click(tab, tab.page(3)->closeRect.left + 5, 8); }, false, {"A", "B"}, "A",
         {"close 3 3", "removing 3"}},
        {"a click on the current tab's close button",
         [](auto& t, auto& tab) { t.click(tab, tab.page(1)->closeRect.left + 5, 8); }, false, {"B", "C"}, "B",
         {"close 1 1", "removing 1"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The log belongs to the fixture and would otherwise carry the previous row's calls over.
        log.clear();
        TabControlElement tab;
        TabControlCreateArgs a = args(window);
        a.closeButtons = 1;
        make(tab, {"A", "B", "C"}, a);
        // A result of 0 refuses the change; the changed handler must then stay silent.
        tab.setPageChangingHandler(handler("changing", [&row] { return row.refuse ? 0 : 1; }));
        tab.setPageChangedHandler(handler("changed"));
        tab.setPageRemovingHandler(handler("removing"));
        tab.setCloseButtons({}, {}, {}, handler("close", {}, 4));
        row.mouse(*this, tab);
        EXPECT_EQ(titles(tab), row.titles);
        // Compared by title because removal renumbers the pages: after tab 1 is closed the current
        // page is number 1 again, but it is B.
        EXPECT_EQ(tab.getPageTitle(tab.currentPage()), row.current);
        // Exactly one page may be marked selected, and it has to agree with currentPage().
        EXPECT_EQ(selectedPages(tab), std::vector<int>{tab.currentPage()});
        EXPECT_EQ(log, row.handlers);
    }
}

TEST_F(TabMouse, WithTheStripHiddenTheMouseDoesNothing) {
    TabControlElement tab;
    TabControlCreateArgs a = args(window);
    a.stripHidden = 1;
    make(tab, {"A", "B"}, a);
    tab.setTabHoverHandler(handler("hover"));
    // The point would be in tab 2 if the strip were shown.
    move(tab, 90, 10);
    click(tab, 90, 10);
    EXPECT_EQ(tab.hotPage(), 0);
    EXPECT_EQ(tab.currentPage(), 1);
    EXPECT_TRUE(log.empty());
}

TEST_F(TabMouse, TheCurrentPageIsAnsweredAtOnce) {
    TabControlElement tab;
    make(tab, {"A", "B", "C"});
    tab.selectPage(3);
    // Installed after selectPage, so the log is still empty when the query is sent.
    tab.setMessageHook(handler("after", {}, 5), 1);
    EXPECT_EQ(send(tab, EVT_GET_TAB_PAGE), 3);
    EXPECT_TRUE(log.empty()) << "no after-phase hook, no common handling";
    // An ordinary message does reach the hook, which shows that the silence above comes from the
    // query and not from a hook that was never active.
    send(tab, WM_MOUSEHOVER);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(TabMouse, AFilterThatTakesTheDestroyKeepsThePages) {
    TabControlElement tab;
    const int index = make(tab, {"A", "B", "C"});
    auto& filters = hostRec().elementThunks[static_cast<std::size_t>(ElementThunk::Filter)];
    // Element indexes start at 1 and the filter list at 0. The control's own filter is kept so
    // that it can be put back.
    const Thunk own = filters[static_cast<std::size_t>(index - 1)];
    // a[1] is the message number; returning 1 for WM_DESTROY takes the message, and the rest pass
    // with 0.
    const std::intptr_t takeDestroy = RegisterCallable(
        [](const std::intptr_t* a, int) -> std::intptr_t { return a[1] == WM_DESTROY ? 1 : 0; }, 4);
    filters[static_cast<std::size_t>(index - 1)] = takeDestroy;
    send(tab, WM_DESTROY);
    // The control's clean-up must not have run: its pages and its host window are still in place.
    EXPECT_EQ(tab.pageCount(), 3);
    EXPECT_TRUE(tab.fields().hostWindow);
    // Put back before the callable is released, so that later messages, such as those when the
    // control goes away, reach its own filter again and not a released one.
    filters[static_cast<std::size_t>(index - 1)] = own;
    ReleaseCallable(takeDestroy);
}

}  // namespace
}  // namespace sonivex
