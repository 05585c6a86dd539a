// The program's long-lived objects: the element objects of every screen, the popup menus,
// the image lists, the player objects and the plain program values. They are built once,
// empty, by initGlobals before any window exists, and freed by freeGlobals at exit; the
// screens find them ready and create their elements in them.
//
// Arrays keep the indexes the screens use (0-based); members are declared in construction
// order. The code reaches an element it names through an accessor at the end of AppGlobals
// that says what the user sees there (statusLine(), volumeLabel(), resultList()), and a
// series through its named first place and count.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/core/HotkeyText.h"
#include "app/core/PlayerConfig.h"
#include "app/core/PlayerEngine.h"
#include "platform/net/FileDownload.h"
#include "platform/types.h"
#include "ui/containers/ComboBox.h"
#include "ui/containers/PopupMenu.h"
#include "ui/containers/ScrollPanel.h"
#include "ui/containers/TabControl.h"
#include "ui/controls/AnimatedImage.h"
#include "ui/controls/ButtonElement.h"
#include "ui/controls/ColourPicker.h"
#include "ui/controls/LabelElement.h"
#include "ui/controls/LinkLabel.h"
#include "ui/controls/MovableText.h"
#include "ui/controls/PictureElement.h"
#include "ui/controls/ProgressBar.h"
#include "ui/controls/RadioButton.h"
#include "ui/controls/ShapeElement.h"
#include "ui/controls/Slider.h"
#include "ui/controls/SwitchElement.h"
#include "ui/controls/TextBoxElement.h"
#include "ui/controls/ToolbarElement.h"
#include "ui/draw/ImageList.h"
#include "ui/draw/MemoryImage.h"
#include "ui/draw/StateSkin.h"
#include "ui/grouplist/GroupListElement.h"
#include "ui/listview/ListViewElement.h"
#include "ui/window/HostWindow.h"

namespace sonivex {

// Positions of the popup menus in AppGlobals::popupMenus.
enum MenuIndex : int {
    MENU_SOUND_ITEM = 0,
    MENU_SOUND_LIST = 1,
    MENU_CATEGORY = 2,
    MENU_MOVE_SOUND = 3,
    MENU_MOVE_ALL = 4,
    MENU_MAIN = 5,
    MENU_SKIN = 6,
};

inline constexpr int kHotkeyRowCount = 100;

// ---- Places in the element arrays that tables and loops need (0-based); a single element
// is reached through its accessor in AppGlobals, which holds its place.

// mainPictures: the page backgrounds, each bound to its page of the page area.
inline constexpr int kHomeBackground = 3, kLocalBackground = 5, kOnlineBackground = 6, kSettingsBackground = 10;
// mainButtons: the pager's page buttons "1" to "6" in page order, and the buttons that wear
// the wide pager face ("上一页", "浏览.." and "下一页").
inline constexpr std::array<int, 6> kPageNumberButtons{3, 4, 7, 9, 10, 15};
inline constexpr std::array<int, 3> kWidePagerButtons{2, 11, 16};
// mainLabels: the six section headers of the settings panel, the ten lines of the about
// section, and the ribbons of the three hot-tag frames, each series top to bottom or left to
// right.
inline constexpr int kFirstSectionHeader = 5, kSectionCount = 6;
inline constexpr int kFirstAboutLine = 16, kAboutLineCount = 10;
inline constexpr int kFirstRibbonLabel = 26, kRibbonCount = 3;
// mainSkins: the looks of the three ribbons, in the frames' order.
inline constexpr int kFirstRibbonSkin = 2;
// settingsMovableTexts: the separator lines under the six section headers.
inline constexpr int kFirstSectionLine = 0;
// optionSwitches: [0] the sound switch of the local page's bottom strip, [1] to [9] the
// settings page's switches, each named after the setting it stands for.
inline constexpr int kSoundSwitch = 0, kHotkeysSwitch = 1, kStartInMiniSwitch = 2, kCategoryListOpenSwitch = 3,
                     kRestoreNavPageSwitch = 4, kUpdateNoticeSwitch = 5, kStartWithSystemSwitch = 6,
                     kDockAutoHideSwitch = 7, kAlwaysOnTopSwitch = 8, kCloseToTraySwitch = 9;
inline constexpr int kFirstSettingsSwitch = 1, kLastOptionSwitch = 9;

// The values of the program that the screens read and write; texts "" and numbers 0 at start.
struct ProgramValues {
    int currentCategory = 0;
    // Also written by a hotkey press answered off the main thread (SoundHotkeys.h).
    std::atomic<int> playingSoundRow = 0;
    int playingResultRow = 0;
    int hoverSoundRow = 0;
    int selectedCategoryRow = 0;
    int hotkeyCaptureMode = 0;
    std::string inputResult;
    std::string helpUrl;
    int currentResultPage = 0;
    int resultPageCount = 0;
    std::string playingFilePath;
    int selectedMiniSlot = 0;
    std::string searchWord;
    int searchRunning = 0;
    std::uint32_t searchStartTime = 0;
    std::string searchPageText;
    std::string hotTagsBlock;
    int downloadBusy = 0;
    int downloadRow = 0;
    std::string downloadTargetPath;
    std::string downloadDir;
    std::string downloadFileName;
    std::string downloadTempName;
    std::int64_t resumeOffset = 0;
    std::int64_t updateTotalSize = 0;
    std::string newVersionUrl;
    std::string newVersionNotes;

    // The input box's hotkey capture: the combination typed so far, kept between key
    // presses and between boxes for the whole run.
    HotkeyCapture hotkeyCapture;

    // The last message about hotkeys the desktop refused, so that the board's passes that
    // meet the same refusals again do not repeat it.
    std::string refusedHotkeysShown;

    // Online results collected in this run: the file each address went to, and the address
    // of the download started last (the one that runs while downloadBusy is 1).
    std::map<std::string, std::string> collectedFiles;
    std::string lastDownloadAddress;

    // The popup menus are made at their first need (app/skin/PopupMenus.h); what the start
    // sets on them before that waits here: the click handler and the checked skin item (0
    // for none).
    std::intptr_t menuClickHandler = 0;
    int skinMenuItem = 0;

    // The skin pictures are made at their first need (app/skin/SkinIcons.h): the colour each
    // of skinIcons[0] to [9] was tinted in, and the one navButtons[0] to [4] ([0] to [4]),
    // the local sounds page ([5]) and the online sounds page ([6]) took their pictures in;
    // none before the first time.
    std::array<std::optional<platform::ColorRef>, 10> skinIconColours;
    std::array<std::optional<platform::ColorRef>, 7> skinDressColours;
};

struct AppGlobals {
    // The main window's lists: [0] soundList, [1] resultList, [2] categoryList.
    std::array<ListViewElement, 3> soundLists;
    GroupListElement soundGroupList;  // the hidden store of categories and sounds
    PlayerEngine playerEngine;
    ProgressBarElement playProgressBar;
    HostWindow miniWindowFrame;
    std::array<PopupMenuElement, 7> popupMenus;  // [MENU_SOUND_ITEM] .. [MENU_SKIN]
    HostWindow mainFrame;
    std::array<PictureElement, 16> mainPictures;
    std::array<ButtonElement, 20> mainButtons;
    std::array<StateSkin, 10> mainSkins;
    std::array<TextBoxElement, 2> mainTextBoxes;  // [0] search word, [1] download folder
    ImageList titleBarImages;
    ToolbarElement titleBarToolbar;
    std::array<TabControlElement, 1> pageTabs;
    AnimatedImageElement searchAnimation;
    std::array<ShapeElement, 7> hotTagFrames;
    std::array<LabelElement, 31> mainLabels;
    std::array<LinkLabelElement, 5> linkLabels;
    std::array<RadioButtonElement, 8> navButtons;  // [0] .. [4] the navigation pages
    std::array<ComboBoxElement, 2> mainCombos;     // [0] output device, [1] result page
    std::array<SwitchElement, 11> optionSwitches;
    SliderElement volumeSlider;
    ColorPickerElement skinColourPicker;
    std::array<ImageList, 4> menuImageLists;
    MemoryImage shadowImage5;
    MemoryImage shadowImage10;
    std::array<ScrollPanelElement, 3> settingsPanels;
    std::array<MovableTextElement, 8> settingsMovableTexts;
    std::array<LinkLabelElement, 40> hotTagLinks;
    std::array<int, kHotkeyRowCount> hotkeyIds{};
    std::array<std::string, 20> skinIcons;  // PNG bytes re-tinted in the skin colour
    HostWindow inputBoxFrame;
    PictureElement inputBoxPicture;
    std::array<LabelElement, 3> inputBoxLabels;
    std::array<ButtonElement, 2> inputBoxButtons;
    TextBoxElement inputBoxEdit;
    HostWindow updateFrame;
    ButtonElement manualDownloadButton;
    HostWindow linksFrame;
    PlayerConfig playerConfig;
    std::array<PictureElement, 2> miniPictures;
    std::array<SwitchElement, 6> miniSlotSwitches;
    std::array<MovableTextElement, 6> miniSlotTexts;
    std::array<ButtonElement, 2> miniButtons;
    ComboBoxElement miniSoundCombo;
    HostWindow carouselFrame;
    PictureElement updatePicture;
    TextBoxElement updateTextBox;
    ProgressBarElement updateProgressBar;
    std::array<LabelElement, 3> updateLabels;
    // The self-update's records: the options handed to the download facility and the
    // running update task; the task goes with the globals, which stops its transfer and
    // waits for its thread.
    platform::net::TransferOptions transferOptions;
    std::shared_ptr<platform::net::DownloadTask> updateTask;
    std::array<LabelElement, 2> carouselCounters;
    std::array<ButtonElement, 8> linksButtons;

    ProgramValues values;

    // ---- The carousel band's view of its browser control (WebPageWindow): the picture the
    // control shows, on the part of the control that the band's window holds.
    PictureElement carouselPicture;

    // ---- The elements the program names, by what the user sees; the arrays above keep
    // every place the start builds.

    // The main window's three lists.
    ListViewElement& soundList() { return soundLists[0]; }     // the tiles of the current category
    ListViewElement& resultList() { return soundLists[1]; }    // the online results
    ListViewElement& categoryList() { return soundLists[2]; }  // the categories, folding beside the tiles
    TabControlElement& pageArea() { return pageTabs[0]; }      // the pages, without visible tabs
    // Navigation button n (1 to 5), top to bottom: home, local, online, settings, about.
    RadioButtonElement& navButton(int n) { return navButtons[static_cast<std::size_t>(n - 1)]; }

    // The frame of the main window.
    PictureElement& leftStrip() { return mainPictures[1]; }    // the dark strip of the navigation
    PictureElement& logoPicture() { return mainPictures[9]; }  // the star on it; opens the help site
    ButtonElement& linksButton() { return mainButtons[13]; }   // "   应用" at its foot: the links window
    PictureElement& topBar() { return mainPictures[2]; }       // the white bar with the search box
    PictureElement& topBarRule() { return mainPictures[0]; }   // the line under it
    TextBoxElement& searchBox() { return mainTextBoxes[0]; }   // the search word
    StateSkin& searchBoxSkin() { return mainSkins[0]; }        // the look that draws the search box
    ButtonElement& searchButton() { return mainButtons[5]; }   // "搜索"
    PictureElement& bottomRule() { return mainPictures[14]; }  // the line above the bottom strips
    // The bottom strip of the home, settings and about pages, with the maker's mark, link and
    // "问题反馈".
    PictureElement& footerBand() { return mainPictures[11]; }
    ButtonElement& footerMark() { return mainButtons[6]; }
    LinkLabelElement& makerLink() { return linkLabels[0]; }
    ButtonElement& feedbackButton() { return mainButtons[1]; }

    // The home page: below the carousel band, the three hot-tag frames.
    PictureElement& homeBackground() { return mainPictures[kHomeBackground]; }

    // The local sounds page.
    PictureElement& localBackground() { return mainPictures[kLocalBackground]; }
    ButtonElement& foldHandle() { return mainButtons[12]; }       // "音效分组": folds the category list
    PictureElement& categoryRule() { return mainPictures[7]; }    // the line between categories and tiles
    PictureElement& playStrip() { return mainPictures[4]; }       // the page's bottom strip
    LabelElement& playProgressCaption() { return mainLabels[2]; }  // "播放进度"
    LabelElement& volumeLabel() { return mainLabels[3]; }          // "音量%" and the volume
    SwitchElement& soundSwitch() { return optionSwitches[kSoundSwitch]; }  // the speaker: sound on or off

    // The online sounds page.
    PictureElement& onlineBackground() { return mainPictures[kOnlineBackground]; }
    PictureElement& statusStrip() { return mainPictures[12]; }  // the page's bottom strip
    LabelElement& statusLine() { return mainLabels[4]; }        // what the search is doing or found
    ButtonElement& statusHintButton() { return mainButtons[8]; }  // the question mark before it
    ButtonElement& previousPageButton() { return mainButtons[2]; }  // "上一页"
    ButtonElement& nextPageButton() { return mainButtons[16]; }     // "下一页"
    // The pager's button of result page k + 1 (k 0 to 5).
    ButtonElement& pageNumberButton(std::size_t k) {
        return mainButtons[static_cast<std::size_t>(kPageNumberButtons[k])];
    }
    ComboBoxElement& pageCombo() { return mainCombos[1]; }  // every result page, beside the buttons

    // The settings page and the about section below it, on one scroll panel.
    PictureElement& settingsBackground() { return mainPictures[kSettingsBackground]; }
    ScrollPanelElement& settingsPanel() { return settingsPanels[1]; }
    LabelElement& outputDeviceCaption() { return mainLabels[11]; }  // "音频通道"
    ComboBoxElement& deviceCombo() { return mainCombos[0]; }        // the audio output device
    LabelElement& folderCaption() { return mainLabels[12]; }        // "保存路径"
    TextBoxElement& folderBox() { return mainTextBoxes[1]; }        // the download folder
    ButtonElement& browseFolderButton() { return mainButtons[11]; }  // "浏览.."
    LabelElement& versionLine() { return mainLabels[13]; }          // "当前版本:" and the version
    PictureElement& aboutEmblem() { return mainPictures[13]; }  // the picture at the about section's top
    LabelElement& aboutTitle() { return mainLabels[15]; }                  // the product between ※ marks
    MovableTextElement& aboutTitleRule() { return settingsMovableTexts[6]; }  // the line under it
    LinkLabelElement& helpSiteLink() { return linkLabels[2]; }   // the help site, after "软件官网: "
    LinkLabelElement& makerSiteLink() { return linkLabels[3]; }  // the maker's site beside it
    LinkLabelElement& contactLink() { return linkLabels[4]; }                // the maker's chat contact
    MovableTextElement& panelEndLine() { return settingsMovableTexts[7]; }  // the panel's content ends below it

    // The input box.
    LabelElement& inputBoxTitle() { return inputBoxLabels[0]; }       // on the skin-coloured band
    LabelElement& inputBoxTip() { return inputBoxLabels[1]; }         // the line under the band
    LabelElement& inputBoxFieldLabel() { return inputBoxLabels[2]; }  // before the edit
    ButtonElement& inputBoxOkButton() { return inputBoxButtons[0]; }  // "确定"
    ButtonElement& inputBoxCloseButton() { return inputBoxButtons[1]; }  // the cross on the band

    // The update window.
    LabelElement& updateTitle() { return updateLabels[0]; }   // "软件新版发布"
    LabelElement& updateStatus() { return updateLabels[1]; }  // the update's progress, or why it failed

    // The mini window.
    PictureElement& miniBar() { return miniPictures[0]; }  // the bar the six slots stand on
    PictureElement& miniLogo() { return miniPictures[1]; }  // at the window's left
    ButtonElement& miniReturnButton() { return miniButtons[0]; }  // "返回": back to the main window

    // The carousel band.
    LabelElement& soundCountLabel() { return carouselCounters[0]; }  // the number of sounds offered
    LabelElement& userCountLabel() { return carouselCounters[1]; }   // never shown
};

// Every member of AppGlobals by name, in declaration order, which is the order in which
// initGlobals builds them and freeGlobals releases them (the same order, not reversed).
// The component library's rows of the registry (its key codes, switch and radio images,
// default font, host table, font store and the message-dialog pool) are the library's
// own and are built by it; the pool is released at its place among these rows.
#define SX_APP_GLOBAL_ROWS(ROW)                                                                              \
    ROW(soundLists) ROW(soundGroupList) ROW(playerEngine) ROW(playProgressBar) ROW(miniWindowFrame)          \
    ROW(popupMenus) ROW(mainFrame) ROW(mainPictures) ROW(mainButtons) ROW(mainSkins) ROW(mainTextBoxes)      \
    ROW(titleBarImages) ROW(titleBarToolbar) ROW(pageTabs) ROW(searchAnimation) ROW(hotTagFrames)            \
    ROW(mainLabels) ROW(linkLabels) ROW(navButtons) ROW(mainCombos) ROW(optionSwitches) ROW(volumeSlider)    \
    ROW(skinColourPicker) ROW(menuImageLists) ROW(shadowImage5) ROW(shadowImage10) ROW(settingsPanels)      \
    ROW(settingsMovableTexts) ROW(hotTagLinks) ROW(hotkeyIds) ROW(skinIcons) ROW(inputBoxFrame)              \
    ROW(inputBoxPicture) ROW(inputBoxLabels) ROW(inputBoxButtons) ROW(inputBoxEdit) ROW(updateFrame)        \
    ROW(manualDownloadButton) ROW(linksFrame) ROW(playerConfig) ROW(miniPictures) ROW(miniSlotSwitches)     \
    ROW(miniSlotTexts) ROW(miniButtons) ROW(miniSoundCombo) ROW(carouselFrame) ROW(updatePicture)           \
    ROW(updateTextBox) ROW(updateProgressBar) ROW(updateLabels) ROW(transferOptions) ROW(updateTask)         \
    ROW(carouselCounters) ROW(linksButtons) ROW(values) ROW(carouselPicture)

// The objects; only between initGlobals and freeGlobals.
AppGlobals& globals();
bool globalsBuilt();
// Builds every object empty, in declaration order; a second call does nothing.
void initGlobals();
// Frees them again (the exit routine), row by row in construction order, arrays in index
// order, the message-dialog pool at its place after skinIcons; nothing when they were
// never built.
void freeGlobals();

}  // namespace sonivex
