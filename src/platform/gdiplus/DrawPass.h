// One drawing operation of a graphics object: a Cairo context on the target surface with
// the DC's origin and clip, the graphics' clip, transform and quality settings. The
// graphics keeps the context between calls while its pixels stay the same (the surface
// behind a DC may change between calls), clipped anew when the clips or the origin change;
// each call starts from the kept context's clipped state, with no path.
#pragma once

#include <cairo.h>

#include <optional>

#include "platform/gdiplus/GpObjects.h"

namespace platform {

class DrawPass {
public:
    explicit DrawPass(GpGraphics* graphics);
    ~DrawPass();
    DrawPass(const DrawPass&) = delete;
    DrawPass& operator=(const DrawPass&) = delete;

    // False when there is nothing to draw on (no surface, or an empty one).
    bool ok() const { return cr_ != nullptr; }
    cairo_t* cr() const { return cr_; }
    GpGraphics* graphics() const { return graphics_; }
    // The one rectangle (device pixels) the clips leave, or null when they leave another shape.
    const Rect* clipBox() const { return clipBox_ ? &*clipBox_ : nullptr; }

    // Device space of the graphics: the DC's origin only.
    void useDevice();
    // World space; `shifted` moves it by GDI+'s pixel offset so that shapes land on the
    // pixels GDI+ gives them (geometry only, not images or text).
    void useWorld(bool shifted);
    // The transform from world to device (without the DC's origin).
    cairo_matrix_t worldToDevice(bool shifted) const;
    bool pixelShift() const;

    // Source of a brush, locked to its own space. Changes the current transform: call
    // it after the path is built.
    void setBrushSource(const GpBrush& brush);
    // Strokes the current Cairo path (already built) with the pen. A `curved` path goes
    // through the kept coverage (coverage.h); Cairo strokes straight lines fast enough.
    void strokeWithPen(const GpPen& pen, bool curved = false);
    // Before filling (or, with `outline`, stroking) the current path with the current
    // source: when that writes every page of the target, a new target's pages are given
    // at once (fresh_pages.h). A colour source writes every pixel it covers unless it is
    // transparent; a picture (`image`, the source) only when it has no transparent pixel.
    void prepareToCover(bool outline, const Surface* image = nullptr);
    // Fills (or, with `outline`, strokes) the current path with the current source, as
    // cairo_fill and cairo_stroke do, inside the clips. Inside them, every shape and picture,
    // smoothed or not, gets exactly the pixels that the same drawing gets unclipped.
    void cover(bool outline);

private:
    GpGraphics* graphics_;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    KeptContext* kept_ = nullptr;  // the graphics' context, when this call uses it
    // The pixels (device) the current path's fill or, with `outline`, its stroke may touch,
    // within the target.
    Rect reachOnDevice(bool outline) const;

    std::optional<Rect> clipBox_;
    const Region* area_ = nullptr;  // what the clips leave, in device pixels; null when nothing clips
    std::optional<Region> ownArea_;
    cairo_matrix_t base_{1, 0, 0, 1, 0, 0};
};

// Brush patterns that Cairo has no form for.
cairo_pattern_t* makeHatchPattern(const GpBrush& brush);
// The path gradient rendered over the device rectangle, for pixels mapped to brush space
// by `deviceToBrush`.
cairo_surface_t* renderPathGradient(const GpBrush& brush, const cairo_matrix_t& deviceToBrush, int x, int y,
                                    int width, int height);
void setColorSource(cairo_t* cr, Argb color);

// Shared drawing steps of the primitives.
GpStatus strokePath(GpGraphics* graphics, GpPen* pen, const GpPath& path);
GpStatus fillPath(GpGraphics* graphics, GpBrush* brush, const GpPath& path);
// An image (premultiplied) mapped from its source rectangle onto the parallelogram
// p[0] upper-left, p[1] upper-right, p[2] lower-left, in world space.
GpStatus drawSurface(GpGraphics* graphics, const Surface& pixels, const PointF* p, RectF source);

}  // namespace platform
