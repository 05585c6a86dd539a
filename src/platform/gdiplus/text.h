// GDI+ flat API of our stand-in: font families, fonts, string formats, and drawing and
// measuring text. Texts are UTF-16; a length of -1 means "up to the terminating zero".
// Fonts resolve through the fontconfig configuration shipped in assets/fonts, which maps
// the Windows family names the program asks for ("宋体", "微软雅黑", ...) to an installed
// CJK font.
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

// String formats.
GpStatus GdipCreateStringFormat(int flags, std::uint16_t language, GpStringFormat** format);
GpStatus GdipStringFormatGetGenericDefault(GpStringFormat** format);
GpStatus GdipStringFormatGetGenericTypographic(GpStringFormat** format);
GpStatus GdipCloneStringFormat(const GpStringFormat* format, GpStringFormat** clone);
GpStatus GdipDeleteStringFormat(GpStringFormat* format);
GpStatus GdipSetStringFormatFlags(GpStringFormat* format, int flags);
GpStatus GdipGetStringFormatFlags(const GpStringFormat* format, int* flags);
GpStatus GdipSetStringFormatAlign(GpStringFormat* format, StringAlignment align);
GpStatus GdipGetStringFormatAlign(const GpStringFormat* format, StringAlignment* align);
GpStatus GdipSetStringFormatLineAlign(GpStringFormat* format, StringAlignment align);
GpStatus GdipGetStringFormatLineAlign(const GpStringFormat* format, StringAlignment* align);
GpStatus GdipSetStringFormatTrimming(GpStringFormat* format, StringTrimming trimming);
GpStatus GdipGetStringFormatTrimming(const GpStringFormat* format, StringTrimming* trimming);
GpStatus GdipSetStringFormatHotkeyPrefix(GpStringFormat* format, HotkeyPrefix prefix);
GpStatus GdipGetStringFormatHotkeyPrefix(const GpStringFormat* format, HotkeyPrefix* prefix);
GpStatus GdipSetStringFormatMeasurableCharacterRanges(GpStringFormat* format, int count,
                                                      const CharacterRange* ranges);
GpStatus GdipGetStringFormatMeasurableCharacterRangeCount(const GpStringFormat* format, int* count);

// Text. A null format means the generic default format. A layout rectangle of width or
// height 0 sets no limit in that direction.
GpStatus GdipDrawString(GpGraphics* graphics, const WCHAR* text, int length, const GpFont* font,
                        const RectF* layout, const GpStringFormat* format, const GpBrush* brush);
GpStatus GdipMeasureString(GpGraphics* graphics, const WCHAR* text, int length, const GpFont* font,
                           const RectF* layout, const GpStringFormat* format, RectF* bounds,
                           int* codepointsFitted, int* linesFilled);
// One region per measurable range of the format; regionCount must equal their number.
GpStatus GdipMeasureCharacterRanges(GpGraphics* graphics, const WCHAR* text, int length, const GpFont* font,
                                    const RectF* layout, const GpStringFormat* format, int regionCount,
                                    GpRegion** regions);
// Glyphs at given baseline origins (one per character, or only the first with
// DriverStringOptionsRealizedAdvance). Codes are characters: glyph indexes of a font
// have no portable meaning here.
GpStatus GdipDrawDriverString(GpGraphics* graphics, const std::uint16_t* text, int length, const GpFont* font,
                              const GpBrush* brush, const PointF* positions, int flags, const GpMatrix* matrix);
GpStatus GdipMeasureDriverString(GpGraphics* graphics, const std::uint16_t* text, int length, const GpFont* font,
                                 const PointF* positions, int flags, const GpMatrix* matrix, RectF* bounds);

}  // namespace platform
