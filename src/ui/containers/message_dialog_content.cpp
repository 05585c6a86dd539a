// The message dialog's window content, built while the window is created: the gradient
// body and button bar, the icon with its beep, the message, the buttons of the style, the
// check box and the countdown, and the handlers that tie them to the dialog.
#include <cmath>

#include "platform/win/win.h"
#include "ui/containers/MessageDialog.h"
#include "ui/core/Events.h"
#include "ui/core/UiLibrary.h"
#include "ui/draw/TextMeasure.h"
#include "ui/window/HostWindow.h"

namespace sonivex {

using namespace platform;

namespace {

// Fills the dialog's window and ties its events to the MessageDialog object. buildContent is the
// created handler that run() passes to the host, so it works inside host_.create, on the fields
// storeShow has set before. The two shapes come first, because the buttons and the check box take
// the bar's index as their parent. The countdown starts after the buttons, since it may rewrite
// and widen one of them. Clicks, keys, timer ticks and the window's end come back through
// makeThunk's numbered thunks.
constexpr int kBarHeight = 40;
constexpr ColorRef kButtonKey{0x7F007F};
constexpr UINT kBeepInformation = 0x40;
constexpr UINT kBeepWarning = 0x30;

// The frame of the icon strip a style shows, and its beep.
struct IconChoice {
    // Frames count from 1; 0 means the style shows no icon.
    int frame = 0;
    UINT beep = kBeepInformation;
};

// A test passes when all bits of its constant are set, and the first match wins: a style with both
// the information and the stop bits shows frame 2. A style that matches none still gets the
// information beep.
IconChoice iconOf(int style) {
    if ((style & MSGDLG_ICON_INFORMATION) == MSGDLG_ICON_INFORMATION) return {2, kBeepInformation};
    if ((style & MSGDLG_ICON_STOP) == MSGDLG_ICON_STOP) return {3, kBeepWarning};
    if ((style & MSGDLG_ICON_QUESTION) == MSGDLG_ICON_QUESTION) return {1, kBeepWarning};
    return {};
}

// A coordinate of 0 counts as not given, so the computed place is used instead; negative values
// count as given.
bool isSet(float value) { return std::fabs(value) > 0.0000001f; }

FontArgs fontArgsOf(const FontSpec& font) {
    return {font.face, font.colour, font.size, font.style, font.glow, font.glowColour, font.glowRadius};
}

}  // namespace

void MessageDialog::buildContent(Hwnd window) {
    window_ = window;
    const int width = host_.width(), height = host_.height();
    // The caller's handler runs before the elements exist; it can use the window and its size but
    // no button or label.
    if (createdHandler_ != 0) callRoutine(createdHandler_, {window.raw(), width, height});
    host_.setFont(titleFont_.face, titleFont_.colour, titleFont_.size, titleFont_.style, titleFont_.glow,
                  titleFont_.glowColour, titleFont_.glowRadius);
    buildShapes(width, height);

    ImageList buttonFrames;
    buttonFrames.loadStrip(uiLibrary().images.dialogButtonStrip, kButtonKey);
    // The skin must be filled before buildButtons, which hands its address to the buttons.
    buttonSkin_ = StateSkin{};
    buttonSkin_.setNineGridMode(buttonFrames.frameBytes(1), buttonFrames.frameBytes(2), buttonFrames.frameBytes(3));

    ImageList icons;
    if (!iconStrip_.empty()) icons.loadStrip(iconStrip_);
    buildIcon(width, height, icons);
    buildButtons(width - 2, kBarHeight - 1);

    if (checkBoxShown_ != 0) {
        SwitchLabelledArgs box;
        // The top is 40 - 1 - 30 = 9 on the bar, the same as the buttons' top.
        box.place = {buttonBar_.getIndex(), 10, kBarHeight - 1 - 30, checkBoxWidth_, 25};
        box.caption = checkBoxCaption_;
        box.initialState = checkBoxState_;
        checkBox_.createLabelled(window, box);
    }
    if (countdownLength_ > 0) startCountdown();
    if (keyUpHandler_ != 0) host_.setKeyUpHandler(keyUpHandler_);
    host_.setKeyDownHandler(makeThunk(7, 3));
    host_.setDestroyHandler(makeThunk(2, 1));
    // Runs last, when the content is complete; messages it leaves in the queue are handled before
    // buildContent returns.
    if (shownHandler_ != 0) {
        callRoutine(shownHandler_, {window.raw()});
        processPendingMessages();
    }
}

// One pixel stays free at the window's edges. At height 150 the body starts at 1, and the bar
// starts at 110 and ends at 110 + 39 = 149.
void MessageDialog::buildShapes(int width, int height) {
    const auto shape = [&](ShapeElement& element, int top, int bandHeight, const GradientRecord& gradient) {
        ShapeCreateArgs args;
        args.host = window_;
        args.left = 1;
        args.top = top;
        args.width = width - 2;
        args.height = bandHeight;
        args.shapeKind = SHAPE_RECTANGLE;
        args.borderStyle = 0;
        element.create(args);
        element.setGradient({1, gradient.topColour, gradient.topAlpha, gradient.bottomColour, gradient.bottomAlpha});
        element.optionPair(1, 1);
    };
    shape(body_, 1, height - kBarHeight, bodyGradient_);
    shape(buttonBar_, height - kBarHeight, kBarHeight - 1, barGradient_);
}

// The icon and the message beside it.
void MessageDialog::buildIcon(int width, int height, ImageList& icons) {
    int iconLeft = isSet(iconRect_.x) ? static_cast<int>(iconRect_.x) : 1;
    // At height 150 this gives (85 - 57) / 2 + 25 = 39, while the centred case below gives 75 -
    // 28.5 + 10, cut to 56. A given y overrides both.
    const int baseTop = static_cast<int>((static_cast<int>(height - 65.0) - 57) / 2.0 + 25);
    int iconTop = isSet(iconRect_.y) ? static_cast<int>(iconRect_.y)
                  : centreIcon_ == 1  ? static_cast<int>(height / 2.0 - 57 / 2.0 + 10)
                                      : baseTop;
    const IconChoice icon = iconOf(style_);
    if (icon.frame == 0) iconLeft = iconTop = 0;
    const int frameWidth = icon.frame == 0 ? 0 : icons.frameWidth(icon.frame);
    const int bodyWidth = width - 2, bodyHeight = height - kBarHeight;

    LabelCreateArgs text;
    // The text's right edge is the same with or without an icon. At width 360 without one it
    // starts at 1 and is 355 wide; with a 48 pixel frame at left 1 it starts at 50 and is 306
    // wide. Both end at 356.
    text.left = 1 + iconLeft + frameWidth;
    text.top = 30;
    text.width = bodyWidth - iconLeft - frameWidth - 3;
    text.height = bodyHeight - 30;
    text.caption = messageText_;
    text.horizontalAlignment = 1;
    text.multiLine = 1;
    label_.create(window_, text);
    label_.setFont(fontArgsOf(messageFont_));
    label_.optionPair(1, 1);

    // Stands before the early return so that a dialog without an icon beeps too.
    MessageBeep(icon.beep);
    if (icon.frame == 0) return;
    int iconWidth = static_cast<int>(iconRect_.w), iconHeight = static_cast<int>(iconRect_.h);
    int drawMode = 3;
    // A given size counts when both sides are positive; 32 by 0 falls back to the frame's own
    // size.
    if (iconWidth <= 0 || iconHeight <= 0) {
        iconWidth = icons.frameWidth(icon.frame);
        iconHeight = icons.frameHeight(icon.frame);
        drawMode = 0;
    }
    PictureCreateArgs picture;
    picture.left = iconLeft;
    picture.top = iconTop;
    picture.width = iconWidth;
    picture.height = iconHeight;
    picture.image = icons.frameBytes(icon.frame);
    picture.drawMode = drawMode;
    iconPicture_.create(window_, picture);
}

void MessageDialog::buildButtons(int barWidth, int barHeight) {
    const DialogButtonSet& set = buttonSetOf(style_);
    // Custom captions replace the style's when their number matches exactly; two captions for a
    // set of three are ignored.
    const bool custom = static_cast<int>(customCaptions_.size()) == set.count;
    for (int i = 0; i < 3; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        // The count is tested first because a set's unused captions may be null, and a std::string
        // must not be built from null.
        captions_[slot] = i >= set.count ? std::string() : custom ? customCaptions_[slot] : set.captions[slot];
    }
    for (int i = 0; i < set.count; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        // Buttons stand 2 pixels apart, the last one 10 pixels from the bar's right edge.
        const int fromRight = set.count - i;
        TextButtonArgs args;
        args.parentIndex = buttonBar_.getIndex();
        // For a bar 358 wide and buttons of width W, the last starts at 348 - W and the one before
        // it at 346 - 2W.
        args.left = barWidth - fromRight * DIALOG_BUTTON_WIDTH - (8 + 2 * fromRight);
        args.top = barHeight - 30;
        args.width = DIALOG_BUTTON_WIDTH;
        args.caption = captions_[slot];
        args.skin = &buttonSkin_;
        args.tooltipText = captions_[slot];
        buttons_[slot].createTextButton(window_, args);
        buttons_[slot].setFont(fontArgsOf(buttonFont_));
        buttonPositions_[slot] = {args.left, args.top};
        buttons_[slot].hostListMembership(1);
    }
    // Thunks 3 to 5 lead to pressButtonNumber(1) to (3).
    for (int i = 0; i < 3; ++i) buttons_[static_cast<std::size_t>(i)].setClickHandler(makeThunk(3 + i, 1));
}

void MessageDialog::startCountdown() {
    // The timer has no window, so the returned id is what identifies it later. The first text is
    // shown at once instead of after a second, and before widening, which measures it.
    countdownTimer_ = SetTimer(Hwnd(), 0, 1000, makeThunk(6, 4));
    showCountdown(countdownLength_);
    widenCountdownButton();
}

void MessageDialog::showCountdown(int secondsLeft) {
    std::string text = countdownTemplate_;
    const std::string seconds = std::to_string(secondsLeft);
    // The search goes on behind the inserted digits: "$/$" with 10 becomes "10/$", then "10/10".
    for (std::size_t at = text.find('$'); at != std::string::npos; at = text.find('$', at + seconds.size()))
        text.replace(at, 1, seconds);
    // The text is added to the stored title or caption, not to the one on screen, so earlier
    // counts don't pile up. Targets outside 0 to 3 show nothing.
    if (countdownTarget_ == 0)
        host_.caption(windowTitle_ + text, 1);
    else if (countdownTarget_ >= 1 && countdownTarget_ <= 3)
        button(countdownTarget_).caption(captions_[static_cast<std::size_t>(countdownTarget_ - 1)] + text, 1);
}

// A counting button grows to the left to show its text; the buttons before it move left
// to end 4 pixels before the next one begins.
void MessageDialog::widenCountdownButton() {
    if (countdownTarget_ < 1 || countdownTarget_ > 3) return;
    ButtonElement& counting = button(countdownTarget_);
    if (counting.isCreated() == 0) return;
    const int wide = measureText(counting.caption(), "宋体", 14, 0);
    // The right edge is read before the button moves and then stays fixed, so later buttons keep
    // their places. From left 278 and width 70 it is 348; a text 110 wide puts the left at 238,
    // and a 70 wide button before it goes to 164.
    const int right = counting.left() + counting.width();
    counting.left(right - wide);
    counting.width(wide);
    int nextLeft = counting.left();
    for (int n = countdownTarget_ - 1; n >= 1; --n) {
        ButtonElement& before = button(n);
        if (before.isCreated() == 0) continue;
        before.left(nextLeft - 4 - before.width());
        nextLeft = before.left();
    }
}

}  // namespace sonivex
