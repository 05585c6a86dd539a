#include "ui/controls/TextBoxWidths.h"

#include <array>
#include <cmath>
#include <limits>
#include <list>

#include "platform/gdi/gdi.h"
#include "platform/gdiplus/text.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/TextMeasure.h"

namespace sonivex {

namespace {
thread_local std::size_t textsMeasured = 0;
}

struct TextMeasuring::Objects {
    platform::GpFont* font = nullptr;
    platform::GpStringFormat* format = nullptr;
    platform::Hdc dc;
    Canvas canvas;
    bool drawing = false;
};

TextMeasuring::TextMeasuring(const FontSpec& font) : objects_(std::make_unique<Objects>()) {
    Objects& o = *objects_;
    o.font = createGdipFont(font.face, static_cast<float>(font.size), font.style, kUnitWorld);
    if (!o.font) return;
    platform::GdipStringFormatGetGenericTypographic(&o.format);
    if (o.format) platform::GdipSetStringFormatFlags(o.format, 0x800);  // trailing spaces count
    o.dc = platform::CreateCompatibleDC({});
    o.drawing = o.canvas.beginOnDc(o.dc);
}

TextMeasuring::~TextMeasuring() {
    Objects& o = *objects_;
    if (!o.font) return;
    if (o.drawing) o.canvas.end();
    platform::DeleteDC(o.dc);
    if (o.format) platform::GdipDeleteStringFormat(o.format);
    platform::GdipDeleteFont(o.font);
}

float TextMeasuring::width(const std::u16string& text) {
    Objects& o = *objects_;
    if (!o.font) return 0;
    ++textsMeasured;
    platform::RectF bounds;
    if (o.drawing) o.canvas.measureStringW(text, o.font, {}, o.format, bounds);
    return bounds.w;
}

bool TextMeasuring::ready() const { return objects_->font && objects_->drawing; }

std::size_t textsMeasuredOnThisThread() { return textsMeasured; }

// The widths known for one font, in pages of 256 code units made as units of the page
// are first measured: a Latin or a Chinese text takes a page or a few.
struct KnownCharWidths {
    static constexpr float kUnknown = std::numeric_limits<float>::quiet_NaN();
    using Page = std::array<float, 256>;

    std::string face;
    int size = 0, style = 0;
    std::array<std::unique_ptr<Page>, 256> pages;

    bool isFor(const FontSpec& font) const { return font.size == size && font.style == style && font.face == face; }
    float* slot(char16_t unit) {
        std::unique_ptr<Page>& page = pages[unit >> 8];
        if (!page) {
            page = std::make_unique<Page>();
            page->fill(kUnknown);
        }
        return &(*page)[unit & 0xFF];
    }
};

namespace {

constexpr std::size_t kFontsKept = 8;

// The fonts measured on this thread, the most recently used first.
KnownCharWidths& knownWidthsOf(const FontSpec& font) {
    thread_local std::list<KnownCharWidths> fonts;
    for (auto it = fonts.begin(); it != fonts.end(); ++it) {
        if (!it->isFor(font)) continue;
        fonts.splice(fonts.begin(), fonts, it);
        return fonts.front();
    }
    if (fonts.size() >= kFontsKept) fonts.pop_back();
    KnownCharWidths& known = fonts.emplace_front();
    known.face = font.face;
    known.size = font.size;
    known.style = font.style;
    return known;
}

}  // namespace

CharWidthRun::CharWidthRun(const FontSpec& font) : known_(knownWidthsOf(font)), font_(font) {}

CharWidthRun::~CharWidthRun() = default;

float CharWidthRun::width(char16_t unit) {
    float* kept = known_.slot(unit);
    if (!std::isnan(*kept)) return *kept;
    if (!measuring_) measuring_ = std::make_unique<TextMeasuring>(font_);
    const float measured = measuring_->width(std::u16string(1, unit));
    // A 0 from objects that could not be made is no width of the font: it is not kept.
    if (measuring_->ready()) *kept = measured;
    return measured;
}

}  // namespace sonivex
