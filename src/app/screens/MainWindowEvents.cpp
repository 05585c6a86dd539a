#include "app/globals/AppGlobals.h"
#include "app/screens/BoardCommands.h"
#include "app/screens/MainWindow.h"
#include "app/screens/Navigation.h"
#include "app/screens/SoundPlayback.h"
#include "platform/win/Callables.h"

namespace sonivex {

namespace {

// The handlers as routines, made once for the life of the process: the elements keep only
// their numbers.
Routine settingsChangedRoutine() {
    static const Routine routine = platform::RegisterCallable(
        [](const std::intptr_t* args, int) -> std::intptr_t {
            onSettingsChanged(platform::Hwnd(args[0]), static_cast<int>(args[1]));
            return 0;
        },
        2);
    return routine;
}

Routine titleBarCommandRoutine() {
    static const Routine routine = platform::RegisterCallable(
        [](const std::intptr_t* args, int) -> std::intptr_t {
            onTitleBarCommand(platform::Hwnd(args[0]), static_cast<int>(args[1]), static_cast<int>(args[2]));
            return 0;
        },
        3);
    return routine;
}

// ---- The popup menus' item clicks ----
Routine popupMenuCommandRoutine() {
    static const Routine routine = platform::RegisterCallable(
        [](const std::intptr_t* args, int) -> std::intptr_t {
            onPopupMenuCommand(platform::Hwnd(args[0]), static_cast<int>(args[1]));
            return 0;
        },
        2);
    return routine;
}

}  // namespace

void bindMainWindowEvents() {
    AppGlobals& g = globals();
    for (int n = 0; n < kNavButtonCount; ++n)
        g.navButtons[static_cast<std::size_t>(n)].setClickHandler(settingsChangedRoutine());
    g.titleBarToolbar.setItemClickHandler(titleBarCommandRoutine());
    // The seven menus share one handler, which tells them apart by their windows.
    for (int menu = MENU_SOUND_ITEM; menu <= MENU_SKIN; ++menu)
        g.popupMenus[static_cast<std::size_t>(menu)].setClickHandler(popupMenuCommandRoutine());
    bindSoundPlaybackEvents();
}

}  // namespace sonivex
