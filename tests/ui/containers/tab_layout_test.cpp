// The tab control's layout and painting: tab and close-button rectangles on the four sides,
// the content frame with its opening at the current tab, the tab header's fills, outlines,
// icon and close button, and a tab repainted alone touching nothing but itself and the
// content frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tab_scene.h"
#include "ui/support/HiddenHost.h"
#include "ui/window/HostAnimation.h"
#include "ui/draw/draw_fixtures.h"

namespace sonivex {
namespace {

using namespace platform;
using testing::TabScene;

// Builds tab controls on a host window, lets them lay themselves out and paint, then compares
// rectangles, buffer pixels, hook calls and running animations with fixed expectations. A pixel
// test sets its arguments, calls make(), causes a paint by redraw() or a state change, and reads
// the control's own buffer through bufferPixel. Two helpers work on that buffer: any() searches an
// area, and pixels() copies the whole of it for a before-and-after comparison. Colours go in as
// COLORREF and come out as ARGB, so 0x0000FF is read back as 0xFFFF0000.
class TabLayout : public TabScene {
protected:
    static std::uint32_t alphaOf(std::uint32_t argb) { return argb >> 24; }
    // Every premultiplied pixel of the buffer, row after row.
    static std::vector<std::uint32_t> pixels(TabControlElement& tab) {
        // Row order matters to callers: pixel (x, y) lands at y * width + x, the index the repaint
        // test computes again.
        std::vector<std::uint32_t> out;
        for (int y = 0; y < tab.height(); ++y)
            for (int x = 0; x < tab.width(); ++x) out.push_back(bufferPixel(tab, x, y));
        return out;
    }
    // True when some pixel of the area (edges included) passes the test.
    template <typename Test>
    static bool any(TabControlElement& tab, Rect area, Test test) {
        // Both far edges are read, so an area over the whole control must end at width - 1 and
        // height - 1.
        for (int y = area.top; y <= area.bottom; ++y)
            for (int x = area.left; x <= area.right; ++x)
                if (test(bufferPixel(tab, x, y))) return true;
        return false;
    }
};

TEST_F(TabLayout, TabsAndCloseButtonsOnEverySide) {
    struct Row {
        const char* name;
        int orientation, width, height, tabWidth, offset;
        std::vector<int> hidden;  // per page
        std::vector<Rect> tabs;
        Rect firstClose;
    };
    // Tabs of fixed width keep it while they fit: three of 60 with two spacings of 2 need 184 of
    // 300. Four need 246 of 200, so they share the strip instead: (200 - 3 * 2) / 4 = 48, rounded
    // down. Width 0 shares in the same way, (300 - 2 * 2) / 3 = 98, and the left strip shares its
    // height, (400 - 2) / 2 = 199. The close button is a 14-pixel square set 2 in from two edges
    // of its tab: with a right edge at 60 it spans 44 to 58.
    const Row rows[] = {
        {"three tabs of 60 along the top", TAB_TOP, 300, 260, 60, 0, {0, 0, 0},
         {{0, 0, 60, 31}, {62, 0, 122, 31}, {124, 0, 184, 31}}, {44, 2, 58, 16}},
        {"width 0 shares the strip", TAB_TOP, 300, 260, 0, 0, {0, 0, 0},
         {{0, 0, 98, 31}, {100, 0, 198, 31}, {200, 0, 298, 31}}, {82, 2, 96, 16}},
        {"too long for the strip", TAB_TOP, 200, 260, 60, 0, {0, 0, 0, 0},
         {{0, 0, 48, 31}, {50, 0, 98, 31}, {100, 0, 148, 31}, {150, 0, 198, 31}}, {32, 2, 46, 16}},
        {"a hidden page takes no room but a spacing", TAB_TOP, 300, 260, 60, 0, {0, 1, 0},
         {{0, 0, 60, 31}, {62, 0, 62, 0}, {64, 0, 124, 31}}, {44, 2, 58, 16}},
        {"the first tab offset", TAB_TOP, 300, 260, 60, 10, {0, 0}, {{10, 0, 70, 31}, {72, 0, 132, 31}},
         {54, 2, 68, 16}},
        {"bottom", TAB_BOTTOM, 300, 260, 60, 0, {0, 0}, {{0, 229, 60, 259}, {62, 229, 122, 259}}, {44, 243, 58, 257}},
        {"left shares its height", TAB_LEFT, 100, 400, 0, 0, {0, 0}, {{0, 0, 31, 199}, {0, 201, 31, 400}},
         {2, 2, 16, 16}},
        {"right", TAB_RIGHT, 300, 260, 60, 0, {0, 0}, {{269, 0, 299, 60}, {269, 62, 299, 122}}, {283, 44, 297, 58}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TabControlElement tab;
        TabControlCreateArgs a = args(window);
        a.orientation = row.orientation;
        a.width = row.width, a.height = row.height;
        a.tabWidth = row.tabWidth;
        a.firstTabOffset = row.offset;
        // One title for each entry of hidden, so the length of that list sets the page count.
        make(tab, std::vector<std::string>(row.hidden.size(), "页"), a);
        // Pages are hidden after creation, so the expected rectangles also depend on setPageHidden
        // laying the strip out again. In the hidden-page row, page 2 shrinks to the point (62, 0)
        // and page 3 starts one spacing later, at 64.
        for (std::size_t i = 0; i < row.hidden.size(); ++i) {
            if (row.hidden[i] != 0) tab.setPageHidden(static_cast<int>(i + 1));
        }
        for (std::size_t i = 0; i < row.tabs.size(); ++i) {
            EXPECT_EQ(tab.getTabRect(static_cast<int>(i + 1)), row.tabs[i]) << "tab " << i + 1;
        }
        EXPECT_EQ(tab.page(1)->closeRect, row.firstClose);
    }
}

TEST_F(TabLayout, AStripHiddenFromTheStartIsLaidOutWhenShown) {
    TabControlElement tab;
    TabControlCreateArgs a = args(window);
    a.stripHidden = 1;
    make(tab, {"A", "B"}, a);
    // With the strip hidden at creation no layout has run yet, so the rectangle is still all
    // zeros.
    EXPECT_EQ(tab.getTabRect(2), Rect{});
    tab.hideStrip(0);
    EXPECT_EQ(tab.getTabRect(2), (Rect{62, 0, 122, 31}));
    // A new tab size takes effect at once, without a redraw: tab 2 now starts at 80 + 2 = 82 and
    // ends at 162.
    EXPECT_EQ(tab.setTabSize(80), 80);
    EXPECT_EQ(tab.getTabRect(2), (Rect{82, 0, 162, 31}));
}

TEST_F(TabLayout, AHiddenStripDrawsOnlyTheFrameAndNothingWithoutIt) {
    for (const int framed : {0, 1}) {
        SCOPED_TRACE(framed);
        TabControlElement tab;
        TabControlCreateArgs a = args(window);
        a.stripHidden = 1;
        a.framed = framed;
        make(tab, {"A", "B"}, a);
        tab.redraw();
        // A pixel counts as drawn when its alpha is not zero; without strip and frame the whole
        // buffer has to stay transparent.
        const bool drawn = any(tab, {0, 0, tab.width() - 1, tab.height() - 1},
                               [](std::uint32_t p) { return alphaOf(p) != 0; });
        EXPECT_EQ(drawn, framed == 1);
        if (framed == 1) {
            EXPECT_NE(alphaOf(bufferPixel(tab, 0, 100)), 0u) << "the outer line";
            EXPECT_EQ(alphaOf(bufferPixel(tab, 100, 100)), 0u) << "nothing inside";
        }
    }
}

TEST_F(TabLayout, TheFrameIsOpenWhereTheCurrentTabJoinsTheContent) {
    TabControlElement tab;
    TabControlCreateArgs a = args(window);
    // Transparent bodies without gloss leave the frame's lines as what can show in the sampled
    // areas, so a filled tab can't be mistaken for a closed frame.
    a.selectedAlpha = 0, a.normalAlpha = 0, a.glossFlags = 0;
    make(tab, {"A", "B", "C"}, a);
    tab.redraw();
    auto seen = [](std::uint32_t p) { return alphaOf(p) != 0; };
    // The samples keep to the middle of a tab, away from its side lines: 20 to 40 lies in tab 1 (0
    // to 60), 80 to 100 in tab 2 (62 to 122). The strip's last tab ends at 184, so 200 to 220 is
    // beside it.
    EXPECT_FALSE(any(tab, {20, 30, 40, 31}, seen)) << "under the current tab";
    EXPECT_TRUE(any(tab, {80, 29, 100, 31}, seen)) << "under another tab";
    EXPECT_TRUE(any(tab, {200, 29, 220, 31}, seen)) << "beside the strip";

    // No redraw follows: selectPage has to repaint by itself, closing the frame under tab 1 and
    // opening it under tab 2.
    tab.selectPage(2);
    EXPECT_TRUE(any(tab, {20, 29, 40, 31}, seen));
    EXPECT_FALSE(any(tab, {80, 30, 100, 31}, seen));
}

TEST_F(TabLayout, TheContentIsFilledWithTheCurrentPagesColourWhenAsked) {
    TabControlElement tab;
    TabControlCreateArgs a = args(window);
    a.fillContent = 1;
    a.selectedColour = ColorRef(0x0000FF), a.selectedAlpha = 255;
    make(tab, {"A", "B"}, a);
    tab.redraw();
    // (150, 150) is well inside the content, away from strip and frame. Alpha 255 makes the pixel
    // exact, with no blending to allow for.
    EXPECT_EQ(bufferPixel(tab, 150, 150), 0xFFFF0000u);
}

TEST_F(TabLayout, TabBodiesAreFilledByStateAndGloss) {
    struct Row {
        const char* name;
        int glossFlags, fillNormalTabs;
        bool filled, flat;
    };
    // Bit 1 of the gloss flags acts on normal tabs; 4 alone leaves them flat. The last row's flat
    // value is not compared, since an unfilled body has no colour to judge.
    const Row rows[] = {
        {"no gloss fills flat", 0, 1, true, true},
        {"the normal gloss lightens the top", 1, 1, true, false},
        {"only the selected gloss leaves normal tabs flat", 4, 1, true, true},
        {"normal tabs unfilled", 7, 0, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TabControlElement tab;
        TabControlCreateArgs a = args(window);
        a.normalColour = ColorRef(0x0000FF), a.normalAlpha = 255;
        a.glossFlags = row.glossFlags, a.fillNormalTabs = row.fillNormalTabs;
        // Empty titles keep text out of the sampled column, x = 92, the middle of tab 2.
        make(tab, {"", ""}, a);
        tab.redraw();
        // Tab 2 is normal: its body spans (62, 0) to (122, 30).
        const std::uint32_t top = bufferPixel(tab, 92, 4), bottom = bufferPixel(tab, 92, 26);
        EXPECT_EQ(alphaOf(bottom) != 0, row.filled);
        if (!row.filled) continue;
        // Flatness is judged by comparing a pixel near the top with one near the bottom: a gloss
        // that lightens the top makes them differ. The exact colour is checked just for flat
        // fills.
        EXPECT_EQ(top == bottom, row.flat) << std::hex << top << " " << bottom;
        if (row.flat) {
            EXPECT_EQ(bottom, 0xFFFF0000u) << std::hex << bottom;
        }
    }
}

TEST_F(TabLayout, BottomAndRightTabsAreOutlinedInBlackWhateverTheBorderColour) {
    struct Row {
        int orientation;
        Rect edge;  // around the second tab's outline on the side away from the content
        bool green;
    };
    // Each strip follows the outer edge of tab 2 and stops 8 or more short of its corners (70 to
    // 110 of 62 to 122). With no fill and no title, the outline is what can colour it.
    const Row rows[] = {
        {TAB_TOP, {70, 0, 110, 1}, true},
        {TAB_LEFT, {0, 70, 1, 110}, true},
        {TAB_BOTTOM, {70, 257, 110, 259}, false},
        {TAB_RIGHT, {297, 70, 299, 110}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.orientation);
        TabControlElement tab;
        TabControlCreateArgs a = args(window);
        a.orientation = row.orientation;
        a.borderColour = ColorRef(0x00FF00);
        a.fillNormalTabs = 0;
        make(tab, {"", ""}, a);
        tab.redraw();
        // Green has to exceed blue by more than 8, which a black or grey pixel can't do, whatever
        // its alpha. The separate alpha test shows that an outline is there at all, so a missing
        // line does not pass for a black one.
        const bool green = any(tab, row.edge, [](std::uint32_t p) { return ((p >> 8) & 0xFF) > (p & 0xFF) + 8; });
        const bool outlined = any(tab, row.edge, [](std::uint32_t p) { return alphaOf(p) != 0; });
        EXPECT_TRUE(outlined);
        EXPECT_EQ(green, row.green);
    }
}

TEST_F(TabLayout, AnIconTallerThanTheTabIsSquaredOrLeftOut) {
    const std::string tall = fixtures::solidPng(20, 40, 0xFF0000FF);
    struct Row {
        const char* name;
        int tabWidth;
        bool drawn;
    };
    // The icon's side is 30 - 8 = 22. A tab 60 wide has room for it; one 20 wide does not, and the
    // icon is dropped rather than shrunk further.
    const Row rows[] = {{"squared to the tab height less 8", 60, true}, {"left out when not narrower", 20, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TabControlElement tab;
        TabControlCreateArgs a = args(window);
        a.tabWidth = row.tabWidth;
        a.selectedAlpha = 0, a.normalAlpha = 0;
        make(tab, {"", ""}, a);
        tab.setPage(2, {}, tall);
        tab.redraw();
        // Tab 2 (normal, framed) is 30 high: a 22 x 22 icon at (L + 3, (30 - 22) / 2).
        const int L = tab.getTabRect(2).left;
        auto blue = [](std::uint32_t p) { return p == 0xFF0000FFu; };
        EXPECT_EQ(any(tab, {L + 3, 4, L + 24, 25}, blue), row.drawn);
        if (row.drawn) {
            // This point tells a square from a scaled icon: 20 x 40 kept in proportion at height
            // 22 would be 11 wide and end near L + 13, well short of L + 22.
            EXPECT_TRUE(blue(bufferPixel(tab, L + 22, 23))) << "near the square's far corner";
            EXPECT_FALSE(any(tab, {L + 27, 4, L + 40, 25}, blue)) << "no wider than high";
            EXPECT_FALSE(any(tab, {L + 5, 27, L + 20, 29}, blue)) << "no taller than the tab allows";
        }
    }
}

TEST_F(TabLayout, ATabRepaintedAloneTouchesOnlyItselfAndTheContentFrame) {
    TabControlElement tab;
    make(tab, {"一", "二", "三"});
    tab.redraw();
    const std::vector<std::uint32_t> before = pixels(tab);
    // Titles changed without a repaint: a whole repaint would show them, a tab repaint must not.
    tab.setPage(1, std::string("改一"), {}, 0);
    tab.setPage(3, std::string("改三"), {}, 0);
    // Host coordinates, so the control's own position is added; 90 falls within tab 2 (62 to 122).
    // Becoming hot is what triggers the repaint of that tab alone.
    tab.onMouseMove(tab.getHostRect().left + 90, tab.getHostRect().top + 15);  // tab 2 becomes hot
    ASSERT_EQ(tab.hotPage(), 2);
    const std::vector<std::uint32_t> after = pixels(tab);

    const Rect two = tab.getTabRect(2);
    int changedInTab = 0;
    for (int y = 0; y < tab.height(); ++y) {
        for (int x = 0; x < tab.width(); ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * tab.width() + x;
            if (before[i] == after[i]) continue;
            // Two rows below the tab are allowed as well, because its outline meets the frame
            // there.
            const bool inTab = x >= two.left && x <= two.right && y >= two.top && y <= two.bottom + 2;
            // The content frame is drawn again too: its lines start at the strip's edge.
            const bool onFrame = y >= 29 && !(x > 2 && x < tab.width() - 3 && y > 32 && y < tab.height() - 3);
            if (inTab) {
                ++changedInTab;
            } else if (!onFrame) {
                // Stops at the first stray pixel; a whole repaint would otherwise report a failure
                // for each one. Pixel (30, 15) in tab 1, for example, is neither in the tab nor on
                // the frame and must stay as it was.
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") changed outside the hot tab";
                return;
            }
        }
    }
    // Without this the loop would also pass if the mouse move had painted nothing.
    EXPECT_GT(changedInTab, 0) << "the hot look";
    // A whole repaint now draws the new titles into tabs 1 and 3.
    tab.redraw();
    // Shows that the new titles were waiting to be drawn, so their absence after the tab repaint
    // means something.
    EXPECT_NE(pixels(tab), after);
}

TEST_F(TabLayout, WithAnimationATabRepaintFadesIn) {
    TabControlElement tab;
    TabControlCreateArgs a = args(window);
    a.animate = 1;
    make(tab, {"A", "B"}, a);
    tab.redraw();
    // 40 steps of 50 move the fixture's clock on by 2000, with messages pumped after each step so
    // that the animations can advance and end. A fade left over on page 2 would be taken for the
    // hot tab's own.
    for (int i = 0; i < 40; ++i) {  // the fades of the pages' first tab repaints run out
        clock_->advance(50);
        pump();
    }
    ASSERT_EQ(tab.findRunningAnimation(2), 0);
    tab.onMouseMove(tab.getHostRect().left + 90, tab.getHostRect().top + 15);
    EXPECT_GT(tab.findRunningAnimation(2), 0) << "the hot tab fades in under its page's key";
    EXPECT_EQ(tab.findRunningAnimation(1), 0);
}

TEST_F(TabLayout, TheDrawHookSeesEachTabUnderItsPageAndMayTakeItsFill) {
    TabControlElement tab;
    TabControlCreateArgs a = args(window);
    a.normalColour = ColorRef(0x0000FF), a.normalAlpha = 255, a.glossFlags = 0;
    make(tab, {"", "", ""}, a);
    // Selected before the hook is set, so that this paint does not add entries to fills.
    tab.selectPage(2);
    std::vector<std::pair<int, int>> fills;  // (page in the context, opcode) of each fill and outline
    const std::intptr_t hook = RegisterCallable(
        [&](const std::intptr_t* v, int) -> std::intptr_t {
            const auto op = static_cast<int>(v[HOOK_OPCODE]);
            if (op != 72 && op != 24) return 0;
            const auto* names = reinterpret_cast<const char*>(v[HOOK_CONTEXT_NAMES]);
            EXPECT_EQ(std::string(names ? names : ""), "子夹索引");
            fills.emplace_back(static_cast<int>(v[HOOK_CONTEXT0]), op);
            // Tab 3's fill is taken over: nothing is drawn there.
            return op == 72 && v[HOOK_CONTEXT0] == 3 ? 1 : 0;
        },
        17);
    tab.setDrawHook(static_cast<DrawHook>(hook), 1);
    tab.redraw();
    // The hook is taken off before its callable is released, so a later paint can't call into a
    // released one.
    tab.setDrawHook(0, 0);
    ReleaseCallable(hook);
    // Order counts: each tab gives its fill and two outlines in page order, and the frame's two
    // lines come last, under page 2 as the current one.
    const std::vector<std::pair<int, int>> wanted = {
        {1, 72}, {1, 24}, {1, 24}, {2, 72}, {2, 24}, {2, 24}, {3, 72}, {3, 24}, {3, 24},
        {2, 24}, {2, 24},  // the content frame, under the current page
    };
    EXPECT_EQ(fills, wanted);
    EXPECT_EQ(bufferPixel(tab, 30, 15), 0xFFFF0000u);
    EXPECT_EQ(alphaOf(bufferPixel(tab, 154, 15)), 0u);
    // The context names set for the hook must be gone once the paint is over, or later drawing
    // would carry them.
    EXPECT_TRUE(tab.record()->drawContext.names.empty());
}

TEST_F(TabLayout, TheFirstPaintLowersACurrentPageBeyondTheCount) {
    TabControlElement tab;
    make(tab, {"A", "B", "C"});
    // Selected before the refusing handler is installed, as that handler would turn this change
    // down too.
    tab.selectPage(3);
    // The replacement's selection is refused: the removed page's number stays current.
    tab.setPageChangingHandler(handler("changing", [] { return 0; }));
    ASSERT_EQ(tab.removePage(3, 0), 1);
    EXPECT_EQ(tab.currentPage(), 3);
    tab.redraw();
    EXPECT_EQ(tab.currentPage(), 2);
}

// The same on a host that is shown but not yet painted (its show effect to come): the paint
// is held for the host's first one, the page is put right at once.
TEST_F(TabLayout, APaintHeldForTheHostsFirstPaintStillPutsThePageRight) {
    HostWindow late;
    // A host of its own is needed, because the state under test lies between showing a window and
    // its first paint.
    const Hwnd host = testing::createHiddenHost(late, {600, 100, 900, 300}, SHOW_FADE);
    ASSERT_TRUE(host);
    TabControlElement tab;
    make(tab, {"A", "B", "C"}, args(host));
    tab.selectPage(3);
    tab.setPageChangingHandler(handler("changing", [] { return 0; }));
    ASSERT_EQ(tab.removePage(3, 0), 1);
    ShowWindow(host, SW_SHOW);
    // Precondition: if drawing were not held here, redraw() would paint straight away and the test
    // would merely repeat the previous one.
    ASSERT_TRUE(tab.drawingWaitsForHostShow());
    tab.redraw();
    EXPECT_EQ(tab.currentPage(), 2);
    DestroyWindow(host);
}

}  // namespace
}  // namespace sonivex
