/*
 * Turns mouse messages into repeated -1 or +1 calls to an owner's step routine, and draws the two
 * halves that are pressed. layout() computes the half rectangles that both hit testing and drawing
 * read, so it has to run before the first paint and after a size change. Mouse moves record the
 * half under the pointer, and step() takes its direction from that record. A press takes the
 * element capture and starts a timer; release, mouse leave, lost capture and reset all end the
 * repeat through stopRepeat().
 */
#include "ui/controls/SpinButton.h"

#include <cmath>

#include "platform/gdiplus/gdiplus.h"
#include "platform/win/messages.h"
#include "ui/controls/scroll_gdip.h"
#include "ui/core/ElementCursor.h"
#include "ui/core/Events.h"
#include "ui/core/Records.h"
#include "ui/core/UiLibrary.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/ColorMatrix.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/draw/GdiImage.h"

namespace sonivex {

using namespace platform;

namespace {

// Also the wait before the first repeat, as the step at the press itself is made directly.
constexpr int kRepeatMs = 200;
constexpr ColorRef kDefaultBoxColour(0xFF8800);
// Picks the branch of drawImageCentredWithMatrix that adds a pixel's alpha to its red.
constexpr int kTintMode = 16;

int trunc(double v) { return static_cast<int>(std::trunc(v)); }
// Halves away from zero.
double round(double v) { return std::round(v); }

bool inside(const Rect& r, int x, int y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

// The glyph of a half: which built-in image, turned how, for [vertical][second half][flat].
struct Glyph {
    bool arrowRight;
    int turn;
};
constexpr Glyph kGlyphs[2][2][2] = {
    {{{false, 1}, {false, 2}}, {{false, 3}, {false, 0}}},  // horizontal: left, right halves
    {{{false, 2}, {true, 3}}, {{false, 0}, {true, 1}}},    // vertical: upper, lower halves
};

// Where the turned glyph (w x h) goes in the half (l, t, r, b).
Point glyphPlace(bool vertical, bool second, bool flat, const Rect& half, int w, int h) {
    // The first half starts at 0 on both axes, so its formulas leave out l and t. Flat arrows sit
    // one pixel from the inner edge of their half, boxed ones near its middle: a 7-pixel glyph in
    // a right half from 30 to 60 goes to 30 + round(11.5) = 42.
    const double l = half.left, t = half.top, r = half.right, b = half.bottom;
    if (vertical) {
        const int x = second ? trunc(round((r - l - w) / 2) - 1) : trunc(round((r - w) / 2) - 1);
        if (!second) return {x, flat ? trunc(b - h - 1) : trunc(round((b - h) / 2) - 1)};
        return {x, flat ? trunc(t + 1) : trunc(t + round((b - t - h) / 2))};
    }
    const int y = trunc(round((b - h) / 2));
    if (!second) return {flat ? trunc(r - w - 1) : trunc(round((r - w) / 2)), y};
    return {flat ? trunc(l + 1) : trunc(l + round((r - l - w) / 2)), y};
}

}  // namespace

SpinButtonElement::SpinButtonElement() {
    initComponentBase();
    initElementBase();
}

SpinButtonElement::~SpinButtonElement() {
    // The timer is stopped first, so that no tick is left running for an element whose native
    // parts are gone.
    stopRepeat();
    releaseNative();
}

int SpinButtonElement::create(const SpinButtonCreateArgs& args) {
    vertical_ = args.vertical;
    boxColor_ = args.boxColor.value_or(kDefaultBoxColour);
    // A gap set before create() is overwritten here.
    gap_ = 2;
    ElementCreateArgs base;
    base.host = args.host;
    base.parentIndex = args.parentIndex;
    base.left = args.left;
    base.top = args.top;
    base.width = args.width;
    base.height = args.height;
    base.backColour = -1;
    base.backAlpha = 0;
    base.visible = args.visible.value_or(1);
    // The first paint is held back until layout() has run, because drawing reads the half
    // rectangles.
    const int index = ElementBase::create(base, CLASS_SPIN_BUTTON, 0, FirstPaint::AfterLayout);
    layout();
    paintFirstFrame();
    return index;
}

// A value of 1 selects the flat look and any other the boxed one. Setting repaints even when the
// value is unchanged.
int SpinButtonElement::style(std::optional<int> value) {
    if (value) {
        style_ = *value;
        paint(9);
    }
    return style_;
}

int SpinButtonElement::gap(std::optional<int> value) {
    // Storing the gap moves nothing by itself; the halves follow at the next layout().
    if (value) gap_ = *value;
    return gap_;
}

void SpinButtonElement::layout() {
    const double w = width_, h = height_;
    const double g = gap_ / 2.0;
    if (vertical_ != 0) {
        firstHalf_ = {0, 0, width_, trunc(h / 2 - 1)};
        // The second half is placed from the first half's provisional edge, so this must come
        // before that edge is pulled back. A height of 60 with a gap of 2 gives 29, then secondTop
        // = 30 and a final bottom of 28.
        const int secondTop = trunc(firstHalf_.bottom + g);
        firstHalf_.bottom = trunc(h / 2 - 1 - g);
        secondHalf_ = {0, secondTop, width_, height_};
        // A fixed size overrides the gap and anchors the halves to the outer edges: height 40 and
        // size 15 give 0 to 15 and 25 to 40. It applies to the vertical layout alone.
        if (fixedHalfSize_ != 0) {
            secondHalf_.top = secondHalf_.bottom - fixedHalfSize_;
            firstHalf_.bottom = firstHalf_.top + fixedHalfSize_;
        }
        return;
    }
    firstHalf_ = {0, 0, trunc(w / 2 - 1), height_};
    const int secondLeft = trunc(firstHalf_.right + g);
    firstHalf_.right = trunc(w / 2 - 1 - g);
    secondHalf_ = {secondLeft, 0, width_, height_};
}

int SpinButtonElement::hitTest(int x, int y) const {
    // The halves are in the element's own coordinates; the point comes from the host.
    const int localX = x - hostLeft_, localY = y - hostTop_;
    // The first half is tested first, so it wins a point that lies in both.
    if (inside(firstHalf_, localX, localY)) return 1;
    if (inside(secondHalf_, localX, localY)) return 2;
    return 0;
}

void SpinButtonElement::reset() {
    stopRepeat();
    vertical_ = 0;
    stepHandler_ = 0;
    hovered_ = pressed_ = hoverPart_ = 0;
    boxColor_ = ColorRef();
}

void SpinButtonElement::step() {
    // The direction comes from the half now under the pointer, not from where the press began.
    // Dragging to the other half reverses the stepping, and a hoverPart_ of 0 pauses it while the
    // timer runs on.
    if (stepHandler_ != 0 && hoverPart_ > 0) {
        callRoutine(stepHandler_, {hwnd_.raw(), elementIndex_, hoverPart_ == 1 ? -1 : 1});
    }
}

void SpinButtonElement::stopRepeat() {
    if (timerId_ != 0) stopTimer(timerId_);
    // Clearing the id makes a second call harmless and lets onTimer recognise a late tick as
    // stale.
    timerId_ = 0;
}

// No filter step: the spin button's messages go straight to its own handling.
LRESULT SpinButtonElement::handleMessage(Hwnd hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    callMessageHook(0, msg, wParam, lParam);
    switch (msg) {
        case WM_DESTROY: reset(); break;
        case WM_SIZE: layout(); break;
        case WM_MOUSEMOVE: {
            const int part = hitTest(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            // Repainting on a change of half spares a paint for each mouse move.
            if (part != hoverPart_) {
                hoverPart_ = part;
                paint(9);
            }
            break;
        }
        case WM_LBUTTONDOWN:
            pressed_ = 1;
            paint(9);
            stopRepeat();  // a press whose release never came leaves no timer behind
            // The capture is taken before the timer starts, since a tick without it ends the
            // press. step() runs last, so if the owner's routine causes the capture to be lost,
            // timerId_ is already set and the press can be abandoned.
            takeElementCapture(hwnd_, elementIndex_);
            timerId_ = startTimer(kRepeatMs);
            step();
            break;
        case WM_LBUTTONUP:
            pressed_ = 0;
            paint(9);
            stopRepeat();
            releaseElementCapture(hwnd_, elementIndex_);
            break;
        case WM_CAPTURECHANGED:
            // A nonzero timerId_ marks a press in progress. Button-up stops the timer before
            // releasing the capture, so a capture change caused by that release is ignored here.
            if (timerId_ != 0 && !holdsElementCapture(hwnd_, elementIndex_)) abandonPress();
            break;
        case WM_MOUSEHOVER:
            hovered_ = 1;
            paint(9);
            break;
        case WM_MOUSELEAVE:
            hovered_ = hoverPart_ = pressed_ = 0;
            stopRepeat();
            releaseElementCapture(hwnd_, elementIndex_);
            paint(9);
            break;
        default: break;
    }
    callMessageHook(1, msg, wParam, lParam);
    return dispatchEvent(hwnd, msg, wParam, lParam);
}

std::intptr_t SpinButtonElement::onTimer(Hwnd, UINT, std::intptr_t id, DWORD) {
    // A tick from a timer other than the current one stops that timer and makes no step.
    if (id != timerId_) {
        stopTimer(id);
        return 0;
    }
    // A press whose capture went to another window or element never sees its button-up:
    // it would otherwise step for ever.
    if (!holdsElementCapture(hwnd_, elementIndex_)) {
        abandonPress();
        return 0;
    }
    step();
    return 0;
}

void SpinButtonElement::abandonPress() {
    // Stopping the timer before the release keeps a resulting WM_CAPTURECHANGED from entering this
    // method again.
    stopRepeat();
    pressed_ = 0;
    releaseElementCapture(hwnd_, elementIndex_);
    paint(9);
}

std::intptr_t SpinButtonElement::paint(int mode) {
    draw(mode);
    return 0;
}

void SpinButtonElement::draw(int mode) {
    paintFrame(mode, [this](Canvas& canvas) {
        setDrawContext();
        drawHalf(canvas, 1);
        drawHalf(canvas, 2);
    });
}

void SpinButtonElement::drawHalf(Canvas& canvas, int half) {
    const Rect& r = half == 1 ? firstHalf_ : secondHalf_;
    const bool flat = style_ == 1;
    const bool vertical = vertical_ != 0;
    const bool over = hoverPart_ == half;
    if (!flat) {
        const float l = float(r.left), t = float(r.top), w = float(r.width()), h = float(r.height());
        fillRectSolid(canvas, l, t, w, h, argbFromRgb(ColorRef(0xFFFFFF), 180));
        // Pressed is tested before hovered. The shading runs from alpha 100 to 180 at rest, 50 to
        // 100 under the mouse and 180 to 100 when pressed, which reverses the gradient.
        const int startAlpha = pressed_ != 0 && over ? 180 : hovered_ != 0 && over ? 50 : 100;
        const int endAlpha = pressed_ != 0 && over ? 100 : hovered_ != 0 && over ? 100 : 180;
        const PointF to = vertical ? PointF{l, float(r.bottom)} : PointF{float(r.right), t};
        fillRectGradient(canvas, l, t, w, h, {l, t}, to, argbFromRgb(boxColor_, startAlpha),
                         argbFromRgb(boxColor_, endAlpha));
        strokeRect(canvas, l, t, w - 1, h - 1, argbFromRgb(ColorRef(0), 80));
    }
    const Glyph glyph = kGlyphs[vertical ? 1 : 0][half == 2 ? 1 : 0][flat ? 1 : 0];
    const BuiltinImages& images = uiLibrary().images;
    GdiImage image;
    // If the glyph cannot be loaded, a boxed half keeps its box without an arrow and a flat half
    // stays empty.
    if (!loadTurnedGlyph(image, glyph.arrowRight ? images.arrowRight : images.arrowDown, glyph.turn)) return;
    const Point at = glyphPlace(vertical, half == 2, flat, r, image.width(), image.height());
    if (flat) {
        drawImageCentredWithMatrix(canvas, image.handle(), float(at.x), float(at.y), float(image.width()),
                                   float(image.height()), hovered_ != 0 && over, kTintMode);
    } else {
        canvas.drawImageScaled(image.handle(), float(at.x), float(at.y));
    }
}

void drawImageCentredWithMatrix(Canvas& canvas, GpImage* image, float x, float y, float width, float height,
                                bool highlighted, std::optional<int> mode) {
    if (image == nullptr) return;
    const float iw = float(image->width()), ih = float(image->height());
    // An 8-pixel image in a 20-pixel box at x = 5 lands at 5 + 10 - 4 = 11. An image larger than
    // the box hangs over it evenly, as nothing is scaled to fit.
    const float left = x + width / 2 - iw / 2, top = y + height / 2 - ih / 2;
    if (!highlighted) {
        canvas.drawImageScaled(image, left, top);
        return;
    }
    // Row 3 is what a pixel's alpha adds to each colour component.
    ColorMatrix matrix;
    if (!mode) {
        matrix.setEntry15(0.8f);
    } else if (*mode == 16) {
        // An opaque pixel has 1 added to its red, which saturates it, while a fully transparent
        // pixel gains nothing.
        matrix.setEntry15(1);
    } else if (*mode == 17) {
        matrix.setEntry16(1);
    } else if (*mode == 18) {
        matrix.setEntry17(1);
    } else {
        matrix.setEntry15(1);
        matrix.setEntry16(0.3f);
        matrix.setEntry17(0.5f);
    }
    GpImageAttributes* attributes = nullptr;
    GdipCreateImageAttributes(&attributes);
    // Without attributes the highlighted image is not drawn at all, not even untinted.
    if (attributes == nullptr) return;
    applyColorMatrix(attributes, matrix);
    canvas.drawImageRects(image, left, top, iw, ih, 0, 0, iw, ih, kUnitPixel, attributes);
    // The attributes belong to this routine and are freed once the draw call has used them.
    GdipDisposeImageAttributes(attributes);
}

}  // namespace sonivex
