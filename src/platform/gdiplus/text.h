// GDI+ flat API of our stand-in: string formats, and drawing and measuring text. Texts are
// UTF-16; a length of -1 means "up to the terminating zero". The fonts come from
// platform/gdiplus/fonts.h, included here for the callers that draw text.
#pragma once

#include <cstdint>

#include "platform/gdiplus/fonts.h"
#include "platform/gdiplus/gptypes.h"

namespace platform {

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
