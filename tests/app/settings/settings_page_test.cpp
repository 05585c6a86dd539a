// The settings page on the whole main window: its elements by table, each switch writing
// the key of its index, the start with the system through the autostart entry, the output
// device combo, the download folder box with its dialog, and the panel's two views.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/board/Autosave.h"
#include "app/core/SettingsFile.h"
#include "app/frame/MainForm.h"
#include "app/main/Navigation.h"
#include "app/windows/ExitSave.h"
#include "app/settings/OptionSwitches.h"
#include "app/frame/ScreenElements.h"
#include "app/settings/StartupConfig.h"
#include "app/start/MainFormEvents.h"
#include "app/main/MainWindow.h"
#include "app/settings/SettingsPage.h"
#include "app/board/SoundPlayback.h"
#include "app/support/MainWindowScene.h"
#include "option_switch_rows.h"
#include "platform/audio/DecoderWarmUp.h"
#include "platform/audio/output_standin.h"
#include "platform/backend/headless/Headless.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/folders.h"
#include "platform/shell/dialogs.h"
#include "platform/trace.h"
#include "support/EnvVar.h"
#include "support/WaitFor.h"
#include "ui/support/HostDesktop.h"

namespace sonivex {
namespace {

using namespace platform;
using testing::MainWindowScene;

constexpr int kSettingsNav = 3, kAboutNav = 4;  // navButtons indexes

class SettingsPageTest : public MainWindowScene {
protected:
    static ScrollPanelElement& panel() { return g().settingsPanels[1]; }

    // The offset the panel's children are moved up by.
    static int scrolled() { return panel().verticalBar().position() - panel().verticalBar().getMinimum(); }

    // The settings page shown through its navigation button, scrolled so that the element
    // (at its home top) is in view below the panel's top.
    void showSettingsWith(ComponentBase& element) {
        clickElement(g().navButtons[kSettingsNav]);
        const int home = element.top();
        if (home > 300) panel().verticalPosition(panel().verticalBar().getMinimum() + home - 150);
        pump();
    }
    void clickSwitch(std::size_t index) {
        showSettingsWith(g().optionSwitches[index]);
        clickElement(g().optionSwitches[index]);
        pump();
    }
};

// Every element of the page on the panel: place (parent-relative, panel at its top) and caption.
struct ElementRow {
    const char* name;
    ElementBase* element;
    Rect place;  // left, top, right, bottom
    std::string caption;
};

std::vector<ElementRow> pageRows() {
    auto& g = globals();
    std::vector<ElementRow> rows = {
        {"header 常规设置", &g.mainLabels[5], {15, 10, 85, 40}, "常规设置"},
        {"header 音频输出", &g.mainLabels[6], {15, 120, 85, 150}, "音频输出"},
        {"header 下载路径", &g.mainLabels[7], {15, 230, 85, 260}, "下载路径"},
        {"header 其他设置", &g.mainLabels[8], {15, 340, 85, 370}, "其他设置"},
        {"header 升级更新", &g.mainLabels[9], {15, 450, 85, 480}, "升级更新"},
        {"header 关于我们", &g.mainLabels[10], {15, 540, 85, 570}, "关于我们"},
        {"switch 1", &g.optionSwitches[1], {20, 45, 250, 70}, "启用全局快捷键操作"},
        {"switch 2", &g.optionSwitches[2], {240, 45, 470, 70}, "启动时默认载入迷你窗口"},
        {"switch 3", &g.optionSwitches[3], {20, 80, 250, 105}, "启动时分类列表默认展开"},
        {"switch 4", &g.optionSwitches[4], {240, 80, 470, 105}, "退出时保存左侧导航位置"},
        {"switch 6", &g.optionSwitches[6], {20, 375, 250, 400}, "随系统自启动"},
        {"switch 7", &g.optionSwitches[7], {240, 375, 470, 400}, "窗口停靠自动隐藏"},
        {"switch 8", &g.optionSwitches[8], {20, 415, 250, 440}, "窗口总在最前面"},
        {"switch 9", &g.optionSwitches[9], {240, 415, 470, 440}, "关闭时不直接退出软件"},
        {"switch 5, at the bottom", &g.optionSwitches[5], {270, 485, 470, 510},
         "有新版本通知我"},
        {"caption 音频通道", &g.mainLabels[11], {20, 165, 90, 181}, "音频通道"},
        {"output device combo", &g.mainCombos[0], {80, 160, 510, 186}, ""},
        {"caption 保存路径", &g.mainLabels[12], {20, 275, 90, 291}, "保存路径"},
        {"folder box", &g.mainTextBoxes[1], {80, 270, 510, 294}, ""},
        {"browse button", &g.mainButtons[11], {450, 312, 510, 337}, "浏览.."},
        {"version line", &g.mainLabels[13], {20, 485, 250, 515},
         "当前版本:V6.0正式版  更新于2016-6-1 "},
    };
    const int lineTops[] = {27, 137, 247, 357, 467, 557};
    for (std::size_t k = 0; k < 6; ++k)
        rows.push_back({"separator line", &g.settingsMovableTexts[k],
                        {80, lineTops[k], 495, lineTops[k] + 1}, ""});
    return rows;
}

TEST_F(SettingsPageTest, ElementsLieOnThePanelAsTheTableSays) {
    ASSERT_TRUE(panel().isCreated());
    EXPECT_EQ(panel().getParentIndex(), g().mainPictures[10].getIndex());
    EXPECT_EQ((Rect{panel().left(), panel().top(), panel().left() + panel().width(), panel().top() + panel().height()}),
              (Rect{5, 5, 567, 410}));
    for (const ElementRow& row : pageRows()) {
        SCOPED_TRACE(row.name);
        ElementBase& element = *row.element;
        ASSERT_TRUE(element.isCreated());
        EXPECT_EQ(element.getParentIndex(), panel().getIndex());
        EXPECT_EQ((Rect{element.left(), element.top(), element.left() + element.width(),
                        element.top() + element.height()}),
                  row.place);
        if (!row.caption.empty()) {
            EXPECT_EQ(element.caption(), row.caption);
        }
    }
    // Switch 0 belongs to the local page, and no element answers to switch 10.
    EXPECT_NE(g().optionSwitches[0].getParentIndex(), panel().getIndex());
    EXPECT_FALSE(g().optionSwitches[10].isCreated());
    // The page's switches are drawn without their focus look.
    for (std::size_t index = 1; index <= 9; ++index) EXPECT_EQ(g().optionSwitches[index].optionFlag(), 0) << index;
}

// A click on each switch of the page writes the key of its index, on and off: index 5,
// made last at the bottom of the page, writes "gxts"/"zhi".
TEST_F(SettingsPageTest, EachSwitchClickWritesTheKeyOfItsIndex) {
    for (const testing::SwitchKeyRow& row : testing::kSwitchKeyRows) {
        SCOPED_TRACE(row.index);
        const auto index = static_cast<std::size_t>(row.index);
        clickSwitch(index);
        EXPECT_EQ(g().optionSwitches[index].checked(), 1);
        EXPECT_EQ(readSetting(row.section, row.key), row.on);
        clickSwitch(index);
        EXPECT_EQ(g().optionSwitches[index].checked(), 0);
        EXPECT_EQ(readSetting(row.section, row.key), row.off);
    }
    setDockTimer(0);
}

// The start-with-system switch writes the autostart entry for this very executable (no
// made-up name beside the run directory) and removes it again.
TEST_F(SettingsPageTest, StartWithSystemWritesAndRemovesTheAutostartEntry) {
    trace::clear();
    clickSwitch(6);
    const std::vector<std::string> set = trace::texts(trace::kAutostartSet);
    ASSERT_EQ(set.size(), 1u);
    const std::string own = std::filesystem::canonical("/proc/self/exe").string();
    EXPECT_EQ(set[0], startupConfig().productName + "\t" + own);
    EXPECT_TRUE(trace::texts(trace::kAutostartDelete).empty());
    clickSwitch(6);
    EXPECT_EQ(trace::texts(trace::kAutostartDelete), std::vector<std::string>{startupConfig().productName});
    EXPECT_EQ(readSetting("kaiji", "qidong"), "fou");
}

// For real, with nothing recorded: the entry is written in the user's autostart folder with
// the executable's path and removed again; where it cannot be written, the switch goes
// back off and the key says so, rather than claim a start that will not happen.
TEST_F(SettingsPageTest, StartWithSystemReportsOnlyWhatTheEntryDid) {
    const std::string config = runDirectory() + "/config";
    std::filesystem::create_directories(config);
    std::ofstream(config + "/blocker") << "a file where the autostart folder would be";
    const std::string entry = config + "/autostart/" + startupConfig().productName + ".desktop";
    const struct {
        const char* name;
        std::string configHome;
        int checked;
        const char* key;
        bool entryThere;
    } rows[] = {
        {"no folder can be made: the switch goes back", config + "/blocker", 0, "fou", false},
        {"turned on", config, 1, "shi", true},
        {"turned off", config, 0, "fou", false},
    };
    trace::setRecording(false);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        testutil::EnvVar home("XDG_CONFIG_HOME", row.configHome);
        clickSwitch(6);
        EXPECT_EQ(g().optionSwitches[6].checked(), row.checked);
        EXPECT_EQ(readSetting("kaiji", "qidong"), row.key);
        EXPECT_EQ(std::filesystem::exists(entry), row.entryThere);
        if (row.entryThere) {
            std::ifstream file(entry);
            const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            EXPECT_NE(text.find("Exec=\"" + std::filesystem::canonical("/proc/self/exe").string() + "\""),
                      std::string::npos)
                << text;
        }
    }
    trace::setRecording(true);
}

// "选项设置" shows the top of the panel, "关于我们" the about section at 601 (or the bar's end),
// and choosing it twice keeps it there.
TEST_F(SettingsPageTest, NavigationScrollsThePanelToItsTwoViews) {
    ComponentBase& emblem = g().mainPictures[13];
    const int expected = std::min(kSettingsPanelAboutView, panel().verticalMaximum());
    ASSERT_GT(panel().verticalMaximum(), panel().verticalBar().getMinimum()) << "the content is taller than the panel";
    for (int round = 0; round < 2; ++round) {
        clickElement(g().navButtons[kAboutNav]);
        EXPECT_EQ(g().pageTabs[0].currentPage(), 5);
        EXPECT_EQ(panel().verticalBar().position(), expected);
        EXPECT_EQ(emblem.top(), 620 - scrolled());
        EXPECT_EQ(readSetting("daohan", "weizhi"), "5");
    }
    clickElement(g().navButtons[kSettingsNav]);
    EXPECT_EQ(g().pageTabs[0].currentPage(), 5);
    EXPECT_EQ(scrolled(), 0);
    EXPECT_EQ(g().optionSwitches[1].top(), 45);
    EXPECT_EQ(emblem.top(), 620);
    EXPECT_EQ(readSetting("daohan", "weizhi"), "4");
}

// What the window shows: the separator lines, black at alpha 50 over the white page, are
// light grey one pixel high where the panel puts them, and move with its scroll.
TEST_F(SettingsPageTest, TheLinesShowWhereThePanelScrollsThem) {
    auto shownAt = [&](Point p) {
        for (int ms = 0; ms < 500; ms += 10) {
            clock_->advance(10);
            pump();
        }
        const Surface* shown = headless::shownPicture(form());
        return shown ? shown->at(p.x, p.y) & 0xFFFFFFu : 0xDEADu;
    };
    const Rect view = panel().getHostRect();
    // A point of a line on the panel (home coordinates), in the window, for the scroll now.
    auto onWindow = [&](int x, int top) { return Point{view.left + x, view.top + top - scrolled()}; };
    const struct {
        const char* name;
        int nav;
        int x, lineTop;
    } rows[] = {
        {"常规设置 line, settings view", kSettingsNav, 300, 27},
        {"其他设置 line, settings view", kSettingsNav, 300, 357},
        {"the title's line, about view", kAboutNav, 300, 670},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        clickElement(g().navButtons[static_cast<std::size_t>(row.nav)]);
        headless::mouseMove(screenPoint(1, 1));
        const Point line = onWindow(row.x, row.lineTop);
        ASSERT_GT(line.y, view.top);
        ASSERT_LT(line.y, view.bottom);
        const std::uint32_t on = shownAt(line), above = shownAt({line.x, line.y - 1});
        EXPECT_TRUE(on == (on & 0xFF) * 0x010101u && (on & 0xFF) >= 0x80 && (on & 0xFF) <= 0xF0)
            << "a light grey, not " << std::hex << on;
        EXPECT_EQ(above, 0xFFFFFFu) << "white above the line";
    }
}

// The settings page alone in a page area 120 pixels wider than the main window's: the
// combo box and the folder box grow by that much and the browse button moves with their
// right edge.
void buildWideSettingsPage(Hwnd form) {
    AppGlobals& g = globals();
    bindMainFrame(form);
    TabControlCreateArgs area;
    area.host = form;
    area.left = 70, area.top = 64, area.width = 700, area.height = 417;
    area.tabWidth = 0, area.tabHeight = 0;
    g.pageTabs[0].create(area);
    placeFilledPicture(g.mainPictures[10], g.pageTabs[0].getIndex(), {0, 0, 700, 419}, 0xFFFFFF);
    buildSettingsPages();
}

class WideSettingsPageTest : public testing::HostDesktop {
protected:
    void SetUp() override {
        testing::HostDesktop::SetUp();
        initUiLibrary();
        initGlobals();
        form_ = loadMainForm(&buildWideSettingsPage, &handleMainFormEvent);
        ASSERT_TRUE(form_);
    }
    void TearDown() override {
        freeGlobals();
        testing::HostDesktop::TearDown();
        freeUiLibrary();
    }
    Hwnd form_;
};

TEST_F(WideSettingsPageTest, TheFieldsFollowThePageWidth) {
    AppGlobals& g = globals();
    ASSERT_EQ(g.pageTabs[0].width(), 700);
    for (ElementBase* field : std::initializer_list<ElementBase*>{&g.mainCombos[0], &g.mainTextBoxes[1]}) {
        EXPECT_EQ(field->left(), 80);
        EXPECT_EQ(field->width(), 550);
    }
    EXPECT_EQ(g.mainButtons[11].left(), 570);
    EXPECT_EQ(g.mainButtons[11].left() + g.mainButtons[11].width(), 80 + 550) << "right-aligned with the boxes";
}

// Saved on the about page with the page kept between runs: the start lands there.
class SettingsPageRestoredTest : public SettingsPageTest {
protected:
    void prepare() override {
        writeSetting("dangqian", "shihoubaocun", "shi");
        writeSetting("daohan", "weizhi", "5");
        writeSetting("gxts", "zhi", "zhen");
        writeSetting("kaiji", "qidong", "shi");
        writeSetting("chuangkou", "zzhijieguanbi", "zhen");
        writeSetting("fenlei", "zhankai", "yes");
    }
};

TEST_F(SettingsPageRestoredTest, StartUpRestoresTheSwitchesAndTheAboutView) {
    EXPECT_EQ(g().pageTabs[0].currentPage(), 5);
    EXPECT_EQ(panel().verticalBar().position(), std::min(kSettingsPanelAboutView, panel().verticalMaximum()));
    EXPECT_EQ(g().navButtons[kAboutNav].checked(), 1);
    for (std::size_t index = 1; index <= 9; ++index) {
        const bool on = index == 3 || index == 4 || index == 5 || index == 6 || index == 9;
        EXPECT_EQ(g().optionSwitches[index].checked(), on ? 1 : 0) << index;
    }
    EXPECT_EQ(g().mainTextBoxes[1].text(), startupConfig().soundFolder);
}

// The engine's devices fill the combo box; a device picked from its list is stored at once
// and handed to the player at the next sound.
class SettingsDevicesTest : public SettingsPageTest {
protected:
    void prepare() override { platform::audio::setAudioBackend(&standIn_); }
    void TearDown() override {
        SettingsPageTest::TearDown();
        platform::audio::setAudioBackend(nullptr);
    }
    sxtest::OutputStandIn standIn_;
};

TEST_F(SettingsDevicesTest, APickedDeviceIsStoredAndPlayedOn) {
    ComboBoxElement& devices = g().mainCombos[0];
    // The start lists the devices once its first picture is out and the sound libraries'
    // warm-up has loaded them on its own thread.
    ASSERT_TRUE(sxtest::waitFor([] { return platform::audio::decoderWarmUpDone(); }, 20000));
    clock_->advance(50);
    pump();
    ASSERT_EQ(devices.itemCount(), 2);
    EXPECT_EQ(devices.itemText(1), "Stand-in one");
    EXPECT_EQ(devices.itemText(2), "Stand-in two");
    EXPECT_EQ(devices.caption(), "Stand-in one") << "nothing saved: the first device";

    showSettingsWith(devices);
    clickElement(devices);
    ASSERT_EQ(devices.dropOpen(), 1);
    ListViewElement& list = devices.dropList();
    const Rect row = list.itemRect(2);
    Rect drop;
    GetWindowRect(devices.dropHost().getHwnd(), &drop);
    const Rect host = list.getHostRect();
    clickAt({drop.left + host.left + (row.left + row.right) / 2, drop.top + host.top + (row.top + row.bottom) / 2});
    EXPECT_EQ(devices.caption(), "Stand-in two");
    EXPECT_EQ(readSetting("shengyin", "xuanzhetongdao"), "Stand-in two");

    ASSERT_GT(g().soundLists[0].getItemCount(), 0) << "the built-in sounds are on the board";
    playSoundRow(1);
    EXPECT_EQ(g().playerEngine.getConfig(11), "Stand-in two");
    g().playerEngine.close();
}

// Answers the folder dialog with what the test put here.
class FolderDialogs : public DialogProvider {
public:
    std::optional<std::string> answer;
    std::vector<FolderRequest> asked;
    std::optional<std::string> browseFolder(const FolderRequest& request) override {
        asked.push_back(request);
        return answer;
    }
};

class SettingsFolderTest : public SettingsPageTest {
protected:
    void SetUp() override {
        SettingsPageTest::SetUp();
        setDialogProvider(&dialogs);
    }
    void TearDown() override {
        setDialogProvider(nullptr);
        SettingsPageTest::TearDown();
    }
    void pressBrowse() {
        showSettingsWith(g().mainButtons[11]);
        clickElement(g().mainButtons[11]);
    }
    FolderDialogs dialogs;
};

// "浏览.." opens the folder dialog on the press; a chosen folder goes into the box and into
// the folder downloads use, a cancel keeps both, and the exit stores the folder in use.
TEST_F(SettingsFolderTest, TheBrowseButtonChoosesTheDownloadFolder) {
    const std::string before = startupConfig().soundFolder;
    ASSERT_EQ(g().mainTextBoxes[1].text(), before);
    pressBrowse();
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].initialFolder, before);
    EXPECT_EQ(g().mainTextBoxes[1].text(), before) << "a cancel keeps the folder";

    const std::string chosen = runDirectory() + "\\chosen";
    std::filesystem::create_directories(runDirectory() + "/chosen");
    dialogs.answer = chosen;
    pressBrowse();
    // Shown, used and stored as a Linux path.
    const std::string shown = runDirectory() + "/chosen/";
    EXPECT_EQ(g().mainTextBoxes[1].text(), shown);
    EXPECT_EQ(startupConfig().soundFolder, shown);
    saveBeforeExit();
    EXPECT_EQ(readSetting("yinxiao", "mulu"), shown);
}

// A folder typed into the box takes effect as soon as the box is left or Enter is pressed,
// when it exists; a text that names no folder gives the box back the folder in use, and
// the exit never stores it.
TEST_F(SettingsFolderTest, ATypedFolderCountsOnlyWhenItExists) {
    std::filesystem::create_directories(runDirectory() + "/typed");
    const std::string inUse = startupConfig().soundFolder;
    const struct {
        const char* name;
        std::string typed;
        std::string folder;
    } rows[] = {
        {"no such folder", runDirectory() + "\\missing\\", inUse},
        {"empty", "", inUse},
        {"a folder without its separator", runDirectory() + "\\typed", runDirectory() + "/typed/"},
        {"a folder with it", runDirectory() + "\\typed\\", runDirectory() + "/typed/"},
        {"a file, not a folder", runDirectory() + "\\qvdat.dll", runDirectory() + "/typed/"},
    };
    TextBoxElement& box = g().mainTextBoxes[1];
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        box.text(row.typed);
        onSoundFolderBoxFocusLost(box.getIndex());
        EXPECT_EQ(box.text(), row.folder);
        EXPECT_EQ(startupConfig().soundFolder, row.folder);
    }
    box.text(runDirectory() + "\\missing");
    onSoundFolderBoxKey(box.getIndex(), 13);
    EXPECT_EQ(box.text(), runDirectory() + "/typed/") << "Enter takes the typed text";
    box.text(runDirectory() + "\\missing");
    saveBeforeExit();
    EXPECT_EQ(readSetting("yinxiao", "mulu"), runDirectory() + "/typed/");
}

// A folder taken from the box reaches the settings file soon after, as any setting the
// exit writes does, not only at the exit.
TEST_F(SettingsFolderTest, ATakenFolderIsWrittenSoonWithoutAnExit) {
    std::filesystem::create_directories(runDirectory() + "/soon");
    TextBoxElement& box = g().mainTextBoxes[1];
    box.text(runDirectory() + "\\soon");
    onSoundFolderBoxKey(box.getIndex(), 13);
    ASSERT_EQ(startupConfig().soundFolder, runDirectory() + "/soon/");
    clock_->advance(kAutosaveDelayMs);
    pump();
    EXPECT_EQ(readSetting("yinxiao", "mulu"), runDirectory() + "/soon/");
}

// The folder box as the page builds it (its face, size and colours), clicked into and typed
// into through the desktop: after every key, keys that change nothing among them (Delete at
// the end, an input method's result with nothing committed, Return on the folder in use), the
// box's picture is the one a whole paint gives.
TEST_F(SettingsFolderTest, TheFolderBoxAfterEveryKeyShowsWhatAWholePaintShows) {
    TextBoxElement& box = g().mainTextBoxes[1];
    showSettingsWith(box);
    clickElement(box);
    pump();
    const auto picture = [&box] {
        const platform::Surface* s = platform::GetDCSurface(box.cleanDc());
        std::vector<std::uint32_t> out;
        for (int y = 0; s && y < s->height; ++y)
            for (int x = 0; x < s->width; ++x) out.push_back(s->at(x, y));
        return out;
    };
    constexpr int kEnd = 35, kDelete = 46, kBack = 8, kReturn = 13;
    const struct Key {
        const char* name;
        std::function<void()> press;
        std::string textAfter = {};  // what the folder in use ends with after the key, where it changes
    } keys[] = {
        {"End", [] { headless::pressKey(kEnd); }},
        {"a result with nothing committed", [this] { SendMessage(mainHostWindow(), WM_IME_COMPOSITION, 63, 0x1C00); }},
        {"a letter", [] { headless::keyDown('J', "j"); headless::keyUp('J'); }},
        {"committed text", [] { headless::typeText("声音"); }, "j声音"},
        {"Backspace", [] { headless::pressKey(kBack); }},
        {"Delete at the end", [] { headless::pressKey(kDelete); }, "j声"},
        {"Backspace", [] { headless::pressKey(kBack); }},
        {"Backspace", [] { headless::pressKey(kBack); }, "/"},
        {"Return", [] { headless::pressKey(kReturn); }, "/"},
    };
    for (const Key& key : keys) {
        key.press();
        pump();
        if (!key.textAfter.empty()) {
            ASSERT_TRUE(box.text().ends_with(key.textAfter)) << key.name << ": " << box.text();
        }
        const std::vector<std::uint32_t> typed = picture();
        ASSERT_FALSE(typed.empty()) << key.name;
        box.redraw();
        EXPECT_EQ(typed, picture()) << key.name << ", text " << box.text();
    }
}

}  // namespace
}  // namespace sonivex
