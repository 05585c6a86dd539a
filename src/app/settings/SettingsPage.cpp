#include "app/settings/SettingsPage.h"

// The settings page, built once when it first shows or after the start's first picture
// (completeSettingsPage, Navigation.h), in the order below (later elements lie above
// earlier ones). Places are relative to the panel's content before it scrolls; the panel
// shows 405 pixels of it at a time.

#include <array>

#include "app/globals/AppGlobals.h"
#include "app/settings/AboutPage.h"
#include "app/settings/SettingsPanel.h"
#include "app/frame/AppAssets.h"
#include "app/frame/AppLook.h"
#include "app/settings/StartupConfig.h"
#include "app/frame/ScreenElements.h"
#include "base/TextUtils.h"
#include "platform/kernel/files.h"
#include "platform/kernel/paths.h"

namespace sonivex {

namespace {

constexpr std::int32_t kLineGrey = 0xC0C0C0;
constexpr int kEnterKey = 13;

void (*settingsChangeMark)() = nullptr;

// The panel on the page picture of page 5.
constexpr Place kPanelPlace{5, 5, 562, 405};

// Each section: its header and, 17 pixels below the header's top, its separator line.
struct SectionRow {
    int top;
    const char* header;
    int lineTop;
};
constexpr std::array<SectionRow, kSectionCount> kSections{{
    {10, "常规设置", 27},
    {120, "音频输出", 137},
    {230, "下载路径", 247},
    {340, "其他设置", 357},
    {450, "升级更新", 467},
    {540, "关于我们", 557},
}};
constexpr Place kSectionLine{80, 0, 415, 1};
constexpr int kHeaderLeft = 15, kHeaderWidth = 70;

// The switches by their index in optionSwitches; the update notice sits at the bottom and is
// made last.
struct SwitchRow {
    std::size_t index;
    int left, top, width;
    const char* caption;
};
constexpr std::array<SwitchRow, 4> kGeneralSwitches{{
    {kHotkeysSwitch, 20, 45, 230, "启用全局快捷键操作"},
    {kStartInMiniSwitch, 240, 45, 230, "启动时默认载入迷你窗口"},
    {kCategoryListOpenSwitch, 20, 80, 230, "启动时分类列表默认展开"},
    {kRestoreNavPageSwitch, 240, 80, 230, "退出时保存左侧导航位置"},
}};
constexpr std::array<SwitchRow, 4> kOtherSwitches{{
    {kStartWithSystemSwitch, 20, 375, 230, "随系统自启动"},
    {kDockAutoHideSwitch, 240, 375, 230, "窗口停靠自动隐藏"},
    {kAlwaysOnTopSwitch, 20, 415, 230, "窗口总在最前面"},
    {kCloseToTraySwitch, 240, 415, 230, "关闭时不直接退出软件"},
}};
constexpr SwitchRow kUpdateSwitch{kUpdateNoticeSwitch, 270, 485, 200, "有新版本通知我"};

// The combo box and the folder box end 70 pixels short of the page's right edge; the
// browse button ends where they do.
constexpr int kFieldLeft = 80;
constexpr int kFieldRightInset = 70;
constexpr int kBrowseWidth = 60;

int panelIndex() { return settingsPanelIndex(); }

void buildPanel() {
    ScrollPanelCreateArgs args;
    args.parentIndex = globals().settingsBackground().getIndex();
    args.left = kPanelPlace.left, args.top = kPanelPlace.top;
    args.width = kPanelPlace.width, args.height = kPanelPlace.height;
    // Transparent over the white page picture.
    args.backColour = 0xFFFFFF;
    args.backAlpha = 0;
    args.barColour = kLineGrey;
    args.barThickness = 12;
    args.barStyle = 1;
    args.barsAvoidCorner = 1;
    args.barArrows = 1;
    globals().settingsPanel().create(mainHostWindow(), args);
}

void buildSections() {
    AppGlobals& g = globals();
    for (std::size_t k = 0; k < kSections.size(); ++k) {
        Place line = kSectionLine;
        line.top = kSections[k].lineTop;
        placePanelLine(g.settingsMovableTexts[kFirstSectionLine + k], line, 0x000000);
    }
    for (std::size_t k = 0; k < kSections.size(); ++k)
        placePanelCaption(g.mainLabels[kFirstSectionHeader + k], {kHeaderLeft, kSections[k].top, kHeaderWidth, 0},
                          kSections[k].header);
}

void placeSwitch(const SwitchRow& row) {
    SwitchLabelledArgs args;
    args.place.parentIndex = panelIndex();
    args.place.left = row.left, args.place.top = row.top, args.place.width = row.width;
    args.caption = row.caption;
    // What the restore or a command gave the switch before its page was built.
    args.initialState = globals().optionSwitches[row.index].checked();
    args.animated = 1;
    args.textFormatFlags = 0;
    globals().optionSwitches[row.index].createLabelled(mainHostWindow(), args);
}

void buildAudioOutput(int pageWidth) {
    AppGlobals& g = globals();
    placePanelCaption(g.outputDeviceCaption(), {20, 165, 70, 16}, "音频通道");
    ComboCreateArgs args;
    args.parentIndex = panelIndex();
    args.left = kFieldLeft, args.top = 160;
    args.width = pageWidth - kFieldLeft - kFieldRightInset, args.height = 26;
    args.maxListHeight = 260;
    args.rowHeight = 32;
    args.listOnly = 1;
    args.backAlpha = 255;
    args.borderColour = kLineGrey;
    ComboBoxElement& devices = g.deviceCombo();
    devices.create(mainHostWindow(), args);
    devices.setListColors(0xECECEC, 255, 1);
    devices.setListOptions({.gridLines = 1, .frame = 1, .backColour = 0xFFFFFF, .backAlpha = 255});
}

void buildDownloadFolder(int pageWidth) {
    AppGlobals& g = globals();
    placePanelCaption(g.folderCaption(), {20, 275, 70, 16}, "保存路径");
    TextBoxCreateArgs box;
    box.parentIndex = panelIndex();
    box.left = kFieldLeft, box.top = 270;
    box.width = pageWidth - kFieldLeft - kFieldRightInset, box.height = 24;
    box.multiLine = 0;
    box.borderColour = kLineGrey;
    g.folderBox().create(mainHostWindow(), box);

    StateImageButtonArgs browse;
    browse.parentIndex = panelIndex();
    browse.left = pageWidth - kFieldRightInset - kBrowseWidth, browse.top = 312;
    browse.width = kBrowseWidth, browse.height = 25;
    browse.normalImage = appAssetBytes("pager_button.png");
    browse.caption = "浏览..";
    g.browseFolderButton().createFromImage(mainHostWindow(), browse);
    g.browseFolderButton().setCursorFromFile(kHandCursor);
}

void buildUpdateSection() {
    const std::string version = "当前版本:" + startupConfig().programVersion + "正式版  更新于2016-6-1 ";
    placePanelCaption(globals().versionLine(), {20, 485, 230, 0}, version);
    placeSwitch(kUpdateSwitch);
}

bool isFolderBox(int elementIndex) {
    const TextBoxElement& box = globals().folderBox();
    return box.isCreated() && box.getIndex() == elementIndex;
}

}  // namespace

void buildSettingsPages() {
    AppGlobals& g = globals();
    buildPanel();
    buildSections();
    for (const SwitchRow& row : kGeneralSwitches) placeSwitch(row);
    buildAudioOutput(g.pageArea().width());
    buildDownloadFolder(g.pageArea().width());
    for (const SwitchRow& row : kOtherSwitches) placeSwitch(row);
    buildUpdateSection();
    buildAboutSection();
    // An arrow click and a wheel notch scroll by a row, and the wheel scrolls wherever the
    // pointer is over the page: over a line, a switch or a label as over the page between.
    ScrollPanelElement& panel = g.settingsPanel();
    panel.setScrollSteps(kAboutRowPitch, {}, kAboutRowPitch, {});
    panel.setChildrenWheelForwarding(1);
    // The labelled switches are made with their focus look; the page draws them without.
    for (int index = kFirstSettingsSwitch; index <= kLastOptionSwitch; ++index)
        g.optionSwitches[static_cast<std::size_t>(index)].optionFlag(0);
}

void setSettingsChangeMark(void (*markSettingsChanged)()) { settingsChangeMark = markSettingsChanged; }

std::string takeTypedSoundFolder() {
    std::string& inUse = startupConfig().soundFolder;
    TextBoxElement& box = globals().folderBox();
    if (!box.isCreated()) return inUse;
    std::string typed = box.text();
    if (!typed.empty() && platform::isFolder(typed)) {
        // The folder's last name is empty when the text already ends in a separator.
        inUse = platform::withTrailingSeparator(platform::toSlashes(typed));
        if (settingsChangeMark) settingsChangeMark();
    }
    if (box.text() != inUse) box.text(inUse);
    return inUse;
}

void onSoundFolderBoxKey(int elementIndex, int keyCode) {
    if (keyCode == kEnterKey && isFolderBox(elementIndex)) takeTypedSoundFolder();
}

void onSoundFolderBoxFocusLost(int elementIndex) {
    if (isFolderBox(elementIndex)) takeTypedSoundFolder();
}

}  // namespace sonivex
