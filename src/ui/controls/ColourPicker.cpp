/*
 * Draws a colour swatch with an arrow beside it and turns a mouse release into a modal colour
 * dialog. Creation fixes the border inset and arrow width, and layout derives from them the two
 * rectangles that both hit testing and drawing read, so layout must run before either gives a
 * useful answer. Messages update the hovered part or the colour and then ask for a repaint, which
 * goes through the shared frame code and back into draw. The colour has one store, changed by the
 * setter, the dialog or a reset.
 */
#include "ui/controls/ColourPicker.h"

#include <memory>
#include <random>

#include "platform/gdiplus/gdiplus.h"
#include "platform/shell/dialogs.h"
#include "platform/win/messages.h"
#include "platform/win/win.h"
#include "ui/controls/SpinButton.h"
#include "ui/controls/scroll_gdip.h"
#include "ui/core/Events.h"
#include "ui/core/Records.h"
#include "ui/core/UiLibrary.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/draw/GdiImage.h"

namespace sonivex {

using namespace platform;

namespace {

constexpr int kArrowTint = 16;
constexpr int kTurnClockwise = 1;

bool inside(const Rect& r, int x, int y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

// Each of red, green and blue drawn uniformly from 0 to 255.
void fillWithRandomColours(CustomColours& colours) {
    // Static, so the seed is taken once and later dialogs continue the same sequence.
    static std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<int> distribution(0, 255);
    const auto channel = [&] { return static_cast<std::uint8_t>(distribution(generator)); };
    for (ColorRef& colour : colours) {
        // Separate declarators are evaluated left to right, which keeps the draw order red, green,
        // blue; as arguments of one call the order would be unspecified.
        const std::uint8_t r = channel(), g = channel(), b = channel();
        colour = RGB(r, g, b);
    }
}

}  // namespace

ColorPickerElement::ColorPickerElement() {
    initComponentBase();
    initElementBase();
    customColours_.fill(ColorRef(0xFFFFFF));
}

ColorPickerElement::~ColorPickerElement() { releaseNative(); }

int ColorPickerElement::create(const ColourPickerCreateArgs& args) {
    // A second call changes nothing and returns the existing index.
    if (isCreated() != 0) return elementIndex_;
    openOnClick_ = 1;
    dialogPosition_ = args.dialogPosition;
    arrowWidth_ = 16;
    const bool skinned = args.skin != nullptr && args.skin->isSet() != 0;
    // The inset must be known before the base is created, because it is also passed on as the clip
    // inset. A set skin overrides the border flag; without one, any nonzero flag gives 2.
    borderInset_ = skinned ? args.skin->borderWidth() : (args.border != 0 ? 2 : 0);
    borderColor_ = args.borderColor;
    color_ = args.colour;
    ElementCreateArgs base =
        ElementCreateArgs::at(args.host, args.parentIndex, {args.left, args.top, args.left + args.width, args.top + args.height});
    base.backColour = static_cast<std::int32_t>(args.backColor.value);
    base.backAlpha = args.backAlpha;
    base.skin = args.skin;
    base.clipInset = borderInset_;
    base.clipCorner = skinned ? args.skin->cornerRadius() : 0;
    const int index = ElementBase::create(base, CLASS_COLOR_PICKER, 1, FirstPaint::AfterLayout);
    if (index == 0) {
        // Not a library host: lay out from the asked size, as a created element would.
        width_ = args.width;
        height_ = args.height;
    }
    layout();
    paintFirstFrame();
    return index;
}

// Splits the width from the right: inset, 1 pixel, arrow, 2 pixels, then the swatch. At 80 x 25
// with inset 2 and arrow width 16 the swatch is {3, 3, 59, 22} and the arrow {61, 3, 77, 22}; x =
// 60 lies in neither, so hitTest gives -1 there.
void ColorPickerElement::layout() {
    const int i = borderInset_, w = width_, h = height_;
    swatchRect_ = {i + 1, i + 1, w - i - 1 - arrowWidth_ - 2, h - i - 1};
    const int arrowLeft = w - i - 1 - arrowWidth_;
    arrowRect_ = {arrowLeft, swatchRect_.top, arrowLeft + arrowWidth_, swatchRect_.bottom};
}

int ColorPickerElement::hitTest(int x, int y) const {
    if (inside(arrowRect_, x, y)) return 1;
    if (inside(swatchRect_, x, y)) return 0;
    return -1;
}

std::int32_t ColorPickerElement::color(std::optional<std::int32_t> value) {
    // The optional separates "no argument" from 0, so black can be set like any other colour.
    if (value) {
        color_ = *value;
        paint(9);
    }
    return color_;
}

int ColorPickerElement::openOnClick(std::optional<int> value) {
    if (value) openOnClick_ = *value;
    return openOnClick_;
}

std::optional<std::int32_t> ColorPickerElement::chooseColor() {
    ColourRequest request;
    request.owner = hwnd_;
    // The dialog gets only the low 24 bits; color_ itself may hold more, as the setter stores its
    // value unmasked.
    request.initial = ColorRef(static_cast<std::uint32_t>(color_) & 0xFFFFFF);
    fillWithRandomColours(customColours_);
    request.customColours = std::make_shared<CustomColours>(customColours_);
    const std::optional<ColorRef> chosen = ChooseColor(request);
    // Copied back before the result is looked at, so edits to the custom colours survive a cancel
    // too.
    customColours_ = *request.customColours;
    if (!chosen) {
        if (cancelledHandler_ != 0) callRoutine(cancelledHandler_, {hwnd_.raw()});
        return std::nullopt;
    }
    // Stored and painted before the handler runs, so a handler that asks for the colour already
    // gets the new one.
    color_ = static_cast<std::int32_t>(chosen->value);
    paint(9);
    if (colorChosenHandler_ != 0) callRoutine(colorChosenHandler_, {hwnd_.raw(), elementIndex_, color_});
    return color_;
}

std::int32_t ColorPickerElement::pickColor() {
    chooseColor();
    return color_;
}

void ColorPickerElement::reset() {
    color_ = borderInset_ = arrowWidth_ = hoverPart_ = 0;
    borderColor_ = ColorRef(0);
    colorChosenHandler_ = 0;
}

// No filter step: the picker's messages go straight to its own handling.
LRESULT ColorPickerElement::handleMessage(Hwnd hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    callMessageHook(0, msg, wParam, lParam);
    switch (msg) {
        case WM_DESTROY: reset(); break;
        case WM_SIZE: layout(); break;
        case WM_MOUSEMOVE: {
            // The mouse position arrives relative to the host, so the element's origin is
            // subtracted first. Repainting only when the part changes keeps moves within one part
            // free of drawing.
            const int part = hitTest(GET_X_LPARAM(lParam) - hostLeft_, GET_Y_LPARAM(lParam) - hostTop_);
            if (part != hoverPart_) {
                hoverPart_ = part;
                paint(9);
            }
            break;
        }
        case WM_MOUSELEAVE:
            // Only the arrow has a hover look, so leaving from the swatch or the gap needs no
            // repaint.
            if (hoverPart_ == 1) {
                hoverPart_ = 0;
                paint(9);
            }
            break;
        case WM_LBUTTONUP:
            // Only the exact value 1 opens the dialog, wherever in the element the button is
            // released. The call returns after the dialog has closed, so the second hook and the
            // event dispatch for this click come after the choice.
            if (openOnClick_ == 1) chooseColor();
            break;
        default: break;
    }
    callMessageHook(1, msg, wParam, lParam);
    return dispatchEvent(hwnd, msg, wParam, lParam);
}

std::intptr_t ColorPickerElement::paint(int mode) {
    paintFrame(mode, [this](Canvas& canvas) {
        setDrawContext();
        draw(canvas);
    });
    return 0;
}

void ColorPickerElement::draw(Canvas& canvas) {
    const int w = width_, h = height_, i = borderInset_;
    StateSkin skin;
    skin.initialize();
    // The local variable hides the member function of the same name, hence the explicit this.
    this->skin(&skin);
    const bool skinned = skin.isSet() != 0;
    if (skinned) {
        // With a skin, the background is held to a rounded area inside the border so that it does
        // not show beyond the corners. If the path cannot be made, the fill simply covers the
        // whole rectangle.
        PathPtr clip = newPath();
        if (clip) {
            addRoundRectPathF(clip.get(), float(i), float(i), float(w - 2 * i), float(h - 2 * i),
                              float(skin.cornerRadius()));
            GdipSetClipPath(canvas.graphics(), clip.get(), CombineMode::Replace);
        }
    }
    fillRectSolid(canvas, 0, 0, float(w), float(h),
                  argbFromRgb(ColorRef(static_cast<std::uint32_t>(backColour_)), backAlpha_));
    // The clip has to go before the skin is drawn, since the skin covers the full element, border
    // included.
    GdipResetClip(canvas.graphics());
    if (skinned) {
        skin.setArea(0, 0, w, h);
        if (disabled_ != 0) {
            skin.drawDisabled(canvas);
        } else if (hasFocus() != 0) {
            skin.drawPressed(canvas);
        } else {
            skin.drawNormal(canvas);
        }
    } else if (i > 0) {
        // Two nested outlines fill the inset of 2: at width 80 the outer one spans x from 0 to 79
        // and the inner one from 1 to 78.
        strokeRect(canvas, 0, 0, float(w - 1), float(h - 1), argbFromRgb(borderColor_, 120));
        strokeRect(canvas, 1, 1, float(w - 3), float(h - 3), argbFromRgb(ColorRef(0xFFFFFF), 100));
    }
    const Rect& s = swatchRect_;
    // The width equals that of swatchRect_: with the arrow at 61 and the swatch at 3 it is 61 - 3
    // - 2 = 56.
    fillRectSolid(canvas, float(s.left), float(s.top), float(arrowRect_.left - s.left - 2), float(s.bottom - s.top),
                  argbFromRgb(ColorRef(static_cast<std::uint32_t>(color_)), 255));
    GdiImage arrow;
    // The right-pointing glyph is turned clockwise to point down; when it cannot be loaded the
    // picker is drawn without an arrow.
    if (loadTurnedGlyph(arrow, uiLibrary().images.arrowRight, kTurnClockwise)) {
        const Rect& a = arrowRect_;
        drawImageCentredWithMatrix(canvas, arrow.handle(), float(a.left), float(a.top), float(a.width()),
                                   float(a.height()), hoverPart_ == 1, kArrowTint);
    }
}

}  // namespace sonivex
