// The drawing surface through which the whole component library paints: one GDI+
// Graphics begun on a window, a DC or an image, remembering which host window and
// element the drawing belongs to, so that every primitive is first offered to that
// window's or element's draw hook. It keeps no drawing state and never buffers; callers
// set pen, clip, smoothing and the like directly on graphics() between begin and end.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdiplus/GpImage.h"
#include "platform/gdiplus/gptypes.h"
#include "platform/types.h"
#include "ui/draw/DrawHook.h"

namespace sonivex {

// Status of the most recent GDI+ call made by a canvas operation or by any other drawing
// function of this layer. Operations that answer a boolean answer "it is Ok".
extern platform::GpStatus lastGdipStatus;

// GDI+ units the image primitives take; pixel is the default.
inline constexpr int kUnitWorld = 0;
inline constexpr int kUnitPixel = 2;

class Canvas {
public:
    Canvas() = default;
    // Destroys nothing: the Graphics must have been released by end() before.
    ~Canvas() = default;
    // A copy shares the Graphics; only one of the two may end it.
    Canvas(const Canvas&) = default;
    Canvas& operator=(const Canvas&) = default;
    Canvas copy() const { return *this; }

    // --- handles and target ---
    platform::GpGraphics* graphics() const { return graphics_; }
    void setGraphics(platform::GpGraphics* handle);
    void setDrawGraphics(platform::GpGraphics* handle);
    void* gdipAlloc(std::size_t size);
    void gdipFree(void* pointer);
    // Stores the five values while graphics() is set, else clears all five.
    void setTarget(platform::Hdc dc = {}, platform::Hwnd window = {}, int hostIndex = 0,
                   std::intptr_t elementIndex = 0, int hookMode = 0);
    platform::Hwnd window() const { return beginWindow_; }
    platform::Hdc targetDc() const { return targetDc_; }
    int hostIndex() const { return hostIndex_; }
    std::intptr_t elementIndex() const { return elementIndex_; }
    int hookMode() const { return hookMode_; }
    void setOwnedGraphics(platform::GpGraphics* handle) { ownedGraphics_ = handle; }
    platform::Hwnd targetWindow() const { return targetWindow_; }
    platform::Hdc givenDc() const { return givenDc_; }

    // --- hook (see DrawHook.h) ---
    int findDrawHook(int hostIndex, std::intptr_t elementIndex, int& found, DrawHook& routine) const;
    int callDrawHook(platform::Hwnd window, int hostIndex, std::intptr_t elementIndex, platform::Hdc dc,
                     std::intptr_t v4, std::intptr_t v5, std::intptr_t v6, std::intptr_t v7,
                     std::intptr_t v8, DrawOp opcode);
    int elementState(platform::Hwnd window, std::intptr_t elementIndex) const;

    // --- points: a filled dot in the box {x, y, w + 0.4, w + 0.4} of the pen width w ---
    bool drawPoint(platform::GpPen* pen, float x, float y);
    bool drawPointI(platform::GpPen* pen, int x, int y);

    // --- outlines ---
    bool drawLine(platform::GpPen* pen, float x1, float y1, float x2, float y2);
    bool drawLineI(platform::GpPen* pen, int x1, int y1, int x2, int y2);
    bool drawLines(platform::GpPen* pen, std::vector<platform::PointF>& points);
    bool drawLinesI(platform::GpPen* pen, std::vector<platform::Point>& points);
    bool drawArc(platform::GpPen* pen, float x, float y, float width, float height, float startAngle,
                 float sweepAngle);
    bool drawArcI(platform::GpPen* pen, int x, int y, int width, int height, float startAngle,
                  float sweepAngle);
    bool drawBezier(platform::GpPen* pen, float x1, float y1, float x2, float y2, float x3, float y3,
                    float x4, float y4);
    bool drawBezierI(platform::GpPen* pen, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    bool drawBeziers(platform::GpPen* pen, std::vector<platform::PointF>& points);
    bool drawBeziersI(platform::GpPen* pen, std::vector<platform::Point>& points);
    bool drawRectangle(platform::GpPen* pen, float x, float y, float width, float height);
    bool drawRectangleI(platform::GpPen* pen, int x, int y, int width, int height);
    bool drawRectangles(platform::GpPen* pen, std::vector<platform::RectF>& rects);
    bool drawRectanglesI(platform::GpPen* pen, std::vector<platform::RectI>& rects);
    // (x, y) is the corner of the circle's box, not its centre.
    bool drawCircle(platform::GpPen* pen, float x, float y, float size);
    bool drawCircleI(platform::GpPen* pen, int x, int y, float size);
    bool drawEllipse(platform::GpPen* pen, float x, float y, float width, float height);
    bool drawEllipseI(platform::GpPen* pen, int x, int y, int width, int height);
    bool drawPie(platform::GpPen* pen, float x, float y, float width, float height, float startAngle,
                 float sweepAngle);
    bool drawPieI(platform::GpPen* pen, int x, int y, int width, int height, float startAngle,
                  float sweepAngle);
    bool drawPolygon(platform::GpPen* pen, std::vector<platform::PointF>& points);
    bool drawPolygonI(platform::GpPen* pen, std::vector<platform::Point>& points);
    bool drawPath(platform::GpPen* pen, platform::GpPath* path);
    bool drawCurve(platform::GpPen* pen, std::vector<platform::PointF>& points);
    bool drawCurveI(platform::GpPen* pen, std::vector<platform::Point>& points);
    bool drawCurve2(platform::GpPen* pen, std::vector<platform::PointF>& points, float tension);
    bool drawCurve2I(platform::GpPen* pen, std::vector<platform::Point>& points, float tension);
    bool drawCurve3(platform::GpPen* pen, std::vector<platform::PointF>& points, int offset,
                    int numberOfSegments, float tension);
    bool drawCurve3I(platform::GpPen* pen, std::vector<platform::Point>& points, int offset,
                     int numberOfSegments, float tension);
    bool drawClosedCurve(platform::GpPen* pen, std::vector<platform::PointF>& points);
    bool drawClosedCurveI(platform::GpPen* pen, std::vector<platform::Point>& points);
    bool drawClosedCurve2(platform::GpPen* pen, std::vector<platform::PointF>& points, float tension);
    bool drawClosedCurve2I(platform::GpPen* pen, std::vector<platform::Point>& points, float tension);

    // --- fills ---
    // The brush a fill uses under the host's brushMode: the given one, 0 (draw nothing)
    // or a new solid brush of the brush's main colour (created = 1: the caller deletes it).
    platform::GpBrush* effectiveBrush(platform::GpBrush* brush, int& created, int& type) const;
    bool fillRectangle(platform::GpBrush* brush, float x, float y, float width, float height);
    bool fillRectangleI(platform::GpBrush* brush, int x, int y, int width, int height);
    bool fillRectangles(platform::GpBrush* brush, std::vector<platform::RectF>& rects);
    bool fillRectanglesI(platform::GpBrush* brush, std::vector<platform::RectI>& rects);
    bool fillPolygon(platform::GpBrush* brush, std::vector<platform::PointF>& points, int fillMode = 0);
    bool fillPolygonI(platform::GpBrush* brush, std::vector<platform::Point>& points, int fillMode = 0);
    bool fillCircle(platform::GpBrush* brush, float x, float y, float size);
    bool fillCircleI(platform::GpBrush* brush, int x, int y, float size);
    bool fillEllipse(platform::GpBrush* brush, float x, float y, float width, float height);
    bool fillEllipseI(platform::GpBrush* brush, int x, int y, int width, int height);
    bool fillPie(platform::GpBrush* brush, float x, float y, float width, float height, float startAngle,
                 float sweepAngle);
    bool fillPieI(platform::GpBrush* brush, int x, int y, int width, int height, float startAngle,
                  float sweepAngle);
    bool fillPath(platform::GpBrush* brush, platform::GpPath* path);
    bool fillClosedCurve(platform::GpBrush* brush, std::vector<platform::PointF>& points);
    bool fillClosedCurve2(platform::GpBrush* brush, std::vector<platform::PointF>& points, float tension,
                          int fillMode = 0);
    bool fillClosedCurveI(platform::GpBrush* brush, std::vector<platform::Point>& points);
    bool fillClosedCurve2I(platform::GpBrush* brush, std::vector<platform::Point>& points, float tension,
                           int fillMode = 0);
    bool fillRegion(platform::GpBrush* brush, platform::GpRegion* region);

    // --- text (GBK texts are drawn as UTF-16; the W forms take UTF-16 directly) ---
    bool drawString(const std::string& text, platform::GpFont* font, platform::GpBrush* brush,
                    const platform::RectF& layout, platform::GpStringFormat* format = nullptr);
    bool drawStringW(const std::u16string& text, platform::GpFont* font, platform::GpBrush* brush,
                     const platform::RectF& layout, platform::GpStringFormat* format = nullptr);
    bool measureString(const std::string& text, platform::GpFont* font, const platform::RectF& layout,
                       platform::GpStringFormat* format, platform::RectF& bounds);
    bool measureStringW(const std::u16string& text, platform::GpFont* font, const platform::RectF& layout,
                        platform::GpStringFormat* format, platform::RectF& bounds);
    // Fills regions with regionCount new regions (owned by the caller) measured for the
    // character ranges already set on the format.
    bool measureCharacterRanges(const std::string& text, platform::GpFont* font,
                                const platform::RectF& layout, platform::GpStringFormat* format,
                                int regionCount, std::vector<platform::GpRegion*>& regions);
    bool measureCharacterRangesW(const std::u16string& text, platform::GpFont* font,
                                 const platform::RectF& layout, platform::GpStringFormat* format,
                                 int regionCount, std::vector<platform::GpRegion*>& regions);
    bool drawDriverString(const std::string& text, platform::GpFont* font, platform::GpBrush* brush,
                          std::vector<platform::PointF>& positions, int flags = 0,
                          platform::GpMatrix* matrix = nullptr);
    bool drawDriverStringW(const std::u16string& text, platform::GpFont* font, platform::GpBrush* brush,
                           std::vector<platform::PointF>& positions, int flags = 0,
                           platform::GpMatrix* matrix = nullptr);

    // --- images (W, H: the image's own size; the unit is that of the source rectangle) ---
    bool drawImageRect(platform::GpImage* image, float x, float y, int unit = kUnitPixel,
                       platform::GpImageAttributes* attributes = nullptr);
    bool drawImageRectI(platform::GpImage* image, int x, int y, int unit = kUnitPixel,
                        platform::GpImageAttributes* attributes = nullptr);
    bool drawImageAt(platform::GpImage* image, float x, float y);
    bool drawImageAtI(platform::GpImage* image, int x, int y);
    bool drawCachedBitmap(platform::GpCachedBitmap* bitmap, float x, float y);
    // A side not given is the image's own (no aspect keeping).
    bool drawImageScaled(platform::GpImage* image, float x, float y, std::optional<float> width = {},
                         std::optional<float> height = {}, int unit = kUnitPixel,
                         platform::GpImageAttributes* attributes = nullptr);
    bool drawImageScaledI(platform::GpImage* image, int x, int y, std::optional<int> width = {},
                          std::optional<int> height = {}, int unit = kUnitPixel,
                          platform::GpImageAttributes* attributes = nullptr);
    // A side not given follows the other with the image's aspect kept.
    bool drawImageSized(platform::GpImage* image, float x, float y, std::optional<float> width = {},
                        std::optional<float> height = {}, int unit = kUnitPixel,
                        platform::GpImageAttributes* attributes = nullptr);
    bool drawImageSizedI(platform::GpImage* image, int x, int y, std::optional<int> width = {},
                         std::optional<int> height = {}, int unit = kUnitPixel,
                         platform::GpImageAttributes* attributes = nullptr);
    // Upper-left, upper-right and lower-left corners of the destination.
    bool drawImagePoints(platform::GpImage* image, float x1, float y1, float x2, float y2, float x3,
                         float y3, int unit = kUnitPixel, platform::GpImageAttributes* attributes = nullptr);
    bool drawImagePointsI(platform::GpImage* image, int x1, int y1, int x2, int y2, int x3, int y3,
                          int unit = kUnitPixel, platform::GpImageAttributes* attributes = nullptr);
    bool drawImagePointRect(platform::GpImage* image, float x, float y, float srcX, float srcY, float srcWidth,
                            float srcHeight, int unit = kUnitPixel);
    bool drawImagePointRectI(platform::GpImage* image, int x, int y, int srcX, int srcY, int srcWidth,
                             int srcHeight, int unit = kUnitPixel);
    // The source rectangle copied unscaled to (x, y).
    bool drawImageRectRect(platform::GpImage* image, float x, float y, float srcX, float srcY, float srcWidth,
                           float srcHeight, int unit = kUnitPixel,
                           platform::GpImageAttributes* attributes = nullptr);
    bool drawImageRectRectI(platform::GpImage* image, int x, int y, int srcX, int srcY, int srcWidth,
                            int srcHeight, int unit = kUnitPixel,
                            platform::GpImageAttributes* attributes = nullptr);
    // The source rectangle mapped onto the destination rectangle.
    bool drawImageRects(platform::GpImage* image, float x, float y, float width, float height, float srcX,
                        float srcY, float srcWidth, float srcHeight, int unit = kUnitPixel,
                        platform::GpImageAttributes* attributes = nullptr);
    bool drawImageRectsI(platform::GpImage* image, int x, int y, int width, int height, int srcX, int srcY,
                         int srcWidth, int srcHeight, int unit = kUnitPixel,
                         platform::GpImageAttributes* attributes = nullptr);
    bool drawImagePointsRect(platform::GpImage* image, float x1, float y1, float x2, float y2, float x3,
                             float y3, float srcX, float srcY, float srcWidth, float srcHeight,
                             int unit = kUnitPixel, platform::GpImageAttributes* attributes = nullptr);
    bool drawImagePointsRectI(platform::GpImage* image, int x1, int y1, int x2, int y2, int x3, int y3,
                              int srcX, int srcY, int srcWidth, int srcHeight, int unit = kUnitPixel,
                              platform::GpImageAttributes* attributes = nullptr);
    // Opacity 0-255, truncated; reports nothing.
    void drawImageAlpha(platform::GpImage* image, float x, float y, float width, float height, float srcX,
                        float srcY, float srcWidth, float srcHeight, float opacity = 0);

    // --- arrows (report nothing) ---
    void drawArrowLine(platform::GpPen* pen, platform::PointF& start, platform::PointF& end,
                       int headLength = 10);
    void drawArrowLineFilled(platform::GpBrush* brush, platform::GpPen* pen, platform::PointF& start,
                             platform::PointF& end, int headLength = 10);
    void drawArrowBarbs(platform::PointF& start, platform::PointF& end, double angle, double length1,
                        double length2, platform::Argb colour, int penWidth);

    // --- life cycle ---
    bool end();
    // wholeWindow exactly 1: the window DC (non-client area included), else the client DC.
    bool beginOnWindow(platform::Hwnd window, int wholeWindow = 0, std::optional<std::intptr_t> device = {},
                       std::intptr_t elementIndex = 0);
    bool beginOnDc(platform::Hdc dc, std::optional<std::intptr_t> device = {}, std::intptr_t elementIndex = 0,
                   platform::Hwnd window = {}, int hookMode = 0);
    bool beginOnImage(platform::GpImage* image);

private:
    // Offers a primitive to the target's hook; true when the hook took it over.
    bool offer(DrawOp opcode, std::intptr_t v4 = 0, std::intptr_t v5 = 0, std::intptr_t v6 = 0,
               std::intptr_t v7 = 0, std::intptr_t v8 = 0);
    bool hookFound() const;
    // Offers an outline with the values (v4, pen, pen width, pen colour, v8).
    bool offerPen(DrawOp opcode, platform::GpPen* pen, std::intptr_t v4, std::intptr_t v8 = 0);
    // Chooses the brush, offers the fill, draws it unless the hook took over, and
    // deletes a replacement brush. Values gives v5..v8 from (brush, type).
    template <typename Values, typename Draw>
    bool runFill(platform::GpBrush* brush, DrawOp opcode, std::intptr_t v4, Values values, Draw draw);
    bool drawDriverGlyphs(const std::u16string& text, platform::GpFont* font, platform::GpBrush* brush,
                          const std::vector<platform::PointF>& positions, int flags, platform::GpMatrix* matrix);

    platform::GpGraphics* graphics_ = nullptr;
    platform::Hdc targetDc_;
    platform::Hwnd targetWindow_;
    int hostIndex_ = 0;
    std::intptr_t elementIndex_ = 0;  // in hook mode 1 the DrawHook routine itself
    int hookMode_ = 0;
    platform::GpGraphics* drawGraphics_ = nullptr;
    platform::GpGraphics* ownedGraphics_ = nullptr;
    platform::Hdc givenDc_;
    platform::Hwnd beginWindow_;
    platform::Hdc windowDc_;
};

// Arrow geometry. arcSine and arcCosine snap to the exact ends at +-1.
double arcSine(double v);
double arcCosine(double v);
// Tip (x + dx, y + dy) and the two barb ends of a head of length headLength.
std::array<platform::PointF, 3> arrowHeadPoints(int x, int y, int dx, int dy, int headLength = 10);
// {A, B, C}: the two barb ends at +-angle degrees from the shaft, length1 from the tip,
// and B on the shaft, length2 from the tip.
std::array<platform::PointF, 3> arrowBarbPoints(platform::PointF start, platform::PointF end, double angle,
                                                double length1, double length2);

}  // namespace sonivex
