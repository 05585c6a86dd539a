/*
 * Stores a shape's settings when it is created and keeps them for the painting code, which reads
 * them at each draw. A new gradient switches the gradient fill on but repaints only on request,
 * and WM_DESTROY puts the settings to zero.
 */
#include "ui/controls/ShapeElement.h"

#include "platform/win/messages.h"
#include "platform/win/win.h"
#include "ui/core/Records.h"
#include "ui/core/WindowProperties.h"

namespace sonivex {

using namespace platform;

ShapeElement::ShapeElement() {
    initComponentBase();
    initElementBase();
}

ShapeElement::~ShapeElement() { releaseNative(); }

int ShapeElement::create(const ShapeCreateArgs& args) {
    // A second call hands back the existing index and ignores the new arguments.
    if (elementIndex_ > 0) return elementIndex_;
    if (GetProp(args.host, prop::Fc_lbID) < 1) return 0;
    shapeKind_ = args.shapeKind;
    borderColor_ = args.borderColor;
    borderStyle_ = args.borderStyle;
    borderWidth_ = args.borderWidth;
    image_ = args.image;
    imagePlacement_ = args.imagePlacement;
    cornerRadius_ = args.cornerRadius;
    fillColor_ = args.fillColor;
    fillAlpha_ = args.fillAlpha;
    glowColor_ = args.glowColor;
    borderAlpha_ = args.borderAlpha < 1 ? 250 : args.borderAlpha;
    // The glow styles use this as their blur and inset: with style 9, a rounded shape 100 wide is
    // drawn from x = 6 with width 99 - 12 = 87. Zero makes the glow drawing return at once.
    glowBlur_ = borderStyle_ == 8 || borderStyle_ == 9 ? 6 : 0;
    ElementCreateArgs base =
        ElementCreateArgs::at(args.host, args.parentIndex, {args.left, args.top, args.left + args.width, args.top + args.height});
    base.backColour = args.backColor;
    base.backAlpha = args.backAlpha;
    base.skin = args.skin;
    return ElementBase::create(base, CLASS_SHAPE, 0);
}

void ShapeElement::setGradient(const ShapeGradient& gradient, std::optional<int> redrawFlag) {
    gradient_ = gradient;
    gradientOn_ = 1;
    if (redrawFlag && *redrawFlag != 0) redraw();
}

std::string ShapeElement::image(std::optional<std::string> bytes) {
    if (bytes) image_ = *bytes;
    return image_;
}

void ShapeElement::reset() {
    // A border width of 0 also makes draw return before it paints anything.
    shapeKind_ = borderColor_ = borderStyle_ = borderWidth_ = imagePlacement_ = cornerRadius_ = 0;
    fillColor_ = fillAlpha_ = glowColor_ = glowBlur_ = gradientOn_ = borderAlpha_ = 0;
    gradient_ = ShapeGradient{};
    image_.clear();
}

std::optional<LRESULT> ShapeElement::onMessage(Hwnd, UINT msg, WPARAM, LPARAM) {
    if (msg == WM_DESTROY) reset();
    return std::nullopt;
}

}  // namespace sonivex
