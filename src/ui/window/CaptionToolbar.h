// The caption-button bar every host embeds in its top-right corner: one toolbar whose
// items are the skin, menu, minimise, maximise or restore and close buttons the host's
// mask asks for, cut from the built-in caption strip of the caption style. Each item's tip
// text is the button's name, by which the host runs the button's command.
//
// Style 0 is the classic strip (four looks a button), style 1 the flat strip (three looks,
// no disabled one); any other style builds no bar.
#pragma once

#include "platform/types.h"
#include "ui/controls/ToolbarElement.h"
#include "ui/draw/ImageList.h"

namespace sonivex {

// The bits of the caption-button mask.
inline constexpr int CAPTION_BUTTON_CLOSE = 1;
inline constexpr int CAPTION_BUTTON_MAXIMIZE = 2;
inline constexpr int CAPTION_BUTTON_MINIMIZE = 4;
inline constexpr int CAPTION_BUTTON_MENU = 8;
inline constexpr int CAPTION_BUTTON_SKIN = 16;

inline constexpr int CAPTION_TOOLBAR_HEIGHT = 21;

// The width of the buttons the mask asks for in the style (the close button is 42 px in
// style 0, 39 in style 1 and 0 in any other; every other button 28).
int captionButtonsWidth(int mask, int style);
// The bar's top-left corner in a client area of that width; the same place at creation
// and at every resize: flush with the corner on a frameless window, over the frame's
// inner edge on a framed one.
platform::Point captionToolbarPlace(int clientWidth, int toolbarWidth, int borderWidth, int style);

class CaptionToolbar final : public ToolbarElement {
public:
    // Creates the bar on the host with one item for each button of the mask, in the order
    // skin, menu, minimise, maximise, close. The strip is cut into `staging`, which the
    // caller empties again (the bar keeps its own copy). The maximise button's item
    // number, 0 when there is none or the style builds no bar.
    int build(platform::Hwnd hostWindow, int mask, int style, int borderWidth, int clientWidth,
              ImageList& staging);
    // Gives the maximise button the restore look and name ("还原") or back the maximise
    // look and name ("最大化"); it repaints only when asked.
    void showMaximized(int item, int style, bool maximized, bool repaint);
};

}  // namespace sonivex
