// Reading marker pixels and drawing the three nine-part schemes onto a canvas.
#include <cmath>

#include "platform/gdiplus/gdiplus.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/GdiImage.h"
#include "ui/draw/ImageEncoding.h"
#include "ui/draw/NineGrid.h"
#include "ui/draw/TextMeasure.h"
#include "ui/draw/canvas_internal.h"

namespace sonivex {

using platform::GpImage;
using platform::RectF;

namespace {

// Cell sides at or below this count as nothing to draw, which absorbs float rounding around zero.
constexpr float kEmptyCell = 0.0000001f;

// Only an exact match of all four ARGB channels counts, so a near shade or another alpha is
// ordinary picture. A pixel that cannot be read is no marker, and the value is looked at only
// after an Ok status.
bool isMarker(GpImage* image, int x, int y) {
    platform::Argb pixel;
    return platform::GdipBitmapGetPixel(image, x, y, &pixel) == platform::GpStatus::Ok &&
           pixel.value == kMagentaMarkerArgb;
}

// Written as negated comparisons so that a NaN side also counts as empty; `cell.w <= kEmptyCell`
// would let NaN through to the drawing calls.
bool isEmptyCell(const RectF& cell) { return !(cell.w > kEmptyCell) || !(cell.h > kEmptyCell); }

// Target sizes come from window rectangles and from callers' float records: toward
// zero, with NaN as 0 and values past the 32-bit range held at its ends, never the
// undefined conversion.
int trunc(double v) { return canvas_detail::truncated(v); }

}  // namespace

// The size limit is tested before decoding, so oversized bytes cost nothing more than the
// comparison.
bool hasNineGridMarkers(const std::string& imageBytes) {
    if (imageBytes.size() > kNineGridMaxBytes) return false;
    GdiImage image;
    image.loadFromBytes(imageBytes);
    return hasNineGridMarkers(image.handle());
}

// One marker in row 1 or column 1 is enough, and both loops stop at the first hit. Images whose
// raw format is not PNG answer false without a pixel being read.
bool hasNineGridMarkers(GpImage* image) {
    bool marked = false;
    if (image != nullptr && imageRawFormatText(image) == kImageFormatPngText) {
        const int W = image->width();
        const int H = image->height();
        // Runs from 1 to W - 1, so pixel 0 is skipped and an image one pixel wide has no step
        // here.
        for (int x = 1; x <= W - 1 && !marked; ++x) marked = isMarker(image, x, 1);
        for (int y = 1; y <= H - 1 && !marked; ++y) marked = isMarker(image, 1, y);
    }
    return marked;
}

// Unlike hasNineGridMarkers, this does not look at the image format. The size is filled in for
// plain images too, because StateSkin packs it into its result; cells are computed only when there
// is a split.
ParsedNineGrid parseMarkedNineGrid(GpImage* image) {
    ParsedNineGrid parsed;
    if (image == nullptr) return parsed;
    parsed.width = image->width();
    parsed.height = image->height();
    // Row 1 gives the cuts along x and column 1 the cuts along y. A split in one direction alone
    // already makes the image non-plain.
    const SplitLines vertical = findSplitLines(parsed.width, [&](int x) { return isMarker(image, x, 1); });
    const SplitLines horizontal = findSplitLines(parsed.height, [&](int y) { return isMarker(image, 1, y); });
    parsed.plain = !vertical.split && !horizontal.split;
    if (!parsed.plain) parsed.cells = markedNineGridCells(parsed.width, parsed.height, vertical, horizontal);
    return parsed;
}

// Cells 0 to 3 are placed once at their own size, while cells 4 to 8 are repeated as a texture to
// fill whatever room is left. The cells must come in the order nineCellDestinations uses, since
// both lists share the index k.
void drawNineCells(Canvas& canvas, GpImage* image, const std::vector<RectF>& cells, const IntBox& area) {
    if (image == nullptr || cells.size() < 9) return;
    const auto destination = nineCellDestinations(area, cells);
    for (int k = 0; k < 4; ++k) {
        const RectF& cell = cells[k];
        if (isEmptyCell(cell)) continue;
        // Source onto a destination of the cell's own size, as every skin piece is drawn.
        canvas.drawImageRects(image, destination[k].x, destination[k].y, cell.w, cell.h, cell.x, cell.y, cell.w,
                              cell.h, kUnitPixel);
    }
    for (int k = 4; k < 9; ++k) {
        const RectF& cell = cells[k];
        if (isEmptyCell(cell)) continue;
        platform::GpTexture* brush = nullptr;
        platform::GdipCreateTexture2(image, platform::WrapMode::Tile, cell.x, cell.y, cell.w, cell.h, &brush);
        // A brush that could not be made skips only this cell; the remaining ones are still
        // painted.
        if (brush == nullptr) continue;
        const RectF& d = destination[k];
        // A texture repeats from the canvas origin, not from the filled rectangle. Without this
        // shift a tile 10 wide filled from x = 13 would begin 3 pixels into its pattern; with it,
        // a tile starts exactly at the destination's corner.
        platform::GdipTranslateTextureTransform(brush, d.x, d.y, platform::MatrixOrder::Prepend);
        canvas.fillRectangle(brush, d.x, d.y, d.w, d.h);
        platform::GdipDeleteBrush(brush);
    }
}

// Here each source part is scaled to its destination, in contrast to the tiling in drawNineCells,
// and no marker pixels are involved: the cuts come from the margins.
void drawNineGrid(Canvas& canvas, GpImage* image, int x, int y, int width, int height, const Margins& margins) {
    if (image == nullptr) return;
    for (const NinePart& part : nineGridParts(x, y, width, height, image->width(), image->height(), margins)) {
        const IntBox& d = part.destination;
        const IntBox& s = part.source;
        canvas.drawImageRectsI(image, d.x, d.y, d.w, d.h, s.x, s.y, s.w, s.h, kUnitPixel);
    }
}

// The cells are replaced on every call, but PNG bytes come back only when a colour is given and
// the guide lines' canvas could be opened. Otherwise the result is an empty string.
std::string makeUniformNineGrid(const std::string& imageBytes, float border, std::vector<RectF>& cells,
                                platform::Argb colour) {
    GdiImage image;
    image.loadFromBytes(imageBytes);
    const float W = static_cast<float>(image.width());
    const float H = static_cast<float>(image.height());
    const auto uniform = uniformNineGridCells(W, H, border);
    cells.assign(uniform.begin(), uniform.end());
    std::string png;
    if (colour.value != 0 && image.handle() != nullptr) {
        Canvas canvas;
        if (canvas.beginOnImage(image.handle())) {
            platform::GpPen* pen = nullptr;
            platform::GdipCreatePen1(colour, 1.0f, platform::GpUnit::Pixel, &pen);
            if (pen != nullptr) {
                // The four lines lie on the cuts: for a width of 100 and a border of 10, the
                // vertical ones stand at x = 10 and x = 90.
                canvas.drawLine(pen, 0, border, W, border);
                canvas.drawLine(pen, 0, H - border, W, H - border);
                canvas.drawLine(pen, border, 0, border, H);
                canvas.drawLine(pen, W - border, 0, W - border, H);
                platform::GdipDeletePen(pen);
            }
            // Drawing is ended before encoding, so the bytes are read from an image no canvas is
            // still working on.
            canvas.end();
            png = imageToBytes(image.handle());
        }
    }
    image.dispose();
    return png;
}

// Returns 1 once the image was loaded and the pieces were issued, 0 otherwise. Nine or more cells
// passed in are used as they are, so a caller that keeps them between calls must empty the vector
// when the image or the border changes.
int drawUniformNineGrid(Canvas& canvas, const std::string& imageBytes, std::vector<RectF>& cells, int border,
                        float targetWidth, float targetHeight) {
    if (cells.size() < 9 && border <= 0) return 0;
    GdiImage image;
    image.loadFromBytes(imageBytes);
    GpImage* img = image.handle();
    if (img == nullptr) return 0;
    if (border > 0 && cells.size() < 9) {
        // Only the cells are wanted here, so the guide-line image is not made.
        const auto uniform = uniformNineGridCells(static_cast<float>(image.width()),
                                                  static_cast<float>(image.height()), static_cast<float>(border));
        cells.assign(uniform.begin(), uniform.end());
    }
    platform::GpImageAttributes* attributes = nullptr;
    platform::GdipCreateImageAttributes(&attributes);
    const int a = border;
    // For a target of 200 x 100 and a border of 10, right is 190, bottom 90 and the inner part 180
    // x 80. The sums are made in double and saturated by trunc, so extreme sizes cannot overflow
    // an int.
    const int right = trunc(static_cast<double>(targetWidth) - a);
    const int bottom = trunc(static_cast<double>(targetHeight) - a);
    const int innerWidth = trunc(static_cast<double>(targetWidth) - 2.0 * a);
    const int innerHeight = trunc(static_cast<double>(targetHeight) - 2.0 * a);
    // Top left, top right, bottom left, bottom right: the same order as cells 0 to 3.
    const platform::Point corners[4] = {{0, 0}, {right, 0}, {0, bottom}, {right, bottom}};
    for (int k = 0; k < 4; ++k) {
        const RectF& c = cells[k];
        canvas.drawImageRectRectI(img, corners[k].x, corners[k].y, trunc(c.x), trunc(c.y), trunc(c.w), trunc(c.h),
                                  kUnitPixel);
    }
    if (attributes != nullptr) {
        platform::GdipSetImageAttributesWrapMode(attributes, platform::WrapMode::Tile, platform::Argb(0), 0);
    }
    // Left, top, right, bottom, centre, matching cells 4 to 8 through k - 4. With the 200 x 100
    // target, the left edge is {0, 10, 10, 80} and the centre {10, 10, 180, 80}.
    const IntBox edges[5] = {{0, a, a, innerHeight},
                             {a, 0, innerWidth, a},
                             {right, a, a, innerHeight},
                             {a, bottom, innerWidth, a},
                             {a, a, innerWidth, innerHeight}};
    for (int k = 4; k < 9; ++k) {
        const RectF& c = cells[k];
        const IntBox& d = edges[k - 4];
        canvas.drawImageRectsI(img, d.x, d.y, d.w, d.h, trunc(c.x), trunc(c.y), trunc(c.w), trunc(c.h), kUnitPixel,
                               attributes);
    }
    if (attributes != nullptr) platform::GdipDisposeImageAttributes(attributes);
    image.dispose();
    return 1;
}

}  // namespace sonivex
