/*
 * Computes the caption bar's width and top-left corner from the mask, style and border alone,
 * keeping no state, so equal arguments give equal places.
 */
#include "ui/window/CaptionBar.h"

namespace sonivex {

using namespace platform;

namespace {

constexpr int kButtonWidth = 28;
constexpr int kCloseWidthStyle0 = 42;
constexpr int kCloseWidthStyle1 = 39;

}  // namespace

int captionButtonsWidth(int mask, int style) {
    int width = 0;
    if ((mask & CAPTION_BUTTON_CLOSE) != 0) {
        width += style == 0 ? kCloseWidthStyle0 : style == 1 ? kCloseWidthStyle1 : 0;
    }
    for (int bit : {CAPTION_BUTTON_MAXIMIZE, CAPTION_BUTTON_MINIMIZE, CAPTION_BUTTON_MENU, CAPTION_BUTTON_SKIN}) {
        if ((mask & bit) != 0) width += kButtonWidth;
    }
    return width;
}

Point captionToolbarPlace(int clientWidth, int toolbarWidth, int borderWidth, int style) {
    const bool framed = borderWidth > 0;
    // In style 0, a bar 126 wide in a client area of 800 with border 4 lands at x 672, y 2.
    const int lift = style == 1 ? (framed ? 3 : 1) : (framed ? 2 : 0);
    return {clientWidth - toolbarWidth - borderWidth + (framed ? 2 : 0), borderWidth - lift};
}

}  // namespace sonivex
