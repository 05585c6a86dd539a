// Component fonts: the FontSpec record's helpers, the installed-face test, the library's
// default font and the font settings store, and setComponentFont, with which the program
// sets the font of a window's components (all of them or one element kind) or the default.
//
// Store layout: section "待补字体" + the host window's handle in decimal ("待补字体0" for
// every window); key "组件" + the class code in decimal (0 for every kind) + one of the
// seven field suffixes below.
#pragma once

#include <optional>
#include <string>

#include "platform/types.h"
#include "ui/core/IniDocument.h"
#include "ui/core/Records.h"

namespace sonivex {

// The library default font (an empty face and every number 0 until the library's start
// sets it) and the font settings store.
FontSpec& defaultFont();
IniDocument& fontCache();
// What the library's start makes the default font: "宋体" 12, colour 0, no glow, glow
// colour 0xFFFFFF, radius 4, until the program replaces it.
void setStartUpDefaultFont();
// Back to the state before start-up: the default font empty, an empty store.
void resetComponentFonts();

// Note the parameter order, which differs from the field order.
FontSpec makeFontSpec(const std::string& face, std::int32_t colour, std::int32_t glowColour, std::int32_t size,
                      std::int32_t style, std::int32_t glow, std::int32_t glowRadius);

// 1 when a font of the face is installed (by the lookup the text renderer uses). An empty
// face asks about wideFace instead; with neither, whether any font is installed at all.
int isFontInstalled(const std::string& face, const std::u16string* wideFace = nullptr);
// The text as UTF-16 bytes (little-endian), with the terminating zero character.
std::string toWideText(const std::string& text);
// 1 for "真" and "1".
int textToFlag(const std::string& text);

// Sets the font of the components of `window` (0: windows created later), for one class
// code (0: every kind); with neither, replaces the default font. The record is normalised
// in place first (a missing face becomes "宋体", or "微软雅黑" when "宋体" itself is
// missing; a size below 1 becomes 14). 0 for a window that is no host, or for a default
// font without a face.
int setComponentFont(platform::Hwnd window, int classCode, FontSpec& font);
// Writes the seven keys of the font for (window or 0, class code).
void storeComponentFont(platform::Hwnd window, const FontSpec& font, int classCode);
// The first stored font among (window, kind), (window, every kind), (every window, kind)
// whose face entry is not empty, read with the store's defaults and normalised.
std::optional<FontSpec> findStoredFont(platform::Hwnd window, int classCode);

}  // namespace sonivex
