/*
 * Creates, updates and paints a text element whose look comes from a few alignment and line-mode
 * members plus the font, colours and skin held by the element base. create stores the label's own
 * members and then hands position, caption and colours to ElementBase::create. An accepted
 * alignment change goes straight to paint(9), which draws into the buffer and presents it. paint
 * layers the fill, the skin and the caption in that order, and leaves the text itself to
 * drawCaption. WM_DESTROY resets label members, and no message is answered here.
 */
#include "ui/controls/LabelElement.h"

#include "platform/gdiplus/gdiplus.h"
#include "platform/win/win.h"
#include "ui/core/ModuleGlobals.h"
#include "ui/core/WindowProperties.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/draw/ImageEncoding.h"
#include "ui/window/PresentElement.h"

namespace sonivex {

using namespace platform;

namespace {

constexpr int kDefaultWidth = 100;
constexpr int kDefaultHeight = 30;
constexpr int kTextHintAntiAliasGridFit = 3;
// No wrapping, whole lines only, trailing spaces measured.
constexpr int kSingleLineFlags = 0x1000 | 0x2000 | 0x800;
constexpr int kSkinNormal = 0, kSkinHover = 1, kSkinDisabled = 3;

// An alignment the string format takes; one outside 0..2 leaves the format's default.
int formatAlignment(int value) { return value >= 0 && value <= 2 ? value : 0; }

}  // namespace

// ---- Label ------------------------------------------------------------------------------

std::string stripLineBreaks(const std::string& text) {
    // The two characters go without a space in their place, so "a\r\nb" becomes "ab". The bound
    // check comes before text[i + 1] is read, so a CR at the very end is kept. In "a\r\r\nb" the
    // first CR is copied and the pair after it dropped.
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

LabelElement::LabelElement() {
    initComponentBase();
    initElementBase();
}

int LabelElement::create(Hwnd hostWindow, const LabelCreateArgs& args) {
    // Both early returns come before any member is written, so a refused call leaves the label as
    // it was.
    if (getIndex() > 0) return getIndex();
    if (GetProp(hostWindow, prop::Fc_lbID) == 0) return 0;
    setHwnd(hostWindow);
    // Values are stored as given, without a range check. An alignment of 5 is therefore what the
    // getter answers, while formatAlignment turns it into 0 when the caption is drawn.
    horizontalAlignment_ = args.horizontalAlignment.value_or(0);
    multiLine_ = args.multiLine.value_or(0);
    ellipsis_ = args.ellipsis.value_or(0);
    verticalAlignment_ = args.verticalAlignment.value_or(1);
    ElementCreateArgs base;
    base.host = hostWindow;
    base.parentIndex = args.parentIndex;
    base.left = args.left;
    base.top = args.top;
    base.width = args.width.value_or(kDefaultWidth);
    base.height = args.height.value_or(kDefaultHeight);
    base.caption = args.caption;
    // A negative colour means no fill, because 0 is a real colour (black). paint tests backColour_
    // >= 0 for this.
    base.backColour = args.backColour.value_or(-1);
    // Copied when given, so that otherwise the default of ElementCreateArgs stands.
    if (args.backAlpha) base.backAlpha = *args.backAlpha;
    base.skin = args.skin;
    return ElementBase::create(base, CLASS_LABEL, args.focusable);
}

// Serves both alignments through a reference to the member. Reading and a refused value take the
// same early return, so a caller learns of a refusal by comparing the answer with what was passed.
// An accepted value repaints even if it equals the old one.
int LabelElement::setAlignment(int& member, std::optional<int> value) {
    if (!value || *value < 0 || *value > 2) return member;
    member = *value;
    paint(9);
    return member;
}

int LabelElement::horizontalAlignment(std::optional<int> value) { return setAlignment(horizontalAlignment_, value); }

int LabelElement::verticalAlignment(std::optional<int> value) { return setAlignment(verticalAlignment_, value); }

void LabelElement::resetLabelMembers() {
    horizontalAlignment_ = 0;
    multiLine_ = 0;
    ellipsis_ = 0;
    paintDc_ = Hdc();
}

std::optional<LRESULT> LabelElement::onMessage(Hwnd, UINT msg, WPARAM, LPARAM) {
    if (msg == WM_DESTROY) resetLabelMembers();
    return std::nullopt;
}

void LabelElement::drawCaption(Canvas& canvas, const FontSpec& font, const RectF& layout) {
    // Works on a copy, so the stored caption keeps its line breaks for a later multi-line use.
    std::string text = caption();
    int flags = 0;
    if (multiLine_ == 0) {
        flags = kSingleLineFlags;
        text = stripLineBreaks(text);
    }
    // Single-line text is trimmed whatever ellipsis_ says; that member decides for multi-line
    // text.
    const bool trimmed = ellipsis_ != 0 || multiLine_ == 0;
    const int align = formatAlignment(horizontalAlignment_);
    const int lineAlign = formatAlignment(verticalAlignment_);
    OwnedFormat format(newStringFormat(flags, align, lineAlign, trimmed));
    if (font.glow != 0) {
        GlowTextOptions options = captionGlowOptions(font.face, font.size, font.style, font.glowRadius, align,
                                                     format.get());
        // The glow path gets the vertical alignment in its options as well as in the format.
        options.lineAlign = lineAlign;
        drawTextGdiplus(canvas, text, layout, ColorRef(static_cast<std::uint32_t>(font.colour)),
                        ColorRef(static_cast<std::uint32_t>(font.glowColour)), options);
        return;
    }
    drawPlainText(canvas, text, layout, font.face, static_cast<float>(font.size), font.style, 0,
                  ColorRef(static_cast<std::uint32_t>(font.colour)), format.get());
}

std::intptr_t LabelElement::paint(int mode) {
    if (mode != 0 && mode != 9) return 0;
    paintDc_ = beginPaint(mode != 0 ? 1 : 0);
    if (!paintDc_) return 0;
    const FontSpec font = getFont();
    StateSkin look;
    skin(&look);
    const Rect rect = getHostRect();
    const int w = rect.width(), h = rect.height();
    Canvas canvas;
    ElementPaintTarget target;
    // From here on, drawing goes to the target's canvas, and finish must run before the result can
    // be presented.
    if (!target.begin(canvas, *this, paintDc_)) return 0;
    GpGraphics* g = canvas.graphics();
    GdipSetTextRenderingHint(g, static_cast<TextRenderingHint>(kTextHintAntiAliasGridFit));
    setDrawContext();

    // With a skin, the fill and the text stay inside the skin's border.
    OwnedPath inside;
    // With a border of 2, a 100 by 30 label gets a path at (2, 2) of 96 by 26. The path is
    // declared outside this block because it is set as the clip a second time after the skin is
    // drawn.
    if (look.isSet() != 0) {
        const int b = look.borderWidth();
        GdipCreatePath(FillMode::Alternate, inside.out());
        addRoundRectPathF(inside.get(), static_cast<float>(b), static_cast<float>(b), static_cast<float>(w - 2 * b),
                          static_cast<float>(h - 2 * b), static_cast<float>(look.cornerRadius()));
        GdipSetClipPath(g, inside.get(), CombineMode::Replace);
    }
    if (backColour_ >= 0 && backAlpha_ > 0) {
        OwnedBrush fill(newSolidBrush(ColorRef(static_cast<std::uint32_t>(backColour_)), backAlpha_));
        canvas.fillRectangle(fill.get(), 0, 0, static_cast<float>(w), static_cast<float>(h));
    }
    if (look.isSet() != 0) {
        // The border lies outside the clip path, so the clip is lifted while the skin draws and
        // then put back for the caption.
        GdipResetClip(g);
        look.setArea(0, 0, w, h);
        // A label is never drawn pressed.
        const int state = disabled() != 0 ? kSkinDisabled : isHovered() != 0 ? kSkinHover : kSkinNormal;
        look.draw(canvas, look.state(state), state);
        GdipSetClipPath(g, inside.get(), CombineMode::Replace);
    }
    // The layout is the whole element, not the area inside the border: alignment is worked out
    // against the full size, and the clip just cuts what reaches the border.
    drawCaption(canvas, font, {0, 0, static_cast<float>(w), static_cast<float>(h)});
    // finish runs in both modes; presenting needs mode 9 and a successful finish.
    if (target.finish(canvas, *this, paintDc_) && mode == 9) present();
    return 0;
}

}  // namespace sonivex
