/*
 * Runs a clickable caption whose colour follows two flags, hovered_ and visited_. create settles
 * the border geometry from the skin or the frame before the base creates the element, and draw
 * uses the same numbers later. handleMessage sets and clears the hover flag and sends a click
 * through onClick to visit, which opens the address and sets the visited flag. Each of these state
 * changes ends in paint(9), where draw asks stateColor for the caption's colour.
 */
#include "ui/controls/LinkLabel.h"

#include "platform/gdiplus/gdiplus.h"
#include "platform/shell/launch.h"
#include "platform/win/messages.h"
#include "platform/win/win.h"
#include "ui/controls/scroll_gdip.h"
#include "ui/core/Events.h"
#include "ui/core/Records.h"
#include "ui/core/WindowProperties.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/draw/GlowText.h"
#include "ui/draw/TextMeasure.h"
#include "ui/window/HostWindow.h"

namespace sonivex {

using namespace platform;

namespace {

constexpr int kHandCursor = 12;

}  // namespace

LinkLabelElement::LinkLabelElement() {
    initComponentBase();
    initElementBase();
}

LinkLabelElement::~LinkLabelElement() { releaseNative(); }

int LinkLabelElement::create(const LinkLabelCreateArgs& args) {
    if (elementIndex_ > 0) return elementIndex_;
    if (GetProp(args.host, prop::Fc_lbID) < 1) return 0;
    linkMode_ = 1;
    address_ = args.address;
    hoverColor_ = args.hoverColor;
    visitedColor_ = args.visitedColor;
    // A set skin wins over the frame argument, and the frame colour is then not stored. A plain
    // frame is 2 wide with square corners. Without either, the inset is 0, which also tells draw
    // to stroke no border.
    if (args.skin != nullptr && args.skin->isSet() != 0) {
        borderInset_ = args.skin->borderWidth();
        cornerRadius_ = args.skin->cornerRadius();
    } else if (args.frame != 0) {
        borderInset_ = 2;
        cornerRadius_ = 0;
        borderColor_ = args.frameColor.value_or(ColorRef(0));
    } else {
        borderInset_ = cornerRadius_ = 0;
    }
    // The rectangle takes edges, not sizes: left 10 and width 150 give a right edge of 160.
    ElementCreateArgs base =
        ElementCreateArgs::at(args.host, args.parentIndex, {args.left, args.top, args.left + args.width, args.top + args.height});
    base.caption = args.caption;
    base.backColour = static_cast<std::int32_t>(args.backColor.value);
    base.backAlpha = args.backAlpha;
    base.skin = args.skin;
    base.clipInset = borderInset_;
    base.clipCorner = cornerRadius_;
    const int index = ElementBase::create(base, CLASS_LINK_LABEL, 1);
    setCursorFromFile(kHandCursor);
    return index;
}

// Setting the address repaints nothing, since draw does not show it; the next visit uses it.
std::string LinkLabelElement::address(std::optional<std::string> text) {
    if (text) address_ = *text;
    return address_;
}

std::string LinkLabelElement::extraText(std::optional<std::string> text) {
    if (text) extraText_ = *text;
    return extraText_;
}

int LinkLabelElement::visit() {
    // The address is opened first, so a refused or failed open is not shown as visited.
    if (linkMode_ == 1 && !address_.empty() && !openAddress(address_)) return 0;
    // The guard spares a repaint, not the opening: a link already visited opens its address again
    // on the next call.
    if (visited_ == 0) {
        visited_ = 1;
        paint(9);
    }
    return 1;
}

void LinkLabelElement::setColors(std::optional<ColorRef> text, std::optional<ColorRef> hover,
                                 std::optional<ColorRef> visited) {
    const FontSpec font = getFont();
    FontArgs args;
    // Without a new text colour the font's present one is passed back, so setFont gets a colour in
    // either case.
    args.colour = text ? static_cast<std::int32_t>(text->value) : font.colour;
    setFont(args);
    if (hover) hoverColor_ = *hover;
    if (visited) visitedColor_ = *visited;
    paint(9);
}

// The colours go to 0, not to the defaults they have in a new object, so create has to supply them
// again. The click handler, the disabled flag and the rendering hint are not touched.
void LinkLabelElement::reset() {
    linkMode_ = 1;
    hoverColor_ = visitedColor_ = borderColor_ = ColorRef(0);
    borderInset_ = cornerRadius_ = visited_ = hovered_ = 0;
    address_.clear();
    extraText_.clear();
}

ColorRef LinkLabelElement::stateColor() {
    // Hover is tested first, so a visited link under the mouse shows the hover colour and returns
    // to the visited one when the mouse leaves.
    if (hovered_ != 0) return hoverColor_;
    if (visited_ != 0) return visitedColor_;
    return ColorRef(static_cast<std::uint32_t>(getFont().colour));
}

void LinkLabelElement::onClick() {
    // A disabled link does not ask the handler at all. An enabled one with a handler goes on to
    // visit when the answer is exactly 1; 0 or 2 stops it.
    if (clickDisabled_ == 1) return;
    if (clickHandler_ != 0 && callRoutine(clickHandler_, {hwnd_.raw(), elementIndex_}) != 1) return;
    visit();
}

// No filter step: the link's messages go straight to its own handling.
LRESULT LinkLabelElement::handleMessage(Hwnd hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The hook is called with 0 before the link's own handling and with 1 after it. Its result is
    // not used here; the answer to the message comes from dispatchEvent, which runs last and so
    // sees the state already updated.
    callMessageHook(0, msg, wParam, lParam);
    switch (msg) {
        case WM_DESTROY: reset(); break;
        case WM_MOUSEHOVER:
            hovered_ = 1;
            paint(9);
            break;
        case WM_MOUSELEAVE:
            hovered_ = 0;
            paint(9);
            break;
        case MSG_ELEMENT_CLICK: onClick(); break;
        default: break;
    }
    callMessageHook(1, msg, wParam, lParam);
    return dispatchEvent(hwnd, msg, wParam, lParam);
}

std::intptr_t LinkLabelElement::paint(int mode) {
    paintFrame(mode, [this](Canvas& canvas) {
        setDrawContext();
        draw(canvas);
    });
    return 0;
}

void LinkLabelElement::draw(Canvas& canvas) {
    const FontSpec font = getFont();
    StateSkin skin;
    skin.initialize();
    this->skin(&skin);
    const float i = float(borderInset_);
    // A 150 by 25 link with an inset of 2 gets a box at (2, 2) of 146 by 21. Fill, caption and
    // frame all work from this box.
    const RectF box{i, i, float(width_) - 2 * i, float(height_) - 2 * i};
    PathPtr outline = newPath();
    if (!outline) return;
    if (skin.isSet() != 0 && cornerRadius_ > 0) {
        addRoundRectPathF(outline.get(), box.x, box.y, box.w, box.h, float(cornerRadius_));
    } else {
        GdipAddPathRectangle(outline.get(), box.x, box.y, box.w, box.h);
    }
    fillPathSolid(canvas, outline.get(), argbFromRgb(ColorRef(static_cast<std::uint32_t>(backColour_)), backAlpha_));
    // 0 stands for no choice made. The replacement is stored, so textRenderingHint() answers 3
    // after the first paint.
    if (textRenderingHint_ == 0) textRenderingHint_ = 3;
    GdipSetTextRenderingHint(canvas.graphics(), static_cast<TextRenderingHint>(textRenderingHint_));
    // Near alignment, centred vertically, no wrapping and trimmed. The format is a raw pointer
    // that both text branches use, so it is deleted after them.
    GpStringFormat* format = newStringFormat(0x1000, 0, 1, true);
    const ColorRef colour = stateColor();
    if (font.glow != 0) {
        GlowTextOptions options = captionGlowOptions(font.face, font.size, font.style, font.glowRadius, 0, format);
        drawTextGdiplus(canvas, caption_, box, colour, ColorRef(static_cast<std::uint32_t>(font.glowColour)), options);
    } else {
        drawPlainText(canvas, caption_, box, font.face, float(font.size), font.style, kUnitWorld, colour, format);
    }
    GdipDeleteStringFormat(format);
    if (skin.isSet() != 0) {
        // The skin covers the full element rather than the inset box, and is drawn over the
        // caption.
        skin.setArea(0, 0, width_, height_);
        skin.drawNormal(canvas);
    } else if (borderInset_ > 0) {
        // The frame is two outlines: the border colour on the box itself and white one unit inside
        // it. For the box of 146 by 21 at (2, 2), the inner one is 144 by 19 at (3, 3).
        strokePath(canvas, outline.get(), argbFromRgb(borderColor_, 150));
        strokeRect(canvas, i + 1, i + 1, box.w - 2, box.h - 2, argbFromRgb(ColorRef(0xFFFFFF), 150));
    }
}

}  // namespace sonivex
