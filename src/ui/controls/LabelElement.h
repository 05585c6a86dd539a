// The label: the windowless text element and the most used one. It shows its caption in
// the element's font with a horizontal and a vertical alignment, on one line (line breaks
// dropped, cut text ending in an ellipsis) or wrapped, over an optional back colour and an
// optional four-state skin. It has no input of its own: mouse and focus events reach the
// application through the host and the element base like any element's.
#pragma once

#include <memory>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/types.h"
#include "ui/controls/ElementPaintTarget.h"
#include "ui/core/ElementBase.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/GlowText.h"

namespace sonivex {

// What LabelElement::create takes after the host window; a value left unset is "not given".
struct LabelCreateArgs {
    int parentIndex = 0;
    int left = 0;
    int top = 0;
    std::optional<int> width;   // 100
    std::optional<int> height;  // 30
    std::string caption;
    std::optional<int> horizontalAlignment;  // 0 near
    std::optional<int> multiLine;            // 0
    std::optional<int> ellipsis;             // 0
    std::optional<std::int32_t> backColour;  // -1, none
    std::optional<int> backAlpha;
    const StateSkin* skin = nullptr;
    int focusable = 0;
    std::optional<int> verticalAlignment;  // 1 middle
};

class LabelElement final : public ElementBase {
public:
    LabelElement();
    // A copy of its own (control_copies.cpp): every value and owned member, nothing native
    // (buffer, timers, tooltip window); no element until it is created.
    std::unique_ptr<LabelElement> copy() const;
    // The same copy into an object that exists and was never created (a member of
    // another object that is being copied).
    void copyFrom(const LabelElement& other);

    // The element index, or 0 when the window is no host of the library. A label that is
    // created already answers its index and changes nothing. Create holds no range; only
    // the setters keep the alignments to 0..2.
    int create(platform::Hwnd hostWindow, const LabelCreateArgs& args = {});
    // Get, or set and repaint at once; a value outside 0..2 changes nothing and answers
    // the current one.
    int horizontalAlignment(std::optional<int> value = {});
    int verticalAlignment(std::optional<int> value = {});
    int multiLine() const { return multiLine_; }
    int ellipsis() const { return ellipsis_; }
    // Clears the label's members on WM_DESTROY; the vertical alignment keeps its value.
    void resetLabelMembers();

    // Mode 0 draws into the buffer, 9 draws and presents; any other mode draws nothing.
    std::intptr_t paint(int mode) override;

protected:
    std::optional<platform::LRESULT> onMessage(platform::Hwnd hwnd, platform::UINT msg, platform::WPARAM wParam,
                                               platform::LPARAM lParam) override;

private:
    int setAlignment(int& member, std::optional<int> value);
    void drawCaption(Canvas& canvas, const FontSpec& font, const platform::RectF& layout);

    std::int32_t horizontalAlignment_ = 0;
    std::int32_t verticalAlignment_ = 0;
    std::int32_t multiLine_ = 0;
    std::int32_t ellipsis_ = 0;
    platform::Hdc paintDc_;
};

// The caption as a single-line label shows it: every CR LF pair removed, a lone CR or LF kept.
std::string stripLineBreaks(const std::string& text);

}  // namespace sonivex
