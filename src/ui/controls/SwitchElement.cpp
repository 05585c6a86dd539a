/*
 * Runs a two-state switch on a host window: it binds the element in one of four looks, keeps the
 * value and the press, and answers mouse, focus, move and timer messages. Each create method sets
 * its look's members and then goes through createElement; those members later steer showToggle and
 * the painting. A click flips the value in onMessage and passes to showToggle, which repaints at
 * once or starts the check-mark animation. The animation's state is animationPhase_ and two timer
 * ids, which onTimer advances and stopAnimationTimers clears.
 */
#include "ui/controls/SwitchElement.h"

#include "platform/win/win.h"
#include "ui/controls/CheckFaces.h"
#include "ui/core/Events.h"
#include "ui/core/WindowProperties.h"

namespace sonivex {

using namespace platform;

namespace {

constexpr int kDefaultWidth = 80, kDefaultHeight = 25;
constexpr int kCapsuleWidth = 65, kCapsuleHeight = 26;
constexpr std::int32_t kWhite = 0xFFFFFF;
constexpr std::int32_t kCapsuleOn = 0x00CC00, kCapsuleOff = 0x0000FF;
constexpr int kHandCursor = 12;

// The phases of the check-mark animation, as the frames of the check-box strip they show.
constexpr int kPhaseNone = 0, kPhasePeak = 1, kPhaseTick = 3, kPhaseStart = 4;

// Writes only a value that was given. An empty string or a 0 counts as given and overwrites the
// member; nullopt leaves it alone.
template <typename T>
void storeGiven(T& member, const std::optional<T>& value) {
    if (value) member = *value;
}

}  // namespace

SwitchElement::~SwitchElement() {
    stopAnimationTimers();
    releaseNative();
}

// ---- Creation ---------------------------------------------------------------------------

std::optional<int> SwitchElement::refuseCreate(Hwnd hostWindow) {
    if (getIndex() > 0) return getIndex();
    if (GetProp(hostWindow, prop::Fc_lbID) == 0) return 0;
    setHwnd(hostWindow);
    return std::nullopt;
}

int SwitchElement::createElement(Hwnd hostWindow, const SwitchPlace& place, const std::string& caption,
                                 const StateSkin* skin, int classCode, int defaultWidth, int defaultHeight) {
    // Each side falls back on its own, and the rectangle is passed by its edges: left 10 with no
    // width and a default of 80 gives a right edge of 90.
    const int width = place.width.value_or(defaultWidth), height = place.height.value_or(defaultHeight);
    ElementCreateArgs base = ElementCreateArgs::at(hostWindow, place.parentIndex,
                                                   {place.left, place.top, place.left + width, place.top + height});
    base.caption = caption;
    base.skin = skin;
    return ElementBase::create(base, classCode, 1);
}

// Builds the state-image face. A set skin takes precedence, and the images are then not stored.
// Without one, the normal image stands in for each other image not given; if the normal image is
// empty, the others are ignored too.
int SwitchElement::create(Hwnd hostWindow, const SwitchStateImageArgs& args) {
    if (const std::optional<int> early = refuseCreate(hostWindow)) return *early;
    buttonFaceMode_ = 1;
    faceKind_ = 2;
    tooltipText_ = args.tooltipText;
    checkedShowsPressed_ = args.checkedShowsPressed;
    const bool skinned = args.skin != nullptr && args.skin->isSet() != 0;
    if (skinned) {
        drawTextOnImages_ = args.drawTextOnImages.value_or(1);
    } else if (!args.normalImage.empty()) {
        normalImage_ = args.normalImage;
        hoverImage_ = args.hoverImage.value_or(normalImage_);
        pressedImage_ = args.pressedImage.value_or(normalImage_);
        disabledStateImage_ = args.disabledStateImage.value_or(normalImage_);
        drawTextOnImages_ = args.drawTextOnImages.value_or(0);
    }
    const int index =
        createElement(hostWindow, args.place, args.caption, args.skin, CLASS_SWITCH, kDefaultWidth, kDefaultHeight);
    setValue(args.initialState);
    // The tip needs a created element, because the index serves as the tool id under which
    // onMessage later moves the tool's rectangle.
    if (index > 0 && !tooltipText_.empty()) {
        tooltip_.create(hwnd_);
        Rect area = getHostRect();
        tooltip_.addTool(area, true, tooltipText_, static_cast<std::uintptr_t>(index));
    }
    return index;
}

int SwitchElement::createDefault(Hwnd hostWindow, const SwitchMarkImageArgs& args) {
    if (const std::optional<int> early = refuseCreate(hostWindow)) return *early;
    buttonFaceMode_ = 1;
    faceKind_ = 0;
    markImage_ = args.markImage;
    accentColor_ = args.accentColor.value_or(kWhite);
    imageAbove_ = args.imageAbove;
    checkedShowsPressed_ = args.checkedShowsPressed;
    const int index = createElement(hostWindow, args.place, args.caption, args.skin, CLASS_SWITCH_DEFAULT,
                                    kDefaultWidth, kDefaultHeight);
    setValue(args.initialState);
    return index;
}

// Builds the check box. It leaves buttonFaceMode_ and capsuleMode_ alone; with both at 0, drawLook
// ends in drawCheck. A given animated of 0 selects the drawn box instead of the frames.
int SwitchElement::createLabelled(Hwnd hostWindow, const SwitchLabelledArgs& args) {
    if (const std::optional<int> early = refuseCreate(hostWindow)) return *early;
    textFormatFlags_ = args.textFormatFlags;
    animated_ = args.animated.value_or(1);
    optionFlag_ = 1;
    const int index = createElement(hostWindow, args.place, args.caption, nullptr, CLASS_SWITCH_LABELLED, kDefaultWidth,
                                    kDefaultHeight);
    setValue(args.initialState);
    return index;
}

int SwitchElement::createWithImages(Hwnd hostWindow, const SwitchCapsuleArgs& args) {
    if (const std::optional<int> early = refuseCreate(hostWindow)) return *early;
    onText_ = args.onText.value_or("开启");
    offText_ = args.offText.value_or("关闭");
    onColor_ = args.onColor.value_or(kCapsuleOn);
    offColor_ = args.offColor.value_or(kCapsuleOff);
    knobColor_ = args.knobColor.value_or(kWhite);
    checkedImage_ = args.checkedImage;
    uncheckedImage_ = args.uncheckedImage;
    FontArgs white;
    white.colour = kWhite;
    setFont(white);
    setCursor(kHandCursor);
    capsuleMode_ = 1;
    const int index = createElement(hostWindow, args.place, std::string(), nullptr, CLASS_SWITCH_IMAGES, kCapsuleWidth,
                                    kCapsuleHeight);
    // The layout works from width_ and height_, so it has to follow createElement.
    layoutCapsule();
    return index;
}

// ---- State ------------------------------------------------------------------------------

int SwitchElement::checked(std::optional<int> state, std::optional<int> immediate) {
    if (!state) return getValue();
    setValue(*state);
    cancelAnimation();
    showToggle(9, immediate.value_or(0) == 0);
    return *state;
}

// drawCheck hands this flag on as showFocus, for the animated box only. Setting it repaints
// nothing; a change shows with the next paint.
int SwitchElement::optionFlag(std::optional<int> value) {
    storeGiven(optionFlag_, value);
    return optionFlag_;
}

int SwitchElement::animated(std::optional<int> value) {
    storeGiven(animated_, value);
    return animated_;
}

void SwitchElement::showToggle(int plainMode, bool animate) {
    // The capsule ignores both arguments. It needs mode 9, because paintCapsule turns every other
    // mode into 0 and the new state would stay in the buffer.
    if (capsuleMode_ != 0) {
        layoutCapsule();
        paint(9);
        return;
    }
    if (animate && animated_ != 0) {
        startCheckAnimation();
        return;
    }
    // A check-mark animation still running would go on drawing the old direction's
    // frames over the new state.
    stopAnimationTimers();
    paint(plainMode);
}

// Both timers stop whichever direction starts: the other direction's animation would
// otherwise draw over this one, and a second start in the same direction would leave
// the first timer ticking with no id to stop it by.
void SwitchElement::startCheckAnimation() {
    stopAnimationTimers();
    const bool on = getValue() != 0;
    animationPhase_ = on ? kPhaseStart : kPhasePeak;
    // The first phase is painted here without waiting for a tick; the timer supplies the other
    // three.
    paint(SWITCH_PAINT_HOVER, 1, animationPhase_);
    (on ? checkTimerId_ : uncheckTimerId_) = startTimer(kCheckAnimationStepMs);
}

void SwitchElement::stopAnimationTimers() {
    for (std::intptr_t* id : {&checkTimerId_, &uncheckTimerId_}) {
        if (*id != 0) stopTimer(*id);
        *id = 0;
    }
}

namespace {

// One step of the check-mark animation: the phase before, the phase after, and whether
// the timer stops on it.
struct PhaseStep {
    int from, to;
    bool last;
};
// Each phase occurs once as from, so the current phase alone finds its row. Starting at 4, the
// ticks give 3, 1 and 3, and the third one stops the timer.
constexpr PhaseStep kSwitchingOn[] = {
    {kPhaseStart, kPhaseTick, false}, {kPhaseTick, kPhasePeak, false}, {kPhasePeak, kPhaseTick, true}};
// Starting at 1, the ticks give 3, 4 and 0. Phase 3 leads to 4 here but to 1 above, so each
// direction needs its own table.
constexpr PhaseStep kSwitchingOff[] = {
    {kPhasePeak, kPhaseTick, false}, {kPhaseTick, kPhaseStart, false}, {kPhaseStart, kPhaseNone, true}};

}  // namespace

std::intptr_t SwitchElement::onTimer(Hwnd, UINT, std::intptr_t id, DWORD) {
    // An idle timer member holds 0, so an id of 0 would match it and pass for a running animation.
    if (id == 0) return 0;
    std::intptr_t* timer = nullptr;
    const PhaseStep* steps = nullptr;
    if (id == checkTimerId_) {
        timer = &checkTimerId_;
        steps = kSwitchingOn;
    } else if (id == uncheckTimerId_) {
        timer = &uncheckTimerId_;
        steps = kSwitchingOff;
    } else {
        return 0;
    }
    for (int n = 0; n < 3; ++n) {
        if (steps[n].from != animationPhase_) continue;
        animationPhase_ = steps[n].to;
        if (steps[n].last) {
            stopTimer(*timer);
            *timer = 0;
        }
        // Without this break one tick could run through several rows: 4 becomes 3, the next row
        // starts from 3, and the animation would be over at once.
        break;
    }
    paint(SWITCH_PAINT_HOVER, 1, animationPhase_);
    return 0;
}

// ---- Looks ------------------------------------------------------------------------------

void SwitchElement::setMarkImage(const std::optional<std::string>& image, std::optional<int> imageAbove) {
    storeGiven(markImage_, image);
    storeGiven(imageAbove_, imageAbove);
}

// animated_ has to go to 0, since drawCheck tests it before the image mode and would go on drawing
// the built-in frames. Later toggles then repaint without the check-mark animation.
void SwitchElement::setCheckImages(const SwitchCheckImages& m, int repaint) {
    animated_ = 0;
    checkImageMode_ = 1;
    checkImages_ = checkStateImageSet(m);
    if (repaint != 0) paint(9);
}

// Unlike create, this does not fall back on the normal image: a hover, pressed or disabled image
// not given keeps what was set before.
int SwitchElement::setStateImages(const std::optional<std::string>& normal, const std::optional<std::string>& hover,
                                  const std::optional<std::string>& pressed, const std::optional<std::string>& disabled,
                                  std::optional<int> drawTextOnImages) {
    storeGiven(normalImage_, normal);
    storeGiven(hoverImage_, hover);
    storeGiven(pressedImage_, pressed);
    storeGiven(disabledStateImage_, disabled);
    storeGiven(drawTextOnImages_, drawTextOnImages);
    return drawTextOnImages_;
}

void SwitchElement::setAppearance(const SwitchAppearance& look) {
    storeGiven(onText_, look.onText);
    storeGiven(offText_, look.offText);
    storeGiven(onColor_, look.onColor);
    storeGiven(offColor_, look.offColor);
    storeGiven(knobColor_, look.knobColor);
    storeGiven(checkedImage_, look.checkedImage);
    storeGiven(uncheckedImage_, look.uncheckedImage);
}

void SwitchElement::layoutCapsule() {
    // The qualified name picks the free function; the bare name would find this method instead.
    const CapsuleLayout layout = sonivex::layoutCapsule(width_, height_, getValue());
    trackRect_ = layout.trackRect;
    knobRect_ = layout.knobRect;
}

// The create methods set only the members of their own look, so a mode flag left from another look
// would still be obeyed by paint. The timers stop before the members are emptied.
void SwitchElement::resetSwitchMembers() {
    stopAnimationTimers();
    for (std::string& image : checkImages_) image.clear();
    for (std::string* text : {&markImage_, &normalImage_, &hoverImage_, &pressedImage_, &disabledStateImage_,
                              &tooltipText_, &onText_, &offText_, &checkedImage_, &uncheckedImage_}) {
        text->clear();
    }
    checkImageMode_ = animated_ = animationPhase_ = optionFlag_ = buttonFaceMode_ = faceKind_ = 0;
    imageAbove_ = checkedShowsPressed_ = drawTextOnImages_ = capsuleMode_ = 0;
    accentColor_ = onColor_ = offColor_ = knobColor_ = 0;
    tooltip_.destroyWindow();
    trackRect_ = {};
    knobRect_ = {};
}

// ---- Messages ---------------------------------------------------------------------------

std::optional<LRESULT> SwitchElement::onMessage(Hwnd hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const auto toolId = static_cast<std::uintptr_t>(elementIndex_);
    switch (msg) {
        case WM_DESTROY: resetSwitchMembers(); break;
        case WM_MOUSEHOVER: paint(SWITCH_PAINT_HOVER); break;
        case WM_MOUSELEAVE:
            // Leaving with the button down forgets the press, so coming back and releasing does
            // not toggle the switch.
            pressed_ = 0;
            paint(SWITCH_PAINT_LEFT);
            break;
        case WM_LBUTTONDOWN:
            pressed_ = 1;
            // Button faces fade on hover, and a fade still running could go on over the pressed
            // look.
            if (buttonFaceMode_ != 0) cancelAnimation();
            paint(SWITCH_PAINT_PRESSED);
            break;
        case WM_LBUTTONUP:
            // Only a press that began on the switch toggles it. The low bit decides, so a
            // value of 2 becomes 1 and 3 becomes 0.
            if (pressed_ == 1) {
                setValue((getValue() & 1) ^ 1);
                showToggle(SWITCH_PAINT_HOVER, true);
            }
            pressed_ = 0;
            break;
        case WM_MOVE:
            if (!tooltipText_.empty()) {
                // The move is dispatched before the tool's rectangle is taken from getHostRect.
                // Having been dispatched here, it answers with that result instead of nullopt.
                const LRESULT moved = dispatchEvent(hwnd, msg, wParam, lParam);
                tooltip_.setToolRect(toolId, getHostRect());
                return moved;
            }
            break;
        case WM_KILLFOCUS:
            pressed_ = 0;
            paint(9);
            break;
        case WM_SETFOCUS: paint(9); break;
        case WM_SHOWWINDOW:
            // A hidden switch shows no tip.
            tooltip_.setToolRect(toolId, wParam == 1 ? getHostRect() : Rect{});
            break;
        default: break;
    }
    return std::nullopt;
}

}  // namespace sonivex
