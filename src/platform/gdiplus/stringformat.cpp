// String formats.
#include "platform/gdiplus/GpObjects.h"
#include "platform/gdiplus/text.h"

namespace platform {

namespace {

// Creates, copies, changes and frees the formats that tell text layout how to align, trim, wrap
// and mark a string. Setters check the enum values against a fixed range and store them; nothing
// is laid out until a drawing or measuring call in text.cpp reads the format. That code copies the
// settings it needs into its cache key, so a changed format leads to a different layout and not a
// stale one.
bool validAlign(StringAlignment a) { return int(a) >= 0 && int(a) <= 2; }

}  // namespace

// The second argument is ignored. Settings other than the flags keep the defaults of
// GpStringFormat.
GpStatus GdipCreateStringFormat(int flags, std::uint16_t, GpStringFormat** format) {
    if (!format) return GpStatus::InvalidParameter;
    *format = new GpStringFormat;
    (*format)->flags = flags;
    return GpStatus::Ok;
}

// Each call gives a new object, so callers may change and delete what they get.
GpStatus GdipStringFormatGetGenericDefault(GpStringFormat** format) { return GdipCreateStringFormat(0, 0, format); }

GpStatus GdipStringFormatGetGenericTypographic(GpStringFormat** format) {
    const GpStatus status = GdipCreateStringFormat(
        StringFormatFlagsNoFitBlackBox | StringFormatFlagsLineLimit | StringFormatFlagsNoClip, 0, format);
    // On failure the caller's pointer may be null, so it is followed only after Ok. The
    // typographic mark set here removes the side padding in layOutText: a 12 pixel font gets 2
    // pixels a side without it and 0 with it.
    if (status == GpStatus::Ok) {
        (*format)->trimming = StringTrimming::None;
        (*format)->typographic = true;
    }
    return status;
}

GpStatus GdipCloneStringFormat(const GpStringFormat* format, GpStringFormat** clone) {
    if (!format || !clone) return GpStatus::InvalidParameter;
    *clone = new GpStringFormat(*format);
    return GpStatus::Ok;
}

GpStatus GdipDeleteStringFormat(GpStringFormat* format) {
    if (!format) return GpStatus::InvalidParameter;
    delete format;
    return GpStatus::Ok;
}

// Replaces the whole set of flags. To add one, read the present value with
// GdipGetStringFormatFlags and combine the two.
GpStatus GdipSetStringFormatFlags(GpStringFormat* format, int flags) {
    if (!format) return GpStatus::InvalidParameter;
    format->flags = flags;
    return GpStatus::Ok;
}

GpStatus GdipGetStringFormatFlags(const GpStringFormat* format, int* flags) {
    if (!format || !flags) return GpStatus::InvalidParameter;
    *flags = format->flags;
    return GpStatus::Ok;
}

GpStatus GdipSetStringFormatAlign(GpStringFormat* format, StringAlignment align) {
    if (!format || !validAlign(align)) return GpStatus::InvalidParameter;
    format->align = align;
    return GpStatus::Ok;
}

GpStatus GdipGetStringFormatAlign(const GpStringFormat* format, StringAlignment* align) {
    if (!format || !align) return GpStatus::InvalidParameter;
    *align = format->align;
    return GpStatus::Ok;
}

// Vertical alignment is not part of the layout cache key, since layOut applies it when placing the
// finished block.
GpStatus GdipSetStringFormatLineAlign(GpStringFormat* format, StringAlignment align) {
    if (!format || !validAlign(align)) return GpStatus::InvalidParameter;
    format->lineAlign = align;
    return GpStatus::Ok;
}

GpStatus GdipGetStringFormatLineAlign(const GpStringFormat* format, StringAlignment* align) {
    if (!format || !align) return GpStatus::InvalidParameter;
    *align = format->lineAlign;
    return GpStatus::Ok;
}

GpStatus GdipSetStringFormatTrimming(GpStringFormat* format, StringTrimming trimming) {
    if (!format || int(trimming) < 0 || int(trimming) > 5) return GpStatus::InvalidParameter;
    format->trimming = trimming;
    return GpStatus::Ok;
}

GpStatus GdipGetStringFormatTrimming(const GpStringFormat* format, StringTrimming* trimming) {
    if (!format || !trimming) return GpStatus::InvalidParameter;
    *trimming = format->trimming;
    return GpStatus::Ok;
}

// Any prefix setting but None takes the marks out of the text. With Show, "&File" is drawn as
// "File" with the F underlined.
GpStatus GdipSetStringFormatHotkeyPrefix(GpStringFormat* format, HotkeyPrefix prefix) {
    if (!format || int(prefix) < 0 || int(prefix) > 2) return GpStatus::InvalidParameter;
    format->hotkeyPrefix = prefix;
    return GpStatus::Ok;
}

GpStatus GdipGetStringFormatHotkeyPrefix(const GpStringFormat* format, HotkeyPrefix* prefix) {
    if (!format || !prefix) return GpStatus::InvalidParameter;
    *prefix = format->hotkeyPrefix;
    return GpStatus::Ok;
}

GpStatus GdipSetStringFormatMeasurableCharacterRanges(GpStringFormat* format, int count,
                                                      const CharacterRange* ranges) {
    // A null pointer is accepted only with a count of 0, which clears the list. 32 ranges pass, 33
    // are refused.
    if (!format || count < 0 || (count > 0 && !ranges) || count > 32) return GpStatus::InvalidParameter;
    format->ranges.assign(ranges, ranges + count);
    return GpStatus::Ok;
}

// GdipMeasureCharacterRanges needs at least this many regions, and refuses a format whose count is
// 0.
GpStatus GdipGetStringFormatMeasurableCharacterRangeCount(const GpStringFormat* format, int* count) {
    if (!format || !count) return GpStatus::InvalidParameter;
    *count = int(format->ranges.size());
    return GpStatus::Ok;
}

}  // namespace platform
