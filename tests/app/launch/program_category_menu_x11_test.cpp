// The category menu of the built program as a user meets it, on a private X server, under
// each window manager of the common desktops and i3: a board of three categories that shows
// the third's sounds. A right click on the second row marks that row, the one "本分类"
// means, as the only marked row while the menu shows and while "删除分类" asks; the menu
// closed by Esc or by a click on the board, or the question answered "否", gives the mark
// back to the category whose sounds the board shows; answered "是", the second category is
// gone from the category file and the board still shows the third one's sounds, marked.
// The same row stays marked while the "移动全部" submenu shows and while the input box of
// "重命名" or "新建分类" is up; the command acts on that row's category, and once it has
// run, or the box was closed, the shown category is the marked one again. With another
// program's window used before the board and under it, an input box answered leaves the
// board active and over that window. Screenshots go to artifacts/
// (program_category_menu_<manager>_<step>.png).
#include "program_desktop.h"

#include <X11/keysym.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/core/SoundBoardFile.h"
#include "platform/kernel/codepage.h"

namespace sonivex {
namespace {

using namespace launchtest;

// The tab that unfolds the category list, inside the main window; the unfolded list's left
// edge, the top of its first row and the rows' height.
constexpr int kUnfoldX = 76, kUnfoldY = 253;
constexpr int kListLeft = 68, kFirstRowTop = 60, kRowHeight = 45;
// Where a row's colour is read: left of where a right click at kClickX opens the menu, and
// clear of the row's icon, title and grid line.
constexpr int kSampleX = kListLeft + 92, kSampleBelowRowTop = 6;
constexpr int kClickX = kListLeft + 112;
// The category menu's items (1-based) and their height.
constexpr int kCategoryMenuItems = 4, kDeleteCategoryItem = 1, kNewCategoryItem = 2, kMoveAllItem = 3,
              kRenameItem = 4, kItemHeight = 30;
// A point of the board's empty space, right of the list and below the tiles.
constexpr int kBoardEmptyX = 500, kBoardEmptyY = 400;
// The board right of the unfolded list, which shows the sounds of the category on show.
constexpr Box kBoardPart{200, kPageTop, kPageRight, kPageBottom};
// The question's title, and its buttons: "否" at the right, "是" a button's width and gap left of it.
const std::string kBoxTitle = reinterpret_cast<const char*>(u8"提示");
constexpr int kNoFromRight = 50, kNoFromBottom = 18, kYesLeftOfNo = 82;
// The input box's title, and its text field, "确定" and close button ("取消") inside it.
const std::string kInputBoxTitle = reinterpret_cast<const char*>(u8"Sonivex输入框");
constexpr int kInputFieldX = 200, kInputFieldY = 89, kInputOkX = 290, kInputOkY = 140, kInputCloseX = 341,
              kInputCloseY = 20;
constexpr int kLocalPage = 2;

// The categories as the category file has them: the default one, A (row 2) and B (row 3),
// B on show.
const std::string kDefaultTitle = platform::utf8ToGbk(reinterpret_cast<const char*>(u8"默认音效(0)"));
const std::string kTitleA = platform::utf8ToGbk(reinterpret_cast<const char*>(u8"甲组(2)"));
const std::string kTitleB = platform::utf8ToGbk(reinterpret_cast<const char*>(u8"乙组(1)"));
constexpr int kRowA = 2, kRowB = 3;
const auto gbk = [](const char8_t* text) { return platform::utf8ToGbk(reinterpret_cast<const char*>(text)); };

class ProgramCategoryMenu : public UnderWindowManager<ProgramDesktop> {
protected:
    void shot(const std::string& step) {
        sxtest::saveScreenshot(dpy_, std::string("program_category_menu_") + GetParam().name + "_" + step);
    }

    fs::path boardPath() const { return dataFolder() / "datlieb1.dll"; }
    std::vector<std::string> fileTitles() const {
        std::vector<std::string> titles;
        for (const CategoryRecord& category : readSoundBoardFile(boardPath().string()).categories)
            titles.push_back(category.title);
        return titles;
    }
    // The category file's categories, as a failure's report shows them.
    std::string fileText() const {
        std::string out = "the category file:";
        for (const CategoryRecord& category : readSoundBoardFile(boardPath().string()).categories) {
            out += " " + platform::gbkToUtf8(category.title) + " {";
            for (const SoundRecord& sound : category.sounds) out += " " + sound.text;
            out += " }";
        }
        return out;
    }
    std::string settingsText() const {
        std::ostringstream text;
        text << std::ifstream(dataFolder() / "qvdat.dll").rdbuf();
        return text.str();
    }

    // A board of a program that ran before: A with two sounds, B with one, B on show.
    void boardWithTwoCategories() {
        const fs::path a1 = shippedSoundAs("a1.mp3"), a2 = shippedSoundAs("a2.mp3"), b1 = shippedSoundAs("b1.mp3");
        ASSERT_FALSE(a1.empty()) << "no shipped sound";
        std::ofstream(dataFolder() / "qvdat.dll") << "[shifou]\r\nshouci=2016\r\n[yinxia0]\r\nfenlei=3\r\n";
        ASSERT_TRUE(writeSoundBoardFile(boardPath().string(), {{kDefaultTitle, {}},
                                                               {kTitleA, {{"a1", a1.string()}, {"a2", a2.string()}}},
                                                               {kTitleB, {{"b1", b1.string()}}}}));
    }

    unsigned long rowColour(int row) {
        return x11test::pixelAt(dpy_, at_.left + kSampleX, at_.top + kFirstRowTop + (row - 1) * kRowHeight + kSampleBelowRowTop);
    }
    static int distance(unsigned long a, unsigned long b) {
        int sum = 0;
        for (int shift : {0, 8, 16}) sum += std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF));
        return sum;
    }
    // The rows of the first `rows` that the screen shows marked: nearer the marked colour
    // than the plain one.
    std::vector<int> markedRows(int rows) {
        std::vector<int> marked;
        for (int row = 1; row <= rows; ++row)
            if (const unsigned long colour = rowColour(row); distance(colour, markedColour_) < distance(colour, plainColour_))
                marked.push_back(row);
        return marked;
    }
    // Whether the screen comes to show exactly `rows` marked, of the first `count`.
    bool shownMarked(const std::vector<int>& rows, int count) {
        return sxtest::waitFor([&] { return markedRows(count) == rows; }, 10000);
    }
    // The screen's pixels in a box of root coordinates.
    std::vector<unsigned long> screenArea(const Box& part) { return pageArea({}, part); }
    // Whether the program comes to draw its answer to `act` in `part` of the screen: it has
    // taken an input that came after its box or submenu showed, so what the showing set off
    // (a mark given back at once) has run and shows by then.
    bool drawnAnswer(const Box& part, const std::function<void()>& act) {
        const std::vector<unsigned long> before = screenArea(part);
        act();
        return sxtest::waitFor([&] { return screenArea(part) != before; }, 10000);
    }
    std::string marking(int count) {
        std::string out = "marked rows:";
        for (int row : markedRows(count)) out += " " + std::to_string(row);
        return out + "; " + desktopState();
    }
    // The pointer on the board's empty space, where it marks no row of the list.
    void pointerAway() { pointerTo(at_.left + kBoardEmptyX, at_.top + kBoardEmptyY); }

    // The category menu on A's row; 0 when none came.
    ::Window menuOnA() {
        return rightClickMenu(main_, at_.left + kClickX, at_.top + kFirstRowTop + (kRowA - 1) * kRowHeight + kRowHeight / 2,
                              kCategoryMenuItems * kItemHeight);
    }
    // A point of item `item` of a menu of `count` items, right of the list.
    std::pair<int, int> itemPoint(::Window menu, int item, int count = kCategoryMenuItems) {
        const Box place = onScreen(menu);
        return {place.right - 20, place.top + (place.height() - count * kItemHeight) / 2 + (item - 1) * kItemHeight +
                                      kItemHeight / 2};
    }
    // The item chosen as a hand chooses it (the pointer on it first), and the window titled
    // `title` that it opens, once it shows; 0 when none came or the item stayed covered.
    ::Window choose(::Window menu, int item, const std::string& title, int count = kCategoryMenuItems) {
        const auto [x, y] = itemPoint(menu, item, count);
        pointerTo(x, y - 4);
        pause(300);
        if (!clickOn(menu, x, y)) return 0;
        ::Window box = 0;
        sxtest::waitFor([&] { return viewable(box = x11test::windowTitled(dpy_, title)); }, 10000);
        return viewable(box) ? box : 0;
    }
    // "删除分类" chosen in the menu, and its question once it shows.
    ::Window chooseDelete(::Window menu) { return choose(menu, kDeleteCategoryItem, kBoxTitle); }

    // The program started on the board of boardWithTwoCategories, its category list
    // unfolded, B marked; the colours of a marked and a plain row taken, and the board's
    // look, B's sounds, in boardOfB_.
    void startUnfolded() {
        ASSERT_NO_FATAL_FAILURE(boardWithTwoCategories());
        ASSERT_NO_FATAL_FAILURE(startOnPage(kLocalPage, main_, at_));
        const std::vector<unsigned long> folded = settledPage(at_);
        clickAt(at_.left + kUnfoldX, at_.top + kUnfoldY);
        pointerAway();
        ASSERT_FALSE(settledPageAfter(at_, folded).empty()) << "the category list never settled";
        shot("unfolded");
        // B's row as the list marks the category on show; the default category's row plain.
        markedColour_ = rowColour(kRowB);
        plainColour_ = rowColour(1);
        ASSERT_GT(distance(markedColour_, plainColour_), 12) << "the category on show is not marked; " << desktopState();
        ASSERT_EQ(markedRows(3), std::vector<int>{kRowB});
        boardOfB_ = pageArea(at_, kBoardPart);
    }

    // A is the only marked row while 删除分类 asks, once the question's button at a point
    // has shown the pointer on it.
    void expectAMarkedWhileAsked(int x, int y) {
        ASSERT_TRUE(drawnAnswer({x - 20, y - 8, x + 20, y + 8}, [&] { pointerTo(x, y); }))
            << "the question's button did not show the pointer on it; " << desktopState();
        EXPECT_EQ(markedRows(3), std::vector<int>{kRowA}) << "A is not the marked row while 删除分类 asks; " << marking(3);
    }

    ::Window main_ = 0;
    Box at_;
    std::vector<unsigned long> boardOfB_;
    unsigned long markedColour_ = 0, plainColour_ = 0;
};

TEST_P(ProgramCategoryMenu, TheRightClickedRowIsMarkedUntilTheMenuIsDone) {
    ASSERT_NO_FATAL_FAILURE(startUnfolded());

    // The menu closed with nothing chosen, or the question answered "否".
    const struct {
        const char* name;
        std::function<void(::Window menu)> end;
    } endings[] = {
        {"esc", [&](::Window) { pressKey(XK_Escape); }},
        {"board_click", [&](::Window) { clickAt(at_.left + kBoardEmptyX, at_.top + kBoardEmptyY); }},
        {"answered_no", [&](::Window menu) {
             const ::Window box = chooseDelete(menu);
             ASSERT_TRUE(box) << "删除分类 asked nothing; " << desktopState();
             const Box place = placed(box);
             ASSERT_NO_FATAL_FAILURE(expectAMarkedWhileAsked(place.right - kNoFromRight, place.bottom - kNoFromBottom));
             shot("asked_no");
             ASSERT_TRUE(clickOn(box, place.right - kNoFromRight, place.bottom - kNoFromBottom)) << "否 is covered; " << desktopState();
             EXPECT_TRUE(sxtest::waitFor([&] { return !viewable(box); }, 10000)) << "否 left the question open";
         }},
    };
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.name);
        const ::Window menu = menuOnA();
        ASSERT_TRUE(menu) << "no category menu; " << desktopState();
        EXPECT_TRUE(shownMarked({kRowA}, 3)) << "A is not the only marked row while its menu shows; " << marking(3);
        shot(std::string("menu_") + ending.name);
        ASSERT_NO_FATAL_FAILURE(ending.end(menu));
        EXPECT_TRUE(sxtest::waitFor([&] { return !viewable(menu); }, 10000)) << "the menu stayed";
        pointerAway();
        EXPECT_TRUE(shownMarked({kRowB}, 3)) << "the mark did not go back to B, on show; " << marking(3);
        shot(std::string("after_") + ending.name);
        EXPECT_EQ(pageArea(at_, kBoardPart), boardOfB_) << "the board no longer shows B's sounds";
    }

    // "是": A goes from the list and from its file; B, on show, is the marked row.
    const ::Window menu = menuOnA();
    ASSERT_TRUE(menu) << "no category menu; " << desktopState();
    EXPECT_TRUE(shownMarked({kRowA}, 3)) << "A is not the only marked row while its menu shows; " << marking(3);
    const ::Window box = chooseDelete(menu);
    ASSERT_TRUE(box) << "删除分类 asked nothing; " << desktopState();
    const Box place = placed(box);
    const int yesX = place.right - kNoFromRight - kYesLeftOfNo, yesY = place.bottom - kNoFromBottom;
    ASSERT_NO_FATAL_FAILURE(expectAMarkedWhileAsked(yesX, yesY));
    shot("asked_yes");
    ASSERT_TRUE(clickOn(box, yesX, yesY)) << "是 is covered";
    EXPECT_TRUE(sxtest::waitFor([&] { return !viewable(box); }, 10000)) << "是 left the question open";
    // The default category's title is the program's own once written ("(空)" for none).
    const auto onlyAGone = [&] {
        const std::vector<std::string> titles = fileTitles();
        return titles.size() == 2 && titles.back() == kTitleB;
    };
    EXPECT_TRUE(sxtest::waitFor(onlyAGone, 20000)) << "A is still in the category file, or B is not";
    pointerAway();
    EXPECT_TRUE(shownMarked({kRowB - 1}, 3)) << "B, moved up a row, is not the only marked row; " << marking(3);
    shot("deleted");
    EXPECT_EQ(pageArea(at_, kBoardPart), boardOfB_) << "the board no longer shows B's sounds";
    EXPECT_TRUE(sxtest::waitFor([&] { return settingsText().find("fenlei=2") != std::string::npos; }, 20000))
        << "B, moved up a row, is not the category on show: " << settingsText();
}

// The commands that ask in an input box, and "移动全部" through its submenu, each from a
// right click on A's row: A is the marked row while the box or the submenu shows, and B
// again once the box was answered "确定" or closed ("取消"), or the sounds moved; what the
// command wrote is A's, and the board goes on showing B's sounds. The rows run in order,
// each on the file the one before left.
TEST_P(ProgramCategoryMenu, TheRightClickedRowIsMarkedWhileItsCommandAsks) {
    ASSERT_NO_FATAL_FAILURE(startUnfolded());
    using Categories = std::vector<CategoryRecord>;
    const auto sounds = [](const CategoryRecord& category) {
        std::vector<std::string> names;
        for (const SoundRecord& sound : category.sounds) names.push_back(sound.text);
        return names;
    };
    const std::vector<std::string> soundsOfA{"a1", "a2"}, soundsOfB{"b1"};
    const struct {
        const char* name;
        int item;
        const char* typed;  // in the input box before "确定"; nullptr: the box closed by "取消"
        std::function<bool(const Categories&)> written;  // the category file once the command has run
    } commands[] = {
        {"rename_cancelled", kRenameItem, nullptr, nullptr},
        {"renamed", kRenameItem, "xin",
         [&](const Categories& file) {
             return file.size() == 3 && file[kRowA - 1].title == "xin(2)" && file[kRowB - 1].title == kTitleB;
         }},
        {"new_cancelled", kNewCategoryItem, nullptr, nullptr},
        {"new", kNewCategoryItem, "xinfen",
         [&](const Categories& file) { return file.size() == 4 && file[3].title == gbk(u8"xinfen(空)"); }},
        // Into the default category, the submenu's first item.
        {"moved_all", kMoveAllItem, nullptr,
         [&](const Categories& file) {
             return file.size() == 4 && sounds(file[0]) == soundsOfA && sounds(file[kRowA - 1]).empty() &&
                    sounds(file[kRowB - 1]) == soundsOfB;
         }},
    };
    // The rows with the new category's; while an input box shows, the rows it leaves in sight.
    constexpr int kRows = 4, kRowsBesideTheBox = 3;
    for (const auto& command : commands) {
        SCOPED_TRACE(command.name);
        const ::Window menu = menuOnA();
        ASSERT_TRUE(menu) << "no category menu; " << desktopState();
        EXPECT_TRUE(shownMarked({kRowA}, kRows)) << "A is not the only marked row while its menu shows; " << marking(kRows);
        if (command.item == kMoveAllItem) {
            const std::vector<::Window> before = x11test::shownTopLevels(dpy_);
            const auto [x, y] = itemPoint(menu, kMoveAllItem);
            pointerTo(x - 10, y - 5);
            pause(150);
            pointerTo(x, y);
            const ::Window submenu = newWindow(before);
            ASSERT_TRUE(submenu) << "no submenu of 移动全部; " << desktopState();
            const int targets = onScreen(submenu).height() / kItemHeight;
            const auto [targetX, targetY] = itemPoint(submenu, 1, targets);
            const Box targetItem{onScreen(submenu).left + 2, targetY - 8, onScreen(submenu).right - 2, targetY + 8};
            ASSERT_TRUE(drawnAnswer(targetItem, [&] { pointerTo(targetX, targetY - 4); }))
                << "the submenu's item did not show the pointer on it; " << desktopState();
            EXPECT_EQ(markedRows(kRows), std::vector<int>{kRowA}) << "A is not the marked row while 移动全部 shows; " << marking(kRows);
            shot("submenu");
            ASSERT_TRUE(clickOn(submenu, targetX, targetY)) << "the submenu is covered; " << desktopState();
            EXPECT_TRUE(sxtest::waitFor([&] { return !viewable(submenu) && !viewable(menu); }, 10000)) << "the menus stayed";
        } else {
            const ::Window box = choose(menu, command.item, kInputBoxTitle);
            ASSERT_TRUE(box) << "no input box; " << desktopState();
            const Box place = placed(box);
            // Typed into the box also before "取消", as a user who thinks better of it.
            ASSERT_TRUE(clickOn(box, place.left + kInputFieldX, place.top + kInputFieldY))
                << "the box's field is covered; " << desktopState();
            const Box field{place.left + kInputFieldX - 110, place.top + kInputFieldY - 10, place.left + kInputFieldX + 110,
                            place.top + kInputFieldY + 10};
            ASSERT_TRUE(drawnAnswer(field, [&] { typeText(command.typed ? command.typed : "x"); }))
                << "the box's field did not show what was typed; " << desktopState();
            EXPECT_EQ(markedRows(kRowsBesideTheBox), std::vector<int>{kRowA})
                << "A is not the marked row while the box asks; " << marking(kRowsBesideTheBox);
            shot(std::string("box_") + command.name);
            if (command.typed)
                ASSERT_TRUE(clickOn(box, place.left + kInputOkX, place.top + kInputOkY)) << "确定 is covered; " << desktopState();
            else
                ASSERT_TRUE(clickOn(box, place.left + kInputCloseX, place.top + kInputCloseY))
                    << "取消 is covered; " << desktopState();
            EXPECT_TRUE(sxtest::waitFor([&] { return !viewable(box); }, 10000)) << "the box stayed";
        }
        if (command.written) {
            EXPECT_TRUE(sxtest::waitFor([&] { return command.written(readSoundBoardFile(boardPath().string()).categories); },
                                        20000))
                << "the category file does not hold what the command did; " << fileText();
        }
        pointerAway();
        EXPECT_TRUE(shownMarked({kRowB}, kRows)) << "the mark did not go back to B, on show; " << marking(kRows);
        shot(std::string("after_") + command.name);
        EXPECT_TRUE(pageArea(at_, kBoardPart) == boardOfB_) << "the board no longer shows B's sounds";
    }
}

// Another program's window over the board's bottom left corner, the program used before the
// board: a category's input box answered "确定" leaves the keyboard with the board, which
// stays over the other program's window.
TEST_P(ProgramCategoryMenu, TheBoardKeepsTheKeyboardOnceItsBoxIsAnswered) {
    ASSERT_NO_FATAL_FAILURE(startUnfolded());
    OtherProgram other(desk_.display());
    const ::Window white = other.open({at_.left - 100, at_.top + 400, at_.left + 60, at_.top + 560});
    ASSERT_TRUE(white);
    ASSERT_TRUE(activateOther(white)) << "the other program took no keys; " << desktopState();
    ASSERT_TRUE(clickOn(main_, at_.left + kBoardEmptyX, at_.top + kBoardEmptyY)) << "the board is covered; " << desktopState();
    const int overlapX = at_.left + 30, overlapY = at_.top + 450;  // the board over the other window
    ASSERT_TRUE(sxtest::waitFor([&] { return focusWithin(main_) && topLevelAt(overlapX, overlapY) == topLevelOf(main_); },
                                10000))
        << "the board took no keys, or is not over the other program; " << desktopState();
    const struct {
        const char* name;
        int item;
        const char* typed;
    } commands[] = {{"new", kNewCategoryItem, "xinfen"}, {"renamed", kRenameItem, "xin"}};
    for (const auto& command : commands) {
        SCOPED_TRACE(command.name);
        const ::Window menu = menuOnA();
        ASSERT_TRUE(menu) << "no category menu; " << desktopState();
        const ::Window box = choose(menu, command.item, kInputBoxTitle);
        ASSERT_TRUE(box) << "no input box; " << desktopState();
        const Box place = placed(box);
        ASSERT_TRUE(clickOn(box, place.left + kInputFieldX, place.top + kInputFieldY))
            << "the box's field is covered; " << desktopState();
        typeText(command.typed);
        ASSERT_TRUE(clickOn(box, place.left + kInputOkX, place.top + kInputOkY)) << "确定 is covered; " << desktopState();
        ASSERT_TRUE(sxtest::waitFor([&] { return !viewable(box); }, 10000)) << "the box stayed";
        // The same in three looks 200 ms apart: the window manager done with the box's going.
        int same = 0;
        const bool kept = sxtest::waitWithin([&] {
            same = focusWithin(main_) && topLevelAt(overlapX, overlapY) == topLevelOf(main_) ? same + 1 : 0;
            if (same < 3) pause(200);
            return same >= 3;
        }, std::chrono::seconds(10));
        shot(std::string("answered_") + command.name);
        EXPECT_TRUE(kept) << "the board lost the keyboard or went below the other program; board " << main_
                          << " other " << white << "; " << desktopState();
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, ProgramCategoryMenu,
                         ::testing::ValuesIn(sxtest::desktops::all()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sonivex
