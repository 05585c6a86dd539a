/*
 * Lets the left button drag an element and paints its image or fill with a text on top. A press
 * makes the element the host's cursor element, and that mark, kept in the host's record and not
 * here, is what lets later mouse moves and the release act on it. Each move goes through dragStep,
 * which works out the new corner, may drop the step, asks the moving handler and then calls move.
 * The release clears the grab and the mark before the moved handler is told the final position.
 * Property changes through setProperties do not repaint by themselves.
 */
#include "ui/controls/MovableText.h"

#include "platform/gdiplus/gdiplus.h"
#include "platform/win/messages.h"
#include "platform/win/win.h"
#include "ui/controls/scroll_gdip.h"
#include "ui/core/Events.h"
#include "ui/core/HostEvents.h"
#include "ui/core/HostTable.h"
#include "ui/core/Records.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/draw/GdiImage.h"
#include "ui/draw/GlowText.h"
#include "ui/draw/ImageEncoding.h"
#include "ui/draw/TextMeasure.h"

namespace sonivex {

using namespace platform;

namespace {

// Standard cursors: north-south, west-east and four-way sizing.
int cursorOfMode(int mode, int current) {
    switch (mode) {
        case MOVE_VERTICAL: return 7;
        case MOVE_HORIZONTAL: return 9;
        case MOVE_FREE: return 5;
        // An unknown mode keeps the cursor already in use.
        default: return current;
    }
}

}  // namespace

MovableTextElement::MovableTextElement() {
    initComponentBase();
    initElementBase();
}

MovableTextElement::~MovableTextElement() { releaseNative(); }

int MovableTextElement::create(const MovableTextCreateArgs& args) {
    MovableTextProperties values = args.properties;
    // The member is set to 0 just below, so without this an omitted value would leave the element
    // fixed.
    if (!values.movable) values.movable = 1;
    backgroundImage_.clear();
    // Clearing comes before setProperties, which skips omitted fields; values of an earlier use
    // would otherwise stay in place.
    movable_ = moveMode_ = moveMargin_ = moveOffsetX_ = moveOffsetY_ = 0;
    fillColor_ = ColorRef(0);
    fillAlpha_ = 0;
    // An empty text counts as not given, which also discards the font, rectangle and colour that
    // came with it.
    if (values.text && values.text->empty()) values.text.reset();
    if (!values.text) {
        // Without a text the font, rectangle and colour arguments are ignored.
        values.textRect.reset();
        values.fontFace.reset();
        values.fontSize.reset();
        values.textColor.reset();
        values.textAlpha.reset();
    }
    setProperties(values);
    hostWindow_ = args.host;
    // setProperties picks a cursor just when a mode is given. With the mode omitted, moveMode_ is
    // 0 and this line yields the vertical cursor, 7.
    moveCursor_ = cursorOfMode(moveMode_, moveCursor_);
    ElementCreateArgs base =
        ElementCreateArgs::at(args.host, args.parentIndex, {args.left, args.top, args.left + args.width, args.top + args.height});
    base.backColour = static_cast<std::int32_t>(fillColor_.value);
    base.backAlpha = fillAlpha_;
    base.disabled = args.disabled;
    base.skin = args.skin;
    base.clipInset = args.borderInset;
    base.clipCorner = args.cornerRadius;
    return createTimed(base, CLASS_MOVABLE_TEXT, 0);
}

// Changes the fields that are given and leaves the rest alone. Here an empty text clears the
// stored one, unlike in create. The caller has to repaint to show a new look, while movement
// values count from the next drag step.
void MovableTextElement::setProperties(const MovableTextProperties& v) {
    if (v.image) backgroundImage_ = *v.image;
    if (v.backColor) fillColor_ = *v.backColor;
    if (v.backAlpha) fillAlpha_ = *v.backAlpha;
    if (v.text) text_ = v.text->empty() ? std::u16string() : textToWide(*v.text);
    if (v.textRect) textRect_ = *v.textRect;
    if (v.fontFace) fontFace_ = *v.fontFace;
    if (v.fontSize) fontSize_ = *v.fontSize;
    if (v.textColor) textColor_ = *v.textColor;
    if (v.textAlpha) textAlpha_ = *v.textAlpha;
    if (v.movable) movable_ = *v.movable;
    if (v.moveMode) {
        moveMode_ = *v.moveMode;
        // Mode and cursor change together, so the cursor shown next fits the new direction.
        moveCursor_ = cursorOfMode(moveMode_, moveCursor_);
    }
    if (v.margin) moveMargin_ = *v.margin;
    if (v.offsetX) moveOffsetX_ = *v.offsetX;
    if (v.offsetY) moveOffsetY_ = *v.offsetY;
}

std::intptr_t MovableTextElement::raiseMoving(int left, int top) {
    // 0 means the step may go ahead, so a missing handler vetoes nothing; any other answer from a
    // handler stops the step.
    if (movingHandler_ == 0) return 0;
    return callRoutine(movingHandler_, {hwnd_.raw(), elementIndex_, left, top});
}

bool MovableTextElement::holdsCursor() const {
    const HostRecord* host = hostTable().recordOfWindow(hostWindow_);
    // The index test matters because a cursorElement of 0 means no element holds it; an element
    // not yet created also has index 0 and would otherwise match.
    return host != nullptr && elementIndex_ > 0 && host->cursorElement == elementIndex_;
}

Rect MovableTextElement::boundsArea() const {
    if (parentIndex_ != 0) {
        const HostRecord* host = hostTable().recordOfWindow(hostWindow_);
        const ElementRecord* parent = host != nullptr ? host->element(parentIndex_) : nullptr;
        // The area starts at (0, 0), as dragStep uses its width and height alone. A parent that
        // cannot be found gives an empty area.
        return parent != nullptr ? Rect{0, 0, parent->rect.width(), parent->rect.height()} : Rect{};
    }
    Rect client{};
    GetClientRect(hostWindow_, &client);
    return client;
}

void MovableTextElement::dragStep(Point pointer) {
    // The first step after a press records where the pointer sits inside the element, so the
    // element does not jump its corner to the pointer. With the element at left 40 and the pointer
    // at 55, grabX_ is 15; a pointer at 75 then gives x = 60.
    if (!grabbed_) {
        grabX_ = pointer.x - left();
        grabY_ = pointer.y - top();
        grabbed_ = true;
    }
    const int x = pointer.x - grabX_, y = pointer.y - grabY_;
    if (moveMargin_ != 0 && (moveMode_ == MOVE_HORIZONTAL || moveMode_ == MOVE_FREE)) {
        const Rect area = boundsArea();
        // With an area 300 wide, a margin of 10 and an element 100 wide, x may run from 1 to 209,
        // since x + 100 must stay below 310. A step that fails on either axis is dropped whole,
        // not cut back to the edge. A margin of 0 turns the check off.
        const bool inside = x > 0 && y > 0 && x + width_ < area.width() + moveMargin_ &&
                            y + height_ < area.height() + moveMargin_;
        if (!inside) return;
    }
    const int newLeft = x + moveOffsetX_, newTop = y + moveOffsetY_;
    switch (moveMode_) {
        case MOVE_FREE:
            if (raiseMoving(newLeft, newTop) == 0) move(newLeft, newTop, {}, {}, 1);
            break;
        case MOVE_VERTICAL:
            // In the one-axis modes the handler gets 0 for the axis that does not move, which is
            // not a position. move gets an empty value there instead, so the two calls must not be
            // made to share arguments.
            if (raiseMoving(0, newTop) == 0) move({}, newTop, {}, {}, 1);
            break;
        case MOVE_HORIZONTAL:
            if (raiseMoving(newLeft, 0) == 0) move(newLeft, {}, {}, {}, 1);
            break;
        default: break;
    }
}

void MovableTextElement::showMoveCursor() { setCursorFromFile(moveCursor_); }

void MovableTextElement::onRelease() {
    // Without this the next drag would reuse the old offset and the element would jump on its
    // first step.
    grabX_ = grabY_ = 0;
    grabbed_ = false;
    showMoveCursor();
    clearCursorElement(hostWindow_);
    // The handler runs after the drag state is cleared, and left() and top() are read now, so it
    // receives where the element really ended, including after vetoed or dropped steps.
    if (movedHandler_ != 0) callRoutine(movedHandler_, {hwnd_.raw(), elementIndex_, left(), top()});
    redraw();
}

// No filter step. The pointer of a move is the message's point: the pointer position in
// the host's client area.
LRESULT MovableTextElement::handleMessage(Hwnd hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    callMessageHook(0, msg, wParam, lParam);
    switch (msg) {
        case WM_LBUTTONDOWN: setCursorElement(hostWindow_, elementIndex_); break;
        case WM_MOUSEMOVE:
            // The macros read the coordinates as signed, so a pointer dragged left of or above the
            // client area gives negative values rather than huge ones.
            if (holdsCursor() && movable_ != 0) dragStep({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            break;
        case WM_LBUTTONUP:
            // A release is ignored unless this element holds the mark, so a button pressed
            // elsewhere and let go here does not call the moved handler.
            if (holdsCursor()) onRelease();
            break;
        case WM_MOUSEHOVER: showMoveCursor(); break;
        case WM_MOUSELEAVE: {
            const HostRecord* host = hostTable().recordOfWindow(hostWindow_);
            // While an element holds the mark, leaving changes no cursor here, so a drag that
            // outruns the element keeps its own.
            if (host != nullptr && host->cursorElement == 0) showMoveCursor();
            break;
        }
        default: break;
    }
    callMessageHook(1, msg, wParam, lParam);
    return dispatchEvent(hwnd, msg, wParam, lParam);
}

std::intptr_t MovableTextElement::paint(int mode) {
    // No snapshot answer: the cached bitmap is not this element's business.
    const std::string kept = cachedBitmap_;
    cachedBitmap_.clear();
    paintFrame(mode == 9 ? 9 : 0, [this](Canvas& canvas) { drawContent(canvas); });
    cachedBitmap_ = kept;
    return 0;
}

void MovableTextElement::drawContent(Canvas& canvas) {
    setDrawContext();
    const float w = float(width_), h = float(height_);
    GdiImage image;
    // An image that loads is stretched over the whole element and the fill is not drawn. The fill
    // belongs to an element without image bytes; bytes that do not load give neither.
    if (!backgroundImage_.empty() && image.loadFromBytes(backgroundImage_) == 0 && image.handle() != nullptr) {
        canvas.drawImageScaled(image.handle(), 0, 0, w, h);
    } else if (backgroundImage_.empty()) {
        GdipSetSmoothingMode(canvas.graphics(), SmoothingMode::AntiAlias);
        fillRectSolid(canvas, 0, 0, w, h, argbFromRgb(fillColor_, fillAlpha_));
    }
    if (text_.empty()) return;
    GpStringFormat* own = nullptr;  // a new format of the generic default's settings
    GdipStringFormatGetGenericDefault(&own);
    // The brush, the font and the format are raw GDI+ objects owned by this call. Creation can
    // fail, so the text needs both font and brush, and each pointer is tested before it is
    // deleted.
    GpBrush* brush = newSolidBrush(textColor_, textAlpha_);
    // The size is in pixels, so the text does not grow with the screen's DPI by itself.
    GpFont* font = createGdipFont(fontFace_, float(fontSize_), 0, kUnitPixel);
    GdipSetTextRenderingHint(canvas.graphics(), TextRenderingHint::AntiAlias);
    if (font != nullptr && brush != nullptr) canvas.drawStringW(text_, font, brush, textRect_, own);
    if (own != nullptr) GdipDeleteStringFormat(own);
    if (brush != nullptr) GdipDeleteBrush(brush);
    if (font != nullptr) GdipDeleteFont(font);
}

}  // namespace sonivex
