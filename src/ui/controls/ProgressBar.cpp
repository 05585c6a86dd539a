/*
 * Turns a position and a maximum into a fill width and a percent caption, and repaints after a
 * change of either only when the visible result differs. Two timers animate the glow: the cycle
 * timer starts a sweep if the bar has any fill, and the sweep timer carries the glow picture from
 * left of the bar to beyond its right edge. Showing the window starts the cycle and hiding it
 * stops both timers. Whether the cycle runs depends on a loaded glow picture, which create loads
 * by glow mode.
 */
#include "ui/controls/ProgressBar.h"

#include <cmath>

#include "platform/win/messages.h"
#include "platform/win/win.h"
#include "ui/core/Events.h"
#include "ui/core/Records.h"
#include "ui/core/UiLibrary.h"
#include "ui/core/WindowProperties.h"

namespace sonivex {

using namespace platform;

namespace {

// Modes 1 and 2 map crosswise to pictures 2 and 1. Any mode outside 1 to 3 has no picture and so
// no glow.
const std::string* glowImageBytes(int mode) {
    const BuiltinImages& images = uiLibrary().images;
    switch (mode) {
        case 1: return &images.progressImage2;
        case 2: return &images.progressImage1;
        case 3: return &images.progressImage3;
        default: return nullptr;
    }
}

}  // namespace

int progressFillWidth(int position, int maximum, int width) {
    if (maximum <= 0) return 0;
    // Dividing by the units per pixel scales the position: 30 of 120 on a bar 200 wide is 30 / 0.6
    // = 50. A width of 0 makes the divisor infinite and the fill 0.
    const double fill = std::round(static_cast<double>(position) / (static_cast<double>(maximum) / width));
    // The clamp keeps the value inside the range of int, where the cast would otherwise be
    // undefined. A position above the maximum still gives a fill wider than the bar.
    return std::isfinite(fill) ? static_cast<int>(std::clamp(fill, -1e9, 1e9)) : 0;
}

std::string progressCaption(const std::string& format, int position, int maximum) {
    // Rounds to the nearest whole percent: 37 of 150 is 24.67 and shows as 25. A maximum of 0 or
    // less counts as 0 percent.
    const double percent = maximum > 0 ? std::round(static_cast<double>(position) / maximum * 100) : 0;
    const std::string number = std::to_string(static_cast<long long>(percent));
    if (format.empty()) return number + "%";
    std::string out;
    // Every $ in the format becomes the bare number, without a percent sign: at 25 percent "$ of
    // 100" reads "25 of 100".
    for (char c : format) {
        if (c == '$') {
            out += number;
        } else {
            out += c;
        }
    }
    return out;
}

ProgressBarElement::ProgressBarElement() {
    initComponentBase();
    initElementBase();
}

ProgressBarElement::~ProgressBarElement() {
    // Timers stop before the native parts are released, so no tick asks for a paint after that.
    stopTimers();
    releaseNative();
}

// Timers and the last painted look are not taken over: the copy has no sweep running, and its
// first repaint check always paints.
std::unique_ptr<ProgressBarElement> ProgressBarElement::copy() const {
    auto twin = std::make_unique<ProgressBarElement>();
    twin->copyElementFrom(*this);
    twin->minimum_ = minimum_;
    twin->maximum_ = maximum_;
    twin->barColor_ = barColor_;
    twin->barAlpha_ = barAlpha_;
    twin->showText_ = showText_;
    twin->barStyle_ = barStyle_;
    twin->position_ = position_;
    twin->changeHandler_ = changeHandler_;
    twin->borderColor_ = borderColor_;
    twin->glowMode_ = glowMode_;
    twin->glowOffset_ = glowOffset_;
    twin->glowWidth_ = glowWidth_;
    twin->captionFormat_ = captionFormat_;
    // The copy decodes its own glow picture.
    if (glowImage_.handle() != nullptr) {
        if (const std::string* bytes = glowImageBytes(glowMode_)) twin->glowImage_.loadFromBytes(*bytes);
    }
    return twin;
}

int ProgressBarElement::create(const ProgressBarCreateArgs& args) {
    if (elementIndex_ > 0) return elementIndex_;
    // Returns before any member is set when the window is no host.
    if (GetProp(args.host, prop::Fc_lbID) < 1) return 0;
    captionFormat_ = args.captionFormat;
    minimum_ = args.minimum;
    maximum_ = args.maximum;
    position_ = args.position;
    barColor_ = args.barColor;
    barAlpha_ = args.barAlpha;
    borderColor_ = args.borderColor;
    showText_ = args.showText;
    barStyle_ = args.barStyle;
    ElementCreateArgs base =
        ElementCreateArgs::at(args.host, args.parentIndex, {args.left, args.top, args.left + args.width, args.top + args.height});
    base.backColour = static_cast<std::int32_t>(args.backColor.value);
    base.backAlpha = args.backAlpha;
    ElementBase::create(base, CLASS_PROGRESS_BAR, 0);
    glowMode_ = args.glowMode;
    // Disposed first, so a mode without a picture leaves no earlier glow behind to start a cycle.
    glowImage_.dispose();
    if (const std::string* bytes = glowImageBytes(glowMode_)) {
        glowImage_.loadFromBytes(*bytes);
        glowWidth_ = glowImage_.width();
        // One glow width to the left of the bar, just out of sight: a picture 80 wide starts at
        // -80.
        glowOffset_ = -glowWidth_;
        startCycle();
    }
    return elementIndex_;
}

// A glow mode given after create has no picture: there is nothing to sweep.
void ProgressBarElement::startCycle() {
    // One cycle timer at a time: a second show replaces the running one.
    if (cycleTimer_ != 0) stopTimer(cycleTimer_);
    cycleTimer_ = glowImage_.handle() != nullptr ? startTimer(GLOW_CYCLE_MS) : 0;
}

bool ProgressBarElement::glowShows() const {
    return glowImage_.handle() != nullptr && progressFillWidth(position_, maximum_, width_) > 0;
}

// Gathers what the bar shows apart from the glow and the back colour. The caption stays empty
// while text is off, so a changed percent alone then causes no repaint.
ProgressBarElement::Look ProgressBarElement::look() const {
    Look shown;
    shown.fill = progressFillWidth(position_, maximum_, width_);
    if (showText_ != 0) shown.caption = progressCaption(captionFormat_, position_, maximum_);
    shown.barColor = barColor_.value;
    shown.borderColor = borderColor_.value;
    shown.barAlpha = barAlpha_;
    shown.barStyle = barStyle_;
    shown.width = width_;
    shown.height = height_;
    return shown;
}

void ProgressBarElement::repaintIfChanged() {
    // Compares results, not positions: with a maximum of 10000 on a bar 200 wide, 5000 and 5001
    // both give a fill of 100 and "50%", so the second paints nothing.
    if (!painted_ || *painted_ != look()) paint(9);
}

void ProgressBarElement::stopTimers() {
    if (cycleTimer_ != 0) stopTimer(cycleTimer_);
    if (sweepTimer_ != 0) stopTimer(sweepTimer_);
    cycleTimer_ = sweepTimer_ = 0;
}

// Stores the given values without painting or loading a picture. New colours or styles show at the
// next paint.
int ProgressBarElement::setAppearance(const ProgressAppearance& values) {
    if (values.barColor) barColor_ = *values.barColor;
    if (values.barAlpha) barAlpha_ = *values.barAlpha;
    if (values.borderColor) borderColor_ = *values.borderColor;
    if (values.showText) showText_ = *values.showText;
    if (values.barStyle) barStyle_ = *values.barStyle;
    if (values.glowMode) glowMode_ = *values.glowMode;
    return glowMode_;
}

int ProgressBarElement::setPosition(std::optional<int> value) {
    if (value && *value != position_) {
        position_ = *value;
        // Painted before the handler is called, so the handler finds the bar already at the new
        // position. An unchanged value does neither.
        repaintIfChanged();
        if (changeHandler_ != 0) callRoutine(changeHandler_, {hwnd_.raw(), elementIndex_, position_});
    }
    return position_;
}

int ProgressBarElement::setMaximum(int value) {
    maximum_ = value;
    // The position is pulled down with the maximum: 80 becomes 50 when the maximum drops to 50.
    // The change handler is not called for this.
    if (position_ > maximum_) position_ = maximum_;
    repaintIfChanged();
    return maximum_;
}

std::string ProgressBarElement::captionFormat(std::optional<std::string> text) {
    if (text) captionFormat_ = *text;
    return captionFormat_;
}

void ProgressBarElement::reset() {
    // Comes first, while the timer ids are still known.
    stopTimers();
    maximum_ = minimum_ = barAlpha_ = showText_ = barStyle_ = position_ = 0;
    barColor_ = borderColor_ = ColorRef(0);
    changeHandler_ = 0;
    glowMode_ = glowOffset_ = glowWidth_ = painting_ = 0;
    glowImage_.dispose();
    // Forgets the last look, so the next repaint check paints whatever the values are.
    painted_.reset();
}

std::optional<LRESULT> ProgressBarElement::onMessage(Hwnd, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_DESTROY) reset();
    if (msg == WM_SHOWWINDOW && static_cast<std::intptr_t>(wParam) > 0 && glowMode_ >= 1 && glowMode_ <= 3) {
        startCycle();
    } else if (msg == WM_SHOWWINDOW && static_cast<std::intptr_t>(wParam) <= 0) {
        stopTimers();
        // Puts the glow back at its start, so a sweep broken off by hiding does not reappear
        // halfway across.
        glowOffset_ = -glowWidth_;
    }
    return std::nullopt;
}

std::intptr_t ProgressBarElement::onTimer(Hwnd, UINT, std::intptr_t id, DWORD) {
    if (id == 0) return 0;
    if (id == cycleTimer_) {
        // Over an empty bar the glow is clipped away whole: no sweep this cycle.
        if (sweepTimer_ == 0 && glowShows()) {
            sweepTimer_ = startTimer(GLOW_SWEEP_MS);
            glowOffset_ = -glowWidth_;
        }
    } else if (id == sweepTimer_) {
        // Paints before moving, so the first frame shows the glow at its starting offset. The
        // sweep ends once the offset has passed the bar's width, when the glow lies wholly beyond
        // the right edge.
        paint(9);
        glowOffset_ += GLOW_STEP_PX;
        if (glowOffset_ > width_) {
            stopTimer(sweepTimer_);
            sweepTimer_ = 0;
        }
    }
    return 0;
}

}  // namespace sonivex
