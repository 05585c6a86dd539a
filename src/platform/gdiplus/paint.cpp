// Brush kinds Cairo has no pattern for: hatches (8x8 bit patterns) and path gradients
// (a centre colour blended out to the boundary's surround colours, with focus scales).
#include <algorithm>
#include <array>
#include <cmath>

#include "platform/gdiplus/DrawPass.h"

namespace platform {

namespace {

using HatchBits = std::array<std::uint8_t, 8>;  // bit 7 is the left pixel of a row

// Pairs a style with its eight rows, top row first, so hatchBits can find the pattern by value and
// not by position.
struct HatchEntry {
    HatchStyle style;
    HatchBits bits;
};

// The order of the entries is free except for Percent50: hatchBits falls back on it by its index,
// 12, so an entry inserted or removed before it means changing that index too.
constexpr HatchEntry kHatches[] = {
    {HatchStyle::Horizontal, {0xFF, 0, 0, 0, 0, 0, 0, 0}},
    {HatchStyle::Vertical, {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}},
    {HatchStyle::ForwardDiagonal, {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}},
    {HatchStyle::BackwardDiagonal, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}},
    {HatchStyle::Cross, {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}},
    {HatchStyle::DiagonalCross, {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}},
    {HatchStyle::Percent05, {0x80, 0, 0, 0, 0x08, 0, 0, 0}},
    {HatchStyle::Percent10, {0x80, 0, 0x08, 0, 0x80, 0, 0x08, 0}},
    {HatchStyle::Percent20, {0x88, 0, 0x22, 0, 0x88, 0, 0x22, 0}},
    {HatchStyle::Percent25, {0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22}},
    {HatchStyle::Percent30, {0xAA, 0x44, 0xAA, 0x11, 0xAA, 0x44, 0xAA, 0x11}},
    {HatchStyle::Percent40, {0xAA, 0x55, 0xAA, 0x51, 0xAA, 0x55, 0xAA, 0x15}},
    {HatchStyle::Percent50, {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}},
    {HatchStyle::Percent60, {0xAE, 0x55, 0xEA, 0x55, 0xAE, 0x55, 0xEA, 0x55}},
    {HatchStyle::Percent70, {0xBB, 0x55, 0xEE, 0x55, 0xBB, 0x55, 0xEE, 0x55}},
    {HatchStyle::Percent75, {0xBB, 0xEE, 0xBB, 0xEE, 0xBB, 0xEE, 0xBB, 0xEE}},
    {HatchStyle::Percent80, {0xF7, 0xFF, 0x7F, 0xFF, 0xF7, 0xFF, 0x7F, 0xFF}},
    {HatchStyle::Percent90, {0xFF, 0xF7, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF}},
    {HatchStyle::LightDownwardDiagonal, {0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11}},
    {HatchStyle::LightUpwardDiagonal, {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88}},
    {HatchStyle::DarkDownwardDiagonal, {0xCC, 0x66, 0x33, 0x99, 0xCC, 0x66, 0x33, 0x99}},
    {HatchStyle::DarkUpwardDiagonal, {0x33, 0x66, 0xCC, 0x99, 0x33, 0x66, 0xCC, 0x99}},
    {HatchStyle::WideDownwardDiagonal, {0xC1, 0xE0, 0x70, 0x38, 0x1C, 0x0E, 0x07, 0x83}},
    {HatchStyle::WideUpwardDiagonal, {0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70, 0xE0, 0xC1}},
    {HatchStyle::LightVertical, {0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88}},
    {HatchStyle::LightHorizontal, {0xFF, 0, 0, 0, 0xFF, 0, 0, 0}},
    {HatchStyle::NarrowVertical, {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}},
    {HatchStyle::NarrowHorizontal, {0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0}},
    {HatchStyle::DarkVertical, {0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC}},
    {HatchStyle::DarkHorizontal, {0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0}},
    {HatchStyle::DashedDownwardDiagonal, {0, 0, 0x88, 0x44, 0x22, 0x11, 0, 0}},
    {HatchStyle::DashedUpwardDiagonal, {0, 0, 0x11, 0x22, 0x44, 0x88, 0, 0}},
    {HatchStyle::DashedHorizontal, {0xF0, 0, 0, 0, 0x0F, 0, 0, 0}},
    {HatchStyle::DashedVertical, {0x80, 0x80, 0x80, 0x80, 0x08, 0x08, 0x08, 0x08}},
    {HatchStyle::SmallConfetti, {0x80, 0x08, 0x40, 0x02, 0x10, 0x01, 0x20, 0x04}},
    {HatchStyle::LargeConfetti, {0xB1, 0x30, 0x03, 0x1B, 0xD8, 0xC0, 0x0C, 0x8D}},
    {HatchStyle::ZigZag, {0x81, 0x42, 0x24, 0x18, 0x81, 0x42, 0x24, 0x18}},
    {HatchStyle::Wave, {0x00, 0x18, 0xA4, 0x03, 0x00, 0x18, 0xA4, 0x03}},
    {HatchStyle::DiagonalBrick, {0x01, 0x02, 0x04, 0x08, 0x18, 0x24, 0x42, 0x81}},
    {HatchStyle::HorizontalBrick, {0xFF, 0x80, 0x80, 0x80, 0xFF, 0x08, 0x08, 0x08}},
    {HatchStyle::Weave, {0x88, 0x54, 0x22, 0x45, 0x88, 0x14, 0x22, 0x51}},
    {HatchStyle::Plaid, {0xAA, 0x55, 0xAA, 0x55, 0xF0, 0xF0, 0xF0, 0xF0}},
    {HatchStyle::Divot, {0x00, 0x10, 0x08, 0x10, 0x00, 0x01, 0x80, 0x01}},
    {HatchStyle::Shingle, {0x03, 0x84, 0x48, 0x30, 0x0C, 0x02, 0x01, 0x01}},
    {HatchStyle::Trellis, {0xFF, 0x66, 0xFF, 0x99, 0xFF, 0x66, 0xFF, 0x99}},
    {HatchStyle::Sphere, {0x77, 0x98, 0xF8, 0xF8, 0x77, 0x89, 0x8F, 0x8F}},
    {HatchStyle::DottedDiamond, {0x80, 0x00, 0x22, 0x00, 0x08, 0x00, 0x22, 0x00}},
    {HatchStyle::SmallGrid, {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88}},
    {HatchStyle::SmallCheckerBoard, {0x99, 0x66, 0x66, 0x99, 0x99, 0x66, 0x66, 0x99}},
    {HatchStyle::LargeCheckerBoard, {0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F}},
    {HatchStyle::OutlinedDiamond, {0x41, 0x22, 0x14, 0x08, 0x14, 0x22, 0x41, 0x80}},
    {HatchStyle::SolidDiamond, {0x10, 0x38, 0x7C, 0xFE, 0x7C, 0x38, 0x10, 0}},
    {HatchStyle::DottedGrid, {0xAA, 0, 0x80, 0, 0x80, 0, 0x80, 0}},
};

// A linear search is enough here, because it runs once per pattern made and not once per pixel.
HatchBits hatchBits(HatchStyle style) {
    for (const HatchEntry& e : kHatches)
        if (e.style == style) return e.bits;
    return kHatches[12].bits;  // Percent50, should a style ever lack its own entry
}

// Cairo's ARGB32 pixels hold colour channels already multiplied by alpha. Adding 127 before
// dividing by 255 rounds to the nearest value: a channel of 255 at alpha 128 gives 32767 / 255 =
// 128. Blend colours before this step, since mixColors works on channels that are not multiplied.
std::uint32_t premultiply(Argb c) {
    const std::uint32_t a = c.a();
    auto scale = [a](std::uint32_t v) { return (v * a + 127) / 255; };
    return (a << 24) | (scale(c.r()) << 16) | (scale(c.g()) << 8) | scale(c.b());
}

// The z part of the cross product: zero when the two vectors are parallel, which hitBoundary uses
// to skip edges its ray can't cross.
double cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// The blend factor (0 surround colour .. 1 centre colour) at a position between the
// boundary (0) and the focus (1).
double blendAt(const GpBrush& brush, double position) {
    // Factors and positions are read by the same index, so they must be equally long, with
    // positions rising. With factors 0, 0.2, 1 at positions 0, 0.5, 1, the position 0.75 lies
    // halfway through the second span and gives 0.2 + 0.8 * 0.5 = 0.6.
    const auto& factors = brush.blendFactors;
    const auto& positions = brush.blendPositions;
    // Without a custom blend the colour changes evenly, so the position itself is the factor.
    if (factors.empty()) return position;
    for (std::size_t i = 1; i < positions.size(); ++i) {
        if (position <= positions[i]) {
            const double span = positions[i] - positions[i - 1];
            // Two equal positions leave a span of zero; taking t = 1 avoids the division and
            // selects the later factor.
            const double t = span > 0 ? (position - positions[i - 1]) / span : 1;
            return factors[i - 1] + (factors[i] - factors[i - 1]) * t;
        }
    }
    return factors.back();
}

Argb mixColors(Argb a, Argb b, double t) {
    // Rounds to the nearest value, then clamps, because a blend factor outside 0..1 would push a
    // channel out of its byte and into its neighbour. From 200 to 100 at t = 0.25 gives 175.
    auto channel = [t](int x, int y) { return std::uint32_t(std::clamp(std::lround(x + (y - x) * t), 0L, 255L)); };
    return Argb((channel(a.a(), b.a()) << 24) | (channel(a.r(), b.r()) << 16) | (channel(a.g(), b.g()) << 8) |
                channel(a.b(), b.b()));
}

// Where the ray from the centre through p meets the boundary: the ray parameter (p is
// at 1), the edge and the place along it. False when it meets none.
bool hitBoundary(const GpBrush& brush, double px, double py, double& t, std::size_t& edge, double& along) {
    // Solves centre + s * d = a + u * e for each edge, d being the vector to p and e the edge.
    // With the centre at (0, 0), p at (1, 0) and an edge from (4, -2) to (4, 2), s is 16 / 4 = 4
    // and u is 2 / 4 = 0.5: the ray meets the middle of the edge at four times p's distance.
    const auto& b = brush.boundary;
    const double cx = brush.center.x, cy = brush.center.y;
    const double dx = px - cx, dy = py - cy;
    bool found = false;
    for (std::size_t i = 0; i < b.size(); ++i) {
        // The modulo joins the last point back to the first, which closes the boundary.
        const PointF a = b[i], c = b[(i + 1) % b.size()];
        const double ex = c.x - a.x, ey = c.y - a.y;
        const double denom = cross(dx, dy, ex, ey);
        // The ray runs along the edge or beside it, so there is no single meeting point and the
        // division below would blow up.
        if (std::fabs(denom) < 1e-12) continue;
        const double qx = a.x - cx, qy = a.y - cy;
        const double s = cross(qx, qy, ex, ey) / denom;   // along the ray
        const double u = cross(qx, qy, dx, dy) / denom;   // along the edge
        // Hits behind the centre or on it don't count. The small margin on u keeps a ray that
        // passes exactly through a corner from slipping between the two edges that share it; the
        // clamp below brings such a u back to 0..1.
        if (s <= 1e-9 || u < -1e-9 || u > 1 + 1e-9) continue;
        // Keeps the nearest of several hits. The output arguments are written only on a hit, so
        // callers must look at the return value first.
        if (!found || s < t) {
            t = s, edge = i, along = std::clamp(u, 0.0, 1.0), found = true;
        }
    }
    return found;
}

}  // namespace

// The caller owns the returned pattern and destroys it.
cairo_pattern_t* makeHatchPattern(const GpBrush& brush) {
    cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    cairo_surface_flush(tile);
    auto* data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(tile));
    // Cairo gives the stride in bytes; the pixels are addressed as 32-bit words, hence the
    // division by 4.
    const int stride = cairo_image_surface_get_stride(tile) / 4;
    const HatchBits bits = hatchBits(brush.hatch);
    const std::uint32_t fore = premultiply(brush.foreground), back = premultiply(brush.background);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) data[y * stride + x] = (bits[y] & (0x80 >> x)) ? fore : back;
    // Direct writes to the pixels must stand between the flush above and this call, or Cairo may
    // go on using contents it has cached.
    cairo_surface_mark_dirty(tile);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile);
    // The pattern holds its own reference to the tile, so dropping this one leaves the tile alive
    // for as long as the pattern is.
    cairo_surface_destroy(tile);
    // Repeating spreads the 8x8 tile over any area, and the nearest filter keeps its pixels
    // hard-edged where smoothing would blur the two colours together.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    return pattern;
}

// Paints the device rectangle that starts at (x0, y0) into a new image, which the caller destroys.
// The brush needs a surround colour for each boundary point, since both are indexed by the edge.
cairo_surface_t* renderPathGradient(const GpBrush& brush, const cairo_matrix_t& deviceToBrush, int x0, int y0,
                                    int width, int height) {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_surface_flush(image);
    auto* data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(image));
    const int stride = cairo_image_surface_get_stride(image) / 4;
    const std::size_t n = brush.boundary.size();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Samples at the pixel's middle, then moves that spot into the brush's space, where
            // the boundary and the centre are given.
            double px = x0 + x + 0.5, py = y0 + y + 0.5;
            cairo_matrix_transform_point(&deviceToBrush, &px, &py);
            double t = 0, along = 0;
            std::size_t edge = 0;
            // Stays 0, fully transparent, when the ray meets no edge or the pixel lies beyond the
            // boundary.
            std::uint32_t pixel = 0;
            // At the centre itself the ray has no direction, so hitBoundary can't be used and the
            // centre colour is taken directly.
            if (std::hypot(px - brush.center.x, py - brush.center.y) < 1e-9) {
                pixel = premultiply(brush.centerColor);
            } else if (hitBoundary(brush, px, py, t, edge, along) && t >= 1 - 1e-6) {
                // hitBoundary puts the pixel at 1 and the boundary at t, so t = 4 means the pixel
                // is a quarter of the way out.
                const double r = 1 / t;  // 0 at the centre, 1 on the boundary
                const PointF a = brush.boundary[edge], b = brush.boundary[(edge + 1) % n];
                const double qx = (a.x + (b.x - a.x) * along) - brush.center.x;
                const double qy = (a.y + (b.y - a.y) * along) - brush.center.y;
                const double reach = std::hypot(qx, qy);
                // The share of this ray that lies inside the focus area. With equal scales it is
                // that scale; with unequal ones it changes with the ray's direction.
                const double focus = reach > 0 ? std::hypot(brush.focusX * qx, brush.focusY * qy) / reach : 0;
                // Maps the stretch between focus and boundary to 1..0. With a focus of 0.5, a
                // pixel at r = 0.75 gets 0.25 / 0.5 = 0.5, and one at r = 0.4 gets the full 1.
                const double position = r <= focus ? 1.0 : (1 - r) / (1 - focus);
                // Blends twice: first along the edge between the surround colours of its two ends,
                // then from that colour towards the centre.
                const Argb edgeColor = mixColors(brush.surround[edge], brush.surround[(edge + 1) % n], along);
                pixel = premultiply(mixColors(edgeColor, brush.centerColor, blendAt(brush, position)));
            }
            data[y * stride + x] = pixel;
        }
    }
    cairo_surface_mark_dirty(image);
    return image;
}

}  // namespace platform
