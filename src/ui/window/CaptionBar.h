// The caption-button bar as the host sees it. Every host has one in its top-right corner:
// the skin, menu, minimise, maximise or restore and close buttons the host's mask asks
// for, in the caption style. The bar is a control (ui/controls/CaptionToolbar.h, a
// toolbar); the host holds it through this interface and gets it from makeCaptionBar,
// which the control defines, so the host never names the control's class. Each item's
// name is its button's name, by which the host runs the button's command.
//
// Style 0 is the classic strip, style 1 the flat strip; any other style builds no bar.
// The mask's bits, the bar's width and its place are the host's geometry and live here.
#pragma once

#include <memory>
#include <string>

#include "platform/types.h"
#include "ui/core/MethodThunk.h"

namespace sonivex {

class ElementBase;
class ImageList;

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

class CaptionBar {
public:
    virtual ~CaptionBar() = default;

    // The bar as an element of its host: created, placed, raised and torn down as any.
    virtual ElementBase& element() = 0;
    virtual const ElementBase& element() const = 0;
    // Creates the bar on the host with one item for each button of the mask, in the order
    // skin, menu, minimise, maximise, close. The strip is cut into `staging`, which the
    // caller empties again (the bar keeps its own copy). The maximise button's item
    // number, 0 when there is none or the style builds no bar.
    virtual int build(platform::Hwnd hostWindow, int mask, int style, int borderWidth, int clientWidth,
                      ImageList& staging) = 0;
    // Gives the maximise button the restore look and name ("还原") or back the maximise
    // look and name ("最大化"); it repaints only when asked.
    virtual void showMaximized(int item, int style, bool maximized, bool repaint) = 0;
    // The routine a click on an item calls with [host window, bar index, item].
    virtual void setClickRoutine(Thunk routine) = 0;
    virtual bool hasItem(int item) const = 0;
    // The item's name ("" for no item).
    virtual std::string itemName(int item) const = 0;
    // Takes another bar's look and items as a copy of its own (see HostWindow::copyFrom);
    // this bar was never created.
    virtual void copyBarFrom(const CaptionBar& other) = 0;
};

// A new bar that was never created (defined with the control).
std::unique_ptr<CaptionBar> makeCaptionBar();

}  // namespace sonivex
