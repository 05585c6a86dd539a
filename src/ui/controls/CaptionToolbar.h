// The caption-button bar every host embeds in its top-right corner (the host sees it as a
// CaptionBar, ui/window/CaptionBar.h): one toolbar whose items are the skin, menu,
// minimise, maximise or restore and close buttons the host's mask asks for, cut from the
// built-in caption strip of the caption style. Each item's tip text is the button's name,
// by which the host runs the button's command.
//
// Style 0 is the classic strip (four looks a button), style 1 the flat strip (three looks,
// no disabled one); any other style builds no bar.
#pragma once

#include <string>

#include "platform/types.h"
#include "ui/controls/ToolbarElement.h"
#include "ui/draw/ImageList.h"
#include "ui/window/CaptionBar.h"

namespace sonivex {

class CaptionToolbar final : public ToolbarElement, public CaptionBar {
public:
    ElementBase& element() override { return *this; }
    const ElementBase& element() const override { return *this; }
    int build(platform::Hwnd hostWindow, int mask, int style, int borderWidth, int clientWidth,
              ImageList& staging) override;
    void showMaximized(int item, int style, bool maximized, bool repaint) override;
    void setClickRoutine(Thunk routine) override { setItemClickHandler(routine); }
    bool hasItem(int item) const override;
    std::string itemName(int item) const override { return itemTipText(item); }
    // The other bar is a caption toolbar too: makeCaptionBar makes no other kind.
    void copyBarFrom(const CaptionBar& other) override;
};

}  // namespace sonivex
