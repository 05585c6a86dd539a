// Picture element: placements and the back colour on the rendered buffer, rotation (kept
// across a new image), the slideshow's interval, order and cross-fade on the virtual
// clock, its pause while hidden, the mouse-move routine, snapshots and teardown.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/win/messages.h"
#include "ui/controls/PictureElement.h"
#include "ui/controls/control_scene.h"
#include "ui/controls/host_control_scene.h"
#include "ui/core/ElementTimers.h"
#include "ui/draw/draw_fixtures.h"

namespace sonivex::testing {
namespace {

using namespace platform;

// Pixels are read as ARGB with red above blue, while the backColor arguments below are COLORREFs
// with red lowest: 0x0000FF there is red.
constexpr std::uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

// The tests read the element's own rendered buffer, through single pixels or through the box
// around all its ink, whose right and bottom edges are inclusive. Time passes through tick()
// alone, so slide changes and fade steps fall on exact milliseconds.
class PictureTest : public ControlScene {
protected:
    InkBox inkOf(const PictureElement& p) { return inkBox(rec(p.getIndex()).bufferDc); }
    std::uint32_t pixel(const PictureElement& p, int x, int y) { return bufferPixel(p.getIndex(), x, y); }
    // A 100 x 50 image, red on its left half and blue on its right half.
    static std::string halves() {
        // The second fill covers x 50 to 99. Two colours let a test tell which way the image was
        // turned.
        fixtures::Bitmap image(100, 50, kRed);
        image.fill(50, 0, 50, 50, kBlue);
        return image.png();
    }
};

TEST_F(PictureTest, CreatedWithOnlyTheHostItIs200By160WithoutBackColour) {
    PictureElement p;
    ASSERT_GT(p.create(window), 0);
    EXPECT_EQ(p.width(), 200);
    EXPECT_EQ(p.height(), 160);
    EXPECT_EQ(p.backColor(), -1);
    EXPECT_EQ(getElementClassCode(window, p.getIndex()), CLASS_PICTURE);
    EXPECT_EQ(rec(p.getIndex()).takesFocus, 0);
    // A second create on a live element hands back the index it already has.
    EXPECT_EQ(p.create(window, {.left = 50}), p.getIndex());
    PictureElement refused;
    // A plain window is not accepted as a host, and create answers 0.
    EXPECT_EQ(refused.create(plainWindow({0, 0, 50, 50})), 0);
}

TEST_F(PictureTest, PlacementsPutA100By50ImageInA200By160Picture) {
    // Centring gives (200 - 100) / 2 = 50 and (160 - 50) / 2 = 55, so the ink ends at 149 and 104.
    // Mode 7 is no known placement and draws nothing.
    const struct {
        int mode;
        InkBox ink;
    } cases[] = {{PICTURE_TOP_LEFT, {0, 0, 99, 49}},
                 {PICTURE_TOP_RIGHT, {100, 0, 199, 49}},
                 {PICTURE_CENTRED, {50, 55, 149, 104}},
                 {PICTURE_STRETCHED, {0, 0, 199, 159}},
                 {PICTURE_TILED, {}},  // a picture keeps its image only rendered: nothing to tile
                 {7, {}}};
    for (const auto& c : cases) {
        PictureElement p;
        ASSERT_GT(p.create(window, {.image = fixtures::solidPng(100, 50, kGreen), .drawMode = c.mode}), 0);
        p.paint(9);
        const InkBox ink = inkOf(p);
        EXPECT_EQ(ink.empty(), c.ink.empty()) << "mode " << c.mode;
        // An empty box has no edges worth comparing.
        if (!c.ink.empty()) {
            EXPECT_EQ((std::vector{ink.left, ink.top, ink.right, ink.bottom}),
                      (std::vector{c.ink.left, c.ink.top, c.ink.right, c.ink.bottom}))
                << "mode " << c.mode;
            EXPECT_EQ(pixel(p, (ink.left + ink.right) / 2, (ink.top + ink.bottom) / 2), kGreen) << "mode " << c.mode;
        }
        p.destroyElement();
    }
}

TEST_F(PictureTest, TheBackColourIsFilledOverTheImage) {
    PictureElement tinted, tiled;
    ASSERT_GT(tinted.create(window, {.width = 100,
                                     .height = 50,
                                     .image = fixtures::solidPng(100, 50, kBlue),
                                     .backColor = 0x0000FF,
                                     .backAlpha = 128}),
              0);
    tinted.paint(9);
    // At alpha 128 the red covers 128/255 of the blue, which leaves 255 - 128 = 127 of it. The
    // tolerance of 2 allows for rounding.
    const std::uint32_t mixed = pixel(tinted, 50, 25);
    EXPECT_EQ(mixed >> 24, 0xFFu);
    EXPECT_NEAR(int((mixed >> 16) & 0xFF), 128, 2) << std::hex << mixed;  // red over blue
    EXPECT_NEAR(int(mixed & 0xFF), 127, 2) << std::hex << mixed;
    // Mode 4 draws no image, the colour still shows.
    ASSERT_GT(tiled.create(window, {.top = 60,
                                    .width = 100,
                                    .height = 50,
                                    .image = fixtures::solidPng(10, 10, kBlue),
                                    .drawMode = PICTURE_TILED,
                                    .backColor = 0x00FF00,
                                    .backAlpha = 255}),
              0);
    tiled.paint(9);
    EXPECT_EQ(pixel(tiled, 5, 5), kGreen);
}

TEST_F(PictureTest, RotationTurnsTheImageInsideItsOwnAreaAndSurvivesANewImage) {
    PictureElement p;
    ASSERT_GT(p.create(window, {.image = halves()}), 0);
    EXPECT_EQ(p.rotation(90), 90.0f);
    EXPECT_EQ(p.rotation(), 90.0f);
    // Turned about (50, 25): a 50-wide, 100-high image whose middle 50 rows show.
    const InkBox turned = inkOf(p);
    // The turned image is 50 wide about x 50, so 25 to 74. It is 100 high about y 25, so -25 to
    // 74, which is cut to the image's own rows 0 to 49.
    EXPECT_EQ((std::vector{turned.left, turned.top, turned.right, turned.bottom}), (std::vector{25, 0, 74, 49}));
    EXPECT_EQ(pixel(p, 50, 5), kRed) << "the left half turns to the top";
    EXPECT_EQ(pixel(p, 50, 45), kBlue);
    // The empty second argument keeps the draw mode, and the 1 asks for a redraw. An image drawn
    // upright would have ink from 0 to 99.
    p.setImage(halves(), {}, 1);
    EXPECT_EQ(p.rotation(), 90.0f);
    const InkBox again = inkOf(p);
    EXPECT_EQ((std::vector{again.left, again.right}), (std::vector{25, 74})) << "the new image was drawn upright";
    EXPECT_EQ(pixel(p, 50, 5), kRed);
    // Angles that are no number draw nothing sensible but leave the picture working.
    p.rotation(std::numeric_limits<float>::infinity());
    p.rotation(std::numeric_limits<float>::quiet_NaN());
    // The angle is replaced, not added to the old one: a sum with NaN would stay NaN and the
    // picture could not recover.
    p.rotation(0);
    EXPECT_EQ(pixel(p, 5, 25), kRed);
    EXPECT_EQ(pixel(p, 95, 25), kBlue);
}

TEST_F(PictureTest, SetImageReplacesWhatIsGivenAndRedrawsOnlyWhenAsked) {
    PictureElement p;
    ASSERT_GT(p.create(window, {.image = fixtures::solidPng(20, 20, kRed), .drawMode = PICTURE_TOP_RIGHT}), 0);
    p.paint(9);
    // Delivers the pending paints first, so that the count below is a steady baseline.
    pump();
    EXPECT_EQ(p.imageWidth(), 20);
    const int presented = headless::presentCount(window);
    p.setImage(fixtures::solidPng(30, 10, kBlue));
    EXPECT_EQ(p.drawMode(), PICTURE_TOP_RIGHT);
    EXPECT_EQ(p.imageWidth(), 30);
    EXPECT_EQ(p.getImage(), fixtures::solidPng(30, 10, kBlue));
    // The 30-wide image sits at the top right, on x 170 to 199 and y 0 to 9.
    EXPECT_EQ(pixel(p, 185, 5), kBlue) << "the buffer holds the new image";
    pump();
    EXPECT_EQ(headless::presentCount(window), presented) << "presented without being asked";
    // An empty image argument keeps the current image, so this changes just the placement.
    p.setImage({}, PICTURE_TOP_LEFT, 1);
    EXPECT_EQ(pixel(p, 5, 5), kBlue);
    // Bytes that do not decode still replace the old image: the width drops to 0 and the buffer is
    // left without ink.
    p.setImage(std::string("not an image"), {}, 1);
    EXPECT_EQ(p.imageWidth(), 0);
    EXPECT_TRUE(inkOf(p).empty());
}

TEST_F(PictureTest, SlideIntervalDefaultsTo3000AndIsAtLeast1000) {
    const struct {
        std::optional<int> interval;
        int used;
    } cases[] = {{std::nullopt, 3000}, {500, 1000}, {1000, 1000}, {2500, 2500}};
    for (const auto& c : cases) {
        PictureElement p;
        ASSERT_GT(p.create(window), 0);
        for (std::uint32_t colour : {kRed, kGreen, kBlue}) p.addSlide(fixtures::solidPng(200, 160, colour));
        p.startSlideshow(c.interval);
        EXPECT_EQ(p.slideInterval(), c.used);
        std::vector<int> changes;
        // Starts from the slide already showing, so the first entry in `changes` is a real advance
        // and not the start of the show.
        int last = p.slideIndex();
        tick(3 * c.used + 10, [&](int ms) {
            if (p.slideIndex() != last) changes.push_back(ms);
            last = p.slideIndex();
        });
        EXPECT_EQ(changes, (std::vector{c.used, 2 * c.used, 3 * c.used})) << c.used;
        EXPECT_EQ(p.slideIndex(), 1) << "three slides run 1, 2, 3, 1";
        p.destroyElement();
    }
}

TEST_F(PictureTest, ACrossFadeTakesTwelveStepsOf21EndingOpaque) {
    PictureElement p;
    ASSERT_GT(p.create(window, {.width = 40, .height = 30, .image = fixtures::solidPng(40, 30, kRed)}), 0);
    p.paint(9);
    p.addSlide(fixtures::solidPng(40, 30, kBlue));
    // The interval is far longer than the 1400 ms watched, so no slide change disturbs the fade.
    p.startSlideshow(5000);
    std::vector<int> alphas;
    std::vector<std::uint32_t> blue;
    tick(1400, [&](int ms) {
        if (ms % 100 != 0) return;
        alphas.push_back(p.fadeAlpha());
        blue.push_back(pixel(p, 20, 15) & 0xFF);
    });
    // The alpha is 21 times the step up to 231. The twelfth step uses 255 instead of 12 * 21 =
    // 252, which would leave a trace of the old image. The thirteenth tick ends the fade and sets
    // the alpha back to 0.
    EXPECT_EQ(alphas, (std::vector{21, 42, 63, 84, 105, 126, 147, 168, 189, 210, 231, 255, 0, 0}));
    EXPECT_EQ(p.fadeTimerId(), 0) << "the fade timer runs on after its thirteenth tick";
    EXPECT_EQ(p.fadeStep(), 0);
    // Each step blends the slide over what the buffer shows: the old image fades out.
    EXPECT_NEAR(int(blue[0]), 21, 1);
    // Since the blends build on each other, blue rises faster than the alpha: 21 after the first
    // step, then about 21 + 234 * 42 / 255 = 60. It can reach 255 before the last step, hence the
    // second condition.
    for (std::size_t i = 1; i < 12; ++i) EXPECT_TRUE(blue[i] > blue[i - 1] || blue[i] == 255) << "step " << i;
    EXPECT_EQ(pixel(p, 20, 15), kBlue);
    EXPECT_EQ(elementTimerCount(window), 1) << "only the slide timer is left";
}

TEST_F(PictureTest, StretchedSlidesFillTheInsideOfTheSkin) {
    // The picture is given the skin's address. Declared first, the skin is destroyed after the
    // picture.
    StateSkin skin;
    skin.setColorMode(Argb(0xFF202020));
    skin.setBorderAndRadius(4, 0);
    PictureElement p;
    ASSERT_GT(p.create(window, {.width = 60, .height = 40, .skin = &skin}), 0);
    p.addSlide(fixtures::solidPng(10, 10, kGreen));
    // The second argument asks for stretched slides. The 10 x 10 slide then has to reach pixel 54,
    // 34, just inside the 4-wide border of a 60 x 40 picture.
    p.startSlideshow({}, 1);
    // Twelve fade steps of 100 ms make the slide opaque.
    tick(1200);
    EXPECT_EQ(pixel(p, 30, 20), kGreen);
    EXPECT_EQ(pixel(p, 54, 34), kGreen);
    EXPECT_NE(pixel(p, 1, 1), kGreen) << "the slide covered the skin's border";
}

TEST_F(PictureTest, HidingPausesTheSlideshowAndShowingResumesItFromTheSameSlide) {
    PictureElement p;
    ASSERT_GT(p.create(window, {.width = 40, .height = 30}), 0);
    for (std::uint32_t colour : {kRed, kGreen, kBlue}) p.addSlide(fixtures::solidPng(40, 30, colour));
    p.startSlideshow(2000);
    // The change to slide 2 comes at 2000 ms, so the picture is hidden with that slide's fade
    // still under way.
    tick(2500);
    ASSERT_EQ(p.slideIndex(), 2);
    p.visible(0);
    // A paused show still counts as running although both its timers are gone. That is how showing
    // the picture knows to resume it, while a stopped show stays stopped.
    EXPECT_EQ(p.isSlideshowRunning(), 1);
    EXPECT_EQ(p.slideTimerId(), 0);
    EXPECT_EQ(p.fadeTimerId(), 0);
    EXPECT_EQ(elementTimerCount(window), 0);
    tick(5000);
    EXPECT_EQ(p.slideIndex(), 2);
    p.visible(1);
    EXPECT_NE(p.slideTimerId(), 0);
    EXPECT_NE(p.fadeTimerId(), 0);
    // Showing starts both timers afresh: 1300 ms is enough for the whole fade, and the 700 ms
    // further down complete a full interval of 2000.
    tick(1300);
    EXPECT_EQ(pixel(p, 20, 15), kGreen) << "showing again faded in the current slide";
    EXPECT_EQ(p.slideIndex(), 2);
    tick(700);
    EXPECT_EQ(p.slideIndex(), 3);
    p.stopSlideshow();
    EXPECT_EQ(p.isSlideshowRunning(), 0);
    p.visible(0);
    p.visible(1);
    EXPECT_EQ(elementTimerCount(window), 0) << "a stopped slideshow came back with the picture";
}

TEST_F(PictureTest, ClearingSlidesStopsTheShowAndRestoresThePicture) {
    PictureElement p;
    ASSERT_GT(p.create(window, {.width = 40, .height = 30, .image = fixtures::solidPng(40, 30, kRed)}), 0);
    p.paint(9);
    p.addSlide(fixtures::solidPng(40, 30, kBlue));
    // addSlide answers with the number of slides so far.
    EXPECT_EQ(p.addSlide(fixtures::solidPng(40, 30, kGreen)), 2);
    p.startSlideshow();
    tick(1300);
    ASSERT_EQ(pixel(p, 20, 15), kBlue);
    p.clearSlides();
    EXPECT_EQ(p.slideCount(), 0);
    EXPECT_EQ(p.slideIndex(), 0);
    EXPECT_EQ(p.isSlideshowRunning(), 0);
    EXPECT_EQ(elementTimerCount(window), 0);
    // The slides had been blended over the picture's own image in the buffer, so clearing them has
    // to draw that image again.
    EXPECT_EQ(pixel(p, 20, 15), kRed);
    // Resumed with no slides: nothing starts.
    p.resumeSlideshow();
    // The index goes to 1 even with no slides, so it does not prove that a slide exists.
    EXPECT_EQ(p.slideIndex(), 1);
    tick(2000);
    EXPECT_EQ(pixel(p, 20, 15), kRed);
}

TEST_F(PictureTest, TimerTicksOfOtherIdsAreIgnored) {
    PictureElement p;
    ASSERT_GT(p.create(window), 0);
    p.addSlide(fixtures::solidPng(4, 4, kRed));
    p.startSlideshow();
    // Adding both ids and 100 gives an id that belongs to neither timer.
    const std::intptr_t other = p.slideTimerId() + p.fadeTimerId() + 100;
    p.onTimer(window, WM_TIMER, other, 0);
    // A stopped timer's id reads 0, so a tick with id 0 must not be taken for one of the picture's
    // own.
    p.onTimer(window, WM_TIMER, 0, 0);
    EXPECT_EQ(p.fadeStep(), 0);
    EXPECT_EQ(p.slideIndex(), 1);
}

TEST_F(PictureTest, MouseMovesReachTheRoutineWithSignedCoordinates) {
    PictureElement p;
    ASSERT_GT(p.create(window), 0);
    send(p, WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));  // no routine yet: nothing to call
    RecordingRoutine moved(0, 4);
    p.setMouseMoveHandler(moved.handle);
    send(p, WM_MOUSEMOVE, 0, MAKELPARAM(12, 34));
    // MAKELPARAM keeps 16 bits of each coordinate, so -1 travels as 0xFFFF. Read without its sign
    // it would come out as 65535.
    send(p, WM_MOUSEMOVE, 0, MAKELPARAM(-1, -20));
    ASSERT_EQ(moved.calls.size(), 2u);
    EXPECT_EQ(moved.calls[0], (std::vector<std::intptr_t>{window.raw(), p.getIndex(), 12, 34}));
    EXPECT_EQ(moved.calls[1], (std::vector<std::intptr_t>{window.raw(), p.getIndex(), -1, -20}));
}

TEST_F(PictureTest, ASnapshotOfItsOwnPaintHoldsTheImage) {
    PictureElement p;
    ASSERT_GT(
        p.create(window,
                 {.width = 40, .height = 30, .image = fixtures::solidPng(20, 10, kBlue), .drawMode = PICTURE_CENTRED}),
        0);
    // No paint comes before this, so the snapshot has to draw the element itself. The 20 x 10
    // image is centred on x 10 to 29 and y 10 to 19, and pixel 2, 2 outside it stays transparent.
    const std::string png = p.snapshot(nullptr, {}, {}, 1);
    ASSERT_FALSE(png.empty());
    EXPECT_EQ(fixtures::pixelOf(png, 20, 15), kBlue);
    EXPECT_EQ(fixtures::pixelOf(png, 2, 2) >> 24, 0u);
}

TEST_F(PictureTest, DestroyStopsTheSlideshowAndClearsThePicture) {
    PictureElement p;
    ASSERT_GT(p.create(window, {.image = fixtures::solidPng(10, 10, kRed)}), 0);
    p.addSlide(fixtures::solidPng(10, 10, kBlue));
    p.startSlideshow();
    // One timer changes the slides and the other runs the first slide's fade.
    ASSERT_EQ(elementTimerCount(window), 2);
    p.destroyElement();
    EXPECT_EQ(elementTimerCount(window), 0);
    EXPECT_EQ(p.isSlideshowRunning(), 0);
    EXPECT_EQ(p.slideCount(), 0);
    EXPECT_TRUE(p.getImage().empty());
    EXPECT_EQ(p.imageWidth(), 0);
    // Runs past the default interval of 3000 ms, when a slide timer left behind would fire.
    tick(4000);
}

TEST_F(PictureTest, APictureObjectGoneMidSlideshowLeavesNoTimer) {
    {
        PictureElement p;
        ASSERT_GT(p.create(window), 0);
        p.addSlide(fixtures::solidPng(10, 10, kBlue));
        p.startSlideshow();
        // Stops partway through the fade, so both timers are live when the scope ends and the
        // destructor has to remove them without a destroyElement call.
        tick(500);
    }
    EXPECT_EQ(elementTimerCount(window), 0);
    // A timer that survived would now call into an object that no longer exists.
    tick(4000);
}

// The image-box routine on its own, from image bytes: the one way to tile.
TEST(PictureImageTest, BytesAreTiledFromTheBoxCorner) {
    fixtures::DcTarget target(30, 20);
    fixtures::Bitmap tile(10, 10, kRed);
    tile.fill(0, 0, 5, 10, kBlue);
    PictureImageArgs args;
    args.image = tile.png();
    args.drawMode = PICTURE_TILED;
    drawPictureImage(target.canvas(), 2, 2, 26, 16, args);
    // The box covers x 2 to 27 and y 2 to 17. Tiles start at its corner, so blue falls on x 2 to 6
    // and 12 to 16, red on 7 to 11 and 17 to 21. Columns 1 and 28 lie just outside and stay
    // untouched.
    EXPECT_EQ(target.at(1, 5), 0u);
    EXPECT_EQ(target.at(3, 5), kBlue);
    // Row 15 below belongs to the second row of tiles, which begins at y 12.
    EXPECT_EQ(target.at(8, 5), kRed);
    EXPECT_EQ(target.at(13, 15), kBlue);
    EXPECT_EQ(target.at(18, 15), kRed);
    EXPECT_EQ(target.at(28, 5), 0u);
}

}  // namespace
}  // namespace sonivex::testing
