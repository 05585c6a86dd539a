// The component library's module-wide objects: the host table, the scratch rectangles
// that element messages pass by address, and the draw-hook registry through which the
// drawing layer reads the host table. Built once by initModuleGlobals (right after the
// program's globals) and destroyed by freeModuleGlobals, never as namespace statics.
#pragma once

#include <optional>

#include "platform/types.h"

namespace sonivex {

class HostTable;

void initModuleGlobals();
void freeModuleGlobals();
bool moduleGlobalsReady();

// Rectangles handed by address in element messages (WM_MOVE, 1154, 1158, 1181). Slot
// kRectReturn is the buffer of the rectangle last returned by 1154 or 1158; each new
// result replaces it. A receiver copies the rectangle at once.
inline constexpr int kRectReturn = 0;
inline constexpr int kRectScratchCount = 5;
platform::LPARAM putScratchRect(int slot, const platform::Rect& rect);
// The rectangle at an address from a message: only the module's own buffers are read,
// so a stray number never reaches memory; nullopt for 0 or any other address.
std::optional<platform::Rect> readScratchRect(platform::LPARAM address);

}  // namespace sonivex
