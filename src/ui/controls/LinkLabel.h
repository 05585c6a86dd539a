// A one-line text element that behaves as a hyperlink: another colour while the mouse is
// over it and once it has been used, the hand cursor, and a click that opens its web
// address unless the click handler, asked first, declines. Only http and https
// addresses are opened, handed to the browser as one argument and never through a shell.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/types.h"
#include "ui/controls/scroll_paint_frame.h"
#include "ui/core/ComponentBase.h"

namespace sonivex {

struct LinkLabelCreateArgs {
    platform::Hwnd host = {};
    int parentIndex = 0;
    int left = 0;
    int top = 0;
    int width = 150;
    int height = 25;
    std::string caption = {};
    std::string address = {};
    platform::ColorRef hoverColor{0xC56A31};
    platform::ColorRef visitedColor{0x000080};
    platform::ColorRef backColor{0};  // with alpha 0: transparent
    int backAlpha = 0;
    int frame = 0;
    std::optional<platform::ColorRef> frameColor = {};
    const StateSkin* skin = nullptr;
};

class LinkLabelElement final : public FramedElement {
public:
    LinkLabelElement();
    // A copy of its own (control_copies.cpp): every value and owned member, nothing native
    // (buffer, timers, tooltip window); no element until it is created.
    std::unique_ptr<LinkLabelElement> copy() const;
    ~LinkLabelElement() override;
    LinkLabelElement(const LinkLabelElement&) = delete;
    LinkLabelElement& operator=(const LinkLabelElement&) = delete;

    int create(const LinkLabelCreateArgs& args);
    std::string address(std::optional<std::string> text = {});
    std::string extraText(std::optional<std::string> text = {});
    // Marks the link visited and opens its address. 1 when the address opened or there is
    // none; 0, and not visited, when the address is refused or the browser cannot start.
    int visit();
    void setColors(std::optional<platform::ColorRef> text = {}, std::optional<platform::ColorRef> hover = {},
                   std::optional<platform::ColorRef> visited = {});
    int isVisited() const { return visited_; }
    void setClickHandler(Routine r) { clickHandler_ = r; }
    void setTextRenderingHint(int hint) { textRenderingHint_ = hint; }
    void reset();
    // Bit 0 clear disables clicks.
    void setClickEnabled(int flag) { clickDisabled_ = (flag & 1) == 0 ? 1 : 0; }

    int hovered() const { return hovered_; }
    int textRenderingHint() const { return textRenderingHint_; }
    platform::ColorRef hoverColor() const { return hoverColor_; }
    platform::ColorRef visitedColor() const { return visitedColor_; }
    int borderInset() const { return borderInset_; }
    // The colour the caption is drawn in now: hover, then visited, then the font's.
    platform::ColorRef stateColor();

    platform::LRESULT handleMessage(platform::Hwnd hwnd, platform::UINT msg, platform::WPARAM wParam,
                                    platform::LPARAM lParam) override;
    std::intptr_t paint(int mode) override;

private:
    void onClick();
    void draw(Canvas& canvas);

    int linkMode_ = 1;
    platform::ColorRef hoverColor_{0xC56A31}, visitedColor_{0x000080};
    int borderInset_ = 0;
    platform::ColorRef borderColor_{0};
    int cornerRadius_ = 0;
    int visited_ = 0;
    std::string address_, extraText_;
    int hovered_ = 0;
    Routine clickHandler_ = 0;
    int textRenderingHint_ = 0;
    int clickDisabled_ = 0;
};

}  // namespace sonivex
