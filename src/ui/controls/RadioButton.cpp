/*
 * Creates radio buttons in three looks, answers their window messages and keeps one radio checked
 * per group. Each create function runs the same check first, stores the fields of its look, and
 * then registers the element under a class code. Those class codes are how the group function
 * later recognises radios among a host's elements. A click travels from button down to button up
 * through pressed_, and then to the group function, which talks to the radios through events and
 * paint thunks rather than through their objects. Painting itself is asked for by mode.
 */
#include "ui/controls/RadioButton.h"

#include "platform/win/messages.h"
#include "platform/win/win.h"
#include "ui/core/Events.h"
#include "ui/core/HostTable.h"
#include "ui/core/WindowProperties.h"

namespace sonivex {

using namespace platform;

namespace {

bool isRadioClass(int code) {
    return code == RADIO_CLASS_STANDARD || code == RADIO_CLASS_IMAGE || code == RADIO_CLASS_STATE_IMAGES;
}

// Paints through the host's table, as only the index is known here; an element without a paint
// thunk is skipped.
void paintElementByIndex(const HostRecord& host, int index, int mode) {
    const Thunk paint = host.elementThunk(ElementThunk::Paint, index);
    if (paint != 0) callThunk(paint, {mode, 1, 0});
}

}  // namespace

// Unchecks first and checks last. The clicked radio is not left out of the loop, so one that was
// already checked is cleared and then set again by the final event. An unknown host or index
// changes nothing.
void checkRadioInGroup(Hwnd hostWindow, int index) {
    HostRecord* host = hostTable().recordOfWindow(hostWindow);
    if (host == nullptr) return;
    const ElementRecord* clicked = host->element(index);
    if (clicked == nullptr) return;
    const int parent = clicked->parentIndex;
    // Element indexes start at 1, so the count itself is a valid index.
    for (int n = 1; n <= host->elementCount(); ++n) {
        const ElementRecord* r = host->element(n);
        if (r == nullptr || r->released != 0 || !isRadioClass(r->classCode) || r->parentIndex != parent) continue;
        // Asking first means that only radios that were checked get repainted and fade.
        if (sendElementEvent(n, hostWindow, BM_GETCHECK, 0, 0) == 1) {
            sendElementEvent(n, hostWindow, BM_SETCHECK, 0, 0);
            paintElementByIndex(*host, n, RADIO_PAINT_PLAIN);
        }
    }
    sendElementEvent(index, hostWindow, BM_SETCHECK, 1, 0);
    paintElementByIndex(*host, index, RADIO_PAINT_HOVER);
}

RadioButtonElement::RadioButtonElement() {
    initComponentBase();
    initElementBase();
}

RadioButtonElement::~RadioButtonElement() { releaseNative(); }

// A second create on a live element does nothing and hands back the existing index; a host window
// without the required property yields 0. The caller returns result as it stands.
bool RadioButtonElement::mayCreate(const RadioCommonArgs& args, int& result) const {
    if (elementIndex_ > 0) {
        result = elementIndex_;
        return false;
    }
    result = 0;
    return GetProp(args.host, prop::Fc_lbID) >= 1;
}

// Shared last step of the three creates. Fields that affect the look must be set before it, since
// the element is registered here; the checked value follows the registration.
int RadioButtonElement::finishCreate(const RadioCommonArgs& args, const StateSkin* skin, int classCode) {
    ElementCreateArgs base =
        ElementCreateArgs::at(args.host, args.parentIndex, {args.left, args.top, args.left + args.width, args.top + args.height});
    base.caption = args.caption;
    base.backAlpha = 0;
    base.skin = skin;
    const int index = ElementBase::create(base, classCode, 1);
    setValue(args.checked);
    return index;
}

int RadioButtonElement::create(const RadioStateImagesArgs& args) {
    int result = 0;
    if (!mayCreate(args.common, result)) return result;
    setHwnd(args.common.host);
    faceStyle_ = 1;
    faceKind_ = 2;
    tooltipText_ = args.tooltip;
    checkedShowsPressed_ = args.checkedShowsPressed;
    const bool skinned = args.skin != nullptr && args.skin->isSet() != 0;
    // A set skin wins over the images given. With images, omitted states fall back to the normal
    // one and the caption is off by default; with a skin it is on by default.
    if (!skinned && !args.normal.empty()) {
        stateImages_ = {args.normal, args.hover.value_or(args.normal), args.pressed.value_or(args.normal),
                        args.disabled.value_or(args.normal)};
        captionOnImages_ = args.captionOnImages.value_or(0);
    } else if (skinned) {
        captionOnImages_ = args.captionOnImages.value_or(1);
    }
    const int index = finishCreate(args.common, args.skin, RADIO_CLASS_STATE_IMAGES);
    // The element index serves as the tool id, so the tip can be added only after a successful
    // create. Later moves and hides find the tool by the same id.
    if (!tooltipText_.empty() && index > 0) {
        tooltip_.create(hwnd_);
        Rect area = getHostRect();
        tooltip_.addTool(area, true, tooltipText_, static_cast<std::uintptr_t>(index));
    }
    return index;
}

int RadioButtonElement::createWithImage(const RadioImageArgs& args) {
    int result = 0;
    if (!mayCreate(args.common, result)) return result;
    setHwnd(args.common.host);
    faceStyle_ = 1;
    faceKind_ = 0;
    faceImage_ = args.image;
    accentColor_ = args.accentColor;
    imageAboveCaption_ = args.imageAboveCaption;
    checkedShowsPressed_ = args.checkedShowsPressed;
    return finishCreate(args.common, args.skin, RADIO_CLASS_IMAGE);
}

int RadioButtonElement::createStandard(const RadioCommonArgs& args) {
    int result = 0;
    if (!mayCreate(args, result)) return result;
    setHwnd(args.host);
    focusFrame_ = 1;
    return finishCreate(args, nullptr, RADIO_CLASS_STANDARD);
}

// Has a visible effect only on a radio without a button face, because drawing tests faceStyle_
// first.
void RadioButtonElement::setMarkImages(const RadioMarkImages& m, int redraw) {
    markImagesSet_ = 1;
    markImages_ = checkStateImageSet(m);
    if (redraw != 0) paint(9);
}

// Sets this radio alone; the others of its group keep their state, unlike after a click. A running
// fade is cancelled before painting, so that it does not go on over the new picture.
int RadioButtonElement::checked(std::optional<int> value) {
    if (!value) return getValue();
    setValue(*value);
    cancelAnimation();
    paint(9);
    return *value;
}

int RadioButtonElement::focusFrame(std::optional<int> value) {
    if (value) focusFrame_ = *value;
    return focusFrame_;
}

// Clears the look and the tip but leaves the checked value alone. It also runs on WM_DESTROY, so
// it must be harmless when repeated.
void RadioButtonElement::reset() {
    cancelAnimation();
    markImagesSet_ = focusFrame_ = faceStyle_ = faceKind_ = imageAboveCaption_ = checkedShowsPressed_ = 0;
    captionOnImages_ = 0;
    accentColor_ = ColorRef(0);
    for (std::string& image : markImages_) image.clear();
    for (std::string& image : stateImages_) image.clear();
    faceImage_.clear();
    tooltip_.destroyWindow();
    tooltipText_.clear();
}

// An omitted image keeps its present value, while an empty string given explicitly clears it.
// Nothing is repainted here.
int RadioButtonElement::setStateImages(std::optional<std::string> normal, std::optional<std::string> hover,
                                       std::optional<std::string> pressed, std::optional<std::string> disabled,
                                       std::optional<int> captionOnImages) {
    const std::optional<std::string>* given[4] = {&normal, &hover, &pressed, &disabled};
    for (std::size_t i = 0; i < 4; ++i) {
        if (*given[i]) stateImages_[i] = **given[i];
    }
    if (captionOnImages) captionOnImages_ = *captionOnImages;
    return captionOnImages_;
}

int RadioButtonElement::setImage(std::optional<std::string> image, std::optional<int> imageAboveCaption) {
    if (image) faceImage_ = *image;
    if (imageAboveCaption) imageAboveCaption_ = *imageAboveCaption;
    return imageAboveCaption_;
}

// An empty result lets the message go on to the "after" hook and the normal dispatch; a value ends
// the handling with that answer.
std::optional<LRESULT> RadioButtonElement::ownHandling(Hwnd hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_MOUSEHOVER: paint(RADIO_PAINT_HOVER); break;
        case WM_MOUSELEAVE:
            // Leaving drops the press, so dragging out and back in before releasing does not check
            // the radio.
            pressed_ = 0;
            paint(RADIO_PAINT_PLAIN);
            break;
        case WM_LBUTTONDOWN:
            pressed_ = 1;
            cancelAnimation();
            paint(RADIO_PAINT_PRESSED);
            break;
        case WM_LBUTTONUP:
            // A release counts as a click only if the press began on this radio.
            if (pressed_ == 1) checkRadioInGroup(hwnd_, elementIndex_);
            pressed_ = 0;
            break;
        case BM_GETCHECK: return getValue() != 0 ? 1 : 0;
        case BM_SETCHECK: setValue(wParam == 1 ? 1 : 0); break;
        case WM_MOVE:
            if (!tooltipText_.empty()) {
                // Dispatched first, so that the tip's rectangle is read after the move has been
                // handled. Returning the result keeps the message from being dispatched a second
                // time.
                const LRESULT result = dispatchEvent(hwnd, msg, wParam, lParam);
                tooltip_.setToolRect(static_cast<std::uintptr_t>(elementIndex_), getHostRect());
                return result;
            }
            break;
        case WM_DESTROY: reset(); break;
        case WM_KILLFOCUS:
            paint(RADIO_PAINT_PLAIN);
            pressed_ = 0;
            break;
        case WM_SETFOCUS: paint(RADIO_PAINT_HOVER); break;
        case WM_SHOWWINDOW:
            // A hidden radio shows no tip.
            tooltip_.setToolRect(static_cast<std::uintptr_t>(elementIndex_), wParam == 1 ? getHostRect() : Rect{});
            break;
        default: break;
    }
    return std::nullopt;
}

// The order is "before" hook, filter, own handling, "after" hook, dispatch. A filter that returns
// 1 swallows the message: the radio's state stays as it was and the answer is 0.
LRESULT RadioButtonElement::handleMessage(Hwnd hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    callMessageHook(0, msg, wParam, lParam);
    if (HostRecord* host = hostRecord()) {
        const Thunk filter = host->elementThunk(ElementThunk::Filter, elementIndex_);
        if (filter != 0 && callThunk(filter, {hwnd.raw(), static_cast<std::intptr_t>(msg), wParam, lParam}) == 1) {
            return 0;
        }
    }
    // The check query and a tipped move answer at once, without the "after" hook.
    if (const std::optional<LRESULT> early = ownHandling(hwnd, msg, wParam, lParam)) return *early;
    callMessageHook(1, msg, wParam, lParam);
    return dispatchEvent(hwnd, msg, wParam, lParam);
}

}  // namespace sonivex
