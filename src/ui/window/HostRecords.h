// The plain records and numbers of a host window, apart from the class: everything
// create() takes (HostCreateArgs), an image drawn over the skin background
// (BackgroundEntry), the fade timer's id, the window styles of a created host and the
// private host messages, host events and element codes the component core does not name.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/types.h"
#include "ui/core/ComponentBase.h"
#include "ui/draw/StateSkin.h"

namespace sonivex {

// Everything create() takes. A value left unset takes the default shown; plain members
// are used as they stand.
struct HostCreateArgs {
    platform::Hwnd owner;                 // no owner when it is not a window
    std::optional<int> x, y;              // centred on the owner or the work area
    std::optional<int> width, height;     // 420 x 300
    std::optional<int> visible;           // 1
    std::string title;
    std::string backgroundImage;
    std::optional<int> backgroundMode;    // 0; forced 0 without an image
    std::optional<std::int32_t> backgroundColor;  // -1 = none
    std::optional<int> opacity;           // 255
    std::optional<int> dragMove;          // 1
    int edgeResizing = 0;
    int clickThrough = 0;                 // WS_EX_TRANSPARENT
    std::optional<int> followsOwner;      // 0; kept only with an owner
    std::optional<int> layered;           // 1
    int modal = 0;
    Routine createdHandler = 0;
    const StateSkin* frameSkin = nullptr;
    int frameBorder = 0;
    std::int32_t frameColor = 0;
    int roundCorners = 0;
    int showEffect = 0;
    int closeEffect = 0;
    std::optional<int> showTitle;         // 1
    std::string titleIcon;
    int topmost = 0;
    std::optional<int> taskbarButton;     // 1: WS_EX_APPWINDOW, 0: WS_EX_TOOLWINDOW
    int captionButtons = 0;
    int captionStyle = 0;
    int frameStyle = 0;
    int dblClickBand = 0;                 // 0 becomes -1 (off)
    int acceptFiles = 0;
    int frameAlpha = 0;                   // 0 becomes 255
    std::int32_t frameColor2 = 0;
    int frameAlpha2 = 0;
    int cornerRadius2 = 0;
    std::array<float, 4> titleIconRect{};
    std::optional<int> edgeBand;          // 3
    std::string iconName;                 // the program's icon of that name; empty: its default icons
    int iconSize = 0;                     // 0 becomes 32
    std::optional<platform::UINT> iconType;  // IMAGE_ICON
    std::string className;                // "vmskWindow_" + record index when empty
    platform::DWORD style = 0;            // replaces the computed style when not 0
};

// An image drawn over a host's skin background: a picture (kind 0, in its skin) or a
// copy from a DC (kind 1), at a place and size, with an alpha.
struct BackgroundEntry {
    StateSkin skin;
    int x = 0, y = 0, width = 0, height = 0;
    int kind = 0;
    platform::Hdc imageDc;
    int imageWidth = 0, imageHeight = 0;
    int alpha = 255;
};

inline constexpr std::intptr_t FADE_TIMER_ID = 768;

// Window styles of a created host.
inline constexpr platform::DWORD HOST_STYLE_MODAL = 0x920A0040;
inline constexpr platform::DWORD HOST_STYLE_VISIBLE = 0x920A0000;
inline constexpr platform::DWORD HOST_STYLE_HIDDEN = 0x820A0000;

// Private host messages of the 0x488-0x505 range that the component core does not name.
inline constexpr platform::UINT MSG_HOST_GET_BACK_COLOR = 0x48B;
inline constexpr platform::UINT MSG_HOST_GET_OPACITY = 0x48C;
inline constexpr platform::UINT MSG_HOST_SET_HOVER = 0x505;
// Host events of the property protocol (the component core names the rest).
inline constexpr platform::UINT EVT_GET_EVENT_TEXT = 97533;
inline constexpr platform::UINT EVT_SET_EVENT_TEXT = 97534;
inline constexpr platform::UINT EVT_GET_HOVER_ELEMENT = 97585;
inline constexpr platform::UINT EVT_LAYOUT_BEGIN = 97590;
inline constexpr platform::UINT EVT_LAYOUT_ADD = 97591;
inline constexpr platform::UINT EVT_HOST_LAYOUT = 97592;
inline constexpr platform::UINT EVT_SET_MOUSE_STAY_HANDLER = 97597;
// Element codes the host sends.
inline constexpr platform::UINT MSG_ELEMENT_CLICK = 1156;
inline constexpr platform::UINT MSG_ELEMENT_HOST_RESIZED = 1159;
inline constexpr platform::UINT MSG_ELEMENT_HOST_MOVED = 1161;
inline constexpr platform::UINT EVT_PIXEL_HIT_TEST = 97564;
inline constexpr platform::UINT EVT_GET_MOUSE_TRANSPARENT = 97572;

}  // namespace sonivex
