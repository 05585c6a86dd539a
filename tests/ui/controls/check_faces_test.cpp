// Check box and capsule switch faces: the built-in frames, each check-mark phase's
// picture, the vector box with its hover ring and tinted tick, the eight-image box, the
// tint itself, and the capsule's track, knob and text geometry.
#include "ui/controls/CheckFaces.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "face_recorder.h"
#include "ui/draw/GlowText.h"
#include "ui/draw/ImageList.h"

namespace sonivex {
namespace {

using platform::ColorRef;
using platform::RectF;
using testing::FaceRecorder;
using testing::Primitive;
using testing::expectRect;

// Expected colours are written here with red in the low byte, the order ColorRef takes, and come
// out as the ARGB value that the recorder's colours are compared with. So argb(0x0000FF, 200) is a
// red with alpha 200, not a blue.
std::uint32_t argb(std::uint32_t colour, int alpha) { return argbFromRgb(ColorRef(colour), alpha).value; }

// A check box of the kind at (x, y), w x h, with the caption.
template <typename Args>
Args checkBox(int x, int y, int w, int h, const char* caption) {
    // Works for both FrameCheckBoxArgs and CheckBoxArgs because they share these five field names.
    // All other fields keep their defaults, so a test sets just the state it is about.
    Args args;
    args.x = x;
    args.y = y;
    args.w = w;
    args.h = h;
    args.caption = caption;
    return args;
}

// Decodes an image and encodes it again with imageToBytes. Equal pixels stored by another encoder
// can differ in their bytes, so a frame has to pass through here before it is compared byte for
// byte with a recorded imagePng.
std::string reencoded(const std::string& bytes) {
    GdiImage image;
    image.loadFromBytes(bytes);
    return imageToBytes(image.handle());
}

// The frame numbers whose pixels the drawn images carry, in drawing order.
std::vector<int> framesDrawn(const FaceRecorder& rec) {
    const ImageList& frames = switchImages();
    std::vector<int> numbers;
    for (const Primitive& p : rec.of(DrawOp::DRAW_OP_IMAGE_SCALED)) {
        // Frames are numbered from 1, which leaves 0 to mean that the drawn image matched none of
        // them. The search stops at the first match, so two frames with equal pixels would both be
        // reported under the lower number.
        int found = 0;
        for (int n = 1; n <= frames.frameCount() && found == 0; ++n)
            if (p.imagePng == reencoded(frames.frameBytes(n))) found = n;
        numbers.push_back(found);
    }
    return numbers;
}

TEST(CheckFacesTest, BuiltInImagesAreSixFramesOfTheStripAndTheTick) {
    const ImageList& frames = switchImages();
    ASSERT_EQ(frames.frameCount(), 6);
    // Six frames of 21 pixels make 126, and 126 + 5 = 131, so totalWidth() has to count the frame
    // pixels alone.
    EXPECT_EQ(frames.totalWidth() + 5, 131);
    for (int n = 1; n <= 6; ++n) {
        EXPECT_EQ(frames.frameWidth(n), 21) << n;
        EXPECT_EQ(frames.frameHeight(n), 16) << n;
    }
    // Boxes are opaque in their middle, tick frames see-through in their corner.
    EXPECT_EQ(fixtures::pixelOf(frames.frameBytes(CHECK_FRAME_NORMAL_BOX), 8, 8) >> 24, 255u);
    // Frames are 21 x 16, so (0, 15) is the bottom left pixel. A tick frame is laid over a box
    // frame, and an opaque corner here would hide the box below it.
    EXPECT_EQ(fixtures::pixelOf(frames.frameBytes(CHECK_FRAME_SMALL_TICK), 0, 15) >> 24, 0u);
    const fixtures::DecodedSize tick = fixtures::sizeOf(builtInTickImage());
    EXPECT_EQ(tick.width, 13);
    EXPECT_EQ(tick.height, 12);
}

// One state of the frame check box and what it should draw. The two lists run in parallel in
// drawing order, box first and tick second, so they must have the same length.
struct PhaseRow {
    const char* name;
    int animating, phase, checked, hover, pressed, disabled;
    std::vector<int> frames;
    std::vector<RectF> rects;
};

TEST(CheckFacesTest, EachPhaseAndStateShowsItsFrames) {
    // Face (10, 4, 80, 20): frames sit at x - 1 = 9, centred on the height.
    const RectF box{9, 6, 21, 16};
    // The box top is 4 + (20 - 16) / 2 = 6. In phase 4 the tick frame is scaled about the centre
    // of the box: at 60 % it is 21 x 0.6 = 12.6 wide and 16 x 0.6 = 9.6 high, so it moves in by
    // (21 - 12.6) / 2 = 4.2 and down by (20 - 9.6) / 2 = 5.2. The same phase uses 60 % when the
    // box is checked and 50 % when it is not.
    const PhaseRow rows[] = {
        {"switching on, phase 4 at 60 %", 1, 4, 1, 0, 0, 0, {5, 4}, {box, {9 + 4.2f, 4 + 5.2f, 12.6f, 9.6f}}},
        {"switching off, phase 4 at 50 %", 1, 4, 0, 0, 0, 0, {5, 4}, {box, {9 + 5.25f, 4 + 6, 10.5f, 8}}},
        {"phase 0 is the box alone", 1, 0, 1, 0, 0, 0, {5}, {box}},
        {"phase 1, the large tick", 1, 1, 1, 0, 0, 0, {5, 1}, {box, box}},
        {"phase 3, the small tick", 1, 3, 0, 0, 0, 0, {5, 3}, {box, box}},
        {"on", 0, 0, 1, 0, 0, 0, {5, 3}, {box, box}},
        {"hover", 0, 0, 0, 1, 0, 0, {2}, {box}},
        {"pressed looks normal", 0, 0, 0, 1, 1, 0, {2}, {box}},
        {"disabled on ignores hover", 0, 0, 1, 1, 0, 1, {6, 3}, {box, box}},
    };
    for (const PhaseRow& row : rows) {
        SCOPED_TRACE(row.name);
        // A new recorder for each row keeps the recorded lists down to a single drawing, which the
        // counts and indexes below rely on.
        FaceRecorder rec;
        auto args = checkBox<FrameCheckBoxArgs>(10, 4, 80, 20, "Loop");
        args.animating = row.animating;
        args.phase = row.phase;
        args.checked = row.checked;
        args.hover = row.hover;
        args.pressed = row.pressed;
        args.disabled = row.disabled;
        drawFrameCheckBox(rec.canvas(), args);
        EXPECT_EQ(framesDrawn(rec), row.frames);
        const std::vector<Primitive> images = rec.of(DrawOp::DRAW_OP_IMAGE_SCALED);
        // Has to stop the row on a mismatch, because the loop below indexes row.rects by the
        // number of images drawn.
        ASSERT_EQ(images.size(), row.rects.size());
        for (std::size_t i = 0; i < images.size(); ++i)
            expectRect(images[i].rect, row.rects[i].x, row.rects[i].y, row.rects[i].w, row.rects[i].h);
        const std::vector<Primitive> caption = rec.of(DrawOp::DRAW_OP_STRING);
        ASSERT_EQ(caption.size(), 1u);
        expectRect(caption[0].rect, 28, 6, 80, 21, "caption 18 pixels right of x");
        // drawFrameCheckBox changes the args it is given: with no clip set by the caller it stores
        // the one it worked out. The rectangle holds edges, not sizes, and reaches one pixel past
        // the face: right 10 + 80 + 1 = 91, bottom 4 + 20 + 1 = 25.
        EXPECT_EQ(args.clipRect, (platform::Rect{10, 4, 91, 25})) << "computed clip written back";
    }
}

TEST(CheckFacesTest, DefaultCaptionStaysOnOneLineAndIsCutAtTheRightEdge) {
    // The surface is far wider than the 60 pixel box, so caption pixels that escaped the clip
    // would land on it and be noticed instead of being lost at the surface's own edge.
    FaceRecorder rec(200, 40);
    auto args = checkBox<FrameCheckBoxArgs>(0, 0, 60, 20, "A caption much longer than its check box");
    drawFrameCheckBox(rec.canvas(), args);
    const Primitive caption = rec.of(DrawOp::DRAW_OP_STRING).at(0);
    EXPECT_NE(caption.formatFlags & platform::StringFormatFlagsNoWrap, 0);
    EXPECT_EQ(caption.lineAlign, 1);
    expectRect(caption.clip, 0, 0, 61, 21, "clip while the caption is drawn");
    // The two bounds work together: ink up to 61 at most shows that the clip held, and ink past 50
    // shows that the caption was cut at the edge and not wrapped or shortened well before it.
    EXPECT_LE(rec.surface().inkBounds(1).right, 61);
    EXPECT_GT(rec.surface().inkBounds(1).right, 50) << "the caption runs to the edge";
}

TEST(CheckFacesTest, FocusRectangleOnlyWithFocusShown) {
    struct Row {
        const char* name;
        int focused, showFocus, glow;
        std::size_t rectangles;
    };
    // Both flags are needed for the rectangle. The glow row is there because a glowing caption is
    // drawn in a different way and must still get exactly one rectangle.
    const Row rows[] = {
        {"focused without the cue", 1, 0, 0, 0},
        {"cue without focus", 0, 1, 0, 0},
        {"focused and shown", 1, 1, 0, 1},
        {"focused and shown with glow", 1, 1, 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FaceRecorder rec;
        auto args = checkBox<FrameCheckBoxArgs>(0, 0, 100, 20, "Focus");
        args.focused = row.focused;
        args.showFocus = row.showFocus;
        args.font.glow = row.glow;
        drawFrameCheckBox(rec.canvas(), args);
        const std::vector<Primitive> rects = rec.of(DrawOp::DRAW_OP_RECTANGLE);
        ASSERT_EQ(rects.size(), row.rectangles);
        // Rows that expect no rectangle end here, since rects[0] does not exist for them.
        if (rects.empty()) continue;
        EXPECT_EQ(rects[0].colour, argb(0, 200));
        // The face starts at x = 0 and the caption 18 pixels to its right, so a rectangle that
        // took in the box would start below 18.
        EXPECT_GE(rects[0].rect.x, 18.0f) << "round the caption, not the box";
        EXPECT_GT(rects[0].rect.w, 10.0f);
    }
}

TEST(CheckFacesTest, VectorBoxDrawsTheTintedTickAndTheHoverRing) {
    struct Row {
        const char* name;
        int checked, hover, disabled;
        bool tick, ring;
    };
    // Disabling suppresses the ring even under the mouse, but leaves the tick of a checked box in
    // place.
    const Row rows[] = {
        {"off", 0, 0, 0, false, false},
        {"on", 1, 0, 0, true, false},
        {"hover", 0, 1, 0, false, true},
        {"disabled on under the mouse", 1, 1, 1, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FaceRecorder rec;
        auto args = checkBox<CheckBoxArgs>(4, 2, 90, 24, "Vector");
        args.checked = row.checked;
        args.hover = row.hover;
        args.disabled = row.disabled;
        drawCheckBox(rec.canvas(), args);
        // Top of the 12 pixel box centred on the face's height: 2 + 12 / 2 = 8. Its left edge is x
        // + 2 = 6, and the tick shares that corner although it is 13 wide.
        const float bt = 2 + (24 - 12) / 2.0f;
        const std::vector<Primitive> images = rec.of(DrawOp::DRAW_OP_IMAGE_SCALED);
        ASSERT_EQ(images.size(), row.tick ? 1u : 0u);
        if (row.tick) {
            expectRect(images[0].rect, 6, bt, 13, 12, "tick over the box");
            // With no arguments tintTickImage gives the built-in tick in the default tint, so this
            // also pins the colour used when the args name none.
            EXPECT_EQ(images[0].imagePng, tintTickImage());
        }
        // The ring is told apart from other filled paths by its path gradient brush. It takes two
        // such fills, so a change in how the ring is built up changes this count.
        std::size_t ringFills = 0;
        for (const Primitive& p : rec.of(DrawOp::DRAW_OP_FILL_PATH))
            if (p.brushType == static_cast<int>(platform::BrushType::PathGradient)) ++ringFills;
        EXPECT_EQ(ringFills, row.ring ? 2u : 0u);
        const std::vector<Primitive> strokes = rec.of(DrawOp::DRAW_OP_PATH);
        ASSERT_EQ(strokes.size(), 1u);
        expectRect(strokes[0].rect, 6, bt, 12, 12, "the box outline");
        expectRect(rec.of(DrawOp::DRAW_OP_STRING).at(0).rect, 4 + 13 + 2, 3, 90 - 13 + 2, 24, "caption");
        // Just the alpha byte is compared: the caption is drawn with alpha 254, not 255.
        EXPECT_EQ(rec.of(DrawOp::DRAW_OP_STRING).at(0).colour & 0xFF000000, 0xFE000000u);
    }
}

TEST(CheckFacesTest, HoverRingShowsAroundTheBoxButNotInside) {
    FaceRecorder rec;
    // The caption has to be empty. It would start at 0 + 13 + 2 = 15, and its ink could then
    // colour both of the pixels sampled below.
    auto args = checkBox<CheckBoxArgs>(0, 0, 90, 24, "");
    args.hover = 1;
    args.accentColor = ColorRef(0x0000FF);
    drawCheckBox(rec.canvas(), args);
    // bt = 6: the box is (2, 6)-(14, 18); the ring reaches out to (-1, 3)-(17, 21).
    const std::uint32_t ring = rec.surface().at(15, 12);
    // x = 15 lies between the box's right edge at 14 and the ring's outer edge at 17, on the
    // middle row of the box.
    EXPECT_GT(ring >> 24, 0u) << "the glow just right of the box";
    EXPECT_EQ(rec.surface().at(25, 12), 0u) << "nothing beyond the ring";
}

TEST(CheckFacesTest, ImageModeShowsTheImageOfTheState) {
    struct Row {
        const char* name;
        int checked, hover, pressed, disabled;
        std::vector<int> images;  // CheckImage values, in drawing order
    };
    // When two images are listed the later one covers the earlier, as both are opaque and fill the
    // same rectangle. Pressed with hover therefore ends up showing the pressed image, while
    // pressed without hover ends up showing the normal one. A disabled box draws a single image
    // whatever the mouse does.
    const Row rows[] = {
        {"off", 0, 0, 0, 0, {CHECK_OFF_NORMAL}},
        {"on", 1, 0, 0, 0, {CHECK_ON_NORMAL}},
        {"on, hover", 1, 1, 0, 0, {CHECK_ON_HOVER}},
        {"off, hover and pressed", 0, 1, 1, 0, {CHECK_OFF_HOVER, CHECK_OFF_PRESSED}},
        {"on, pressed elsewhere", 1, 0, 1, 0, {CHECK_ON_PRESSED, CHECK_ON_NORMAL}},
        {"off, disabled", 0, 0, 0, 1, {CHECK_OFF_DISABLED}},
        {"on, disabled under the mouse still shows", 1, 1, 0, 1, {CHECK_ON_DISABLED}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FaceRecorder rec;
        auto args = checkBox<CheckBoxArgs>(0, 0, 90, 24, "Images");
        args.imageMode = 1;
        args.checked = row.checked;
        args.hover = row.hover;
        args.pressed = row.pressed;
        args.disabled = row.disabled;
        // Each image is a solid colour whose low byte is its index plus one, so a drawn image can
        // be traced back to its slot from one pixel: slot 0 is 0xFF000001, read back as 1 - 1 = 0.
        for (int i = 0; i < 8; ++i)
            args.images[static_cast<std::size_t>(i)] = fixtures::solidPng(20, 18, 0xFF000000u | std::uint32_t(i + 1));
        drawCheckBox(rec.canvas(), args);
        std::vector<int> drawn;
        for (const Primitive& p : rec.of(DrawOp::DRAW_OP_IMAGE_SCALED)) {
            drawn.push_back(int(testing::firstPixel(p.imagePng) & 0xFF) - 1);
            // The top is (24 - 18) / 2 = 3, and the size is the image's own.
            expectRect(p.rect, 0, 3, 20, 18, "at the left, centred on the height");
        }
        EXPECT_EQ(drawn, row.images);
        // Image mode replaces the vector box entirely, including the ring that hover would
        // otherwise add.
        EXPECT_TRUE(rec.of(DrawOp::DRAW_OP_FILL_PATH).empty());
        // The image's width takes the place of the vector box's 13: x is 20 + 2 = 22 and the width
        // is 90 - 20 + 2 = 72.
        expectRect(rec.of(DrawOp::DRAW_OP_STRING).at(0).rect, 22, 1, 72, 24, "caption after the image's width");
    }
}

TEST(CheckFacesTest, GlowingCaptionsGoThroughTheGlowDrawer) {
    FaceRecorder rec;
    auto args = checkBox<CheckBoxArgs>(4, 0, 90, 24, "Glow");
    args.font.glow = 1;
    args.font.colour = ColorRef(0x0000FF);
    drawCheckBox(rec.canvas(), args);
    const std::vector<Primitive> strings = rec.of(DrawOp::DRAW_OP_STRING);
    // A glowing caption is drawn as five strings. The last lies on top and carries the font's own
    // colour, so the order matters as much as the count.
    ASSERT_EQ(strings.size(), 5u);
    expectRect(strings[4].rect, 4 + 13 + 3 + 1, -1 + 1, 90, 25, "glow rectangle, text one pixel in");
    EXPECT_EQ(strings[4].colour, argb(0x0000FF, 254));
}

TEST(CheckFacesTest, TintKeepsWhiteAndTurnsDarknessIntoAlpha) {
    fixtures::Bitmap source(4, 1);
    source.set(0, 0, 0xFFFFFFFF);  // opaque white: kept
    source.set(1, 0, 0x00FFFFFF);  // transparent: kept (read back as transparent black)
    // The mean of the three channels is 150, which leaves an alpha of 255 - 150 = 105.
    source.set(2, 0, 0xFF6496C8);  // R 100, G 150, B 200
    source.set(3, 0, 0xFF000000);  // black: full tint, opaque
    const std::string tinted = tintTickImage(ColorRef(0xDDCA22), source.png());
    EXPECT_EQ(fixtures::pixelOf(tinted, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(fixtures::pixelOf(tinted, 1, 0) >> 24, 0u);
    // grey 150 gives alpha 105; channels 100/255 x 0x22, 150/255 x 0xCA, 200/255 x 0xDD.
    const std::uint32_t mixed = fixtures::pixelOf(tinted, 2, 0);
    EXPECT_EQ(mixed >> 24, 105u);
    // The exact products are about 13.3, 118.8 and 173.3. The tolerance of 1 lets the code either
    // cut off or round the fraction.
    EXPECT_NEAR(int((mixed >> 16) & 0xFF), 13, 1);
    EXPECT_NEAR(int((mixed >> 8) & 0xFF), 118, 1);
    EXPECT_NEAR(int(mixed & 0xFF), 173, 1);
    EXPECT_EQ(fixtures::pixelOf(tinted, 3, 0), 0xFF000000u) << "black times the tint stays black";

    const std::string builtIn = tintTickImage();
    const fixtures::DecodedSize size = fixtures::sizeOf(builtIn);
    EXPECT_EQ(size.width, 13);
    EXPECT_EQ(size.height, 12);
    // (0, 11) is the bottom left corner of the 13 x 12 tick, which lies outside the mark itself.
    EXPECT_EQ(fixtures::pixelOf(builtIn, 0, 11), fixtures::pixelOf(builtInTickImage(), 0, 11))
        << "the tick's white background is left as it is";
    // Bytes that cannot be decoded give an empty string, so a caller can tell failure from a
    // tinted image without catching anything.
    EXPECT_TRUE(tintTickImage(std::nullopt, "no image").empty());
}

TEST(CheckFacesTest, CapsuleLayoutPutsTheKnobAtTheLeftWhenOn) {
    struct Row {
        int width, height, value;
        CapsuleLayout expected;
    };
    // Rectangles are given as edges: the track keeps 5 pixels off each side and 4 off top and
    // bottom, so 65 x 26 gives 60 and 22. The knob is a square of the full height, and when off it
    // starts at 65 - 26 = 39. The value 7 shows that any non-zero value counts as on.
    const Row rows[] = {
        {65, 26, 1, {{5, 4, 60, 22}, {0, 0, 26, 26}}},
        {65, 26, 0, {{5, 4, 60, 22}, {39, 0, 65, 26}}},
        {100, 30, 7, {{5, 4, 95, 26}, {0, 0, 30, 30}}},
    };
    for (const Row& row : rows) EXPECT_EQ(layoutCapsule(row.width, row.height, row.value), row.expected);
}

TEST(CheckFacesTest, CapsuleTextSitsBesideTheKnob) {
    struct Row {
        const char* name;
        int value;
        const char* text;
        RectF rect;
    };
    // When on, the text starts at the knob's right edge, 26, and its width is the track's 55 less
    // those 26. The height of 18 is the track's, 22 - 4, set one pixel below the track's top.
    const Row rows[] = {
        {"on: between the knob and the track's end", 1, "开启", {26, 5, 29, 18}},
        {"off: between the track's start and the knob", 0, "关闭", {5, 5, 39, 18}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FaceRecorder rec;
        CapsuleFace face;
        face.width = 65;
        face.height = 26;
        face.value = row.value;
        face.onText = "开启";
        face.offText = "关闭";
        face.font.colour = ColorRef(0xFFFFFF);
        paintCapsuleFace(rec.canvas(), face);
        const std::vector<Primitive> strings = rec.of(DrawOp::DRAW_OP_STRING);
        ASSERT_EQ(strings.size(), 1u);
        EXPECT_EQ(strings[0].text, row.text);
        expectRect(strings[0].rect, row.rect.x, row.rect.y, row.rect.w, row.rect.h);
        // 1 is GDI+'s centre alignment, here both across and down.
        EXPECT_EQ(strings[0].align, 1);
        EXPECT_EQ(strings[0].lineAlign, 1);
    }
}

TEST(CheckFacesTest, CapsuleTrackColourAndKnobRingsFollowTheState) {
    struct Row {
        const char* name;
        int value, disabled;
        std::uint32_t track;
        std::size_t rings;
    };
    // The track colour depends on disabled before value, but the ring count follows value alone:
    // the disabled row is on and keeps its five rings.
    const Row rows[] = {
        {"on", 1, 0, argb(0x00CC00, 200), 5},
        {"off", 0, 0, argb(0x0000FF, 200), 3},
        {"disabled", 1, 1, argb(0x808080, 200), 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FaceRecorder rec;
        CapsuleFace face;
        face.width = 65;
        face.height = 26;
        face.value = row.value;
        face.disabled = row.disabled;
        paintCapsuleFace(rec.canvas(), face);
        const std::vector<Primitive> fills = rec.of(DrawOp::DRAW_OP_FILL_PATH);
        // The fills are then read by position: 0 is the white layer under the track, 1 the track
        // and 3 the knob body. Inserting a fill before the knob shifts these indexes.
        ASSERT_GE(fills.size(), 6u);
        EXPECT_EQ(fills[0].colour, argb(0xFFFFFF, 200));
        EXPECT_EQ(fills[1].colour, row.track);
        expectRect(fills[1].rect, 5, 4, 55, 18, "the track");
        const float knobLeft = row.value != 0 ? 0.0f : 39.0f;
        // The knob's square is 26 wide and the body is set in by 3 on each side, leaving 20.
        expectRect(fills[3].rect, knobLeft + 3, 3, 20, 20, "the knob body");
        const std::vector<Primitive> strokes = rec.of(DrawOp::DRAW_OP_PATH);
        // Two strokes belong to the track and come first; the rest are the knob's rings, drawn
        // from the outside inwards, so the last is the innermost.
        ASSERT_EQ(strokes.size(), 2 + row.rings);
        expectRect(strokes[1].rect, 6, 5, 53, 16, "the inner highlight of the track");
        expectRect(strokes.back().rect, knobLeft + 4, 4, 18, 18, "the innermost ring");
    }
}

TEST(CheckFacesTest, CapsuleDrawsItsStateImageOnlyWhenBothAreSet) {
    const std::string onImage = fixtures::solidPng(65, 26, 0xFF00AA00);
    const std::string offImage = fixtures::solidPng(65, 26, 0xFFAA0000);
    {
        FaceRecorder rec;
        CapsuleFace face;
        face.width = 65;
        face.height = 26;
        face.value = 0;
        face.checkedImage = onImage;
        face.uncheckedImage = offImage;
        paintCapsuleFace(rec.canvas(), face);
        // The image stands in for the whole face, so no track, knob or text may be recorded beside
        // it.
        ASSERT_EQ(rec.ops(), std::vector<DrawOp>{DrawOp::DRAW_OP_IMAGE_SCALED});
        expectRect(rec.all()[0].rect, 0, 0, 65, 26);
        EXPECT_EQ(testing::firstPixel(rec.all()[0].imagePng), 0xFFAA0000u);
    }
    FaceRecorder rec;
    CapsuleFace face;
    face.width = 65;
    face.height = 26;
    // One image is not enough even if it is the one for the current state, because the other state
    // would have nothing to show.
    face.checkedImage = onImage;
    paintCapsuleFace(rec.canvas(), face);
    EXPECT_TRUE(rec.of(DrawOp::DRAW_OP_IMAGE_SCALED).empty());
    EXPECT_FALSE(rec.of(DrawOp::DRAW_OP_FILL_PATH).empty()) << "one image alone: track and knob";
}

TEST(CheckFacesTest, CapsulePathHasTwoHalfCirclesOfTheDiameter) {
    struct Row {
        const char* name;
        float x, y, width, height;
        // Left empty, the half-circles take the height as their diameter. A given diameter is cut
        // to a whole number first, so 10.9 becomes 10 and the path is 10 high although the height
        // passed is 20.
        std::optional<float> diameter;
        RectF bounds;
    };
    // In the tall row the diameter of 30 exceeds the width of 20, so the half-circles overlap: the
    // right one starts at 20 - 15 = 5 and the left one ends at 15. The bounds still match the
    // rectangle.
    const Row rows[] = {
        {"wide", 5, 4, 55, 18, std::nullopt, {5, 4, 55, 18}},
        {"taller than wide", 0, 0, 20, 30, std::nullopt, {0, 0, 20, 30}},
        {"own diameter", 0, 0, 40, 20, 10.9f, {0, 0, 40, 10}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OwnedPath path;
        platform::GdipCreatePath(platform::FillMode::Alternate, path.out());
        addCapsulePath(path.get(), row.x, row.y, row.width, row.height, row.diameter);
        RectF bounds;
        // With neither a matrix nor a pen, the bounds are those of the bare outline, with no line
        // width added.
        platform::GdipGetPathWorldBounds(path.get(), &bounds, nullptr, nullptr);
        expectRect(bounds, row.bounds.x, row.bounds.y, row.bounds.w, row.bounds.h);
        int count = 0;
        platform::GdipGetPointCount(path.get(), &count);
        ASSERT_GT(count, 2);
        std::vector<platform::PointF> points(static_cast<std::size_t>(count));
        std::vector<std::uint8_t> types(static_cast<std::size_t>(count));
        platform::GdipGetPathPoints(path.get(), points.data(), count);
        platform::GdipGetPathTypes(path.get(), types.data(), count);
        const float d = row.diameter ? float(int(*row.diameter)) : row.height;
        // The right half-circle starts at the top of its circle; the left one ends there.
        EXPECT_NEAR(points.front().x, row.x + row.width - d / 2, 1e-3);
        EXPECT_NEAR(points.front().y, row.y, 1e-3);
        EXPECT_NEAR(points.back().x, row.x + d / 2, 1e-3);
        EXPECT_NEAR(points.back().y, row.y, 1e-3);
        // 0x80 is the GDI+ flag on a figure's last point that marks it as closed. Without it a
        // stroked capsule would lack its top edge, from the left half-circle back to the right
        // one.
        EXPECT_NE(types.back() & 0x80, 0) << "the figure is closed";
    }
}

}  // namespace
}  // namespace sonivex
