/*
 * Builds the caption buttons as items of one toolbar from a table that holds each button's bit,
 * name and strip frames. build loads the strip of the style into the caller's image list, creates
 * the bar and adds the buttons of the mask in table order; showMaximized later swaps the name and
 * frames of one item. The style passed to showMaximized has to be the one given to build, because
 * the same button sits at different frame numbers in the two strips.
 */
#include "ui/controls/CaptionToolbar.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "ui/core/UiLibrary.h"

namespace sonivex {

using namespace platform;

namespace {

constexpr ColorRef kStyle0Key{0x7F007F};

// One button: its bit, name, and frames of the two strips (normal, hover, pressed,
// disabled; the flat strip has no disabled look).
struct CaptionButton {
    int bit;
    const char* name;
    std::array<int, 4> classicFrames;
    std::array<int, 3> flatFrames;
};

// In the order of the bar, left to right.
constexpr CaptionButton kButtons[] = {
    {CAPTION_BUTTON_SKIN, "换肤", {6, 7, 8, 9}, {16, 17, 18}},
    {CAPTION_BUTTON_MENU, "菜单", {11, 12, 13, 14}, {13, 14, 15}},
    {CAPTION_BUTTON_MINIMIZE, "最小化", {15, 16, 17, 18}, {10, 11, 12}},
    {CAPTION_BUTTON_MAXIMIZE, "最大化", {19, 20, 21, 22}, {4, 5, 6}},
    {CAPTION_BUTTON_CLOSE, "关闭", {27, 28, 29, 30}, {1, 2, 3}},
};
// Bound by position: the maximise entry has to stay fourth in kButtons, or showMaximized gives an
// unmaximised window another button's name and frames.
constexpr const CaptionButton& kMaximizeButton = kButtons[3];
// The maximise button of a maximised window.
constexpr CaptionButton kRestoreButton = {CAPTION_BUTTON_MAXIMIZE, "还原", {23, 24, 25, 26}, {7, 8, 9}};

bool buildsBar(int style) { return style == 0 || style == 1; }

// A button's frames in the strip of the style.
struct ButtonFrames {
    int normal = 0;
    std::optional<int> hover, pressed, disabled;
};

// Any style but 0 reads the flat frames, so build rules out other styles first. Maximise gives 19,
// 20, 21, 22 in style 0, and 4, 5, 6 with no disabled frame in style 1.
ButtonFrames framesOf(const CaptionButton& button, int style) {
    if (style == 0) {
        const auto& f = button.classicFrames;
        return {f[0], f[1], f[2], f[3]};
    }
    const auto& f = button.flatFrames;
    return {f[0], f[1], f[2], std::nullopt};
}

}  // namespace

std::unique_ptr<CaptionBar> makeCaptionBar() { return std::make_unique<CaptionToolbar>(); }

// Returns the number of the maximise item. 0 comes back when no bar was made, but also when the
// bar stands and the mask has no maximise bit, so 0 alone does not mean failure.
int CaptionToolbar::build(Hwnd hostWindow, int mask, int style, int borderWidth, int clientWidth,
                          ImageList& staging) {
    const int width = captionButtonsWidth(mask, style);
    if (width == 0 || !buildsBar(style)) return 0;
    const BuiltinImages& strips = uiLibrary().images;
    if (style == 0) {
        staging.loadStrip(strips.captionStrip, kStyle0Key);
    } else {
        staging.loadStrip(strips.captionStrip2);
    }
    const Point at = captionToolbarPlace(clientWidth, width, borderWidth, style);
    ToolbarCreateArgs place;
    place.left = at.x;
    place.top = at.y;
    place.width = width;
    place.height = CAPTION_TOOLBAR_HEIGHT;
    if (create(hostWindow, staging, place) == 0) return 0;
    int maximizeItem = 0;
    for (const CaptionButton& button : kButtons) {
        // Buttons left out get no item, so the maximise number is taken from addItem, not from the
        // table position.
        if ((mask & button.bit) == 0) continue;
        const ButtonFrames frames = framesOf(button, style);
        ToolbarItemArgs item;
        item.tipText = button.name;
        item.hoverImage = frames.hover;
        item.pressedImage = frames.pressed;
        item.disabledImage = frames.disabled;
        const int number = addItem(frames.normal, item);
        if (button.bit == CAPTION_BUTTON_MAXIMIZE) maximizeItem = number;
    }
    return maximizeItem;
}

void CaptionToolbar::showMaximized(int item, int style, bool maximized, bool repaint) {
    const CaptionButton& look = maximized ? kRestoreButton : kMaximizeButton;
    const ButtonFrames frames = framesOf(look, style);
    ToolbarItemChange change;
    change.tipText = std::string(look.name);
    change.normalImage = frames.normal;
    change.hoverImage = frames.hover;
    change.pressedImage = frames.pressed;
    change.disabledImage = frames.disabled;
    change.redraw = repaint ? 1 : 0;
    setItem(item, change);
}

bool CaptionToolbar::hasItem(int number) const { return item(number) != nullptr; }

void CaptionToolbar::copyBarFrom(const CaptionBar& other) {
    copyFrom(static_cast<const CaptionToolbar&>(other));
}

}  // namespace sonivex
