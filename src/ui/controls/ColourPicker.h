// A colour swatch with a small down-arrow at its right; a click opens the desktop's
// colour dialog. A chosen colour becomes the swatch's colour and is reported to one
// handler, a cancel (or a dialog that cannot be shown) to another, with the colour kept.
#pragma once

#include <memory>
#include <optional>

#include "platform/shell/dialogs.h"
#include "platform/types.h"
#include "ui/controls/scroll_paint_frame.h"
#include "ui/core/ComponentBase.h"

namespace sonivex {

struct ColourPickerCreateArgs {
    platform::Hwnd host = {};
    int parentIndex = 0;
    int left = 0;
    int top = 0;
    int width = 80;
    int height = 25;
    std::int32_t colour = 0;
    platform::ColorRef backColor{0xFFFFFF};
    int backAlpha = 200;
    int border = 1;
    platform::ColorRef borderColor{0};
    const StateSkin* skin = nullptr;
    platform::Point dialogPosition{};
};

class ColorPickerElement final : public FramedElement {
public:
    ColorPickerElement();
    // A copy of its own (control_copies.cpp): every value and owned member, nothing native
    // (buffer, timers, tooltip window); no element until it is created.
    std::unique_ptr<ColorPickerElement> copy() const;
    ~ColorPickerElement() override;
    ColorPickerElement(const ColorPickerElement&) = delete;
    ColorPickerElement& operator=(const ColorPickerElement&) = delete;

    int create(const ColourPickerCreateArgs& args);
    void layout();
    // 1 in the arrow, 0 in the swatch, -1 elsewhere; element coordinates, right and bottom
    // edges inside.
    int hitTest(int x, int y) const;
    std::int32_t color(std::optional<std::int32_t> value = {});
    void setColorChosenHandler(Routine r) { colorChosenHandler_ = r; }
    void setCancelledHandler(Routine r) { cancelledHandler_ = r; }
    int openOnClick(std::optional<int> value = {});
    // Runs the dialog modally: the chosen colour, or nothing when it was cancelled or could
    // not be shown (the colour then stays), so a caller can tell the two apart.
    std::optional<std::int32_t> chooseColor();
    // The colour after the dialog: the chosen one, or the unchanged one on a cancel.
    std::int32_t pickColor();
    // The custom colours of the dialog record: all white until the first dialog, which
    // offers 16 random ones; what the dialog hands back (a user's edits) is kept until the
    // next dialog draws new ones.
    const platform::CustomColours& customColours() const { return customColours_; }
    void reset();

    const platform::Rect& swatchRect() const { return swatchRect_; }
    const platform::Rect& arrowRect() const { return arrowRect_; }
    int borderInset() const { return borderInset_; }
    int hoverPart() const { return hoverPart_; }

    platform::LRESULT handleMessage(platform::Hwnd hwnd, platform::UINT msg, platform::WPARAM wParam,
                                    platform::LPARAM lParam) override;
    std::intptr_t paint(int mode) override;

private:
    void draw(Canvas& canvas);

    std::int32_t color_ = 0;
    platform::Rect swatchRect_{};
    int borderInset_ = 0;
    platform::ColorRef borderColor_{0};
    int arrowWidth_ = 16;
    platform::Rect arrowRect_{};
    int hoverPart_ = 0;
    Routine colorChosenHandler_ = 0;
    platform::Point dialogPosition_{};
    int openOnClick_ = 1;
    Routine cancelledHandler_ = 0;
    platform::CustomColours customColours_;
};

}  // namespace sonivex
