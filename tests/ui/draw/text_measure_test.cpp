#include "ui/draw/TextMeasure.h"

#include <gtest/gtest.h>

#include "draw_fixtures.h"

namespace sonivex {
namespace {

TEST(TextMeasureTest, MissingFaceMeasuresOneByOne) {
    for (const char* face : {"No Such Face 42", "", "宋体 but not really"}) {
        SCOPED_TRACE(face);
        int height = 0;
        platform::RectF box{1, 2, 3, 4};
        EXPECT_EQ(measureText("abc", face, 12, 0, nullptr, height, box), 1);
        EXPECT_EQ(height, 1);
        EXPECT_EQ(box, platform::RectF{});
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

TEST(TextMeasureTest, CentreOffset) {
    platform::PointF point;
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
    std::vector<std::string> icons{"kept"};
    loadIconAsPng("no-such-library.dll", {1, 2}, icons);
    EXPECT_EQ(icons, std::vector<std::string>{"kept"});
    loadIconAsPng("..\\..\\etc", {1}, icons);
    EXPECT_EQ(icons, std::vector<std::string>{"kept"});
}

}  // namespace
}  // namespace sonivex
