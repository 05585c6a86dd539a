// Matrices, start-up and the small helpers the stand-in's sources share.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "platform/gdiplus/GpObjects.h"
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/objects.h"

namespace platform {

bool isAntialiased(SmoothingMode mode) {
    return mode == SmoothingMode::AntiAlias || mode == SmoothingMode::AntiAlias8x8 ||
           mode == SmoothingMode::HighQuality;
}

// GDI+ puts pixel centres on integer coordinates unless asked for the half-pixel
// offset, so a one-pixel line on an integer coordinate covers exactly one pixel row.
bool isHalfPixelOffset(PixelOffsetMode mode) {
    return mode == PixelOffsetMode::Half || mode == PixelOffsetMode::HighQuality;
}

// Prepend: the new matrix acts first (target = other x target in row-vector terms).
void matrixMultiply(cairo_matrix_t& target, const cairo_matrix_t& other, MatrixOrder order) {
    // Only the operand is tested. When it holds a NaN or an infinity the target keeps its old
    // value, and the caller gets no signal, since the function returns nothing.
    if (!isFinite(other)) return;  // the setters refuse such input before it gets here
    cairo_matrix_t result;
    // cairo_matrix_multiply applies its second argument first and its third after it, so the order
    // is chosen by swapping them. With a target that scales by 2 and an operand that moves x by
    // 10, Prepend takes x = 1 to (1 + 10) * 2 = 22, Append to 1 * 2 + 10 = 12.
    if (order == MatrixOrder::Prepend)
        cairo_matrix_multiply(&result, &other, &target);
    else
        cairo_matrix_multiply(&result, &target, &other);
    // Written only once the product is complete, so `other` may be the target itself, as when
    // GdipMultiplyMatrix is given one matrix twice.
    target = result;
}

// The arithmetic runs in double and is rounded to float once, at the end. The translation is
// included, so this suits positions, not distances.
PointF transformPoint(const cairo_matrix_t& m, PointF p) {
    double x = p.x, y = p.y;
    cairo_matrix_transform_point(&m, &x, &y);
    return {static_cast<float>(x), static_cast<float>(y)};
}

bool isFinite(const cairo_matrix_t& m) {
    return std::isfinite(m.xx) && std::isfinite(m.yx) && std::isfinite(m.xy) && std::isfinite(m.yy) &&
           std::isfinite(m.x0) && std::isfinite(m.y0);
}

// Replaces the box with the upright box around its four transformed corners. A matrix taking (x,
// y) to (-y, x) turns x 0, y 0, w 10, h 20 into x -20, y 0, w 20, h 10. Under rotation or shear
// the result can be larger than the shape itself, and a negative width or height comes out
// positive.
void transformBox(const cairo_matrix_t& m, double& x, double& y, double& w, double& h) {
    double xs[4] = {x, x + w, x, x + w}, ys[4] = {y, y, y + h, y + h};
    for (int i = 0; i < 4; ++i) cairo_matrix_transform_point(&m, &xs[i], &ys[i]);
    const double left = *std::min_element(xs, xs + 4), right = *std::max_element(xs, xs + 4);
    const double top = *std::min_element(ys, ys + 4), bottom = *std::max_element(ys, ys + 4);
    x = left, y = top, w = right - left, h = bottom - top;
}

// Pixels per unit at a fixed 96 dots an inch: 12 points give 12 * 96 / 72 = 16 pixels. Units not
// listed count as pixels already.
double unitToPixels(GpUnit unit) {
    switch (unit) {
        case GpUnit::Point: return 96.0 / 72.0;
        case GpUnit::Inch: return 96.0;
        case GpUnit::Document: return 96.0 / 300.0;
        case GpUnit::Millimeter: return 96.0 / 25.4;
        default: return 1.0;
    }
}

// ---- start-up ---------------------------------------------------------------------------

GpStatus GdiplusStartup(std::uintptr_t* token, const GdiplusStartupInput* input, GdiplusStartupOutput*) {
    // Counting starts at 1, so the first token is not 0. A refused call neither uses up a number
    // nor writes to `token`.
    static std::uintptr_t nextToken = 1;
    if (!token || !input) return GpStatus::InvalidParameter;
    if (input->GdiplusVersion != 1 && input->GdiplusVersion != 2) return GpStatus::UnsupportedGdiplusVersion;
    *token = nextToken++;
    return GpStatus::Ok;
}

// Start-up keeps nothing per token, so there is nothing to release here.
void GdiplusShutdown(std::uintptr_t) {}

// Returns null when memory runs out; the block must go back through GdipFree, which accepts null.
void* GdipAlloc(std::size_t size) { return std::malloc(size); }
void GdipFree(void* pointer) { std::free(pointer); }

// ---- matrices -----------------------------------------------------------------------------

GpStatus GdipCreateMatrix(GpMatrix** matrix) {
    // The caller owns the new matrix and hands it back through GdipDeleteMatrix.
    if (!matrix) return GpStatus::InvalidParameter;
    *matrix = new GpMatrix;
    return GpStatus::Ok;
}

GpStatus GdipCreateMatrix2(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy, GpMatrix** matrix) {
    if (!matrix) return GpStatus::InvalidParameter;
    *matrix = new GpMatrix;
    // cairo takes the elements in the same order: x' = m11 * x + m21 * y + dx and y' = m12 * x +
    // m22 * y + dy.
    cairo_matrix_init(&(*matrix)->m, m11, m12, m21, m22, dx, dy);
    return GpStatus::Ok;
}

GpStatus GdipCloneMatrix(const GpMatrix* matrix, GpMatrix** clone) {
    if (!matrix || !clone) return GpStatus::InvalidParameter;
    *clone = new GpMatrix(*matrix);
    return GpStatus::Ok;
}

GpStatus GdipDeleteMatrix(GpMatrix* matrix) {
    if (!matrix) return GpStatus::InvalidParameter;
    delete matrix;
    return GpStatus::Ok;
}

GpStatus GdipSetMatrixElements(GpMatrix* matrix, REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy) {
    if (!matrix) return GpStatus::InvalidParameter;
    cairo_matrix_init(&matrix->m, m11, m12, m21, m22, dx, dy);
    return GpStatus::Ok;
}

GpStatus GdipGetMatrixElements(const GpMatrix* matrix, REAL* e) {
    // `e` needs room for six values, written in the order GdipSetMatrixElements takes them and
    // narrowed from double to REAL.
    if (!matrix || !e) return GpStatus::InvalidParameter;
    const cairo_matrix_t& m = matrix->m;
    e[0] = float(m.xx), e[1] = float(m.yx), e[2] = float(m.xy), e[3] = float(m.yy);
    e[4] = float(m.x0), e[5] = float(m.y0);
    return GpStatus::Ok;
}

GpStatus GdipTranslateMatrix(GpMatrix* matrix, REAL dx, REAL dy, MatrixOrder order) {
    if (!matrix) return GpStatus::InvalidParameter;
    cairo_matrix_t t;
    cairo_matrix_init_translate(&t, dx, dy);
    matrixMultiply(matrix->m, t, order);
    return GpStatus::Ok;
}

GpStatus GdipScaleMatrix(GpMatrix* matrix, REAL sx, REAL sy, MatrixOrder order) {
    if (!matrix) return GpStatus::InvalidParameter;
    cairo_matrix_t t;
    cairo_matrix_init_scale(&t, sx, sy);
    matrixMultiply(matrix->m, t, order);
    return GpStatus::Ok;
}

GpStatus GdipRotateMatrix(GpMatrix* matrix, REAL angle, MatrixOrder order) {
    if (!matrix) return GpStatus::InvalidParameter;
    cairo_matrix_t t;
    // The angle comes in degrees and cairo wants radians. A positive angle turns the x axis
    // towards the y axis, which is clockwise where y points down.
    cairo_matrix_init_rotate(&t, angle * M_PI / 180.0);
    matrixMultiply(matrix->m, t, order);
    return GpStatus::Ok;
}

GpStatus GdipMultiplyMatrix(GpMatrix* matrix, const GpMatrix* other, MatrixOrder order) {
    if (!matrix || !other) return GpStatus::InvalidParameter;
    matrixMultiply(matrix->m, other->m, order);
    return GpStatus::Ok;
}

GpStatus GdipInvertMatrix(GpMatrix* matrix) {
    if (!matrix) return GpStatus::InvalidParameter;
    // The inversion works on a copy, so a matrix without an inverse, such as a scale by 0, is
    // reported and left as it was.
    cairo_matrix_t copy = matrix->m;
    if (cairo_matrix_invert(&copy) != CAIRO_STATUS_SUCCESS) return GpStatus::InvalidParameter;
    matrix->m = copy;
    return GpStatus::Ok;
}

GpStatus GdipTransformMatrixPoints(const GpMatrix* matrix, PointF* points, int count) {
    // An empty array is an error here, not a call that does nothing. The points are overwritten in
    // place.
    if (!matrix || !points || count <= 0) return GpStatus::InvalidParameter;
    for (int i = 0; i < count; ++i) points[i] = transformPoint(matrix->m, points[i]);
    return GpStatus::Ok;
}

}  // namespace platform
