// The radio (option) button: checked or not, and a click checks it and unchecks every
// other radio of its group: the radios of one host under the same parent element,
// whatever their look. Looks: standard (the built-in round marks and the caption),
// mark images (eight images of its own), an image face and a state-image face (drawn as
// button faces). Painting is in RadioButtonPaint.cpp.
#pragma once

#include <memory>
#include <array>
#include <optional>
#include <string>

#include "platform/types.h"
#include "ui/controls/CheckFaces.h"
#include "ui/controls/Tooltip.h"
#include "ui/controls/scroll_paint_frame.h"
#include "ui/core/ComponentBase.h"

namespace sonivex {

inline constexpr platform::UINT BM_GETCHECK = 0x00F0;
inline constexpr platform::UINT BM_SETCHECK = 0x00F1;

inline constexpr int RADIO_CLASS_STANDARD = 3;
inline constexpr int RADIO_CLASS_IMAGE = 41;
inline constexpr int RADIO_CLASS_STATE_IMAGES = 42;

// Paint modes of the radio beyond 0 (buffer only) and 9 (draw and present).
inline constexpr int RADIO_PAINT_HOVER = 1;
inline constexpr int RADIO_PAINT_PLAIN = 2;
inline constexpr int RADIO_PAINT_PRESSED = 3;

struct RadioCommonArgs {
    platform::Hwnd host = {};
    int parentIndex = 0;
    int left = 0;
    int top = 0;
    int width = 80;
    int height = 25;
    std::string caption = {};
    int checked = 0;
};

struct RadioStateImagesArgs {
    RadioCommonArgs common = {};
    std::string normal = {};
    std::optional<std::string> hover = {}, pressed = {}, disabled = {};
    const StateSkin* skin = nullptr;
    std::optional<int> captionOnImages = {};
    std::string tooltip = {};
    int checkedShowsPressed = 0;
};

struct RadioImageArgs {
    RadioCommonArgs common = {};
    std::string image = {};
    platform::ColorRef accentColor{0xFFFFFF};
    int imageAboveCaption = 0;
    const StateSkin* skin = nullptr;
    int checkedShowsPressed = 0;
};

// The eight mark images: [checked][normal, hover, pressed, disabled]; an omitted one takes
// the normal image of its half.
using RadioMarkImages = CheckStateImages;

class RadioButtonElement final : public FramedElement {
public:
    RadioButtonElement();
    // A copy of its own (control_copies.cpp): every value and owned member, nothing native
    // (buffer, timers, tooltip window); no element until it is created.
    std::unique_ptr<RadioButtonElement> copy() const;
    ~RadioButtonElement() override;
    RadioButtonElement(const RadioButtonElement&) = delete;
    RadioButtonElement& operator=(const RadioButtonElement&) = delete;

    int create(const RadioStateImagesArgs& args);
    int createWithImage(const RadioImageArgs& args);
    int createStandard(const RadioCommonArgs& args);
    void setMarkImages(const RadioMarkImages& images, int redraw = 0);
    int checked(std::optional<int> value = {});
    int focusFrame(std::optional<int> value = {});
    void reset();
    int setStateImages(std::optional<std::string> normal, std::optional<std::string> hover = {},
                       std::optional<std::string> pressed = {}, std::optional<std::string> disabled = {},
                       std::optional<int> captionOnImages = {});
    int setImage(std::optional<std::string> image, std::optional<int> imageAboveCaption = {});
    void setCaptionOnImages(int value) { captionOnImages_ = value; }

    int pressed() const { return pressed_; }
    int captionOnImages() const { return captionOnImages_; }
    // The tip window (state-image radios with a tooltip text only); its one tool has the
    // element index as id and covers the radio, or nothing while the radio is hidden.
    const TooltipControl& tooltip() const { return tooltip_; }
    const std::string& tooltipText() const { return tooltipText_; }
    const std::array<std::string, 8>& markImages() const { return markImages_; }
    const std::array<std::string, 4>& stateImages() const { return stateImages_; }

    platform::LRESULT handleMessage(platform::Hwnd hwnd, platform::UINT msg, platform::WPARAM wParam,
                                    platform::LPARAM lParam) override;
    std::intptr_t paint(int mode) override;

private:
    // Runs the checks every create starts with; false when the create is to stop.
    bool mayCreate(const RadioCommonArgs& args, int& result) const;
    int finishCreate(const RadioCommonArgs& args, const StateSkin* skin, int classCode);
    std::optional<platform::LRESULT> ownHandling(platform::Hwnd hwnd, platform::UINT msg, platform::WPARAM wParam,
                                                 platform::LPARAM lParam);
    void draw(Canvas& canvas, int mode);
    void drawStandard(Canvas& canvas, bool hover, bool focused);
    void drawWithMarkImages(Canvas& canvas, bool hover, bool pressed);
    void drawFace(Canvas& canvas, bool hover, bool pressed);
    void drawCaption(Canvas& canvas, float x, float top, platform::ColorRef colour, bool focusBox);

    int markImagesSet_ = 0;
    std::array<std::string, 8> markImages_;  // checked normal, hover, pressed, disabled; unchecked likewise
    int focusFrame_ = 0, faceStyle_ = 0, faceKind_ = 0;
    std::string faceImage_;
    platform::ColorRef accentColor_{0};
    int imageAboveCaption_ = 0, checkedShowsPressed_ = 0;
    std::array<std::string, 4> stateImages_;  // normal, hover, pressed, disabled
    int captionOnImages_ = 0;
    TooltipControl tooltip_;
    std::string tooltipText_;
    int pressed_ = 0;
};

// Checks the radio `index` of the host and unchecks every other radio under its parent.
void checkRadioInGroup(platform::Hwnd host, int index);

}  // namespace sonivex
