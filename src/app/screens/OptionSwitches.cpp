/*
 * Turns a click on an option switch into its effect and its settings entry, and runs the timer
 * that hides the main window at a screen edge. onOptionSwitchChanged finds the switch and calls
 * applySwitchEffect, which for the dock switch starts or stops the timer. Each tick runs
 * dockAutoHide, which measures window and mouse and lets dockStep decide the move. The timer's
 * state is one shared record, so there is at most one dock timer.
 */
#include "app/screens/OptionSwitches.h"

#include <string>

#include "app/core/SettingsFile.h"
#include "app/globals/AppGlobals.h"
#include "app/screens/MainStartup.h"
#include "app/screens/SoundHotkeys.h"
#include "platform/kernel/folders.h"
#include "platform/shell/autostart.h"
#include "platform/win/win.h"

namespace sonivex {
namespace {

constexpr std::intptr_t kDockTimerId = 4;

// Keeps the window and id the timer was made with, since both are needed to stop it. A period of 0
// means that no timer runs.
struct DockTimer {
    platform::Hwnd window;
    std::intptr_t made = 0;
    int period = 0;
};

DockTimer& dockTimer() {
    static DockTimer timer;
    return timer;
}

void applySwitchEffect(int index, bool on) {
    AppGlobals& g = globals();
    switch (index) {
    case 0:
        g.playerEngine.setConfig(kEngineSoundOnOption, on ? "1" : "0");
        break;
    case 1:
        applySoundHotkeys(on ? kRegisterHotkeys : kRevokeHotkeys);
        break;
    case 6:
        // The result does not matter: the key records what the user chose.
        if (on) {
            platform::setAutostart(startupConfig().productName);
        } else {
            platform::deleteAutostart(startupConfig().productName);
        }
        break;
    case 7:
        setDockTimer(on ? kDockTimerMs : 0);
        break;
    case 8:
        if (g.mainFrame.isCreated()) g.mainFrame.setTopmost(on ? 1 : 0);
        break;
    // The other switches have no effect of their own here; only their key is written.
    default:
        break;
    }
}

}  // namespace

// Decides from numbers alone, and an empty result means stay. With a visible edge of 5, a window
// 400 wide at left 0 goes to 5 - 400 = -395 when the mouse leaves, and back to 0 when it touches
// the strip. On a screen 1920 wide, a window reaching the right edge hides at 1915 and returns to
// 1520.
DockMove dockStep(platform::Rect window, platform::Point mouse, int screenWidth) {
    const int left = window.left, top = window.top;
    const int width = window.width(), height = window.height();
    const bool inside = mouse.x >= left && mouse.x <= left + width && mouse.y >= top && mouse.y <= top + height;
    if (!inside) {
        // The left edge is tested first, then the right, then the top, so a window in the top left
        // corner hides to the left. A hidden window meets the same test again and gets the same
        // position.
        if (left <= 0) return {kDockVisibleEdge - width, {}};
        if (left + width >= screenWidth) return {screenWidth - kDockVisibleEdge, {}};
        if (top <= 1) return {{}, kDockVisibleEdge - height};
        return {};
    }
    if (left <= 0) return {0, {}};
    // Only the exact position that hiding at the right produces counts as hidden there. A window
    // elsewhere comes down if it is at the top and otherwise stays.
    if (left != screenWidth - kDockVisibleEdge) return top <= 1 ? DockMove{{}, 0} : DockMove{};
    return {screenWidth - width, {}};
}

void dockAutoHide() {
    AppGlobals& g = globals();
    if (!g.mainFrame.isCreated()) return;
    const platform::Hwnd window = g.mainFrame.getHwnd();
    platform::Rect r;
    platform::GetWindowRect(window, &r);
    platform::Point mouse;
    platform::GetCursorPos(&mouse);
    const DockMove move = dockStep(r, mouse, platform::GetSystemMetrics(platform::SM_CXSCREEN));
    // This asks whether a target is present, not whether it is nonzero: 0 is a real target, the
    // one that brings a window back.
    if (!move.left && !move.top) return;
    platform::SetWindowPos(window, platform::Hwnd(), move.left.value_or(r.left), move.top.value_or(r.top), 0, 0,
                           platform::SWP_NOSIZE | platform::SWP_NOZORDER | platform::SWP_NOACTIVATE);
}

void setDockTimer(int periodMs) {
    DockTimer& timer = dockTimer();
    // The old timer is stopped with its own window and id before these are overwritten, so
    // changing the period never leaves two running.
    if (timer.period > 0) platform::KillTimer(timer.window, timer.made);
    timer.period = 0;
    if (periodMs <= 0) return;
    static const platform::TIMERPROC tick =
        platform::MakeTimerProc([](platform::Hwnd, platform::UINT, std::intptr_t, platform::DWORD) { dockAutoHide(); });
    timer.window = globals().mainFrame.getHwnd();
    timer.made = platform::SetTimer(timer.window, kDockTimerId, static_cast<platform::UINT>(periodMs), tick);
    // A failed SetTimer leaves the period at 0, so dockTimerPeriod reports only a timer that
    // exists.
    if (timer.made != 0) timer.period = periodMs;
}

int dockTimerPeriod() { return dockTimer().period; }

bool onOptionSwitchChanged(int elementIndex) {
    AppGlobals& g = globals();
    for (int index = 0; index <= 9; ++index) {
        SwitchElement& element = g.optionSwitches[static_cast<std::size_t>(index)];
        // The click carries the element's own index, not its place in the array, so the array is
        // searched. Without a match the function returns false and nothing is written.
        if (!element.isCreated() || element.getIndex() != elementIndex) continue;
        const bool on = element.checked() != 0;
        // The hotkeys and the start with the system are recorded after their effect; the
        // dock and topmost switches act after their key is written.
        const bool effectFirst = index == 1 || index == 6;
        if (effectFirst) applySwitchEffect(index, on);
        // A switch without a key entry is not recorded, but its effect still runs.
        if (const OptionSwitchKey* entry = optionSwitchKey(index)) appSettings().writeFlag(entry->key, entry->words, on);
        if (!effectFirst) applySwitchEffect(index, on);
        return true;
    }
    return false;
}

}  // namespace sonivex
