// The push button: a windowless element whose face drawButtonFace paints. Three modes,
// the face kinds of the renderer: a text button on a glossy styled face (ButtonStyle), an
// image button (an image, optionally with a caption, in an optional light frame), and a
// state-image button showing one of four whole images. The face follows the mouse: the
// hover face fades in on hover, the pressed face shows on button-down, the hover face
// fades in again after the click and the normal face on leave. An optional tooltip keeps
// its tool on the button wherever it moves. Mouse clicks are raised by the host; the
// button raises the click itself when the space key is released over it.
#pragma once

#include <array>
#include <memory>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/types.h"
#include "ui/controls/ButtonFace.h"
#include "ui/controls/Tooltip.h"
#include "ui/core/ElementBase.h"

namespace sonivex {

// Where a button goes; width and height not given take the mode's defaults.
struct ButtonPlace {
    int parentIndex = 0;
    int left = 0;
    int top = 0;
    std::optional<int> width;
    std::optional<int> height;
};

struct TextButtonArgs : ButtonPlace {
    std::string caption;
    const StateSkin* skin = nullptr;
    std::string tooltipText;
    std::optional<ButtonStyle> style;  // the default look when not given or all zero in front
    int cornerRadius = 0;
};

struct ImageButtonArgs : ButtonPlace {
    std::string caption;
    std::string image;
    std::optional<std::int32_t> accentColor;  // 0xFFFFFF
    std::optional<int> imageAbove;            // 0
    std::optional<int> hotTrack;              // 1
    const StateSkin* skin = nullptr;
    std::string tooltipText;
    int framed = 0;  // framed image buttons always hot-track
};

struct StateImageButtonArgs : ButtonPlace {  // sized by the normal image when not given
    std::string normalImage;
    std::optional<std::string> hoverImage, pressedImage, disabledStateImage;  // the normal image
    std::string tooltipText;
    std::string caption;  // drawn over the images when not empty
};

// The four images of a state-image button.
struct ButtonStateImages {
    std::string normal, hover, pressed, disabled;
};

class ButtonElement final : public ElementBase {
public:
    ButtonElement();
    ~ButtonElement() override;
    // A copy of its own (control_copies.cpp): every value and owned member, nothing native
    // (buffer, timers, tooltip window); no element until it is created.
    std::unique_ptr<ButtonElement> copy() const;
    // The same copy into an object that exists and was never created (a member of
    // another object that is being copied).
    void copyFrom(const ButtonElement& other);

    // Each answers the element index, or 0 when the window is no host of the library; a
    // button that is created already answers its index and changes nothing.
    int createTextButton(platform::Hwnd hostWindow, const TextButtonArgs& args = {});
    int createImageButton(platform::Hwnd hostWindow, const ImageButtonArgs& args = {});
    int createFromImage(platform::Hwnd hostWindow, const StateImageButtonArgs& args = {});

    void setImage(const std::string& image, std::optional<int> imageAbove = {}, std::optional<int> hotTrack = {},
                  std::optional<int> framed = {}, int redraw = 1);
    // The normal or hover face in a new memory DC the caller owns; 0 while disabled. Each
    // face is kept once drawn and copied while everything it is drawn from stays the same;
    // a face with a skin, a state frame or a draw hook is drawn anew every time.
    platform::Hdc renderFace(int hover);
    // The kept normal or hover face (null when none is kept). After the button paints its
    // normal face, both are brought up to date at the next idle moment.
    platform::Hdc keptFace(int hover) const { return keptFaces_[hover != 0 ? 1 : 0].dc; }
    // State-image buttons only (else 0, nothing changed); images not given stay. With
    // redraw the button paints and goes back to its normal face.
    int setStateImages(const std::optional<std::string>& normal, const std::optional<std::string>& hover = {},
                       const std::optional<std::string>& pressed = {},
                       const std::optional<std::string>& disabled = {}, int redraw = 1);
    ButtonStateImages getStateImages() const;
    // The outline takes the accent colour when not given; redraws.
    void setColors(std::int32_t accentColor, std::optional<std::int32_t> outlineColor = {});
    std::int32_t accentColor() const { return accentColor_; }
    // Clears the button's members on WM_DESTROY, the tooltip window with them; the style
    // and drawTextOnImages keep their values.
    void resetButtonMembers();
    std::string tooltipText() const { return tooltipText_; }
    // The first non-empty text makes the tooltip window; the tip shows the new text from
    // the next hover on.
    void setTooltipText(const std::string& text);
    ButtonStyle style(const std::optional<ButtonStyle>& newStyle = {});
    void setMode(int mode) { mode_ = mode; }

    int mode() const { return mode_; }
    int framed() const { return framed_; }
    int hotTrack() const { return hotTrack_; }
    int imageAbove() const { return imageAbove_; }
    std::int32_t outlineColor() const { return outlineColor_; }
    int drawTextOnImages() const { return drawTextOnImages_; }
    const TooltipControl& tooltip() const { return tooltip_; }

    // Mode 1 the hover face, 3 the pressed face, any other the normal face; every mode
    // but 0 presents the result on the host.
    std::intptr_t paint(int mode) override;
    std::intptr_t onTimer(platform::Hwnd hwnd, platform::UINT msg, std::intptr_t id, platform::DWORD time) override;

protected:
    std::optional<platform::LRESULT> onMessage(platform::Hwnd hwnd, platform::UINT msg, platform::WPARAM wParam,
                                               platform::LPARAM lParam) override;

private:
    void initButtonElement();
    // The checks every create starts with: the existing index, or 0 for a window that is no
    // host; nullopt when creating may go on.
    std::optional<int> refuseCreate(platform::Hwnd hostWindow);
    int createElement(platform::Hwnd hostWindow, const ButtonPlace& place, const std::string& caption,
                      const StateSkin* skin, std::optional<std::int32_t> backColour, int backAlpha, int classCode,
                      int width, int height);
    void attachTooltip();
    // Puts the tool on the button's host rectangle with the current text.
    void syncTooltip();
    // What the face of the paint mode (or of renderFace) is drawn from; `look` receives
    // the skin the arguments point to.
    ButtonFaceArgs faceArgs(StateSkin& look, int paintMode, bool transition, int hover);
    // The face of the paint mode (or of renderFace) drawn on the canvas.
    void drawFace(Canvas& canvas, int paintMode, bool transition, int hover);
    // Whether a transition face drawn from these arguments may be kept: nothing but the
    // arguments decides its pixels.
    bool faceIsKeepable(const ButtonFaceArgs& face);
    void dropKeptFaces();
    // The transition face (hover or normal) brought up to date in its kept place when it
    // may be kept. With `forCaller` a new buffer holding it for the caller, drawn there
    // when it may not be kept; without, nothing (null).
    platform::Hdc transitionFace(int hover, bool forCaller);
    // One idle-time timer that draws the transition faces whose arguments changed.
    void scheduleKeptFaces();
    void stopKeptFaceTimer();
    // Cross-fades the face (which the fade then owns) into the buffer, rounded to the
    // text button's corners.
    void fadeIn(platform::Hdc face);

    std::int32_t mode_ = 0;
    std::int32_t framed_ = 0;
    std::int32_t accentColor_ = 0;
    std::int32_t outlineColor_ = 0;
    std::string image_;
    std::int32_t imageAbove_ = 0;
    std::int32_t hotTrack_ = 0;
    std::string normalImage_, hoverImage_, pressedImage_, disabledStateImage_;
    TooltipControl tooltip_;
    std::string tooltipText_;
    platform::Hdc paintDc_;
    ButtonStyle style_{};
    std::int32_t drawTextOnImages_ = 0;
    // The transition faces last drawn (normal, hover) with the arguments they were drawn
    // from, so that a hover only copies its face.
    struct KeptFace {
        ButtonFaceArgs args;
        platform::Hdc dc;
    };
    std::array<KeptFace, 2> keptFaces_{};
    std::intptr_t faceTimer_ = 0;
};

}  // namespace sonivex
