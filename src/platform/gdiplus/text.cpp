// Drawing and measuring text with Pango, laid out the way GDI+ lays it out: a padding
// of a sixth of the em on each side (none for typographic formats), alignment inside
// the layout rectangle, wrapping at its width, trimming and hot-key prefixes.
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gdiplus/DrawPass.h"
#include "platform/gdiplus/fontmap.h"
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

bool startsPair(std::u16string_view text, std::size_t i) {
    return text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
           text[i + 1] < 0xE000;
}

// The byte where each unit of `kept` starts in its UTF-8 form (the second half of a pair
// where the pair starts), plus the end. The whole text is converted once; each character
// of it (a unit, a pair, or a lone surrogate the converter marks as lost) is one code
// point of the result. Should the converter ever write otherwise, each character is
// converted on its own instead.
std::vector<int> utf8Offsets(std::u16string_view kept, std::string& utf8) {
    std::vector<int> offsets(kept.size() + 1);
    utf8 = utf16ToUtf8(kept);
    std::size_t byte = 0;
    bool aligned = true;
    auto isContinuation = [&utf8](std::size_t at) { return (static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80; };
    for (std::size_t i = 0; i < kept.size() && aligned;) {
        const std::size_t units = startsPair(kept, i) ? 2 : 1;
        aligned = byte < utf8.size();
        for (std::size_t k = 0; k < units; ++k) offsets[i + k] = int(byte);
        if (aligned)
            for (++byte; byte < utf8.size() && isContinuation(byte);) ++byte;
        i += units;
    }
    if (aligned && byte == utf8.size()) {
        offsets[kept.size()] = int(byte);
        return offsets;
    }
    utf8.clear();
    for (std::size_t i = 0; i < kept.size();) {
        const std::size_t units = startsPair(kept, i) ? 2 : 1;
        for (std::size_t k = 0; k < units; ++k) offsets[i + k] = int(utf8.size());
        utf8 += utf16ToUtf8(kept.substr(i, units));
        i += units;
    }
    offsets[kept.size()] = int(utf8.size());
    return offsets;
}

PreparedText prepareText(std::u16string_view text, HotkeyPrefix prefix) {
    // First the text as drawn (marks and NULs out, which Pango cannot take), and for each
    // unit of the original the unit of the drawn text it lands on.
    std::u16string kept;
    kept.reserve(text.size());
    std::vector<int> keptAt;
    keptAt.reserve(text.size() + 1);
    int hotkeyFirst = -1, hotkeyLast = -1;
    auto keep = [&](std::size_t i, std::size_t units) {
        for (std::size_t k = 0; k < units; ++k) {
            keptAt.push_back(int(kept.size()));
            if (text[i + k] != 0) kept += text[i + k];
        }
    };
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t unitLength = startsPair(text, i) ? 2 : 1;
        if (prefix != HotkeyPrefix::None && text[i] == u'&' && i + 1 < text.size()) {
            keptAt.push_back(int(kept.size()));
            ++i;  // the mark itself; "&&" keeps one "&"
            const bool marks = text[i] != u'&' && prefix == HotkeyPrefix::Show && hotkeyFirst < 0;
            const std::size_t next = startsPair(text, i) ? 2 : 1;
            if (marks) hotkeyFirst = int(kept.size());
            keep(i, next);
            if (marks) hotkeyLast = int(kept.size());
            i += next;
            continue;
        }
        keep(i, unitLength);
        i += unitLength;
    }
    keptAt.push_back(int(kept.size()));

    PreparedText out;
    const std::vector<int> offsets = utf8Offsets(kept, out.utf8);
    out.byteOf.reserve(keptAt.size());
    for (int unit : keptAt) out.byteOf.push_back(offsets[std::size_t(unit)]);
    if (hotkeyFirst >= 0 && hotkeyLast > hotkeyFirst) {
        out.hotkeyByte = offsets[std::size_t(hotkeyFirst)];
        out.hotkeyEnd = offsets[std::size_t(hotkeyLast)];
    }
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

cairo_font_options_t* fontOptions(bool aliased) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, aliased ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    return options;
}

// ---- contexts ----------------------------------------------------------------------------
//
// A Pango context lays text out for a device: its font options and the state it takes
// from a Cairo context (the transform without its translation, the target surface's
// font options) choose the fonts. Two contexts per antialiasing choice are kept:
// - the measuring one, set up once for the surfaces the stand-in draws on (image
//   surfaces) with no scaling. Every text is laid out and measured there, and drawn
//   from that layout when it is drawn in that state, which is nearly always;
// - the drawing one, brought to the state of any other Cairo context (a scaled or
//   rotated world), where the text is laid out once more for its glyphs. It is
//   updated only when that state changes: an update lays out all its layouts again.
// Pango objects are not shared between threads, so each thread keeps its own.

class TextContexts {
public:
    ~TextContexts() {
        for (int i = 0; i < 2; ++i) {
            measuring_[i].release();
            drawing_[i].release();
        }
        if (scratch_) cairo_font_options_destroy(scratch_);
    }

    PangoContext* measuring(bool aliased) {
        Device& m = measuring_[aliased];
        if (!m.context) {
            cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
            cairo_t* cr = cairo_create(surface);
            m.context = made(aliased);
            m.follow(cr, options(cr));
            cairo_destroy(cr);
            cairo_surface_destroy(surface);
        }
        return m.context;
    }

    // The context to draw on `cr` with: the measuring one when `cr` is in its state, else
    // the drawing one, brought to the state of `cr`.
    PangoContext* drawingFor(cairo_t* cr, bool aliased) {
        PangoContext* measured = measuring(aliased);
        const cairo_font_options_t* surfaceOptions = options(cr);
        if (measuring_[aliased].isIn(cr, surfaceOptions)) return measured;
        Device& d = drawing_[aliased];
        if (!d.context) d.context = made(aliased);
        if (!d.isIn(cr, surfaceOptions)) d.follow(cr, surfaceOptions);
        return d.context;
    }

private:
    struct Device {
        PangoContext* context = nullptr;
        cairo_font_options_t* surfaceOptions = nullptr;  // the state last taken from a Cairo context
        cairo_matrix_t matrix{};

        // Translation plays no part in a Pango context.
        bool isIn(cairo_t* cr, const cairo_font_options_t* options) const {
            cairo_matrix_t m;
            cairo_get_matrix(cr, &m);
            return surfaceOptions && cairo_font_options_equal(surfaceOptions, options) && m.xx == matrix.xx &&
                   m.yx == matrix.yx && m.xy == matrix.xy && m.yy == matrix.yy;
        }
        void follow(cairo_t* cr, const cairo_font_options_t* options) {
            pango_cairo_update_context(cr, context);
            if (surfaceOptions) cairo_font_options_destroy(surfaceOptions);
            surfaceOptions = cairo_font_options_copy(options);
            cairo_get_matrix(cr, &matrix);
        }
        void release() {
            if (context) g_object_unref(context);
            if (surfaceOptions) cairo_font_options_destroy(surfaceOptions);
        }
    };

    static PangoContext* made(bool aliased) {
        PangoContext* context = pango_font_map_create_context(textFontMap());
        cairo_font_options_t* options = fontOptions(aliased);
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);
        return context;
    }

    // The font options of `cr`'s target surface (valid until the next call).
    const cairo_font_options_t* options(cairo_t* cr) {
        if (!scratch_) scratch_ = cairo_font_options_create();
        cairo_surface_get_font_options(cairo_get_target(cr), scratch_);
        return scratch_;
    }

    Device measuring_[2];
    Device drawing_[2];
    cairo_font_options_t* scratch_ = nullptr;
};

TextContexts& textContexts() {
    thread_local TextContexts contexts;
    return contexts;
}

// ---- laid-out texts ---------------------------------------------------------------------

// A text laid out for a font, a format and a rectangle's size. Where the rectangle sits
// plays no part: TextBlock places it.
struct LaidOutText {
    PangoLayout* layout = nullptr;  // in the measuring context
    PangoLayout* drawn = nullptr;   // the same in the drawing context, made when first needed
    PreparedText text;
    double width = 0, height = 0;  // logical size
    double lineOffset = 0;         // where the widest line starts inside the layout width
    double padding = 0;
    double room = 0;  // the width left inside the padding
    bool widthSet = false;
    guint fontsSerial = 0;  // the measuring context's, when laid out: it moves when the fonts change
    LaidOutText() = default;
    LaidOutText(const LaidOutText&) = delete;
    LaidOutText& operator=(const LaidOutText&) = delete;
    ~LaidOutText() {
        if (drawn) g_object_unref(drawn);
        if (layout) g_object_unref(layout);
    }
};

// A laid-out text and where its top-left corner goes in world space.
struct TextBlock {
    std::shared_ptr<LaidOutText> laid;
    double x = 0, y = 0;  // layout origin
    PangoLayout* layout() const { return laid->layout; }
};

// Everything that shapes a layout, as the cache's key.
struct LayoutKey {
    std::u16string text;
    std::string family;
    double pixels = 0;
    int style = 0;
    int flags = 0;
    StringAlignment align = StringAlignment::Near;
    StringTrimming trimming = StringTrimming::None;
    HotkeyPrefix prefix = HotkeyPrefix::None;
    bool typographic = false;
    bool aliased = false;
    float width = 0, height = 0;
    bool operator==(const LayoutKey&) const = default;
};

struct LayoutKeyHash {
    std::size_t operator()(const LayoutKey& k) const {
        std::size_t h = std::hash<std::u16string>()(k.text);
        auto mix = [&h](std::size_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
        mix(std::hash<std::string>()(k.family));
        mix(std::hash<double>()(k.pixels));
        mix(std::size_t(k.style) | std::size_t(k.flags) << 4 | std::size_t(k.align) << 20 |
            std::size_t(k.trimming) << 22 | std::size_t(k.prefix) << 25 | std::size_t(k.typographic) << 27 |
            std::size_t(k.aliased) << 28);
        mix(std::hash<float>()(k.width));
        mix(std::hash<float>()(k.height));
        return h;
    }
};

// Painters draw the same captions frame after frame: their layouts are kept, the least
// recently used going first. Long texts are laid out each time rather than kept.
class LayoutCache {
public:
    static constexpr std::size_t kEntries = 256;
    static constexpr std::size_t kLongestKept = 1024;  // UTF-16 units

    std::shared_ptr<LaidOutText> find(const LayoutKey& key) {
        auto it = index_.find(key);
        if (it == index_.end()) return nullptr;
        order_.splice(order_.begin(), order_, it->second);
        return it->second->second;
    }
    void drop(const LayoutKey& key) {
        auto it = index_.find(key);
        if (it == index_.end()) return;
        order_.erase(it->second);
        index_.erase(it);
    }
    void keep(LayoutKey key, std::shared_ptr<LaidOutText> laid) {
        if (key.text.size() > kLongestKept) return;
        if (order_.size() >= kEntries) {
            index_.erase(order_.back().first);
            order_.pop_back();
        }
        order_.emplace_front(std::move(key), std::move(laid));
        index_.emplace(order_.front().first, order_.begin());
    }

private:
    using Entry = std::pair<LayoutKey, std::shared_ptr<LaidOutText>>;
    std::list<Entry> order_;
    std::unordered_map<LayoutKey, std::list<Entry>::iterator, LayoutKeyHash> index_;
};

LayoutCache& layoutCache() {
    thread_local LayoutCache cache;
    return cache;
}

constexpr double kMaxExtent = 1 << 20;  // pixels; keeps Pango's units inside int

double alignOffset(StringAlignment align, double room) {
    return align == StringAlignment::Center ? room / 2 : align == StringAlignment::Far ? room : 0;
}

void setFontAttributes(LaidOutText& laid, const GpFont& font) {
    PangoFontDescription* description = describeFont(font);
    pango_layout_set_font_description(laid.layout, description);
    pango_font_description_free(description);
    PangoAttrList* attributes = pango_attr_list_new();
    if (font.style & FontStyleUnderline)
        pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (font.style & FontStyleStrikeout) pango_attr_list_insert(attributes, pango_attr_strikethrough_new(TRUE));
    if (laid.text.hotkeyByte >= 0) {
        PangoAttribute* underline = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
        underline->start_index = guint(laid.text.hotkeyByte);
        underline->end_index = guint(laid.text.hotkeyEnd);
        pango_attr_list_insert(attributes, underline);
    }
    pango_layout_set_attributes(laid.layout, attributes);
    pango_attr_list_unref(attributes);
}

// GDI+ lays out only the lines that fit whole into the rectangle's height (line limit).
// The first line always stays: the fonts standing in for the Windows ones are a little
// taller, and a caption sized to its Windows font must not vanish. Ellipsis trimming
// needs nothing here: Pango's height limit already keeps whole lines and marks the cut.
void keepWholeLines(LaidOutText& laid, double height) {
    if (pango_layout_get_line_count(laid.layout) <= 1) return;
    PangoLayoutIter* iter = pango_layout_get_iter(laid.layout);
    int fitting = 0;
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        if (double(logical.y + logical.height) / PANGO_SCALE > height + 0.01) break;
        ++fitting;
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    if (fitting >= pango_layout_get_line_count(laid.layout)) return;
    const PangoLayoutLine* cut = pango_layout_get_line_readonly(laid.layout, std::max(fitting, 1));
    pango_layout_set_text(laid.layout, laid.text.utf8.c_str(), cut->start_index);
}

std::shared_ptr<LaidOutText> layOutText(const LayoutKey& key, const GpFont& font, const RectF& rect,
                                        const GpStringFormat& format) {
    auto laid = std::make_shared<LaidOutText>();
    PangoContext* context = textContexts().measuring(key.aliased);
    laid->fontsSerial = pango_context_get_serial(context);
    laid->layout = pango_layout_new(context);
    laid->text = prepareText(key.text, format.hotkeyPrefix);
    pango_layout_set_text(laid->layout, laid->text.utf8.c_str(), int(laid->text.utf8.size()));
    setFontAttributes(*laid, font);

    laid->padding = format.typographic ? 0 : fontSizeInPixels(font) / 6;
    laid->room = rect.w - 2 * laid->padding;
    const bool wraps = rect.w > 0 && !(format.flags & StringFormatFlagsNoWrap);
    const bool ellipsis = format.trimming == StringTrimming::EllipsisCharacter ||
                          format.trimming == StringTrimming::EllipsisWord ||
                          format.trimming == StringTrimming::EllipsisPath;
    const PangoAlignment pangoAlign = format.align == StringAlignment::Center ? PANGO_ALIGN_CENTER
                                      : format.align == StringAlignment::Far  ? PANGO_ALIGN_RIGHT
                                                                              : PANGO_ALIGN_LEFT;
    PangoLayout* layout = laid->layout;
    pango_layout_set_alignment(layout, pangoAlign);
    laid->widthSet = rect.w > 0 && (wraps || ellipsis);
    if (laid->widthSet) {
        pango_layout_set_width(layout, int(std::clamp(laid->room, 1.0, kMaxExtent) * PANGO_SCALE));
        pango_layout_set_wrap(layout, format.trimming == StringTrimming::Word ||
                                              format.trimming == StringTrimming::EllipsisWord
                                          ? PANGO_WRAP_WORD
                                          : PANGO_WRAP_WORD_CHAR);
        if (ellipsis) {
            pango_layout_set_ellipsize(layout, format.trimming == StringTrimming::EllipsisPath
                                                   ? PANGO_ELLIPSIZE_MIDDLE
                                                   : PANGO_ELLIPSIZE_END);
            // Wrapped text is cut where the rectangle ends; unwrapped text stays one line.
            pango_layout_set_height(layout, wraps && rect.h > 0
                                                ? int(std::min<double>(rect.h, kMaxExtent) * PANGO_SCALE)
                                                : -1);
        }
    }
    if ((format.flags & StringFormatFlagsLineLimit) && rect.h > 0 && !(ellipsis && wraps))
        keepWholeLines(*laid, rect.h);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    laid->width = double(logical.width) / PANGO_SCALE;
    laid->lineOffset = double(logical.x) / PANGO_SCALE;
    laid->height = double(logical.height) / PANGO_SCALE;
    return laid;
}

TextBlock layOut(std::u16string_view text, const GpFont& font, const RectF& rect, const GpStringFormat& format,
                 TextRenderingHint hint) {
    // GDI+ leaves trailing spaces out of the text's extent unless asked to measure them.
    if (!(format.flags & StringFormatFlagsMeasureTrailingSpaces))
        while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
    LayoutKey key{std::u16string(text), font.family.resolved, fontSizeInPixels(font), font.style, format.flags,
                  format.align, format.trimming, format.hotkeyPrefix, format.typographic, isAliasedText(hint),
                  rect.w, rect.h};
    LayoutCache& cache = layoutCache();
    TextBlock block;
    block.laid = cache.find(key);
    // The font map changed since (fonts added, a new configuration): the sizes kept are stale.
    if (block.laid && block.laid->fontsSerial != pango_context_get_serial(textContexts().measuring(key.aliased))) {
        cache.drop(key);
        block.laid.reset();
    }
    if (!block.laid) {
        block.laid = layOutText(key, font, rect, format);
        cache.keep(std::move(key), block.laid);
    }
    const LaidOutText& laid = *block.laid;
    if (laid.widthSet) {
        block.x = rect.x + laid.padding;
    } else if (rect.w > 0) {
        block.x = rect.x + laid.padding + alignOffset(format.align, laid.room - laid.width);
    } else {
        // No width: the text starts at x, is centred on it or ends at it.
        block.x = rect.x + laid.padding - alignOffset(format.align, laid.width + 2 * laid.padding);
    }
    if (rect.h > 0) block.y = rect.y + alignOffset(format.lineAlign, rect.h - laid.height);
    else block.y = rect.y - alignOffset(format.lineAlign, laid.height);
    return block;
}

// Draws a laid-out text at the origin of `cr`'s current transform.
void showText(cairo_t* cr, LaidOutText& laid, bool aliased) {
    setTextAntialias(cr);
    PangoContext* context = textContexts().drawingFor(cr, aliased);
    if (context == pango_layout_get_context(laid.layout)) {
        pango_cairo_show_layout(cr, laid.layout);
        return;
    }
    if (!laid.drawn) {
        // The measuring layout's settings, its text already cut to the lines kept.
        PangoLayout* from = laid.layout;
        PangoLayout* to = pango_layout_new(context);
        pango_layout_set_text(to, pango_layout_get_text(from), -1);
        pango_layout_set_attributes(to, pango_layout_get_attributes(from));
        pango_layout_set_font_description(to, pango_layout_get_font_description(from));
        pango_layout_set_alignment(to, pango_layout_get_alignment(from));
        pango_layout_set_width(to, pango_layout_get_width(from));
        pango_layout_set_height(to, pango_layout_get_height(from));
        pango_layout_set_wrap(to, pango_layout_get_wrap(from));
        pango_layout_set_ellipsize(to, pango_layout_get_ellipsize(from));
        laid.drawn = to;
    }
    pango_cairo_show_layout(cr, laid.drawn);
}

GpStatus checkText(GpGraphics* graphics, const WCHAR* text, int& length, const GpFont* font, const RectF* layout) {
    if (!graphics || !text || !font || !layout || length < -1) return GpStatus::InvalidParameter;
    if (!std::isfinite(double(layout->x) + layout->y + layout->w + layout->h)) return GpStatus::InvalidParameter;
    if (length == -1) length = int(std::char_traits<char16_t>::length(text));
    return GpStatus::Ok;
}

// The world box of each character range: one box per line it spans. Trailing spaces
// left out of the layout have no box.
std::vector<RectF> rangeBoxes(const TextBlock& block, CharacterRange range) {
    std::vector<RectF> boxes;
    const std::vector<int>& byteOf = block.laid->text.byteOf;
    const int units = int(byteOf.size()) - 1;
    const int first = std::clamp(range.first, 0, units), last = std::clamp(range.first + range.length, 0, units);
    for (int i = first; i < last; ++i) {
        const int byte = byteOf[std::size_t(i)];
        if (byte == byteOf[std::size_t(i) + 1]) continue;  // a prefix mark or a surrogate's second half
        PangoRectangle pos;
        pango_layout_index_to_pos(block.layout(), byte, &pos);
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
    const TextRenderingHint hint = graphics->settings.textHint;
    const TextBlock block = layOut(std::u16string_view(text, length), *font, *layout, f, hint);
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
    showText(cr, *block.laid, isAliasedText(hint));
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
    const TextBlock block = layOut(std::u16string_view(text, length), *font, *layout, f, graphics->settings.textHint);
    const LaidOutText& laid = *block.laid;
    double width = laid.width + 2 * laid.padding, height = laid.height;
    if (layout->w > 0) width = std::min<double>(width, layout->w);
    if (layout->h > 0) height = std::min<double>(height, layout->h);
    // The box starts where the padded text starts, kept inside a given width.
    double left = block.x + laid.lineOffset - laid.padding;
    if (layout->w > 0) left = std::max<double>(layout->x, std::min<double>(left, layout->x + layout->w - width));
    *bounds = {float(left), float(std::max<double>(block.y, layout->y)), float(width), float(height)};
    if (codepointsFitted) *codepointsFitted = length;
    if (linesFilled) *linesFilled = pango_layout_get_line_count(laid.layout);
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
    const TextBlock block =
        layOut(std::u16string_view(text, length), *font, *layout, *format, graphics->settings.textHint);
    for (std::size_t r = 0; r < format->ranges.size(); ++r) {
        GdipSetEmpty(regions[r]);
        for (const RectF& box : rangeBoxes(block, format->ranges[r]))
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
        const TextBlock block = layOut(piece, *font, {0, 0, 0, 0}, format, hint);
        const double baseline = double(pango_layout_get_baseline(block.layout())) / PANGO_SCALE;
        fn(*block.laid, origin.x, origin.y - baseline);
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

// The UTF-16 unit whose character starts at a byte of the prepared UTF-8 text.
int unitAtByte(const std::vector<int>& byteOf, int byte) {
    const auto at = std::upper_bound(byteOf.begin(), byteOf.end(), byte);
    return std::max(int(at - byteOf.begin()) - 1, 0);
}

// Draws a driver string whose characters each have their own position as glyph runs: the
// text is shaped once, and every glyph goes where its character's position says (a glyph
// after the first of its cluster keeps its advance from the first), one cairo_show_glyphs
// per font run. Returns false, having drawn nothing, where only a layout draws the text
// as the per-character path does: underlines and strike-outs, glyphs the fonts lack
// (drawn as boxes), and a device other than the one the text was measured for.
bool drawGlyphRuns(cairo_t* cr, std::u16string_view text, const GpFont& font, const PointF* positions,
                   TextRenderingHint hint) {
    if (text.empty()) return true;
    if (font.style & (FontStyleUnderline | FontStyleStrikeout)) return false;
    GpStringFormat format;
    format.typographic = true;
    format.flags = StringFormatFlagsMeasureTrailingSpaces;
    const TextBlock block = layOut(text, font, {0, 0, 0, 0}, format, hint);
    if (textContexts().drawingFor(cr, isAliasedText(hint)) != pango_layout_get_context(block.layout())) return false;
    PangoLayoutLine* line = pango_layout_get_line_readonly(block.layout(), 0);
    if (!line || pango_layout_get_line_count(block.layout()) != 1) return false;
    const std::vector<int>& byteOf = block.laid->text.byteOf;
    std::vector<std::vector<cairo_glyph_t>> runs;
    std::vector<PangoFont*> fonts;
    for (GSList* item = line->runs; item; item = item->next) {
        const auto* run = static_cast<const PangoGlyphItem*>(item->data);
        const PangoGlyphString* glyphs = run->glyphs;
        std::vector<cairo_glyph_t> placed;
        placed.reserve(std::size_t(glyphs->num_glyphs));
        int cluster = -1, inCluster = 0;
        for (int g = 0; g < glyphs->num_glyphs; ++g) {
            const PangoGlyphInfo& info = glyphs->glyphs[g];
            if (info.glyph & PANGO_GLYPH_UNKNOWN_FLAG) return false;
            const int byte = run->item->offset + glyphs->log_clusters[g];
            if (byte != cluster) cluster = byte, inCluster = 0;
            const int unit = std::min(unitAtByte(byteOf, byte), int(text.size()) - 1);
            if (info.glyph != PANGO_GLYPH_EMPTY)
                placed.push_back({info.glyph,
                                  positions[unit].x + double(inCluster + info.geometry.x_offset) / PANGO_SCALE,
                                  positions[unit].y + double(info.geometry.y_offset) / PANGO_SCALE});
            inCluster += info.geometry.width;
        }
        runs.push_back(std::move(placed));
        fonts.push_back(run->item->analysis.font);
    }
    setTextAntialias(cr);
    for (std::size_t r = 0; r < runs.size(); ++r) {
        if (runs[r].empty()) continue;
        cairo_set_scaled_font(cr, pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(fonts[r])));
        cairo_show_glyphs(cr, runs[r].data(), int(runs[r].size()));
    }
    return true;
}

}  // namespace

GpStatus GdipDrawDriverString(GpGraphics* graphics, const std::uint16_t* text, int length, const GpFont* font,
                              const GpBrush* brush, const PointF* positions, int flags, const GpMatrix* matrix) {
    if (!graphics || !brush) return GpStatus::InvalidParameter;
    DrawPass pass(graphics);
    cairo_t* cr = pass.cr();
    if (!(flags & DriverStringOptionsRealizedAdvance) && text && font && positions && length >= -1 && pass.ok()) {
        const auto* wide = reinterpret_cast<const char16_t*>(text);
        const int units = length == -1 ? int(std::char_traits<char16_t>::length(wide)) : length;
        pass.setBrushSource(*brush);
        pass.useWorld(false);
        if (matrix) cairo_transform(cr, &matrix->m);
        const std::u16string_view all(wide, std::size_t(units));
        if (drawGlyphRuns(cr, all, *font, positions, graphics->settings.textHint)) return GpStatus::Ok;
    }
    return forEachDriverRun(text, length, font, positions, flags, graphics->settings.textHint,
                            [&](LaidOutText& laid, double x, double y) {
                                if (!pass.ok()) return;
                                pass.setBrushSource(*brush);
                                pass.useWorld(false);
                                if (matrix) cairo_transform(cr, &matrix->m);
                                cairo_translate(cr, x, y);
                                showText(cr, laid, isAliasedText(graphics->settings.textHint));
                            });
}

GpStatus GdipMeasureDriverString(GpGraphics* graphics, const std::uint16_t* text, int length, const GpFont* font,
                                 const PointF* positions, int flags, const GpMatrix*, RectF* bounds) {
    if (!graphics || !bounds) return GpStatus::InvalidParameter;
    double left = 0, top = 0, right = 0, bottom = 0;
    bool first = true;
    const GpStatus status = forEachDriverRun(text, length, font, positions, flags, graphics->settings.textHint,
                                             [&](const LaidOutText& laid, double x, double y) {
                                                 const double r = x + laid.width, b = y + laid.height;
                                                 if (first) left = x, top = y, right = r, bottom = b, first = false;
                                                 left = std::min(left, x), top = std::min(top, y);
                                                 right = std::max(right, r), bottom = std::max(bottom, b);
                                             });
    *bounds = {float(left), float(top), float(right - left), float(bottom - top)};
    return status;
}

}  // namespace platform
