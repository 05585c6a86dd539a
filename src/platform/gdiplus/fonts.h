// GDI+ flat API of our stand-in: font families and fonts, and the program's asset folder
// their configuration is read from. Texts are UTF-16. Fonts resolve through the fontconfig
// configuration shipped in assets/fonts, which maps the Windows family names the program
// asks for ("宋体", "微软雅黑", ...) to an installed CJK font. Drawing and measuring text
// is platform/gdiplus/text.h; the font lookup both share is platform/gdiplus/fontmap.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/gdiplus/gptypes.h"

namespace platform {

// The program's asset folder (UTF-8 path): $SX_ASSETS when set, else <run dir>/../../assets
// when it exists, else the assets folder of the source tree.
std::string assetsDir();

// Is a family of this name installed, by the same lookup the text renderer uses? The
// Windows names the shipped configuration maps count as installed.
bool isFontFamilyInstalled(std::u16string_view family);
// Every installed family name, sorted, without duplicates (the "any font" enumeration).
std::vector<std::u16string> installedFontFamilies();

// Font families. A null collection means the installed fonts; an unknown name gives
// FontFamilyNotFound.
GpStatus GdipCreateFontFamilyFromName(const WCHAR* name, GpFontCollection* collection, GpFontFamily** family);
GpStatus GdipCloneFontFamily(GpFontFamily* family, GpFontFamily** clone);
GpStatus GdipDeleteFontFamily(GpFontFamily* family);
GpStatus GdipGetFamilyName(const GpFontFamily* family, WCHAR name[32], std::uint16_t language);
GpStatus GdipGetGenericFontFamilySansSerif(GpFontFamily** family);
GpStatus GdipGetGenericFontFamilySerif(GpFontFamily** family);
GpStatus GdipGetGenericFontFamilyMonospace(GpFontFamily** family);
GpStatus GdipIsStyleAvailable(const GpFontFamily* family, int style, BOOL* available);
GpStatus GdipGetEmHeight(const GpFontFamily* family, int style, std::uint16_t* emHeight);
GpStatus GdipGetCellAscent(const GpFontFamily* family, int style, std::uint16_t* ascent);
GpStatus GdipGetCellDescent(const GpFontFamily* family, int style, std::uint16_t* descent);
GpStatus GdipGetLineSpacing(const GpFontFamily* family, int style, std::uint16_t* spacing);

// Fonts: size in the given unit; style bits FontStyleBold 1, Italic 2, Underline 4,
// Strikeout 8.
GpStatus GdipCreateFont(const GpFontFamily* family, REAL emSize, int style, GpUnit unit, GpFont** font);
GpStatus GdipCloneFont(GpFont* font, GpFont** clone);
GpStatus GdipDeleteFont(GpFont* font);
GpStatus GdipGetFamily(GpFont* font, GpFontFamily** family);
GpStatus GdipGetFontSize(GpFont* font, REAL* size);
GpStatus GdipGetFontStyle(GpFont* font, int* style);
GpStatus GdipGetFontUnit(GpFont* font, GpUnit* unit);
GpStatus GdipGetFontHeight(const GpFont* font, const GpGraphics* graphics, REAL* height);

}  // namespace platform
