#include "app/start/MainWindowEvents.h"

#include "app/board/BoardCommands.h"
#include "app/board/CategoryList.h"
#include "app/board/SoundHotkeys.h"
#include "app/board/SoundPlayback.h"
#include "app/globals/AppGlobals.h"
#include "app/skin/PopupMenus.h"
#include "app/main/MainWindow.h"
#include "app/main/Navigation.h"
#include "app/online/HotTagLinks.h"
#include "app/online/HotTags.h"
#include "app/online/ResultActions.h"
#include "app/online/ResultPreview.h"
#include "app/online/SearchScreen.h"
#include "app/settings/OptionSwitches.h"
#include "app/settings/SettingsPage.h"
#include "app/windows/InputBox.h"
#include "app/main/MainMenus.h"
#include "app/board/Autosave.h"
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

// The window manager's close (its button, Alt+F4, a task bar) reaches the host as its close
// request: the title bar's close.
Routine closeRequestRoutine() {
    static const Routine routine = platform::RegisterCallable(
        [](const std::intptr_t*, int) -> std::intptr_t {
            closeMainWindow();
            return 1;
        },
        1);
    return routine;
}

// ---- The popup menus' item clicks ----
Routine popupMenuCommandRoutine() {
    static const Routine routine = platform::RegisterCallable(
        [](const std::intptr_t* args, int) -> std::intptr_t {
            onMenuItem(platform::Hwnd(args[0]), static_cast<int>(args[1]));
            return 0;
        },
        2);
    return routine;
}

// ---- The search controls and the pager -----------------------------------------------------
// Every handler is given the element index of its event and answers 1, so that the
// element goes on with its own handling (a text box still takes the key).
template <auto handler>
Routine searchRoutine(int arguments) {
    static const Routine routine = platform::RegisterCallable(
        [](const std::intptr_t* args, int) -> std::intptr_t {
            if constexpr (requires { handler(0, 0); }) {
                handler(static_cast<int>(args[1]), static_cast<int>(args[2]));
            } else {
                handler(static_cast<int>(args[1]));
            }
            return 1;
        },
        arguments);
    return routine;
}

void bindSearchControls() {
    AppGlobals& g = globals();
    // The buttons and the picture whose left-button press the search panel handles.
    const Routine click = searchRoutine<&onSearchPanelClick>(5);
    for (ButtonElement* button : {&g.feedbackButton(), &g.previousPageButton(), &g.searchButton(),
                                  &g.browseFolderButton(), &g.foldHandle(), &g.linksButton(), &g.nextPageButton()})
        button->setLeftButtonDownHandler(click);
    for (std::size_t k = 0; k < kPageNumberButtons.size(); ++k) g.pageNumberButton(k).setLeftButtonDownHandler(click);
    g.logoPicture().setLeftButtonDownHandler(click);
    g.categoryList().setLeftButtonDownHandler(click);
    const Routine chosen = searchRoutine<&onComboSelect>(3);
    for (ComboBoxElement& combo : g.mainCombos) combo.setSelectionHandler(chosen);
    g.searchBox().setFocusHandler(searchRoutine<&onSearchBoxFocus>(2));
    g.searchBox().setKeyDownHandler(searchRoutine<&onSearchBoxKey>(4));
}

// ---- The download folder typed into its box --------------------------------------------
void bindSoundFolderBox() {
    TextBoxElement& box = globals().folderBox();
    box.setKeyDownHandler(searchRoutine<&onSoundFolderBoxKey>(4));
    box.setKillFocusHandler(searchRoutine<&onSoundFolderBoxFocusLost>(2));
}

// ---- The hot tags and the result rows' buttons ---------------------------------------------
// The tags are made at the end of the start-up, after this binding: a handler set on an
// element object before its creation stays with it.
void bindHotTagsAndResultButtons() {
    AppGlobals& g = globals();
    const Routine tag = searchRoutine<&onHotTagClick>(5);
    for (int k = 0; k < kHotTagCount; ++k) g.hotTagLinks[static_cast<std::size_t>(k)].setLeftButtonDownHandler(tag);
    static const Routine resultButton = platform::RegisterCallable(
        [](const std::intptr_t* args, int) -> std::intptr_t {
            onResultListButton(platform::Hwnd(args[0]), static_cast<int>(args[1]), static_cast<int>(args[2]),
                               static_cast<int>(args[3]), static_cast<int>(args[4]));
            return 0;
        },
        5);
    if (g.resultList().isCreated()) g.resultList().setCellButtonHandler(resultButton);
}

// ---- The board, the category list and the volume slider -------------------------------------
template <typename Handler>
Routine handlerRoutine(Handler handler, int argumentCount) {
    return platform::RegisterCallable(
        [handler](const std::intptr_t* args, int) -> std::intptr_t {
            handler(args);
            return 0;
        },
        argumentCount);
}

}  // namespace

void bindSoundPlaybackEvents() {
    using namespace platform;
    AppGlobals& g = globals();
    ListViewElement& board = g.soundList();
    static const Routine soundItem = handlerRoutine(
        [](const std::intptr_t* a) {
            onSoundListItem(Hwnd(a[0]), static_cast<int>(a[1]), static_cast<int>(a[2]), static_cast<int>(a[3]));
        },
        4);
    static const Routine categoryItem = handlerRoutine(
        [](const std::intptr_t* a) {
            onCategoryListItem(Hwnd(a[0]), static_cast<int>(a[1]), static_cast<int>(a[2]), static_cast<int>(a[3]));
        },
        4);
    static const Routine hover = handlerRoutine(
        [](const std::intptr_t* a) {
            onSoundListHover(Hwnd(a[0]), static_cast<int>(a[1]), static_cast<UINT>(a[2]), static_cast<WPARAM>(a[3]),
                             static_cast<LPARAM>(a[4]));
        },
        5);
    static const Routine volume = handlerRoutine(
        [](const std::intptr_t* a) {
            onVolumeChanged(Hwnd(a[0]), static_cast<int>(a[1]), static_cast<int>(a[2]));
        },
        3);
    if (board.isCreated()) {
        board.setItemClickHandler(soundItem);
        board.setMessageHook(hover, 0);
    }
    if (g.categoryList().isCreated()) g.categoryList().setItemClickHandler(categoryItem);
    static const Routine rightButton = handlerRoutine(
        [](const std::intptr_t* a) { onCategoryListClick(Hwnd(a[0]), static_cast<int>(a[1]), static_cast<int>(a[2])); },
        3);
    if (g.volumeSlider.isCreated()) g.volumeSlider.setPositionChangedHandler(volume);
    if (board.isCreated()) board.setRightButtonDownHandler(rightButton);
    if (g.categoryList().isCreated()) g.categoryList().setRightButtonDownHandler(rightButton);
}

void onMenuItem(platform::Hwnd menuWindow, int position) {
    if (isPopupMenuWindow(menuWindow, MENU_MAIN)) {
        onMainMenuCommand(position);
    } else if (isPopupMenuWindow(menuWindow, MENU_SKIN)) {
        onSkinMenuCommand(position);
    } else {
        onPopupMenuCommand(menuWindow, position);
        return;
    }
    // What the command changed (the settings, the current category) is written soon.
    markFilesChanged(SAVED_ALL);
}

void buildMainWindowWithEvents(platform::Hwnd form) {
    buildMainWindow(form);
    bindMainWindowEvents();
}

void bindUpwardCalls() {
    setResultPreviewEnd([] {
        setResultPlayTimer(0);
        endResultPreview();
    });
    setInputQuestion(askInput);
    setNavPageShower(restoreNavPage);
    setHotkeySwitchEffect([](bool on) { applySoundHotkeys(on ? kRegisterHotkeys : kRevokeHotkeys); });
    setSettingsChangeMark([] { markFilesChanged(SAVED_SETTINGS); });
}

void bindMainWindowEvents() {
    AppGlobals& g = globals();
    bindUpwardCalls();
    // The option switches first, then the navigation buttons: one handler tells them apart
    // by their element index. A switch of a page built later keeps the handler it gets here.
    for (int n = kSoundSwitch; n <= kLastOptionSwitch; ++n)
        g.optionSwitches[static_cast<std::size_t>(n)].setClickHandler(settingsChangedRoutine());
    for (int n = 0; n < kNavButtonCount; ++n)
        g.navButtons[static_cast<std::size_t>(n)].setClickHandler(settingsChangedRoutine());
    g.titleBarToolbar.setItemClickHandler(titleBarCommandRoutine());
    g.mainFrame.setCloseButtonHandler(closeRequestRoutine());
    // The seven menus share one handler, which tells them apart by their windows.
    setPopupMenuClickHandler(popupMenuCommandRoutine());
    bindSoundPlaybackEvents();
    bindSearchControls();
    bindSoundFolderBox();
    bindHotTagsAndResultButtons();
}

}  // namespace sonivex
