// The label: creation defaults, alignment, single and multi-line captions, ellipsis,
// background and skin, snapshot requests and teardown, checked on the pixels it draws.
#include "ui/controls/LabelElement.h"

#include <gtest/gtest.h>

#include <string>

#include "host_control_scene.h"
#include "platform/win/win.h"
#include "ui/core/png_pixels.h"

namespace sonivex {
namespace {

using namespace platform;
using testing::InkBox;
using testing::inkBox;
using testing::pixelOf;
using testing::pixelsOf;

// Tests make a label on the scene's 300 x 200 host and then read the buffer it drew into. Buffer
// pixels count from the label's own corner, while hover() takes host coordinates.
class LabelTest : public testing::HostControlScene {
protected:
    int make(LabelElement& label, LabelCreateArgs args) {
        const int index = label.create(window, args);
        // Non-fatal because the ASSERT macros only work in functions returning void. Creating a
        // label also draws it, so callers can inspect its buffer at once.
        EXPECT_GT(index, 0);
        return index;
    }
    static LabelCreateArgs box(int w, int h, std::string caption) {
        LabelCreateArgs args;
        args.left = 10, args.top = 10, args.width = w, args.height = h;
        args.caption = std::move(caption);
        return args;
    }
};

TEST_F(LabelTest, CreatedWithOnlyTheHostItIsAHundredByThirtyLeftAndMiddle) {
    LabelElement label;
    const int index = label.create(window);
    ASSERT_EQ(index, 1);
    EXPECT_EQ(label.getHostRect(), (Rect{0, 0, 100, 30}));
    EXPECT_EQ(label.horizontalAlignment(), 0);
    EXPECT_EQ(label.verticalAlignment(), 1);
    EXPECT_EQ(label.multiLine(), 0);
    EXPECT_EQ(label.ellipsis(), 0);
    EXPECT_EQ(label.backColor(), -1);
    EXPECT_EQ(getElementClassCode(window, index), CLASS_LABEL);
    // Created already: the same index, nothing changed.
    LabelCreateArgs again = box(50, 50, "x");
    // The arguments of a second create() are ignored: the width stays 100 although 50 was passed.
    EXPECT_EQ(label.create(window, again), 1);
    EXPECT_EQ(label.width(), 100);

    LabelElement stray;
    // A window that is not a host gives index 0, the value that means "not created".
    EXPECT_EQ(stray.create(plainWindow({0, 0, 50, 50})), 0);
    EXPECT_EQ(stray.getIndex(), 0);
}

TEST_F(LabelTest, AlignmentsPlaceTheCaptionInTheBox) {
    struct Row {
        const char* name;
        int horizontal, vertical;
        bool left, right, top, bottom;  // the ink's edge within 12 px of the box's
    };
    // For both axes 0 is near, 1 is centre and 2 is far. The centred row expects ink close to no
    // edge at all.
    const Row rows[] = {
        {"near top", 0, 0, true, false, true, false},
        {"centre middle", 1, 1, false, false, false, false},
        {"far bottom", 2, 2, false, true, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LabelElement label;
        LabelCreateArgs args = box(200, 80, "HH");
        args.horizontalAlignment = row.horizontal;
        args.verticalAlignment = row.vertical;
        const int index = make(label, args);
        const InkBox ink = inkBox(bufferOf(index));
        ASSERT_FALSE(ink.empty());
        EXPECT_EQ(ink.left < 12, row.left);
        // Ink edges are inclusive pixel positions, so in the 200 x 80 box the far limits are 188
        // across and 68 down.
        EXPECT_EQ(ink.right > 200 - 12, row.right);
        EXPECT_EQ(ink.top < 12, row.top);
        EXPECT_EQ(ink.bottom > 80 - 12, row.bottom);
        if (row.horizontal == 1) {
            // Three pixels of slack allow for the uneven blank space beside the glyphs.
            EXPECT_NEAR((ink.left + ink.right) / 2.0, 100, 3);
        }
        label.destroyElement();
    }
}

TEST_F(LabelTest, AnAlignmentOutsideTheRangeIsRefusedWithoutARepaint) {
    LabelElement label;
    const int index = make(label, box(200, 40, "HH"));
    // Marked after creation, so the drawing done by make() does not count as a repaint.
    markUnpainted(index);
    // Called with a value, the accessor sets it and returns the one now in force. The refused 3
    // and -1 therefore give back the defaults, 0 and 1.
    EXPECT_EQ(label.horizontalAlignment(3), 0);
    EXPECT_EQ(label.verticalAlignment(-1), 1);
    EXPECT_FALSE(paintedSinceMark(index)) << "a refused value repainted";
    EXPECT_EQ(label.horizontalAlignment(2), 2);
    EXPECT_TRUE(paintedSinceMark(index));
    EXPECT_GT(inkBox(bufferOf(index)).right, 200 - 12) << "the repaint did not move the text to the right";
}

TEST_F(LabelTest, SingleLineDropsCrLfPairsAndMultiLineKeepsTheBreak) {
    LabelElement joined, split, plain;
    // All three labels live until the test ends, so their buffers can be compared side by side.
    const Hdc oneLine = bufferOf(make(split, box(120, 60, "a\r\nb")));
    const Hdc reference = bufferOf(make(plain, box(120, 60, "ab")));
    // Both boxes have the same size, so equal pixel lists mean the pair left no gap or mark
    // between the letters.
    EXPECT_EQ(pixelsOf(oneLine), pixelsOf(reference));
    LabelCreateArgs args = box(120, 60, "a\r\nb");
    args.multiLine = 1;
    const InkBox two = inkBox(bufferOf(make(joined, args)));
    const InkBox one = inkBox(reference);
    // A second line must add clearly more than 8 px of height, and each line, holding one letter,
    // must be narrower than "ab".
    EXPECT_GT(two.height(), one.height() + 8) << "a multi-line caption did not break";
    EXPECT_LT(two.width(), one.width());
}

TEST(LabelText, OnlyWholeCrLfPairsAreRemoved) {
    struct Row {
        const char* in;
        const char* out;
    };
    // In "a\r\r\nb" the first CR is followed by another CR and stays, while the second forms a
    // pair with the LF and goes, leaving "a\rb".
    for (const Row row : {Row{"a\r\nb", "ab"}, Row{"a\rb", "a\rb"}, Row{"a\nb", "a\nb"}, Row{"\r\n\r\n", ""},
                          Row{"a\r\r\nb", "a\rb"}, Row{"a\n\r\nb", "a\nb"}, Row{"", ""}}) {
        EXPECT_EQ(stripLineBreaks(row.in), row.out) << row.in;
    }
}

// How tall the ink is in the last few inked columns of a band: an ellipsis is a few
// pixels of dots on the baseline, a capital I or H cut anywhere ends in a full-height stroke.
int tailHeight(Hdc dc, Rect band) {
    // Finds where the ink in the band ends, so that the second pass can look at the tail alone.
    const InkBox all = inkBox(dc, band);
    if (all.empty()) return 0;
    // The ink's right edge is inclusive and the rectangle's exclusive: an edge at 77 selects
    // columns 75, 76 and 77.
    return inkBox(dc, {all.right - 2, band.top, all.right + 1, band.bottom}).height();
}

TEST_F(LabelTest, CutTextEndsInAnEllipsis) {
    const std::string longCaption = "IIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIII";
    LabelElement single;
    // No ellipsis was requested here; a single line too long for its box gets one regardless.
    const Hdc cut = bufferOf(make(single, box(80, 30, longCaption)));
    EXPECT_LE(tailHeight(cut, {0, 0, 80, 30}), 3);

    // Wrapped text ends its last visible line in an ellipsis only when asked.
    const std::string words = "HHHH HHHH HHHH HHHH HHHH HHHH HHHH HHHH HHHH HHHH";
    for (const int ellipsis : {0, 1}) {
        SCOPED_TRACE(ellipsis);
        LabelElement wrapped;
        LabelCreateArgs args = box(80, 36, words);
        args.multiLine = 1;
        args.ellipsis = ellipsis;
        // Top alignment starts the text at the box's upper edge, so the lines that do not fit are
        // lost at the bottom.
        args.verticalAlignment = 0;
        const Hdc dc = bufferOf(make(wrapped, args));
        const InkBox ink = inkBox(dc);
        // Ink taller than 14 px cannot come from one line of this text, so it proves a wrap before
        // the last line is judged.
        ASSERT_GT(ink.height(), 14) << "the caption did not wrap";
        // The band is the lowest 9 rows of ink, which keeps the lines above out of the
        // measurement. Dots fill at most 3 of them, a cut H at least 6.
        const int lastLine = tailHeight(dc, {0, ink.bottom - 8, 80, ink.bottom + 1});
        if (ellipsis == 1) {
            EXPECT_LE(lastLine, 3);
        } else {
            EXPECT_GE(lastLine, 6);
        }
        wrapped.destroyElement();
    }
}

TEST_F(LabelTest, AGlowingFontDrawsAHaloAroundTheCaption) {
    LabelElement plain, glowing;
    const InkBox bare = inkBox(bufferOf(make(plain, box(120, 40, "HH"))));
    const int index = make(glowing, box(120, 40, "HH"));
    FontArgs glow;
    glow.glow = 1;
    // Label and font colours are 0x00BBGGRR, so the low two bytes here are green and red.
    glow.glowColour = 0x00FFFF;  // yellow
    glow.glowRadius = 4;
    glowing.setFont(glow);
    // Paints again so that the buffer shows the new font before it is measured.
    glowing.paint(9);
    const InkBox haloed = inkBox(bufferOf(index));
    ASSERT_FALSE(bare.empty());
    EXPECT_LT(haloed.left, bare.left);
    EXPECT_GT(haloed.right, bare.right);
    EXPECT_LT(haloed.top, bare.top);
    EXPECT_GT(haloed.bottom, bare.bottom);
    // Just outside the bare text's left edge the halo is yellow: red and green, no blue.
    const std::uint32_t edge = pixelOf(bufferOf(index), bare.left - 1, (bare.top + bare.bottom) / 2);
    // Channels are compared with each other, not with fixed values, because a halo pixel is only
    // partly opaque.
    EXPECT_GT((edge >> 16) & 0xFF, edge & 0xFF);
    EXPECT_GT((edge >> 8) & 0xFF, edge & 0xFF);
}

TEST_F(LabelTest, BackgroundNeedsAColourAndAnAlphaAndStaysInsideASkin) {
    struct Row {
        const char* name;
        std::int32_t colour;
        int alpha;
        bool filled;
    };
    // A fill needs a colour other than -1 and a non-zero alpha. 0x0000FF is red in this byte order
    // and shows up as 0xFFFF0000 in the ARGB buffer; the empty caption keeps text off the sampled
    // pixel.
    for (const Row row : {Row{"none", -1, 255, false}, Row{"transparent", 0x0000FF, 0, false},
                          Row{"red", 0x0000FF, 255, true}}) {
        SCOPED_TRACE(row.name);
        LabelElement label;
        LabelCreateArgs args = box(60, 30, "");
        args.backColour = row.colour;
        args.backAlpha = row.alpha;
        const Hdc dc = bufferOf(make(label, args));
        EXPECT_EQ(pixelOf(dc, 5, 5), row.filled ? 0xFFFF0000u : 0u);
        label.destroyElement();
    }
    // Declared ahead of the label that is given its address, so it is destroyed after it. The
    // green skin cannot be mistaken for the red fill.
    StateSkin frame;
    frame.setColorMode(Argb(0xFF00FF00), {}, {}, {}, 0, 4, 0);
    LabelElement skinned;
    LabelCreateArgs args = box(60, 30, "");
    args.backColour = 0x0000FF;
    args.backAlpha = 255;
    args.skin = &frame;
    const Hdc dc = bufferOf(make(skinned, args));
    EXPECT_EQ(pixelOf(dc, 30, 15), 0xFFFF0000u);  // inside the border
    EXPECT_NE(pixelOf(dc, 1, 1), 0xFFFF0000u);    // the border area is the skin's
}

TEST_F(LabelTest, ADisabledSkinnedLabelShowsTheDisabledStateEvenWhenHovered) {
    StateSkin looks;
    // The colours are for the normal, hovered, pressed and disabled states in turn. All four
    // differ, so the pixel on the left edge tells which state was drawn.
    looks.setColorMode(Argb(0xFF00FF00), Argb(0xFFFFFF00), Argb(0xFF00FFFF), Argb(0xFF808080), 0, 2, 0);
    LabelElement label;
    LabelCreateArgs args = box(60, 30, "");
    args.skin = &looks;
    const int index = make(label, args);
    EXPECT_EQ(pixelOf(bufferOf(index), 0, 15), 0xFF00FF00u);
    // Host point (40, 25) is (30, 15) inside the label, its centre, as the label starts at (10,
    // 10).
    hover({40, 25});
    ASSERT_EQ(label.isHovered(), 1);
    label.paint(9);
    EXPECT_EQ(pixelOf(bufferOf(index), 0, 15), 0xFFFFFF00u);
    // The pointer has not moved, so hovered and disabled now both apply and the grey pixel shows
    // that disabled wins.
    label.disabled(1);
    label.paint(9);
    EXPECT_EQ(pixelOf(bufferOf(index), 0, 15), 0xFF808080u);
}

TEST_F(LabelTest, OnlyModesZeroAndNineDraw) {
    LabelElement label;
    const int index = make(label, box(60, 30, "HH"));
    markUnpainted(index);
    label.paint(1);
    // The mark survived mode 1, so it needs no renewing before mode 0 is tried.
    EXPECT_FALSE(paintedSinceMark(index));
    label.paint(0);
    EXPECT_TRUE(paintedSinceMark(index));
}

TEST_F(LabelTest, ASnapshotRequestIsAnsweredWithPngBytesInsteadOfAPresent) {
    LabelElement label;
    LabelCreateArgs args = box(60, 30, "");
    args.backColour = 0x00FF00;
    args.backAlpha = 255;
    const int index = make(label, args);
    const std::string bytes = label.snapshot(nullptr, {}, {}, 1);
    const testing::PngPixels png = testing::decodePng(bytes);
    // The size is asserted first because the pixel read below relies on it.
    ASSERT_EQ(png.width, 60);
    ASSERT_EQ(png.height, 30);
    EXPECT_EQ(png.at(30, 15), 0xFF00FF00u);
    // Creation had filled this pixel with green; 0 shows the buffer was left transparent while the
    // picture went into the PNG.
    EXPECT_EQ(pixelOf(bufferOf(index), 30, 15), 0u) << "the snapshot paint drew on the element's buffer";
    // The next ordinary paint draws on the buffer again and leaves the image in the cell.
    label.paint(9);
    EXPECT_EQ(pixelOf(bufferOf(index), 30, 15), 0xFF00FF00u);
    // One NUL byte, not an empty string. The count constructor is needed because the literal "\0"
    // would convert to an empty string.
    EXPECT_EQ(label.cachedBitmap(), std::string(1, '\0'));
}

TEST_F(LabelTest, DestroyClearsTheMembersButTheVerticalAlignment) {
    LabelElement label;
    LabelCreateArgs args = box(60, 30, "x");
    // Each value differs from its creation default (0, 1, 0, 0). The vertical 2 that remains is
    // therefore the old setting, not a reset to 1.
    args.horizontalAlignment = 2, args.verticalAlignment = 2, args.multiLine = 1, args.ellipsis = 1;
    make(label, args);
    label.destroyElement();
    EXPECT_EQ(label.horizontalAlignment(), 0);
    EXPECT_EQ(label.verticalAlignment(), 2);
    EXPECT_EQ(label.multiLine(), 0);
    EXPECT_EQ(label.ellipsis(), 0);
}

}  // namespace
}  // namespace sonivex
