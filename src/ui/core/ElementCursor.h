// Small services every element shares: cursors made from cursor-file bytes and the
// point-in-rectangle test with tolerance.
#pragma once

#include <string_view>

#include "platform/types.h"

namespace sonivex {

// A cursor from the bytes of a .cur file (its first image, with its hot spot); 0 when the
// bytes are no cursor file or an entry points outside them.
platform::Hcursor cursorFromBytes(std::string_view bytes);

// 1 when the point lies in the rectangle, all four edges included (to within 1e-7).
int pointInRectF(platform::Point point, const platform::RectF& rect);

// The capture a held press keeps (a scroll bar's or spin button's repeat): the element as
// its host's cursor element and the host window as the mouse capture window. Losing
// either ends the press, which would otherwise repeat for ever.
void takeElementCapture(platform::Hwnd host, int elementIndex);
void releaseElementCapture(platform::Hwnd host, int elementIndex);
bool holdsElementCapture(platform::Hwnd host, int elementIndex);

}  // namespace sonivex
