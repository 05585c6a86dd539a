/*
 * Draws a button as a styled text face, an image face or one picture per state, and fades between
 * its normal and hover looks. faceArgs collects all that a look is drawn from; paint draws it into
 * the element's buffer, transitionFace into a separate DC that fadeIn animates. One normal and one
 * hover face are kept in keptFaces_. A paint of the normal face starts a short timer that
 * refreshes them, and a later hover or leave copies the kept face when its arguments still match,
 * instead of drawing it again. The create methods set mode and tooltip text before createElement,
 * which reads the text.
 */
#include "ui/controls/ButtonElement.h"

#include "platform/gdiplus/gdiplus.h"
#include "platform/win/win.h"
#include "ui/controls/ElementPaintTarget.h"
#include "ui/core/Events.h"
#include "ui/core/WindowProperties.h"
#include "ui/core/HostTable.h"
#include "ui/core/WindowUtils.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/DrawHook.h"
#include "ui/draw/ConstructionTrace.h"
#include "ui/draw/GdiImage.h"
#include "ui/window/HostComposition.h"
#include "ui/window/HostWindow.h"
#include "ui/window/PresentElement.h"

namespace sonivex {

using namespace platform;

namespace {

constexpr int kDefaultWidth = 60;
constexpr int kDefaultHeight = 25;
constexpr int kDefaultCornerRadius = 3;
constexpr std::int32_t kTextButtonBackColour = 0xFFFFFF;
// The colour 0xECECEC in the alpha slot, as text buttons have always been made; the face
// covers the button, so nothing draws the back colour.
constexpr std::int32_t kTextButtonBackAlpha = 15527148;
constexpr std::int32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kDisabledTextColour = 0x808080;
constexpr int kTextHintAntiAliasGridFit = 3;
constexpr int kTextButtonFadeCorner = 5;
// Any other paint mode draws the normal face; with mode 0 the result is not presented.
constexpr int kPaintHover = 1, kPaintPressed = 3;
// The shortest timer: it fires once the message loop has nothing else to do.
constexpr int kKeptFaceDelayMs = 10;
constexpr WPARAM kSpaceKey = 0x20;

ColorRef colourOf(std::int32_t value) { return ColorRef(static_cast<std::uint32_t>(value)); }

}  // namespace

ButtonElement::ButtonElement() {
    initComponentBase();
    initElementBase();
    initButtonElement();
}

ButtonElement::~ButtonElement() {
    // The timer goes first, so no tick can draw new faces after the kept ones, whose DCs this
    // object owns, are deleted.
    stopKeptFaceTimer();
    dropKeptFaces();
}

// Changes nothing an operation reads; construction order is traced for tests.
void ButtonElement::initButtonElement() { traceConstruction("initButtonElement", this); }

// ---- Creation ---------------------------------------------------------------------------

std::optional<int> ButtonElement::refuseCreate(Hwnd hostWindow) {
    // An empty result lets creation go on. A button that already has an index returns that index
    // unchanged, and a window without a positive Fc_lbID property gives 0.
    if (getIndex() > 0) return getIndex();
    if (GetProp(hostWindow, prop::Fc_lbID) <= 0) return 0;
    return std::nullopt;
}

// The common end of the three create methods. Width and height come apart from the place because
// each caller works out its own defaults.
int ButtonElement::createElement(Hwnd hostWindow, const ButtonPlace& place, const std::string& caption,
                                 const StateSkin* skin, std::optional<std::int32_t> backColour, int backAlpha,
                                 int classCode, int width, int height) {
    setHwnd(hostWindow);
    ElementCreateArgs base;
    base.host = hostWindow;
    base.parentIndex = place.parentIndex;
    base.left = place.left;
    base.top = place.top;
    base.width = width;
    base.height = height;
    base.caption = caption;
    base.skin = skin;
    base.backColour = backColour;
    base.backAlpha = backAlpha;
    const int index = ElementBase::create(base, classCode, 1);
    // The element index serves as the tool's id, so the tooltip can only be attached once creation
    // has given a positive one.
    if (index > 0 && !tooltipText_.empty()) attachTooltip();
    return index;
}

int ButtonElement::createTextButton(Hwnd hostWindow, const TextButtonArgs& args) {
    if (const std::optional<int> early = refuseCreate(hostWindow)) return *early;
    mode_ = static_cast<int>(FaceKind::FACE_STYLED);
    framed_ = 1;
    tooltipText_ = args.tooltipText;
    // A style whose first three fields are all zero counts as none.
    const bool usable = args.style && (args.style->normal.fillColor != 0 || args.style->normal.fillAlpha != 0 ||
                                       args.style->normal.overlayColor != 0);
    if (usable) {
        style_ = *args.style;
        // A radius in the given style wins over the argument: style 6 with argument 8 stays 6,
        // style 0 with argument 8 becomes 8, and 0 for both becomes 3. With the default style
        // below, a nonzero argument wins instead.
        if (style_.cornerRadius == 0) {
            style_.cornerRadius = args.cornerRadius != 0 ? args.cornerRadius : kDefaultCornerRadius;
        }
    } else {
        style_ = makeDefaultButtonStyle();
        if (args.cornerRadius != 0) style_.cornerRadius = args.cornerRadius;
    }
    return createElement(hostWindow, args, args.caption, args.skin, kTextButtonBackColour, kTextButtonBackAlpha,
                         CLASS_TEXT_BUTTON, args.width.value_or(kDefaultWidth), args.height.value_or(kDefaultHeight));
}

int ButtonElement::createImageButton(Hwnd hostWindow, const ImageButtonArgs& args) {
    if (const std::optional<int> early = refuseCreate(hostWindow)) return *early;
    setHwnd(hostWindow);
    mode_ = static_cast<int>(FaceKind::FACE_PLAIN);
    image_ = args.image;
    imageAbove_ = args.imageAbove.value_or(0);
    accentColor_ = args.accentColor.value_or(kWhite);
    hotTrack_ = args.hotTrack.value_or(1);
    tooltipText_ = args.tooltipText;
    framed_ = args.framed;
    // A frame forces hot tracking on, even when the arguments turned it off.
    if (framed_ != 0) hotTrack_ = 1;
    // The accent colour is passed as the back colour too, with alpha 0.
    return createElement(hostWindow, args, args.caption, args.skin, accentColor_, 0, CLASS_IMAGE_BUTTON,
                         args.width.value_or(kDefaultWidth), args.height.value_or(kDefaultHeight));
}

int ButtonElement::createFromImage(Hwnd hostWindow, const StateImageButtonArgs& args) {
    if (const std::optional<int> early = refuseCreate(hostWindow)) return *early;
    setHwnd(hostWindow);
    normalImage_ = args.normalImage;
    // Bytes that are no image leave the size as given (0 when not given).
    int width = args.width.value_or(0), height = args.height.value_or(0);
    if (!normalImage_.empty()) {
        GdiImage picture;
        // Zero means the picture loaded. Each missing dimension is filled on its own: a 48 by 48
        // picture with a given width of 60 makes a button of 60 by 48.
        if (picture.loadFromBytes(normalImage_) == 0) {
            if (!args.width) width = picture.width();
            if (!args.height) height = picture.height();
        }
    }
    tooltipText_ = args.tooltipText;
    drawTextOnImages_ = args.caption.empty() ? 0 : 1;
    // A state without an image takes a copy of the normal one. The copy is made now, so replacing
    // only the normal image later through setStateImages leaves the other states as they were. An
    // image given as empty bytes stays empty.
    hoverImage_ = args.hoverImage.value_or(normalImage_);
    pressedImage_ = args.pressedImage.value_or(normalImage_);
    disabledStateImage_ = args.disabledStateImage.value_or(normalImage_);
    mode_ = static_cast<int>(FaceKind::FACE_STATE_IMAGES);
    return createElement(hostWindow, args, args.caption, nullptr, std::nullopt, 0, CLASS_IMAGE_BUTTON_FROM_IMAGE,
                         width, height);
}

// ---- Members ----------------------------------------------------------------------------

void ButtonElement::setImage(const std::string& image, std::optional<int> imageAbove, std::optional<int> hotTrack,
                             std::optional<int> framed, int redraw) {
    // Options left out keep their present values; the image is replaced in any case, and empty
    // bytes clear it.
    image_ = image;
    if (imageAbove) imageAbove_ = *imageAbove;
    if (hotTrack) hotTrack_ = *hotTrack;
    if (framed) framed_ = *framed;
    if (redraw == 1) ElementBase::redraw();
}

int ButtonElement::setStateImages(const std::optional<std::string>& normal, const std::optional<std::string>& hover,
                                  const std::optional<std::string>& pressed,
                                  const std::optional<std::string>& disabled, int redraw) {
    // Only buttons made by createFromImage have state images; for the others nothing changes and
    // the result is 0.
    if (mode_ != static_cast<int>(FaceKind::FACE_STATE_IMAGES)) return 0;
    if (normal) normalImage_ = *normal;
    if (hover) hoverImage_ = *hover;
    if (pressed) pressedImage_ = *pressed;
    if (disabled) disabledStateImage_ = *disabled;
    if (redraw == 1) {
        // Paints the normal face at once, then sends the element a leave event, which onMessage
        // answers by fading in the normal face, so a hover look drawn from the old images does not
        // remain.
        paint(9);
        sendElementEvent(elementIndex_, hwnd_, WM_MOUSELEAVE, 0, 0);
    }
    return 1;
}

ButtonStateImages ButtonElement::getStateImages() const {
    return {normalImage_, hoverImage_, pressedImage_, disabledStateImage_};
}

void ButtonElement::setColors(std::int32_t accentColor, std::optional<std::int32_t> outlineColor) {
    accentColor_ = accentColor;
    // Without an outline colour the outline follows the accent, replacing any outline colour set
    // before.
    outlineColor_ = outlineColor.value_or(accentColor);
    ElementBase::redraw();
}

void ButtonElement::resetButtonMembers() {
    mode_ = framed_ = accentColor_ = outlineColor_ = imageAbove_ = hotTrack_ = 0;
    // The handle is only forgotten here, not deleted.
    paintDc_ = Hdc();
    stopKeptFaceTimer();
    dropKeptFaces();
    image_.clear();
    normalImage_.clear();
    hoverImage_.clear();
    pressedImage_.clear();
    disabledStateImage_.clear();
    tooltip_.destroyWindow();
    tooltipText_.clear();
}

ButtonStyle ButtonElement::style(const std::optional<ButtonStyle>& newStyle) {
    // Stores the style without repainting, so it shows at the next paint. It is part of the
    // arguments that transitionFace compares, so kept faces drawn from the old style no longer
    // match.
    if (newStyle) style_ = *newStyle;
    return style_;
}

// ---- Tooltip ----------------------------------------------------------------------------

void ButtonElement::attachTooltip() {
    tooltip_.create(hwnd_);
    // The tool starts with a default rectangle; syncTooltip gives it the button's real place at a
    // hover or a move.
    Rect nowhere;
    tooltip_.addTool(nowhere, true, tooltipText_, static_cast<std::uintptr_t>(elementIndex_));
}

void ButtonElement::setTooltipText(const std::string& text) {
    // The tip window is made at the first text that is not empty, and only for a created element.
    // Before creation the text is just stored and createElement attaches it. A new text reaches an
    // existing tip through syncTooltip.
    if (!text.empty() && !tooltip_.getWindow() && elementIndex_ > 0) attachTooltip();
    tooltipText_ = text;
}

void ButtonElement::syncTooltip() {
    tooltip_.setToolRect(static_cast<std::uintptr_t>(elementIndex_), getHostRect());
    tooltip_.updateTipText(static_cast<std::uintptr_t>(elementIndex_), tooltipText_);
}

// ---- Faces ------------------------------------------------------------------------------

ButtonFaceArgs ButtonElement::faceArgs(StateSkin& look, int paintMode, bool transition, int hover) {
    // Whatever decides the look must go into these arguments. transitionFace takes equal arguments
    // as proof that a kept picture is still right, so an input used in drawing but left out here
    // would leave an outdated face in use.
    const FontSpec font = getFont();
    ButtonFaceArgs face;
    face.skinEnabled = skin(&look);
    // Points at the caller's object, which must live until the face is drawn.
    face.skin = &look;
    const Rect rect = getHostRect();
    face.width = rect.width();
    face.height = rect.height();
    face.text = caption();
    face.image = image_;
    face.disabledImage = image_;
    face.textColor = colourOf(font.colour);
    face.disabledTextColor = ColorRef(kDisabledTextColour);
    face.hotTrack = hotTrack_;
    face.faceKind = static_cast<FaceKind>(mode_);
    face.normalImage = normalImage_;
    face.hoverImage = hoverImage_;
    face.pressedImage = pressedImage_;
    face.disabledStateImage = disabledStateImage_;
    face.imageAbove = imageAbove_;
    face.fontFace = font.face;
    face.fontSize = font.size;
    face.fontStyle = font.style;
    face.glow = font.glow;
    face.glowColor = colourOf(font.glowColour);
    face.drawTextOnImages = drawTextOnImages_;
    face.style = style_;
    face.styleGiven = true;
    face.outlineColor = colourOf(outlineColor_);
    if (transition) {
        // A transition face: enabled, white accent, the renderer's own glow radius.
        face.hover = hover;
        face.accentColor = ColorRef(kWhite);
        face.framed = framed_;
    } else {
        face.hover = paintMode == kPaintHover ? 1 : 0;
        face.pressed = paintMode == kPaintPressed ? 1 : 0;
        face.disabled = disabled();
        face.accentColor = colourOf(accentColor_);
        face.glowRadius = font.glowRadius;
        // The frame belongs to the normal face here: hover and pressed paints leave it out.
        face.framed = paintMode == kPaintHover || paintMode == kPaintPressed ? 0 : framed_;
        // The pressed face outlines in the style's normal fill colour.
        if (paintMode == kPaintPressed) face.outlineColor.reset();
    }
    return face;
}

void ButtonElement::drawFace(Canvas& canvas, int paintMode, bool transition, int hover) {
    StateSkin look;
    ButtonFaceArgs face = faceArgs(look, paintMode, transition, hover);
    drawButtonFace(canvas, face);
}

// Gives up without drawing when the window is gone, when there is no DC, or when the target cannot
// begin. The buffer is shown only after the target has finished.
std::intptr_t ButtonElement::paint(int mode) {
    if (!IsWindow(hwnd_)) return 0;
    paintDc_ = beginPaint(mode != 0 ? 1 : 0);
    if (!paintDc_) return 0;
    Canvas canvas;
    ElementPaintTarget target;
    if (!target.begin(canvas, *this, paintDc_)) return 0;
    GdipSetTextRenderingHint(canvas.graphics(), static_cast<TextRenderingHint>(kTextHintAntiAliasGridFit));
    setDrawContext();
    drawFace(canvas, mode, false, 0);
    if (target.finish(canvas, *this, paintDc_) && mode != 0) present();
    // After the normal face, the transition faces are brought up to date at the next idle
    // moment (they are only drawn where what they are drawn from changed).
    if (mode != kPaintHover && mode != kPaintPressed) scheduleKeptFaces();
    return 0;
}

bool ButtonElement::faceIsKeepable(const ButtonFaceArgs& face) {
    // A skin may follow its owner window's state or another window's size, a state frame
    // replaces the element's buffer, and a hook may draw anything: none of them is in the
    // arguments.
    if (face.skinEnabled != 0 || getDrawHook(0) != 0) return false;
    HostRecord* host = hostRecord();
    const ElementRecord* element = host ? host->element(elementIndex_) : nullptr;
    // Without a record there is no way to tell whether a state frame applies, so the face is not
    // kept.
    if (!element || element->stateStyle.size > 0) return false;
    const DrawHookRegistry& hooks = drawHookRegistry();
    const int hostIndex = hooks.hostIndexOfWindow(hwnd_);
    // A window outside the hook table has no hook that could change the face.
    if (hostIndex < 1 || hostIndex > hooks.hostCount()) return true;
    // An element with a slot in the table is judged by that slot alone, even when nothing is
    // registered there; the host's hook counts only for elements beyond it. With 5 slots, element
    // 7 is judged by the host's hook.
    const bool ownHook = elementIndex_ >= 1 && elementIndex_ <= hooks.elementCount(hostIndex);
    return !(ownHook ? hooks.elementHook(hostIndex, elementIndex_) : hooks.hostHook(hostIndex)).registered();
}

void ButtonElement::dropKeptFaces() {
    for (KeptFace& kept : keptFaces_) {
        if (kept.dc) deleteDc(kept.dc);
        kept = KeptFace{};
    }
}

Hdc ButtonElement::renderFace(int hover) {
    // A disabled button has no transition face, so the result is an empty handle. Otherwise the
    // returned DC is separate from the kept one.
    if (disabled() != 0) return Hdc();
    return transitionFace(hover, true);
}

// Slot 1 holds the hover face, slot 0 the normal one. With forCaller the result is a DC for the
// caller to use; without it the call only refreshes the slot, and returns at once when the kept
// face is current or may not be kept.
Hdc ButtonElement::transitionFace(int hover, bool forCaller) {
    StateSkin look;
    ButtonFaceArgs face = faceArgs(look, 0, true, hover);
    face.skin = nullptr;  // the local skin; faces with a skin are never kept
    KeptFace& kept = keptFaces_[hover != 0 ? 1 : 0];
    const bool keepable = faceIsKeepable(face);
    // Width and height are among the arguments, so a resized button does not match and is drawn
    // again.
    const bool current = keepable && kept.dc && kept.args == face;
    if (!forCaller && (current || !keepable)) return Hdc();
    const Hdc dc = createBuffer();
    if (current) {
        // The caller gets a copy, because the kept DC must survive for the next fade.
        BitBlt(dc, 0, 0, face.width, face.height, kept.dc, 0, 0, SRCCOPY);
        return dc;
    }
    // Copied before the skin pointer is put back, so the kept arguments never point at this call's
    // local skin.
    const ButtonFaceArgs drawnFrom = face;
    face.skin = &look;
    Canvas canvas;
    if (!canvas.beginOnDc(dc, {}, elementIndex_, hwnd_)) {
        if (forCaller) return dc;
        deleteDc(dc);
        return Hdc();
    }
    drawButtonFace(canvas, face);
    // The face is a picture of its own, not the button's buffer: a state frame goes around
    // a copy of it, which the fade then brings in over the framed buffer.
    const Hdc framed = presentFace(hwnd_, getDrawHook(0), getDrawHook(1), elementIndex_, canvas.graphics(), dc);
    // Ends drawing on the DC before it is deleted, kept or copied below.
    canvas.end();
    if (kept.dc) deleteDc(kept.dc);
    kept = KeptFace{};
    // A framed face is a new DC that replaces the plain one. It goes out without being kept, and
    // the slot stays empty.
    if (framed) {
        deleteDc(dc);
        return framed;
    }
    if (!keepable) return dc;
    if (!forCaller) {
        // No caller wants this DC, so the slot takes it over without a copy.
        kept = {drawnFrom, dc};
        return Hdc();
    }
    // Here the caller takes the drawn DC, so the slot needs a copy of its own.
    kept = {drawnFrom, copyToMemoryDc(dc, drawnFrom.width, drawnFrom.height, false)};
    return dc;
}

void ButtonElement::scheduleKeptFaces() {
    // One pending timer serves several paints. The arguments are collected when it fires, so the
    // faces reflect the state at that moment.
    if (faceTimer_ == 0) faceTimer_ = startTimer(kKeptFaceDelayMs);
}

void ButtonElement::stopKeptFaceTimer() {
    if (faceTimer_ != 0) stopTimer(faceTimer_);
    faceTimer_ = 0;
}

std::intptr_t ButtonElement::onTimer(Hwnd, UINT, std::intptr_t id, DWORD) {
    if (id != faceTimer_ || faceTimer_ == 0) return 0;
    // Stopping it first makes the timer fire once and lets a later paint schedule the next
    // refresh.
    stopKeptFaceTimer();
    // The faces a hover and its leaving fade in, drawn while nothing else waits, so that
    // the first hover after the face changed copies its face like every later one.
    if (disabled() == 0 && IsWindow(hwnd_)) {
        transitionFace(1, false);
        transitionFace(0, false);
    }
    return 0;
}

// ---- Fades ------------------------------------------------------------------------------

void ButtonElement::fadeIn(Hdc face) {
    FadeArgs fade;
    const HostRecord* host = hostRecord();
    const ElementRecord* element = host ? host->element(elementIndex_) : nullptr;
    // The frame adds its width on both sides: a button of 60 by 25 with a frame of 4 fades over 68
    // by 33. The rounded corner applies only to styled faces without a frame.
    if (const int frame = element ? element->stateStyle.size : 0; frame > 0) {
        // A framed face covers the framed buffer whole; the frame's band has no round corners.
        fade.width = width_ + 2 * frame;
        fade.height = height_ + 2 * frame;
    } else if (mode_ == static_cast<int>(FaceKind::FACE_STYLED)) {
        fade.cornerRadius = kTextButtonFadeCorner;
    }
    startAnimation(face, fade);
}

// ---- Messages ---------------------------------------------------------------------------

std::optional<LRESULT> ButtonElement::onMessage(Hwnd hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_DESTROY:
            resetButtonMembers();
            break;
        case WM_MOUSEHOVER:
        // A click comes after the pressed face was painted, so it fades back to the hover face
        // just as entering does.
        case MSG_ELEMENT_CLICK:
            if (msg == WM_MOUSEHOVER && !tooltipText_.empty()) syncTooltip();
            fadeIn(renderFace(1));
            break;
        case WM_MOUSELEAVE:
            // Before the host's first paint nothing is in view to fade from; that paint
            // draws the normal face.
            if (!drawingWaitsForHostShow()) fadeIn(renderFace(0));
            break;
        case WM_LBUTTONDOWN:
            // A fade still running would draw over the pressed face.
            cancelAnimation();
            paint(kPaintPressed);
            break;
        case WM_SHOWWINDOW:
            // A hidden button shows no tip.
            tooltip_.setToolRect(static_cast<std::uintptr_t>(elementIndex_), wParam == 1 ? getHostRect() : Rect{});
            break;
        case WM_MOVE:
            if (!tooltipText_.empty()) {
                // Dispatched before syncTooltip, so the tip's rectangle is read after the move has
                // been handled. The dispatch's own result is then returned.
                const LRESULT moved = dispatchEvent(hwnd, msg, wParam, lParam);
                syncTooltip();
                endMessageHere();
                return moved;
            }
            break;
        case WM_KEYUP:
            // The same arguments as a mouse click's: the host window, then the index.
            if (wParam == kSpaceKey) {
                // Releasing the space key calls the click handler directly, without a click event
                // or a fade; with no handler set nothing happens.
                if (const Routine clicked = getEventHandler(EVENT_CLICK)) {
                    callRoutine(clicked, {hwnd.raw(), elementIndex_});
                }
            }
            break;
        default: break;
    }
    // Reached by every case that breaks. Only a move with a tooltip text returns a result of its
    // own.
    return std::nullopt;
}

}  // namespace sonivex
