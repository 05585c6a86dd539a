// Scroll bars: construction, range, layout of the parts, hit tests and scroll actions.
#include "ui/controls/ScrollBar.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ui/core/Events.h"
#include "ui/core/Records.h"

namespace sonivex {

using namespace platform;

namespace {

// Layout comparisons pass a bound only when they pass it by more than this.
constexpr double kTolerance = 1e-7;

constexpr int kDefaultThickness = 14;
constexpr int kDefaultLength = 100;
// Stands until the owner calls setThumbLength; create needs some length because layoutThumb takes
// the thumb's length off the travel.
constexpr float kDefaultThumbLength = 30;

// A finite double as an int, truncated toward zero and held inside the int range, so a
// huge range or step can never make the conversion undefined.
int toIntTruncated(double value) {
    // NaN and both infinities become 0. This has to come before the clamp, which lets a NaN
    // through to the cast.
    if (!std::isfinite(value)) return 0;
    constexpr double kLow = std::numeric_limits<int>::min();
    constexpr double kHigh = std::numeric_limits<int>::max();
    // Both int bounds are exact as doubles, so the clamped value fits the cast: -3.7 gives -3 and
    // 1e12 gives 2147483647.
    return static_cast<int>(std::clamp(std::trunc(value), kLow, kHigh));
}

// Both edges count as inside, so a rectangle from 0 with length 15 accepts 0 to 15. Parts that
// touch or overlap therefore share points, and the order of the tests in hitTestPart decides
// between them.
bool contains(const RectF& r, int x, int y) {
    return x >= r.x - kTolerance && x <= r.x + r.w + kTolerance && y >= r.y - kTolerance &&
           y <= r.y + r.h + kTolerance;
}

// The far edges are added up as doubles and truncated once, not built from a truncated start and
// length: x 1.6 with w 2.6 gives a right edge of 4, where 1 + 2 would give 3.
Rect truncatedRect(const RectF& r) {
    return {toIntTruncated(r.x), toIntTruncated(r.y), toIntTruncated(double(r.x) + r.w),
            toIntTruncated(double(r.y) + r.h)};
}

}  // namespace

VScrollBarElement::VScrollBarElement() : ScrollBarElement(true) {
    initComponentBase();
    initElementBase();
}

HScrollBarElement::HScrollBarElement() : ScrollBarElement(false) {
    initComponentBase();
    initElementBase();
}

ScrollBarElement::~ScrollBarElement() {
    // The timer is stopped before the native side is released, so no repeat tick is left pending
    // for an element that is gone.
    stopRepeat();
    releaseNative();
}

// ---- Creation and range -------------------------------------------------------------------

int ScrollBarElement::create(const ScrollBarCreateArgs& args) {
    ElementCreateArgs base;
    base.host = args.host;
    base.parentIndex = args.parentIndex;
    base.left = args.left;
    base.top = args.top;
    // The two defaults swap with the axis: a vertical bar becomes 14 by 100, a horizontal one 100
    // by 14.
    base.width = args.width.value_or(vertical_ ? kDefaultThickness : kDefaultLength);
    base.height = args.height.value_or(vertical_ ? kDefaultLength : kDefaultThickness);
    // The horizontal bar ignores args.visible and is created visible.
    base.visible = vertical_ ? args.visible.value_or(1) : 1;
    const int index = ElementBase::create(base, vertical_ ? CLASS_VSCROLL : CLASS_HSCROLL, 0, FirstPaint::AfterLayout);
    // An index of 0 means the base could not create the element; none of the bar's own values have
    // been touched by then.
    if (index == 0) return 0;

    hostWindow_ = args.host;
    minimum_ = args.minimum.value_or(1);
    maximum_ = args.maximum.value_or(100);
    lineStep_ = args.lineStep.value_or(1);
    pageStep_ = args.pageStep.value_or(10);
    // Stored as given, even outside the range; later scroll actions bring it back in.
    position_ = args.position.value_or(1);
    baseColor_ = args.baseColor;
    animatedHover_ = args.animatedHover;
    roundedStyle_ = args.roundedStyle.value_or(1);
    arrowLength_ = args.arrowLength.value_or(15);
    if (vertical_ && arrowLength_ < 0) arrowLength_ = 0;
    if (vertical_) wheelStep_ = 1;
    hotPart_ = ScrollPart::None;
    // Must be set before layoutThumb, which subtracts the thumb length from the track to get the
    // travel.
    alongLength(thumbRect_, vertical_) = kDefaultThumbLength;
    if (!vertical_) thumbRect_.h = static_cast<float>(height_);

    // Reads baseColor_ and roundedStyle_, so it has to follow their assignment above.
    deriveColours();
    hostListMembership(1);
    // The order matters: layoutThumb measures from the track length and the back arrow's end,
    // which layoutParts sets. With the vertical defaults the arrows cover 0 to 15 and 84 to 99,
    // and the thumb starts at 16. The first frame is painted only once all of this is in place.
    layoutParts();
    layoutThumb();
    paintFirstFrame();
    return index;
}

int ScrollBarElement::position(std::optional<int> value, std::optional<int> redraw, std::optional<int> suppress) {
    if (!value) return position_;
    // The flag stays set until performScrollAction next reaches its handler step, so it can
    // silence a scroll that happens much later than this call.
    if (suppress) suppressNextScrollEvent_ = *suppress;
    // The horizontal bar has always stored what it is given; its owners clamp themselves.
    position_ = vertical_ ? clampToRange(*value) : *value;
    layoutThumb();
    // A hidden vertical bar is laid out but not painted; the horizontal bar paints whatever its
    // visibility.
    if (redraw.value_or(1) != 0 && (!vertical_ || visible_ != 0)) paint(9);
    return position_;
}

// The thumb keeps its old place after this. A caller that wants the new range shown follows with
// position(value), which lays out the thumb and repaints.
int ScrollBarElement::setRange(std::optional<int> minimum, std::optional<int> maximum, std::optional<int> lineStep,
                               std::optional<int> pageStep, std::optional<int> position,
                               std::optional<int> wheelStep) {
    if (minimum) minimum_ = *minimum;
    if (maximum) maximum_ = *maximum;
    if (lineStep) lineStep_ = *lineStep;
    if (pageStep) pageStep_ = *pageStep;
    if (position) position_ = *position;
    // The horizontal bar has no wheel, so a wheel step given to it here is dropped.
    if (wheelStep && vertical_) wheelStep_ = *wheelStep;
    return 1;
}

int ScrollBarElement::lineStep(std::optional<int> value) {
    if (value) lineStep_ = *value;
    return lineStep_;
}

int ScrollBarElement::pageStep(std::optional<int> value) {
    if (value) pageStep_ = *value;
    return pageStep_;
}

int ScrollBarElement::wheelStep(std::optional<int> value) {
    if (value) wheelStep_ = *value;
    return wheelStep_;
}

// Any non-zero value silences one handler call; performScrollAction then sets the flag back to 0.
int ScrollBarElement::suppressNextScrollEvent(std::optional<int> value) {
    if (value) suppressNextScrollEvent_ = *value;
    return suppressNextScrollEvent_;
}

// The minimum is tested first, so it wins when the range is inverted: with minimum 10 and maximum
// 3, a value of 5 gives 10. std::clamp would be undefined for such bounds.
int ScrollBarElement::clampToRange(int value) const {
    if (value < minimum_) return minimum_;
    if (value > maximum_) return maximum_;
    return value;
}

// ---- Layout ---------------------------------------------------------------------------------

PartRects ScrollBarElement::getPartRects() const {
    return {truncatedRect(trackRect_), truncatedRect(backArrowRect_), truncatedRect(forwardArrowRect_),
            truncatedRect(thumbRect_)};
}

int ScrollBarElement::setThumbLength(int length) {
    // Changes the length only. The thumb's start still belongs to the old length until layoutThumb
    // runs.
    alongLength(thumbRect_, vertical_) = static_cast<float>(length);
    return 1;
}

int ScrollBarElement::getThumbLength() const { return toIntTruncated(thumbLength()); }

int ScrollBarElement::setBarLength(int length) {
    alongLength(trackRect_, vertical_) = static_cast<float>(length);
    CommonProperties size;
    (vertical_ ? size.height : size.width) = length;
    // The element must have its new size before layoutParts, which reads the size back through
    // getHostRect and rewrites the track from it.
    setCommonProperties(size);
    layoutParts();
    return 1;
}

void ScrollBarElement::layoutParts() {
    // Only the width and height are used. The track's x and y are left alone, which keeps the part
    // rectangles in the bar's own coordinates.
    const Rect size = getHostRect();
    trackRect_.w = static_cast<float>(size.width());
    trackRect_.h = static_cast<float>(size.height());
    const float a = static_cast<float>(arrowLength_);
    const RectF& t = trackRect_;
    if (vertical_) {
        backArrowRect_ = {t.x, t.y, t.w, a};
        // The extra 1 ends the forward arrow one pixel before the track does: length 100 with
        // arrows of 15 gives 84 to 99.
        forwardArrowRect_ = {t.x, t.y + t.h - a - 1, t.w, a};
        // Across the bar the thumb is inset by one pixel on each side, so 14 wide gives x 1 and
        // width 12. Its start along the bar is left to layoutThumb.
        thumbRect_.x = t.x + 1;
        thumbRect_.w = t.w - 2;
    } else {
        backArrowRect_ = {t.x, t.y, a, t.h};
        forwardArrowRect_ = {t.x + t.w - a - 1, t.y, a, t.h};
        thumbRect_.y = t.y + 1;
        thumbRect_.h = t.h - 2;
    }
}

void ScrollBarElement::layoutThumb() {
    // A nested call returns at once; the outer call finishes the layout.
    if (thumbLayoutBusy_ != 0) return;
    thumbLayoutBusy_ = 1;
    const int travel = toIntTruncated(double(trackLength()) - 2.0 * arrowLength_ - thumbLength());
    // Subtracted as doubles, so a range spanning nearly all ints cannot overflow.
    const double range = double(maximum_) - double(minimum_);
    // An empty range has no thumb travel: the thumb stays at its lower bound.
    double offset = 0;
    if (range != 0) {
        const double steps = double(position_) - 1.0;
        // With range 1 to 100, travel 40 and position 50, this is floor(49 * 40 / 99) = 19; after
        // an arrow of 15 the vertical thumb starts at 33 and the horizontal one at 34. The two
        // axes multiply and divide in a different order, which can round differently just before
        // the floor.
        offset = vertical_ ? std::floor(steps * (travel / range)) : std::floor((steps * travel) / range);
    }
    const RectF& back = backArrowRect_;
    const double backEnd = vertical_ ? double(back.y) + back.h : double(back.x) + back.w;
    double start = backEnd + offset - (vertical_ ? 1 : 0);
    // Keeps one pixel between the back arrow and the thumb. At position 1 with arrows of 15 the
    // sum is 14 or 15, and both become 16.
    if (start < arrowLength_ + 1 - kTolerance) start = arrowLength_ + 1;
    along(thumbRect_, vertical_) = static_cast<float>(start);
    thumbLayoutBusy_ = 0;
}

// ---- Hit tests ------------------------------------------------------------------------------

ScrollPart ScrollBarElement::hitTestPart(int x, int y) const {
    // The vertical bar uses the same plain rectangle test as the horizontal one: a narrower
    // test would miss the thumb altogether.
    if (contains(thumbRect_, x, y)) return ScrollPart::Thumb;
    if (contains(backArrowRect_, x, y)) return ScrollPart::BackArrow;
    if (contains(forwardArrowRect_, x, y)) return ScrollPart::ForwardArrow;
    // Tested last because the track rectangle spans the whole bar, including the arrows and the
    // thumb; tested earlier it would hide them.
    if (contains(trackRect_, x, y)) return ScrollPart::Track;
    return ScrollPart::None;
}

ScrollPart ScrollBarElement::hitTestHostPoint(int x, int y) const { return hitTestPart(x - hostLeft_, y - hostTop_); }

// The GET_X and GET_Y macros give signed coordinates, so a captured drag that leaves the window to
// the left or top yields negative values, not huge ones.
int ScrollBarElement::localAlong(LPARAM point) const {
    return vertical_ ? GET_Y_LPARAM(point) - hostTop_ : GET_X_LPARAM(point) - hostLeft_;
}

// ---- Actions --------------------------------------------------------------------------------

void ScrollBarElement::beginThumbDrag(LPARAM point) { dragReference_ = localAlong(point); }

// Moves the thumb by the mouse distance since the last applied step, holds it between the arrows,
// then turns its place into a position. With range 1 to 100, track 100, arrows 15 and thumb 30,
// the travel is 40: a thumb moved from 16 to 26 gives (26 - 15) * 100 / 40 = 27.5, so position 27.
bool ScrollBarElement::dragThumb(LPARAM point) {
    thumbDragMark_ = 1;
    const int a = arrowLength_;
    const int travel = toIntTruncated(double(trackLength()) - 2.0 * a - thumbLength());
    const int local = localAlong(point);
    float& start = along(thumbRect_, vertical_);
    const float startBefore = start;
    double moved = double(start) + (local - dragReference_);
    // At this far end the formula below yields the maximum, thanks to the + 1 in the range: (55 -
    // 15) * 100 / 40 = 100.
    const double highest = double(trackLength()) - thumbLength() - a;
    if (moved < a - kTolerance) moved = a;
    if (moved > highest + kTolerance) moved = highest;
    start = static_cast<float>(moved);
    // No travel means no position to take from the thumb: it counts as 0 and is clamped.
    const int next = travel > 0 ? toIntTruncated((moved - a) * ((double(maximum_) - minimum_ + 1) / travel)) : 0;
    if (next == position_) {
        // The thumb keeps following the mouse from the last applied step, not from here.
        start = startBefore;
        return false;
    }
    position_ = clampToRange(next);
    // Moved on only when a step is applied, so slow movements too small to change the position add
    // up until they do.
    dragReference_ = local;
    return true;
}

// The point has two meanings. For a drag, or when no action is given, it is a packed host point;
// for Page and Wheel it is a direction, with 0 for back and anything else for forward. The line
// actions ignore it.
int ScrollBarElement::performScrollAction(LPARAM point, std::optional<ScrollAction> action) {
    if (!action) {
        switch (hitTestHostPoint(GET_X_LPARAM(point), GET_Y_LPARAM(point))) {
            case ScrollPart::Thumb: action = ScrollAction::ThumbDrag; break;
            case ScrollPart::Track: action = ScrollAction::Page; break;
            case ScrollPart::BackArrow: action = ScrollAction::LineBack; break;
            case ScrollPart::ForwardArrow: action = ScrollAction::LineForward; break;
            default: action = ScrollAction::None; break;
        }
    }
    switch (*action) {
        case ScrollAction::ThumbDrag:
            // An unchanged drag skips both the handler and the repaint. After a change there is no
            // layoutThumb, as it would pull the thumb from under the mouse to the spot computed
            // for the position.
            if (!dragThumb(point)) return 0;
            break;
        case ScrollAction::LineBack:
            // The step is cut at the end of the range: position 3 with a step of 5 and minimum 1
            // gives 1.
            position_ = std::max(position_ - lineStep_, minimum_);
            layoutThumb();
            break;
        case ScrollAction::LineForward:
            position_ = std::min(position_ + lineStep_, maximum_);
            layoutThumb();
            break;
        case ScrollAction::Page:
            position_ = point == 0 ? std::max(position_ - pageStep_, minimum_) : std::min(position_ + pageStep_, maximum_);
            layoutThumb();
            break;
        case ScrollAction::Wheel:
            if (!vertical_) break;
            position_ = clampToRange(point == 0 ? position_ - wheelStep_ : position_ + wheelStep_);
            layoutThumb();
            break;
        case ScrollAction::None: break;
    }
    if (scrollHandler_ != 0 && *action != ScrollAction::None) {
        // The handler runs once the position is stored and before the repaint, so it reads the new
        // value and what it changes in the bar shows in the same paint.
        if (suppressNextScrollEvent_ == 0) callRoutine(scrollHandler_, {hostWindow_.raw(), elementIndex_, position_});
        // Cleared whether or not the call was suppressed, so one request silences one event at
        // most.
        suppressNextScrollEvent_ = 0;
    }
    paint(9);
    return position_ < minimum_ || position_ == maximum_ ? 0 : 1;
}

void ScrollBarElement::resetState() {
    // Comes first, while repeatTimer_ still holds the id to stop.
    stopRepeat();
    hostWindow_ = Hwnd();
    dragReference_ = thumbDragMark_ = buttonDown_ = pageForward_ = 0;
    repeatAction_ = ScrollAction::None;
    baseColor_ = ColorRef();
    // With the maximum at 0 drawBar returns before drawing anything.
    minimum_ = maximum_ = position_ = lineStep_ = pageStep_ = 0;
    scrollHandler_ = 0;
    // 0 is none of the named parts and differs from None, which is -1: drawBar skips an animated
    // bar for None but not for 0.
    hotPart_ = previousHotPart_ = ScrollPart(0);
    thumbLayoutBusy_ = animatedHover_ = wheelStep_ = paintBusy_ = 0;
    elementDc_ = Hdc();
    trackRect_ = {};
    if (vertical_) thumbRect_ = backArrowRect_ = forwardArrowRect_ = {};
    backArrowSkin_.clear();
    forwardArrowSkin_.clear();
    trackSkin_.clear();
    thumbSkin_.clear();
}

}  // namespace sonivex
