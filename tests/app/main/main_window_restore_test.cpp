// The start-up restore on the whole main window: each row the files the previous run left
// in the run directory (settings, categories, last results), and the state the window
// starts in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "app/globals/AppGlobals.h"
#include "app/skin/PopupMenus.h"
#include "app/board/LocalPage.h"
#include "app/settings/StartupConfig.h"
#include "app/windows/ExitSave.h"
#include "app/main/MainWindowState.h"
#include "app/support/MainWindowScene.h"
#include "app/board/BackgroundSave.h"
#include "app/board/Volume.h"
#include "base/FileUtils.h"
#include "base/TextUtils.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/files.h"
#include "platform/win/win.h"

namespace sonivex {
namespace {

using testing::MainWindowScene;
using Texts = std::vector<std::string>;

// Starts the main window on run directories in a known condition and checks what it restores, and
// what it writes there. In the table-driven part, prepare() writes a row's files, the scene starts
// the window on them, and the row's own check function then inspects the result. Two further
// fixtures cover a start with no files placed beforehand and a start on files full of noise. The
// class is declared ahead of its definition because RestoreCase holds a function pointer that
// takes it, while the class itself needs RestoreCase as its parameter type.
class MainWindowRestore;

struct RestoreCase {
    const char* name;
    std::string settings;                      // the whole settings file; empty: none
    // Keys are file names relative to the run directory, values the exact bytes to write.
    std::map<std::string, std::string> lists;  // other files of the run directory
    // A plain function pointer, so the lambdas in the table cannot capture anything and must reach
    // the window through their argument or the globals.
    void (*check)(MainWindowRestore&);
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RestoreCase. Failures then print the row's name instead of the raw bytes of the struct.
void PrintTo(const RestoreCase& c, std::ostream* os) { *os << c.name; }

class MainWindowRestore : public MainWindowScene, public ::testing::WithParamInterface<RestoreCase> {
protected:
    void prepare() override {
        // An empty text leaves the file out altogether instead of writing an empty one, which is
        // how the first row gets a start without settings.
        if (!GetParam().settings.empty()) {
            ASSERT_TRUE(platform::writeWholeFile(settingsPath(), GetParam().settings));
        }
        for (const auto& [name, bytes] : GetParam().lists) {
            ASSERT_TRUE(platform::writeWholeFile(runDirectory() + "/" + name, bytes));
        }
    }

public:
    // The check functions are not members of the fixture, so what they need from the scene is made
    // public from here on.
    platform::Hwnd shownForm() const { return form(); }
    std::string settingsBytes() const { return platform::readWholeFile(settingsPath()).value_or("<none>"); }
    static Texts comboItems(const ComboBoxElement& combo) {
        Texts items;
        // Combo items count from 1, so the loop includes itemCount() itself. List rows below work
        // the same way.
        for (int n = 1; n <= combo.itemCount(); ++n) items.push_back(combo.itemText(n));
        return items;
    }
    static Texts rows(const ListViewElement& list, int column = 1) {
        Texts texts;
        for (int row = 1; row <= list.getItemCount(); ++row) texts.push_back(list.getCellText(row, column));
        return texts;
    }
    static AppGlobals& g() { return globals(); }
};

// A later start (the built-in sounds are installed) that restores its page.
const std::string kLaterStart = "[shifou]\r\nshouci=2016\r\n[dangqian]\r\nshihoubaocun=shi\r\n";
// Two categories, each a block from "{" with its caption to "}", with one "name←→path" line per
// sound: the first holds a and b, the second a single sound whose name carries a shortcut mark.
const std::string kBoard =
    "{默认音效(2)\r\na←→/s/a.mp3\r\nb←→/s/b.mp3\r\n}\r\n{游戏-[1]\r\n枪声【快捷键F3】←→/g/枪声.mp3\r\n}\r\n";
// One result per line: number, title and address, each followed by the separator. The title lands
// in column 2 of the results list.
const std::string kResults = "1←→掌声←→http://example.org/1.mp3←→\r\n2←→笑声←→http://example.org/2.mp3←→\r\n";

void expectPage(int page) { EXPECT_EQ(globals().pageTabs[0].currentPage(), page); }

// Most rows append their own sections to kLaterStart. Its shouci=2016 also switches on the test's
// check that the settings file stays unchanged, so a row without that key is not held to it.
const RestoreCase kCases[] = {
    {"no settings file", "", {}, [](MainWindowRestore& t) {
         expectPage(1);
         EXPECT_EQ(t.g().values.currentCategory, 1) << "the board shows the default category";
         // The shipped sounds are not counted by hand here: the board must show as many rows as
         // its category holds.
         EXPECT_EQ(t.g().soundLists[0].getItemCount(), t.g().soundGroupList.getItemCount(1));
         EXPECT_EQ(t.g().mainCombos[1].itemCount(), 0);
         EXPECT_EQ(t.g().mainCombos[1].currentIndex(), -1) << "no current item";
         EXPECT_EQ(t.g().mainLabels[4].caption(), "状态提示:准备就绪,可以输入关键词搜索") << "no search yet";
         EXPECT_EQ(t.g().volumeSlider.position(), 80);
         EXPECT_EQ(t.g().mainLabels[3].caption(), "音量%80");
         EXPECT_EQ(popupMenu(MENU_SKIN).itemChecked(1), 1);
         EXPECT_EQ(popupMenu(MENU_SKIN).itemChecked(2), 0);
         EXPECT_EQ(t.g().soundLists[2].width(), 0) << "the category list stays folded";
         EXPECT_TRUE(t.g().navButtons[0].checked());
     }},
    {"pager of three pages on page two", kLaterStart + "[zszs]\r\nzhi=3\r\n[zsm]\r\nzhi=2\r\n", {},
     [](MainWindowRestore& t) {
         EXPECT_EQ(t.comboItems(t.g().mainCombos[1]), (Texts{"1", "2", "3"}));
         // The index counts from 1, so stored page 2 of the three gives 2.
         EXPECT_EQ(t.g().mainCombos[1].currentIndex(), 2);
     }},
    {"current page outside the pager", kLaterStart + "[zszs]\r\nzhi=2\r\n[zsm]\r\nzhi=7\r\n", {},
     [](MainWindowRestore& t) {
         EXPECT_EQ(t.g().mainCombos[1].itemCount(), 2);
         EXPECT_EQ(t.g().mainCombos[1].currentIndex(), -1) << "no current item";
     }},
    {"wild page count is capped", kLaterStart + "[zszs]\r\nzhi=999999999\r\n", {},
     [](MainWindowRestore& t) { EXPECT_EQ(t.g().mainCombos[1].itemCount(), 1000); }},
    {"status line and volume", kLaterStart + "[sous]\r\njieguo=找到 12 个音效\r\n[yinliang]\r\ndaxiao=55\r\n", {},
     [](MainWindowRestore& t) {
         EXPECT_EQ(t.g().mainLabels[4].caption(), "找到 12 个音效");
         EXPECT_EQ(t.g().volumeSlider.position(), 55);
         EXPECT_EQ(t.g().mainLabels[3].caption(), "音量%55");
     }},
    {"volume below the slider's range", kLaterStart + "[yinliang]\r\ndaxiao=0\r\n", {},
     [](MainWindowRestore& t) {
         // The stored 0 is raised to the slider's minimum, and the label must name the raised
         // value, not the stored one.
         EXPECT_EQ(t.g().volumeSlider.position(), kMinVolume);
         EXPECT_EQ(t.g().mainLabels[3].caption(), volumeCaption(kMinVolume));
     }},
    {"custom skin checked", kLaterStart + "[piflx]\r\nzhi=2\r\n", {}, [](MainWindowRestore&) {
         // The two skin items exclude each other: choosing the second must also clear the first,
         // which the row without settings finds checked.
         EXPECT_EQ(popupMenu(MENU_SKIN).itemChecked(1), 0);
         EXPECT_EQ(popupMenu(MENU_SKIN).itemChecked(2), 1);
     }},
    {"mini window word in capitals is off", kLaterStart + "[chuangkou]\r\njiyi=YES\r\n", {},
     [](MainWindowRestore& t) { EXPECT_TRUE(platform::IsWindowVisible(t.shownForm())); }},
    {"category list opened", kLaterStart + "[fenlei]\r\nzhankai=yes\r\n", {}, [](MainWindowRestore& t) {
         EXPECT_EQ(t.g().soundLists[2].width(), 125);
         EXPECT_EQ(t.g().soundLists[0].left(), 125);
         // The opened category list takes its 125 pixels from the board, which moves right and
         // narrows to 445, so its right edge stays at 570.
         EXPECT_EQ(t.g().soundLists[0].width(), 570 - 125);
     }},
    {"saved online page", kLaterStart + "[daohan]\r\nweizhi=3\r\n", {}, [](MainWindowRestore& t) {
         // The stored number names a navigation button, not a page: 3 happens to give page 3, but
         // 4 and 5 in the rows below both lead to page 5. Button n sits at index n - 1.
         expectPage(3);
         EXPECT_TRUE(t.g().navButtons[2].checked());
         EXPECT_FALSE(t.g().navButtons[0].checked());
     }},
    {"saved local page", kLaterStart + "[daohan]\r\nweizhi=2\r\n", {}, [](MainWindowRestore&) { expectPage(2); }},
    {"saved settings part", kLaterStart + "[daohan]\r\nweizhi=4\r\n", {}, [](MainWindowRestore&) { expectPage(5); }},
    {"saved about part", kLaterStart + "[daohan]\r\nweizhi=5\r\n", {}, [](MainWindowRestore&) { expectPage(5); }},
    {"page outside 1 to 5 stays as built", kLaterStart + "[daohan]\r\nweizhi=9\r\n", {},
     [](MainWindowRestore&) { expectPage(1); }},
    {"saved page without its switch",
     "[shifou]\r\nshouci=2016\r\n[dangqian]\r\nshihoubaocun=fou\r\n[daohan]\r\nweizhi=3\r\n", {},
     [](MainWindowRestore&) { expectPage(1); }},
    {"lists of the last run", kLaterStart + "[yinxia0]\r\nfenlei=2\r\n",
     {{"datlieb1.dll", kBoard}, {"datlieb2.dll", kResults}}, [](MainWindowRestore& t) {
         EXPECT_EQ(t.g().values.currentCategory, 2);
         EXPECT_EQ(t.rows(t.g().soundLists[2]), (Texts{"默认音效(2)", "游戏-[1]"}));
         // The stored 2 must reach three places: the current category, the selected row of the
         // category list, and the board, which then holds that category's single sound.
         EXPECT_EQ(t.g().soundLists[2].getSelectedIndex(), 2);
         EXPECT_EQ(t.g().soundLists[0].getItemCount(), 1);
         EXPECT_EQ(t.g().soundLists[0].getItemData(1), "枪声【快捷键F3】");
         EXPECT_EQ(t.rows(t.g().soundLists[1], 2), (Texts{"掌声", "笑声"}));
     }},
    // A stored category that names none (the last run had none chosen, or fewer categories
    // now) shows the default category, and the board's commands act on it.
    {"stored category zero", kLaterStart + "[yinxia0]\r\nfenlei=0\r\n", {{"datlieb1.dll", kBoard}},
     [](MainWindowRestore& t) {
         EXPECT_EQ(t.g().values.currentCategory, 1);
         EXPECT_EQ(t.rows(t.g().soundLists[0]), (Texts{"a", "b"}));
     }},
    {"stored category beyond the list", kLaterStart + "[yinxia0]\r\nfenlei=9\r\n", {{"datlieb1.dll", kBoard}},
     [](MainWindowRestore& t) {
         // The board file has two categories, so 9 falls back to the first one, as 0 does in the
         // row above.
         EXPECT_EQ(t.g().values.currentCategory, 1);
         EXPECT_EQ(t.rows(t.g().soundLists[0]), (Texts{"a", "b"}));
     }},
};

TEST_P(MainWindowRestore, StartsInTheSavedState) {
    EXPECT_TRUE(platform::IsWindowVisible(form()));
    GetParam().check(*this);
    // A later start writes nothing while it restores.
    if (GetParam().settings.find("shouci=2016") != std::string::npos) {
        // The comparison is byte for byte, so a key rewritten with the same value but in another
        // place or with other line ends fails too.
        EXPECT_EQ(settingsBytes(), GetParam().settings);
    }
}

// GoogleTest accepts letters, digits and underscores in a test name, so every other character of
// the row's name becomes "_". Names must stay distinct after that: "saved online page" turns into
// saved_online_page.
INSTANTIATE_TEST_SUITE_P(Rows, MainWindowRestore, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name;
    // The cast matters because isalnum is undefined for negative char values.
    for (const char c : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

}  // namespace
}  // namespace sonivex

namespace sonivex {
namespace {

// Without a prepare() of its own it places no settings file, so the window takes the path of a
// first start.
class MainWindowFirstRun : public MainWindowScene {};

TEST_F(MainWindowFirstRun, InstallsTheShippedSoundsAndWritesOnlyTheFirstRunKeys) {
    AppGlobals& g = globals();
    std::vector<std::string> listed;
    listFiles(runDirectory() + "/mp3cf/", "*.mp3", listed, true);
    // With an empty list the loop below would compare nothing and pass.
    ASSERT_FALSE(listed.empty()) << "the start copies the shipped sounds into the run directory";
    // Their shipped order: by name, in character order (UTF-8's byte order), whatever order
    // the folder lists them in.
    std::sort(listed.begin(), listed.end(),
              [](const std::string& a, const std::string& b) { return platform::gbkToUtf8(a) < platform::gbkToUtf8(b); });

    // The counts must agree first, since the loop dereferences item(row) for every listed file.
    ASSERT_EQ(g.soundLists[0].getItemCount(), static_cast<int>(listed.size()));
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        // A row keeps the full path in its tip and the bare file name in its item data. Rows count
        // from 1, the vector from 0.
        EXPECT_EQ(g.soundLists[0].item(row)->tip, listed[i]) << "shipped order, a Linux path";
        EXPECT_EQ(g.soundLists[0].getItemData(row), fileNameFromPath(listed[i]));
    }
    EXPECT_EQ(g.soundGroupList.getGroupCount(), 1);
    EXPECT_EQ(g.soundGroupList.groupCaption(1), "默认音效(" + std::to_string(listed.size()) + ")");
    EXPECT_EQ(g.soundLists[2].getItemCount(), 1);

    // The whole file is built as one text, so an extra key, a missing one or another order fails.
    // Slot 1 reads "1=", the run directory, "/mp3cf/" and the first preset's name.
    std::string expected = "[shifou]\r\nshouci=2016\r\n[minilujian]\r\n";
    const char* presets[] = {"导师按键.mp3", "动感循环.mp3", "多人大笑.mp3", "非诚勿扰.mp3", "搞笑铃声.mp3", "欢呼掌声.mp3"};
    for (int slot = 1; slot <= 6; ++slot)
        expected += std::to_string(slot) + "=" + runDirectory() + "/mp3cf/" + presets[slot - 1] + "\r\n";
    EXPECT_EQ(platform::readWholeFile(settingsPath()), expected);
}

TEST_F(MainWindowFirstRun, ExitSavesTheListsTheNextStartReads) {
    AppGlobals& g = globals();
    // Sets a known category so that the value read back at the end of the test is certain.
    g.values.currentCategory = 1;
    saveBeforeExit();
    const auto board = platform::readWholeFile(runDirectory() + "/datlieb1.dll");
    ASSERT_TRUE(board);
    // rfind with position 0 looks at the start of the text alone, so this tests that the file
    // begins with the default category.
    EXPECT_EQ(board->rfind("{默认音效(", 0), 0u);
    EXPECT_NE(board->find("←→" + runDirectory() + "/mp3cf/"), std::string::npos) << "paths written with \"/\"";
    // Reading gives an optional, so a file that was never written would not equal the empty text.
    EXPECT_EQ(platform::readWholeFile(runDirectory() + "/datlieb2.dll"), "") << "no results yet: an empty file";
    EXPECT_EQ(appSettings().read(settings::kCurrentCategory), "1");
}

}  // namespace
}  // namespace sonivex

namespace sonivex {
namespace {

// Files that no run of the program wrote: binary noise around valid entries, 50 MB of it.
class MainWindowDamagedFiles : public MainWindowScene {
protected:
    static std::string noise(std::size_t size) {
        std::string bytes(size, '\0');
        // The fixed seed gives the same bytes on every run, so a failure can be repeated. The
        // unsigned arithmetic wraps around by definition.
        std::uint32_t state = 12345;
        for (auto& b : bytes) {
            state = state * 1103515245u + 12345u;
            // The top byte is taken because the low bits of such a generator repeat after a short
            // cycle.
            b = static_cast<char>(state >> 24);
        }
        // Brackets, braces and line ends are replaced by x, so the noise cannot form a category, a
        // section or a line of its own. What counts as valid is then exactly what prepare() adds.
        for (auto& b : bytes)
            if (b == '{' || b == '}' || b == '[' || b == '\r' || b == '\n') b = 'x';
        return bytes;
    }
    void prepare() override {
        // About 52 million bytes of noise run straight into the opening brace, so the valid
        // category does not start on a fresh line. More noise follows its end.
        board = noise(50u << 20) + "{有效\r\n鼓掌←→/s/a.mp3\r\n}\r\n" + noise(1 << 10);
        ASSERT_TRUE(platform::writeWholeFile(runDirectory() + "/datlieb1.dll", board));
        ASSERT_TRUE(platform::writeWholeFile(runDirectory() + "/datlieb2.dll", noise(1 << 20) + "\r\n1←→t←→u←→\r\n"));
        ASSERT_TRUE(platform::writeWholeFile(
            settingsPath(), noise(1 << 20) + "\r\n[shifou]\r\nshouci=2016\r\n[yinliang]\r\ndaxiao=55\r\n[yinxia0]\r\nfenlei=1\r\n"));
    }
    // Kept for the test, which compares the backup with the bytes written here.
    std::string board;
};

TEST_F(MainWindowDamagedFiles, StartWithWhatIsValidAndKeepTheRestAside) {
    AppGlobals& g = globals();
    EXPECT_TRUE(platform::IsWindowVisible(form()));
    // The stored 55 differs from the 80 of a start without settings, so it proves the value was
    // found behind the noise.
    EXPECT_EQ(g.volumeSlider.position(), 55);
    ASSERT_EQ(g.soundGroupList.getGroupCount(), 1);
    EXPECT_EQ(g.soundGroupList.getText(1, 1), "鼓掌");
    EXPECT_EQ(g.soundLists[0].getItemCount(), 1);
    // The valid entry is the last line of its file, so the last row is read. How many rows the
    // noise produces is left open.
    EXPECT_EQ(g.soundLists[1].getCellText(g.soundLists[1].getItemCount(), 2), "t");
    // Compared with == inside EXPECT_TRUE, because EXPECT_EQ would print both 50 MB texts on a
    // mismatch.
    EXPECT_TRUE(platform::readWholeFile(runDirectory() + "/datlieb1.dll.bak") == board) << "the damaged file is kept";

    // The next save keeps every valid entry.
    ASSERT_TRUE(saveCategories());
    // The noise is gone and the sound line is unchanged, but the caption 有效 is expected back as
    // 默认音效 with the count of one sound.
    EXPECT_EQ(platform::readWholeFile(runDirectory() + "/datlieb1.dll"), "{默认音效(1)\r\n鼓掌←→/s/a.mp3\r\n}\r\n");
}

}  // namespace
}  // namespace sonivex
