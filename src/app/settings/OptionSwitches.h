// The option switches of the settings page and the local page: each writes its settings key
// and applies its effect at once. Also the dock auto-hide, which slides the main window into
// the left, right or top screen edge when the mouse leaves it. Under a window manager the
// manager's answer is the window's place (openbox keeps a tenth of a window on the
// screen), and a step is not asked again from the place the manager answered with.
#pragma once

#include <optional>

#include "platform/types.h"

namespace sonivex {

inline constexpr int kDockTimerMs = 100;
inline constexpr int kDockVisibleEdge = 2;  // pixels of a hidden window left on the screen
inline constexpr int kEngineSoundOnOption = 12;

// One step of the dock: the window's new left or top (only one changes), or neither.
struct DockMove {
    std::optional<int> left;
    std::optional<int> top;
    bool operator==(const DockMove&) const = default;
};
DockMove dockStep(platform::Rect window, platform::Point mouse, int screenWidth);

// One step on the main window with the mouse and screen of now.
void dockAutoHide();
// The dock timer of the main window: a period starts it, 0 stops it.
void setDockTimer(int periodMs);
int dockTimerPeriod();

// The click of optionSwitches[0] to [9]: true when the index is one of them (its key is
// then written and its effect applied), false for any other index. The start-with-system
// switch goes back, and its key with it, when its entry cannot be written or removed.
bool onOptionSwitchChanged(int elementIndex);
// What the hotkey switch (optionSwitches[1]) does to the board's hotkeys: registers them
// when on, takes them off when off (applySoundHotkeys, SoundHotkeys.h, which stands above
// the settings); the start-up hands it in (bindUpwardCalls). Until then the switch only
// writes its key.
void setHotkeySwitchEffect(void (*applyHotkeys)(bool on));

}  // namespace sonivex
