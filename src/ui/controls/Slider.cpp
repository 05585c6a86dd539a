/*
 * Turns an integer position into a thumb place on a track, and a point on the track back into a
 * position. The track rectangle comes from the element's size and the thumb from the track, so
 * layoutTrack has to run before layoutThumb. Keys, the wheel and the mouse come in through
 * onMessage; a move stores the position, places the thumb, calls the handler and then repaints.
 * Mouse points are shifted by hostLeft_ and hostTop_ before they are compared with the rectangles,
 * which are relative to the element.
 */
#include "ui/controls/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/win/messages.h"
#include "platform/win/win.h"
#include "ui/core/Events.h"
#include "ui/core/HostEvents.h"
#include "ui/core/HostTable.h"
#include "ui/core/Records.h"
#include "ui/core/WindowProperties.h"

namespace sonivex {

using namespace platform;

namespace {

// Converting NaN or an infinity to int is undefined in C++, so those become 0.
int trunc(double v) { return std::isfinite(v) ? static_cast<int>(std::trunc(v)) : 0; }

}  // namespace

SliderElement::SliderElement() {
    initComponentBase();
    initElementBase();
    trackSkin_.initialize();
    thumbSkin_.initialize();
    fillSkin_.initialize();
    rangeSkin_.initialize();
}

SliderElement::~SliderElement() { releaseNative(); }

int SliderElement::create(const SliderCreateArgs& args) {
    if (elementIndex_ > 0) return elementIndex_;
    if (GetProp(args.host, prop::Fc_lbID) < 1) return 0;
    minimum_ = args.minimum;
    maximum_ = args.maximum;
    // The limits have to be stored first, because clamped reads them. Without a given position the
    // slider starts at its minimum.
    position_ = clamped(args.position.value_or(args.minimum));
    smallStep_ = args.smallStep;
    pageStep_ = args.pageStep;
    showPanel_ = args.showPanel;
    seekStyle_ = args.seekStyle;
    rangeStart_ = args.rangeStart;
    rangeLength_ = args.rangeLength;
    thumbWidth_ = args.thumbWidth < 1 ? 12 : args.thumbWidth;
    thumbHeight_ = args.thumbHeight < 1 ? 12 : args.thumbHeight;
    vertical_ = args.vertical;
    useImages_ = 0;
    thumbRimColor_ = ColorRef(0x808080);
    trackColor_ = ColorRef(0);
    fillColor_ = ColorRef(0xDDCA22);
    rangeColor_ = ColorRef(0xFFFFFF);
    ElementCreateArgs base =
        ElementCreateArgs::at(args.host, args.parentIndex, {args.left, args.top, args.left + args.width, args.top + args.height});
    // The first paint is put off until both rectangles below are laid out.
    const int index = ElementBase::create(base, CLASS_SLIDER, 1, FirstPaint::AfterLayout);
    layoutTrack();
    layoutThumb();
    paintFirstFrame();
    return index;
}

int SliderElement::clamped(int value) const {
    if (value < minimum_) return minimum_;
    if (value > maximum_) return maximum_;
    return value;
}

// Without a value this only reads. A changed value moves the thumb and repaints but does not go
// through report, so setting the position from code calls no handler here.
int SliderElement::position(std::optional<int> value) {
    if (value && *value != position_) {
        position_ = *value > maximum_ ? maximum_ : *value;
        layoutThumb();
        paint(9);
    }
    return position_;
}

// The rectangle is kept as along and across the slider, not as x and y: left and right are y
// coordinates when it is vertical. A 200 by 20 horizontal slider and a 20 by 200 vertical one both
// get {5, 8, 195, 12}.
void SliderElement::layoutTrack() {
    const int along = vertical_ != 0 ? height_ : width_;
    const int across = vertical_ != 0 ? width_ : height_;
    const int top = trunc((across - 4) / 2.0);
    trackRect_ = {5, top, trunc(along - 5.0), top + 4};
}

void SliderElement::layoutThumb() {
    const int s = trackRect_.left, e = trackRect_.right;
    // A range of no values (maximum - minimum + 1 == 0) has no unit: the thumb stays at
    // the start instead of being placed from an infinite share.
    const double slots = static_cast<double>(maximum_) - minimum_ + 1;
    // Each value owns an equal share of the track. With a track from 5 to 195 and values 0 to 100,
    // the unit is 190 / 101, about 1.88, and position 50 starts at trunc(99.06) = 99.
    const double unit = slots != 0 ? (e - s) / slots : 0;
    int lead = trunc(s + unit * (static_cast<double>(position_) - minimum_));
    if (position_ == minimum_ || lead < s) lead = s;
    // This check comes after the one for the start and wins over it, so with minimum equal to
    // maximum the thumb sits at the end. In the example a 12 pixel thumb stops at 183, which
    // positions 95 to 100 share.
    if (position_ >= maximum_ || lead > e - thumbWidth_) lead = e - thumbWidth_;
    const int cross = trunc(trackRect_.top - thumbHeight_ / 2.0);
    if (vertical_ != 0) {
        thumbRect_ = {cross, lead, cross + thumbWidth_, lead + thumbHeight_};
    } else {
        thumbRect_ = {lead, cross, lead + thumbWidth_, cross + thumbHeight_};
    }
}

int SliderElement::setImages(const SliderSkinImages& thumb, const SliderSkinImages& track,
                             const SliderSkinImages& fill, const SliderSkinImages& range) {
    const auto apply = [](StateSkin& skin, const SliderSkinImages& images) {
        // A part without a hover image shows its normal one when hovered.
        skin.setNineGridMode(images.normal, images.hover.value_or(images.normal));
    };
    apply(thumbSkin_, thumb);
    apply(trackSkin_, track);
    apply(fillSkin_, fill);
    // The range images are optional: without a normal one, the range skin stays as it was.
    if (!range.normal.empty()) apply(rangeSkin_, range);
    useImages_ = 1;
    paint(9);
    return 1;
}

int SliderElement::hitTestPart(int x, int y) const {
    x -= hostLeft_;
    y -= hostTop_;
    const Rect& m = thumbRect_;
    // The thumb is tested first and with both edges included, so it wins over the track beneath
    // it.
    if (x >= m.left && x <= m.right && y >= m.top && y <= m.bottom) return SLIDER_PART_THUMB;
    // Swapping the axes here lets one set of tests serve both directions, since trackRect_ is
    // stored along and across.
    const int a = vertical_ != 0 ? y : x;
    const int c = vertical_ != 0 ? x : y;
    const int lead = vertical_ != 0 ? m.top : m.left;
    const int trail = vertical_ != 0 ? m.bottom : m.right;
    const bool inBand = c >= trackRect_.top && c <= trackRect_.bottom;
    if (inBand && a >= trackRect_.left && a < lead) return SLIDER_PART_BEFORE;
    if (inBand && a > trail && a <= trackRect_.right) return SLIDER_PART_AFTER;
    return SLIDER_PART_NONE;
}

std::optional<int> SliderElement::valueAt(int along) const {
    const int s = trackRect_.left, e = trackRect_.right;
    const double slots = static_cast<double>(maximum_) - minimum_ + 1;
    // No track length or no values means no answer; the callers then keep the position they have.
    if (e - s <= 0 || slots <= 0) return std::nullopt;
    const double unit = (e - s) / slots;
    // The exact inverse of layoutThumb's lead = trunc(S + unit * k): the largest k whose
    // thumb would start at or before the point, so a drag onto a value's thumb gives it.
    double k = std::floor((along - s) / unit);
    // Truncation can let the next value start on this same pixel. At 99 in the example, 94 / 1.88
    // floors to 49, but value 50 also starts at 99, so k becomes 50. The line after it undoes a
    // floor that came out one too high.
    if (trunc(s + unit * (k + 1)) <= along) k += 1;
    if (trunc(s + unit * k) > along) k -= 1;
    // The bound to the int range comes before the conversion, as an out-of-range double cannot be
    // converted; clamped then brings points beyond the track to the nearest limit.
    return clamped(trunc(std::clamp(minimum_ + k, -2147483648.0, 2147483647.0)));
}

// Mouse moves and other steps have separate handlers, and a handler of 0 means none is called. The
// position must be stored before this, because the handler is given position_.
void SliderElement::report(int fromMouse) {
    const Routine routine = fromMouse == 1 ? positionChangedHandler_ : stepChangedHandler_;
    if (routine != 0) callRoutine(routine, {hwnd_.raw(), elementIndex_, position_});
}

// The handler is called even when the limit stops the move: a step up at maximum 100 reports 100
// again.
void SliderElement::step(int decrease) {
    position_ = clamped(decrease != 0 ? position_ - smallStep_ : position_ + smallStep_);
    layoutThumb();
    report(0);
    paint(9);
}

void SliderElement::pageStep(int decrease, std::optional<int> x, std::optional<int> y, int fromMouse) {
    // With seek style 0 a press moves by a fixed page; otherwise it jumps to the value under the
    // point.
    if (seekStyle_ == 0) {
        position_ = decrease != 0 ? position_ - pageStep_ : position_ + pageStep_;
    } else if (x && y) {
        // Without a point (the keyboard) a seek-style slider keeps its position.
        const int along = vertical_ != 0 ? *y - hostTop_ : *x - hostLeft_;
        position_ = valueAt(along).value_or(position_);
    }
    // This is needed for the fixed page, which can overshoot: 95 plus a page of 10 is brought back
    // to 100.
    position_ = clamped(position_);
    layoutThumb();
    report(fromMouse);
    paint(9);
}

// The thumb's leading edge follows the pointer itself instead of going through layoutThumb, so it
// moves smoothly between values when they are wide apart.
void SliderElement::dragThumb(LPARAM lParam, int fromMouse) {
    const int s = trackRect_.left, e = trackRect_.right;
    const int along = vertical_ != 0 ? GET_Y_LPARAM(lParam) - hostTop_ : GET_X_LPARAM(lParam) - hostLeft_;
    int lead = along;
    if (s >= lead) lead = s;
    if (lead >= e - thumbWidth_) lead = e - thumbWidth_;
    if (vertical_ != 0) {
        thumbRect_.top = lead;
        thumbRect_.bottom = lead + thumbWidth_;
    } else {
        thumbRect_.left = lead;
        thumbRect_.right = lead + thumbWidth_;
    }
    // The value is taken from the pointer, not from the limited thumb edge. In the example the
    // edge stops at 183, which would give only 95, while a pointer at 195 reaches 100.
    position_ = valueAt(along).value_or(position_);
    report(fromMouse);
    paint(9);
}

// Colours left out keep their value, and one repaint covers all the changes.
void SliderElement::setColors(std::optional<ColorRef> thumbRim, std::optional<ColorRef> track,
                              std::optional<ColorRef> fill, std::optional<ColorRef> range) {
    if (thumbRim) thumbRimColor_ = *thumbRim;
    if (track) trackColor_ = *track;
    if (fill) fillColor_ = *fill;
    if (range) rangeColor_ = *range;
    paint(9);
}

int SliderElement::rangeStart(std::optional<int> value) {
    if (!value) return rangeStart_;
    rangeStart_ = *value;
    paint(9);
    return *value;
}

int SliderElement::rangeLength(std::optional<int> value) {
    if (!value) return rangeLength_;
    rangeLength_ = *value;
    paint(9);
    return *value;
}

void SliderElement::reset() {
    position_ = maximum_ = minimum_ = smallStep_ = pageStep_ = thumbWidth_ = thumbHeight_ = 0;
    vertical_ = showPanel_ = useImages_ = 0;
    stepChangedHandler_ = 0;
    trackSkin_.clear();
    thumbSkin_.clear();
    fillSkin_.clear();
    // Empty rectangles leave the track without length, so valueAt gives no value until the next
    // layout.
    trackRect_ = thumbRect_ = Rect{};
    hovered_ = pressed_ = pressX_ = pressY_ = pressedPart_ = 0;
    thumbRimColor_ = trackColor_ = fillColor_ = ColorRef(0);
    painting_ = seekStyle_ = rangeStart_ = rangeLength_ = 0;
}

void SliderElement::onLeftButtonDown(LPARAM lParam) {
    pressed_ = 1;
    pressX_ = GET_X_LPARAM(lParam);
    pressY_ = GET_Y_LPARAM(lParam);
    // The part is fixed at the press. A drag begun on the thumb goes on when the pointer slips off
    // it, and a press on the track moves the position without starting a drag.
    pressedPart_ = hitTestPart(pressX_, pressY_);
    setCursorElement(hwnd_, elementIndex_);
    if (pressedPart_ == SLIDER_PART_BEFORE) pageStep(1, pressX_, pressY_, 1);
    if (pressedPart_ == SLIDER_PART_AFTER) pageStep(0, pressX_, pressY_, 1);
}

std::optional<LRESULT> SliderElement::onMessage(Hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_DESTROY: reset(); break;
        case WM_SIZE:
            layoutTrack();
            layoutThumb();
            break;
        case WM_KEYDOWN:
            if (wParam == VK_LEFT || wParam == VK_UP) step(1);
            if (wParam == VK_RIGHT || wParam == VK_DOWN) step(0);
            if (wParam == VK_PRIOR) pageStep(1);
            if (wParam == VK_NEXT) pageStep(0);
            break;
        case WM_MOUSEMOVE:
            if (pressed_ != 0 && pressedPart_ == SLIDER_PART_THUMB) dragThumb(lParam, 1);
            break;
        case WM_LBUTTONDOWN: onLeftButtonDown(lParam); break;
        case WM_LBUTTONUP:
            pressed_ = 0;
            clearCursorElement(hwnd_);
            break;
        // HIWORD is unsigned, so the cast restores the sign: 0xFF88 is -120, not 65416. Wheel up
        // lowers the position, by one small step per message however large the turn.
        case WM_MOUSEWHEEL: step(static_cast<std::int16_t>(HIWORD(wParam)) > 0 ? 1 : 0); break;
        case WM_MOUSEHOVER:
            hovered_ = 1;
            paint(9);
            break;
        case WM_MOUSELEAVE:
            // Leaving the element ends a drag too, so coming back does not move the thumb until a
            // new press.
            hovered_ = pressed_ = 0;
            paint(9);
            clearCursorElement(hwnd_);
            break;
        default: break;
    }
    return std::nullopt;
}

}  // namespace sonivex
