// A small element of two halves that steps a value kept by another element: a press on
// the first half (upper, or left) calls the owner's step routine with -1, on the second
// half (lower, or right) with +1, once at the press and then every 200 ms while the
// button stays down. Boxed look: each half a shaded box with a grey arrow; flat look: only
// the arrows, tinted while the mouse is over a half. The spin button owns no value.
//
// Also the routine that draws an image centred in a box, tinted through a colour matrix
// when highlighted (the flat arrows here, the colour picker's arrow elsewhere).
#pragma once

#include <memory>
#include <optional>

#include "platform/types.h"
#include "ui/controls/scroll_paint_frame.h"
#include "ui/core/ComponentBase.h"

namespace platform {
struct GpImage;
}

namespace sonivex {

class Canvas;

// The create arguments after the host window.
struct SpinButtonCreateArgs {
    platform::Hwnd host = {};
    int parentIndex = 0;
    int left = 0;
    int top = 0;
    int width = 60;
    int height = 25;
    int vertical = 0;
    std::optional<platform::ColorRef> boxColor = {};  // 0xFF8800
    std::optional<int> visible = {};               // 1
};

class SpinButtonElement final : public FramedElement {
public:
    SpinButtonElement();
    // A copy of its own (control_copies.cpp): every value and owned member, nothing native
    // (buffer, timers, tooltip window); no element until it is created.
    std::unique_ptr<SpinButtonElement> copy() const;
    ~SpinButtonElement() override;
    SpinButtonElement(const SpinButtonElement&) = delete;
    SpinButtonElement& operator=(const SpinButtonElement&) = delete;

    // Stores the orientation, colour and gap, and lays the halves out even when the
    // element base refuses (the index returned is then 0).
    int create(const SpinButtonCreateArgs& args);
    int style(std::optional<int> value = {});
    // The halves from the element's size, the gap and the fixed half size.
    void layout();
    void setFixedHalfSize(int value) { fixedHalfSize_ = value; }
    // A copy of the first half (which = 0) or of the second.
    platform::Rect halfRect(int which) const { return which == 0 ? firstHalf_ : secondHalf_; }
    int gap(std::optional<int> value = {});
    void draw(int mode);
    // 1 in the first half, 2 in the second, 0 elsewhere; a point in host coordinates,
    // both edges of each half inside.
    int hitTest(int x, int y) const;
    void setStepHandler(Routine routine) { stepHandler_ = routine; }
    void reset();

    int hoverPart() const { return hoverPart_; }
    int pressed() const { return pressed_; }
    int hovered() const { return hovered_; }
    std::intptr_t timerId() const { return timerId_; }

    platform::LRESULT handleMessage(platform::Hwnd hwnd, platform::UINT msg, platform::WPARAM wParam,
                                    platform::LPARAM lParam) override;
    std::intptr_t paint(int mode) override;
    std::intptr_t onTimer(platform::Hwnd hwnd, platform::UINT msg, std::intptr_t id, platform::DWORD time) override;

private:
    void step();
    void stopRepeat();
    // Ends a held press whose mouse capture was lost.
    void abandonPress();
    void drawHalf(Canvas& canvas, int half);

    // Members in the order construction builds them.
    platform::Rect firstHalf_{}, secondHalf_{};
    int vertical_ = 0;
    Routine stepHandler_ = 0;
    std::intptr_t timerId_ = 0;
    int hovered_ = 0;
    int pressed_ = 0;
    int hoverPart_ = 0;
    platform::ColorRef boxColor_;
    int style_ = 0;
    int gap_ = 0;
    int fixedHalfSize_ = 0;
};

// Draws the image at its own size centred in the box; highlighted, through a colour
// matrix whose alpha row adds the pixel's alpha to red (mode 16), green (17), blue (18),
// to all three by 1, 0.3 and 0.5 (any other mode), or to red by 0.8 (no mode).
void drawImageCentredWithMatrix(Canvas& canvas, platform::GpImage* image, float x, float y, float width,
                                float height, bool highlighted = false, std::optional<int> mode = {});

}  // namespace sonivex
