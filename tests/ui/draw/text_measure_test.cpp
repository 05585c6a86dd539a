/*
 * Checks text measuring against GDI+ itself, along with font creation, centring, image format
 * texts and icon loading. The size tests call measureText or measureTextInRect and repeat the
 * measurement through gdiplusBox, a direct GDI+ call, so the expected sizes follow the installed
 * font instead of being fixed numbers. They therefore need the face 宋体 on the machine. The
 * remaining tests compare with fixed values and small fixture images.
 */
#include "ui/draw/TextMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>

#include "draw_fixtures.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/kernel/codepage.h"

namespace sonivex {
namespace {

TEST(TextMeasureTest, MissingFaceMeasuresOneByOne) {
    for (const char* face : {"No Such Face 42", "", "宋体 but not really"}) {
        SCOPED_TRACE(face);
        int height = 0;
        // The box starts with non-zero values so that the check below proves it was reset, not
        // merely left alone.
        platform::RectF box{1, 2, 3, 4};
        EXPECT_EQ(measureText("abc", face, 12, 0, nullptr, height, box), 1);
        EXPECT_EQ(height, 1);
        EXPECT_EQ(box, platform::RectF{});
        // measureText gives 1 by 1 for an empty box because it adds one after dropping the
        // fraction; the in-rect form adds nothing and gives 0 by 0.
        EXPECT_EQ(measureTextInRect("abc", face, 12, 0, 100, 50), (TextSize{0, 0}));
        EXPECT_EQ(createGdipFont(face, 12, 0), nullptr);
    }
}

TEST(TextMeasureTest, InstalledFaceMeasuresText) {
    int shortHeight = 0;
    platform::RectF box;
    const int shortWidth = measureText("音量", "宋体", 14, 0, nullptr, shortHeight, box);
    const int longWidth = measureText("音量音量音量", "宋体", 14, 0);
    EXPECT_GT(shortWidth, 1);
    EXPECT_GT(shortHeight, 1);
    EXPECT_GT(longWidth, shortWidth);
    const TextSize inRect = measureTextInRect("音量", "宋体", 14, 0, 200, 100);
    EXPECT_GT(inRect.width, 0);
    EXPECT_GT(inRect.height, 0);
}

// GDI+'s own measurement of the text in the layout on a fresh memory DC, grid-fitted or not.
platform::RectF gdiplusBox(const std::string& text, float size, int style, platform::RectF layout, bool gridFit) {
    const platform::Hdc dc = platform::CreateCompatibleDC(platform::Hdc());
    platform::GpGraphics* graphics = nullptr;
    platform::GdipCreateFromHDC(dc, &graphics);
    if (gridFit) platform::GdipSetTextRenderingHint(graphics, platform::TextRenderingHint::AntiAliasGridFit);
    platform::GpFont* font = createGdipFont("宋体", size, style);
    // The text is read as GBK, and the length handed to GDI+ counts UTF-16 units, not bytes.
    const std::u16string wide = platform::gbkToUtf16(text);
    platform::RectF box;
    // A non-fatal check, so the font, graphics and DC below are still released when measuring
    // fails.
    EXPECT_EQ(platform::GdipMeasureString(graphics, wide.c_str(), static_cast<int>(wide.size()), font, &layout,
                                          nullptr, &box, nullptr, nullptr),
              platform::GpStatus::Ok);
    platform::GdipDeleteFont(font);
    platform::GdipDeleteGraphics(graphics);
    platform::DeleteDC(dc);
    return box;
}

// Width and height are the grid-fitted box with its fraction dropped, plus one, so that a
// caption box always holds the whole text.
TEST(TextMeasureTest, SizeIsTheGridFittedBoxFloorPlusOne) {
    for (const char* text : {"音量", "Volume 100%", "i", "音量音量音量", "a\r\nb"}) {
        for (const int style : {0, 1}) {
            SCOPED_TRACE(std::string(text) + (style ? ", bold" : ""));
            int height = 0;
            platform::RectF box;
            const int width = measureText(text, "宋体", 14, style, nullptr, height, box);
            // The empty layout rectangle sets no wrapping limit, so only a line break in the text
            // starts a new line.
            EXPECT_EQ(box, gdiplusBox(text, 14, style, {}, true));
            ASSERT_GT(box.w, 0.0f);
            // A box 28.4 wide gives 29, and one exactly 28.0 wide gives 29 too, so this differs
            // from rounding up.
            EXPECT_EQ(width, static_cast<int>(std::floor(box.w)) + 1);
            EXPECT_EQ(height, static_cast<int>(std::floor(box.h)) + 1);
            EXPECT_EQ(measureText(text, "宋体", 14, style), width) << "the short form measures alike";
        }
    }
    const int oneLine = [] {
        int height = 0;
        platform::RectF box;
        measureText("a", "宋体", 14, 0, nullptr, height, box);
        return height;
    }();
    int twoLines = 0;
    platform::RectF box;
    measureText("a\r\nb", "宋体", 14, 0, nullptr, twoLines, box);
    // The slack of 2 absorbs the rounding: at 18.7 per line, one line gives 19, two give
    // floor(37.4) + 1 = 38, and the bound is 36.
    EXPECT_GE(twoLines, 2 * oneLine - 2) << "a line break adds a line";
    EXPECT_GT(measureText("音量音量音量", "宋体", 14, 0), 2 * measureText("音量", "宋体", 14, 0));
}

// In a layout rectangle the text wraps at its width and the box is truncated, not rounded up.
TEST(TextMeasureTest, InRectWrapsAtTheLayoutWidthAndTruncates) {
    const std::string text = "音量音量音量音量";
    const TextSize oneLine = measureTextInRect(text, "宋体", 14, 0, 1000, 200);
    const TextSize wrapped = measureTextInRect(text, "宋体", 14, 0, 40, 200);
    for (const auto& [name, layoutWidth, size] : {std::tuple{"one line", 1000, oneLine}, {"wrapped", 40, wrapped}}) {
        SCOPED_TRACE(name);
        // The in-rect form is matched without the grid-fit hint, so its sizes are not
        // interchangeable with those of measureText.
        const platform::RectF box = gdiplusBox(text, 14, 0, {0, 0, static_cast<float>(layoutWidth), 200}, false);
        EXPECT_EQ(size.width, static_cast<int>(std::trunc(box.w)));
        EXPECT_EQ(size.height, static_cast<int>(std::trunc(box.h)));
        EXPECT_LE(size.width, layoutWidth);
    }
    EXPECT_GE(wrapped.height, 2 * oneLine.height) << "four or more lines instead of one";
    EXPECT_LT(wrapped.width, oneLine.width);
    // Proves that 40 really is too narrow for one line; otherwise the wrapped case would test
    // nothing.
    EXPECT_GT(oneLine.width, 40);
}

TEST(TextMeasureTest, CentreOffset) {
    platform::PointF point;
    // (100 - 30) / 2 = 35 across and (40 - 10) / 2 = 15 down; the flag picks which of the two is
    // returned.
    EXPECT_EQ(centreOffset(100, 40, 30, 10, false, point), 35.0f);
    EXPECT_EQ(point, (platform::PointF{35, 15}));
    EXPECT_EQ(centreOffset(100, 40, 30, 10, true, point), 15.0f);
}

TEST(TextMeasureTest, RawFormatTexts) {
    GdiImage png;
    png.loadFromBytes(fixtures::solidPng(2, 2, 0xFF000000));
    EXPECT_EQ(imageRawFormatText(png.handle()), kImageFormatPngText);
    fixtures::Bitmap bitmap(2, 2, 0xFF000000);
    GdiImage bmp;
    // The bitmap is encoded to BMP bytes and loaded back, so the format read is that of a decoded
    // file.
    bmp.loadFromBytes(imageToBytes(bitmap.get(), kImageFormatBmpText));
    EXPECT_EQ(imageRawFormatText(bmp.handle()), kImageFormatBmpText);
    GdiImage gif;
    gif.loadFromBytes(fixtures::gif1x1());
    EXPECT_EQ(imageRawFormatText(gif.handle()), kImageFormatGifText);
    // No image: the GUID GDI+ did not fill is written out all zero, and the status kept.
    EXPECT_EQ(imageRawFormatText(nullptr), "{00000000-0000-0000-0000-000000000000}");
    EXPECT_EQ(lastGdipStatus, platform::GpStatus::InvalidParameter);
}

TEST(TextMeasureTest, MissingIconLibraryLeavesTheListAlone) {
    // One entry is there beforehand, so both clearing the list and appending to it would show.
    std::vector<std::string> icons{"kept"};
    loadIconAsPng("no-such-library.dll", {1, 2}, icons);
    EXPECT_EQ(icons, std::vector<std::string>{"kept"});
    loadIconAsPng("..\\..\\etc", {1}, icons);
    EXPECT_EQ(icons, std::vector<std::string>{"kept"});
}

}  // namespace
}  // namespace sonivex
