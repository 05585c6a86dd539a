// The draw hook: a routine registered on a host window or an element to which every
// canvas primitive is offered first, with an opcode and sixteen values. A non-zero answer
// means the hook did the drawing itself and the primitive skips its own.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace sonivex {

// Opcodes, as hooks written against the library know them. The float form of a
// primitive usually comes first and its integer twin next.
enum class DrawOp : int {
    DRAW_OP_END_PAINT = 0,
    DRAW_OP_BEZIER = 1,
    DRAW_OP_BEZIER_I = 2,
    DRAW_OP_BEZIERS = 3,
    DRAW_OP_BEZIERS_I = 4,
    DRAW_OP_CLOSED_CURVE = 5,
    DRAW_OP_CLOSED_CURVE2 = 6,
    DRAW_OP_CLOSED_CURVE2_I = 7,
    DRAW_OP_CLOSED_CURVE_I = 8,
    DRAW_OP_PIE = 9,
    DRAW_OP_PIE_I = 10,
    DRAW_OP_POINT = 11,
    DRAW_OP_POINT_I = 12,
    DRAW_OP_POLYGON = 13,
    DRAW_OP_POLYGON_I = 14,
    DRAW_OP_CACHED_BITMAP = 15,
    DRAW_OP_ARROW_LINE = 16,
    DRAW_OP_ARROW_LINE_FILLED = 17,
    DRAW_OP_RECTANGLE = 18,
    DRAW_OP_RECTANGLE_I = 19,
    DRAW_OP_RECTANGLES = 20,
    DRAW_OP_RECTANGLES_I = 21,
    DRAW_OP_DRIVER_STRING = 22,
    DRAW_OP_DRIVER_STRING_W = 23,
    DRAW_OP_PATH = 24,
    DRAW_OP_CURVE = 25,
    DRAW_OP_CURVE_I = 26,
    DRAW_OP_CURVE2 = 27,
    DRAW_OP_CURVE2_I = 28,
    DRAW_OP_CURVE3 = 29,
    DRAW_OP_CURVE3_I = 30,
    DRAW_OP_IMAGE_ALPHA = 31,
    DRAW_OP_IMAGE_RECT = 32,
    DRAW_OP_IMAGE_RECT_I = 33,
    DRAW_OP_IMAGE_POINTS = 34,
    DRAW_OP_IMAGE_POINTS_I = 35,
    DRAW_OP_IMAGE_POINTS_RECT = 36,
    DRAW_OP_IMAGE_POINTS_RECT_I = 37,
    DRAW_OP_IMAGE_RECT_RECT = 38,
    DRAW_OP_IMAGE_RECT_RECT_I = 39,
    DRAW_OP_IMAGE_POINT_RECT = 40,
    DRAW_OP_IMAGE_POINT_RECT_I = 41,
    DRAW_OP_IMAGE_SCALED = 42,
    DRAW_OP_IMAGE_SCALED_I = 43,
    DRAW_OP_IMAGE_SIZED = 44,
    DRAW_OP_IMAGE_SIZED_I = 45,
    DRAW_OP_IMAGE_RECTS = 46,
    DRAW_OP_IMAGE_RECTS_I = 47,
    DRAW_OP_IMAGE_AT = 48,
    DRAW_OP_IMAGE_AT_I = 49,
    DRAW_OP_ELLIPSE = 50,
    DRAW_OP_ELLIPSE_I = 51,
    DRAW_OP_STRING = 52,
    DRAW_OP_STRING_W = 53,
    DRAW_OP_ARC = 54,
    DRAW_OP_ARC_I = 55,
    DRAW_OP_LINE = 56,
    DRAW_OP_LINE_I = 57,
    DRAW_OP_LINES = 58,
    DRAW_OP_LINES_I = 59,
    DRAW_OP_FILL_CLOSED_CURVE = 60,
    DRAW_OP_FILL_CLOSED_CURVE_I = 61,
    DRAW_OP_FILL_CLOSED_CURVE2 = 62,
    DRAW_OP_FILL_CLOSED_CURVE2_I = 63,
    DRAW_OP_FILL_PIE = 64,
    DRAW_OP_FILL_PIE_I = 65,
    DRAW_OP_FILL_POLYGON = 66,
    DRAW_OP_FILL_POLYGON_I = 67,
    DRAW_OP_FILL_RECTANGLE = 68,
    DRAW_OP_FILL_RECTANGLE_I = 69,
    DRAW_OP_FILL_RECTANGLES = 70,
    DRAW_OP_FILL_RECTANGLES_I = 71,
    DRAW_OP_FILL_PATH = 72,
    DRAW_OP_FILL_REGION = 73,
    DRAW_OP_FILL_ELLIPSE = 74,
    DRAW_OP_FILL_ELLIPSE_I = 75,
};

inline constexpr int kDrawOpCount = 76;

// "DRAW_OP_LINE" for DrawOp::DRAW_OP_LINE; "" for a number outside the table.
std::string_view drawOpName(DrawOp op);

// What a painter says it is drawing: four integers and a text naming them, the names
// separated by "|" ("当前位置|最大位置|最小位置"). Every record that can hold a hook
// holds one.
struct DrawContext {
    std::array<std::int32_t, 4> values{};
    std::string names;
};

// Geometry records handed to a hook by reference (the address of the caller's record):
// four numbers as the primitive received them, {x, y, width, height} or {x1, y1, x2, y2}.
// Float primitives hand QuadF, their integer twins QuadI. Point arrays are
// std::vector<platform::PointF> / std::vector<platform::Point>, rectangle arrays
// std::vector<platform::RectF> / std::vector<platform::RectI>, destination parallelograms
// std::array<PointF, 3> / std::array<Point, 3>, texts std::string (GBK) or std::u16string.
// GDI+ objects travel as their addresses, colours as the 32-bit ARGB value, and numbers
// the primitive received as floats (angles, tension, opacity, positions) truncated.
using QuadF = std::array<float, 4>;
using QuadI = std::array<std::int32_t, 4>;

// The values a hook receives: sixteen, seventeen for DRAW_OP_END_PAINT.
struct DrawHookArgs {
    std::array<std::intptr_t, 17> values{};
    int count = 16;

    std::intptr_t& operator[](int i) { return values[static_cast<std::size_t>(i)]; }
    std::intptr_t operator[](int i) const { return values[static_cast<std::size_t>(i)]; }
};

// Indexes into DrawHookArgs.
enum DrawHookValue : int {
    HOOK_WINDOW = 0,
    HOOK_ELEMENT = 1,    // element index; in hook mode 1 the routine itself
    HOOK_GRAPHICS = 2,
    HOOK_DC = 3,
    HOOK_VALUE4 = 4,     // 4-8: the primitive's own values
    HOOK_CONTEXT0 = 9,   // 9-12: the DrawContext integers
    HOOK_CONTEXT_NAMES = 13,
    HOOK_OPCODE = 14,
    HOOK_STATE = 15,
};

// A routine as the library stores it: the handle of a bound callable (0 = none).
using DrawHook = std::intptr_t;

// A hook registration as a host or element record holds it. It counts only when the
// routine is set and the enabled flag is exactly 1.
struct DrawHookRecord {
    DrawHook routine = 0;
    std::intptr_t enabled = 0;
    const DrawContext* context = nullptr;

    bool registered() const { return routine != 0 && enabled == 1; }
};

// The seam through which the drawing layer reads the host table and calls routines.
// The component core installs its own over its host table; until then there are no
// hosts, so no hook is ever called.
class DrawHookRegistry {
public:
    virtual ~DrawHookRegistry() = default;

    // Number of entries of the host table; host indexes run 1..hostCount().
    virtual int hostCount() const = 0;
    // Number of element records of the host (element indexes 1..elementCount()).
    virtual int elementCount(int hostIndex) const = 0;
    virtual DrawHookRecord hostHook(int hostIndex) const = 0;
    virtual DrawHookRecord elementHook(int hostIndex, int elementIndex) const = 0;
    // The element record's visualState (0 normal .. 4 disabled).
    virtual int visualState(int hostIndex, int elementIndex) const = 0;
    // The host record's brushMode (0 = every brush as it is).
    virtual int brushMode(int hostIndex) const = 0;
    // The host index a window carries in its "Fc_lbID" property; 0 when none.
    virtual int hostIndexOfWindow(platform::Hwnd window) const;
    // Calls the routine with the values and gives back its answer (0 for a handle that
    // names no routine).
    virtual std::intptr_t callRoutine(DrawHook routine, const DrawHookArgs& args);
};

// The registry in use; never null. Setting nullptr puts back the empty one.
DrawHookRegistry& drawHookRegistry();
void setDrawHookRegistry(DrawHookRegistry* registry);

// The text DRAW_OP_END_PAINT carries as value 13: "绘画完毕" unless the library's
// start-up set another.
const std::string& paintFinishedText();
void setPaintFinishedText(std::string text);

}  // namespace sonivex
