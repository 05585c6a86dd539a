// Font lookup shared by the font and text functions of the stand-in: the program's
// fontconfig configuration and the Pango font map made on it. Private to
// src/platform/gdiplus; made in fonts.cpp, beside the fonts that use it first.
#pragma once

#include <pango/pango.h>

#include <string>

#include "platform/gdiplus/GpObjects.h"

namespace platform {

// The font map every text call uses; it is made once, after the shipped fontconfig
// configuration has been loaded and made current.
PangoFontMap* textFontMap();
// The installed family that draws `family` (UTF-8), or empty when none is installed
// under that name (nor under a name the configuration maps to it).
std::string resolveFontFamily(const std::string& family);
// A Pango description of the font at its size in pixels (the unit converted).
PangoFontDescription* describeFont(const GpFont& font);
double fontSizeInPixels(const GpFont& font);

}  // namespace platform
