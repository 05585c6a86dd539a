// The two-state element: its value is 0 (off) or 1 (on), and a click (a press and a
// release on it) flips it. One class, four looks fixed by the create that binds it: a
// state-image button face, a mark-image button face, the labelled check box (the
// built-in frames with a check-mark animation, or a drawn box, or eight images of the
// application's) and the capsule switch. The check box and capsule are drawn by
// CheckFaces, the button faces by drawButtonFace. The switch raises no event of its own:
// the application hears the host's mouse events, after the value has changed.
//
// The check-mark animation steps a phase on a 50 ms element timer: switching on shows
// the phases 4, 3, 1, 3 and switching off 1, 3, 4, 0, the last one staying. There is one
// animation at a time: starting either direction stops whatever timer runs.
#pragma once

#include <memory>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/types.h"
#include "ui/controls/CheckFaces.h"
#include "ui/controls/Tooltip.h"
#include "ui/controls/scroll_paint_frame.h"

namespace sonivex {

// Paint modes of the switch besides 0 (buffer only) and 9 (draw and present).
inline constexpr int SWITCH_PAINT_HOVER = 1;
inline constexpr int SWITCH_PAINT_LEFT = 2;
inline constexpr int SWITCH_PAINT_PRESSED = 3;

inline constexpr int kCheckAnimationStepMs = 50;

// Where a switch goes; width and height not given take the look's defaults.
struct SwitchPlace {
    int parentIndex = 0;
    int left = 0;
    int top = 0;
    std::optional<int> width = {};
    std::optional<int> height = {};
};

// The state-image face: four whole images (or the skin) with the caption.
struct SwitchStateImageArgs {
    SwitchPlace place = {};
    std::string caption = {};
    std::string normalImage = {};
    std::optional<std::string> hoverImage = {}, pressedImage = {}, disabledStateImage = {};  // the normal image
    const StateSkin* skin = nullptr;
    std::optional<int> drawTextOnImages = {};  // 1 with a skin, else 0
    std::string tooltipText = {};
    int initialState = 0;
    int checkedShowsPressed = 0;
};

// The mark-image face: a plain face with an image and the caption.
struct SwitchMarkImageArgs {
    SwitchPlace place = {};
    std::string caption = {};
    std::string markImage = {};
    std::optional<std::int32_t> accentColor = {};  // 0xFFFFFF
    int imageAbove = 0;
    const StateSkin* skin = nullptr;
    int initialState = 0;
    int checkedShowsPressed = 0;
};

struct SwitchLabelledArgs {
    SwitchPlace place = {};
    std::string caption = {};
    int initialState = 0;
    std::optional<int> animated = {};  // 1
    int textFormatFlags = 0;           // 0: one line
};

// The capsule takes no caption and no initial state: it keeps the value it has.
struct SwitchCapsuleArgs {
    SwitchPlace place = {};
    std::optional<std::string> onText = {};              // "开启"
    std::optional<std::string> offText = {};             // "关闭"
    std::optional<std::int32_t> onColor = {};            // 0x00CC00
    std::optional<std::int32_t> offColor = {};           // 0x0000FF
    std::optional<std::int32_t> knobColor = {};          // 0xFFFFFF
    std::string checkedImage = {}, uncheckedImage = {};  // both set: drawn instead of track and knob
};

// What setAppearance changes; what is not given stays.
struct SwitchAppearance {
    std::optional<std::string> onText = {}, offText = {};
    std::optional<std::int32_t> onColor = {}, offColor = {}, knobColor = {};
    std::optional<std::string> checkedImage = {}, uncheckedImage = {};
};

// The eight images of an image check box; the hover, pressed and disabled images not
// given take the normal image of their half.
using SwitchCheckImages = CheckStateImages;

class SwitchElement final : public FramedElement {
public:
    SwitchElement() {
        initComponentBase();
        initElementBase();
    }
    // A copy of its own (control_copies.cpp): every value and owned member, nothing native
    // (buffer, timers, tooltip window); no element until it is created.
    std::unique_ptr<SwitchElement> copy() const;
    // The same copy into an object that exists and was never created (a member of
    // another object that is being copied).
    void copyFrom(const SwitchElement& other);
    ~SwitchElement() override;
    SwitchElement(const SwitchElement&) = delete;
    SwitchElement& operator=(const SwitchElement&) = delete;

    // ---- Creation: each answers the element index, or 0 when the window is no host of
    // the library; a switch that is created already answers its index and changes nothing.
    int create(platform::Hwnd hostWindow, const SwitchStateImageArgs& args = {});
    int createDefault(platform::Hwnd hostWindow, const SwitchMarkImageArgs& args = {});
    int createLabelled(platform::Hwnd hostWindow, const SwitchLabelledArgs& args = {});
    int createWithImages(platform::Hwnd hostWindow, const SwitchCapsuleArgs& args = {});

    // ---- State ------------------------------------------------------------------------
    // Without a state: the value. With one: sets it, finishes the running fades and shows
    // it (the capsule at once, the animated check box through its animation unless
    // immediate, any other look at once); answers the state given. No event is raised.
    int checked(std::optional<int> state = {}, std::optional<int> immediate = {});
    int optionFlag(std::optional<int> value = {});
    int animated(std::optional<int> value = {});

    // ---- Looks (none of these repaints unless it says so) -------------------------------
    void setMarkImage(const std::optional<std::string>& image, std::optional<int> imageAbove = {});
    // Turns the switch into the image check box; repaints at once with repaint.
    void setCheckImages(const SwitchCheckImages& images, int repaint = 0);
    // On normal, hover, pressed, disabled, then off likewise.
    std::array<std::string, 8> getCheckImages() const { return checkImages_; }
    // Answers drawTextOnImages.
    int setStateImages(const std::optional<std::string>& normal, const std::optional<std::string>& hover = {},
                       const std::optional<std::string>& pressed = {}, const std::optional<std::string>& disabled = {},
                       std::optional<int> drawTextOnImages = {});
    void setAppearance(const SwitchAppearance& look);

    // ---- The capsule --------------------------------------------------------------------
    void layoutCapsule();
    // Draws the capsule; only mode 9 presents it.
    void paintCapsule(int mode);
    const platform::Rect& trackRect() const { return trackRect_; }
    const platform::Rect& knobRect() const { return knobRect_; }

    // Clears the switch on WM_DESTROY: stops the animation, empties images and texts,
    // zeroes the flags and colours (pressed and textFormatFlags keep theirs) and
    // destroys the tooltip window.
    void resetSwitchMembers();

    // ---- Painting -----------------------------------------------------------------------
    // Hover (1) and leave (2) of the button faces and the image or drawn check boxes fade
    // to the new look; every other paint draws into the buffer, presenting unless mode 0.
    std::intptr_t paint(int mode) override { return paint(mode, 0, 0); }
    // animating 1 and the phase come from the check-mark animation only.
    std::intptr_t paint(int mode, int animating, int phase);
    std::intptr_t onTimer(platform::Hwnd hwnd, platform::UINT msg, std::intptr_t id, platform::DWORD time) override;

    // ---- Reading the members --------------------------------------------------------------
    int pressed() const { return pressed_; }
    int animationPhase() const { return animationPhase_; }
    std::intptr_t checkTimerId() const { return checkTimerId_; }
    std::intptr_t uncheckTimerId() const { return uncheckTimerId_; }
    int checkImageMode() const { return checkImageMode_; }
    int buttonFaceMode() const { return buttonFaceMode_; }
    int capsuleMode() const { return capsuleMode_; }
    int faceKind() const { return faceKind_; }
    int drawTextOnImages() const { return drawTextOnImages_; }
    int checkedShowsPressed() const { return checkedShowsPressed_; }
    int imageAbove() const { return imageAbove_; }
    int textFormatFlags() const { return textFormatFlags_; }
    std::int32_t accentColor() const { return accentColor_; }
    const std::string& markImage() const { return markImage_; }
    std::array<std::string, 4> stateImages() const {
        return {normalImage_, hoverImage_, pressedImage_, disabledStateImage_};
    }
    SwitchAppearance appearance() const {
        return {onText_, offText_, onColor_, offColor_, knobColor_, checkedImage_, uncheckedImage_};
    }
    const TooltipControl& tooltip() const { return tooltip_; }
    const std::string& tooltipText() const { return tooltipText_; }

protected:
    std::optional<platform::LRESULT> onMessage(platform::Hwnd hwnd, platform::UINT msg, platform::WPARAM wParam,
                                               platform::LPARAM lParam) override;

private:
    // The existing index, or 0 for a window that is no host; nullopt when creating may go on.
    std::optional<int> refuseCreate(platform::Hwnd hostWindow);
    int createElement(platform::Hwnd hostWindow, const SwitchPlace& place, const std::string& caption,
                      const StateSkin* skin, int classCode, int defaultWidth, int defaultHeight);
    // Shows a new value: the capsule moves its knob at once, the animated check box
    // animates when asked to, any other look repaints with `plainMode`.
    void showToggle(int plainMode, bool animate);
    void startCheckAnimation();
    void stopAnimationTimers();
    void drawLook(Canvas& canvas, int mode, int animating, int phase);
    void drawFace(Canvas& canvas, bool hover, bool pressedLook);
    void drawCheck(Canvas& canvas, bool hover, bool pressedLook, int animating, int phase);

    int checkImageMode_ = 0;
    std::array<std::string, 8> checkImages_;
    int animated_ = 0;
    std::intptr_t checkTimerId_ = 0;
    std::intptr_t uncheckTimerId_ = 0;
    int animationPhase_ = 0;
    int optionFlag_ = 0;
    int buttonFaceMode_ = 0;
    int faceKind_ = 0;
    std::string markImage_;
    std::int32_t accentColor_ = 0;
    int imageAbove_ = 0;
    int checkedShowsPressed_ = 0;
    std::string normalImage_, hoverImage_, pressedImage_, disabledStateImage_;
    int drawTextOnImages_ = 0;
    TooltipControl tooltip_;
    std::string tooltipText_;
    int capsuleMode_ = 0;
    std::string onText_, offText_;
    std::int32_t onColor_ = 0, offColor_ = 0, knobColor_ = 0;
    platform::Rect trackRect_;
    platform::Rect knobRect_;
    std::string checkedImage_, uncheckedImage_;
    int pressed_ = 0;
    int textFormatFlags_ = 0;
};

}  // namespace sonivex
