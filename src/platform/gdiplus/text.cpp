// Drawing and measuring text with Pango, laid out the way GDI+ lays it out: a padding
// of a sixth of the em on each side (none for typographic formats), alignment inside
// the layout rectangle, wrapping at its width, trimming and hot-key prefixes.
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/gdiplus/DrawPass.h"
#include "platform/gdiplus/fonts.h"
#include "platform/gdiplus/objects.h"
#include "platform/gdiplus/text.h"
#include "platform/kernel/codepage.h"

namespace platform {

namespace {

// The text as laid out: UTF-8 with the prefix marks taken out, where each UTF-16 unit
// of the original landed, and the byte range of the hot-key letter.
struct PreparedText {
    std::string utf8;
    std::vector<int> byteOf;  // per UTF-16 unit of the original, plus one for the end
    int hotkeyByte = -1;
    int hotkeyEnd = -1;
};

PreparedText prepareText(std::u16string_view text, HotkeyPrefix prefix) {
    PreparedText out;
    out.byteOf.reserve(text.size() + 1);
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t unitLength = (text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size()) ? 2 : 1;
        if (prefix != HotkeyPrefix::None && text[i] == u'&' && i + 1 < text.size()) {
            out.byteOf.push_back(int(out.utf8.size()));
            ++i;  // the mark itself; "&&" keeps one "&"
            const bool marks = text[i] != u'&';
            const std::size_t next = (text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size()) ? 2 : 1;
            if (marks && prefix == HotkeyPrefix::Show && out.hotkeyByte < 0) out.hotkeyByte = int(out.utf8.size());
            for (std::size_t k = 0; k < next; ++k) out.byteOf.push_back(int(out.utf8.size()));
            out.utf8 += utf16ToUtf8(text.substr(i, next));
            if (marks && prefix == HotkeyPrefix::Show && out.hotkeyEnd < 0) out.hotkeyEnd = int(out.utf8.size());
            i += next;
            continue;
        }
        for (std::size_t k = 0; k < unitLength; ++k) out.byteOf.push_back(int(out.utf8.size()));
        if (text[i] != 0) out.utf8 += utf16ToUtf8(text.substr(i, unitLength));  // Pango takes no NUL
        i += unitLength;
    }
    out.byteOf.push_back(int(out.utf8.size()));
    return out;
}

const GpStringFormat& formatOrDefault(const GpStringFormat* format) {
    static const GpStringFormat genericDefault;
    return format ? *format : genericDefault;
}

bool isAliasedText(TextRenderingHint hint) {
    return hint == TextRenderingHint::SingleBitPerPixel || hint == TextRenderingHint::SingleBitPerPixelGridFit;
}

// Glyphs are smoothed or not by their rendering hint (the font options), never by the
// smoothing mode of shapes. Underlines and strike-outs are rectangles that Pango fills:
// they are always smoothed, because an aliased underline thinner than a pixel covers no
// pixel centre and vanishes, where GDI+ draws it at least one pixel thick.
void setTextAntialias(cairo_t* cr) { cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY); }

cairo_font_options_t* fontOptions(TextRenderingHint hint) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, isAliasedText(hint) ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    return options;
}

// A laid-out text and where its top-left corner goes in world space.
struct TextBlock {
    PangoContext* context = nullptr;
    PangoLayout* layout = nullptr;
    PreparedText text;
    double x = 0, y = 0;          // layout origin
    double width = 0, height = 0; // logical size
    double lineOffset = 0;        // where the widest line starts inside the layout width
    double padding = 0;
    TextBlock() = default;
    TextBlock(const TextBlock&) = delete;
    TextBlock& operator=(const TextBlock&) = delete;
    ~TextBlock() {
        if (layout) g_object_unref(layout);
        if (context) g_object_unref(context);
    }
};

constexpr double kMaxExtent = 1 << 20;  // pixels; keeps Pango's units inside int

double alignOffset(StringAlignment align, double room) {
    return align == StringAlignment::Center ? room / 2 : align == StringAlignment::Far ? room : 0;
}

void setFontAttributes(TextBlock& block, const GpFont& font) {
    PangoFontDescription* description = describeFont(font);
    pango_layout_set_font_description(block.layout, description);
    pango_font_description_free(description);
    PangoAttrList* attributes = pango_attr_list_new();
    if (font.style & FontStyleUnderline)
        pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (font.style & FontStyleStrikeout) pango_attr_list_insert(attributes, pango_attr_strikethrough_new(TRUE));
    if (block.text.hotkeyByte >= 0) {
        PangoAttribute* underline = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
        underline->start_index = guint(block.text.hotkeyByte);
        underline->end_index = guint(block.text.hotkeyEnd);
        pango_attr_list_insert(attributes, underline);
    }
    pango_layout_set_attributes(block.layout, attributes);
    pango_attr_list_unref(attributes);
}

// GDI+ lays out only the lines that fit whole into the rectangle's height (line limit).
// The first line always stays: the fonts standing in for the Windows ones are a little
// taller, and a caption sized to its Windows font must not vanish. Ellipsis trimming
// needs nothing here: Pango's height limit already keeps whole lines and marks the cut.
void keepWholeLines(TextBlock& block, double height) {
    if (pango_layout_get_line_count(block.layout) <= 1) return;
    PangoLayoutIter* iter = pango_layout_get_iter(block.layout);
    int fitting = 0;
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        if (double(logical.y + logical.height) / PANGO_SCALE > height + 0.01) break;
        ++fitting;
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    if (fitting >= pango_layout_get_line_count(block.layout)) return;
    const PangoLayoutLine* cut = pango_layout_get_line_readonly(block.layout, std::max(fitting, 1));
    pango_layout_set_text(block.layout, block.text.utf8.c_str(), cut->start_index);
}

void layOut(TextBlock& block, std::u16string_view text, const GpFont& font, const RectF& rect,
            const GpStringFormat& format, TextRenderingHint hint) {
    block.context = pango_font_map_create_context(textFontMap());
    cairo_font_options_t* options = fontOptions(hint);
    pango_cairo_context_set_font_options(block.context, options);
    cairo_font_options_destroy(options);
    block.layout = pango_layout_new(block.context);
    // GDI+ leaves trailing spaces out of the text's extent unless asked to measure them.
    if (!(format.flags & StringFormatFlagsMeasureTrailingSpaces))
        while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
    block.text = prepareText(text, format.hotkeyPrefix);
    pango_layout_set_text(block.layout, block.text.utf8.c_str(), int(block.text.utf8.size()));
    setFontAttributes(block, font);

    block.padding = format.typographic ? 0 : fontSizeInPixels(font) / 6;
    const double room = rect.w - 2 * block.padding;
    const bool wraps = rect.w > 0 && !(format.flags & StringFormatFlagsNoWrap);
    const bool ellipsis = format.trimming == StringTrimming::EllipsisCharacter ||
                          format.trimming == StringTrimming::EllipsisWord ||
                          format.trimming == StringTrimming::EllipsisPath;
    const PangoAlignment pangoAlign = format.align == StringAlignment::Center ? PANGO_ALIGN_CENTER
                                      : format.align == StringAlignment::Far  ? PANGO_ALIGN_RIGHT
                                                                              : PANGO_ALIGN_LEFT;
    pango_layout_set_alignment(block.layout, pangoAlign);
    const bool widthSet = rect.w > 0 && (wraps || ellipsis);
    if (widthSet) {
        pango_layout_set_width(block.layout, int(std::clamp(room, 1.0, kMaxExtent) * PANGO_SCALE));
        pango_layout_set_wrap(block.layout, format.trimming == StringTrimming::Word ||
                                                    format.trimming == StringTrimming::EllipsisWord
                                                ? PANGO_WRAP_WORD
                                                : PANGO_WRAP_WORD_CHAR);
        if (ellipsis) {
            pango_layout_set_ellipsize(block.layout, format.trimming == StringTrimming::EllipsisPath
                                                         ? PANGO_ELLIPSIZE_MIDDLE
                                                         : PANGO_ELLIPSIZE_END);
            // Wrapped text is cut where the rectangle ends; unwrapped text stays one line.
            pango_layout_set_height(block.layout, wraps && rect.h > 0
                                                      ? int(std::min<double>(rect.h, kMaxExtent) * PANGO_SCALE)
                                                      : -1);
        }
    }
    if ((format.flags & StringFormatFlagsLineLimit) && rect.h > 0 && !(ellipsis && wraps))
        keepWholeLines(block, rect.h);
    PangoRectangle logical;
    pango_layout_get_extents(block.layout, nullptr, &logical);
    block.width = double(logical.width) / PANGO_SCALE;
    block.lineOffset = double(logical.x) / PANGO_SCALE;
    block.height = double(logical.height) / PANGO_SCALE;
    if (widthSet) {
        block.x = rect.x + block.padding;
    } else if (rect.w > 0) {
        block.x = rect.x + block.padding + alignOffset(format.align, room - block.width);
    } else {
        // No width: the text starts at x, is centred on it or ends at it.
        block.x = rect.x + block.padding - alignOffset(format.align, block.width + 2 * block.padding);
    }
    if (rect.h > 0) block.y = rect.y + alignOffset(format.lineAlign, rect.h - block.height);
    else block.y = rect.y - alignOffset(format.lineAlign, block.height);
}

GpStatus checkText(GpGraphics* graphics, const WCHAR* text, int& length, const GpFont* font, const RectF* layout) {
    if (!graphics || !text || !font || !layout || length < -1) return GpStatus::InvalidParameter;
    if (!std::isfinite(double(layout->x) + layout->y + layout->w + layout->h)) return GpStatus::InvalidParameter;
    if (length == -1) length = int(std::char_traits<char16_t>::length(text));
    return GpStatus::Ok;
}

// The world box of each character range: one box per line it spans.
std::vector<RectF> rangeBoxes(const TextBlock& block, CharacterRange range, int length) {
    std::vector<RectF> boxes;
    const int first = std::clamp(range.first, 0, length), last = std::clamp(range.first + range.length, 0, length);
    for (int i = first; i < last; ++i) {
        const int byte = block.text.byteOf[i];
        if (byte == block.text.byteOf[i + 1]) continue;  // a prefix mark or a surrogate's second half
        PangoRectangle pos;
        pango_layout_index_to_pos(block.layout, byte, &pos);
        double x = double(pos.x) / PANGO_SCALE, w = double(pos.width) / PANGO_SCALE;
        if (w < 0) x += w, w = -w;
        const RectF box{float(block.x + x), float(block.y + double(pos.y) / PANGO_SCALE), float(w),
                        float(double(pos.height) / PANGO_SCALE)};
        if (!boxes.empty() && boxes.back().y == box.y && std::fabs(boxes.back().x + boxes.back().w - box.x) < 0.5f)
            boxes.back().w = box.x + box.w - boxes.back().x;
        else
            boxes.push_back(box);
    }
    return boxes;
}

}  // namespace

GpStatus GdipDrawString(GpGraphics* graphics, const WCHAR* text, int length, const GpFont* font,
                        const RectF* layout, const GpStringFormat* format, const GpBrush* brush) {
    if (!brush) return GpStatus::InvalidParameter;
    if (GpStatus s = checkText(graphics, text, length, font, layout); s != GpStatus::Ok) return s;
    if (length == 0) return GpStatus::Ok;
    const GpStringFormat& f = formatOrDefault(format);
    TextBlock block;
    layOut(block, std::u16string_view(text, length), *font, *layout, f, graphics->settings.textHint);
    DrawPass pass(graphics);
    if (!pass.ok()) return GpStatus::Ok;
    cairo_t* cr = pass.cr();
    pass.useWorld(false);
    if (!(f.flags & StringFormatFlagsNoClip) && layout->w > 0 && layout->h > 0) {
        cairo_rectangle(cr, layout->x, layout->y, layout->w, layout->h);
        cairo_clip(cr);
    }
    pass.setBrushSource(*brush);
    pass.useWorld(false);
    cairo_translate(cr, block.x, block.y);
    setTextAntialias(cr);
    pango_cairo_update_context(cr, block.context);
    pango_layout_context_changed(block.layout);
    pango_cairo_show_layout(cr, block.layout);
    return GpStatus::Ok;
}

GpStatus GdipMeasureString(GpGraphics* graphics, const WCHAR* text, int length, const GpFont* font,
                           const RectF* layout, const GpStringFormat* format, RectF* bounds, int* codepointsFitted,
                           int* linesFilled) {
    if (!bounds) return GpStatus::InvalidParameter;
    if (GpStatus s = checkText(graphics, text, length, font, layout); s != GpStatus::Ok) return s;
    if (length == 0) {
        *bounds = {layout->x, layout->y, 0, 0};
        if (codepointsFitted) *codepointsFitted = 0;
        if (linesFilled) *linesFilled = 0;
        return GpStatus::Ok;
    }
    const GpStringFormat& f = formatOrDefault(format);
    TextBlock block;
    layOut(block, std::u16string_view(text, length), *font, *layout, f, graphics->settings.textHint);
    double width = block.width + 2 * block.padding, height = block.height;
    if (layout->w > 0) width = std::min<double>(width, layout->w);
    if (layout->h > 0) height = std::min<double>(height, layout->h);
    // The box starts where the padded text starts, kept inside a given width.
    double left = block.x + block.lineOffset - block.padding;
    if (layout->w > 0) left = std::max<double>(layout->x, std::min<double>(left, layout->x + layout->w - width));
    *bounds = {float(left), float(std::max<double>(block.y, layout->y)), float(width), float(height)};
    if (codepointsFitted) *codepointsFitted = length;
    if (linesFilled) *linesFilled = pango_layout_get_line_count(block.layout);
    return GpStatus::Ok;
}

GpStatus GdipMeasureCharacterRanges(GpGraphics* graphics, const WCHAR* text, int length, const GpFont* font,
                                    const RectF* layout, const GpStringFormat* format, int regionCount,
                                    GpRegion** regions) {
    if (!format || !regions || regionCount <= 0) return GpStatus::InvalidParameter;
    if (GpStatus s = checkText(graphics, text, length, font, layout); s != GpStatus::Ok) return s;
    if (regionCount < int(format->ranges.size()) || format->ranges.empty()) return GpStatus::InvalidParameter;
    for (int i = 0; i < regionCount; ++i)
        if (!regions[i]) return GpStatus::InvalidParameter;
    TextBlock block;
    layOut(block, std::u16string_view(text, length), *font, *layout, *format, graphics->settings.textHint);
    for (std::size_t r = 0; r < format->ranges.size(); ++r) {
        GdipSetEmpty(regions[r]);
        for (const RectF& box : rangeBoxes(block, format->ranges[r], length))
            GdipCombineRegionRect(regions[r], &box, CombineMode::Union);
    }
    return GpStatus::Ok;
}

namespace {

// Runs fn(layout, baseline origin) for each glyph run of a driver string.
template <typename Fn>
GpStatus forEachDriverRun(const std::uint16_t* text, int length, const GpFont* font, const PointF* positions,
                          int flags, TextRenderingHint hint, Fn fn) {
    if (!text || !font || !positions || length < -1) return GpStatus::InvalidParameter;
    if (length == -1) {
        length = 0;
        while (text[length]) ++length;
    }
    const std::u16string all(reinterpret_cast<const char16_t*>(text), std::size_t(length));
    GpStringFormat format;
    format.typographic = true;
    format.flags = StringFormatFlagsMeasureTrailingSpaces;
    auto runAt = [&](std::u16string_view piece, PointF origin) {
        TextBlock block;
        layOut(block, piece, *font, {0, 0, 0, 0}, format, hint);
        const double baseline = double(pango_layout_get_baseline(block.layout)) / PANGO_SCALE;
        fn(block, origin.x, origin.y - baseline);
    };
    if (flags & DriverStringOptionsRealizedAdvance) {
        if (length > 0) runAt(all, positions[0]);
        return GpStatus::Ok;
    }
    for (int i = 0; i < length;) {
        const int units = (all[i] >= 0xD800 && all[i] < 0xDC00 && i + 1 < length) ? 2 : 1;
        runAt(std::u16string_view(all).substr(i, units), positions[i]);
        i += units;
    }
    return GpStatus::Ok;
}

}  // namespace

GpStatus GdipDrawDriverString(GpGraphics* graphics, const std::uint16_t* text, int length, const GpFont* font,
                              const GpBrush* brush, const PointF* positions, int flags, const GpMatrix* matrix) {
    if (!graphics || !brush) return GpStatus::InvalidParameter;
    DrawPass pass(graphics);
    cairo_t* cr = pass.cr();
    return forEachDriverRun(text, length, font, positions, flags, graphics->settings.textHint,
                            [&](TextBlock& block, double x, double y) {
                                if (!pass.ok()) return;
                                pass.setBrushSource(*brush);
                                pass.useWorld(false);
                                if (matrix) cairo_transform(cr, &matrix->m);
                                cairo_translate(cr, x, y);
                                setTextAntialias(cr);
                                pango_cairo_update_context(cr, block.context);
                                pango_layout_context_changed(block.layout);
                                pango_cairo_show_layout(cr, block.layout);
                            });
}

GpStatus GdipMeasureDriverString(GpGraphics* graphics, const std::uint16_t* text, int length, const GpFont* font,
                                 const PointF* positions, int flags, const GpMatrix*, RectF* bounds) {
    if (!graphics || !bounds) return GpStatus::InvalidParameter;
    double left = 0, top = 0, right = 0, bottom = 0;
    bool first = true;
    const GpStatus status = forEachDriverRun(text, length, font, positions, flags, graphics->settings.textHint,
                                             [&](TextBlock& block, double x, double y) {
                                                 const double r = x + block.width, b = y + block.height;
                                                 if (first) left = x, top = y, right = r, bottom = b, first = false;
                                                 left = std::min(left, x), top = std::min(top, y);
                                                 right = std::max(right, r), bottom = std::max(bottom, b);
                                             });
    *bounds = {float(left), float(top), float(right - left), float(bottom - top)};
    return status;
}

}  // namespace platform
