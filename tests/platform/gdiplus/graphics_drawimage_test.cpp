// Drawing images: whole, scaled, cut out of a source rectangle, mapped onto three
// points, through a colour matrix, and from a cached bitmap.
#include "graphics_fixture.h"

#include "platform/gdi/blend.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/Surface.h"

namespace platform {
namespace {

using namespace testing_graphics;

constexpr std::uint32_t R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF, W = 0xFFFFFFFF;

class DrawImage : public DrawingTest {
protected:
    // 4 x 2: R G B W / W B G R
    GpImage image = makeImage(4, 2, {R, G, B, W, W, B, G, R});
};

TEST_F(DrawImage, UnscaledImageLandsOnItsPixels) {
    ASSERT_EQ(GdipDrawImageI(graphics, &image, 3, 5), GpStatus::Ok);
    EXPECT_EQ(px(3, 5), R);
    EXPECT_EQ(px(6, 5), W);
    EXPECT_EQ(px(4, 6), B);
    EXPECT_EQ(inkBox(), (Rect{3, 5, 7, 7}));
    // The same through the rectangle form at the image's own size, with smoothing on.
    reset(40, 40);
    GdipSetSmoothingMode(graphics, SmoothingMode::AntiAlias);
    GdipDrawImageRectRectI(graphics, &image, 3, 5, 4, 2, 0, 0, 4, 2, GpUnit::Pixel, nullptr, nullptr, nullptr);
    EXPECT_EQ(px(3, 5), R);
    EXPECT_EQ(px(6, 6), R);
    EXPECT_EQ(inkedPixels(), 8);
}

TEST_F(DrawImage, ScaledImageFillsItsDestination) {
    GdipSetInterpolationMode(graphics, InterpolationMode::NearestNeighbor);
    ASSERT_EQ(GdipDrawImageRectI(graphics, &image, 0, 0, 8, 4), GpStatus::Ok);
    EXPECT_EQ(inkBox(), (Rect{0, 0, 8, 4}));
    EXPECT_EQ(px(0, 0), R);
    EXPECT_EQ(px(1, 1), R);
    EXPECT_EQ(px(2, 0), G);
    EXPECT_EQ(px(7, 3), R);
    EXPECT_EQ(px(6, 3), R);
    EXPECT_EQ(px(4, 3), G);
}

TEST_F(DrawImage, CutFromASourceRectangleWithoutItsNeighbours) {
    ASSERT_EQ(GdipDrawImagePointRectI(graphics, &image, 10, 10, 2, 0, 2, 2, GpUnit::Pixel), GpStatus::Ok);
    EXPECT_EQ(inkBox(), (Rect{10, 10, 12, 12}));
    EXPECT_EQ(px(10, 10), B);
    EXPECT_EQ(px(11, 11), R);

    // One frame of a strip, scaled up smoothly: nothing of the next frame bleeds in.
    reset(40, 40);
    GdipSetInterpolationMode(graphics, InterpolationMode::HighQualityBicubic);
    GdipDrawImageRectRect(graphics, &image, 0, 0, 20, 20, 1, 0, 1, 1, GpUnit::Pixel, nullptr, nullptr, nullptr);
    for (int y = 0; y < 20; y += 3)
        for (int x = 0; x < 20; x += 3) EXPECT_EQ(px(x, y), G) << x << "," << y;
    EXPECT_EQ(inkBox(), (Rect{0, 0, 20, 20}));
}

TEST_F(DrawImage, ThreePointsMapTheImageOntoAParallelogram) {
    // Upper-left at the right: the image is mirrored.
    const Point mirrored[3] = {{14, 0}, {10, 0}, {14, 2}};
    ASSERT_EQ(GdipDrawImagePointsRectI(graphics, &image, mirrored, 3, 0, 0, 4, 2, GpUnit::Pixel, nullptr, nullptr,
                                       nullptr),
              GpStatus::Ok);
    EXPECT_EQ(px(13, 0), R);
    EXPECT_EQ(px(10, 0), W);
    EXPECT_EQ(px(10, 1), R);
    EXPECT_EQ(GdipDrawImagePointsRectI(graphics, &image, mirrored, 2, 0, 0, 4, 2, GpUnit::Pixel, nullptr, nullptr,
                                       nullptr),
              GpStatus::InvalidParameter);
}

TEST_F(DrawImage, ColourMatrixScalesOpacity) {
    GpImageAttributes* attributes = nullptr;
    ASSERT_EQ(GdipCreateImageAttributes(&attributes), GpStatus::Ok);
    ColorMatrix matrix;
    for (int i = 0; i < 5; ++i) matrix.m[i][i] = 1;
    matrix.m[3][3] = 127 / 255.0f;
    ASSERT_EQ(GdipSetImageAttributesColorMatrix(attributes, ColorAdjustTypeBitmap, 1, &matrix, nullptr, 0),
              GpStatus::Ok);
    GdipDrawImageRectRectI(graphics, &image, 0, 0, 4, 2, 0, 0, 4, 2, GpUnit::Pixel, attributes, nullptr, nullptr);
    EXPECT_NEAR(alpha(0, 0), 127, 1);
    EXPECT_NEAR(int((px(0, 0) >> 16) & 0xFF), 127, 1);  // premultiplied red
    EXPECT_EQ(image.pixels.at(0, 0), R);  // the image itself is untouched

    // Opacity 0 draws nothing visible.
    reset(40, 40);
    matrix.m[3][3] = 0;
    GdipSetImageAttributesColorMatrix(attributes, ColorAdjustTypeBitmap, 1, &matrix, nullptr, 0);
    GdipDrawImageRectRectI(graphics, &image, 0, 0, 4, 2, 0, 0, 4, 2, GpUnit::Pixel, attributes, nullptr, nullptr);
    EXPECT_EQ(inkedPixels(), 0);
    GdipDisposeImageAttributes(attributes);
}

TEST_F(DrawImage, CachedBitmapDrawsUnscaledAtTheTranslatedPoint) {
    GpCachedBitmap* cached = nullptr;
    ASSERT_EQ(GdipCreateCachedBitmap(&image, graphics, &cached), GpStatus::Ok);
    GdipScaleWorldTransform(graphics, 2, 2, MatrixOrder::Append);
    GdipTranslateWorldTransform(graphics, 5, 0, MatrixOrder::Append);
    EXPECT_EQ(GdipDrawCachedBitmap(graphics, cached, 1, 1), GpStatus::Ok);
    EXPECT_EQ(inkBox(), (Rect{6, 1, 10, 3}));
    EXPECT_EQ(px(6, 1), R);
    GdipDeleteCachedBitmap(cached);
}

TEST_F(DrawImage, BadSizesAndImagesAreRefusedOrDrawNothing) {
    EXPECT_EQ(GdipDrawImageI(graphics, nullptr, 0, 0), GpStatus::InvalidParameter);
    EXPECT_EQ(GdipDrawImageRectRectI(graphics, nullptr, 0, 0, 4, 4, 0, 0, 4, 4, GpUnit::Pixel, nullptr, nullptr,
                                     nullptr),
              GpStatus::InvalidParameter);
    EXPECT_EQ(GdipDrawImageRectI(graphics, &image, 0, 0, 0, 5), GpStatus::Ok);
    EXPECT_EQ(GdipDrawImageRectI(graphics, &image, 0, 0, -4, 2), GpStatus::Ok);  // mirrored to the left: off
    EXPECT_EQ(GdipDrawImageRectRectI(graphics, &image, 0, 0, 4, 4, 0, 0, 0, 0, GpUnit::Pixel, nullptr, nullptr,
                                     nullptr),
              GpStatus::Ok);
    EXPECT_EQ(GdipDrawImageRectRectI(graphics, &image, 0, 0, 4, 4, 50, 50, 4, 4, GpUnit::Pixel, nullptr, nullptr,
                                     nullptr),
              GpStatus::Ok);
    GpImage empty;
    EXPECT_EQ(GdipDrawImageI(graphics, &empty, 0, 0), GpStatus::Ok);
    EXPECT_EQ(inkedPixels(), 0);
}

// An unscaled image at whole pixels lands pixel for pixel as the blend of each source
// pixel over the target's (or a copy of it), only inside the DC's clip, the graphics'
// clip and the image: on an image, and on a window's DC whose device origin lies inside
// its surface, under a translated world, with a source rectangle half off the image.
TEST(DrawImageAtWholePixels, EachPixelIsTheBlendOfItsSourcePixelInsideEveryClip) {
    GpImage picture;
    picture.pixels.resize(23, 11);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 23; ++x) {
            const auto a = static_cast<std::uint32_t>((x * 40 + y * 23) % 256);
            picture.pixels.row(y)[x] = (a << 24) | (((a * x / 23) & 0xFF) << 16) | ((a * y / 11) << 8) | (a / 2);
        }
    struct Case {
        const char* name;
        bool onDc;
        CompositingMode mode;
        int srcX;  // the source rectangle starts here, 23 wide: part of it off the image when not 0
    };
    const Case cases[] = {{"over, on an image", false, CompositingMode::SourceOver, 0},
                          {"copied, on an image, half off the source", false, CompositingMode::SourceCopy, -9},
                          {"over, on a window's DC", true, CompositingMode::SourceOver, 0},
                          {"copied, on a window's DC, half off the source", true, CompositingMode::SourceCopy, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface target(50, 40);
        for (std::size_t i = 0; i < target.pixels.size(); ++i) target.pixels[i] = 0x80402010u + static_cast<std::uint32_t>(i % 97);
        const Surface before = target;
        GpImage targetImage;
        Hdc dc;
        GpGraphics* graphics = nullptr;
        Point origin;
        if (c.onDc) {
            origin = {6, 4};
            dc = CreateSurfaceDC(&target, origin, Rect{6, 4, 46, 36});
            ExcludeClipRect(dc, 12, 0, 15, 40);  // device pixels: surface columns 18..20
            ASSERT_EQ(GdipCreateFromHDC(dc, &graphics), GpStatus::Ok);
        } else {
            targetImage.pixels = target;
            ASSERT_EQ(GdipGetImageGraphicsContext(&targetImage, &graphics), GpStatus::Ok);
        }
        GdipTranslateWorldTransform(graphics, 3, -2, MatrixOrder::Prepend);
        GdipSetClipRectI(graphics, 0, 0, 36, 30, CombineMode::Replace);
        GdipSetClipRectI(graphics, 20, 8, 3, 4, CombineMode::Exclude);  // a hole: a complex clip
        GdipSetCompositingMode(graphics, c.mode);
        ASSERT_EQ(GdipDrawImageRectRectI(graphics, &picture, 5, 7, 23, 11, c.srcX, 0, 23, 11, GpUnit::Pixel, nullptr,
                                         nullptr, nullptr),
                  GpStatus::Ok);
        GdipDeleteGraphics(graphics);
        if (c.onDc) DeleteDC(dc);
        const Surface& after = c.onDc ? target : targetImage.pixels;
        int drawn = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 50; ++x) {
                // Device point, then world point (translated by 3, -2, the clip too), then
                // the source pixel.
                const int dx = x - origin.x, dy = y - origin.y;
                const int wx = dx - 3, wy = dy + 2;
                const int sx = wx - 5 + c.srcX, sy = wy - 7;
                const bool inClip = wx >= 0 && wx < 36 && wy >= 0 && wy < 30 && !(wx >= 20 && wx < 23 && wy >= 8 && wy < 12);
                const bool inDc = !c.onDc || (x >= 6 && x < 46 && y >= 4 && y < 36 && !(dx >= 12 && dx < 15));
                const bool inSource = sx >= std::max(0, c.srcX) && sx < std::min(23, c.srcX + 23) && sy >= 0 && sy < 11;
                std::uint32_t expected = before.at(x, y);
                if (inClip && inDc && inSource) {
                    const std::uint32_t s = picture.pixels.at(sx, sy);
                    expected = c.mode == CompositingMode::SourceCopy ? s : blendPremultipliedOver(s, expected, 255);
                    ++drawn;
                }
                ASSERT_EQ(after.at(x, y), expected) << std::hex << x << "," << y;
            }
        EXPECT_GT(drawn, 100);
    }
}

}  // namespace
}  // namespace platform
