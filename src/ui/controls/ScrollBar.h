// The library's custom-drawn scroll bars: a track with an arrow button at each end and a
// thumb between them. A bar keeps an integer range (minimum, maximum, position) and its
// steps, lays out its part rectangles in its own coordinates (the track starts at 0, 0),
// turns presses, drags, auto-repeat and (vertical only) the wheel into position changes,
// and reports each change a user caused to its scroll handler. The owner sets the thumb
// length from its own content size; a position the owner sets never calls the handler.
//
// The vertical and the horizontal bar are twins: one class tells both, with `vertical()`
// choosing the axis ("along" is y for the vertical bar, x for the horizontal one) and the
// few rules in which the horizontal bar differs (no clamping in the position setter, no
// wheel, no mouse-up handler, a thumb one pixel further on, a negative arrow length kept).
//
// Model, layout and hit tests: ScrollBar.cpp; messages and the repeat timer:
// ScrollBarInput.cpp; painting and colours: ScrollBarPaint.cpp.
#pragma once

#include <memory>
#include <array>
#include <cstdint>
#include <optional>

#include "platform/types.h"
#include "ui/controls/scroll_paint_frame.h"
#include "ui/core/ComponentBase.h"
#include "ui/draw/StateSkin.h"

namespace sonivex {

class Canvas;

enum class ScrollPart : int { None = -1, Thumb = 1, Track = 2, BackArrow = 3, ForwardArrow = 4 };
enum class ScrollAction : int { None = 0, ThumbDrag = 1, LineBack = 2, LineForward = 3, Page = 4, Wheel = 5 };

// The four part rectangles as integers (each float edge truncated toward zero).
struct PartRects {
    platform::Rect track, backArrow, forwardArrow, thumb;
};

// The 23 appearance colours, in their stored order.
enum ScrollColour : int {
    TRACK_BORDER, TRACK_FILL, THUMB_HOT_FILL, THUMB_HOT_SHADE_START, THUMB_HOT_SHADE_END, THUMB_BASE_FILL,
    THUMB_SHADE_START, THUMB_SHADE_END, THUMB_BORDER,
    BACK_PRESSED_SHADE_START, BACK_PRESSED_SHADE_END, BACK_HOVER_SHADE_START, BACK_HOVER_SHADE_END,
    BACK_HOT_BORDER, BACK_FILL, BACK_BORDER,
    FORWARD_PRESSED_SHADE_START, FORWARD_PRESSED_SHADE_END, FORWARD_HOVER_SHADE_START, FORWARD_HOVER_SHADE_END,
    FORWARD_HOT_BORDER, FORWARD_FILL, FORWARD_BORDER,
};
inline constexpr int kScrollColourCount = 23;
using ScrollColours = std::array<platform::Argb, kScrollColourCount>;
using ScrollColourChanges = std::array<std::optional<platform::Argb>, kScrollColourCount>;

// The create arguments after the host window; each one not given takes its default.
struct ScrollBarCreateArgs {
    platform::Hwnd host = {};
    int parentIndex = 0;
    int left = 0;
    int top = 0;
    std::optional<int> width = {}, height = {};  // 14 across, 100 along
    std::optional<int> minimum = {}, maximum = {}, lineStep = {}, pageStep = {}, position = {};
    platform::ColorRef baseColor = {};
    int animatedHover = 0;
    std::optional<int> roundedStyle = {};  // 1
    std::optional<int> arrowLength = {};   // 15
    std::optional<int> visible = {};       // vertical only; 1
};

// The draw context names the bar's painter gives its draw hook.
inline constexpr const char* kScrollDrawContextNames = "当前位置|最大位置|最小位置";

class ScrollBarElement : public FramedElement {
public:
    ~ScrollBarElement() override;
    ScrollBarElement(const ScrollBarElement&) = delete;
    ScrollBarElement& operator=(const ScrollBarElement&) = delete;

    bool vertical() const { return vertical_; }

    // ---- Range and steps ------------------------------------------------------------------
    int create(const ScrollBarCreateArgs& args);
    // Nothing given: only returns the position. A value is stored (clamped to the range
    // by the vertical bar), the thumb laid out and, with redraw (1 when not given), the bar
    // repainted. A given suppress value goes to the suppress flag. Never calls the handler.
    int position(std::optional<int> value = {}, std::optional<int> redraw = {}, std::optional<int> suppress = {});
    // Stores each value given unchanged: no clamping, no layout, no repaint.
    int setRange(std::optional<int> minimum, std::optional<int> maximum, std::optional<int> lineStep = {},
                 std::optional<int> pageStep = {}, std::optional<int> position = {},
                 std::optional<int> wheelStep = {});
    int getMaximum() const { return maximum_; }
    int getMinimum() const { return minimum_; }
    int lineStep(std::optional<int> value = {});
    int pageStep(std::optional<int> value = {});
    int wheelStep(std::optional<int> value = {});
    int getWheelStep() const { return wheelStep_; }
    int suppressNextScrollEvent(std::optional<int> value = {});

    // ---- Geometry -------------------------------------------------------------------------
    PartRects getPartRects() const;
    platform::RectF trackRect() const { return trackRect_; }
    platform::RectF thumbRect() const { return thumbRect_; }
    platform::RectF backArrowRect() const { return backArrowRect_; }
    platform::RectF forwardArrowRect() const { return forwardArrowRect_; }
    // Thumb length along the bar; no layout, no repaint.
    int setThumbLength(int length);
    int getThumbLength() const;
    // Track length along the bar and the element's size with it, then layoutParts.
    int setBarLength(int length);
    int getArrowLength() const { return arrowLength_; }
    void layoutParts();
    void layoutThumb();
    // Hit tests, in the order thumb, back arrow, forward arrow, track; edges inside.
    ScrollPart hitTestPart(int x, int y) const;
    ScrollPart hitTestHostPoint(int x, int y) const;

    // ---- Actions and handlers -------------------------------------------------------------
    // Applies an action (derived from the part under the packed host point when not
    // given), calls the handler unless suppressed, repaints. 0 when the position is below
    // the minimum or at the maximum, else 1.
    int performScrollAction(platform::LPARAM point, std::optional<ScrollAction> action = {});
    int setScrollHandler(Routine routine) { scrollHandler_ = routine; return 1; }
    void setMouseUpHandler(Routine routine) { mouseUpHandler_ = routine; }
    void beginThumbDrag(platform::LPARAM point);
    void clearDragMark() { thumbDragMark_ = 0; }
    void storeSpareValue(int value) { spareValue_ = value; }
    void setHotPart(ScrollPart part);
    ScrollPart hotPart() const { return hotPart_; }
    int buttonDown() const { return buttonDown_; }
    ScrollAction repeatAction() const { return repeatAction_; }
    std::intptr_t repeatTimer() const { return repeatTimer_; }
    void resetState();

    // ---- Appearance (ScrollBarPaint.cpp) ----------------------------------------------------
    std::intptr_t paint(int mode) override;
    void redraw() override;
    void paintAnimated();
    void drawBar(Canvas& canvas, int attached);
    void deriveColours();
    void setAppearance(const ScrollColourChanges& colours, std::optional<int> redraw = {});
    const ScrollColours& colours() const { return colours_; }
    // Deep copies of the skins given (nullptr leaves a skin alone); then paint mode 9.
    void setSkins(const StateSkin* track, const StateSkin* thumb, const StateSkin* backArrow,
                  const StateSkin* forwardArrow);
    int roundedStyle() const { return roundedStyle_; }

    std::intptr_t onTimer(platform::Hwnd hwnd, platform::UINT msg, std::intptr_t id, platform::DWORD time) override;

protected:
    explicit ScrollBarElement(bool vertical) : vertical_(vertical) {}
    // The bar's part of a copy (control_copies.cpp): values, rectangles, skins and
    // handlers; no timer, buffer or window.
    void copyBarFrom(const ScrollBarElement& other);
    std::optional<platform::LRESULT> onMessage(platform::Hwnd hwnd, platform::UINT msg, platform::WPARAM wParam,
                                               platform::LPARAM lParam) override;

private:
    // Along/across views of the float records.
    static float& along(platform::RectF& r, bool vertical) { return vertical ? r.y : r.x; }
    static float& alongLength(platform::RectF& r, bool vertical) { return vertical ? r.h : r.w; }
    float trackLength() const { return vertical_ ? trackRect_.h : trackRect_.w; }
    float thumbLength() const { return vertical_ ? thumbRect_.h : thumbRect_.w; }
    float thumbStart() const { return vertical_ ? thumbRect_.y : thumbRect_.x; }
    int localAlong(platform::LPARAM point) const;
    int clampToRange(int value) const;
    // The thumb-drag step of performScrollAction; false when the position stays.
    bool dragThumb(platform::LPARAM point);
    void onButtonDown(platform::LPARAM lParam);
    void onButtonUp();
    // Ends a press whose capture went elsewhere: no more repeats, press state cleared.
    void abandonPress();
    // The press capture: the bar becomes the host's cursor element (the host routes the
    // mouse to it while the button is held) and the host window takes the mouse, so a
    // release outside the window still comes back. Releasing leaves a capture that
    // another window or element has taken over alone.
    void takeCapture();
    void releaseCapture();
    bool holdsCapture() const;
    void restartRepeat(int intervalMs);
    void stopRepeat();
    void drawTrack(Canvas& canvas, const platform::Rect& bar);
    void drawThumb(Canvas& canvas, const platform::Rect& bar);
    void drawArrow(Canvas& canvas, const platform::Rect& bar, bool back);

    const bool vertical_;

protected:
    // Members in the order construction builds them: the part rectangles, then the skins.
    platform::RectF trackRect_{}, thumbRect_{}, backArrowRect_{}, forwardArrowRect_{};
    StateSkin backArrowSkin_, forwardArrowSkin_, trackSkin_, thumbSkin_;

private:
    platform::Hwnd hostWindow_;
    int dragReference_ = 0;
    int thumbDragMark_ = 0;
    int buttonDown_ = 0;
    ScrollAction repeatAction_ = ScrollAction::None;
    int pageForward_ = 0;
    platform::ColorRef baseColor_;
    int minimum_ = 0, maximum_ = 0, position_ = 0, lineStep_ = 0, pageStep_ = 0;
    Routine scrollHandler_ = 0;
    ScrollPart hotPart_ = ScrollPart(0);
    ScrollPart previousHotPart_ = ScrollPart(0);
    std::intptr_t repeatTimer_ = 0;
    int thumbLayoutBusy_ = 0;
    int animatedHover_ = 0;
    int wheelStep_ = 0;
    platform::Hdc elementDc_;
    int roundedStyle_ = 0;
    int arrowLength_ = 0;
    int paintBusy_ = 0;
    Routine mouseUpHandler_ = 0;
    int spareValue_ = 0;
    int suppressNextScrollEvent_ = 0;
    ScrollColours colours_{};
};

class VScrollBarElement final : public ScrollBarElement {
public:
    VScrollBarElement();
    std::unique_ptr<VScrollBarElement> copy() const;
};

class HScrollBarElement final : public ScrollBarElement {
public:
    HScrollBarElement();
    std::unique_ptr<HScrollBarElement> copy() const;
};

}  // namespace sonivex
