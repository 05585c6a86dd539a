// The built program used as a user uses it, on a private X server with openbox and a tray,
// its sound going to a private PulseAudio server and its searches to a local sound site:
// it starts; a click on a tile plays the sound and a global hotkey, bound through the
// sound's menu, plays another while the desktop has the focus (both heard at the null
// sink's monitor); a file dragged from another program joins the board and is renamed; a
// new category is made and the sound moved there; a search of the site lists results, one
// is previewed and one downloaded into the board; a switch of the settings page, the skin
// colour, the sound switch and the volume change; the tray's menu ends it with code 0;
// started again it shows everything as it was left, and the hotkey still plays. Screenshots
// of every step go to artifacts/ (program_e2e_NN_<step>.png).
#include "program_sound_server.h"

#include <X11/keysym.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <set>

#include "support/PulseServer.h"
#include "support/SitePages.h"
#include "support/SoundSite.h"
#include "support/XdndSource.h"

namespace sonivex {
namespace {

using namespace launchtest;
using sxtest::PulseServer;

// The tab that unfolds the category list, and the list's rows once unfolded.
constexpr int kUnfoldX = 76, kUnfoldY = 253;
constexpr int kFirstCategoryX = 120, kFirstCategoryY = 84, kCategoryPitch = 40;
// The board's second to fourth rows of tiles (the first holds the tile that played, which
// shows as chosen until the program ends).
constexpr Box kLaterRows{90, 125, 635, 285};
// The sound switch beside the volume slider and the switch alone; a point on the slider's
// track left of its knob, and the volume's caption and slider without the switch.
constexpr int kSoundSwitchX = 447, kSoundSwitchY = 498;
constexpr Box kSoundSwitch{437, 486, 461, 512};
constexpr int kVolumeTrackX = 520, kVolumeTrackY = 500;
constexpr Box kVolumeCaption{380, 486, 436, 512};
constexpr Box kVolumeSlider{462, 486, 630, 512};
// The search box and its button on the top bar; the title bar's skin button.
constexpr int kSearchBoxX = 170, kSearchBoxY = 33, kSearchButtonX = 268, kSearchButtonY = 33;
constexpr int kSkinButtonX = 544, kSkinButtonY = 16;
// The input box's title as the window system has it (UTF-8), its text field and its "确定" inside the box.
const std::string kInputBoxTitle = reinterpret_cast<const char*>(u8"Sonivex输入框");
constexpr int kInputFieldX = 200, kInputFieldY = 89, kInputOkX = 290, kInputOkY = 140;
// Items of the menus the test opens (1-based) and their counts.
constexpr int kSoundMenuItems = 7, kRenameItem = 4, kHotkeyItem = 5, kMoveItem = 7;
constexpr int kCategoryMenuItems = 4, kNewCategoryItem = 2;
constexpr int kSkinMenuItems = 2, kCustomSkinItem = 2;

// The result list's rows on the online page: the first row's buttons, the row pitch.
constexpr int kResultPlayX = 540, kResultCollectX = 590, kFirstResultY = 95, kResultPitch = 50;
// How much of a downloaded sound's end must be the site's bytes (its start holds the tag
// the program writes).
constexpr std::size_t kSoundTail = 4096;
// What the user types: the dropped sound's new name, the new category's name.
constexpr const char* kNewName = "myding";
constexpr const char* kNewCategory = "mykind";
// The skin colour the colour dialog answers with, and the same as the settings keep it.
constexpr int kSkinRed = 30, kSkinGreen = 140, kSkinBlue = 90;
constexpr int kStoredSkin = kSkinRed | kSkinGreen << 8 | kSkinBlue << 16;
// The settings page's switch "退出时保存左侧导航位置" inside the main window.
constexpr Box kRestorePageSwitch{314, 154, 332, 172};

std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The lines of the category whose title starts with `title` in the category file.
std::string categoryBlock(const std::string& board, const std::string& title) {
    const std::size_t start = board.find("{" + title);
    if (start == std::string::npos) return {};
    return board.substr(start, board.find('}', start) - start);
}

class ProgramEndToEndTest : public ProgramOnSoundServer {
protected:
    void SetUp() override {
        ProgramOnSoundServer::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The colour dialog is zenity's: a stand-in on the program's path answers it.
        const fs::path bin = root_ / "bin";
        fs::create_directories(bin);
        std::ofstream(bin / "zenity") << "#!/bin/sh\ncase \"$*\" in *--color-selection*) echo 'rgb(" << kSkinRed
                                      << "," << kSkinGreen << "," << kSkinBlue
                                      << ")'; exit 0 ;; esac\nexit 1\n";
        fs::permissions(bin / "zenity", fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        programEnvironment_ = {{"SONIVEX_SOUND_SITE", site_.address("")},
                               {"PATH", bin.string() + ":" + (path ? path : "/usr/bin:/bin")}};
    }

    void shot(const std::string& step) { sxtest::saveScreenshot(dpy_, "program_e2e_" + step); }
    std::string boardFile() const { return fileText(dataFolder() / "datlieb1.dll"); }
    std::string settingsFile() const { return fileText(dataFolder() / "qvdat.dll"); }

    // The top-level windows that show, the topmost first.
    std::vector<::Window> topLevels() { return x11test::shownTopLevels(dpy_); }
    // The topmost top-level window that shows now and did not before: an opened menu.
    ::Window waitForNewWindow(const std::vector<::Window>& before) {
        ::Window found = 0;
        sxtest::waitFor([&] {
            for (::Window w : topLevels())
                if (std::find(before.begin(), before.end(), w) == before.end()) return (found = w) != 0;
            return false;
        }, 5000);
        return found;
    }
    // Rests the pointer on item `item` of a menu of `count` items without separators, so
    // that the menu takes it as hot, and clicks it unless asked only to hover.
    void chooseMenuItem(::Window menu, int item, int count, bool click = true) {
        const Box at = onScreen(menu);
        const int itemHeight = 30;
        const int top = at.top + (at.height() - count * itemHeight) / 2;
        const int x = (at.left + at.right) / 2, y = top + (item - 1) * itemHeight + itemHeight / 2;
        pointerTo(x - 10, y - 5);
        pause(200);
        pointerTo(x, y);
        pause(500);
        if (!click) return;
        button(true);
        pause(40);
        button(false);
    }
    // Opens the menu under a right click at a point of the main window.
    ::Window rightClickMenu(const Box& main, int x, int y) {
        const std::vector<::Window> before = topLevels();
        // The board takes the tile under the pointer once the pointer rests there.
        pointerTo(main.left + x - 5, main.top + y - 3);
        pause(250);
        clickAt(main.left + x, main.top + y, 3);
        return waitForNewWindow(before);
    }
    // Answers the program's input box: the text typed into its field (or the keys pressed,
    // for a hotkey), then "确定"; true once the box came and went.
    bool answerInputBox(const std::function<void()>& type, const std::string& step) {
        ::Window box = 0;
        if (!sxtest::waitFor([&] { return viewable(box = x11test::windowTitled(dpy_, kInputBoxTitle)); }, 5000))
            return false;
        const Box at = onScreen(box);
        pause(300);
        clickAt(at.left + kInputFieldX, at.top + kInputFieldY);
        pause(200);
        type();
        pause(300);
        shot(step);
        clickAt(at.left + kInputOkX, at.top + kInputOkY);
        return sxtest::waitFor([&] { return !viewable(box); }, 5000);
    }
    // Whether anything was heard at the sound server after `act`: waited for, however late
    // the program plays on a loaded machine, up to 30 s.
    bool heardAfter(const std::function<void()>& act, const std::string& step) {
        PulseServer::Recording first(*server_, PulseServer::kChineseSink);
        PulseServer::Recording second(*server_, PulseServer::kAsciiSink);
        if (!first.started() || !second.started()) return false;
        act();
        const bool heard = sxtest::waitWithin([&] {
            if (first.heardSoFar() || second.heardSoFar()) return true;
            pause(50);
            return false;
        }, std::chrono::seconds(30));
        shot(step);
        return heard;
    }
    // A window of another program, shown and given the focus; 0 when it never got it.
    ::Window focusedOtherWindow() {
        const ::Window other = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 700, 600, 200, 100, 0, 0, 0xFFFFFF);
        XStoreName(dpy_, other, "other program");
        XMapRaised(dpy_, other);
        XFlush(dpy_);
        bool focused = sxtest::waitFor([&] { return viewable(other); }, 5000);
        if (focused) {
            XSetInputFocus(dpy_, other, RevertToParent, CurrentTime);
            focused = sxtest::waitFor([&] {
                ::Window focus = 0;
                int revert = 0;
                XGetInputFocus(dpy_, &focus, &revert);
                return focus == other;
            }, 3000);
        }
        if (focused) return other;
        XDestroyWindow(dpy_, other);
        XFlush(dpy_);
        return 0;
    }
    // The global hotkey bound in the session, pressed while another program has the focus:
    // whether it was heard.
    bool hotkeyHeard(const std::string& step) {
        const ::Window other = focusedOtherWindow();
        EXPECT_TRUE(other) << "the other program's window never had the focus";
        pause(300);
        shot(step + "_focus");
        const bool heard = heardAfter([&] { pressKey(XK_j, {XK_Control_L, XK_Alt_L}); }, step);
        if (other) XDestroyWindow(dpy_, other);
        XFlush(dpy_);
        return heard;
    }
    // The page of navigation button `n` with the pointer at rest beside it, once it shows
    // and settled: when another page showed, once the page area has changed, however late
    // the program takes the click.
    std::vector<unsigned long> showPage(const Box& main, int n) {
        const std::vector<unsigned long> from = pageArea(main);
        clickNav(main, n);
        pointerTo(main.left + kRestX, main.top + kRestY);
        const std::vector<unsigned long> shown = page_ == n ? settledPage(main) : settledPageAfter(main, from);
        page_ = n;
        return shown;
    }
    // The local sounds page, once it shows and settled.
    std::vector<unsigned long> boardPage(const Box& main) { return showPage(main, 2); }
    // The files of the sound folder.
    std::set<std::string> soundFolder() const {
        std::set<std::string> names;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(dataFolder() / "mp3cf", error)) names.insert(entry.path().filename());
        return names;
    }

    sxtest::SoundSite site_;
    int page_ = 1;  // the page the program shows: the home page at a start
};

TEST_F(ProgramEndToEndTest, AUsersSessionIsFoundAsItWasLeftAtTheNextStart) {
    // One of the program's own sounds, under a name of its own elsewhere, for the drop; the
    // site's sound another of them.
    std::vector<fs::path> shipped;
    for (const auto& entry : fs::directory_iterator(fs::path(SX_SOURCE_DIR) / "assets" / "sounds"))
        if (entry.path().extension() == ".mp3") shipped.push_back(entry.path());
    ASSERT_GE(shipped.size(), 2u) << "too few shipped sounds";
    std::sort(shipped.begin(), shipped.end());
    const fs::path dropped = root_ / "drop" / "dropped.mp3";
    fs::create_directories(dropped.parent_path());
    fs::copy_file(shipped[0], dropped);
    const std::string siteSound = fileText(shipped[1]);
    const std::string host = "127.0.0.1:" + std::to_string(site_.port());
    std::vector<sxtest::site::SoundEntry> results;
    for (const char* title : {"siteone", "sitetwo", "sitethree"}) {
        results.push_back({title, "http://" + host + "/mp3/" + title + ".mp3"});
        site_.serveSound(std::string("/mp3/") + title + ".mp3", siteSound);
    }
    site_.serve("/query.aspx", sxtest::site::resultPage(results, "ab", 1, 1));

    startProgram("pulseaudio");
    const ::Window main = waitForMainWindow();
    ASSERT_TRUE(main) << "the main window did not show";
    const Box at = onScreen(main);
    ASSERT_FALSE(settledPage(at).empty()) << "the home page never settled";
    shot("01_start");

    // 1. A click on the first tile plays its sound through the sound server.
    ASSERT_FALSE(boardPage(at).empty()) << "the sound board never settled";
    EXPECT_TRUE(heardAfter([&] { clickAt(at.left + tileAt(0).left, at.top + tileAt(0).top); }, "02_click_plays"))
        << "nothing was heard after the click";

    // 2. The second tile's menu binds Ctrl+Alt+J; pressed on the desktop, it plays the tile.
    {
        const Box tile = tileAt(1);
        ::Window menu = rightClickMenu(at, tile.left, tile.top);
        ASSERT_TRUE(menu) << "no sound menu";
        shot("03_sound_menu");
        chooseMenuItem(menu, kHotkeyItem, kSoundMenuItems);
        ASSERT_TRUE(answerInputBox([&] { pressKey(XK_j, {XK_Control_L, XK_Alt_L}); }, "04_hotkey_box"))
            << "the hotkey box did not come and go";
        pause(500);
        EXPECT_TRUE(hotkeyHeard("05_hotkey_plays")) << "nothing was heard after the hotkey";
    }

    // 3. A file dragged from another program joins the category chosen in the category
    // list (unfolded by the tab beside the board), then gets a name of the user's.
    ASSERT_FALSE(boardPage(at).empty());
    clickAt(at.left + kUnfoldX, at.top + kUnfoldY);
    pause(600);
    clickAt(at.left + kFirstCategoryX, at.top + kFirstCategoryY);
    pause(400);
    {
        sxtest::XdndSource source(dpy_, [](const std::function<bool()>& done) { return sxtest::waitFor(done, 5000); });
        ASSERT_TRUE(source.dragOver(at.left + 300, at.top + 300, "file://" + dropped.string() + "\r\n"));
        EXPECT_EQ(source.accepted(), 1);
        ASSERT_TRUE(source.drop());
    }
    pause(300);
    // Folded again, as every start shows it.
    clickAt(at.left + kUnfoldX, at.top + kUnfoldY);
    ASSERT_FALSE(boardPage(at).empty());
    shot("06_dropped");
    const Box droppedTile = tileAt(12);
    const std::vector<unsigned long> droppedCaption = pageArea(at, tileBox(12));
    {
        ::Window menu = rightClickMenu(at, droppedTile.left, droppedTile.top);
        ASSERT_TRUE(menu) << "no sound menu on the dropped sound";
        chooseMenuItem(menu, kRenameItem, kSoundMenuItems);
        ASSERT_TRUE(answerInputBox([&] { typeText(kNewName); }, "07_rename_box")) << "the rename box did not come and go";
    }
    ASSERT_FALSE(boardPage(at).empty());
    EXPECT_FALSE(settledPageWhen(at, [&] { return pageArea(at, tileBox(12)) != droppedCaption; }).empty())
        << "the tile's caption did not change";
    shot("08_renamed");

    // 4. The category list's menu makes a category; the renamed sound's menu moves it there.
    clickAt(at.left + kUnfoldX, at.top + kUnfoldY);
    pause(600);
    {
        ::Window menu = rightClickMenu(at, kFirstCategoryX, kFirstCategoryY);
        ASSERT_TRUE(menu) << "no category menu";
        chooseMenuItem(menu, kNewCategoryItem, kCategoryMenuItems);
        ASSERT_TRUE(answerInputBox([&] { typeText(kNewCategory); }, "09_category_box"))
            << "the category box did not come and go";
    }
    pause(400);
    shot("10_new_category");
    clickAt(at.left + kUnfoldX, at.top + kUnfoldY);
    ASSERT_FALSE(boardPage(at).empty());
    {
        ::Window menu = rightClickMenu(at, droppedTile.left, droppedTile.top);
        ASSERT_TRUE(menu) << "no sound menu on the renamed sound";
        const std::vector<::Window> before = topLevels();
        chooseMenuItem(menu, kMoveItem, kSoundMenuItems, false);
        ::Window targets = waitForNewWindow(before);
        ASSERT_TRUE(targets) << "the move submenu did not open";
        shot("11_move_menu");
        chooseMenuItem(targets, 2, 2);
    }
    ASSERT_FALSE(boardPage(at).empty());
    EXPECT_FALSE(settledPageWhen(at, [&] { return pageArea(at, tileBox(12)) == pageArea(at, tileBox(13)); }).empty())
        << "the moved sound's tile stayed";
    shot("12_moved");

    // 5. A search of the site lists its results; the first is previewed, the second
    // collected into the board.
    const std::vector<unsigned long> boardBeforeSearch = pageArea(at);
    clickAt(at.left + kSearchBoxX, at.top + kSearchBoxY);
    typeText("ab");
    clickAt(at.left + kSearchButtonX, at.top + kSearchButtonY);
    // On two loaded cores the program was seen to take the click more than 10 s late.
    EXPECT_TRUE(sxtest::waitWithin([&] {
        const std::vector<sxtest::SoundSite::Request> requests = site_.requests();
        return std::any_of(requests.begin(), requests.end(), [](const sxtest::SoundSite::Request& r) {
            return r.target.rfind("/query.aspx?keyword=ab&", 0) == 0;
        });
    }, std::chrono::minutes(1))) << "the search never reached the site";
    pointerTo(at.left + kRestX, at.top + kRestY);
    ASSERT_FALSE(settledPageAfter(at, boardBeforeSearch).empty()) << "the results page never settled";
    page_ = 3;
    shot("13_results");
    const std::set<std::string> soundsBefore = soundFolder();
    EXPECT_TRUE(heardAfter([&] { clickAt(at.left + kResultPlayX, at.top + kFirstResultY); }, "14_preview"))
        << "nothing was heard of the preview";
    clickAt(at.left + kResultPlayX, at.top + kFirstResultY);  // stops it
    clickAt(at.left + kResultCollectX, at.top + kFirstResultY + kResultPitch);
    std::string collected;
    EXPECT_TRUE(sxtest::waitWithin([&] {
        for (const std::string& name : soundFolder()) {
            // Not the transfer's or the tag writer's temporary file, which the sound replaces.
            const std::string extension = fs::path(name).extension();
            if (soundsBefore.count(name) || (extension != ".mp3" && extension != ".MP3")) continue;
            const std::string bytes = fileText(dataFolder() / "mp3cf" / name);
            if (bytes.size() >= siteSound.size() / 2 &&
                bytes.compare(bytes.size() - kSoundTail, kSoundTail, siteSound, siteSound.size() - kSoundTail) == 0)
                collected = name;
        }
        return !collected.empty();
    }, std::chrono::minutes(1))) << "no whole downloaded sound in the sound folder: " << testing::PrintToString(soundFolder());
    shot("15_collected");
    ASSERT_FALSE(boardPage(at).empty());
    EXPECT_FALSE(settledPageWhen(at, [&] { return pageArea(at, tileBox(12)) != pageArea(at, tileBox(13)); }).empty())
        << "the downloaded sound has no tile";
    shot("16_board_with_download");

    // 6. A switch of the settings page, the skin colour (the colour dialog answers), the
    // sound switch beside the volume slider (for this run only) and the volume.
    ASSERT_FALSE(showPage(at, 4).empty());
    const std::vector<unsigned long> switchOff = pageArea(at, kRestorePageSwitch);
    clickAt(at.left + kRestorePageSwitch.left + 8, at.top + kRestorePageSwitch.top + 8);
    pointerTo(at.left + kRestX, at.top + kRestY);
    EXPECT_FALSE(settledPageWhen(at, [&] { return pageArea(at, kRestorePageSwitch) != switchOff; }).empty())
        << "the settings switch did not turn";
    const std::vector<unsigned long> switchOn = pageArea(at, kRestorePageSwitch);
    shot("17_settings_switch");
    const std::vector<unsigned long> unskinned = pageArea(at, {0, 0, at.width(), at.height()});
    {
        ::Window menu = 0;
        const std::vector<::Window> before = topLevels();
        clickAt(at.left + kSkinButtonX, at.top + kSkinButtonY);
        ASSERT_TRUE(menu = waitForNewWindow(before)) << "no skin menu";
        shot("18_skin_menu");
        chooseMenuItem(menu, kCustomSkinItem, kSkinMenuItems);
    }
    EXPECT_TRUE(sxtest::waitFor([&] { return pageArea(at, {0, 0, at.width(), at.height()}) != unskinned; }, 5000))
        << "the skin colour did not change";
    pointerTo(at.left + kRestX, at.top + kRestY);
    pause(500);
    shot("19_skin_colour");
    ASSERT_FALSE(boardPage(at).empty());
    const std::vector<unsigned long> soundSwitchBefore = pageArea(at, kSoundSwitch);
    clickAt(at.left + kSoundSwitchX, at.top + kSoundSwitchY);
    ASSERT_FALSE(boardPage(at).empty());
    EXPECT_FALSE(settledPageWhen(at, [&] { return pageArea(at, kSoundSwitch) != soundSwitchBefore; }).empty())
        << "the sound switch did not change";
    const std::vector<unsigned long> captionBefore = pageArea(at, kVolumeCaption);
    clickAt(at.left + kVolumeTrackX, at.top + kVolumeTrackY);
    ASSERT_FALSE(boardPage(at).empty());
    EXPECT_FALSE(settledPageWhen(at, [&] { return pageArea(at, kVolumeCaption) != captionBefore; }).empty())
        << "the volume did not change";
    const std::vector<unsigned long> captionLeft = pageArea(at, kVolumeCaption);
    const std::vector<unsigned long> sliderLeft = pageArea(at, kVolumeSlider);
    const std::vector<unsigned long> boardLeft = pageArea(at, kLaterRows);
    shot("20_volume");

    // 7. Back on the home page (the page the next start restores), the tray icon's menu:
    // its last item ends the program with code 0.
    ASSERT_FALSE(showPage(at, 1).empty());
    ::Window tray = 0;
    ASSERT_TRUE(sxtest::waitFor([&] { return viewable(tray = x11test::windowTitled(dpy_, "Sonivex")); }, 5000));
    const Box icon = onScreen(tray);
    {
        const std::vector<::Window> before = topLevels();
        clickAt((icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2, 3);
        const ::Window menu = waitForNewWindow(before);
        ASSERT_TRUE(menu) << "no tray menu";
        pause(300);
        shot("21_tray_menu");
        const Box items = onScreen(menu);
        // The menu takes an item as hot once the pointer rests on it.
        pointerTo((items.left + items.right) / 2, items.bottom - 30);
        pause(200);
        pointerTo((items.left + items.right) / 2, items.bottom - 18);
        pause(600);
        shot("22_exit_item");
        button(true);
        pause(40);
        button(false);
    }
    const int status = waitForExit(15000);
    ASSERT_NE(status, -1) << "the tray menu's exit item did not end the program";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string board = boardFile();
    EXPECT_NE(board.find(dropped.string()), std::string::npos) << "the dropped sound was not kept";
    EXPECT_NE(categoryBlock(board, kNewCategory).find(std::string(kNewName) + "←→"), std::string::npos)
        << "the renamed sound is not in its new category";
    EXPECT_NE(board.find("【快捷键"), std::string::npos) << "the hotkey was not kept";
    EXPECT_NE(board.find(collected), std::string::npos) << "the downloaded sound is not on the board";
    const std::string settings = settingsFile();
    EXPECT_NE(settings.find("shihoubaocun=shi"), std::string::npos) << "the settings switch was not kept";
    EXPECT_NE(settings.find("[ysz]\r\nzhi=" + std::to_string(kStoredSkin)), std::string::npos)
        << "the skin colour was not kept";

    // 8. Started again: the board, the volume, the switch and the skin as they were left,
    // and the hotkey still plays its sound.
    startProgram("pulseaudio");
    page_ = 1;
    const ::Window again = waitForMainWindow();
    ASSERT_TRUE(again) << "the main window did not show again";
    const Box there = onScreen(again);
    ASSERT_FALSE(settledPage(there).empty());
    shot("23_again");
    ASSERT_FALSE(boardPage(there).empty());
    EXPECT_TRUE(pageArea(there, kLaterRows) == boardLeft) << "the board came back different";
    EXPECT_TRUE(pageArea(there, kVolumeCaption) == captionLeft) << "the volume came back different";
    EXPECT_TRUE(pageArea(there, kVolumeSlider) == sliderLeft) << "the volume came back different";
    shot("24_board_again");
    ASSERT_FALSE(showPage(there, 4).empty());
    shot("25_settings_again");
    EXPECT_TRUE(pageArea(there, kRestorePageSwitch) == switchOn) << "the settings switch came back off";
    ASSERT_FALSE(boardPage(there).empty());
    EXPECT_TRUE(hotkeyHeard("26_hotkey_again")) << "the hotkey did not play after the restart";
    pointerTo(there.left + kRestX, there.top + kRestY);
    ASSERT_FALSE(settledPage(there).empty());
    shot("27_board_after_hotkey");
    EXPECT_TRUE(pageArea(there, kLaterRows) == boardLeft) << "the board after the hotkey is not as before";
    ASSERT_FALSE(boardPage(there).empty());
    clickAt(there.left + kUnfoldX, there.top + kUnfoldY);
    pause(600);
    clickAt(there.left + kFirstCategoryX, there.top + kFirstCategoryY + kCategoryPitch);
    pointerTo(there.left + kRestX, there.top + kRestY);
    ASSERT_FALSE(settledPage(there).empty());
    shot("28_new_category_again");
}

}  // namespace
}  // namespace sonivex
