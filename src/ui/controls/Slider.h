// A windowless slider: an integer value between a minimum and a maximum shown as a thumb
// on a track, horizontal or vertical. Arrow keys, the wheel and PageUp/PageDown step it
// and report to the step handler; track presses and thumb drags report to the position
// handler; a value set by code reports to neither. The seek style makes a track press
// jump to the pressed point and draws a range segment. Painting is in SliderPaint.cpp.
#pragma once

#include <memory>
#include <optional>

#include "platform/types.h"
#include "ui/controls/scroll_paint_frame.h"
#include "ui/core/ComponentBase.h"
#include "ui/draw/StateSkin.h"

namespace sonivex {

struct SliderAxis;

inline constexpr int SLIDER_PART_NONE = 0;
inline constexpr int SLIDER_PART_THUMB = 1;
inline constexpr int SLIDER_PART_BEFORE = 2;
inline constexpr int SLIDER_PART_AFTER = 3;

// The create arguments after the host window; each optional one has its default.
struct SliderCreateArgs {
    platform::Hwnd host = {};
    int parentIndex = 0;
    int left = 0;
    int top = 0;
    int width = 100;
    int height = 16;
    int vertical = 0;
    int minimum = 1;
    int maximum = 10;
    std::optional<int> position = {};  // the minimum
    int smallStep = 1;
    int pageStep = 5;
    int showPanel = 0;
    int seekStyle = 0;
    int rangeStart = 0;
    int rangeLength = 0;
    int thumbWidth = 12;   // below 1 becomes 12
    int thumbHeight = 12;  // below 1 becomes 12
};

// One skin's images for setImages: the hover image serves as the normal one when absent.
struct SliderSkinImages {
    std::string normal;
    std::optional<std::string> hover = {};
};

class SliderElement final : public FramedElement {
public:
    SliderElement();
    // A copy of its own (control_copies.cpp): every value and owned member, nothing native
    // (buffer, timers, tooltip window); no element until it is created.
    std::unique_ptr<SliderElement> copy() const;
    ~SliderElement() override;
    SliderElement(const SliderElement&) = delete;
    SliderElement& operator=(const SliderElement&) = delete;

    int create(const SliderCreateArgs& args);
    void draw(Canvas& canvas);
    // Set by code: limited to the maximum only, no handler; the same value does nothing.
    int position(std::optional<int> value = {});
    int getMaximum() const { return maximum_; }
    int getMinimum() const { return minimum_; }
    void setMaximum(int value) { maximum_ = value; }
    void setMinimum(int value) { minimum_ = value; }
    void setStepChangedHandler(Routine r) { stepChangedHandler_ = r; }
    void setPositionChangedHandler(Routine r) { positionChangedHandler_ = r; }
    void layoutThumb();
    void layoutTrack();
    // Thumb, track, fill and (when its normal image is not empty) range; returns 1.
    int setImages(const SliderSkinImages& thumb, const SliderSkinImages& track, const SliderSkinImages& fill,
                  const SliderSkinImages& range = {});
    // A point in host-client coordinates.
    int hitTestPart(int x, int y) const;
    void dragThumb(platform::LPARAM lParam, int fromMouse = 0);
    void step(int decrease);
    void pageStep(int decrease, std::optional<int> x = {}, std::optional<int> y = {}, int fromMouse = 0);
    void setColors(std::optional<platform::ColorRef> thumbRim, std::optional<platform::ColorRef> track = {},
                   std::optional<platform::ColorRef> fill = {}, std::optional<platform::ColorRef> range = {});
    int rangeStart(std::optional<int> value = {});
    int rangeLength(std::optional<int> value = {});
    void reset();

    const platform::Rect& trackRect() const { return trackRect_; }
    const platform::Rect& thumbRect() const { return thumbRect_; }
    int hovered() const { return hovered_; }
    int pressed() const { return pressed_; }
    int useImages() const { return useImages_; }

    std::intptr_t paint(int mode) override;

protected:
    std::optional<platform::LRESULT> onMessage(platform::Hwnd hwnd, platform::UINT msg, platform::WPARAM wParam,
                                               platform::LPARAM lParam) override;

private:
    // The value whose thumb lead edge is the last one at or before `along` (element
    // coordinates along the axis); nullopt when the track or the range is empty.
    std::optional<int> valueAt(int along) const;
    int clamped(int value) const;
    void report(int fromMouse);
    void onLeftButtonDown(platform::LPARAM lParam);
    void drawFillAndThumb(Canvas& canvas, const SliderAxis& axis);

    int position_ = 0, maximum_ = 10, minimum_ = 1, smallStep_ = 1, pageStep_ = 5;
    int thumbWidth_ = 12, thumbHeight_ = 12, vertical_ = 0, showPanel_ = 0;
    Routine stepChangedHandler_ = 0;
    int useImages_ = 0;
    StateSkin trackSkin_, thumbSkin_, fillSkin_, rangeSkin_;
    platform::Rect trackRect_{}, thumbRect_{};
    int hovered_ = 0, pressed_ = 0, pressX_ = 0, pressY_ = 0, pressedPart_ = 0;
    platform::ColorRef thumbRimColor_{0x808080}, trackColor_{0}, fillColor_{0xDDCA22}, rangeColor_{0xFFFFFF};
    int painting_ = 0;
    int seekStyle_ = 0, rangeStart_ = 0, rangeLength_ = 0;
    Routine positionChangedHandler_ = 0;
};

}  // namespace sonivex
