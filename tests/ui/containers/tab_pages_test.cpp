// The tab control's creation and its pages: adding, removing, hiding, disabling and
// selecting, with the handlers in the order they run and their vetoes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tab_scene.h"

namespace sonivex {
namespace {

using namespace platform;
using testing::TabScene;
using Strings = std::vector<std::string>;

// Adds nothing to TabScene: the host window, the shared handler log and the make, titles and
// selectedPages helpers come from there. The tests drive a control through its public calls and
// then compare titles, selected flags and binding records, since these are separate pieces of
// state that must stay in step whenever pages are renumbered.
class TabPages : public TabScene {};

TEST_F(TabPages, CreateGivesOnePageAndTheDefaults) {
    TabControlElement tab;
    TabControlCreateArgs a;
    a.host = window;
    // Only the host is given, so the size, strip and font values checked below are what create
    // uses when the caller says nothing.
    const int index = tab.create(a);
    ASSERT_GT(index, 0);
    EXPECT_EQ(tab.width(), 300);
    EXPECT_EQ(tab.height(), 260);
    EXPECT_EQ(tab.pageCount(), 1);
    EXPECT_EQ(tab.currentPage(), 1);
    EXPECT_EQ(tab.getPageTitle(1), "");
    // The current page number and the per-page selected flag are stored apart, so both are
    // checked.
    EXPECT_EQ(selectedPages(tab), std::vector<int>{1});
    EXPECT_EQ(rec(index).classCode, CLASS_TAB_CONTROL);
    const TabControlFields& f = tab.fields();
    EXPECT_EQ(f.tabWidth, 60);
    EXPECT_EQ(f.tabHeight, 30);
    EXPECT_EQ(f.tabSpacing, 2);
    EXPECT_EQ(f.glossFlags, 7);
    EXPECT_EQ(f.textTrimming, 3);
    EXPECT_EQ(f.stripHidden, 0);
    EXPECT_EQ(tab.page(1)->fontName, "宋体");
    EXPECT_EQ(tab.page(1)->normalAlpha, 30);
    EXPECT_TRUE(IsWindow(f.tooltip.getWindow()));
    EXPECT_EQ(f.tooltip.getToolCount(), 1);

    // Created already: the index again, nothing changed.
    TabControlCreateArgs other = a;
    // 90 differs from the 60 already in use, so a second create that applied its arguments would
    // show in the tab width.
    other.tabWidth = 90;
    EXPECT_EQ(tab.create(other), index);
    EXPECT_EQ(tab.fields().tabWidth, 60);
}

TEST_F(TabPages, AStripOfHeightZeroIsHiddenWhateverTheArgumentSays) {
    TabControlElement tab;
    TabControlCreateArgs a = args(window);
    // The two arguments contradict each other on purpose: no height, yet the strip is asked to be
    // shown. The height wins.
    a.tabHeight = 0;
    a.stripHidden = 0;
    tab.create(a);
    EXPECT_EQ(tab.fields().stripHidden, 1);
}

// Page numbers start at 1, so on a two-page control 0 and 3 are the nearest misses. The flag
// queries answer -1 because 0 already means "not hidden" or "not disabled"; the setters answer 0,
// and the text and rectangle getters an empty value.
TEST_F(TabPages, OutOfRangePagesAnswerMinusOneOrNothing) {
    TabControlElement tab;
    make(tab, {"A", "B"});
    EXPECT_EQ(tab.isPageHidden(0), -1);
    EXPECT_EQ(tab.isPageDisabled(3), -1);
    EXPECT_EQ(tab.getPageTitle(0), "");
    EXPECT_EQ(tab.setPage(3, std::string("X")), 0);
    EXPECT_EQ(tab.setPageOptions(5, {}), 0);
    EXPECT_EQ(tab.pageTag(0, std::string("t")), "");
    EXPECT_EQ(tab.getTabRect(9), Rect{});
    // The refused setPage above must not have renamed or added a page.
    EXPECT_EQ(titles(tab), (Strings{"A", "B"}));
}

TEST_F(TabPages, SetPageValuesWithOnlyTheNormalAlphaChangesThatOnEveryPage) {
    TabControlElement tab;
    make(tab, {"A", "B", "C"});
    TabPageColours c;
    // The other colour fields stay unset, and an unset field leaves the page's value alone. The
    // empty page number passed below means every page, so 99 must reach pages 1 to 3 while the hot
    // and selected alphas keep their 30.
    c.normalAlpha = 99;
    EXPECT_EQ(tab.setPageValues({}, c), 1);
    for (int n = 1; n <= 3; ++n) {
        const TabPage& p = *tab.page(n);
        EXPECT_EQ(p.normalAlpha, 99);
        EXPECT_EQ(p.hotAlpha, 30);
        EXPECT_EQ(p.selectedAlpha, 30);
        EXPECT_EQ(p.normalColour, ColorRef(0xFFFFFF));
    }
}

TEST_F(TabPages, AddPageTakesAPositionOrAppends) {
    struct Row {
        const char* name;
        std::optional<int> position;
        int result;
        Strings order;
    };
    // Each row starts from pages A and B. The valid positions are therefore 1 to 3, where 3 is
    // count + 1 and the same as appending; 0 and 4 lie just outside. The result is the new page's
    // number, or 0 when refused.
    const Row rows[] = {
        {"no position appends", {}, 3, {"A", "B", "C"}},
        {"-1 appends", -1, 3, {"A", "B", "C"}},
        {"0 is refused", 0, 0, {"A", "B"}},
        {"count + 2 is refused", 4, 0, {"A", "B"}},
        {"count + 1 appends", 3, 3, {"A", "B", "C"}},
        {"1 goes first", 1, 1, {"C", "A", "B"}},
        {"2 goes between", 2, 2, {"A", "C", "B"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TabControlElement tab;
        make(tab, {"A", "B"});
        TabPageArgs c;
        c.title = "C";
        c.position = row.position;
        EXPECT_EQ(tab.addPage(c), row.result);
        EXPECT_EQ(titles(tab), row.order);
        // One binding record belongs to each page, so the record count must follow the page count,
        // also after a refused add.
        EXPECT_EQ(static_cast<int>(tab.fields().bindings.size()), tab.pageCount());
    }
}

TEST_F(TabPages, AnInsertedPageLeavesTheSamePageCurrentWithItsBindings) {
    TabControlElement tab;
    make(tab, {"A", "B"});
    const Hwnd onB = plainWindow({0, 0, 20, 20}, WS_CHILD | WS_VISIBLE, window);
    tab.bindWindow(2, onB.raw(), 1);
    // B has to be current before the insertion, otherwise the test could not tell whether the
    // current number moves with its page.
    ASSERT_EQ(tab.selectPage(2), 1);
    TabPageArgs c;
    c.title = "C";
    // Inserting at 1 gives the order C, A, B, so B goes from page 2 to page 3.
    c.position = 1;
    ASSERT_EQ(tab.addPage(c), 1);
    // B is page 3 now: still current, still selected, and its window still bound to it.
    EXPECT_EQ(tab.currentPage(), 3);
    EXPECT_EQ(tab.getPageTitle(tab.currentPage()), "B");
    EXPECT_EQ(selectedPages(tab), std::vector<int>{3});
    std::vector<int> pages;
    std::vector<std::intptr_t> targets;
    tab.getBindings(pages, targets);
    EXPECT_EQ(pages, (std::vector<int>{1, 2, 3}));
    // getBindings fills two parallel lists; a page without a bound window is listed with target 0.
    EXPECT_EQ(targets, (std::vector<std::intptr_t>{0, 0, onB.raw()}));
    // The records are indexed from 0 while the page numbers inside them start at 1, so B's record
    // is at index 2 and must say 3. A stale 2 here would tie the window to A.
    EXPECT_EQ(tab.fields().bindings[2].pageNumbers, std::vector<int>{3});
    // Leaving B and coming back shows its window again.
    tab.selectPage(2);
    EXPECT_FALSE(IsWindowVisible(onB));
    tab.selectPage(3);
    EXPECT_TRUE(IsWindowVisible(onB));
}

// One page operation on a control with pages A, B, C: its result, the current page's title
// afterwards and the handlers called, in order.
struct PageCase {
    const char* name;
    // Its own selections therefore leave no entries in the log.
    std::function<void(TabControlElement&)> before;  // runs before the handlers are set
    std::function<int(TabControlElement&)> action;
    int result;
    // Compared by title, not by number, because a removal renumbers: with C current, removing page
    // 1 turns its number from 3 to 2 while the page stays the same.
    std::string current;
    Strings handlers;
    bool refuseChanging = false;
    bool refuseRemoving = false;
};

TEST_F(TabPages, PageOperationsRunTheirHandlersInOrderAndHonourVetoes) {
    // Builds a preparation step for the table; the result of selectPage is dropped.
    auto select = [](int n) { return [n](TabControlElement& t) { t.selectPage(n); }; };
    // The changing handler gets the page being left, the changed handler the page entered.
    // Removing the current middle page logs neither, because C slides into number 2 and the
    // current number stays valid. Removing the current last page leaves no page 3, so the control
    // moves to page 2 and both run.
    const PageCase cases[] = {
        {"selecting another page", {}, [](auto& t) { return t.selectPage(2); }, 1, "B", {"changing 1", "changed 2"}},
        {"selecting the current page", {}, [](auto& t) { return t.selectPage(1); }, 1, "A", {}},
        {"currentPage with a page selects it", {}, [](auto& t) { return t.currentPage(3); }, 1, "C",
         {"changing 1", "changed 3"}},
        {"selecting a hidden page", [](auto& t) { t.setPageHidden(2); }, [](auto& t) { return t.selectPage(2); }, 0,
         "A", {}},
        {"selecting a disabled page", [](auto& t) { t.setPageDisabled(3); }, [](auto& t) { return t.selectPage(3); },
         0, "A", {}},
        {"selecting out of range", {}, [](auto& t) { return t.selectPage(4); }, 0, "A", {}},
        {"a changing veto", {}, [](auto& t) { return t.selectPage(2); }, 0, "A", {"changing 1"}, true},
        {"removing the current middle page", select(2), [](auto& t) { return t.removePage(2); }, 1, "C",
         {"removing 2"}},
        {"removing the current last page", select(3), [](auto& t) { return t.removePage(3); }, 1, "B",
         {"removing 3", "changing 3", "changed 2"}},
        {"removing a page that is not current", {}, [](auto& t) { return t.removePage(2); }, 1, "A", {"removing 2"}},
        {"removing an earlier page", select(3), [](auto& t) { return t.removePage(1); }, 1, "C", {"removing 1"}},
        {"a removing veto", {}, [](auto& t) { return t.removePage(2); }, 0, "A", {"removing 2"}, false, true},
        {"hiding the current page", {}, [](auto& t) { return t.setPageHidden(1); }, 1, "B",
         {"changing 1", "changed 2"}},
        {"disabling the current last page", select(3), [](auto& t) { return t.setPageDisabled(3); }, 1, "B",
         {"changing 3", "changed 2"}},
        {"hiding the current page when the others are disabled",
         [](auto& t) {
             // With B and C disabled no page is left to take over from A, so hiding A must fail
             // before a handler runs.
             t.setPageDisabled(2);
             t.setPageDisabled(3);
         },
         [](auto& t) { return t.setPageHidden(1); }, 0, "A", {}},
        {"disabling the current page without a replacement",
         [](auto& t) {
             // Hidden pages are no replacement either; this row pairs the other flag with the
             // other operation.
             t.setPageHidden(2);
             t.setPageHidden(3);
         },
         [](auto& t) { return t.setPageDisabled(1); }, 0, "A", {}},
        {"showing a hidden page again", [](auto& t) { t.setPageHidden(2); },
         [](auto& t) { return t.setPageHidden(2, 0); }, 1, "A", {}},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The log belongs to the fixture and would otherwise carry entries over from the previous
        // row.
        log.clear();
        TabControlElement tab;
        make(tab, {"A", "B", "C"});
        if (c.before) c.before(tab);
        // The handlers are set after the preparation and answer 1 to allow or 0 to veto. They hold
        // a reference to the row, which outlives this iteration's control.
        tab.setPageChangingHandler(handler("changing", [&c] { return c.refuseChanging ? 0 : 1; }));
        tab.setPageChangedHandler(handler("changed"));
        tab.setPageRemovingHandler(handler("removing", [&c] { return c.refuseRemoving ? 0 : 1; }));
        EXPECT_EQ(c.action(tab), c.result);
        EXPECT_EQ(tab.getPageTitle(tab.currentPage()), c.current);
        EXPECT_EQ(log, c.handlers);
        // Exactly the current page is selected, and it is selectable.
        EXPECT_EQ(selectedPages(tab), std::vector<int>{tab.currentPage()});
        EXPECT_EQ(tab.isPageHidden(tab.currentPage()), 0);
        EXPECT_EQ(tab.isPageDisabled(tab.currentPage()), 0);
    }
}

TEST_F(TabPages, RefusalsLeaveThePagesAsTheyWere) {
    TabControlElement single;
    make(single, {"A"});
    // A control keeps at least one page, and that page cannot be hidden.
    EXPECT_EQ(single.removePage(1), 0);
    EXPECT_EQ(single.setPageHidden(1), 0);
    EXPECT_EQ(single.pageCount(), 1);

    TabControlElement tab;
    make(tab, {"A", "B"});
    // With B disabled, A is the only page that can be selected, so hiding it is refused.
    tab.setPageDisabled(2);
    EXPECT_EQ(tab.setPageHidden(1), 0);
    EXPECT_EQ(tab.isPageHidden(1), 0) << "the flag set for the test is taken back";

    TabControlElement container;
    TabControlCreateArgs a = args(window);
    // A control without a visible strip refuses both flags, even though page 2 is not current and
    // page 1 would remain selectable.
    a.stripHidden = 1;
    make(container, {"A", "B"}, a);
    EXPECT_EQ(container.setPageHidden(2), 0);
    EXPECT_EQ(container.setPageDisabled(2), 0);
    EXPECT_EQ(container.isPageHidden(2), 0);
    EXPECT_EQ(container.isPageDisabled(2), 0);
}

TEST_F(TabPages, ARemovedPageTakesItsBindingRecordAndTheOthersKeepTheirs) {
    TabControlElement tab;
    make(tab, {"A", "B", "C"});
    const Hwnd onA = plainWindow({0, 0, 20, 20}, WS_CHILD | WS_VISIBLE, window);
    const Hwnd onC = plainWindow({0, 0, 20, 20}, WS_CHILD | WS_VISIBLE, window);
    tab.bindWindow(1, onA.raw(), 1);
    tab.bindWindow(3, onC.raw(), 1);
    // Removing the unbound middle page moves C's record from 3 to 2, while A's record keeps its
    // number.
    ASSERT_EQ(tab.removePage(2), 1);
    std::vector<int> pages;
    std::vector<std::intptr_t> targets;
    tab.getBindings(pages, targets);
    EXPECT_EQ(pages, (std::vector<int>{1, 2}));
    EXPECT_EQ(targets, (std::vector<std::intptr_t>{onA.raw(), onC.raw()}));
    // C's window comes with C, now page 2.
    EXPECT_EQ(tab.selectPage(2), 1);
    EXPECT_TRUE(IsWindowVisible(onC));
    EXPECT_FALSE(IsWindowVisible(onA));
}

TEST_F(TabPages, RemovingTheCurrentPageShowsTheReplacementsItemsAndHidesAllOfItsOwn) {
    TabControlElement tab;
    make(tab, {"A", "B", "C"});
    const Hwnd first = plainWindow({0, 0, 20, 20}, WS_CHILD | WS_VISIBLE, window);
    const Hwnd last = plainWindow({0, 0, 20, 20}, WS_CHILD | WS_VISIBLE, window);
    const Hwnd onC = plainWindow({0, 0, 20, 20}, WS_CHILD | WS_VISIBLE, window);
    // The order of these two calls matters: the window bound last is the one destroyed with the
    // page, the one bound first survives hidden.
    tab.bindWindow(2, first.raw(), 1);
    tab.bindWindow(2, last.raw(), 1);
    tab.bindWindow(3, onC.raw(), 1);
    tab.selectPage(2);
    ASSERT_TRUE(IsWindowVisible(first));
    ASSERT_FALSE(IsWindowVisible(onC));

    // C takes over number 2, so the current number does not change. The windows must still be
    // swapped, although this looks like no page change by number.
    ASSERT_EQ(tab.removePage(2), 1);
    EXPECT_EQ(tab.getPageTitle(tab.currentPage()), "C");
    EXPECT_TRUE(IsWindowVisible(onC)) << "the page that took the number shows its items";
    EXPECT_FALSE(IsWindow(last)) << "the page's last binding goes with it";
    EXPECT_TRUE(IsWindow(first));
    EXPECT_FALSE(IsWindowVisible(first)) << "its other items leave the screen";
}

TEST_F(TabPages, PageOptionsAndTagsGoToOnePageOrToAll) {
    TabControlElement tab;
    make(tab, {"A", "B"});
    TabPageFont bold;
    // Only style and size are set, so page 1 keeping style 0 shows that the number limits the
    // change to page 2.
    bold.fontStyle = 1;
    bold.fontSize = 14;
    EXPECT_EQ(tab.setPageOptions(2, bold), 1);
    EXPECT_EQ(tab.page(1)->fontStyle, 0);
    EXPECT_EQ(tab.page(2)->fontStyle, 1);
    TabPageFont red;
    red.textColour = ColorRef(0x0000FF);
    EXPECT_EQ(tab.setPageOptions({}, red), 1);
    EXPECT_EQ(tab.page(1)->textColour, ColorRef(0x0000FF));
    EXPECT_EQ(tab.page(2)->textColour, ColorRef(0x0000FF));
    // The size from the earlier call survives the colour change, as the second call left it unset.
    EXPECT_EQ(tab.page(2)->fontSize, 14);

    // With a text pageTag stores it and returns it; without one it only reads.
    EXPECT_EQ(tab.pageTag(2, std::string("第二页")), "第二页");
    EXPECT_EQ(tab.pageTag(2), "第二页");
    EXPECT_EQ(tab.setPage(1, std::string("甲"), std::string("icon")), 1);
    EXPECT_EQ(tab.getPageTitle(1), "甲");
    EXPECT_EQ(tab.page(1)->icon, "icon");
}

}  // namespace
}  // namespace sonivex
