// The switch looks that are not button faces: the animated check box drawn from the
// built-in frame strip, the vector (or eight-image) check box with its tinted tick, and
// the capsule switch (a track with half-circle ends and a round knob). The switch
// element chooses the look and calls these inside its paint, on a canvas already begun.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "platform/types.h"

namespace platform {
struct GpPath;
}

namespace sonivex {

class Canvas;
class ImageList;

// The font and colours of a caption.
struct CaptionFont {
    std::string face = "宋体";
    int size = 12;
    int style = 0;
    platform::ColorRef colour;
    int glow = 0;
    platform::ColorRef glowColour{0xFFFFFF};
    int glowRadius = 4;
};

// Frame numbers of the built-in check-box strip.
enum CheckFrame : int {
    CHECK_FRAME_LARGE_TICK = 1,  // the animation's peak, reaching out of the box
    CHECK_FRAME_HOVER_BOX = 2,
    CHECK_FRAME_SMALL_TICK = 3,  // the on state
    CHECK_FRAME_TICK_START = 4,  // drawn shrunk at the animation's start and end
    CHECK_FRAME_NORMAL_BOX = 5,  // also pressed
    CHECK_FRAME_DISABLED_BOX = 6,
};

// The library's built-in check-box strip and tick (assets folder "ui/", the same files the
// library's start-up loads), read once; an empty list or empty bytes when the files are
// missing, so the boxes are then drawn without them.
const ImageList& switchImages();
const std::string& builtInTickImage();

// What both check boxes take. clipRect is the caller's record: when not given, the
// computed clip is written into it.
// The eight pictures of an image check mark: checked and unchecked, each normal, under
// the mouse, pressed and disabled. A state not given shows its normal picture.
struct CheckStateImages {
    std::string checkedNormal = {};
    std::optional<std::string> checkedHover = {}, checkedPressed = {}, checkedDisabled = {};
    std::string uncheckedNormal = {};
    std::optional<std::string> uncheckedHover = {}, uncheckedPressed = {}, uncheckedDisabled = {};
};

// The eight pictures in the order the faces index them: checked normal, hover, pressed,
// disabled, then unchecked likewise.
inline std::array<std::string, 8> checkStateImageSet(const CheckStateImages& m) {
    return {m.checkedNormal,
            m.checkedHover.value_or(m.checkedNormal),
            m.checkedPressed.value_or(m.checkedNormal),
            m.checkedDisabled.value_or(m.checkedNormal),
            m.uncheckedNormal,
            m.uncheckedHover.value_or(m.uncheckedNormal),
            m.uncheckedPressed.value_or(m.uncheckedNormal),
            m.uncheckedDisabled.value_or(m.uncheckedNormal)};
}

struct CheckBoxCommon {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    std::string caption;
    int hover = 0;
    int checked = 0;
    int pressed = 0;
    int disabled = 0;
    CaptionFont font;
    platform::Rect clipRect;
    bool clipRectGiven = false;
    int formatFlags = 0;  // 0: one line (no wrap)
};

// The animated check box.
struct FrameCheckBoxArgs : CheckBoxCommon {
    int animating = 0;
    int phase = 0;  // the frame shown over the box while animating; 0 none
    int focused = 0;
    int showFocus = 0;
};

void drawFrameCheckBox(Canvas& canvas, FrameCheckBoxArgs& box);

// The eight images of an image-mode check box, in this order.
enum CheckImage : int {
    CHECK_ON_NORMAL = 0,
    CHECK_ON_HOVER,
    CHECK_ON_PRESSED,
    CHECK_ON_DISABLED,
    CHECK_OFF_NORMAL,
    CHECK_OFF_HOVER,
    CHECK_OFF_PRESSED,
    CHECK_OFF_DISABLED,
};

inline constexpr platform::ColorRef kDefaultTickTint{0xDDCA22};

// The vector check box, or the eight-image one with imageMode.
struct CheckBoxArgs : CheckBoxCommon {
    int imageMode = 0;
    std::array<std::string, 8> images;
    platform::ColorRef accentColor = kDefaultTickTint;
};

void drawCheckBox(Canvas& canvas, CheckBoxArgs& box);

// The tick image recoloured: every pixel but pure white and fully transparent ones takes
// the tint scaled by its own channels and an alpha of 255 minus its grey. Empty bytes
// tint the built-in tick.
// Returns PNG bytes; empty when the bytes are no image.
std::string tintTickImage(std::optional<platform::ColorRef> colour = {}, const std::string& tickBytes = {});

// --- the capsule switch ---

// A horizontal capsule: the right half-circle, the left half-circle, closed between them.
// The ends have the diameter given (truncated), else the height.
void addCapsulePath(platform::GpPath* path, float x, float y, float width, float height,
                    std::optional<float> diameter = {});

struct CapsuleLayout {
    platform::Rect trackRect;
    platform::Rect knobRect;
    friend bool operator==(const CapsuleLayout&, const CapsuleLayout&) = default;
};

// The track inset 5 x 4 from the element's edges; the knob a square of the element's
// height at the left end when on and at the right end when off.
CapsuleLayout layoutCapsule(int width, int height, int value);

// What the switch hands to the capsule painter.
struct CapsuleFace {
    int width = 0;
    int height = 0;
    int value = 0;
    int disabled = 0;
    std::string checkedImage;    // both images set: the one of the state is drawn alone
    std::string uncheckedImage;
    platform::ColorRef onColor{0x00CC00};
    platform::ColorRef offColor{0x0000FF};
    platform::ColorRef knobColor{0xFFFFFF};
    std::string onText;
    std::string offText;
    CaptionFont font;
};

// Sets the canvas' text, interpolation and smoothing modes and draws the capsule at
// (0, 0): the state image, or the track, the knob with its rings and the state's text.
void paintCapsuleFace(Canvas& canvas, const CapsuleFace& face);

}  // namespace sonivex
