// The button face renderer: clip write-back, the style and font written back, the looks
// of styled and plain faces, image fit and text rectangles, skins, and what a broken
// image leaves. Checked through the element's draw hook and on the surface's pixels.
#include "ui/controls/ButtonFace.h"

#include <gtest/gtest.h>

#include "face_recorder.h"
#include "ui/draw/GlowText.h"
#include "ui/draw/StateSkin.h"
#include "ui/draw/TextMeasure.h"

namespace sonivex {
namespace {

using platform::ColorRef;
using testing::FaceRecorder;
using testing::Primitive;
using testing::expectRect;

// faceAt hands this accent to every face it makes. The plain framed test at the end of the table
// of looks reads it back, at alpha 100 in a stroke and at alpha 60 in two gradients.
constexpr ColorRef kAccent{0x3366CC};

// Fields not set here keep the defaults of ButtonFaceArgs, so a test states just what it is about.
// Leaving out the text matters for image tests: a plain face with a caption places its image
// beside or above the text, not in the middle.
ButtonFaceArgs faceAt(FaceKind kind, int left, int top, int width, int height, const std::string& text = {}) {
    ButtonFaceArgs face;
    face.faceKind = kind;
    face.left = left;
    face.top = top;
    face.width = width;
    face.height = height;
    face.text = text;
    face.accentColor = kAccent;
    return face;
}

// The caption makes sure that a string is drawn. The clip test relies on it, since it reads the
// clip from the first string and at(0) throws when there is none.
ButtonFaceArgs styledFace(int left, int top, int width, int height) {
    return faceAt(FaceKind::FACE_STYLED, left, top, width, height, "OK");
}

// Expected colours are compared as whole 32-bit values, so the alpha has to match as well as the
// colour: 0xECECEC at 255 is the normal fill, at 60 a part of the pressed look.
std::uint32_t argb(std::uint32_t colour, int alpha) { return argbFromRgb(ColorRef(colour), alpha).value; }

// The clip record is both input and output of drawButtonFace. The rows cover its three sources:
// computed from the face, taken from the caller, or not used at all. The clip in force is taken
// from the recorded string, and the one left behind is read from the graphics afterwards.
TEST(ButtonFaceTest, ClipRectangleIsComputedWrittenBackAndResetAfterwards) {
    struct Row {
        const char* name;
        int left, top, width, height;
        bool given;
        // platform::Rect holds four edges, while platform::RectF holds a corner and a size. The
        // given record {2, 3, 20, 15} is therefore a clip 18 wide and 12 high.
        platform::Rect record;
        int noClip;
        platform::Rect expectedRecord;
    };
    // A computed clip reaches one pixel past the face on the right and at the bottom. For the face
    // at 5, 7 of 30 by 10 the right edge is 5 + 30 + 1 = 36 and the bottom 7 + 10 + 1 = 18. The
    // last row starts with nines so that any write to the record would show.
    const Row rows[] = {
        {"computed at the origin", 0, 0, 60, 25, false, {}, 0, {0, 0, 61, 26}},
        {"computed off the origin", 5, 7, 30, 10, false, {}, 0, {5, 7, 36, 18}},
        {"given is used as it is", 0, 0, 60, 25, true, {2, 3, 20, 15}, 0, {2, 3, 20, 15}},
        {"no clip leaves the record", 0, 0, 60, 25, false, {9, 9, 9, 9}, 1, {9, 9, 9, 9}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FaceRecorder rec;
        ButtonFaceArgs face = styledFace(row.left, row.top, row.width, row.height);
        face.clipRect = row.record;
        face.clipRectGiven = row.given;
        face.noClip = row.noClip;
        drawButtonFace(rec.canvas(), face);
        EXPECT_EQ(face.clipRect, row.expectedRecord);
        // This is the clip as it stood while the string was drawn. After drawButtonFace returns it
        // is too late to ask the graphics, because the clip has been reset by then.
        const platform::RectF clip = rec.of(DrawOp::DRAW_OP_STRING).at(0).clip;
        if (row.noClip != 0) {
            expectRect(clip, 0, 0, 120, 60, "only the surface bounds the drawing");
        } else {
            const platform::Rect& r = row.expectedRecord;
            // Edges are turned into a size here: {5, 7, 36, 18} becomes x 5, y 7, width 31, height
            // 11.
            expectRect(clip, float(r.left), float(r.top), float(r.right - r.left), float(r.bottom - r.top), "clip");
        }
        // A clip left set would cut whatever is drawn next on the same canvas, so the bounds must
        // be those of the whole surface again, also in the rows that did set a clip.
        platform::RectF after;
        platform::GdipGetClipBounds(rec.canvas().graphics(), &after);
        expectRect(after, 0, 0, 120, 60, "the clip is reset at the end");
    }
}

TEST(ButtonFaceTest, ClipKeepsPixelsOutsideTheFaceUntouched) {
    FaceRecorder rec;
    ButtonFaceArgs face = styledFace(0, 0, 60, 25);
    drawButtonFace(rec.canvas(), face);
    EXPECT_GT(rec.surface().alphaAt(30, 3), 200) << "the normal look fills the face";
    // The lower bound keeps an almost empty drawing from passing. The upper bounds below are the
    // computed clip's edges, 60 + 1 and 25 + 1.
    EXPECT_GT(rec.surface().inkBounds(1).right, 40);
    EXPECT_LE(rec.surface().inkBounds(1).right, 61);
    EXPECT_LE(rec.surface().inkBounds(1).bottom, 26);

    // The pixels have to go as well as the recorded calls: the first drawing reached past 40, and
    // its ink would hide that the second one stops at 20.
    rec.clear();
    // The first drawing wrote {0, 0, 61, 26} into this record. The new rectangle counts because
    // clipRectGiven is set with it; without the flag the clip would be computed from the face
    // again.
    face.clipRect = {0, 0, 20, 26};
    face.clipRectGiven = true;
    drawButtonFace(rec.canvas(), face);
    EXPECT_EQ(rec.surface().inkBounds(1).right, 20);
}

TEST(ButtonFaceTest, StyleAndFontFaceNotGivenComeBackWithDefaults) {
    FaceRecorder rec;
    ButtonFaceArgs face = styledFace(0, 0, 60, 25);
    face.style.cornerRadius = 99;  // not given: replaced
    drawButtonFace(rec.canvas(), face);
    EXPECT_EQ(face.style, makeDefaultButtonStyle());
    // The number is checked beside the comparison with makeDefaultButtonStyle, so a changed
    // default radius fails here even though both sides of that comparison would change together.
    EXPECT_EQ(face.style.cornerRadius, 3);
    EXPECT_EQ(face.fontFace, "宋体");
    EXPECT_EQ(rec.of(DrawOp::DRAW_OP_FILL_PATH).at(0).colour, argb(0xECECEC, 255));

    rec.clear();
    ButtonFaceArgs coloured = styledFace(0, 0, 60, 25);
    coloured.style = makeColourButtonStyle(ColorRef(0x224466));
    // Without this flag the colours set on the line before would be replaced by the default style,
    // as happened to the radius of 99 above.
    coloured.styleGiven = true;
    coloured.fontFace = "微软雅黑";
    drawButtonFace(rec.canvas(), coloured);
    EXPECT_EQ(coloured.style, makeColourButtonStyle(ColorRef(0x224466)));
    EXPECT_EQ(coloured.fontFace, "微软雅黑");
    const std::vector<Primitive> fills = rec.of(DrawOp::DRAW_OP_FILL_PATH);
    ASSERT_GE(fills.size(), 2u);
    EXPECT_EQ(fills[0].colour, argb(0x224466, 255));
    // The 60 by 25 face loses one pixel on each side, which gives 58 by 23 from 1, 1.
    expectRect(fills[0].rect, 1, 1, 58, 23, "square corners, inset by one");
}

// A press does not replace the normal look but is painted over it, mostly with see-through
// colours, so the order of the fills is part of the result.
TEST(ButtonFaceTest, PressedStyledFaceLaysTheOverlayOverTheFill) {
    FaceRecorder rec;
    ButtonFaceArgs face = styledFace(0, 0, 60, 25);
    face.pressed = 1;
    drawButtonFace(rec.canvas(), face);
    const std::vector<Primitive> fills = rec.of(DrawOp::DRAW_OP_FILL_PATH);
    // The normal look (three fills) comes first, then the pressed look's three.
    ASSERT_EQ(fills.size(), 6u);
    // The overlay is white at alpha 100, then the style's normal fill at 60, then a gradient from
    // black at 60 to white at 30. All three cover 59 by 24 from the corner, one less than the face
    // each way.
    EXPECT_EQ(fills[3].colour, argb(0xFFFFFF, 100));
    EXPECT_EQ(fills[4].colour, argb(0xECECEC, 60));
    EXPECT_EQ(fills[5].gradient[0], argb(0x000000, 60));
    EXPECT_EQ(fills[5].gradient[1], argb(0xFFFFFF, 30));
    for (int i = 3; i < 6; ++i) expectRect(fills[static_cast<std::size_t>(i)].rect, 0, 0, 59, 24, "pressed fill");
}

// White as the outline colour means no outline, and an outline not given falls back to the normal
// fill 0xECECEC. A pressed face draws the outline in its own colour, while a hovered face answers
// it with a second black stroke.
TEST(ButtonFaceTest, OutlineColourAddsTheExtraStrokes) {
    struct Row {
        const char* name;
        int pressed, hover;
        std::optional<ColorRef> outline;
        // The colour whose strokes are counted. In the hover rows it is black at alpha 60 and not
        // the outline's colour, so the outline shows there in the count alone, 2 instead of 1.
        std::uint32_t strokeColour;
        platform::RectF strokeRect;
        std::size_t strokes;
    };
    // The pressed stroke lies one pixel inside the face, 60 - 3 by 25 - 3, or 57 by 22 from 1, 1.
    // The hover strokes run along the edge, 59 by 24 from 0, 0.
    const Row rows[] = {
        {"pressed, none", 1, 0, ColorRef(0xFFFFFF), argb(0xFFFFFF, 30), {1, 1, 57, 22}, 0},
        {"pressed, own colour", 1, 0, ColorRef(0x123456), argb(0x123456, 30), {1, 1, 57, 22}, 1},
        {"pressed, normal fill by default", 1, 0, std::nullopt, argb(0xECECEC, 30), {1, 1, 57, 22}, 1},
        {"hover, none", 0, 1, ColorRef(0xFFFFFF), argb(0x000000, 60), {0, 0, 59, 24}, 1},
        {"hover, own colour", 0, 1, ColorRef(0x123456), argb(0x000000, 60), {0, 0, 59, 24}, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FaceRecorder rec;
        ButtonFaceArgs face = styledFace(0, 0, 60, 25);
        face.pressed = row.pressed;
        face.hover = row.hover;
        face.outlineColor = row.outline;
        drawButtonFace(rec.canvas(), face);
        std::size_t found = 0;
        for (const Primitive& p : rec.of(DrawOp::DRAW_OP_PATH)) {
            // Strokes of other colours belong to the rest of the look and are passed over, so this
            // test does not fix how many there are.
            if (p.colour != row.strokeColour) continue;
            expectRect(p.rect, row.strokeRect.x, row.strokeRect.y, row.strokeRect.w, row.strokeRect.h);
            ++found;
        }
        EXPECT_EQ(found, row.strokes);
    }
}

// With the built-in look, hover and disabled together leave out every fill and stroke, the normal
// look included. Under a skin the same state does draw a frame, that of the disabled colour.
TEST(ButtonFaceTest, HoveredAndDisabledStyledFaceHasNoFrameButItsText) {
    FaceRecorder rec;
    ButtonFaceArgs face = styledFace(0, 0, 60, 25);
    face.hover = 1;
    face.disabled = 1;
    face.disabledTextColor = ColorRef(0x808080);
    drawButtonFace(rec.canvas(), face);
    EXPECT_TRUE(rec.of(DrawOp::DRAW_OP_FILL_PATH).empty());
    EXPECT_TRUE(rec.of(DrawOp::DRAW_OP_PATH).empty());
    ASSERT_EQ(rec.of(DrawOp::DRAW_OP_STRING).size(), 1u);
    EXPECT_EQ(rec.of(DrawOp::DRAW_OP_STRING)[0].colour, argb(0x808080, 254));
}

// Where a content image lands, by face kind, size and position.
TEST(ButtonFaceTest, ImagesWithoutTextAreFittedAndPlaced) {
    struct Row {
        const char* name;
        FaceKind kind;
        int left, top, width, height;
        int imageWidth, imageHeight;
        platform::RectF expected;
    };
    // For plain and styled faces the numbers agree with an image held to the face less 4, centred,
    // and drawn one pixel larger each way. In 48 by 30, 64 by 64 shrinks to 26, lands at (48 - 26)
    // / 2 = 11 and 2, and measures 27. Width and height shrink apart when the image is wide: 80 by
    // 20 becomes 45 by 21. State images stay in the corner without the extra pixel.
    const Row rows[] = {
        {"large square shrinks to the height", FaceKind::FACE_PLAIN, 0, 0, 48, 30, 64, 64, {11, 2, 27, 27}},
        {"small square is centred", FaceKind::FACE_STYLED, 0, 0, 48, 30, 16, 16, {16, 7, 17, 17}},
        {"wide image shrinks in width only", FaceKind::FACE_PLAIN, 0, 0, 48, 30, 80, 20, {2, 5, 45, 21}},
        {"face off the origin", FaceKind::FACE_PLAIN, 10, 5, 48, 30, 64, 64, {21, 7, 27, 27}},
        {"state image square keeps its corner", FaceKind::FACE_STATE_IMAGES, 4, 6, 30, 20, 40, 40, {4, 6, 20, 20}},
        {"state image wide", FaceKind::FACE_STATE_IMAGES, 0, 0, 30, 20, 50, 10, {0, 0, 30, 10}},
        {"state image small", FaceKind::FACE_STATE_IMAGES, 0, 0, 30, 20, 10, 10, {0, 0, 10, 10}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FaceRecorder rec;
        ButtonFaceArgs face = faceAt(row.kind, row.left, row.top, row.width, row.height);
        // A state image face takes its picture from normalImage, the other kinds from image. The
        // conditional below yields the field itself, so the assignment goes into the right one.
        const std::string png = fixtures::solidPng(row.imageWidth, row.imageHeight, 0xFF20A040);
        (row.kind == FaceKind::FACE_STATE_IMAGES ? face.normalImage : face.image) = png;
        drawButtonFace(rec.canvas(), face);
        const std::vector<Primitive> images = rec.of(DrawOp::DRAW_OP_IMAGE_SCALED);
        ASSERT_EQ(images.size(), 1u);
        expectRect(images[0].rect, row.expected.x, row.expected.y, row.expected.w, row.expected.h);
    }
}

// Copies of what drawWithText recorded, since its recorder is gone when it returns. The text
// rectangle is also in the string, which is kept whole for its alignment, trimming and format
// flags.
struct TextBeside {
    platform::RectF image;
    platform::RectF text;
    Primitive string;
};

// Draws a square image with a caption on a plain face at the origin. With imageAbove 0 the image
// stands left of the text, with 1 above it. An empty font face lets the renderer put in its
// default.
TextBeside drawWithText(const std::string& caption, int width, int height, int imageSize, int imageAbove,
                        const std::string& fontFace = {}) {
    FaceRecorder rec;
    ButtonFaceArgs face = faceAt(FaceKind::FACE_PLAIN, 0, 0, width, height, caption);
    face.imageAbove = imageAbove;
    face.fontFace = fontFace;
    face.image = fixtures::solidPng(imageSize, imageSize, 0xFF20A040);
    drawButtonFace(rec.canvas(), face);
    EXPECT_EQ(rec.ops().front(), DrawOp::DRAW_OP_STRING) << "the text is drawn before the image";
    return {rec.of(DrawOp::DRAW_OP_IMAGE_SCALED).at(0).rect, rec.of(DrawOp::DRAW_OP_STRING).at(0).rect,
            rec.of(DrawOp::DRAW_OP_STRING).at(0)};
}

TEST(ButtonFaceTest, ImageLeftOfTextIsCentredWithItOrPushedToTheEdge) {
    // The width of the caption depends on the fonts of the machine, so it is measured with the
    // font the renderer falls back to and not written as a number.
    const int tw = measureText("Go", "宋体", 12, 0);
    const TextBeside fits = drawWithText("Go", 100, 30, 16, 0);
    // The division is done in whole numbers before the conversion: with a text 14 wide, 100 - 33 =
    // 67 gives 33, not 33.5. The gap counts as 3 in this sum, yet the text starts just 2 pixels
    // after the image, at ix + 18.
    const float ix = float((100 - (tw + 16 + 3)) / 2);
    expectRect(fits.image, ix, 7, 16, 16, "image");
    expectRect(fits.text, ix + 18, 0, 80, 34, "text");
    EXPECT_NE(fits.string.formatFlags & platform::StringFormatFlagsNoWrap, 0);
    EXPECT_EQ(fits.string.align, 0);
    EXPECT_EQ(fits.string.lineAlign, 1);

    // The image is held to 30 - 8 = 22 and centred in height at 4. The text starts at 3 + 22 + 2 =
    // 27 and is 60 - 22 - 4 = 34 wide, and what does not fit ends in an ellipsis.
    const TextBeside tooWide = drawWithText("A caption far wider than the face", 60, 30, 40, 0);
    expectRect(tooWide.image, 3, 4, 22, 22, "shrunk to h - 8 and pushed 3 pixels from the edge");
    expectRect(tooWide.text, 27, 0, 34, 34, "text");
    EXPECT_EQ(tooWide.string.trimming, static_cast<int>(platform::StringTrimming::EllipsisCharacter));

    // This font is set two pixels higher than the default one, whose text rectangle starts at 0 in
    // the same layout.
    const TextBeside yahei = drawWithText("Go", 100, 30, 16, 0, "微软雅黑");
    EXPECT_FLOAT_EQ(yahei.text.y, -2.0f);
}

TEST(ButtonFaceTest, ImageAboveTextLeavesRoomForTheTextBelow) {
    const int th = measureTextInRect("Up", "宋体", 12, 0, 60, 60).height;
    const TextBeside small = drawWithText("Up", 60, 60, 20, 1);
    // Image, text and a gap of 4 are centred together, and the half pixel is cut off. With a text
    // 13 high, (60 - 20 - 13 - 4) / 2 = 11.5 gives 11, and the caption starts at 11 + 24 = 35.
    const float iy = float(static_cast<int>((60.0f - 20 - float(th) - 4) / 2));
    expectRect(small.image, 20, iy, 20, 20, "image");
    expectRect(small.text, 2, iy + 24, 56, 32, "text");
    EXPECT_EQ(small.string.align, 1);
    EXPECT_EQ(small.string.lineAlign, 0);

    const TextBeside large = drawWithText("Up", 60, 60, 64, 1);
    EXPECT_FLOAT_EQ(large.image.w, float(48 - th)) << "shrunk to h - 12 - th";
}

TEST(ButtonFaceTest, TextAloneLayoutStyleAndColour) {
    struct Row {
        const char* name;
        FaceKind kind;
        // Plain faces follow linkAlign, whose 0, 1 and 2 come out as 1, 0 and 2, that is centre,
        // left and right. Styled faces follow textAlign, where 2 stays 2 and the unknown 7 becomes
        // 0.
        int hotTrack, hover, disabled, fontStyle, linkAlign, textAlign;
        int expectedStyle, expectedAlign;
        std::uint32_t expectedColour;
    };
    // Style 4 is underline and 1 is bold. The underline needs a plain face with hot track, under
    // the mouse and not disabled. A plain face without hot track drops even the bold it was given,
    // while a styled face keeps it.
    const Row rows[] = {
        {"link underlined on hover", FaceKind::FACE_PLAIN, 1, 1, 0, 0, 0, 1, 4, 1, argb(0x102030, 254)},
        {"link without hot track is regular", FaceKind::FACE_PLAIN, 0, 1, 0, 1, 1, 1, 0, 0, argb(0x102030, 254)},
        {"link at rest keeps its style", FaceKind::FACE_PLAIN, 1, 0, 0, 1, 2, 1, 1, 2, argb(0x102030, 254)},
        {"styled uses the text alignment", FaceKind::FACE_STYLED, 1, 1, 0, 1, 1, 2, 1, 2, argb(0x102030, 254)},
        {"styled unknown alignment is left", FaceKind::FACE_STYLED, 0, 0, 0, 0, 0, 7, 0, 0, argb(0x102030, 254)},
        {"disabled colour", FaceKind::FACE_PLAIN, 1, 1, 1, 0, 0, 1, 0, 1, argb(0x808080, 254)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FaceRecorder rec;
        ButtonFaceArgs face = faceAt(row.kind, 4, 6, 80, 24, "&Save");
        face.hotTrack = row.hotTrack;
        face.hover = row.hover;
        face.disabled = row.disabled;
        face.fontStyle = row.fontStyle;
        face.linkAlign = row.linkAlign;
        face.textAlign = row.textAlign;
        face.textColor = ColorRef(0x102030);
        face.disabledTextColor = ColorRef(0x808080);
        drawButtonFace(rec.canvas(), face);
        const std::vector<Primitive> strings = rec.of(DrawOp::DRAW_OP_STRING);
        ASSERT_EQ(strings.size(), 1u);
        const Primitive& s = strings[0];
        // From the face at 4, 6 of 80 by 24 the text gets 2 pixels less on the left and right,
        // starts one pixel higher and is 4 higher in all: 6, 5, 76 by 28.
        expectRect(s.rect, 6, 5, 76, 28, "text rectangle");
        EXPECT_EQ(s.fontStyle, row.expectedStyle);
        EXPECT_EQ(s.align, row.expectedAlign);
        EXPECT_EQ(s.lineAlign, 1);
        EXPECT_EQ(s.colour, row.expectedColour);
        EXPECT_EQ(s.hotkeyPrefix, static_cast<int>(platform::HotkeyPrefix::Show)) << "'&' marks the hotkey";
        EXPECT_NE(s.formatFlags & platform::StringFormatFlagsNoWrap, 0);
    }
}

TEST(ButtonFaceTest, GlowingTextGoesThroughTheGlowDrawerInTheTextColour) {
    FaceRecorder rec;
    ButtonFaceArgs face = styledFace(0, 0, 80, 24);
    face.glow = 1;
    // Disabled is set along with a colour of its own to show that glowing text ignores it.
    face.disabled = 1;
    face.textColor = ColorRef(0x0000FF);
    face.disabledTextColor = ColorRef(0x808080);
    face.glowColor = ColorRef(0x00FF00);
    drawButtonFace(rec.canvas(), face);
    const std::vector<Primitive> strings = rec.of(DrawOp::DRAW_OP_STRING);
    // The glow colour comes first at alpha 100 and the caption itself last, so that the halo lies
    // under it.
    ASSERT_EQ(strings.size(), 5u);
    EXPECT_EQ(strings[0].colour, argb(0x00FF00, 100));
    EXPECT_EQ(strings[4].colour, argb(0x0000FF, 254)) << "the disabled colour applies only without glow";
    // A face at the origin would have its text at 2, -1. The glow path moves that by one pixel
    // right and down and keeps the size.
    expectRect(strings[4].rect, 3, 0, 76, 28, "one pixel in from the text rectangle");
    EXPECT_EQ(strings[4].align, 1) << "the halo and the text keep the face's own format";
    const std::vector<Primitive> glow = rec.of(DrawOp::DRAW_OP_IMAGE_RECT);
    ASSERT_EQ(glow.size(), 1u);
    // The ink is measured within the glow picture, which is taken to be as wide as the text
    // rectangle, so its middle is expected near 76 / 2 = 38. The 4 pixels of play allow for
    // differences between fonts.
    const platform::Rect ink = testing::inkOf(glow[0].imagePng, 1);
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 76 / 2.0, 4) << "the glow is centred behind the centred text";
}

TEST(ButtonFaceTest, StateImageFacePicksTheImageOfTheStateAndCanWriteOverIt) {
    struct Row {
        const char* name;
        int hover, pressed, disabled, selected, selectedPressed;
        std::uint32_t expected;
    };
    // Opaque colours that differ in one byte, so the first pixel of the recorded picture tells
    // which image was chosen.
    constexpr std::uint32_t kNormal = 0xFF000011, kHover = 0xFF000022, kPressed = 0xFF000033, kDisabled = 0xFF000044;
    // Disabled goes before pressed, and pressed before hover. A selected face borrows the hover
    // image, and it takes selectedPressed, not pressed, to give it the pressed one.
    const Row rows[] = {
        {"normal", 0, 0, 0, 0, 0, kNormal},      {"hover", 1, 0, 0, 0, 0, kHover},
        {"selected", 0, 0, 0, 1, 0, kHover},     {"pressed", 1, 1, 0, 0, 0, kPressed},
        {"selected and pressed", 0, 0, 0, 1, 1, kPressed}, {"disabled wins", 1, 1, 1, 0, 0, kDisabled},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FaceRecorder rec;
        ButtonFaceArgs face = faceAt(FaceKind::FACE_STATE_IMAGES, 0, 0, 40, 20);
        face.normalImage = fixtures::solidPng(40, 20, kNormal);
        face.hoverImage = fixtures::solidPng(40, 20, kHover);
        face.pressedImage = fixtures::solidPng(40, 20, kPressed);
        face.disabledStateImage = fixtures::solidPng(40, 20, kDisabled);
        face.hover = row.hover;
        face.pressed = row.pressed;
        face.disabled = row.disabled;
        face.selected = row.selected;
        face.selectedPressed = row.selectedPressed;
        face.text = "On";
        face.drawTextOnImages = 1;
        face.textAlign = 2;
        drawButtonFace(rec.canvas(), face);
        // The image comes first here, so that the caption lies on it. Plain faces draw in the
        // opposite order.
        ASSERT_EQ(rec.ops(), (std::vector<DrawOp>{DrawOp::DRAW_OP_IMAGE_SCALED, DrawOp::DRAW_OP_STRING}));
        EXPECT_EQ(testing::firstPixel(rec.all()[0].imagePng), row.expected);
        const Primitive& s = rec.all()[1];
        expectRect(s.rect, 3, 0, 34, 20, "text over the image");
        EXPECT_EQ(s.align, 2);
        EXPECT_EQ(s.trimming, static_cast<int>(platform::StringTrimming::EllipsisCharacter));
    }
}

// A mark above the caption on state images: the mark at the top, in the middle, shrunk to
// half the face's height and its width less 8 when larger; the caption in the room below.
// Without imageAbove the image is not drawn and the caption takes the whole face.
TEST(ButtonFaceTest, StateImageFacePutsAMarkAboveItsCaption) {
    struct Row {
        const char* name;
        int markWidth, markHeight, imageAbove;
        std::vector<DrawOp> ops;
        platform::RectF mark, text;
    };
    const std::vector<DrawOp> withMark{DrawOp::DRAW_OP_IMAGE_SCALED, DrawOp::DRAW_OP_IMAGE_SCALED,
                                       DrawOp::DRAW_OP_STRING};
    // The small mark is centred at (40 - 10) / 2 = 15, and the caption starts one pixel below it,
    // at 2 + 12 + 1 = 15, with 45 - 15 = 30 left. The large mark is held to 45 / 2 = 22 in height;
    // its width follows in proportion, 40 * 22 / 60, and comes out as 15. The caption then has 45
    // - 25 = 20.
    const Row rows[] = {
        {"a small mark at its size", 10, 12, 1, withMark, {15, 2, 10, 12}, {3, 15, 34, 30}},
        {"a large mark shrunk", 40, 60, 1, withMark, {12, 2, 15, 22}, {3, 25, 34, 20}},
        {"no mark without imageAbove", 10, 12, 0, {DrawOp::DRAW_OP_IMAGE_SCALED, DrawOp::DRAW_OP_STRING}, {},
         {3, 0, 34, 45}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FaceRecorder rec;
        ButtonFaceArgs face = faceAt(FaceKind::FACE_STATE_IMAGES, 0, 0, 40, 45, "Go");
        face.normalImage = fixtures::solidPng(40, 45, 0xFF000011);
        face.image = fixtures::solidPng(row.markWidth, row.markHeight, 0xFFFFFFFF);
        face.imageAbove = row.imageAbove;
        face.drawTextOnImages = 1;
        drawButtonFace(rec.canvas(), face);
        // This has to stop the test on a difference, since the checks below index the recorded
        // calls: the state image is at 0 and the mark at 1.
        ASSERT_EQ(rec.ops(), row.ops);
        if (row.imageAbove != 0) expectRect(rec.all()[1].rect, row.mark.x, row.mark.y, row.mark.w, row.mark.h, "mark");
        const Primitive& text = rec.all().back();
        expectRect(text.rect, row.text.x, row.text.y, row.text.w, row.text.h, "caption");
        EXPECT_EQ(text.lineAlign, 1) << "centred in its room";
    }
}

TEST(ButtonFaceTest, SkinDrawsTheFrameOfTheState) {
    constexpr std::uint32_t kNormal = 0xFF110000, kHover = 0xFF220000, kPressed = 0xFF330000, kDisabled = 0xFF440000;
    struct Row {
        const char* name;
        FaceKind kind;
        int hover, pressed, disabled;
        std::vector<std::uint32_t> expected;
    };
    // Each state has a colour of its own, and disabled wins over hover. The last row has hot track
    // and hover set and still expects no frame, because a plain face needs an image for one.
    const Row rows[] = {
        {"styled normal", FaceKind::FACE_STYLED, 0, 0, 0, {kNormal}},
        {"styled hover", FaceKind::FACE_STYLED, 1, 0, 0, {kHover}},
        {"styled pressed", FaceKind::FACE_STYLED, 1, 1, 0, {kPressed}},
        {"styled disabled under the mouse", FaceKind::FACE_STYLED, 1, 0, 1, {kDisabled}},
        {"state images pressed", FaceKind::FACE_STATE_IMAGES, 0, 1, 0, {kPressed}},
        {"plain face without an image has no frame", FaceKind::FACE_PLAIN, 1, 0, 0, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The skin keeps the area it was last drawn in, so each row gets a new one. The face holds
        // a pointer to it, so the skin must live until the drawing is done.
        StateSkin skin;
        ASSERT_NE(skin.setColorMode(platform::Argb(kNormal), platform::Argb(kHover), platform::Argb(kPressed),
                                    platform::Argb(kDisabled)),
                  0);
        FaceRecorder rec;
        ButtonFaceArgs face = styledFace(2, 3, 50, 20);
        face.faceKind = row.kind;
        face.hotTrack = 1;
        face.hover = row.hover;
        face.pressed = row.pressed;
        face.disabled = row.disabled;
        face.skinEnabled = 1;
        face.skin = &skin;
        drawButtonFace(rec.canvas(), face);
        // Comparing the whole list also proves that the skin strokes once and that no built-in
        // stroke is mixed in.
        std::vector<std::uint32_t> strokes;
        for (const Primitive& p : rec.of(DrawOp::DRAW_OP_PATH)) strokes.push_back(p.colour);
        EXPECT_EQ(strokes, row.expected);
        EXPECT_TRUE(rec.of(DrawOp::DRAW_OP_FILL_PATH).empty()) << "no built-in look under a skin";
        if (!row.expected.empty()) {
            // The skin receives the full rectangle of the face, without the inset of one pixel
            // that the built-in normal fill has.
            EXPECT_EQ(skin.area().x, 2);
            EXPECT_EQ(skin.area().y, 3);
            EXPECT_EQ(skin.area().w, 50);
            EXPECT_EQ(skin.area().h, 20);
        }
    }
}

TEST(ButtonFaceTest, PlainFaceFramesAnImageWhenAskedAndTintsIt) {
    FaceRecorder rec;
    ButtonFaceArgs face = faceAt(FaceKind::FACE_PLAIN, 0, 0, 40, 40);
    face.framed = 1;
    face.hotTrack = 1;
    face.hover = 1;
    face.accentColor = kAccent;
    face.image = fixtures::solidPng(16, 16, 0xFF20A040);
    drawButtonFace(rec.canvas(), face);
    std::vector<std::uint32_t> strokes;
    for (const Primitive& p : rec.of(DrawOp::DRAW_OP_PATH)) strokes.push_back(p.colour);
    // The framed look (outer, accent, inner), then the hover frame (outer, inner).
    EXPECT_EQ(strokes, (std::vector<std::uint32_t>{argb(0, 80), argb(kAccent.value, 100), argb(0xFFFFFF, 100),
                                                   argb(0, 80), argb(0xFFFFFF, 120)}));
    const std::vector<Primitive> fills = rec.of(DrawOp::DRAW_OP_FILL_PATH);
    ASSERT_EQ(fills.size(), 4u);
    // The framed look and the hover look tint in opposite directions: the first has the accent at
    // the start of its gradient, the second at the end.
    EXPECT_EQ(fills[1].gradient[0], argb(kAccent.value, 60));
    EXPECT_EQ(fills[3].gradient[1], argb(kAccent.value, 60));
    EXPECT_EQ(rec.of(DrawOp::DRAW_OP_IMAGE_SCALED).size(), 1u);

    rec.clear();
    // The copy keeps hover set, which shows that the mouse alone does not bring a frame to a plain
    // face.
    ButtonFaceArgs bare = face;
    bare.framed = 0;
    bare.hotTrack = 0;
    drawButtonFace(rec.canvas(), bare);
    EXPECT_EQ(rec.ops(), std::vector<DrawOp>{DrawOp::DRAW_OP_IMAGE_SCALED}) << "no frame without framed or hot track";
}

TEST(ButtonFaceTest, DisabledFaceShowsItsDisabledImage) {
    FaceRecorder rec;
    ButtonFaceArgs face = faceAt(FaceKind::FACE_STYLED, 0, 0, 40, 40);
    face.image = fixtures::solidPng(16, 16, 0xFF0000AA);
    face.disabledImage = fixtures::solidPng(16, 16, 0xFF555555);
    face.disabled = 1;
    drawButtonFace(rec.canvas(), face);
    const std::vector<Primitive> images = rec.of(DrawOp::DRAW_OP_IMAGE_SCALED);
    // One image and not two: the disabled image takes the place of the normal one and is not laid
    // over it.
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(testing::firstPixel(images[0].imagePng), 0xFF555555u);
}

TEST(ButtonFaceTest, ImagesThatDoNotLoadDrawNothingButTheRestOfTheFace) {
    FaceRecorder rec;
    ButtonFaceArgs face = styledFace(0, 0, 80, 24);
    // Bytes that cannot be decoded cost the face its image alone; the fills and the caption are
    // drawn as usual.
    face.image = "not an image";
    drawButtonFace(rec.canvas(), face);
    EXPECT_TRUE(rec.of(DrawOp::DRAW_OP_IMAGE_SCALED).empty());
    EXPECT_EQ(rec.of(DrawOp::DRAW_OP_STRING).size(), 1u);
    EXPECT_FALSE(rec.of(DrawOp::DRAW_OP_FILL_PATH).empty());

    rec.clear();
    // None of the state images is set here. Such a face does not fall back to a built-in look: the
    // caption is the one thing drawn.
    ButtonFaceArgs images = faceAt(FaceKind::FACE_STATE_IMAGES, 0, 0, 40, 20);
    images.text = "Only";
    images.drawTextOnImages = 1;
    drawButtonFace(rec.canvas(), images);
    EXPECT_EQ(rec.ops(), std::vector<DrawOp>{DrawOp::DRAW_OP_STRING});
}

}  // namespace
}  // namespace sonivex
