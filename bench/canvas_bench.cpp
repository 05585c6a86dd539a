// A main-window frame (650 x 520) painted through the canvas with the primitives the
// main window uses, against a bare fill of the same surface through the platform layer.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "support/work_check.h"
#include "platform/gdi/gdi.h"
#include "platform/gdiplus/gdiplus.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/DrawHelpers.h"

namespace {

using namespace sonivex;

constexpr int kWidth = 650;
constexpr int kHeight = 520;
// The rows end above the button: the last one starts at 70 + 17 * 22 = 444 and ends at 466, while
// the button's path is placed at y 470.
constexpr int kRows = 18;

// The surface and the drawing objects, made before a timed loop and released after it, so that a
// round pays for painting alone. The members are raw owning pointers released in the destructor,
// so a Frame must not be copied: both copies would delete the same objects.
struct Frame {
    platform::Hdc dc = createMemoryDibDc({0, 0, kWidth, kHeight});
    platform::GpBrush* background = nullptr;
    platform::GpBrush* skin = nullptr;
    platform::GpBrush* rowShade = nullptr;
    platform::GpBrush* text = nullptr;
    platform::GpBrush* gradient = nullptr;
    platform::GpPen* outline = nullptr;
    platform::GpPen* separator = nullptr;
    platform::GpPath* buttonPath = nullptr;
    platform::GpFontFamily* family = nullptr;
    platform::GpFont* font = nullptr;
    platform::GpBitmap* icon = nullptr;
    std::vector<std::string> titles;

    Frame() {
        platform::GdipCreateSolidFill(argbFromRgb(platform::ColorRef(0xFFFFFF)), &background);
        platform::GdipCreateSolidFill(argbFromRgb(platform::ColorRef(15882309)), &skin);
        platform::GdipCreateSolidFill(argbFromRgb(platform::ColorRef(15882309), 25), &rowShade);
        platform::GdipCreateSolidFill(argbFromRgb(platform::ColorRef(5329233)), &text);
        const platform::RectF bar{0, 0, kWidth, 60};
        platform::GdipCreateLineBrushFromRect(&bar, platform::Argb(0xFFF25845), platform::Argb(0xFFFF8060),
                                              platform::LinearGradientMode::Vertical, platform::WrapMode::Tile,
                                              &gradient);
        platform::GdipCreatePen1(platform::Argb(0xFFDDDDDD), 1, platform::GpUnit::Pixel, &outline);
        platform::GdipCreatePen1(platform::Argb(0xFFEEEEEE), 1, platform::GpUnit::Pixel, &separator);
        platform::GdipCreatePath(platform::FillMode::Alternate, &buttonPath);
        addRoundRectPath(buttonPath, 20, 470, 120, 32, 6);
        // The family comes first because the font is created from it.
        platform::GdipCreateFontFamilyFromName(u"微软雅黑", nullptr, &family);
        platform::GdipCreateFont(family, 12, platform::FontStyleRegular, platform::GpUnit::Pixel, &font);
        // With no pixels passed in, GDI+ allocates the bitmap's own. At 28 by 28 it differs from
        // the 16 by 16 it is drawn at, so each row pays for a scaled draw.
        platform::GdipCreateBitmapFromScan0(28, 28, 0, platform::PixelFormat32bppARGB, nullptr, &icon);
        for (int i = 0; i < kRows; ++i) titles.push_back("默认音效 " + std::to_string(i + 1));
    }
    ~Frame() {
        platform::GdipDisposeImage(icon);
        platform::GdipDeleteFont(font);
        platform::GdipDeleteFontFamily(family);
        platform::GdipDeletePath(buttonPath);
        platform::GdipDeletePen(separator);
        platform::GdipDeletePen(outline);
        for (platform::GpBrush* b : {background, skin, rowShade, text, gradient}) platform::GdipDeleteBrush(b);
        platform::DeleteDC(dc);
    }
};

// Paints back to front, since later calls cover earlier ones: background and title gradient first,
// then the rows, then the button and the circle.
void paintMainWindow(Canvas& canvas, Frame& f) {
    canvas.fillRectangleI(f.background, 0, 0, kWidth, kHeight);
    canvas.fillRectangleI(f.gradient, 0, 0, kWidth, 60);
    // A one-pixel outline reaches x + width and y + height, so the size is one less to keep the
    // right and bottom edges on the surface, at 649 and 519.
    canvas.drawRectangleI(f.outline, 0, 0, kWidth - 1, kHeight - 1);
    for (int row = 0; row < kRows; ++row) {
        const int top = 70 + row * 22;
        if (row % 2 == 1) canvas.fillRectangleI(f.rowShade, 160, top, 470, 22);
        canvas.drawImageScaledI(f.icon, 166, top + 3, 16, 16);
        canvas.drawString(f.titles[static_cast<std::size_t>(row)], f.font, f.text,
                          platform::RectF{188, static_cast<float>(top + 3), 300, 18});
        // The line takes the row's last pixel row: row 0 starts at 70 and has it at 91, and row 1
        // starts at 92, so the next row's shade does not cover it.
        canvas.drawLineI(f.separator, 160, top + 21, 630, top + 21);
    }
    canvas.fillPath(f.skin, f.buttonPath);
    canvas.drawPath(f.outline, f.buttonPath);
    canvas.fillCircle(f.skin, 600, 20, 16);
}

void BM_CanvasMainWindowFrame(benchmark::State& state) {
    Frame frame;
    benchcheck::clearDc(frame.dc);
    for (auto _ : state) {
        // The canvas is made, begun and ended within the round, so its set-up on the DC counts as
        // part of the frame's time.
        Canvas canvas;
        canvas.beginOnDc(frame.dc);
        paintMainWindow(canvas, frame);
        canvas.end();
    }
    state.SetItemsProcessed(state.iterations());
    // The rows' icons, texts and lines over the background: tens of thousands of pixels.
    benchcheck::expectDrawn(state, benchcheck::dcInk(frame.dc), 20000);
}
BENCHMARK(BM_CanvasMainWindowFrame)->Unit(benchmark::kMicrosecond);

// The graphics object is created and deleted in each round, as the canvas is begun and ended in
// each frame, so the two rows compare whole frames.
void BM_BareFillOfTheSameSurface(benchmark::State& state) {
    Frame frame;
    benchcheck::clearDc(frame.dc);
    for (auto _ : state) {
        platform::GpGraphics* graphics = nullptr;
        platform::GdipCreateFromHDC(frame.dc, &graphics);
        platform::GdipFillRectangleI(graphics, frame.background, 0, 0, kWidth, kHeight);
        platform::GdipDeleteGraphics(graphics);
    }
    state.SetItemsProcessed(state.iterations());
    const platform::Surface* filled = platform::GetDCSurface(frame.dc);
    // One pixel at the centre, (325, 260), stands for the fill; a missing surface fails the check
    // before it is read.
    benchcheck::expect(state, filled && filled->at(kWidth / 2, kHeight / 2) != 0, "fill the surface");
}
BENCHMARK(BM_BareFillOfTheSameSurface)->Unit(benchmark::kMicrosecond);

}  // namespace
