// The plain records the component core keeps per host and per element: fonts, state
// styles and the element record. They are values: copies are deep, nothing is shared.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/types.h"
#include "ui/core/MethodThunk.h"
#include "ui/draw/DrawHook.h"

namespace sonivex {

class ElementBase;

// A font as components take it. An empty face or a size of 0 or less means "not set".
struct FontSpec {
    std::string face;
    std::int32_t size = 0;
    std::int32_t style = 0;   // 1 bold, 2 italic, 4 underline, 8 strikeout
    std::int32_t colour = 0;  // COLORREF
    std::int32_t glow = 0;
    std::int32_t glowColour = 0;
    std::int32_t glowRadius = 0;
    friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

// An element's or host's state style: state colours and, in mode 1, glow images.
struct StateStyle {
    std::int32_t firstWord = 0;
    std::int32_t mode = 0;  // 1 = glow images
    std::uint32_t normalColor = 0;
    std::uint32_t hoverColor = 0;
    std::uint32_t pressedColor = 0;
    std::uint32_t disabledColor = 0;
    std::int32_t dashStyle = 0;
    std::array<std::string, 4> glowImages;
    std::int32_t size = 0;
    std::array<std::int32_t, 4> margins{};

    // In force: a size, a mode or a normal colour, and in mode 1 a normal glow image.
    bool active() const {
        if (size <= 0) return false;
        if (mode == 0 && normalColor == 0) return false;
        return mode != 1 || !glowImages[0].empty();
    }
};

// Visual states of an element record, read by the painters.
inline constexpr int VISUAL_STATE_NORMAL = 0;
inline constexpr int VISUAL_STATE_HOT = 1;
inline constexpr int VISUAL_STATE_PRESSED = 2;
inline constexpr int VISUAL_STATE_RELEASED = 3;
inline constexpr int VISUAL_STATE_DISABLED = 4;

// Element class codes, fixed per class and create operation.
enum ElementClassCode : int {
    CLASS_LABEL = 1,
    CLASS_COMBO_BOX = 2,
    CLASS_RADIO_SLOT149 = 3,
    CLASS_SWITCH_LABELLED = 4,
    CLASS_PROGRESS_BAR = 5,
    CLASS_SHAPE = 7,
    CLASS_PICTURE = 8,
    CLASS_TAB_CONTROL = 9,
    CLASS_TEXT_BOX = 11,
    CLASS_ANIMATED_IMAGE = 12,
    CLASS_SLIDER = 13,
    CLASS_VSCROLL = 14,
    CLASS_HSCROLL = 15,
    CLASS_TEXT_BUTTON = 16,
    CLASS_IMAGE_BUTTON_FROM_IMAGE = 17,
    CLASS_IMAGE_BUTTON = 18,
    CLASS_TOOLBAR = 19,
    CLASS_LIST_VIEW_LIST = 22,
    CLASS_GROUP_LIST = 23,
    CLASS_LINK_LABEL = 24,
    CLASS_SCROLL_PANEL = 27,
    CLASS_SPIN_BUTTON = 31,
    CLASS_COLOR_PICKER = 32,
    CLASS_RADIO_SLOT148 = 41,
    CLASS_RADIO = 42,
    CLASS_SWITCH_DEFAULT = 43,
    CLASS_SWITCH = 44,
    CLASS_SWITCH_IMAGES = 45,
    CLASS_LIST_VIEW_REPORT = 46,
    CLASS_MOVABLE_TEXT = 49,
};

// How a host's anchor layout moves and sizes an element after a resize: which of its
// left, top, width and height follow the host, and the element's rectangle (x, y, width,
// height) as fractions of the host's client size, or in pixels for the stretch case.
struct ElementAnchors {
    std::array<float, 4> proportions{};
    std::int32_t anchorX = 0, anchorY = 0, anchorWidth = 0, anchorHeight = 0;
};

// The picture of an element that is known, before it draws, to be one colour all over
// (or nothing at all): the premultiplied pixel (0 when nothing is drawn) and the size of
// the buffer it stands for. A picture that is that colour inside a band along its sides
// in which each row (top and bottom) or column (left and right) is the same all along,
// the corners apart, also keeps the band drawn small: `edges`, a square of 2 band + 1
// pixels whose middle row and column stand for the rest (the element owns it).
struct SolidPicture {
    std::uint32_t pixel = 0;
    std::int32_t width = 0, height = 0;
    platform::Hdc edges;
    std::int32_t band = 0;
};

// The host's record of one element. It lives in its host's list at a fixed address for
// as long as the host lives; a torn-down element's record is released and reused.
struct ElementRecord {
    platform::Hwnd hostWindow;
    std::int32_t released = 0;
    std::int32_t takesFocus = 0;
    std::int32_t classCode = 0;
    std::int32_t parentIndex = 0;
    std::int32_t index = 0;
    platform::Hdc bufferDc;
    // Set instead of bufferDc for a one-colour picture (ElementBase::paintOneColour).
    std::optional<SolidPicture> solid;
    std::int32_t selfHidden = 0;  // hidden on its own request (an ancestor may hide it too)
    std::int32_t shown = 0;       // effectively visible: itself and every ancestor
    std::int32_t disabled = 0;
    platform::Rect rect;          // host client coordinates
    ElementBase* object = nullptr;
    std::int32_t clipInset = 0;
    std::int32_t clipCorner = 0;
    std::vector<std::pair<int, Thunk>> extraThunks;
    std::vector<int> children;
    std::int32_t visualState = 0;
    FontSpec font;
    std::string spareText1, spareText2, spareText3;
    std::int32_t spareValue = 0;
    std::int32_t bindingValue = 0;
    ElementBase* boundVariableObject = nullptr;  // a bound variable's own object
    ElementAnchors anchors;
    DrawContext drawContext;
    DrawHook drawHook = 0;
    std::intptr_t drawHookEnabled = 0;
    StateStyle stateStyle;
    std::int32_t requestedVisible = 0;
    std::int32_t tabPage = 0;
};

}  // namespace sonivex
