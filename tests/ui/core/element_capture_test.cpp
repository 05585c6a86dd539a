// The element buffer's operations, the capture cell and snapshots: PNG bytes of the
// composed area (children included), scaled when asked, or the element's own paint.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/gdi/Surface.h"
#include "platform/gdi/gdi.h"
#include "png_pixels.h"
#include "ui/draw/DrawHelpers.h"
#include "solid_pictures.h"
#include "ui/support/HostScene.h"

namespace sonivex::testing {
namespace {

using platform::Hdc;
using platform::Rect;


// Paints its whole buffer in one colour. With `takesPart` it answers capture requests by
// storing `ownImage` in the cell instead of drawing.
class SolidElement final : public ElementBase {
public:
    explicit SolidElement(std::uint32_t colour, bool takesPart = false) : colour(colour), takesPart(takesPart) {
        initComponentBase();
        initElementBase();
    }
    int create(platform::Hwnd host, int parent, Rect r) {
        return ElementBase::create(ElementCreateArgs::at(host, parent, r), 1, 1);
    }
    // Records the mode before anything else, so even a paint that only hands over bytes is
    // counted. It never calls present itself, not even for mode 9.
    std::intptr_t paint(int mode) override {
        paints.push_back(mode);
        // A cell reading of the single byte 01 marks a pending capture request. Storing the image
        // and returning early leaves the buffer untouched.
        if (takesPart && cachedBitmap() == std::string(1, '\x01')) {
            cachedBitmap(ownImage);
            return 0;
        }
        const Hdc buffer = beginPaint();
        if (platform::Surface* s = buffer ? platform::GetDCSurface(buffer) : nullptr) {
            std::fill(s->pixels.begin(), s->pixels.end(), colour);
        }
        return 0;
    }
    // Replaces the real present with a counter, so tests can tell that a present was asked for
    // without the host window being drawn.
    void present() override { ++presents; }
    std::uint32_t bufferPixel(int x, int y) { return platform::GetDCSurface(record()->bufferDc)->row(y)[x]; }

    std::uint32_t colour;
    bool takesPart;
    std::string ownImage = "own image bytes";
    std::vector<int> paints;
    int presents = 0;
};


class ElementCapture : public HostScene {
protected:
    // The base set-up comes first because the elements need its window, and e comes before child
    // because child names e's index as its parent. The child's rectangle is relative to e: x 50 to
    // 100 covers the right half of e's 100 x 60 area.
    void SetUp() override {
        HostScene::SetUp();
        ASSERT_GE(e.create(window, 0, {10, 20, 110, 80}), 1);
        ASSERT_GE(child.create(window, e.getIndex(), {50, 0, 100, 60}), 1);
    }

    SolidElement e{kRed};
    SolidElement child{kBlue};
};

// Pixel (0, 0) of the picture is e's own corner, which lies at (10, 20) on the host. Columns 0 to
// 49 show e and 50 to 99 the child, so the samples at 49 and 50 pin the seam exactly.
TEST_F(ElementCapture, SnapshotIsThePngOfTheComposedAreaWithChildren) {
    std::string format;
    const PngPixels shot = decodePng(e.snapshot(&format));
    EXPECT_EQ(format, "{B96B3CAF-0728-11D3-9D7B-0000F81EF32E}");
    ASSERT_EQ(shot.width, 100);
    ASSERT_EQ(shot.height, 60);
    EXPECT_EQ(shot.at(0, 0), kRed);
    EXPECT_EQ(shot.at(49, 59), kRed);
    EXPECT_EQ(shot.at(50, 0), kBlue);
    EXPECT_EQ(shot.at(99, 59), kBlue);
}

TEST_F(ElementCapture, SnapshotScalesTheSameAreaWhenAskedForASize) {
    const PngPixels shot = decodePng(e.snapshot(nullptr, 50, 30));
    ASSERT_EQ(shot.width, 50);
    ASSERT_EQ(shot.height, 30);
    // At half size the seam falls at x = 25; both samples keep well away from it, where scaling
    // could mix the two colours.
    EXPECT_EQ(shot.at(5, 5), kRed);
    EXPECT_EQ(shot.at(45, 25), kBlue);
}

// The format string is input as well as output: an empty one comes back filled in, as the first
// snapshot test shows, while an unknown one yields no bytes and is left as it was.
TEST_F(ElementCapture, AnUnknownFormatGivesNoBytes) {
    std::string format = "{00000000-0000-0000-0000-000000000000}";
    EXPECT_TRUE(e.snapshot(&format).empty());
    EXPECT_EQ(format, "{00000000-0000-0000-0000-000000000000}");
}

TEST_F(ElementCapture, OwnPaintHandsOverItsBytesAndTheCellKeepsThemUntilTheNextRequest) {
    SolidElement own(kGreen, true);
    ASSERT_GE(own.create(window, 0, {200, 0, 240, 40}), 1);
    EXPECT_EQ(own.snapshot(nullptr, {}, {}, 1), own.ownImage);
    // While an image is held the cell answers 00, so paints draw as usual.
    EXPECT_EQ(own.cachedBitmap(), std::string(1, '\x00'));
    // The held image must not be taken for a request: the redraw has to reach the buffer. A later
    // snapshot then replaces the old bytes with the new ones.
    own.paints.clear();
    own.redraw();
    EXPECT_EQ(own.bufferPixel(0, 0), kGreen);
    own.ownImage = "the next image";
    EXPECT_EQ(own.snapshot(nullptr, {}, {}, 1), "the next image");
}

TEST_F(ElementCapture, APaintThatDoesNotTakePartGivesEmptyBytes) {
    // This paint ignores the request and draws into its buffer, so no image reaches the cell.
    EXPECT_TRUE(e.snapshot(nullptr, {}, {}, 1).empty());
}

TEST_F(ElementCapture, TheCellStoresACopyAndAnswersByItsContent) {
    EXPECT_EQ(e.cachedBitmap(), "");
    EXPECT_EQ(e.cachedBitmap(std::string(1, '\x01')), "");
    EXPECT_EQ(e.cachedBitmap(), std::string(1, '\x01'));
    EXPECT_EQ(e.cachedBitmap(std::string("PNG")), "");
    // The explicit length matters: a plain "\x00" literal would convert to an empty string, which
    // is the answer of an empty cell.
    EXPECT_EQ(e.cachedBitmap(), std::string(1, '\x00'));
}

// Colours are premultiplied, so "over" adds the picture to the buffer scaled by 255 - 128 = 127:
// red falls from FF to 7F, blue is 80, and alpha is 80 + 7F = FF. "under" swaps the two roles and
// reaches the same result.
TEST_F(ElementCapture, MergingByModeCopiesBlendsOverOrPutsUnder) {
    constexpr std::uint32_t kHalfBlue = 0x80000080;  // premultiplied: half-covering blue
    struct Case {
        const char* name;
        std::uint32_t buffer, picture;
        int mode;
        std::uint32_t result;
    } cases[] = {
        {"copy", kHalfBlue, kGreen, 0, kGreen},
        {"over", kRed, kHalfBlue, 1, 0xFF7F0080},
        {"under", kHalfBlue, kRed, 2, 0xFF7F0080},
        {"other modes change nothing", kRed, kGreen, 7, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e.colour = c.buffer;
        e.repaintBuffer();
        const Hdc merged = solidPicture(c.picture);
        // Reset after the repaint, so that the count below belongs to the merge alone.
        e.presents = 0;
        EXPECT_EQ(e.mergeIntoBuffer(merged, c.mode), 1);
        const std::uint32_t got = e.bufferPixel(10, 10);
        // Compares channel by channel with a tolerance of 1, since blending may round either way.
        for (int shift : {0, 8, 16, 24}) {
            EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF), static_cast<int>((c.result >> shift) & 0xFF), 1);
        }
        EXPECT_EQ(e.presents, 1);
        // A successful merge consumes the picture: its DC no longer has a surface, so the caller
        // must not use or delete it afterwards.
        EXPECT_EQ(platform::GetDCSurface(merged), nullptr);
    }
}

// Here the picture passed in is the element's own buffer, so it must survive the call rather than
// be released like a foreign one.
TEST_F(ElementCapture, MergingTheBufferItselfOnlyPresents) {
    const Hdc buffer = e.getBufferDc();
    ASSERT_TRUE(buffer);
    e.presents = 0;
    EXPECT_EQ(e.mergeIntoBuffer(buffer), 1);
    EXPECT_EQ(e.presents, 1);
    EXPECT_EQ(e.bufferPixel(0, 0), kRed);
}

TEST_F(ElementCapture, WithoutAHostNothingIsTakenOrMade) {
    SolidElement loose(kRed);
    const Hdc kept = solidPicture(kGreen);
    // A refused merge returns 0 and leaves the picture with the caller, which is why the test
    // deletes it at the end.
    EXPECT_EQ(loose.mergeIntoBuffer(kept), 0);
    EXPECT_NE(platform::GetDCSurface(kept), nullptr);
    EXPECT_FALSE(loose.getBufferDc());
    EXPECT_FALSE(loose.getBufferDc(1));
    EXPECT_TRUE(loose.snapshot().empty());
    platform::DeleteDC(kept);
}

TEST_F(ElementCapture, AFreshBufferIsNewEmptyAndTheElementsSize) {
    // Passing 1 asks for a separate picture that the caller has to delete; without it the call
    // returns the buffer the element keeps.
    const Hdc fresh = e.getBufferDc(1);
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh, e.getBufferDc());
    const platform::Surface* s = platform::GetDCSurface(fresh);
    EXPECT_EQ(s->width, 100);
    EXPECT_EQ(s->height, 60);
    EXPECT_TRUE(std::all_of(s->pixels.begin(), s->pixels.end(), [](std::uint32_t p) { return p == 0; }));
    platform::DeleteDC(fresh);
}

TEST_F(ElementCapture, SetSkinPaintsAndPresentsWhenAsked) {
    e.paints.clear();
    StateSkin none;
    e.setSkin(none);
    e.setSkin(none, 1);
    EXPECT_EQ(e.paints, (std::vector<int>{0, 9}));
}

TEST_F(ElementCapture, HitTestModeIsRefusedWithABackColourUnlessTheMousePassesAlways) {
    EXPECT_EQ(e.setHitTestMode(1, 0), 1);
    e.backColor(0x00FF00, 0);
    // With a back colour set, 0 as second argument is refused and the earlier flag stays 1; with 1
    // there the call is accepted despite the colour.
    EXPECT_EQ(e.setHitTestMode(0, 0), 0);
    EXPECT_EQ(e.optionFlag(0), 1);  // unchanged by the refusal
    EXPECT_EQ(e.setHitTestMode(1, 1), 1);
    EXPECT_EQ(e.optionFlag(1), 1);
}

}  // namespace
}  // namespace sonivex::testing
