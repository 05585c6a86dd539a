// The component library's module-wide objects: the host table, the scratch rectangles
// that element messages pass by address, and the draw-hook registry through which the
// drawing layer reads the host table. Built once by initModuleGlobals (right after the
// program's globals) and destroyed by freeModuleGlobals, never as namespace statics.
#pragma once

#include <optional>
#include <string>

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

// Texts handed by address in element and host messages (captions, tags, spare texts, the
// event text), read the same way: the address of a copy in one of the module's own
// buffers, which the next few puts reuse, so a receiver copies the text at once.
platform::WPARAM putScratchText(const std::string& text);
// The text at an address from a message: "" for 0, nullopt for any address that is not
// one of the module's own buffers.
std::optional<std::string> readScratchText(platform::WPARAM address);

}  // namespace sonivex
