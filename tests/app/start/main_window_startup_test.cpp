// The start-up of the main window on the headless desktop: the values read from the
// settings file, the player engine inside the main window, the home page shown at start,
// and the sounds the program ships copied into the data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/frame/AppLook.h"
#include "app/settings/StartupConfig.h"
#include "app/support/MainWindowScene.h"
#include "platform/gdi/Surface.h"
#include "platform/kernel/files.h"
#include "platform/win/FirstPicture.h"
#include "ui/core/HostTable.h"

namespace sonivex {
namespace {

using namespace platform;
using testing::MainWindowScene;

namespace fs = std::filesystem;

// The settings a test starts from, written before the form is made.
struct StartSettings {
    const char* name;
    const char* skin;    // "ysz"/"zhi"; nullptr: the key is absent
    const char* folder;  // "yinxiao"/"mulu"
    ColorRef skinColour;
    std::string soundFolder;  // as a Linux user reads it; "RUN" stands for the run directory
};

class MainWindowStartupTest : public MainWindowScene, public ::testing::WithParamInterface<StartSettings> {
protected:
    void prepare() override {
        const StartSettings& row = GetParam();
        if (row.skin) writeSetting("ysz", "zhi", row.skin);
        if (row.folder) writeSetting("yinxiao", "mulu", row.folder);
    }
};

TEST_P(MainWindowStartupTest, TheSettingsGiveTheSkinAndTheSoundFolder) {
    const StartSettings& row = GetParam();
    EXPECT_EQ(appLook().skinColour, row.skinColour);
    std::string expected = row.soundFolder;
    if (expected.starts_with("RUN")) expected.replace(0, 3, runDirectory());
    EXPECT_EQ(startupConfig().soundFolder, expected);
    EXPECT_EQ(globals().mainTextBoxes[1].text(), expected) << "the settings page shows it";
    EXPECT_EQ(startupConfig().settingsPath, runDirectory() + "\\qvdat.dll");
    EXPECT_EQ(appLook().textColour, ColorRef(0x515151));
}

const StartSettings kStartSettings[] = {
    {"NothingSaved", nullptr, nullptr, ColorRef(0xF25845), "RUN/mp3cf/"},
    {"EmptyValues", "", "", ColorRef(0xF25845), "RUN/mp3cf/"},
    {"RedSkinAndOwnFolder", "255", "/home/u/音效/", ColorRef(0x0000FF), "/home/u/音效/"},
    // An earlier version stored the folder with "\\" separators.
    {"FolderOfAnEarlierVersion", nullptr, "/home/u/sonivex\\mp3cf\\", ColorRef(0xF25845), "/home/u/sonivex/mp3cf/"},
    {"SkinThatIsNoNumber", "blue", nullptr, ColorRef(0xF25845), "RUN/mp3cf/"},
};
INSTANTIATE_TEST_SUITE_P(Start, MainWindowStartupTest, ::testing::ValuesIn(kStartSettings),
                         [](const auto& info) { return std::string(info.param.name); });

// The settings page shows in no first picture but its own. A start on another page builds
// it once its first picture is out, the download folder's box with its text and the about
// emblem with its picture; a start that restores the settings page shows it whole in its
// first picture. After the start the page is there, its switches in the saved states, and a
// switch turned on before the page was built (a hotkey given to a sound turns the hotkey
// switch on) shows on.
struct SettingsPageStart {
    const char* name;
    const char* savedPage;  // "daohan"/"weizhi", kept between runs; nullptr: the home page
    bool builtAtFirstPicture;
};

class SettingsPageStartTest : public MainWindowScene, public ::testing::WithParamInterface<SettingsPageStart> {
protected:
    void prepare() override {
        writeSetting("yinxiao", "mulu", "/home/u/音效/");
        if (const char* page = GetParam().savedPage) {
            writeSetting("dangqian", "shihoubaocun", "shi");
            writeSetting("daohan", "weizhi", page);
        }
        for (const SavedSwitch& saved : kSavedSwitches) writeSetting(saved.section, saved.key, saved.on);
        // Whatever an earlier test of this process showed, this start's picture is the first.
        platform::resetStartForTesting();
        platform::setFirstPictureWatcherForTesting([this] {
            AppGlobals& g = globals();
            builtAtFirstPicture_ = g.settingsPanel().isCreated();
            folderAtFirstPicture_ = g.mainTextBoxes[1].text();
            emblemAtFirstPicture_ = g.aboutEmblem().imageWidth();
            SwitchElement& hotkeys = g.optionSwitches[kHotkeysSwitch];
            if (!hotkeys.isCreated()) hotkeys.checked(1);
            watched_ = true;
        });
    }
    void TearDown() override {
        platform::setFirstPictureWatcherForTesting(nullptr);
        MainWindowScene::TearDown();
    }

    struct SavedSwitch {
        int index;
        const char* section;
        const char* key;
        const char* on;
    };
    static constexpr SavedSwitch kSavedSwitches[] = {
        {kCategoryListOpenSwitch, "fenlei", "zhankai", "yes"},
        {kUpdateNoticeSwitch, "gxts", "zhi", "zhen"},
        {kStartWithSystemSwitch, "kaiji", "qidong", "shi"},
        {kCloseToTraySwitch, "chuangkou", "zzhijieguanbi", "zhen"},
    };

    bool watched_ = false;
    bool builtAtFirstPicture_ = false;
    std::string folderAtFirstPicture_;
    int emblemAtFirstPicture_ = -1;
};

TEST_P(SettingsPageStartTest, ThePageIsCompleteOnceItCanShow) {
    ASSERT_TRUE(watched_) << "the start showed no picture";
    const bool built = GetParam().builtAtFirstPicture;
    EXPECT_EQ(builtAtFirstPicture_, built);
    EXPECT_EQ(folderAtFirstPicture_, built ? "/home/u/音效/" : "");
    EXPECT_EQ(emblemAtFirstPicture_, built ? 90 : 0);
    EXPECT_TRUE(globals().settingsPanel().isCreated());
    EXPECT_EQ(globals().mainTextBoxes[1].text(), "/home/u/音效/");
    EXPECT_EQ(startupConfig().soundFolder, "/home/u/音效/");
    EXPECT_EQ(globals().aboutEmblem().imageWidth(), 90);
}

TEST_P(SettingsPageStartTest, TheSwitchesShowTheSavedStatesAndWhatChangedBeforeTheBuild) {
    ASSERT_TRUE(watched_) << "the start showed no picture";
    bool on[kLastOptionSwitch + 1] = {};
    for (const SavedSwitch& saved : kSavedSwitches) on[saved.index] = true;
    on[kRestoreNavPageSwitch] = GetParam().savedPage != nullptr;
    on[kHotkeysSwitch] = !GetParam().builtAtFirstPicture;
    for (int index = kFirstSettingsSwitch; index <= kLastOptionSwitch; ++index) {
        SCOPED_TRACE(index);
        SwitchElement& element = globals().optionSwitches[static_cast<std::size_t>(index)];
        EXPECT_TRUE(element.isCreated());
        EXPECT_EQ(element.checked(), on[index] ? 1 : 0);
    }
}

const SettingsPageStart kSettingsPageStarts[] = {
    {"HomePage", nullptr, false},
    {"SavedOnlinePage", "3", false},
    {"SavedSettingsPage", "4", true},
    {"SavedAboutPage", "5", true},
};
INSTANTIATE_TEST_SUITE_P(Start, SettingsPageStartTest, ::testing::ValuesIn(kSettingsPageStarts),
                         [](const auto& info) { return std::string(info.param.name); });

class MainWindowShownTest : public MainWindowScene {};

TEST_F(MainWindowShownTest, TheIdentityAndSiteAddressesAreFixedAtStart) {
    const StartupConfig& config = startupConfig();
    EXPECT_EQ(config.productName, "Sonivex");
    EXPECT_EQ(config.makerName, "Tarnelsoft");
    EXPECT_EQ(config.programVersion, "V6.0");
    for (const std::string* host : {&config.helpSiteUrl, &config.makerSiteUrl}) {
        EXPECT_FALSE(host->empty());
        EXPECT_EQ(host->find("://"), std::string::npos) << *host << ": a host name without scheme";
        EXPECT_NE(host->back(), '/') << *host;
    }
    EXPECT_EQ(config.soundSiteBase.rfind("http://", 0), 0u) << config.soundSiteBase;
    EXPECT_NE(config.soundSiteBase.back(), '/');
    EXPECT_EQ(config.makerContact.find_first_not_of("0123456789"), std::string::npos) << "digits only";
}

TEST_F(MainWindowShownTest, ThePlayerEngineIsAnInvisibleChildOfTheMainWindow) {
    const Hwnd engine = g().playerEngine.window();
    ASSERT_TRUE(engine) << "the engine was created";
    EXPECT_EQ(GetParent(engine), form());
    EXPECT_FALSE(IsWindowVisible(engine));
    Rect r;
    GetWindowRect(engine, &r);
    EXPECT_EQ(r.width(), 0);
    EXPECT_EQ(r.height(), 0);
}

TEST_F(MainWindowShownTest, TheWindowOpensOnTheHomePage) {
    EXPECT_TRUE(IsWindowVisible(form()));
    EXPECT_EQ(GetForegroundWindow(), form());
    EXPECT_EQ(g().pageTabs[0].currentPage(), 1);
    EXPECT_EQ(g().mainPictures[3].visible(), 1) << "the home page's background";
    EXPECT_EQ(g().mainPictures[5].visible(), 0) << "the local page's background";
    if (g().navButtons[0].isCreated()) {
        EXPECT_EQ(g().navButtons[0].checked(), 1);
    }
}

// What the start changes between the window's show and its first paint (the page shown,
// the navigation, the skin colour) is drawn by that paint alone: its picture is the one
// every element of the window gives when it draws afresh.
TEST_F(MainWindowShownTest, TheFirstPictureIsTheWindowAsEveryElementDrawsItAfresh) {
    const Surface* shown = GetWindowSurface(form());
    ASSERT_NE(shown, nullptr);
    const std::vector<std::uint32_t> first = shown->pixels;
    g().mainFrame.redraw();
    pump();
    const Surface* again = GetWindowSurface(form());
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->pixels.size(), first.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < first.size(); ++i) differing += first[i] != again->pixels[i] ? 1 : 0;
    EXPECT_EQ(differing, 0u) << "of " << first.size() << " pixels";
}

// The filled pictures of the window (the left strip, the top bar, the home page's
// background, the rules) are one colour each: at the first picture they hold no buffer.
TEST_F(MainWindowShownTest, TheFilledPicturesHoldNoBufferAtTheFirstPicture) {
    const HostRecord* host = hostTable().recordOfWindow(form());
    ASSERT_NE(host, nullptr);
    for (const int picture : {0, 1, 2, 3, 14}) {
        SCOPED_TRACE(picture);
        const ElementRecord* shown = host->element(g().mainPictures[static_cast<std::size_t>(picture)].getIndex());
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->shown, 1);
        EXPECT_FALSE(shown->bufferDc);
    }
    // The page area's tab control draws only its frame's lines: nor does it.
    const ElementRecord* pages = host->element(g().pageTabs[0].getIndex());
    ASSERT_NE(pages, nullptr);
    EXPECT_FALSE(pages->bufferDc);
}

// The shipped sounds go into "mp3cf" of the run directory; a file of the same name that is
// there already (the user's) is kept as it is.
class ShippedSoundsTest : public MainWindowScene {
protected:
    void SetUp() override {
        shipped_ = fs::temp_directory_path() / ("sx-shipped-" + std::to_string(::getpid()));
        fs::create_directories(shipped_ / "sounds");
        for (const char* name : {"a.mp3", "b.mp3"}) std::ofstream(shipped_ / "sounds" / name) << "shipped " << name;
        std::ofstream(shipped_ / "sounds" / "notes.txt") << "not a sound";
        assets_ = std::make_unique<testutil::EnvVar>("SX_ASSETS", shipped_.string());
        MainWindowScene::SetUp();
    }
    void TearDown() override {
        MainWindowScene::TearDown();
        assets_.reset();
        fs::remove_all(shipped_);
    }
    void prepare() override {
        fs::create_directories(fs::path(runDirectory()) / "mp3cf");
        std::ofstream(fs::path(runDirectory()) / "mp3cf" / "a.mp3") << "the user's own";
    }
    std::string installed(const char* name) const {
        std::ifstream in(fs::path(runDirectory()) / "mp3cf" / name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path shipped_;
    std::unique_ptr<testutil::EnvVar> assets_;
};

TEST_F(ShippedSoundsTest, MissingSoundsAreCopiedAndTheUsersFilesKept) {
    EXPECT_EQ(installed("a.mp3"), "the user's own");
    EXPECT_EQ(installed("b.mp3"), "shipped b.mp3");
    EXPECT_FALSE(fs::exists(fs::path(runDirectory()) / "mp3cf" / "notes.txt"));
    EXPECT_EQ(installShippedSounds(), 0) << "a second start copies nothing";
}

}  // namespace
}  // namespace sonivex
