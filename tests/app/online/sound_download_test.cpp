// Collecting online results on the whole main window against the local sound site: the
// name a title gives the file, the download into the sound folder with its tag, the resume
// of a cut-off transfer, the favourite's tile, store item, count and note, the repeat
// warning, one download at a time, hostile titles and a misbehaving site. Message boxes
// are answered by a timer that runs inside their own loops.
#include "app/online/SoundDownload.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/core/Id3Writer.h"
#include "app/online/RangedDownload.h"
#include "app/online/SoundSearch.h"
#include "app/settings/StartupConfig.h"
#include "app/main/Navigation.h"
#include "app/board/BoardLoad.h"
#include "app/online/ResultRows.h"
#include "app/main/MainWindowState.h"
#include "app/board/SoundStore.h"
#include "app/support/DialogAnswers.h"
#include "app/support/HeldTagWrite.h"
#include "app/support/MainWindowScene.h"
#include "app/online/ResultPreview.h"
#include "platform/backend/headless/Headless.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/files.h"
#include "platform/kernel/temp_folder.h"
#include "platform/net/ConnectTo.h"
#include "platform/trace.h"
#include "support/Artifacts.h"
#include "support/SoundSite.h"
#include "ui/containers/routines.h"

namespace sonivex {
namespace {

using namespace platform;
using sxtest::SoundSite;
using Serving = SoundSite::SoundServing;

// Fills the sound with a pattern that shifts by one every 97 bytes: byte 97 is (1261 + 1) % 256 =
// 238. A block dropped, repeated or written at the wrong offset therefore shows up in a byte
// comparison. Another seed below 256 changes each byte, so two sounds of equal length can't be
// mistaken for each other.
std::string soundBytes(std::size_t n, int seed = 0) {
    std::string bytes;
    for (std::size_t i = 0; i < n; ++i) bytes += static_cast<char>((i * 13 + i / 97 + seed) % 256);
    return bytes;
}

// The host must be the one SetUp redirects to the local site, and the path must match the "/mp3/"
// prefix the tests pass to serveSound.
std::string addressOf(const std::string& file) { return "http://" + std::string(kSoundMirrorHost) + "/mp3/" + file; }

// The expected stems fix the order of the cleaning: separators turn into underscores, then leading
// dots go. "..\..\evil" becomes ".._.._evil" and ends as "_.._evil". The inner dots may stay,
// because without a separator they no longer name a parent folder.
TEST(DownloadNames, TitleBecomesOneFileNameInsideTheFolder) {
    const struct {
        const char* name;
        std::string title;
        std::string stem;
    } cases[] = {
        {"plain", "鼓声", "鼓声"},
        {"inner blank kept", "鼓 声", "鼓 声"},
        {"parent folders", "..\\..\\evil", "_.._evil"},
        {"slashes", "../a/b", "_a_b"},
        {"drive and stream", "C:\\x:y", "C__x_y"},
        {"other refused characters", "a*b?c\"d<e>f|g", "a_b_c_d_e_f_g"},
        {"control characters", "a\tb\x01\x7F", "a_b__"},
        {"only dots and blanks", " .. . ", "音效"},
        {"empty", "", "音效"},
        {"trailing dot", "鼓声.", "鼓声"},
        {"device name", "CON", "_CON"},
        {"device name with extension, any case", "nul.txt", "_nul.txt"},
        {"not a device", "CONSOLE", "CONSOLE"},
        // 0x5C is a trail byte here, not a separator.
        {"double-byte character with a backslash byte", "\xAA\x5C\x81\x5C", "\xAA\x5C\x81\x5C"},
        {"300 characters", std::string(300, 'a'), std::string(kMaxSoundStemChars, 'a')},
        {"300 Chinese characters", [] {
             // The length limit counts characters, not bytes. This title takes more than one byte
             // per character, so a limit applied to bytes would give a shorter stem than expected,
             // or cut a character in half.
             std::string t;
             for (int i = 0; i < 300; ++i) t += "鼓";
             return t;
         }(),
         [] {
             std::string t;
             for (std::size_t i = 0; i < kMaxSoundStemChars; ++i) t += "鼓";
             return t;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(safeSoundFileStem(c.title), c.stem);
    }
}

// Numbering starts at (2) and takes the first number whose file doesn't exist. The returned name
// has no folder in front, so a caller has to join the two itself.
TEST(DownloadNames, AFileAlreadyThereIsNeverTheTarget) {
    testutil::TempFolder folder;
    const std::string dir = folder.path() + "/";
    EXPECT_EQ(freeSoundFileName(dir, "鼓声"), "鼓声.MP3");
    ASSERT_TRUE(platform::writeWholeFile(dir + "鼓声.MP3", "mine"));
    EXPECT_EQ(freeSoundFileName(dir, "鼓声"), "鼓声(2).MP3");
    ASSERT_TRUE(platform::writeWholeFile(dir + "鼓声(2).MP3", "mine too"));
    EXPECT_EQ(freeSoundFileName(dir, "鼓声"), "鼓声(3).MP3");
}

// Fixture for downloads on a complete main window. The helpers count rows, columns and categories
// from 1, as the list elements do. In a result row, column 2 holds the title with the note as its
// subtext, and column 4 holds the progress bar.
class SoundDownloadTest : public testing::MainWindowScene {
protected:
    void SetUp() override {
        // The base comes first: the steps below read the startup configuration and add a category
        // to the window's store and lists.
        MainWindowScene::SetUp();
        trace::setRecording(false);
        // Sends connections for the mirror host to the local site, so the addresses in the result
        // rows can keep the real host name.
        net::setConnectTo({site_.connectToEntry(std::string(kSoundMirrorHost))});
        dialogs_.emplace();
        savedLimits_ = downloadLimits();
        // A transfer that stops sending is given up after one second, which keeps the stalling
        // test short. Tests with large transfers raise this value themselves.
        downloadLimits().stallMs = 1000;
        folder_ = startupConfig().soundFolder;
        // Snapshot of the sound folder before any download. Tests compare whole folder listings
        // against it, so a forgotten temporary file fails them as surely as a missing sound.
        before_ = folderNames();
        EXPECT_FALSE(before_.empty()) << "the shipped sounds are in the sound folder";
        category_ = addCategory(defaultCategoryTitle(2), 2);
        showCategory(category_);
    }
    void TearDown() override {
        // The limits and the redirection belong to the process, not to the fixture, so whatever is
        // left set here would carry over into the next test.
        downloadLimits() = savedLimits_;
        dialogs_.reset();
        net::setConnectTo({});
        trace::setRecording(true);
        MainWindowScene::TearDown();
    }

    // Result rows as the search fills them: number, title, address.
    void showResults(const std::vector<std::pair<std::string, std::string>>& rows) {
        const ResultRowPictures pictures = ResultRowPictures::load();
        results().clearItems(0);
        int n = 0;
        for (const auto& [title, file] : rows) addResultRow({std::to_string(++n), title, addressOf(file)}, pictures);
    }

    // A category of the store with that many sounds; its number.
    static int addCategory(const std::string& title, int sounds) {
        const int group = g().soundGroupList.insertGroup(title);
        for (int n = 1; n <= sounds; ++n) {
            GroupItemArgs item;
            item.text = "音效" + std::to_string(n);
            item.dataText = "D:\\音效\\" + std::to_string(n) + ".mp3";
            g().soundGroupList.insertItem(group, item);
        }
        return group;
    }
    // Makes the category current as a click on its row does.
    void showCategory(int category) {
        category_ = category;
        g().values.currentCategory = category;
        showCategorySounds(category);
        rebuildCategoryList();
    }

    // The window as a PNG in artifacts/.
    void saveShot(const std::string& name) const {
        const Surface* shown = headless::shownPicture(form());
        ASSERT_NE(shown, nullptr);
        std::vector<std::uint32_t> pixels;
        // Pixels are copied row by row through row(y), and the mask drops the top byte so that
        // only the colour reaches the PNG.
        for (int y = 0; y < shown->height; ++y)
            for (int x = 0; x < shown->width; ++x) pixels.push_back(shown->row(y)[x] & 0xFFFFFF);
        sxtest::saveArtifactPng(pixels, shown->width, shown->height, name);
    }

    static ListViewElement& results() { return g().soundLists[1]; }
    static ListViewElement& board() { return g().soundLists[0]; }
    static std::string note(int row) { return results().cell(row, 2)->subText; }
    // Uses the category's store number as its row in the category list, so the two have to stay in
    // the same order.
    std::string categoryTitle() const { return g().soundLists[2].getCellText(category_); }

    // The names in the sound folder (GBK).
    std::set<std::string> folderNames() const {
        std::set<std::string> names;
        std::string folder = gbkToUtf8(folder_);
        std::replace(folder.begin(), folder.end(), '\\', '/');
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.insert(utf8ToGbk(entry.path().filename().string()));
        return names;
    }
    std::set<std::string> beforePlus(const std::set<std::string>& added) const {
        std::set<std::string> names = before_;
        names.insert(added.begin(), added.end());
        return names;
    }
    // A file that can't be read gives the text "missing", so the comparison fails with a readable
    // message. The name is appended directly, which relies on folder_ ending in a separator.
    std::string fileBytes(const std::string& name) const { return readWholeFile(folder_ + name).value_or("missing"); }
    // The expected file: the tag built from the title, with the untouched audio right behind it.
    // The tag comes from the application's own builder, so these tests check which title is used
    // and where the tag stands, not the tag format.
    std::string tagged(const std::string& title, const std::string& audio) const {
        return buildId3Tag(makeDownloadTag(title)) + audio;
    }

    // Each test has its own site, so the request counts start from zero.
    SoundSite site_;
    std::optional<testing::DialogAnswers> dialogs_;
    DownloadLimits savedLimits_;
    std::string folder_;
    std::set<std::string> before_;
    int category_ = 0;
};

// Row 2 is collected while row 1 stays untouched, so a mix-up between the rows would show in the
// note, the title or the request. The title contains a blank because the file name keeps it while
// the tile and the store item drop it.
TEST_F(SoundDownloadTest, CollectedResultIsTaggedAndJoinsTheCurrentCategory) {
    const std::string audio = soundBytes(50000);
    site_.serveSound("/mp3/drum.mp3", audio);
    showResults({{"掌声", "clap.mp3"}, {"鼓 声", "drum.mp3"}});
    const int tiles = board().getItemCount();
    const int storeItems = g().soundGroupList.getItemCount(category_);
    const std::string titleBefore = categoryTitle();

    // Returns only once the download has ended, successfully or not, so the checks can follow
    // without waiting. Messages and timers are still handled in the meantime.
    collectResultRow(2);

    EXPECT_EQ(dialogs_->messages, std::vector<std::string>{});
    EXPECT_EQ(fileBytes("鼓 声.MP3"), tagged("鼓 声", audio)) << "audio byte for byte after the new tag";
    EXPECT_EQ(folderNames(), beforePlus({"鼓 声.MP3"})) << "no temporary file is left";
    EXPECT_EQ(g().values.downloadBusy, 0);
    EXPECT_EQ(g().values.downloadRow, 2);
    EXPECT_EQ(g().values.downloadTargetPath, folder_ + "鼓 声.MP3");
    EXPECT_EQ(g().values.downloadTempName, "鼓 声.MP3.tmp");

    ASSERT_EQ(board().getItemCount(), tiles + 1);
    EXPECT_EQ(board().getItemData(tiles + 1), "鼓声") << "the name loses its blanks";
    EXPECT_EQ(board().getCellText(tiles + 1), "鼓声");
    EXPECT_EQ(board().getCellTip(tiles + 1), folder_ + "鼓 声.MP3");
    ASSERT_EQ(g().soundGroupList.getItemCount(category_), storeItems + 1);
    EXPECT_EQ(g().soundGroupList.getText(category_, storeItems + 1), "鼓声");
    EXPECT_EQ(g().soundGroupList.getItemData(category_, storeItems + 1), folder_ + "鼓 声.MP3");
    EXPECT_EQ(categoryTitle(), titleWithCount(titleBefore, tiles + 1));
    // Looks for the number itself as well, so that the check doesn't rest on titleWithCount alone.
    EXPECT_NE(categoryTitle().find("(" + std::to_string(tiles + 1) + ")"), std::string::npos) << categoryTitle();
    EXPECT_EQ(g().soundGroupList.groupCaption(category_), categoryTitle());

    EXPECT_EQ(note(2), "恭喜你音效收藏,成功");
    EXPECT_EQ(results().cell(2, 2)->subTextFont.colour, 0x808080);
    EXPECT_EQ(results().cell(2, 2)->subTextFont.size, 12);
    EXPECT_EQ(results().getCellText(2, 2), "鼓 声") << "the row keeps its title";
    EXPECT_EQ(note(1), "");
    EXPECT_EQ(results().getProgressMaximum(2, 4), 5);
    EXPECT_EQ(results().getProgressPosition(2, 4), 5) << "a finished download shows a full bar";
}

TEST_F(SoundDownloadTest, CollectedRowShowsItsNoteAndAFullBar) {
    site_.serveSound("/mp3/drum.mp3", soundBytes(50000));
    // The results page has to be showing, since the comparison reads the picture of the window and
    // not the state of the list.
    showNavigationPage(3);
    // Two rows alike but for the download: the second one stays as the search left it.
    showResults({{"鼓声", "drum.mp3"}, {"鼓声", "other.mp3"}});
    collectResultRow(1);
    results().redraw();
    pump();
    saveShot("sound_download_row.png");

    const Surface* shown = headless::shownPicture(form());
    ASSERT_NE(shown, nullptr);
    const Rect list = results().getHostRect();
    // Counts the pixels of a cell that differ from the same spot 50 pixels lower, which is the
    // same cell of the next row. The cell rectangle is relative to the list, so the list's own
    // position is added. Only columns 2 and 4 are compared; the row numbers differ anyway.
    const auto differingPixels = [&](const RectF& cell) {
        int differing = 0;
        for (int y = 0; y < static_cast<int>(cell.h); ++y) {
            for (int x = 0; x < static_cast<int>(cell.w); ++x) {
                const int cx = list.left + static_cast<int>(cell.x) + x, cy = list.top + static_cast<int>(cell.y) + y;
                if ((shown->at(cx, cy) & 0xFFFFFF) != (shown->at(cx, cy + 50) & 0xFFFFFF)) ++differing;
            }
        }
        return differing;
    };
    EXPECT_GT(differingPixels(results().getCellRect(1, 2)), 100) << "the note beside the title";
    EXPECT_GT(differingPixels(results().getCellRect(1, 4)), 300) << "the bar is filled";
}

// The count in brackets is replaced, or takes the place of 空 in an empty category. In "音效2(2)"
// only the bracketed 2 may become 3; a search for the first digit would damage the name.
TEST_F(SoundDownloadTest, CountInTheCategoryTitleFollowsTheBoard) {
    const struct {
        const char* name;
        std::string title;
        int sounds;
        std::string after;
    } cases[] = {
        {"new empty category", "铃声(空)", 0, "铃声(1)"},
        {"digit in the name", "音效2(2)", 2, "音效2(3)"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh category for each case, made current so that the next collected sound goes there
        // and not into the one from SetUp.
        showCategory(addCategory(c.title, c.sounds));
        const std::string file = "c" + std::to_string(++n) + ".mp3";
        site_.serveSound("/mp3/" + file, soundBytes(12000, n));
        showResults({{"铃" + std::to_string(n), file}});
        collectResultRow(1);
        EXPECT_EQ(categoryTitle(), c.after);
        EXPECT_EQ(g().soundGroupList.groupCaption(category_), c.after);
        EXPECT_EQ(g().soundGroupList.getItemCount(category_), c.sounds + 1);
    }
}

TEST_F(SoundDownloadTest, CutOffTransferIsResumedByRange) {
    const std::string audio = soundBytes(50000);
    site_.serveSound("/mp3/drum.mp3", audio);
    showResults({{"鼓声", "drum.mp3"}});
    // Stands in for a transfer that broke off: the first 20480 of 50000 bytes under the temporary
    // name, with the address they came from in the .src file beside it. The request then has to
    // start at byte 20480, and the finished file must hold all 50000 bytes in order.
    ASSERT_TRUE(writeWholeFile(folder_ + "鼓声.MP3.tmp", audio.substr(0, 20480)));
    ASSERT_TRUE(writeWholeFile(folder_ + "鼓声.MP3.tmp.src", addressOf("drum.mp3")));

    collectResultRow(1);

    ASSERT_EQ(site_.requests().size(), 1u);
    EXPECT_EQ(site_.requests()[0].header("Range"), "bytes=20480-");
    EXPECT_EQ(g().values.resumeOffset, 20480);
    EXPECT_EQ(fileBytes("鼓声.MP3"), tagged("鼓声", audio));
    EXPECT_EQ(folderNames(), beforePlus({"鼓声.MP3"}));
    EXPECT_EQ(note(1), "恭喜你音效收藏,成功");
}

// Two refusals are at work. A second click on the row collected last is refused and sets
// downloadRow to -1. The third click finds -1 and is still refused, because the sound was already
// saved. After a failed download nothing was saved, so there the third click sends a new request:
// one for drum.mp3 and two for clap.mp3 make three.
TEST_F(SoundDownloadTest, RepeatedCollectIsRefusedWithAWarning) {
    site_.serveSound("/mp3/drum.mp3", soundBytes(30000));
    showResults({{"掌声", "clap.mp3"}, {"鼓声", "drum.mp3"}});

    collectResultRow(2);
    collectResultRow(2);
    EXPECT_EQ(dialogs_->messages, std::vector<std::string>{"当前音效已下载过，请勿重复下载！"});
    EXPECT_EQ(g().values.downloadRow, -1);
    collectResultRow(2);
    EXPECT_EQ(dialogs_->messages.size(), 2u) << "the file is there: a third click is refused too";
    EXPECT_EQ(site_.requests().size(), 1u);

    // A row whose download failed (clap.mp3 is not served) is refused once, then tried again.
    collectResultRow(1);
    EXPECT_EQ(note(1), "音效下载失败，请稍后重试！");
    collectResultRow(1);
    EXPECT_EQ(dialogs_->messages.size(), 3u);
    collectResultRow(1);
    EXPECT_EQ(dialogs_->messages.size(), 3u);
    EXPECT_EQ(site_.requests().size(), 3u);
}

// The two titles differ only by a blank. Their files have different names, so both are downloaded,
// but the favourite's name drops the blank and is 鼓声 for both, so the second one adds no tile and
// no count.
TEST_F(SoundDownloadTest, SoundOfTheSameNameIsNotAddedTwice) {
    site_.serveSound("/mp3/drum.mp3", soundBytes(30000, 1));
    site_.serveSound("/mp3/drum2.mp3", soundBytes(30000, 2));
    showResults({{"鼓声", "drum.mp3"}, {"鼓 声", "drum2.mp3"}});
    collectResultRow(1);
    const int tiles = board().getItemCount();
    const std::string title = categoryTitle();

    collectResultRow(2);

    EXPECT_EQ(note(2), "收藏的音效已存在，失败！");
    EXPECT_EQ(board().getItemCount(), tiles);
    EXPECT_EQ(categoryTitle(), title);
    EXPECT_EQ(fileBytes("鼓 声.MP3"), tagged("鼓 声", soundBytes(30000, 2))) << "the file stays either way";
}

// The tile has to point at the numbered file. With the plain name it would play the user's own
// sound instead of the collected one.
TEST_F(SoundDownloadTest, UsersFileOfTheSameNameIsKept) {
    const std::string audio = soundBytes(30000);
    site_.serveSound("/mp3/drum.mp3", audio);
    showResults({{"鼓声", "drum.mp3"}});
    ASSERT_TRUE(writeWholeFile(folder_ + "鼓声.MP3", "the user's own"));
    before_ = folderNames();

    collectResultRow(1);

    EXPECT_EQ(fileBytes("鼓声.MP3"), "the user's own");
    EXPECT_EQ(fileBytes("鼓声(2).MP3"), tagged("鼓声", audio));
    EXPECT_EQ(board().getCellTip(board().getItemCount()), folder_ + "鼓声(2).MP3");
}

// A folder without its separator gets one added, while an empty folder or a lone separator falls
// back to mp3cf in the run directory. The expected paths are compared as text, so the forward
// slashes matter too.
TEST_F(SoundDownloadTest, SoundFolderWithoutItsSeparatorOrEmptyStillHoldsTheDownload) {
    const std::string audio = soundBytes(20000);
    const std::string own = runDirectory() + "/mp3cf/";
    const struct {
        const char* name;
        std::string folder;
        std::string file;
    } cases[] = {
        {"no separator at the end", runDirectory() + "\\下载", runDirectory() + "/下载/鼓1.MP3"},
        {"empty", "", own + "鼓2.MP3"},
        {"a separator alone", "\\", own + "鼓3.MP3"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = "f" + std::to_string(++n) + ".mp3";
        site_.serveSound("/mp3/" + file, audio);
        startupConfig().soundFolder = c.folder;
        showResults({{"鼓" + std::to_string(n), file}});
        collectResultRow(1);
        // Read by full path, since fileBytes would look in the folder remembered by SetUp.
        EXPECT_EQ(readWholeFile(c.file), tagged("鼓" + std::to_string(n), audio));
        EXPECT_EQ(g().values.downloadTargetPath, c.file);
    }
}

TEST_F(SoundDownloadTest, OneDownloadAtATimeAndTheWindowStaysLive) {
    site_.serveSound("/mp3/drum.mp3", soundBytes(50000), Serving::Stalls);
    site_.serveSound("/mp3/clap.mp3", soundBytes(50000));
    showResults({{"鼓声", "drum.mp3"}, {"掌声", "clap.mp3"}});
    const int tiles = board().getItemCount();
    int busyDuring = 0;
    int positionDuring = -1;
    // Runs on the window's thread from inside the wait of the first download. Waiting for the
    // first request makes sure the transfer has really begun before the second click is tried.
    dialogs_->soon([&] {
        ASSERT_TRUE(site_.waitForRequests(1));
        busyDuring = g().values.downloadBusy;
        collectResultRow(2);  // ignored, without a message
        positionDuring = results().getProgressPosition(1, 4);
    });

    collectResultRow(1);

    EXPECT_EQ(busyDuring, 1) << "handlers run while the download waits";
    EXPECT_EQ(site_.requests().size(), 1u);
    EXPECT_EQ(dialogs_->messages, std::vector<std::string>{});
    // Starts at -1, so a value of 0 or more also proves that the callback ran to its end.
    EXPECT_GE(positionDuring, 0);
    EXPECT_EQ(g().values.downloadBusy, 0) << "a stalled transfer ends";
    EXPECT_EQ(note(1), "音效下载失败，请稍后重试！");
    EXPECT_EQ(results().getProgressPosition(1, 4), 0);
    EXPECT_EQ(board().getItemCount(), tiles) << "no favourite for a file that is not there";
    EXPECT_EQ(folderNames(), before_);

    collectResultRow(2);
    EXPECT_EQ(note(2), "恭喜你音效收藏,成功") << "the next download runs";
}

// The download must remember its own title and notice that its row is gone. If it went by row
// number it would mark 笑声 as collected, and if it went by the selection it would tag the file as
// 掌声.
TEST_F(SoundDownloadTest, NewResultsDuringADownloadDoNotTakeItsNoteOrName) {
    const std::string audio = soundBytes(60000);
    // Served slowly so that the list can be replaced while the transfer is still under way.
    site_.serveSound("/mp3/drum.mp3", audio, Serving::Slow);
    showResults({{"鼓声", "drum.mp3"}});
    const int tiles = board().getItemCount();
    // A search fills the list anew while the download waits; a row is selected there.
    dialogs_->soon([&] {
        showResults({{"笑声", "laugh.mp3"}, {"掌声", "clap.mp3"}});
        results().selectItem(2);
    });

    collectResultRow(1);

    ASSERT_EQ(board().getItemCount(), tiles + 1);
    EXPECT_EQ(board().getItemData(tiles + 1), "鼓声") << "filed under the title it was downloaded with";
    EXPECT_EQ(fileBytes("鼓声.MP3"), tagged("鼓声", audio)) << "tagged with that title, not the selected row's";
    EXPECT_EQ(note(1), "") << "the new row 1 is another sound";
    EXPECT_EQ(results().getProgressPosition(1, 4), 0);
    EXPECT_EQ(results().getCellText(1, 2), "笑声");
}

TEST_F(SoundDownloadTest, PreviewTimerLeavesTheProgressOfADownloadedRow) {
    site_.serveSound("/mp3/drum.mp3", soundBytes(50000));
    showResults({{"鼓声", "drum.mp3"}, {"掌声", "clap.mp3"}});
    collectResultRow(1);
    ASSERT_EQ(results().getProgressPosition(1, 4), 5);

    // A preview of the downloaded row ends at the timer's next tick: nothing plays. (What a
    // preview puts back into a row without a download is the preview tests' matter.)
    g().values.playingResultRow = 1;
    // Called directly as a single tick, so the test doesn't depend on when the real timer fires.
    onResultPlayTimer();
    EXPECT_EQ(results().getProgressMaximum(1, 4), 5);
    EXPECT_EQ(results().getProgressPosition(1, 4), 5) << "the downloaded row keeps its full bar";
}

TEST_F(SoundDownloadTest, HostileTitlesStayOneFileInsideTheSoundFolder) {
    const struct {
        const char* name;
        std::string title;
        std::string file;
    } cases[] = {
        {"parent folders", "..\\..\\evil", "_.._evil.MP3"},
        {"slash", "a/b", "a_b.MP3"},
        {"drive colon", "C:x", "C_x.MP3"},
        {"300 characters", std::string(300, 'L'), std::string(kMaxSoundStemChars, 'L') + ".MP3"},
    };
    // Lists only the direct entries of the run directory, so a new file inside the sound folder
    // doesn't change it, but one that climbed out next to that folder does.
    const std::set<std::string> runBefore = [&] {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(runDirectory())) names.insert(entry.path().string());
        return names;
    }();
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = "s" + std::to_string(++n) + ".mp3";
        site_.serveSound("/mp3/" + file, soundBytes(20000, n));
        showResults({{c.title, file}});
        collectResultRow(1);
        // The file name is cleaned, but the tag keeps the title exactly as the site gave it.
        EXPECT_EQ(fileBytes(c.file), tagged(c.title, soundBytes(20000, n)));
        EXPECT_EQ(board().getCellTip(board().getItemCount()), folder_ + c.file);
        EXPECT_EQ(note(1), "恭喜你音效收藏,成功");
    }
    std::set<std::string> runAfter;
    for (const auto& entry : std::filesystem::directory_iterator(runDirectory())) runAfter.insert(entry.path().string());
    EXPECT_EQ(runAfter, runBefore) << "nothing was written beside the sound folder";
}

// A sound is kept only if its bytes are exactly the announced ones. When the range is ignored the
// whole body arrives, and appending it to the 20480 bytes already there would give 70480 instead
// of 50000. A body that runs on past its announced length is cut there.
TEST_F(SoundDownloadTest, MisbehavingSiteLeavesOnlyCompleteSounds) {
    const std::string audio = soundBytes(50000);
    const struct {
        const char* name;
        bool served;
        Serving serving;
        bool leftTemp;  // a cut-off transfer's file and note wait in the folder
        bool kept;
    } cases[] = {
        {"404 page", false, Serving::Ranged, false, false},
        {"short body", true, Serving::ShortBody, false, false},
        {"server ignores the range", true, Serving::IgnoresRange, true, true},
        {"body far longer than announced", true, Serving::LongerBody, false, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = "m" + std::to_string(++n) + ".mp3";
        const std::string name = "声" + std::to_string(n) + ".MP3";
        if (c.served) site_.serveSound("/mp3/" + file, audio, c.serving);
        if (c.leftTemp) {
            ASSERT_TRUE(writeWholeFile(folder_ + name + ".tmp", audio.substr(0, 20480)));
            ASSERT_TRUE(writeWholeFile(folder_ + name + ".tmp.src", addressOf(file)));
        }
        showResults({{"声" + std::to_string(n), file}});
        // Taken after the leftover files are written, so that their removal shows up as a
        // difference. A failed case must leave this listing exactly as it was.
        const std::set<std::string> before = folderNames();
        const int tiles = board().getItemCount();

        collectResultRow(1);

        EXPECT_EQ(g().values.downloadBusy, 0);
        if (c.kept) {
            EXPECT_EQ(fileBytes(name), tagged("声" + std::to_string(n), audio));
            std::set<std::string> expected = before;
            // Erasing a name that isn't in the set does nothing, so the case without leftovers can
            // share these lines.
            expected.erase(name + ".tmp");
            expected.erase(name + ".tmp.src");
            expected.insert(name);
            EXPECT_EQ(folderNames(), expected);
            EXPECT_EQ(board().getItemCount(), tiles + 1);
        } else {
            EXPECT_EQ(folderNames(), before);
            EXPECT_EQ(board().getItemCount(), tiles);
            EXPECT_EQ(note(1), "音效下载失败，请稍后重试！");
        }
    }
    // The window is still usable: a click on a navigation button switches the page.
    clickElement(g().navButtons[1]);
    // The buttons are indexed from 0 and the pages counted from 1, so button 1 opens page 2.
    EXPECT_EQ(g().pageTabs[0].currentPage(), 2);
}

// The tag of a large sound is written by the download's worker: held half way through its
// blocks, it waits for the window to answer a click with a new picture, which the window can
// only do while its own thread is free. How soon it answers is the benchmarks' to measure
// (bench/tag_write_answer.cpp), not a test's on a loaded machine.
TEST_F(SoundDownloadTest, TheWindowAnswersWhileALargeSoundIsTagged) {
    // 24 MB, or 25165824 bytes, so that the audio is still being copied behind the tag when the
    // writer is held at block 8.
    const std::string audio = soundBytes(24u << 20);
    site_.serveSound("/mp3/big.mp3", audio);
    downloadLimits().stallMs = 20000;  // a loaded machine may take a while over 24 MB
    showNavigationPage(3);
    showResults({{"大音效", "big.mp3"}, {"鼓声", "drum.mp3"}});
    results().redraw();
    pump();
    const Rect list = results().getHostRect();
    const RectF cell = results().getCellRect(2, 2);
    const Point click = screenPoint(list.left + static_cast<int>(cell.x + cell.w / 2),
                                    list.top + static_cast<int>(cell.y + cell.h / 2));

    // On the main thread, from the download's own wait: the click once the writer is held,
    // then the window's next picture while it still is, which lets it go.
    testing::HeldTagWrite writer(8);
    int presentsBefore = -1;
    bool answered = false;
    testing::Routines routines;
    // Polls every 2 ms in three stages: it does nothing until the writer is held, then notes the
    // number of pictures and clicks, then waits for that number to grow. The count is read before
    // the click so that the picture the click causes is the one that counts.
    const std::intptr_t probe = SetTimer(Hwnd(), 0, 2, routines.make([&](const std::intptr_t*) {
        if (!writer.holding() || answered) return;
        if (presentsBefore < 0) {
            presentsBefore = headless::presentCount(form());
            headless::click(click);
        } else if (headless::presentCount(form()) > presentsBefore) {
            answered = true;
            writer.release();
        }
    }));

    collectResultRow(1);
    // The routine refers to local variables of this test, so the timer must be gone before they
    // are.
    KillTimer(Hwnd(), probe);

    EXPECT_FALSE(writer.writtenOnWindowThread()) << "the tag was written on the window's own thread";
    EXPECT_TRUE(answered) << "the window did not answer while the tag was written";
    EXPECT_GT(writer.blocks(), 8) << "the audio went a block at a time";
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both 24 MB strings on a failure.
    EXPECT_TRUE(fileBytes("大音效.MP3") == tagged("大音效", audio)) << "the tag, then the audio byte for byte";
    EXPECT_EQ(folderNames(), beforePlus({"大音效.MP3"})) << "no temporary file is left";
    EXPECT_EQ(note(1), "恭喜你音效收藏,成功");
}

}  // namespace
}  // namespace sonivex
