// Nine-part images: a skin image cut into four corners at their natural size and four
// edges and a centre that fill the rest. Three schemes: split lines marked by magenta
// pixels in the image's second row and column, fixed margins, and one uniform border.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/gdiplus/gptypes.h"
#include "platform/types.h"

namespace platform {
struct GpImage;
}

namespace sonivex {

class Canvas;

// Opaque magenta, as GdipBitmapGetPixel reports it un-premultiplied. A magenta pixel
// with any other alpha is no marker.
inline constexpr std::uint32_t kMagentaMarkerArgb = 0xFFFF00FF;
// Nine-grid images are PNGs no larger than this.
inline constexpr std::size_t kNineGridMaxBytes = 1024000;

// An integer box {x, y, width, height}, as GDI+ integer rectangles are.
using IntBox = platform::RectI;

// Margins {left, top, right, bottom} in image pixels, equal on screen.
struct Margins {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend constexpr bool operator==(Margins, Margins) = default;
};

// The two split positions along one axis, a <= b; a = b = size when there is no split.
struct SplitLines {
    int a = 0;
    int b = 0;
    bool split = false;
};

// Searches positions 1 .. size - 1 outward from the middle in pairs (left cursor, then
// right cursor) and keeps the first two marker positions found.
SplitLines findSplitLines(int size, const std::function<bool(int)>& isMarker);

// The nine cells of a marked image in record order: 1 top-left, 2 bottom-left,
// 3 top-right, 4 bottom-right, 5 left edge, 6 top edge, 7 right edge, 8 bottom edge,
// 9 centre (index 0 .. 8 here). Cells that do not exist stay zero.
std::array<platform::RectF, 9> markedNineGridCells(int width, int height, SplitLines vertical,
                                                   SplitLines horizontal);

// The nine cells of a uniform border a: 1 top-left, 2 top-right, 3 bottom-left,
// 4 bottom-right, then left, top, right and bottom edge and centre.
std::array<platform::RectF, 9> uniformNineGridCells(float width, float height, float border);

// Where the nine-cell drawing puts each cell inside area {x, y, w, h}: corners at their
// own size, edges and centre as fill rectangles. Index = cell number - 1.
std::array<platform::RectF, 9> nineCellDestinations(const IntBox& area,
                                                    const std::vector<platform::RectF>& cells);

// The nine (destination, source) pairs of the fixed-margin drawing, in drawing order.
struct NinePart {
    IntBox destination;
    IntBox source;
};
std::array<NinePart, 9> nineGridParts(int x, int y, int width, int height, int imageWidth,
                                      int imageHeight, const Margins& margins);

// True when the bytes are a PNG of at most 1,024,000 bytes with a marker pixel in row 1
// (x from 1) or column 1 (y from 1).
bool hasNineGridMarkers(const std::string& imageBytes);
// The same test on a decoded image (whatever the size of its bytes).
bool hasNineGridMarkers(platform::GpImage* image);

// Parses marker split lines of a loaded image; plain when there is none in either axis.
struct ParsedNineGrid {
    int width = 0;
    int height = 0;
    bool plain = false;
    std::array<platform::RectF, 9> cells{};
};
ParsedNineGrid parseMarkedNineGrid(platform::GpImage* image);

// Draws the nine cells of a parsed image into area: corners at natural size, edges and
// centre tiled with texture brushes. Empty cells are skipped.
void drawNineCells(Canvas& canvas, platform::GpImage* image, const std::vector<platform::RectF>& cells,
                   const IntBox& area);

// Nine parts stretched by fixed margins into (x, y, width, height).
void drawNineGrid(Canvas& canvas, platform::GpImage* image, int x, int y, int width, int height,
                  const Margins& margins);

// Replaces cells by the uniform cells of border; with a colour other than 0 also draws
// the guide lines onto the image and returns it as PNG bytes (empty otherwise).
std::string makeUniformNineGrid(const std::string& imageBytes, float border,
                                std::vector<platform::RectF>& cells, platform::Argb colour = platform::Argb(0));

// Draws the image cut by a uniform border into a target of targetWidth x targetHeight at
// the canvas origin; 1 when drawn, 0 when nothing was drawn.
int drawUniformNineGrid(Canvas& canvas, const std::string& imageBytes, std::vector<platform::RectF>& cells,
                        int border, float targetWidth, float targetHeight);

}  // namespace sonivex
