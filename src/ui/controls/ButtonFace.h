// The one routine that paints every button-like face of the library (buttons, toolbar
// items, switches, radio buttons, list-view and group-list cell buttons): a rounded,
// glossy frame from a ButtonStyle, a light frame round an image, or one of four state
// images, then an image and/or a caption inside it. A state-image face may carry a mark
// above its caption (image with imageAbove): the mark at the top, the caption centred in
// the room below. It keeps nothing between calls.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/types.h"

namespace sonivex {

class Canvas;
class StateSkin;

// One look of a styled face. Colours are COLORREF values, alphas 0-255 (low byte used),
// widths in pixels. Fourteen 32-bit fields, in the order stored styles keep them.
struct ButtonLook {
    std::int32_t fillColor = 0;
    std::int32_t fillAlpha = 0;
    std::int32_t overlayColor = 0;
    std::int32_t overlayAlpha = 0;
    std::int32_t glossTopColor = 0;
    std::int32_t glossTopAlpha = 0;
    std::int32_t glossBottomColor = 0;
    std::int32_t glossBottomAlpha = 0;
    std::int32_t outerPenColor = 0;
    std::int32_t outerPenAlpha = 0;
    std::int32_t outerPenWidth = 0;
    std::int32_t innerPenColor = 0;
    std::int32_t innerPenAlpha = 0;
    std::int32_t innerPenWidth = 0;
    friend bool operator==(const ButtonLook&, const ButtonLook&) = default;
};

// The appearance record of styled faces: three looks and the corner radius of every
// rounded outline. Copied whole by its users.
struct ButtonStyle {
    ButtonLook normal;
    ButtonLook pressed;
    ButtonLook hover;
    std::int32_t cornerRadius = 0;
    friend bool operator==(const ButtonStyle&, const ButtonStyle&) = default;
};
static_assert(sizeof(ButtonLook) == 14 * 4 && sizeof(ButtonStyle) == 43 * 4);

ButtonStyle makeDefaultButtonStyle();
// The style the application builds from its skin colour: that colour as fill and overlay
// of every look (alphas 255 normal, 200 pressed, 230 hover), no gloss, no borders, square
// corners.
ButtonStyle makeColourButtonStyle(platform::ColorRef skinColour);

// Two 32-bit values in one record (colour/alpha pairs, points).
using ValuePair = std::array<std::int32_t, 2>;
constexpr ValuePair makePair(std::int32_t first, std::int32_t second) { return {first, second}; }

enum class FaceKind : int {
    FACE_PLAIN = 0,         // light frame round an image, or link-like text
    FACE_STYLED = 1,        // the ButtonStyle looks
    FACE_STATE_IMAGES = 2,  // one whole image per state
};

// Everything drawButtonFace takes. A member left at its initial value is "not given";
// fontFace, clipRect and style are the caller's variables and are written back.
struct ButtonFaceArgs {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::string text;
    std::string image;          // content image (PNG, JPEG, GIF or BMP bytes)
    std::string disabledImage;  // used instead of image while disabled
    platform::ColorRef accentColor;
    platform::ColorRef textColor;
    platform::ColorRef disabledTextColor;
    int linkAlign = 0;  // plain face without image: 1 left, 2 right, else centred
    int hotTrack = 0;
    FaceKind faceKind = FaceKind::FACE_PLAIN;
    std::string normalImage;
    std::string hoverImage;
    std::string pressedImage;
    std::string disabledStateImage;
    int hover = 0;
    int pressed = 0;
    int disabled = 0;
    int imageAbove = 0;  // with drawTextOnImages, `image` is a mark above the caption
    int skinEnabled = 0;
    StateSkin* skin = nullptr;
    std::string fontFace;  // an empty face comes back as "宋体"
    int fontSize = 12;
    int fontStyle = 0;
    int glow = 0;
    platform::ColorRef glowColor{0xFFFFFF};
    platform::Rect clipRect;  // when not given, the computed clip is written here
    bool clipRectGiven = false;
    int drawTextOnImages = 0;
    int glowRadius = 4;
    int textAlign = 1;  // 1 centred, 2 right, else left
    int framed = 0;
    int selected = 0;
    int selectedPressed = 0;
    std::optional<platform::ColorRef> outlineColor;  // 0xFFFFFF: none; not given: normal fill
    int noClip = 0;
    ButtonStyle style;  // when not given, a default style is written here and used
    bool styleGiven = false;
    friend bool operator==(const ButtonFaceArgs&, const ButtonFaceArgs&) = default;
};

// Colour that means "no extra outline".
inline constexpr platform::ColorRef kNoOutline{0xFFFFFF};

void drawButtonFace(Canvas& canvas, ButtonFaceArgs& face);

// GDI+ alignment (0 near, 1 centre, 2 far) of a text alignment code: 1 centred, 2 right,
// any other value left.
int stringAlignmentOf(int textAlign);

}  // namespace sonivex
