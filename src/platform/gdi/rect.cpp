// Win32 rectangle helpers and the one system colour the painters ask for.
#include "platform/gdi/gdi.h"

namespace platform {

BOOL SetRectEmpty(Rect* rect) {
    if (!rect) return 0;
    *rect = Rect{};
    return 1;
}

// A null pointer counts as empty, as Win32 answers it.
BOOL IsRectEmpty(const Rect* rect) { return !rect || rect->empty(); }

BOOL OffsetRect(Rect* rect, int dx, int dy) {
    if (!rect) return 0;
    // Wraps like the 32-bit additions of Win32 instead of overflowing.
    auto add = [](int v, int d) { return int(std::uint32_t(v) + std::uint32_t(d)); };
    rect->left = add(rect->left, dx);
    rect->right = add(rect->right, dx);
    rect->top = add(rect->top, dy);
    rect->bottom = add(rect->bottom, dy);
    return 1;
}

ColorRef GetSysColor(int index) { return ColorRef(index == COLOR_BTNFACE ? 0x00F0F0F0u : 0u); }

}  // namespace platform
