// The popup menu's picture as the desktop shows it: transparent outside the frame,
// background, stripe, hot fill, marks, the submenu arrow, grey disabled text, repairs of
// single items, and the draw hook's last call.
#include <gtest/gtest.h>

#include <algorithm>

#include "container_scene.h"

namespace sonivex {
namespace {

using namespace platform;
using testing::ContainerScene;
using testing::RecordingRoutine;

// Checks what the menu draws by reading single pixels and counting coloured ones in fixed
// rectangles. A test fills a menu, sets styles or fonts, brings it up, and then looks at the
// window's surface or at the picture the desktop shows; the hook test counts recorded calls
// instead. The coordinates follow the layout of a menu 150 wide with an inset of 5 and rows 22
// high: row 1 is 5 to 27, row 2 is 27 to 49, the stripe ends at x 31 and text is looked for from
// 32 on. A change to those measures moves the sample points too.
class PopupMenuPaint : public ContainerScene {
protected:
    // EXPECT_NE records a missing surface but does not leave the function, so a static 1 by 1
    // surface stands in to keep the returned reference valid.
    const Surface& picture(const PopupMenuElement& menu) {
        const Surface* shown = GetWindowSurface(menu.getWindow());
        EXPECT_NE(shown, nullptr);
        static const Surface none(1, 1);
        return shown ? *shown : none;
    }
    // Pixels hold alpha in the top byte, then red, green and blue: 0xFF3080F0 gives 255, 48, 128
    // and 240. A ColorRef has red in its lowest byte, so the two orders must not be mixed when a
    // style colour is compared with a pixel.
    static int alpha(std::uint32_t p) { return static_cast<int>(p >> 24); }
    static int red(std::uint32_t p) { return static_cast<int>((p >> 16) & 0xFF); }
    static int green(std::uint32_t p) { return static_cast<int>((p >> 8) & 0xFF); }
    static int blue(std::uint32_t p) { return static_cast<int>(p & 0xFF); }
    // The darkest channel over a rectangle of opaque-enough pixels (ink of text).
    static int darkest(const Surface& s, Rect r) {
        // Starts at the brightest value, so a rectangle without opaque enough pixels answers 255.
        // The lowest single channel counts as ink, which makes pure red text as dark as black.
        int least = 255;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const std::uint32_t p = s.at(x, y);
                // Colours are premultiplied, so a nearly transparent pixel has low channels and
                // would pass for ink if it were not skipped.
                if (alpha(p) < 200) continue;
                least = std::min({least, red(p), green(p), blue(p)});
            }
        return least;
    }
    // How many pixels of a rectangle are clearly green (the check and radio marks).
    static int greenPixels(const Surface& s, Rect r) {
        // Green must lead both other channels by more than 40. White and grey fail that, and so
        // does the teal stripe, whose green and blue are both 168.
        int count = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const std::uint32_t p = s.at(x, y);
                if (green(p) > red(p) + 40 && green(p) > blue(p) + 40) ++count;
            }
        return count;
    }
};

TEST_F(PopupMenuPaint, TheRoundedFrameLeavesTheCornersTransparent) {
    PopupMenuElement menu;
    fill(menu, {"a", "b", "c"});
    show(menu);
    const Surface& s = picture(menu);
    ASSERT_EQ(s.width, 150);
    // Three rows of 22, two borders of 2 and 6 more pixels: 66 + 4 + 6 = 76.
    ASSERT_EQ(s.height, 76);
    // The points 2 pixels in from each corner are cut off by the radius of 8. The one at 75,0 is
    // halfway along the top edge and shows that the frame itself starts further inside the window.
    for (Point p : {Point{0, 0}, Point{2, 2}, Point{147, 2}, Point{2, 73}, Point{147, 73}, Point{75, 0}})
        EXPECT_EQ(alpha(s.at(p.x, p.y)), 0) << p.x << "," << p.y;
    const std::uint32_t inside = s.at(140, 40);  // right of the text, in item 2
    EXPECT_NEAR(alpha(inside), 230, 2);
    EXPECT_NEAR(red(inside), 230, 3) << "white at alpha 230, premultiplied";
    const std::uint32_t stripe = s.at(15, 40);
    // The stripe is painted over the background, so its alpha rises above the 230 that the
    // background has alone.
    EXPECT_GT(alpha(stripe), 230);
    EXPECT_GT(blue(stripe), red(stripe) + 20) << "the teal stripe (0xA8A82B is blue-green)";
}

TEST_F(PopupMenuPaint, ASquareStyleFillsTheCornersInsideTheBorder) {
    PopupMenuElement menu;
    fill(menu, {"a"});
    menu.setStyle({.cornerRadius = 0, .backgroundAlpha = 255});
    show(menu);
    const Surface& s = picture(menu);
    // Even with a radius of 0 and an opaque background the outermost pixel stays clear, while 2,2,
    // transparent in the rounded menu, is now filled. One row makes the window 32 high, so 147,29
    // is the matching point at the bottom right.
    EXPECT_EQ(alpha(s.at(0, 0)), 0);
    EXPECT_GT(alpha(s.at(2, 2)), 100) << "a plain rectangle inset by the border";
    EXPECT_GT(alpha(s.at(147, 29)), 100);
}

TEST_F(PopupMenuPaint, AFrameSkinIsDrawnOverTheWholeWindowInPlaceOfTheFrame) {
    PopupMenuElement menu;
    fill(menu, {"a", "b"});
    StateSkin skin;
    // The sixth argument is the border width and the last the corner radius; both replace the
    // menu's own values, as the fields confirm.
    skin.setColorMode(Argb(0xFFE02020), {}, {}, {}, 0, 3, 0);
    menu.setStyle({.frameSkin = skin});
    show(menu);
    const Surface& s = picture(menu);
    EXPECT_EQ(menu.fields().borderWidth, 3);
    EXPECT_EQ(menu.fields().cornerRadius, 0);
    EXPECT_GT(alpha(s.at(0, 0)), 200) << "the skin reaches the window's corner";
    EXPECT_GT(red(s.at(0, 0)), 150);
    EXPECT_GT(alpha(s.at(140, 16)), 200) << "the background is still filled inside";
}

TEST_F(PopupMenuPaint, AGlowingItemIsDrawnWithItsText) {
    PopupMenuElement menu;
    // Both rows hold the same text, so row 1 is the control: the same rectangle 22 pixels higher
    // must show no yellow at all.
    fill(menu, {"WWWW", "WWWW"});
    menu.setItemFont(2, {.glowColor = 0x00FFFF});
    show(menu);
    const Surface& s = picture(menu);
    // Yellow (0x00FFFF as COLORREF) around the letters: blue falls below red and green.
    const auto yellowish = [&](Rect r) {
        int count = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (blue(s.at(x, y)) + 30 < std::min(red(s.at(x, y)), green(s.at(x, y)))) ++count;
        return count;
    };
    EXPECT_EQ(yellowish({32, 6, 100, 26}), 0);
    EXPECT_GT(yellowish({32, 28, 100, 48}), 10) << "the glow around the text";
    EXPECT_LT(darkest(s, {32, 28, 100, 48}), 60) << "and the text over it";
}

TEST_F(PopupMenuPaint, TheHotItemIsFilledAndRepairedWhenTheMouseMovesOn) {
    PopupMenuElement menu;
    fill(menu, {"a", "b"});
    show(menu);
    // Taken after the show, so that the later comparison counts only what the hover itself
    // presented.
    const int presents = headless::presentCount(menu.getWindow());
    // A sample inside row 1, right of its short text, where only the background or the highlight
    // shows.
    const std::uint32_t before = picture(menu).at(140, 16);
    hoverItem(menu, 1);
    const std::uint32_t hot = picture(menu).at(140, 16);
    EXPECT_NE(hot, before);
    EXPECT_GT(blue(hot) - red(hot), 30) << "the highlight colour";
    EXPECT_GT(headless::presentCount(menu.getWindow()), presents);
    hoverItem(menu, 2);
    // Equality is exact: the background is translucent, so a repair that drew it over the old
    // highlight without clearing first would leave a tint.
    EXPECT_EQ(picture(menu).at(140, 16), before) << "the old hot item is drawn as it was";
}

// Items changed while the menu is hidden, and the hot item repaired right after it pops
// up: the desktop shows the whole menu with the change, as a full paint draws it.
TEST_F(PopupMenuPaint, ItemsChangedAroundTheShowLeaveTheWholeMenuShown) {
    // A null whileHidden means that nothing is changed before the popup; hoverAtOnce moves the
    // mouse before the first pump.
    struct Case {
        const char* name;
        void (*whileHidden)(PopupMenuElement& menu);
        bool hoverAtOnce;
    };
    const Case cases[] = {
        {"text while hidden", [](PopupMenuElement& m) { m.setItemText(2, "changed"); }, false},
        {"check while hidden", [](PopupMenuElement& m) { m.itemChecked(1, 1); }, false},
        {"an item hidden while hidden", [](PopupMenuElement& m) { m.itemHidden(2, 1); }, false},
        {"hover right after the popup", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PopupMenuElement menu;
        fill(menu, {"first", "second", "third"});
        if (c.whileHidden) c.whileHidden(menu);
        menu.popup(300, 200);
        // With no pump between the popup and this move, the hot item's repair comes close upon the
        // first paint and must not leave the rest of the menu unshown.
        if (c.hoverAtOnce) headless::mouseMove(itemPoint(menu, 1));
        pump();
        clock_->advance(2);
        pump();
        const Surface* shown = headless::shownPicture(menu.getWindow());
        ASSERT_NE(shown, nullptr);
        // The pixels are copied because the full paint further down produces a new picture to
        // compare them with.
        const std::vector<std::uint32_t> first = shown->pixels;
        EXPECT_GT(std::count_if(first.begin(), first.end(), [](std::uint32_t p) { return alpha(p) == 255; }), 0)
            << "an opaque menu body";
        const int width = shown->width;
        const Rect hot = menu.itemRect(1);
        if (c.hoverAtOnce) {
            // Rows lie one after another in the vector. Item 1 spans 5 to 27, so its middle row is
            // 16, and with a width of 150 the index is 16 * 150 + 140 = 2540.
            const std::uint32_t fill = first[static_cast<std::size_t>((hot.top + hot.bottom) / 2 * width + 140)];
            EXPECT_GT(blue(fill) - red(fill), 30) << "the hot item's highlight";
        }
        // A full paint of the unchanged menu serves as the reference for the first picture.
        menu.paint();
        pump();
        // A repaired hot item is drawn alone and may differ from a full paint in its own
        // area by a shade; everything else must be the same.
        const std::vector<std::uint32_t>& full = headless::shownPicture(menu.getWindow())->pixels;
        // The loop below indexes both vectors with one counter, so unequal sizes have to end the
        // test here.
        ASSERT_EQ(full.size(), first.size());
        int differ = 0;
        for (std::size_t i = 0; i < first.size(); ++i) {
            const int x = static_cast<int>(i) % width, y = static_cast<int>(i) / width;
            const bool inHot = x >= hot.left && x <= hot.right && y >= hot.top && y <= hot.bottom;
            // Only the hover case leaves out the hot rectangle, its edges included; in the other
            // cases each pixel of the window counts.
            if (!(c.hoverAtOnce && inHot)) differ += first[i] != full[i] ? 1 : 0;
        }
        EXPECT_EQ(differ, 0) << "pixels of the first picture that a full paint draws otherwise";
        menu.hide(1);
        pump();
    }
}

TEST_F(PopupMenuPaint, MarksIconsAndTheSubmenuArrowShowInTheirPlaces) {
    // The submenu is declared first and therefore destroyed last, after the menu whose item holds
    // its window handle. It also has to be filled first, because the handle exists only from then
    // on.
    PopupMenuElement sub, menu;
    fill(sub, {"x"});
    menu.create(owner, 150);
    menu.insertItem({.text = "checked", .checked = 1});
    menu.insertItem({.text = "radio", .radioGroup = 1, .checked = 1});
    menu.insertItem({.text = "plain"});
    menu.insertItem({.text = "opener", .submenu = sub.getWindow()});
    show(menu);
    const Surface& s = picture(menu);
    // The stripe part of each row: 5 + 26 = 31 across, and 22 further down from row to row.
    const Rect stripe1{5, 5, 31, 27}, stripe2{5, 27, 31, 49}, stripe3{5, 49, 31, 71};
    EXPECT_GT(greenPixels(s, stripe1), 8) << "check mark";
    EXPECT_GT(greenPixels(s, stripe2), 8) << "radio dot";
    EXPECT_EQ(greenPixels(s, stripe3), 0) << "nothing for an unchecked item without icon";
    // Row 4 runs from 71 to 93. The plain item is tested in the same rectangle moved up by 22, so
    // only the arrow can make the difference.
    EXPECT_LT(darkest(s, {132, 74, 142, 90}), 120) << "the arrow at the right end of the opener";
    EXPECT_GT(darkest(s, {132, 52, 142, 68}), 150) << "no arrow on a plain item";
}

TEST_F(PopupMenuPaint, ADisabledItemIsWrittenGrey) {
    PopupMenuElement menu;
    menu.create(owner, 150);
    menu.insertItem({.text = "WWWW"});
    menu.insertItem({.text = "WWWW", .disabled = 1});
    // Both items get red text (0x0000FF as ColorRef), so any grey in the second row comes from its
    // being disabled.
    menu.setItemFont({}, {.textColor = ColorRef(0x0000FF)});
    show(menu);
    const Surface& s = picture(menu);
    // Red ink has green and blue at 0 and falls below 40. The grey 0x606060 is 96 in each channel,
    // hence the window from 60 to 160.
    const int enabledInk = darkest(s, {32, 6, 100, 26});
    const int disabledInk = darkest(s, {32, 28, 100, 48});
    EXPECT_LT(enabledInk, 40);
    EXPECT_GT(disabledInk, 60) << "0x606060 whatever the item's own colour";
    EXPECT_LT(disabledInk, 160);
}

TEST_F(PopupMenuPaint, TheDrawHookGetsALastCallOnlyOutsideModesOneAndTwo) {
    for (int mode : {0, 1, 2}) {
        PopupMenuElement menu;
        fill(menu, {"a"});
        RecordingRoutine hook(0, 17);
        menu.setDrawHook(hook.handle, mode);
        show(menu);
        // The last call is recognised by carrying the window handle in both of its first two
        // arguments.
        const auto lastCalls = std::count_if(hook.calls.begin(), hook.calls.end(), [&](const auto& call) {
            return call[0] == menu.getWindow().raw() && call[1] == menu.getWindow().raw();
        });
        EXPECT_EQ(lastCalls, mode == 0 ? 1 : 0) << "mode " << mode;
        // Modes 1 and 2 suppress only that last call; the hook still runs for the single drawing
        // steps in all three modes.
        EXPECT_GT(hook.calls.size(), 3u) << "mode " << mode << ": the primitives are offered";
    }
}

}  // namespace
}  // namespace sonivex
