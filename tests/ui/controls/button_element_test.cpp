// The push button: its three creation modes, the faces that follow the mouse with their
// fades on the virtual clock, the space-key click, the tooltip that follows the button,
// snapshot requests and teardown.
#include "ui/controls/ButtonElement.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host_control_scene.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/win/win.h"
#include "ui/draw/ConstructionTrace.h"
#include "ui/core/ElementTimers.h"
#include "ui/core/StateStyle.h"
#include "ui/core/WindowUtils.h"
#include "ui/core/png_pixels.h"
#include "ui/draw/GlowText.h"
#include "ui/draw/ImageEncoding.h"
#include "ui/draw/StateSkin.h"
#include "ui/support/HiddenHost.h"
#include "ui/support/TestElement.h"

namespace sonivex {
namespace {

using namespace platform;
using testing::pixelsOf;
using testing::RecordingRoutine;

// PNG bytes of a picture of one colour.
std::string solidPng(int w, int h, std::uint32_t argb) {
    // The owner frees the bitmap on return, after the encoded bytes have been made from it.
    OwnedImage bitmap(newArgbBitmap(w, h));
    GpGraphics* g = nullptr;
    GdipGetImageGraphicsContext(bitmap.get(), &g);
    GdipGraphicsClear(g, Argb(argb));
    // The graphics object is released before the bitmap it draws on.
    GdipDeleteGraphics(g);
    return imageToBytes(bitmap.get());
}

// The pixels inside a face, clear of the rounded corners a fade leaves alone.
std::vector<std::uint32_t> inner(Hdc dc, int w, int h) {
    std::vector<std::uint32_t> out;
    const std::vector<std::uint32_t> all = pixelsOf(dc);
    // Four pixels are dropped on each side, so a 100 x 40 face gives 92 x 32 = 2944 pixels. The
    // index needs a surface exactly w pixels wide. A face of 8 pixels or less in either direction
    // gives an empty list, which would make comparisons meaningless.
    for (int y = 4; y < h - 4; ++y)
        for (int x = 4; x < w - 4; ++x) out.push_back(all[static_cast<std::size_t>(y * w + x)]);
    return out;
}

// Tests compare two sources of pixels: face() asks the button to render a transition face apart
// from the screen, shown() reads the buffer the button is displayed from. During a fade the buffer
// lies between two faces; when the fade is over it must equal the target face. Both helpers trim
// the edges so that the corners don't disturb the comparison.
class ButtonTest : public testing::HostControlScene {
protected:
    // A 100 x 40 text button at (20, 20).
    int textButton(ButtonElement& button, std::string tip = {}) {
        TextButtonArgs args;
        // The button covers x 20 to 120 and y 20 to 60, so the point (60, 40) used by the mouse
        // tests lies inside it.
        args.left = 20, args.top = 20, args.width = 100, args.height = 40;
        args.caption = "OK";
        args.tooltipText = std::move(tip);
        const int index = button.createTextButton(window, args);
        EXPECT_GT(index, 0);
        return index;
    }
    // The interior of a transition face, rendered fresh.
    std::vector<std::uint32_t> face(ButtonElement& button, int hover) {
        const Hdc dc = button.renderFace(hover);
        std::vector<std::uint32_t> out = inner(dc, button.width(), button.height());
        // renderFace hands its device context to the caller, who must delete it once the pixels
        // are copied.
        deleteDc(dc);
        return out;
    }
    std::vector<std::uint32_t> shown(ButtonElement& button) {
        // This context belongs to the element, so it is only read and not deleted.
        return inner(bufferOf(button.getIndex()), button.width(), button.height());
    }
};

TEST_F(ButtonTest, AFreshButtonHasAZeroStyleAndNoTooltipWindow) {
    std::vector<std::string> initialisers;
    setConstructionSink([&initialisers](std::string_view name, const void*) { initialisers.emplace_back(name); });
    ButtonElement button;
    // The sink refers to a local list, so it is taken away as soon as the constructor has run.
    setConstructionSink(nullptr);
    // Guards the iterator arithmetic below, which steps back three entries from the end.
    ASSERT_GE(initialisers.size(), 3u);
    // Only the last three names are compared, so names reported before them do not matter; their
    // order, base first, does.
    EXPECT_EQ(std::vector<std::string>(initialisers.end() - 3, initialisers.end()),
              (std::vector<std::string>{"initComponentBase", "initElementBase", "initButtonElement"}));
    EXPECT_EQ(button.style(), ButtonStyle{});
    EXPECT_FALSE(button.tooltip().getWindow());
    EXPECT_EQ(button.mode(), 0);
}

TEST_F(ButtonTest, ATextButtonWithOnlyTheHostIsSixtyByTwentyFiveWithTheDefaultLook) {
    ButtonElement button;
    const int index = button.createTextButton(window);
    ASSERT_EQ(index, 1);
    EXPECT_EQ(button.getHostRect(), (Rect{0, 0, 60, 25}));
    EXPECT_EQ(button.mode(), 1);
    EXPECT_EQ(button.framed(), 1);
    EXPECT_EQ(button.accentColor(), 0);
    EXPECT_EQ(button.style(), makeDefaultButtonStyle());
    EXPECT_EQ(button.style().cornerRadius, 3);
    EXPECT_EQ(getElementClassCode(window, index), CLASS_TEXT_BUTTON);
    EXPECT_FALSE(button.tooltip().getWindow());
    EXPECT_EQ(button.createTextButton(window), 1);  // created already

    // These plain windows are no element hosts, and each of the three creation modes answers 0 on
    // them.
    ButtonElement stray;
    EXPECT_EQ(stray.createTextButton(plainWindow({0, 0, 50, 50})), 0);
    EXPECT_EQ(stray.createImageButton(plainWindow({0, 0, 50, 50})), 0);
    EXPECT_EQ(stray.createFromImage(plainWindow({0, 0, 50, 50})), 0);
}

TEST_F(ButtonTest, TheTextButtonsStyleAndCornerRadius) {
    ButtonStyle square = makeDefaultButtonStyle();
    // A radius of 0 in a style counts as not given, so this style lets the argument or the default
    // decide.
    square.cornerRadius = 0;
    ButtonStyle round = square;
    round.cornerRadius = 9;
    ButtonStyle blankFront = makeDefaultButtonStyle();
    // A style whose normal fill colour, fill alpha and overlay colour are all 0 is treated as no
    // style. Its radius of 12 goes with it, which is why the last row expects the default look
    // with the argument's 7.
    blankFront.normal.fillColor = blankFront.normal.fillAlpha = blankFront.normal.overlayColor = 0;
    blankFront.cornerRadius = 12;
    struct Row {
        const char* name;
        std::optional<ButtonStyle> style;
        int cornerRadius;
        ButtonStyle expected;
    };
    ButtonStyle defaultWith7 = makeDefaultButtonStyle();
    defaultWith7.cornerRadius = 7;
    ButtonStyle squareWith7 = square;
    squareWith7.cornerRadius = 7;
    ButtonStyle squareWith3 = square;
    squareWith3.cornerRadius = 3;
    // The radius is settled in this order: the style's own if it is not 0, then the argument's if
    // it is not 0, then 3. A square style with no argument thus ends at 3, and a style with 9
    // keeps it against an argument of 7.
    const Row rows[] = {
        {"no style, radius given", std::nullopt, 7, defaultWith7},
        {"square style, no radius", square, 0, squareWith3},
        {"square style, radius given", square, 7, squareWith7},
        {"own radius kept", round, 7, round},
        {"blank front counts as none", blankFront, 7, defaultWith7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ButtonElement button;
        TextButtonArgs args;
        args.style = row.style;
        args.cornerRadius = row.cornerRadius;
        ASSERT_GT(button.createTextButton(window, args), 0);
        EXPECT_EQ(button.style(), row.expected);
        // Destroyed within the row, so the next button is created on a host without it.
        button.destroyElement();
    }
}

TEST_F(ButtonTest, AnImageButtonsDefaultsAndAFramedOneAlwaysHotTracks) {
    ButtonElement plain, framed;
    ImageButtonArgs args;
    args.image = solidPng(16, 16, 0xFF2040C0);
    const int index = plain.createImageButton(window, args);
    ASSERT_GT(index, 0);
    EXPECT_EQ(plain.mode(), 0);
    // The 16 x 16 picture does not set the size here; the button keeps its default 60 x 25, unlike
    // one made by createFromImage.
    EXPECT_EQ(plain.getHostRect(), (Rect{0, 0, 60, 25}));
    EXPECT_EQ(plain.accentColor(), 0xFFFFFF);
    EXPECT_EQ(plain.backColor(), 0xFFFFFF);
    EXPECT_EQ(plain.hotTrack(), 1);
    EXPECT_EQ(plain.imageAbove(), 0);
    EXPECT_EQ(plain.framed(), 0);
    EXPECT_EQ(getElementClassCode(window, index), CLASS_IMAGE_BUTTON);
    // The middle of the 60 x 25 buffer: row 12, column 30, index 750.
    EXPECT_EQ(pixelsOf(bufferOf(index))[static_cast<std::size_t>(12 * 60 + 30)], 0xFF2040C0u);  // the image

    args.framed = 1;
    // Switched off on purpose, to show that a frame turns hot tracking back on.
    args.hotTrack = 0;
    args.accentColor = 0x00FF00;
    ASSERT_GT(framed.createImageButton(window, args), 0);
    EXPECT_EQ(framed.hotTrack(), 1);
    EXPECT_EQ(framed.accentColor(), 0x00FF00);
}

TEST_F(ButtonTest, AStateImageButtonTakesItsSizeAndMissingStatesFromTheNormalImage) {
    const std::string normal = solidPng(32, 24, 0xFF10A010);
    const std::string pressed = solidPng(32, 24, 0xFFA01010);
    ButtonElement button;
    StateImageButtonArgs args;
    args.left = 5, args.top = 6;
    args.normalImage = normal;
    // Hover and disabled are left out, and the checks below expect the normal picture in their
    // place.
    args.pressedImage = pressed;
    const int index = button.createFromImage(window, args);
    ASSERT_GT(index, 0);
    // The 32 x 24 picture placed at (5, 6) ends at x 5 + 32 = 37 and y 6 + 24 = 30.
    EXPECT_EQ(button.getHostRect(), (Rect{5, 6, 37, 30}));
    const ButtonStateImages images = button.getStateImages();
    EXPECT_EQ(images.normal, normal);
    EXPECT_EQ(images.hover, normal);
    EXPECT_EQ(images.pressed, pressed);
    EXPECT_EQ(images.disabled, normal);
    EXPECT_EQ(button.mode(), 2);
    EXPECT_EQ(button.drawTextOnImages(), 0);
    EXPECT_EQ(getElementClassCode(window, index), CLASS_IMAGE_BUTTON_FROM_IMAGE);
    EXPECT_EQ(pixelsOf(bufferOf(index))[static_cast<std::size_t>(12 * 32 + 16)], 0xFF10A010u);

    // Bytes that are no picture leave the size as given; a caption goes over the images.
    ButtonElement broken;
    StateImageButtonArgs bad;
    // With no picture to measure, the width stays at its unset 0 and the height at the given 20.
    bad.normalImage = "not a picture";
    bad.height = 20;
    bad.caption = "go";
    ASSERT_GT(broken.createFromImage(window, bad), 0);
    EXPECT_EQ(broken.width(), 0);
    EXPECT_EQ(broken.height(), 20);
    EXPECT_EQ(broken.drawTextOnImages(), 1);
}

TEST_F(ButtonTest, StateImagesChangeOnlyOnAStateImageButton) {
    ButtonElement text, images;
    textButton(text);
    // A text button has no state images, so the call answers 0 and stores nothing.
    EXPECT_EQ(text.setStateImages(solidPng(4, 4, 0xFF000000)), 0);
    EXPECT_TRUE(text.getStateImages().normal.empty());

    StateImageButtonArgs args;
    args.normalImage = solidPng(20, 20, 0xFF10A010);
    const int index = images.createFromImage(window, args);
    EXPECT_EQ(images.setStateImages(solidPng(20, 20, 0xFF0000FF), std::nullopt, std::nullopt, std::nullopt, 1), 1);
    // Creation stored the old normal picture as the hover one. An argument left out keeps what is
    // stored, so the hover picture does not follow the new normal picture.
    EXPECT_EQ(images.getStateImages().hover, args.normalImage);
    // 500 ms is longer than the fade's eight steps of 45 ms, 360 ms together.
    wait(500);  // the fade back to the normal face
    EXPECT_EQ(pixelsOf(bufferOf(index))[10 * 20 + 10], 0xFF0000FFu);
}

// New state images set between the host's show and its first paint (as the skin colour
// is at start) draw nothing and fade nothing: the first paint shows the new normal face.
TEST_F(ButtonTest, StateImagesSetBeforeTheHostsFirstPaintAreDrawnByThatPaint) {
    // A host of its own is needed because this test depends on the time before a first paint. It
    // is declared before the buttons and so outlives them.
    HostWindow late;
    const Hwnd host = testing::createHiddenHost(late, {600, 100, 700, 160});
    ASSERT_TRUE(host);
    ButtonElement images;
    StateImageButtonArgs args;
    args.normalImage = solidPng(20, 20, 0xFF10A010);
    const int index = images.createFromImage(host, args);
    ASSERT_GT(index, 0);
    ButtonElement hidden;
    // The second button starts at x 30, clear of the first, which ends at 20.
    args.left = 30;
    ASSERT_GT(hidden.createFromImage(host, args), 0);
    hidden.visible(0);
    // The paint this causes is not handled until pump() below, so the images are set in the gap
    // between the two.
    ShowWindow(host, SW_SHOW);
    for (ButtonElement* button : {&images, &hidden}) {
        EXPECT_EQ(button->setStateImages(solidPng(20, 20, 0xFF0000FF), std::nullopt, std::nullopt, std::nullopt, 1), 1);
        EXPECT_EQ(button->animationTimer(), 0) << "no fade before the first paint";
    }
    pump();
    // Read from the window's surface, not from the button's buffer, so it shows that the new
    // picture reached the window.
    EXPECT_EQ(GetWindowSurface(host)->at(10, 10), 0xFF0000FFu);
    DestroyWindow(host);
}

TEST_F(ButtonTest, ColoursTakeTheAccentAsOutlineWhenNoneIsGiven) {
    ButtonElement button;
    textButton(button);
    // One argument sets both accent and outline; a second one, as in the next call, sets the
    // outline by itself.
    button.setColors(0x0000FF);
    EXPECT_EQ(button.accentColor(), 0x0000FF);
    EXPECT_EQ(button.outlineColor(), 0x0000FF);
    button.setColors(0x00FF00, 0xFFFFFF);
    EXPECT_EQ(button.outlineColor(), 0xFFFFFF);
}

TEST_F(ButtonTest, TheHoverFaceFadesInOverEightStepsAndTheNormalFaceOnLeave) {
    ButtonElement button;
    textButton(button);
    const std::vector<std::uint32_t> normal = face(button, 0), hovered = face(button, 1);
    // If the two faces were equal, the comparisons during the fade would prove nothing.
    ASSERT_NE(normal, hovered);
    ASSERT_EQ(shown(button), normal);

    headless::mouseMove({60, 40});
    pump();
    const std::vector<std::uint32_t> first = shown(button);
    EXPECT_NE(first, normal);  // alpha 25 at once
    EXPECT_NE(first, hovered);
    EXPECT_NE(button.animationTimer(), 0);
    // 8 * 45 = 360 ms is the full fade. At 355 ms the last step is still due, and the 10 ms that
    // follow carry the clock to 365, just past it.
    wait(8 * 45 - 5);
    EXPECT_NE(shown(button), hovered) << "the fade ended early";
    wait(10);
    EXPECT_EQ(shown(button), hovered);
    // The picture is final before the timer ends, so one more interval is allowed before the timer
    // is expected to be gone.
    wait(45);
    EXPECT_EQ(button.animationTimer(), 0);

    leaveHost();
    EXPECT_NE(shown(button), normal);
    wait(8 * 45);
    EXPECT_EQ(shown(button), normal);
}

TEST_F(ButtonTest, ThePressedFaceShowsOnTheDownAndTheHoverFaceAfterTheClick) {
    ButtonElement button;
    textButton(button);
    const std::vector<std::uint32_t> normal = face(button, 0), hovered = face(button, 1);
    headless::mouseMove({60, 40});
    // After 100 ms two of the eight steps have passed, so a fade is certainly running when the
    // button goes down.
    wait(100);  // mid-fade
    headless::mouseDown({60, 40});
    pump();
    EXPECT_EQ(button.animationTimer(), 0) << "the running fade was not finished";
    const std::vector<std::uint32_t> pressed = shown(button);
    EXPECT_NE(pressed, normal);
    EXPECT_NE(pressed, hovered);
    // More than four fade intervals; an unchanged picture afterwards shows that the pressed face
    // was put up at once.
    wait(200);
    EXPECT_EQ(shown(button), pressed) << "the pressed face faded";

    RecordingRoutine clicked(0, 2);
    // Set between press and release, because the click comes with the release.
    button.setClickHandler(clicked.handle);
    headless::mouseUp({60, 40});
    wait(8 * 45);
    EXPECT_EQ(clicked.calls.size(), 1u);
    EXPECT_EQ(shown(button), hovered);
}

// A text button's fade leaves the corners outside its rounded clip as they were: the
// final picture is the hover face inside the clip and the normal face outside, for each
// size in turn (the clip of each size is built once and met again).
TEST_F(ButtonTest, AFadeKeepsTheCornersOutsideTheRoundedClipOfEachSize) {
    struct Size2 {
        int width, height;
    };
    // 100 x 40 comes twice, so its second use meets the clip made for the first. 60 and 61 differ
    // by one pixel in width, which would expose a clip reused for the wrong size.
    const Size2 sizes[] = {{100, 40}, {60, 25}, {100, 40}, {61, 25}};
    int top = 10;
    // The list keeps the earlier buttons alive while later sizes are tested.
    std::vector<std::unique_ptr<ButtonElement>> buttons;
    for (const Size2& size : sizes) {
        SCOPED_TRACE(::testing::Message() << size.width << " x " << size.height);
        auto& button = *buttons.emplace_back(std::make_unique<ButtonElement>());
        TextButtonArgs args;
        args.left = 20, args.top = top, args.width = size.width, args.height = size.height;
        args.caption = "OK";
        ASSERT_GT(button.createTextButton(window, args), 0);
        pump();
        // The whole picture is taken here, since inner() would cut off the very corners this test
        // is about.
        const std::vector<std::uint32_t> normal = pixelsOf(bufferOf(button.getIndex()));
        const Hdc hoverFace = button.renderFace(1);
        const std::vector<std::uint32_t> hovered = pixelsOf(hoverFace);
        deleteDc(hoverFace);
        ASSERT_EQ(normal.size(), hovered.size());
        // A region leaves out its right and bottom edges, so both are given one past the size.
        const Hrgn round = CreateRoundRectRgn(0, 0, size.width + 1, size.height + 1, 5, 5);
        std::vector<std::uint32_t> expected(normal.size());
        for (int y = 0; y < size.height; ++y) {
            for (int x = 0; x < size.width; ++x) {
                const auto i = static_cast<std::size_t>(y * size.width + x);
                // Builds the expected end of the fade pixel by pixel: hover inside the clip,
                // untouched normal face outside.
                expected[i] = PtInRegion(round, x, y) ? hovered[i] : normal[i];
            }
        }
        DeleteObject(round);
        // Makes sure the fade has something visible to do.
        ASSERT_NE(expected, normal);
        headless::mouseMove({20 + size.width / 2, top + size.height / 2});
        // 450 ms covers the 360 ms of the fade and the later tick that ends the timer.
        wait(10 * 45);
        EXPECT_EQ(button.animationTimer(), 0);
        EXPECT_EQ(pixelsOf(bufferOf(button.getIndex())), expected);
        leaveHost();
        wait(10 * 45);
        // The buttons are stacked 5 pixels apart, with tops at 10, 55, 85 and 130, so the mouse
        // meets one at a time.
        top += size.height + 5;
    }
}

// A button with a state frame fades in its framed face: the fade's picture stays its own
// while other elements paint (a paint releases the pictures a frame retired), and the
// fade ends on what a paint in that state draws, frame included.
TEST_F(ButtonTest, AFramedButtonFadesToItsFramedFaceWhileOtherElementsPaint) {
    ButtonElement button, other, twin;
    textButton(button);
    TextButtonArgs args;
    args.left = 20, args.top = 100, args.width = 100, args.height = 40;
    args.caption = "OK";
    ASSERT_GT(other.createTextButton(window, args), 0);
    args.left = 200;
    ASSERT_GT(twin.createTextButton(window, args), 0);
    // Normal and hover frames have different colours, so a fade that kept the old frame would not
    // match the expected picture.
    const ElementStyleArgs frame{.size = 4, .mode = 0, .normalColor = 0xFF3366CCu, .hoverColor = 0xFFCC3300u,
                                 .redraw = 1};
    ASSERT_EQ(setElementStyle(button, frame), 1);
    // The twin has the same size, caption and frame as the button, which makes their buffers
    // comparable pixel for pixel.
    ASSERT_EQ(setElementStyle(twin, frame), 1);
    pump();
    struct Step {
        const char* name;
        std::function<void()> move;
        int state, paintMode;
    };
    // The order of the steps matters: the leave step needs the button to be hot from the hover
    // step.
    const Step steps[] = {
        {"hover", [] { headless::mouseMove({60, 40}); }, VISUAL_STATE_HOT, 1},
        {"leave", [this] { leaveHost(); }, VISUAL_STATE_NORMAL, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // What a paint in that state shows, drawn by the twin.
        hostTable().recordOfWindow(window)->element(twin.getIndex())->visualState = step.state;
        // The twin's state was written straight into its record, so this paint gives the final
        // framed picture with no mouse and no fade involved.
        twin.paint(step.paintMode);
        const std::vector<std::uint32_t> expected = pixelsOf(bufferOf(twin.getIndex()));
        step.move();
        pump();
        wait(100);  // mid-fade
        // Another element's paint in the middle of the fade is the condition under test; without
        // it the fade's picture would face no release.
        other.paint(2);
        wait(8 * 45);
        EXPECT_EQ(button.animationTimer(), 0);
        EXPECT_EQ(pixelsOf(bufferOf(button.getIndex())), expected);
    }
}

// A hover copies the face kept from the last one; whatever the face is drawn from must
// make it drawn again. Each row changes one thing on a button whose faces are kept and on
// a twin that has drawn nothing yet: both must then show the same faces.
TEST_F(ButtonTest, AKeptFaceIsDrawnAgainWhenWhatItIsDrawnFromChanges) {
    StateSkin outlined;
    outlined.setColorMode(Argb(0xFF20C040), {}, {}, {}, 0, 2, 0);
    ButtonStyle flat = makeColourButtonStyle(ColorRef(0x4080C0));
    struct Row {
        const char* name;
        std::function<void(ButtonElement&)> change;
        // When false, the old picture is not compared. Changing nothing keeps the faces, and the
        // colours row claims only that button and twin agree.
        bool looksDifferent;
    };
    const Row rows[] = {
        {"nothing", [](ButtonElement&) {}, false},
        {"the caption", [](ButtonElement& b) { b.caption(std::string("Cancel")); }, true},
        {"the size", [](ButtonElement& b) { b.setBounds({}, {}, 120, 30); }, true},
        {"the looks", [&](ButtonElement& b) { b.style(flat); }, true},
        {"the font", [](ButtonElement& b) { b.setFont({.size = 18}); }, true},
        {"the skin", [&](ButtonElement& b) { b.setSkin(outlined); }, true},
        {"the colours", [](ButtonElement& b) { b.setColors(0x0000FF, 0x00FF00); }, false},
    };
    // Unlike face(), this keeps the corners, so a difference in the outline or rounding is seen
    // too.
    const auto whole = [](ButtonElement& b, int hover) {
        const Hdc dc = b.renderFace(hover);
        std::vector<std::uint32_t> out = pixelsOf(dc);
        deleteDc(dc);
        return out;
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ButtonElement button, twin;
        textButton(button);
        TextButtonArgs args;
        // Same size and caption as the button, only at another place; position must not affect a
        // face.
        args.left = 150, args.top = 20, args.width = 100, args.height = 40, args.caption = "OK";
        ASSERT_GT(twin.createTextButton(window, args), 0);
        // Besides recording the old look, these calls make the button keep both faces. Without
        // them the change would meet nothing stale.
        const std::vector<std::uint32_t> before[2] = {whole(button, 0), whole(button, 1)};
        EXPECT_EQ(whole(button, 1), before[1]) << "a kept face differs from its drawing";
        r.change(button);
        // The twin has not rendered a transition face yet, so what it gives after the change
        // cannot come from an older one.
        r.change(twin);
        for (int hover : {0, 1}) {
            const std::vector<std::uint32_t> after = whole(button, hover);
            EXPECT_EQ(after, whole(twin, hover)) << "hover " << hover;
            if (r.looksDifferent) {
                EXPECT_NE(after, before[hover]) << "hover " << hover;
            }
        }
    }
}

// The first hover after a change copies a face drawn while the loop was idle; that face
// must be the one a hover would draw then.
TEST_F(ButtonTest, TheTransitionFacesAreDrawnAtIdleAfterTheNormalFace) {
    ButtonElement button, disabled;
    textButton(button);
    TextButtonArgs args;
    args.left = 20, args.top = 80, args.width = 100, args.height = 40, args.caption = "OK";
    ASSERT_GT(disabled.createTextButton(window, args), 0);
    disabled.disabled(1);
    // Gives the loop the idle time in which the faces are drawn; nothing here hovers or calls
    // renderFace first.
    wait(100);
    ASSERT_TRUE(button.keptFace(1));
    ASSERT_TRUE(button.keptFace(0));
    EXPECT_FALSE(disabled.keptFace(1)) << "a disabled button fades nothing in";
    // Copied as pixels, because the caption change below replaces the kept face. The context stays
    // with the button and is not deleted.
    const std::vector<std::uint32_t> okHover = pixelsOf(button.keptFace(1));

    button.caption(std::string("Cancel"));
    wait(100);
    EXPECT_EQ(elementTimerCount(window), 0) << "the idle timer outlived its work";
    ASSERT_TRUE(button.keptFace(1));
    const std::vector<std::uint32_t> keptHover = pixelsOf(button.keptFace(1));
    const std::vector<std::uint32_t> keptNormal = pixelsOf(button.keptFace(0));
    // Without this check, a face left over from "OK" could pass as kept.
    EXPECT_NE(keptHover, okHover);
    // A twin made now draws its faces on the spot.
    ButtonElement twin;
    // Size 100 x 40 carries over from the arguments above; only place and caption change.
    args.left = 150, args.top = 20, args.caption = "Cancel";
    ASSERT_GT(twin.createTextButton(window, args), 0);
    for (int hover : {1, 0}) {
        // These are the twin's own drawings, so equality means that drawing at idle gives the same
        // result as drawing on demand.
        const Hdc dc = twin.renderFace(hover);
        EXPECT_EQ(pixelsOf(dc), hover ? keptHover : keptNormal) << "hover " << hover;
        deleteDc(dc);
    }
}

TEST_F(ButtonTest, AButtonGoneBeforeTheIdleMomentLeavesNoTimer) {
    {
        // The inner scope ends the button's life before the clock moves, while the drawing asked
        // for by the new caption is still pending.
        ButtonElement button;
        textButton(button);
        button.caption(std::string("Cancel"));
    }
    wait(100);
    EXPECT_EQ(elementTimerCount(window), 0);
}

TEST_F(ButtonTest, AFaceWithADrawHookIsDrawnForEveryHover) {
    ButtonElement button;
    textButton(button);
    RecordingRoutine hook(0, 16);
    button.setDrawHook(hook.handle, 0);
    // A face copied from a kept one would not call the hook, so two requests must give two calls.
    for (int round = 0; round < 2; ++round) deleteDc(button.renderFace(1));
    EXPECT_EQ(hook.calls.size(), 2u);
    // The hook is declared after the button and is destroyed first, so the button has to let go of
    // its handle before that.
    button.setDrawHook(0, 0);
}

TEST_F(ButtonTest, ADisabledButtonRendersNoTransitionFace) {
    ButtonElement button;
    const int index = textButton(button);
    button.disabled(1);
    // The result is an empty context, so there is nothing to delete.
    EXPECT_FALSE(button.renderFace(1));
    // Only the explicit paint at the end is judged by this mark; the hover in between is judged by
    // the timer, which must not start.
    markUnpainted(index);
    headless::mouseMove({60, 40});
    wait(100);
    EXPECT_EQ(button.animationTimer(), 0);
    button.paint(9);  // the paint still draws, with the disabled face
    EXPECT_TRUE(paintedSinceMark(index));
}

TEST_F(ButtonTest, ReleasingSpaceClicksWithTheHostAndTheIndex) {
    ButtonElement button;
    const int index = textButton(button);
    RecordingRoutine clicked(0, 2);
    button.setClickHandler(clicked.handle);
    // The keys are sent to the host window, and focus decides which element gets them.
    button.setFocus();
    SendMessage(window, WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_TRUE(clicked.calls.empty()) << "pressing the key clicked";
    SendMessage(window, WM_KEYUP, VK_SPACE, 0);
    // Another key's release must not add a second click, so the check below expects exactly one
    // call.
    SendMessage(window, WM_KEYUP, 'A', 0);
    EXPECT_EQ(clicked.calls, (std::vector<std::vector<std::intptr_t>>{{window.raw(), index}}));
}

TEST_F(ButtonTest, TheTooltipShowsOnTheButtonAndFollowsItsMoves) {
    ButtonElement button;
    textButton(button, "保存");
    const TooltipControl& tip = button.tooltip();
    ASSERT_TRUE(IsWindow(tip.getWindow()));
    EXPECT_EQ(tip.getToolCount(), 1);
    hover({60, 40});
    EXPECT_EQ(GetTooltipShownText(tip.getWindow()), "保存");

    // The mouse leaves first, so the next hover begins afresh and no tip from the old place is
    // still up.
    leaveHost();
    button.move(150, 100);
    // (60, 40) was inside the button before the move. It now covers x 150 to 250 and y 100 to 140,
    // so only (190, 120) may show the tip.
    hover({60, 40});
    EXPECT_EQ(GetTooltipShownText(tip.getWindow()), "");
    hover({190, 120});
    EXPECT_EQ(GetTooltipShownText(tip.getWindow()), "保存");

    leaveHost();
    button.visible(0);
    hover({190, 120});
    EXPECT_EQ(GetTooltipShownText(tip.getWindow()), "") << "a hidden button showed its tip";
}

TEST_F(ButtonTest, ATooltipGivenLaterShowsFromTheNextHover) {
    ButtonElement button;
    textButton(button);
    EXPECT_FALSE(button.tooltip().getWindow());
    // An empty text is no reason to make a tooltip window; the first text that is not empty
    // creates it.
    button.setTooltipText("");
    EXPECT_FALSE(button.tooltip().getWindow());
    button.setTooltipText("later");
    ASSERT_TRUE(IsWindow(button.tooltip().getWindow()));
    EXPECT_EQ(button.tooltipText(), "later");
    hover({60, 40});
    EXPECT_EQ(GetTooltipShownText(button.tooltip().getWindow()), "later");
}

TEST_F(ButtonTest, DestroyClearsTheMembersAndTheTooltipButKeepsTheStyle) {
    ButtonElement button;
    textButton(button, "tip");
    ButtonStyle own = makeDefaultButtonStyle();
    // 11 is not the default 3, so a style that was reset to the default look would be noticed.
    own.cornerRadius = 11;
    button.style(own);
    // Taken before the destroy, because the control no longer knows its window afterwards.
    const Hwnd tipWindow = button.tooltip().getWindow();
    button.destroyElement();
    EXPECT_EQ(button.tooltipText(), "");
    EXPECT_EQ(button.mode(), 0);
    EXPECT_EQ(button.framed(), 0);
    EXPECT_EQ(button.style(), own);
    // Both sides are checked: the window itself is gone, and the control has dropped its handle to
    // it.
    EXPECT_FALSE(IsWindow(tipWindow));
    EXPECT_FALSE(button.tooltip().getWindow());
}

TEST_F(ButtonTest, ModeZeroDrawsWithoutPresentingAndASnapshotRequestGetsPng) {
    ButtonElement button;
    const int index = textButton(button);
    pump();
    // The baseline is read after pump(), so paints still waiting from the creation are not
    // counted.
    const int presented = headless::presentCount(window);
    // A new caption, drawn by mode 0 but not shown: mode 9 shows it (a paint that changes
    // nothing the window shows has nothing to present).
    button.setCaptionText("Cancel");
    markUnpainted(index);
    button.paint(0);
    EXPECT_TRUE(paintedSinceMark(index));
    // The mark shows that mode 0 drew, while the unchanged count shows that nothing was sent to
    // the window.
    EXPECT_EQ(headless::presentCount(window), presented);
    button.paint(9);
    EXPECT_GT(headless::presentCount(window), presented);

    const testing::PngPixels png = testing::decodePng(button.snapshot(nullptr, {}, {}, 1));
    ASSERT_EQ(png.width, 100);
    ASSERT_EQ(png.height, 40);
    // A point near the top edge but away from the corners must be fully opaque in the encoded
    // picture.
    EXPECT_EQ(png.alpha(50, 5), 255u);
}

}  // namespace
}  // namespace sonivex
