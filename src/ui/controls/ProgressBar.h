// A windowless progress bar: a position against a maximum shown as a filled bar in a
// rounded, capsule or plain box, with an optional percentage caption and a glow that
// sweeps along the filled part every two seconds. Positions are stored as given; a
// maximum of 0 or less draws an empty bar and 0 %.
//
// A playing sound sets its position and maximum a hundred times a second: the bar is
// drawn again only when what it shows changes (the filled width, the caption, its
// colours), and the glow runs only where there is a glow picture and a filled part to
// sweep over, so an idle bar wakes nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/types.h"
#include "ui/controls/scroll_paint_frame.h"
#include "ui/core/ComponentBase.h"
#include "ui/draw/GdiImage.h"

namespace sonivex {

inline constexpr int GLOW_CYCLE_MS = 2000;
inline constexpr int GLOW_SWEEP_MS = 20;
inline constexpr int GLOW_STEP_PX = 5;

struct ProgressBarCreateArgs {
    platform::Hwnd host = {};
    int parentIndex = 0;
    int left = 0;
    int top = 0;
    int width = 150;
    int height = 16;
    int minimum = 0;
    int maximum = 100;
    int position = 0;
    platform::ColorRef backColor{0xFFFFFF};
    int backAlpha = 50;
    platform::ColorRef barColor{0xDDCA22};
    int barAlpha = 150;
    platform::ColorRef borderColor{0};
    int showText = 0;
    int barStyle = 0;  // 1 flat rectangle, 2 glossy capsule, other rounded rectangle
    int glowMode = 0;  // 1..3 one of the built-in glow images
    std::string captionFormat = "$%";
};

struct ProgressAppearance {
    std::optional<platform::ColorRef> barColor = {};
    std::optional<int> barAlpha = {};
    std::optional<platform::ColorRef> borderColor = {};
    std::optional<int> showText = {}, barStyle = {}, glowMode = {};
};

// The filled width of a bar w pixels wide: position / (maximum / w), halves away from
// zero, computed in floating point; 0 for a maximum of 0 or less.
int progressFillWidth(int position, int maximum, int width);
// The caption: every "$" of the format replaced by the rounded percentage, or the
// percentage and "%" for an empty format; 0 % for a maximum of 0 or less.
std::string progressCaption(const std::string& format, int position, int maximum);

class ProgressBarElement final : public FramedElement {
public:
    ProgressBarElement();
    // A copy of its own (control_copies.cpp): every value and owned member, nothing native
    // (buffer, timers, tooltip window); no element until it is created.
    std::unique_ptr<ProgressBarElement> copy() const;
    ~ProgressBarElement() override;
    ProgressBarElement(const ProgressBarElement&) = delete;
    ProgressBarElement& operator=(const ProgressBarElement&) = delete;

    int create(const ProgressBarCreateArgs& args);
    // Stores what is given; no repaint, no timer change, no glow image. Returns glowMode.
    int setAppearance(const ProgressAppearance& values);
    void drawGlow(Canvas& canvas);
    // A new value is stored unclamped, painted, then reported to the change handler.
    int setPosition(std::optional<int> value = {});
    int getMaximum() const { return maximum_; }
    int getMinimum() const { return minimum_; }
    int setMaximum(int value);
    void setChangeHandler(Routine r) { changeHandler_ = r; }
    void reset();
    std::string captionFormat(std::optional<std::string> text = {});

    std::intptr_t cycleTimer() const { return cycleTimer_; }
    std::intptr_t sweepTimer() const { return sweepTimer_; }
    int glowOffset() const { return glowOffset_; }
    int glowWidth() const { return glowWidth_; }

    std::intptr_t paint(int mode) override;
    std::intptr_t onTimer(platform::Hwnd hwnd, platform::UINT msg, std::intptr_t id, platform::DWORD time) override;

protected:
    std::optional<platform::LRESULT> onMessage(platform::Hwnd hwnd, platform::UINT msg, platform::WPARAM wParam,
                                               platform::LPARAM lParam) override;

private:
    // What a paint shows, besides the glow: equal looks draw equal pixels.
    struct Look {
        int fill = 0;
        std::string caption;
        std::uint32_t barColor = 0, borderColor = 0;
        int barAlpha = 0, barStyle = 0, width = 0, height = 0;
        bool operator==(const Look&) const = default;
    };
    Look look() const;
    void repaintIfChanged();
    bool glowShows() const;
    void startCycle();
    void stopTimers();
    void drawBox(Canvas& canvas);

    int minimum_ = 0, maximum_ = 100;
    platform::ColorRef barColor_{0xDDCA22};
    int barAlpha_ = 150, showText_ = 0, barStyle_ = 0, position_ = 0;
    Routine changeHandler_ = 0;
    platform::ColorRef borderColor_{0};
    int glowMode_ = 0;
    std::intptr_t cycleTimer_ = 0, sweepTimer_ = 0;
    int glowOffset_ = 0, glowWidth_ = 0;
    int painting_ = 0;
    GdiImage glowImage_;
    std::string captionFormat_ = "$%";
    std::optional<Look> painted_;  // the look last drawn
};

}  // namespace sonivex
