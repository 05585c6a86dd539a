/*
 * Connects the drawing layer to whichever hook registry is installed, and holds the opcode names
 * and the end-of-paint text. A built-in registry without hosts stands in whenever no other is set,
 * so callers can use drawHookRegistry() without a null check. An installed registry must supply
 * the host and element lookups, while finding a host by window and calling a routine have default
 * versions here that it may override.
 */
#include "ui/draw/DrawHook.h"

#include <utility>

#include "platform/win/win.h"

namespace sonivex {
namespace {

// Names in opcode order; the index is the opcode.
constexpr std::array<std::string_view, kDrawOpCount> kDrawOpNames = {
    "DRAW_OP_END_PAINT",
    "DRAW_OP_BEZIER",
    "DRAW_OP_BEZIER_I",
    "DRAW_OP_BEZIERS",
    "DRAW_OP_BEZIERS_I",
    "DRAW_OP_CLOSED_CURVE",
    "DRAW_OP_CLOSED_CURVE2",
    "DRAW_OP_CLOSED_CURVE2_I",
    "DRAW_OP_CLOSED_CURVE_I",
    "DRAW_OP_PIE",
    "DRAW_OP_PIE_I",
    "DRAW_OP_POINT",
    "DRAW_OP_POINT_I",
    "DRAW_OP_POLYGON",
    "DRAW_OP_POLYGON_I",
    "DRAW_OP_CACHED_BITMAP",
    "DRAW_OP_ARROW_LINE",
    "DRAW_OP_ARROW_LINE_FILLED",
    "DRAW_OP_RECTANGLE",
    "DRAW_OP_RECTANGLE_I",
    "DRAW_OP_RECTANGLES",
    "DRAW_OP_RECTANGLES_I",
    "DRAW_OP_DRIVER_STRING",
    "DRAW_OP_DRIVER_STRING_W",
    "DRAW_OP_PATH",
    "DRAW_OP_CURVE",
    "DRAW_OP_CURVE_I",
    "DRAW_OP_CURVE2",
    "DRAW_OP_CURVE2_I",
    "DRAW_OP_CURVE3",
    "DRAW_OP_CURVE3_I",
    "DRAW_OP_IMAGE_ALPHA",
    "DRAW_OP_IMAGE_RECT",
    "DRAW_OP_IMAGE_RECT_I",
    "DRAW_OP_IMAGE_POINTS",
    "DRAW_OP_IMAGE_POINTS_I",
    "DRAW_OP_IMAGE_POINTS_RECT",
    "DRAW_OP_IMAGE_POINTS_RECT_I",
    "DRAW_OP_IMAGE_RECT_RECT",
    "DRAW_OP_IMAGE_RECT_RECT_I",
    "DRAW_OP_IMAGE_POINT_RECT",
    "DRAW_OP_IMAGE_POINT_RECT_I",
    "DRAW_OP_IMAGE_SCALED",
    "DRAW_OP_IMAGE_SCALED_I",
    "DRAW_OP_IMAGE_SIZED",
    "DRAW_OP_IMAGE_SIZED_I",
    "DRAW_OP_IMAGE_RECTS",
    "DRAW_OP_IMAGE_RECTS_I",
    "DRAW_OP_IMAGE_AT",
    "DRAW_OP_IMAGE_AT_I",
    "DRAW_OP_ELLIPSE",
    "DRAW_OP_ELLIPSE_I",
    "DRAW_OP_STRING",
    "DRAW_OP_STRING_W",
    "DRAW_OP_ARC",
    "DRAW_OP_ARC_I",
    "DRAW_OP_LINE",
    "DRAW_OP_LINE_I",
    "DRAW_OP_LINES",
    "DRAW_OP_LINES_I",
    "DRAW_OP_FILL_CLOSED_CURVE",
    "DRAW_OP_FILL_CLOSED_CURVE_I",
    "DRAW_OP_FILL_CLOSED_CURVE2",
    "DRAW_OP_FILL_CLOSED_CURVE2_I",
    "DRAW_OP_FILL_PIE",
    "DRAW_OP_FILL_PIE_I",
    "DRAW_OP_FILL_POLYGON",
    "DRAW_OP_FILL_POLYGON_I",
    "DRAW_OP_FILL_RECTANGLE",
    "DRAW_OP_FILL_RECTANGLE_I",
    "DRAW_OP_FILL_RECTANGLES",
    "DRAW_OP_FILL_RECTANGLES_I",
    "DRAW_OP_FILL_PATH",
    "DRAW_OP_FILL_REGION",
    "DRAW_OP_FILL_ELLIPSE",
    "DRAW_OP_FILL_ELLIPSE_I",
};

// Until the component core installs its registry there are no hosts, so no hook.
class EmptyRegistry final : public DrawHookRegistry {
public:
    int hostCount() const override { return 0; }
    int elementCount(int) const override { return 0; }
    // A default record has routine 0, so registered() is false even for a caller that asks without
    // looking at the counts first.
    DrawHookRecord hostHook(int) const override { return {}; }
    DrawHookRecord elementHook(int, int) const override { return {}; }
    int visualState(int, int) const override { return 0; }
    int brushMode(int) const override { return 0; }
};

EmptyRegistry emptyRegistry;
// The pointer owns nothing: an installed registry must stay alive until another one, or nullptr,
// takes its place.
DrawHookRegistry* currentRegistry = &emptyRegistry;

std::string& paintFinishedTextStorage() {
    static std::string text = "绘画完毕";
    return text;
}

}  // namespace

int DrawHookRegistry::hostIndexOfWindow(platform::Hwnd window) const {
    // Host indexes start at 1, so 0 can stand for "no host"; a window lacking the property gives 0
    // as well.
    if (!window) return 0;
    return static_cast<int>(platform::GetProp(window, "Fc_lbID"));
}

std::intptr_t DrawHookRegistry::callRoutine(DrawHook routine, const DrawHookArgs& args) {
    // Only the first count slots are passed on, so the seventeenth value goes out only if the
    // caller raised count from 16 to 17. Nothing here checks that count stays within the array.
    return platform::InvokeCallableArgs(routine, args.values.data(), args.count);
}

std::string_view drawOpName(DrawOp op) {
    const int index = static_cast<int>(op);
    // The enum can carry any int, so both ends are tested before the cast; -1 would otherwise turn
    // into a huge index. The views point at string literals and stay valid for the whole run.
    return index >= 0 && index < kDrawOpCount ? kDrawOpNames[static_cast<std::size_t>(index)]
                                              : std::string_view();
}

DrawHookRegistry& drawHookRegistry() { return *currentRegistry; }

void setDrawHookRegistry(DrawHookRegistry* registry) {
    currentRegistry = registry != nullptr ? registry : &emptyRegistry;
}

// The reference is to the stored string itself, so a later setPaintFinishedText() changes what its
// holder sees and can invalidate a character pointer taken from it.
const std::string& paintFinishedText() { return paintFinishedTextStorage(); }

void setPaintFinishedText(std::string text) { paintFinishedTextStorage() = std::move(text); }

}  // namespace sonivex
