#include "app/windows/MiniWindow.h"

#include <cstdint>
#include <utility>

#include "app/core/SettingsFile.h"
#include "app/globals/AppGlobals.h"
#include "app/frame/AppAssets.h"
#include "app/frame/AppLook.h"
#include "app/frame/MainForm.h"
#include "app/settings/StartupConfig.h"
#include "app/board/ListFiles.h"
#include "app/board/SoundPlayback.h"
#include "app/board/Volume.h"
#include "base/TextUtils.h"
#include "platform/win/Callables.h"
#include "platform/win/win.h"
#include "ui/core/ComponentFonts.h"
#include "ui/draw/ColorMatrix.h"

namespace sonivex {

using namespace platform;

namespace {

constexpr int kSlotHighlightIcon = 10;
constexpr int kReturnHighlightIcon = 11;
constexpr std::int32_t kBarColour = 0x302823;
constexpr int kFirstSlotLeft = 34, kSlotPitch = 43, kSlotWidth = 40, kSlotHeight = 45;
constexpr int kReturnWidth = 32;
constexpr int kBarLeft = 40, kBarTop = 25, kBarWidth = 300, kBarHeight = 45;

int slotLeft(int slot) { return kFirstSlotLeft + kSlotPitch * (slot - 1); }

std::string tintedSkinIcon(int entry, const char* asset) {
    std::string& icon = globals().skinIcons[static_cast<std::size_t>(entry)];
    icon = tintedImageCopy(kSlotWidth, kSlotHeight, appAssetBytes(asset), appLook().skinColour, 1);
    return icon;
}

// The slot (1 to 6) whose switch has the element index, else 0.
int slotOfElement(int elementIndex) {
    auto& slots = globals().miniSlotSwitches;
    for (int n = 1; n <= settings::kMiniSlotCount; ++n) {
        const SwitchElement& slot = slots[static_cast<std::size_t>(n - 1)];
        if (slot.isCreated() && slot.getIndex() == elementIndex) return n;
    }
    return 0;
}

template <typename Body>
Routine routineOf(Body body, int argumentCount) {
    return RegisterCallable(
        [body](const std::intptr_t* a, int) -> std::intptr_t {
            body(a);
            return 0;
        },
        argumentCount);
}

Hwnd createMiniFrame() {
    HostCreateArgs args;
    args.x = (GetSystemMetrics(SM_CXSCREEN) - kMiniWindowCentringWidth) / 2;
    args.y = kMiniWindowTop;
    args.width = kMiniWindowWidth;
    args.height = kMiniWindowHeight;
    args.visible = 1;
    args.backgroundColor = -1;
    args.opacity = 0;  // only the elements show
    args.layered = 1;
    args.topmost = 1;
    // The main window is hidden while this one shows: this one is the program's entry in
    // the desktop's task list.
    args.taskbarButton = 1;
    args.captionButtons = 0;
    args.showTitle = 0;
    // Not drawn (showTitle 0), but the name the desktop shows for the window (a task
    // switcher, wmctrl), as the main window's.
    args.title = startupConfig().productName + startupConfig().programVersion;
    const Hwnd window = globals().miniWindowFrame.create(args);
    if (!window) return window;
    FontSpec font{.face = appLook().uiFontName, .size = 12, .colour = 0xECECEC};
    setComponentFont(window, 0, font);
    return window;
}

void createBarAndLogo(Hwnd window) {
    AppGlobals& g = globals();
    PictureCreateArgs bar;
    bar.left = kBarLeft, bar.top = kBarTop, bar.width = kBarWidth, bar.height = kBarHeight;
    bar.backColor = kBarColour;
    bar.backAlpha = 255;
    g.miniBar().create(window, bar);
    PictureCreateArgs logo;
    logo.left = 10, logo.top = 7, logo.width = 70, logo.height = 70;
    logo.image = appAssetBytes("mini_logo.png");
    logo.drawMode = PICTURE_STRETCHED;
    g.miniLogo().create(window, logo);
}

void createSlots(Hwnd window) {
    AppGlobals& g = globals();
    const SettingsFile settings = appSettings();
    const int bar = g.miniBar().getIndex();
    const std::string face = appAssetBytes("mini_slot.png");
    const std::string highlight = tintedSkinIcon(kSlotHighlightIcon, "mini_slot_highlight.png");
    const std::string note = appAssetBytes("mini_slot_note.png");
    for (int n = 1; n <= settings::kMiniSlotCount; ++n) {
        SwitchStateImageArgs slot;
        slot.place = {bar, slotLeft(n), 0, kSlotWidth, kSlotHeight};
        slot.caption = miniSlotCaption(settings.readMiniSlot(n));
        slot.normalImage = face;
        slot.hoverImage = slot.pressedImage = highlight;
        slot.drawTextOnImages = 1;
        SwitchElement& element = g.miniSlotSwitches[static_cast<std::size_t>(n - 1)];
        element.create(window, slot);
        // The note stands above the caption, which takes the room below it: a caption of
        // two lines centred on the whole face would run into the note.
        element.setMarkImage(note, 1);
        element.paint(9);
    }
    // The separators stand between the slots, one pixel right of each but the last.
    for (int n = 1; n < settings::kMiniSlotCount; ++n) {
        MovableTextCreateArgs separator;
        separator.host = window;
        separator.parentIndex = bar;
        separator.left = slotLeft(n) + 41, separator.top = 5, separator.width = 1, separator.height = 35;
        separator.properties.backColor = ColorRef(0xC0C0C0);
        separator.properties.backAlpha = 70;
        g.miniSlotTexts[static_cast<std::size_t>(n - 1)].create(separator);
    }
}

void createReturnButton(Hwnd window) {
    StateImageButtonArgs back;
    back.left = kMiniWindowWidth - kReturnWidth, back.top = kBarTop, back.width = kReturnWidth, back.height = kBarHeight;
    back.normalImage = appAssetBytes("mini_return.png");
    back.hoverImage = back.pressedImage = tintedSkinIcon(kReturnHighlightIcon, "mini_return_highlight.png");
    back.tooltipText = "返回";
    globals().miniReturnButton().createFromImage(window, back);
}

// The window shows (and would take the mouse) only where its pixels do; each button's whole
// face takes its click, whatever its pictures leave clear. (The return button's pictures
// fill its face: where no compositor runs, clear pixels that take clicks show black.)
void letButtonFacesTakeClicks(Hwnd window) {
    std::vector<Rect> faces{{kMiniWindowWidth - kReturnWidth, kBarTop, kMiniWindowWidth, kBarTop + kBarHeight}};
    for (int n = 1; n <= settings::kMiniSlotCount; ++n) {
        const int left = kBarLeft + slotLeft(n);
        faces.push_back({left, kBarTop, left + kSlotWidth, kBarTop + kSlotHeight});
    }
    SetLayeredInputAreas(window, std::move(faces));
}

void createSoundChooser(Hwnd window) {
    ComboBoxElement& combo = globals().miniSoundCombo;
    ComboCreateArgs args;
    args.left = 74, args.top = 48, args.width = 256, args.height = 0;
    args.maxListHeight = 500;
    args.listOnly = 1;
    args.backColour = kBarColour;
    args.backAlpha = 235;
    args.borderColour = kBarColour;
    args.rowHeight = 32;
    combo.create(window, args);
    combo.setListColors(static_cast<std::int32_t>(appLook().skinColour.value));
    combo.setListOptions({.gridLines = 1, .frame = 0, .backColour = 0, .backAlpha = 200});
    combo.visible(0);
}

// The chooser from the category file as last saved. Reading and parsing let no message
// through, so nothing can close the window while its list is being filled.
void loadMiniCategories() {
    ComboBoxElement& combo = globals().miniSoundCombo;
    const std::string icon = appAssetBytes("mini_category_icon.png");
    for (const MiniSoundItem& item : miniSoundItems(readSoundBoardFile(soundBoardFilePath()).categories))
        combo.addItem(item.text, item.path.empty() ? icon : std::string(), 0, {}, item.path);
}

void bindMiniWindowEvents() {
    AppGlobals& g = globals();
    static const Routine press = routineOf([](const std::intptr_t* a) { playMiniSlot(Hwnd(a[0]), int(a[1])); }, 2);
    static const Routine rightPress =
        routineOf([](const std::intptr_t* a) { selectMiniSlot(Hwnd(a[0]), int(a[1])); }, 2);
    static const Routine chosen =
        routineOf([](const std::intptr_t* a) { assignMiniSlot(Hwnd(a[0]), int(a[1]), int(a[2])); }, 3);
    // The window's own key event carries no element index; an element's does.
    static const Routine windowKey =
        routineOf([](const std::intptr_t* a) { onMiniWindowKey(Hwnd(a[0]), 0, int(a[1]), int(a[2])); }, 3);
    static const Routine elementKey =
        routineOf([](const std::intptr_t* a) { onMiniWindowKey(Hwnd(a[0]), int(a[1]), int(a[2]), int(a[3])); }, 4);
    g.miniReturnButton().setLeftButtonDownHandler(press);
    for (SwitchElement& slot : g.miniSlotSwitches) {
        slot.setLeftButtonDownHandler(press);
        slot.setRightButtonDownHandler(rightPress);
    }
    g.miniSoundCombo.setSelectionHandler(chosen);
    g.miniWindowFrame.setKeyDownHandler(windowKey);
    // A clicked slot may hold the keyboard focus; the slots take their key handler from
    // the bar they stand on.
    g.miniBar().setKeyDownHandler(elementKey);
}

}  // namespace

std::vector<MiniSoundItem> miniSoundItems(const std::vector<CategoryRecord>& categories) {
    std::vector<MiniSoundItem> items;
    for (const CategoryRecord& category : categories) {
        items.push_back({std::string(kMiniCategoryPrefix) + category.title, {}});
        int number = 0;
        for (const SoundRecord& sound : category.sounds)
            items.push_back({"0" + std::to_string(++number) + "|" + sound.text, sound.path});
    }
    return items;
}

std::string miniSlotCaption(const std::string& path) { return cutToFullWidth(fileNameFromPath(path, false), 4); }

void enterMiniMode() {
    HostWindow& frame = globals().miniWindowFrame;
    if (frame.isCreated()) {
        if (frame.isClosing() == 0) return;
        // Closed but not yet gone: it goes now, so that it can be built again.
        DestroyWindow(frame.getHwnd());
    }
    const Hwnd window = createMiniFrame();
    if (!window) return;
    createBarAndLogo(window);
    createSlots(window);
    createReturnButton(window);
    letButtonFacesTakeClicks(window);
    createSoundChooser(window);
    loadMiniCategories();
    bindMiniWindowEvents();
}

void showMainWindowInsteadOfMini() {
    AppGlobals& g = globals();
    if (g.miniWindowFrame.isCreated()) g.miniWindowFrame.closeNow();
    showMainForm(g.mainFrame.getHwnd());
}

void playMiniSlot(Hwnd, int elementIndex) {
    AppGlobals& g = globals();
    PlayerEngine& engine = g.playerEngine;
    if (g.miniReturnButton().isCreated() && elementIndex == g.miniReturnButton().getIndex()) {
        engine.close();
        showMainWindowInsteadOfMini();
        return;
    }
    const int n = slotOfElement(elementIndex);
    if (n == 0) return;
    const bool ownSoundPlays = engine.state() == PLAYER_STATE_PLAYING;
    engine.close();
    auto& slots = g.miniSlotSwitches;
    for (int other = 1; other <= settings::kMiniSlotCount; ++other)
        if (other != n) slots[static_cast<std::size_t>(other - 1)].checked(0);
    // The handler runs on the press; the release flips the switch. A slot that is on
    // started the last sound: still playing, the click stops it (and the release switches
    // it off); ended by itself, the click plays it again, so it goes off here and the
    // release switches it on.
    SwitchElement& slot = slots[static_cast<std::size_t>(n - 1)];
    if (slot.checked() != 0) {
        if (ownSoundPlays) return;
        slot.checked(0);
    }
    const SettingsFile settings = appSettings();
    g.values.playingFilePath = settings.readMiniSlot(n);
    if (!soundFileThere(g.values.playingFilePath)) {
        showAppMessage(kMiniSlotMissingCaption, kMiniSlotMissingMessage);
        return;
    }
    if (!soundFilePlays(g.values.playingFilePath)) {
        showAppMessage(kMiniSlotMissingCaption, kSoundUnplayableMessage);
        return;
    }
    // The volume the main window's slider would show for the setting.
    engine.setVolume(volumeFromSetting(settings.read(settings::kVolume)));
    g.playerConfig.outputDevice(engine.handle(), settings.read(settings::kOutputDevice), true);
    engine.open(g.values.playingFilePath);
}

void selectMiniSlot(Hwnd, int elementIndex) {
    AppGlobals& g = globals();
    if (const int n = slotOfElement(elementIndex)) g.values.selectedMiniSlot = n;
    if (g.miniSoundCombo.isCreated()) g.miniSoundCombo.showDropDown();
}

void assignMiniSlot(Hwnd, int elementIndex, int item) {
    AppGlobals& g = globals();
    ComboBoxElement& combo = g.miniSoundCombo;
    if (!combo.isCreated() || elementIndex != combo.getIndex()) return;
    const std::string path = combo.itemExtraText(item);
    const int n = g.values.selectedMiniSlot;
    // Category lines have no path; and no slot is chosen before the first right click.
    if (path.empty() || n < 1 || n > settings::kMiniSlotCount) return;
    appSettings().writeMiniSlot(n, path);
    g.miniSlotSwitches[static_cast<std::size_t>(n - 1)].caption(miniSlotCaption(path), 1);
}

}  // namespace sonivex
