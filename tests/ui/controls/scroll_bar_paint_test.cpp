// Scroll bars: the derived colours, what each look draws (through the draw hook and the
// element buffer's pixels), skins, the blank cases and snapshots.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/Surface.h"
#include "ui/controls/ScrollBar.h"
#include "ui/controls/SpinButton.h"
#include "ui/controls/control_scene.h"
#include "ui/core/png_pixels.h"
#include "ui/draw/draw_test_support.h"

namespace sonivex::testing {
namespace {

using namespace platform;

// Paints scroll bars and checks the result from two sides: the drawing operations reported to a
// hook, and the pixels left in the element's buffer. A test usually calls make(), changes
// something, clears the recorded calls and paints, so that the counts belong to that one paint.
// The hook is shared by the bars of a test and keeps adding to the same list until it is cleared.
// Where a setter or a mouse message is expected to repaint by itself, the test reads the list
// without calling paint(). Points are local to the bar, and their meaning rests on the default
// layout of a bar 100 long and 14 across.
class ScrollBarPaintTest : public ControlScene {
protected:
    // The hook is attached after creation and the list cleared last, so a test starts with nothing
    // recorded. A failed assertion here only returns from make(); the test body would still go on.
    void make(ScrollBarElement& bar, const ScrollBarCreateArgs& args = {}) {
        ASSERT_GT(bar.create(onHost(args)), 0);
        bar.setDrawHook(hook.routine(), 1);
        hook.calls.clear();
    }
    // Counts over what was recorded since the last clear, which may span several paints or bars.
    int count(DrawOp op) const {
        const std::vector<DrawOp> ops = hook.opcodes();
        return static_cast<int>(std::count(ops.begin(), ops.end(), op));
    }
    // Primitives offered, leaving out the end-of-paint notice every canvas gives.
    int primitives() const { return static_cast<int>(hook.calls.size()) - count(DrawOp::DRAW_OP_END_PAINT); }
    // The colours of the pens that outlined a path during the recorded paints.
    std::vector<std::uint32_t> outlineColours() const {
        std::vector<std::uint32_t> out;
        for (const auto& call : hook.calls) {
            if (static_cast<DrawOp>(call.args[HOOK_OPCODE]) == DrawOp::DRAW_OP_PATH) {
                // Hook arguments are pointer-sized integers. The cast keeps the low 32 bits, so
                // the value compares directly with an alpha, red, green, blue word.
                out.push_back(static_cast<std::uint32_t>(call.args[HOOK_VALUE4 + 3]));
            }
        }
        return out;
    }
    static bool has(const std::vector<std::uint32_t>& list, std::uint32_t value) {
        return std::find(list.begin(), list.end(), value) != list.end();
    }

    // Declared before the bars, so it is destroyed after them and outlives the elements that hold
    // its routine.
    RecordingHook hook;
    VScrollBarElement vbar;
    HScrollBarElement hbar;
};

TEST_F(ScrollBarPaintTest, TheTwentyThreeColoursDeriveFromTheBaseColour) {
    // COLORREF 0x00332211: red 0x11, green 0x22, blue 0x33.
    const std::uint32_t base = 0x112233;
    const std::uint32_t white = 0xFFFFFF, black = 0;
    // Puts alpha in the top byte: word(base, 80) is 0x50112233.
    auto word = [](std::uint32_t rgb, std::uint32_t alpha) { return (alpha << 24) | rgb; };
    // The order matches that of colours(), since the two lists are compared index by index.
    const std::vector<std::uint32_t> shared = {
        word(base, 80),   word(base, 40),   word(base, 200),  word(white, 100), word(black, 30),  word(white, 255),
        word(base, 60),   word(base, 60),   0,                word(black, 40),  word(white, 250), word(white, 250),
        word(white, 100), word(black, 80),  word(white, 100), word(black, 60),  word(black, 40),  word(white, 250),
        word(white, 250), word(white, 100), word(black, 80),  word(white, 100), word(black, 60)};
    struct Row {
        int rounded;
        std::uint32_t thumbBorder;
    };
    // The thumb border is the one word that depends on the style. Rounded takes black at alpha
    // 100, 0x64000000; square takes the base colour at alpha 60, 0x3C112233.
    for (const Row row : {Row{1, word(black, 100)}, Row{0, word(base, 60)}}) {
        VScrollBarElement bar;
        ScrollBarCreateArgs args;
        args.host = window;
        args.baseColor = ColorRef(0x00332211);
        args.roundedStyle = row.rounded;
        ASSERT_GT(bar.create(args), 0);
        std::vector<std::uint32_t> expected = shared;
        expected[THUMB_BORDER] = row.thumbBorder;
        std::vector<std::uint32_t> actual;
        for (const Argb c : bar.colours()) actual.push_back(c.value);
        EXPECT_EQ(actual, expected) << "rounded " << row.rounded;
    }
}

TEST_F(ScrollBarPaintTest, SetAppearanceChangesOnlyTheWordsGivenAndRepaintsOnlyOnRedrawOne) {
    make(vbar);
    const ScrollColours before = vbar.colours();
    // Entries that are not assigned stay empty, and an empty entry means the current colour is
    // kept.
    ScrollColourChanges changes;
    changes[THUMB_BORDER] = Argb(0xFF123456);
    vbar.setAppearance(changes);
    EXPECT_TRUE(hook.calls.empty());
    for (int i = 0; i < kScrollColourCount; ++i) {
        EXPECT_EQ(vbar.colours()[i].value, i == THUMB_BORDER ? 0xFF123456u : before[i].value) << i;
    }
    // The changes are empty in both calls, so only the redraw argument differs: 2 paints nothing
    // and 1 paints at once. The colour found after the second call is the one stored by the first
    // setAppearance.
    vbar.setAppearance({}, 2);
    EXPECT_TRUE(hook.calls.empty());  // no paint at all
    vbar.setAppearance({}, 1);
    EXPECT_TRUE(has(outlineColours(), 0xFF123456u));
}

TEST_F(ScrollBarPaintTest, TheDrawHookSeesThePositionContext) {
    make(vbar);
    // Moved before the inspector is installed, so the contexts collected come from the paint
    // below.
    vbar.position(40, 0);
    std::vector<std::array<std::intptr_t, 3>> contexts;
    hook.inspect = [&](const DrawHookArgs& a) {
        contexts.push_back({a[HOOK_CONTEXT0], a[HOOK_CONTEXT0 + 1], a[HOOK_CONTEXT0 + 2]});
    };
    vbar.paint(9);
    ASSERT_FALSE(contexts.empty());
    // The three slots hold position 40, maximum 100 and minimum 1, in that order. The two limits
    // are the defaults of a new bar.
    EXPECT_EQ(contexts.front(), (std::array<std::intptr_t, 3>{40, 100, 1}));
}

TEST_F(ScrollBarPaintTest, EachLookDrawsItsOwnParts) {
    // One look and the number of operations it should cause. The counts can be added up from the
    // parts: the square bar has a fill for the track, one for each arrow and one for the thumb,
    // which makes 4, and its outlines add up the same way. A part added to a look has to be added
    // to its row.
    struct Row {
        const char* name;
        bool vertical;
        int rounded, arrowLength;
        // A coordinate along the bar: 90 falls in the forward arrow, which starts at 84, and 30 in
        // the thumb, which covers 16 to 46.
        int hoverAlong;  // -1: the mouse is not over the bar
        // The row without arrows that is horizontal is also square, yet expects the same 3, 1 and
        // 0 as the rounded vertical one: with no arrows the track gets no outline in either style.
        int fills, outlines, glyphs;
    };
    const Row rows[] = {
        // Track fill, thumb shade, thumb outline, two triangles.
        {"RoundedAtRest", true, 1, 15, -1, 2, 1, 2},
        {"HorizontalRoundedAtRest", false, 1, 15, -1, 2, 1, 2},
        // Track outline and fill; each arrow's fill and outline; chevrons.
        {"SquareAtRest", true, 0, 15, -1, 4, 4, 2},
        {"HorizontalSquareAtRest", false, 0, 15, -1, 4, 4, 2},
        // A white base under the thumb's shade, and no arrows at all.
        {"NoArrows", true, 1, 0, -1, 3, 1, 0},
        {"HorizontalNoArrows", false, 0, 0, -1, 3, 1, 0},
        // The hovered forward arrow gets its shade and outline.
        {"RoundedForwardArrowHot", true, 1, 15, 90, 3, 2, 2},
        {"HorizontalForwardArrowHot", false, 1, 15, 90, 3, 2, 2},
        // The hot thumb: a fill and a shade.
        {"RoundedThumbHot", true, 1, 15, 30, 3, 1, 2},
    };
    for (const Row& row : rows) {
        std::unique_ptr<ScrollBarElement> bar;
        if (row.vertical) {
            bar = std::make_unique<VScrollBarElement>();
        } else {
            bar = std::make_unique<HScrollBarElement>();
        }
        ScrollBarCreateArgs args;
        args.roundedStyle = row.rounded;
        args.arrowLength = row.arrowLength;
        make(*bar, args);
        if (row.hoverAlong >= 0) {
            // 7 is the middle of the bar's 14 pixels across, so only the coordinate along the bar
            // chooses the part. The two are swapped for a horizontal bar.
            send(*bar, WM_MOUSEMOVE, 0, row.vertical ? at(*bar, 7, row.hoverAlong) : at(*bar, row.hoverAlong, 7));
        }
        // The mouse move may have painted already; without this clear its operations would be
        // added to the counts.
        hook.calls.clear();
        bar->paint(9);
        EXPECT_EQ(count(DrawOp::DRAW_OP_FILL_PATH), row.fills) << row.name;
        EXPECT_EQ(count(DrawOp::DRAW_OP_PATH), row.outlines) << row.name;
        EXPECT_EQ(count(DrawOp::DRAW_OP_IMAGE_SCALED), row.glyphs) << row.name;
    }
}

TEST_F(ScrollBarPaintTest, AMaximumOfOneOrLessDrawsNothing) {
    make(vbar);
    // The minimum stays at its default of 1, so these maxima leave no range to scroll. The pixel
    // at 7,30 would be in the thumb of a normal bar, and 0 there means fully transparent.
    for (const int maximum : {1, 0, -5}) {
        hook.calls.clear();
        vbar.setRange({}, maximum);
        vbar.paint(9);
        EXPECT_EQ(primitives(), 0) << maximum;
        EXPECT_EQ(bufferPixel(vbar.getIndex(), 7, 30), 0u) << maximum;
    }
    // 2 is the smallest maximum that draws. The list needs no clear first, as the last round ended
    // with no primitives.
    vbar.setRange({}, 2);
    vbar.paint(9);
    EXPECT_GT(primitives(), 0);
}

TEST_F(ScrollBarPaintTest, TheTrackIsFilledInTheDerivedColour) {
    ScrollBarCreateArgs args;
    // A COLORREF keeps red in its low byte, so this is pure red and not blue.
    args.baseColor = ColorRef(0x0000FF);  // red
    make(vbar, args);
    vbar.paint(9);
    // Between the thumb (16..46) and the forward arrow: the track alone, red at alpha 40.
    const std::uint32_t p = bufferPixel(vbar.getIndex(), 7, 60);
    EXPECT_EQ(p >> 24, 40u);
    // The buffer stores colour already multiplied by alpha: 255 x 40 / 255 gives 40, the same
    // number as the alpha itself.
    EXPECT_EQ((p >> 16) & 0xFF, 40u);  // premultiplied
    EXPECT_EQ(p & 0xFFFF, 0u);
}

TEST_F(ScrollBarPaintTest, SquareArrowsShowABackgroundAtRestAndRoundedOnesDoNot) {
    struct Row {
        int rounded;
        bool background;
    };
    for (const Row row : {Row{0, true}, Row{1, false}}) {
        VScrollBarElement bar;
        ScrollBarCreateArgs args;
        args.roundedStyle = row.rounded;
        make(bar, args);
        bar.paint(9);
        // A corner of the back arrow, away from its glyph.
        EXPECT_EQ(bufferPixel(bar.getIndex(), 3, 3) != 0, row.background) << "rounded " << row.rounded;
    }
}

TEST_F(ScrollBarPaintTest, SkinsReplaceTheirPartsAndArrowSkinsRemoveTheGlyphs) {
    make(vbar);
    ScrollColourChanges changes;
    // An opaque colour that the bar does not derive by itself, so finding it among the outlines
    // identifies the thumb's border.
    changes[THUMB_BORDER] = Argb(0xFF010203);
    vbar.setAppearance(changes);
    StateSkin outline;
    ASSERT_EQ(outline.setColorMode(Argb(0xFF00FF00)), 1);

    hook.calls.clear();
    // setSkins paints by itself. The missing border alone could also mean that nothing was drawn;
    // the two glyphs counted next show that a paint took place and that a thumb skin leaves the
    // arrows alone.
    vbar.setSkins(nullptr, &outline, nullptr, nullptr);
    EXPECT_FALSE(has(outlineColours(), 0xFF010203u));
    EXPECT_EQ(count(DrawOp::DRAW_OP_IMAGE_SCALED), 2);

    hook.calls.clear();
    // The last two arguments are the back and forward arrow skins. With both set, neither arrow
    // draws its glyph.
    vbar.setSkins(nullptr, nullptr, &outline, &outline);
    EXPECT_EQ(count(DrawOp::DRAW_OP_IMAGE_SCALED), 0);
}

TEST_F(ScrollBarPaintTest, AShortVerticalThumbIsDrawnTenLongAndKeptSo) {
    make(vbar);
    make(hbar);
    // Both bars get the same 4, so the different lengths after painting come from their kind. The
    // vertical paint writes the raised length back into the bar, and a later read or layout sees
    // 10.
    vbar.setThumbLength(4);
    hbar.setThumbLength(4);
    vbar.paint(9);
    hbar.paint(9);
    EXPECT_EQ(vbar.getThumbLength(), 10);
    EXPECT_EQ(hbar.getThumbLength(), 4);
}

TEST_F(ScrollBarPaintTest, ADisabledBarHasNoThumb) {
    make(vbar);
    ScrollColourChanges changes;
    changes[THUMB_BORDER] = Argb(0xFF010203);
    vbar.setAppearance(changes, 1);
    // The control for the check at the end: while the bar is enabled the marker colour is drawn,
    // so its absence later can be put down to the missing thumb.
    EXPECT_TRUE(has(outlineColours(), 0xFF010203u));
    vbar.disabled(1);
    hook.calls.clear();
    vbar.paint(9);
    EXPECT_GT(count(DrawOp::DRAW_OP_FILL_PATH), 0);  // the track is still there
    EXPECT_FALSE(has(outlineColours(), 0xFF010203u));
}

TEST_F(ScrollBarPaintTest, AnimatedHoverIsBlankUntilTheMouseIsOverAPart) {
    ScrollBarCreateArgs args;
    args.animatedHover = 1;
    make(vbar, args);
    vbar.paint(9);
    EXPECT_EQ(primitives(), 0);
    EXPECT_EQ(bufferPixel(vbar.getIndex(), 7, 30), 0u);
    // The move repaints without a call to paint(). The count was 0 just before, so the primitives
    // seen now come from this message.
    send(vbar, WM_MOUSEMOVE, 0, at(vbar, 7, 30));
    EXPECT_EQ(vbar.hotPart(), ScrollPart::Thumb);
    EXPECT_GT(primitives(), 0);
    EXPECT_NE(bufferPixel(vbar.getIndex(), 7, 30), 0u);
}

TEST_F(ScrollBarPaintTest, ASnapshotRequestYieldsPngBytesOfTheBar) {
    make(hbar);
    // The PNG bytes come back as the return value and are decoded here, so size and alpha are
    // those of the encoded picture.
    const PngPixels png = decodePng(hbar.snapshot(nullptr, {}, {}, 1));
    ASSERT_EQ(png.width, 100);
    ASSERT_EQ(png.height, 14);
    EXPECT_GT(png.alpha(30, 7), 0u);   // the thumb
    EXPECT_EQ(png.alpha(1, 1), 0u);    // beside the back arrow's glyph
}

// A paint hands the buffer to the host's presenting: an element with a state frame ends
// up with a framed buffer, and an after-paint hook sees the finished picture once.
TEST_F(ScrollBarPaintTest, APaintGoesThroughTheHostsPresentingForTheBarsAndTheSpinButton) {
    SpinButtonElement spin;
    ASSERT_GT(spin.create({.host = window, .left = 200, .top = 0, .vertical = 1}), 0);
    make(vbar);
    constexpr std::uint32_t kFrame = 0xFF0000FF;
    // The casts give the list one common type, so bar and spin button run through the same checks.
    for (ElementBase* e : {static_cast<ElementBase*>(&vbar), static_cast<ElementBase*>(&spin)}) {
        SCOPED_TRACE(e->getIndex());
        // Records 16 values per call. It lives for one round of the loop, which is why the hook is
        // taken off the element at the end of the round.
        RecordingRoutine afterPaint(0, 16);
        // The second argument 0 asks for the notice after the paint, where make() passes 1 to be
        // offered the primitives. For the bar this replaces the hook that make() installed.
        e->setDrawHook(afterPaint.handle, 0);
        // A reference into the element's own record: the frame is set directly, without a setter
        // that might repaint.
        StateStyle& frame = rec(e->getIndex()).stateStyle;
        frame.size = 2;
        frame.normalColor = kFrame;
        rec(e->getIndex()).visualState = 0;
        e->paint(9);
        const Surface* buffer = GetDCSurface(rec(e->getIndex()).bufferDc);
        ASSERT_NE(buffer, nullptr);
        // A frame of 2 on both sides adds 4 in each direction, so the 14 x 100 bar has a buffer of
        // 18 x 104.
        EXPECT_EQ(buffer->width, e->width() + 4);
        EXPECT_EQ(buffer->height, e->height() + 4);
        // The top left pixel belongs to the frame. The colour is opaque, so premultiplying leaves
        // it unchanged and it can be compared as it is.
        EXPECT_EQ(buffer->row(0)[0], kFrame);
        ASSERT_EQ(afterPaint.calls.size(), 1u);
        EXPECT_EQ(afterPaint.calls[0][1], e->getIndex());
        EXPECT_EQ(afterPaint.calls[0][14], 0);  // the end-of-paint opcode
        // A snapshot request is served from the same drawing and never presented.
        afterPaint.calls.clear();
        // A PNG begins with one non-text byte followed by the letters PNG, hence the offset of 1.
        EXPECT_EQ(e->snapshot(nullptr, {}, {}, 1).substr(1, 3), "PNG");
        EXPECT_TRUE(afterPaint.calls.empty());
        e->setDrawHook(0, 0);
    }
}

}  // namespace
}  // namespace sonivex::testing
