#include "app/settings/OptionSwitches.h"

#include <string>

#include "app/core/SettingsFile.h"
#include "app/globals/AppGlobals.h"
#include "app/settings/StartupConfig.h"
#include "platform/kernel/folders.h"
#include "platform/shell/autostart.h"
#include "platform/win/win.h"

namespace sonivex {
namespace {

constexpr std::intptr_t kDockTimerId = 4;

// The place a dock step moved the window from, and where to.
struct DockRequest {
    platform::Rect from{};
    DockMove move;
};

struct DockTimer {
    platform::Hwnd window;
    std::intptr_t made = 0;
    int period = 0;
    DockRequest lastRequest;
};

void (*hotkeySwitchEffect)(bool on) = nullptr;

DockTimer& dockTimer() {
    static DockTimer timer;
    return timer;
}

void applySwitchEffect(int index, bool on) {
    AppGlobals& g = globals();
    switch (index) {
    case kSoundSwitch:
        g.playerEngine.setConfig(kEngineSoundOnOption, on ? "1" : "0");
        break;
    case kHotkeysSwitch:
        if (hotkeySwitchEffect) hotkeySwitchEffect(on);
        break;
    case kDockAutoHideSwitch:
        setDockTimer(on ? kDockTimerMs : 0);
        break;
    case kAlwaysOnTopSwitch:
        if (g.mainFrame.isCreated()) g.mainFrame.setTopmost(on ? 1 : 0);
        break;
    default:
        break;
    }
}

// The entry that starts the program with the session, written or removed; false when that
// failed.
bool setStartWithSystem(bool on) {
    const std::string& name = startupConfig().productName;
    return on ? platform::setAutostart(name) : platform::deleteAutostart(name);
}

}  // namespace

DockMove dockStep(platform::Rect window, platform::Point mouse, int screenWidth) {
    const int left = window.left, top = window.top;
    const int width = window.width(), height = window.height();
    const bool inside = mouse.x >= left && mouse.x <= left + width && mouse.y >= top && mouse.y <= top + height;
    if (!inside) {
        if (left <= 0) return {kDockVisibleEdge - width, {}};
        if (left + width >= screenWidth) return {screenWidth - kDockVisibleEdge, {}};
        if (top <= 1) return {{}, kDockVisibleEdge - height};
        return {};
    }
    if (left <= 0) return {0, {}};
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
    if (!move.left && !move.top) return;
    // A window manager may keep the window further in than asked (openbox leaves a tenth
    // of it on the screen). Asked again from the place it answered with, the window would
    // jump there and back, shadow and all, on every tick: the answer stands instead.
    DockRequest& last = dockTimer().lastRequest;
    if (last.from == r && last.move == move) return;
    last = {r, move};
    platform::SetWindowPos(window, platform::Hwnd(), move.left.value_or(r.left), move.top.value_or(r.top), 0, 0,
                           platform::SWP_NOSIZE | platform::SWP_NOZORDER | platform::SWP_NOACTIVATE);
}

void setDockTimer(int periodMs) {
    DockTimer& timer = dockTimer();
    if (timer.period > 0) platform::KillTimer(timer.window, timer.made);
    timer.period = 0;
    timer.lastRequest = {};
    if (periodMs <= 0) return;
    static const platform::TIMERPROC tick =
        platform::MakeTimerProc([](platform::Hwnd, platform::UINT, std::intptr_t, platform::DWORD) { dockAutoHide(); });
    timer.window = globals().mainFrame.getHwnd();
    timer.made = platform::SetTimer(timer.window, kDockTimerId, static_cast<platform::UINT>(periodMs), tick);
    if (timer.made != 0) timer.period = periodMs;
}

int dockTimerPeriod() { return dockTimer().period; }

void setHotkeySwitchEffect(void (*applyHotkeys)(bool on)) { hotkeySwitchEffect = applyHotkeys; }

bool onOptionSwitchChanged(int elementIndex) {
    AppGlobals& g = globals();
    for (int index = kSoundSwitch; index <= kLastOptionSwitch; ++index) {
        SwitchElement& element = g.optionSwitches[static_cast<std::size_t>(index)];
        if (!element.isCreated() || element.getIndex() != elementIndex) continue;
        bool on = element.checked() != 0;
        // The start with the system is recorded after its entry, as it came out: when the
        // entry cannot be written or removed, the switch goes back, so that neither it nor
        // the key claims what is not so.
        if (index == kStartWithSystemSwitch && !setStartWithSystem(on)) {
            on = !on;
            element.checked(on ? 1 : 0, 1);
        }
        // The hotkeys are recorded after their effect; the dock and topmost switches act
        // after their key is written.
        if (index == kHotkeysSwitch) applySwitchEffect(index, on);
        if (const OptionSwitchKey* entry = optionSwitchKey(index)) appSettings().writeFlag(entry->key, entry->words, on);
        if (index != kHotkeysSwitch) applySwitchEffect(index, on);
        return true;
    }
    return false;
}

}  // namespace sonivex
