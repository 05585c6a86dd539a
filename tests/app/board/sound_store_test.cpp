// The sound store and the board: the category titles with their counts, renewed in the
// store's group caption and the category list's row alike; sounds added to the current
// category only; the board refilled from a category; the hotkey marks of the tiles.

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "app/frame/AppAssets.h"
#include "app/frame/AppLook.h"
#include "app/board/SoundTiles.h"
#include "app/board/SoundStore.h"
#include "app/support/PagesScene.h"
#include "ui/draw/GdiImage.h"

namespace sonivex {
namespace {

// Only the text between the first "(" and the next ")" changes. In "a(b)c(3)" the 3 stays, in
// ")x(y)" the leading ")" is passed over, and a title without a complete pair comes back as it
// was.
TEST(CategoryTitleTest, TheCountReplacesTheTextInTheFirstBrackets) {
    const struct {
        const char* title;
        const char* renewed;
    } titles[] = {
        {"默认音效(3)", "默认音效(7)"},  {"新分类(空)", "新分类(7)"},  {"笑声(12)", "笑声(7)"},
        {"a(b)c(3)", "a(7)c(3)"},        {")x(y)", ")x(7)"},          {"()", "(7)"},
        {"无括号", "无括号"},            {"只开(不关", "只开(不关"}, {"", ""},
    };
    for (const auto& row : titles) EXPECT_EQ(titleWithCount(row.title, 7), row.renewed) << row.title;
    EXPECT_EQ(newCategoryTitle("音乐"), "音乐(空)");
    EXPECT_EQ(defaultCategoryTitle(0), "默认音效(空)");
    // A count of 0 is written as 空, not as a digit. withCategoryCount differs here: its own test
    // expects "(0)" for the same count.
    EXPECT_EQ(titleWithCount("铃声(3)", 0), "铃声(空)");
    EXPECT_EQ(titleWithCount(newCategoryTitle("音乐"), 1), "音乐(1)");
}

class CategoryCountTest : public testing::PagesScene {};

// The groups are created without any sounds, so the 3 expected below can come only from the rows
// of soundLists[0]. The function counts the board, not the store.
TEST_F(CategoryCountTest, TheBoardsRowCountGoesIntoCaptionAndRow) {
    AppGlobals& g = globals();
    // Group and list row are inserted in step, so number 1 is the default category and number 2
    // the new one in both places.
    for (const std::string& title : {defaultCategoryTitle(2), newCategoryTitle("掌声")}) {
        g.soundGroupList.insertGroup(title);
        ItemArgs row;
        row.text = title;
        g.soundLists[2].insertItem(row);
    }
    for (int n = 0; n < 3; ++n) g.soundLists[0].insertItem({});

    renewCategoryCount(2);
    EXPECT_EQ(g.soundGroupList.groupCaption(2), "掌声(3)");
    EXPECT_EQ(g.soundLists[2].getCellText(2), "掌声(3)");
    EXPECT_EQ(g.soundGroupList.groupCaption(1), "默认音效(2)") << "other categories keep theirs";
    EXPECT_EQ(g.soundLists[2].getCellText(1), "默认音效(2)");

    // With the board empty the count is 0, so category 1 goes from "(2)" to "(空)" although its
    // number was never touched in between.
    g.soundLists[0].clearItems();
    renewCategoryCount(1);
    EXPECT_EQ(g.soundGroupList.groupCaption(1), "默认音效(空)") << "an emptied category reads as a new one";
    EXPECT_EQ(g.soundLists[2].getCellText(1), "默认音效(空)");

    // Categories are numbered from 1 and two exist. 0, 3 and -1 therefore name none, and must
    // neither fail nor add a group or row.
    for (int outside : {0, 3, -1}) renewCategoryCount(outside);
    EXPECT_EQ(g.soundGroupList.getGroupCount(), 2);
    EXPECT_EQ(g.soundLists[2].getItemCount(), 2);
}

class SoundRowTest : public testing::PagesScene {
protected:
    void SetUp() override {
        // The base set-up runs first, so nothing it puts into the globals can overwrite the
        // picture and colour stored below.
        PagesScene::SetUp();
        // A plain mark, held as the mark of the skin colour in use.
        globals().skinIcons[8] = testing::plainPicture(16, 16, 0x2060E0);
        globals().values.skinIconColours[8] = appLook().skinColour;
    }
    static ListViewElement& board() { return globals().soundLists[0]; }
    static GroupListElement& store() { return globals().soundGroupList; }
    // Fills the store alone: the board gets no tiles, and the count in the title is whatever the
    // caller wrote. Each sound's path is built from its name, which lets a test work out the
    // expected path again.
    static void addCategory(const std::string& title, std::initializer_list<const char*> sounds) {
        const int group = store().insertGroup(title);
        for (const char* sound : sounds) {
            GroupItemArgs item;
            item.text = sound;
            item.dataText = std::string("C:\\声音\\") + sound + ".mp3";
            store().insertItem(group, item);
        }
    }
};

// Only the tiles whose text carries the hotkey tag get the mark, at its place in the tile.
TEST_F(SoundRowTest, TaggedTilesGetTheHotkeyMark) {
    // The tag may follow other text, as in the second and third rows, but an opening cut short
    // such as "【快捷" does not count as one.
    const struct {
        const char* itemText;
        bool marked;
    } rows[] = {{"掌声雷动欢呼", false},
                {"ab" "【快捷键Ctrl + A】", true},
                {"多人大笑声【快捷键F2】", true},
                {"【快捷", false},
                {"", false}};
    for (const auto& row : rows) addSoundRow(row.itemText, "D:\\a\\b.mp3");
    markHotkeyRows();
    // Tiles count from 1 and the array from 0, hence rows[r - 1] throughout.
    for (int r = 1; r <= static_cast<int>(std::size(rows)); ++r) {
        SCOPED_TRACE(rows[r - 1].itemText);
        const ListViewItem& tile = *board().item(r);
        EXPECT_EQ(hasHotkeyTag(rows[r - 1].itemText), rows[r - 1].marked);
        EXPECT_EQ(tile.markVisible, rows[r - 1].marked ? 1 : 0);
        if (rows[r - 1].marked) {
            EXPECT_EQ(tile.markImage0, globals().skinIcons[8]);
            EXPECT_EQ(tile.markImage2, globals().skinIcons[8]);
            EXPECT_EQ(tile.markOffset, (ValuePair{102, 17}));
        }
    }
    EXPECT_EQ(hotkeyTag("Ctrl + A"), "【快捷键Ctrl + A】");
}

// The expected counts add up from case to case, so the order of the cases matters. Category 2
// takes the first sound and category 1 the second; 0, 3 and -4 name no category and leave every
// count as it was. The board starts at 0 although category 1 already holds a sound, because
// addCategory fills only the store.
TEST_F(SoundRowTest, ASoundGoesIntoTheCurrentCategoryOnly) {
    addCategory(defaultCategoryTitle(1), {"掌声"});
    addCategory(newCategoryTitle("笑声"), {});
    const struct {
        int current;
        int boardRows, items1, items2;
    } cases[] = {{2, 1, 1, 1}, {1, 2, 2, 1}, {0, 2, 2, 1}, {3, 2, 2, 1}, {-4, 2, 2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        globals().values.currentCategory = c.current;
        addSoundToCurrentCategory("欢呼", "C:\\欢呼.mp3");
        EXPECT_EQ(board().getItemCount(), c.boardRows) << "a tile only with its stored sound";
        EXPECT_EQ(store().getItemCount(1), c.items1);
        EXPECT_EQ(store().getItemCount(2), c.items2);
    }
    EXPECT_EQ(store().getText(2, 1), "欢呼");
    EXPECT_EQ(store().getItemData(2, 1), "C:\\欢呼.mp3");
}

// A tile keeps the sound's full text, hotkey tag included, as its item data and the path as its
// tip. Filling the board also sets the marks: tile 2 has one without a call to markHotkeyRows.
TEST_F(SoundRowTest, TheBoardShowsACategoryInStoreOrder) {
    addCategory(defaultCategoryTitle(3), {"掌声", "笑声【快捷键F3】", "欢呼"});
    addCategory(newCategoryTitle("空的"), {});
    showCategorySounds(1);
    ASSERT_EQ(board().getItemCount(), 3);
    const char* expected[] = {"掌声", "笑声【快捷键F3】", "欢呼"};
    for (int row = 1; row <= 3; ++row) {
        EXPECT_EQ(board().getItemData(row), expected[row - 1]);
        EXPECT_EQ(board().getCellTip(row), std::string("C:\\声音\\") + expected[row - 1] + ".mp3");
    }
    EXPECT_EQ(board().item(2)->markVisible, 1);
    // Category 2 exists but is empty, so the three tiles from before must go. 7 and 0 name no
    // category and must leave the board without rows too.
    for (int category : {2, 7, 0}) {
        showCategorySounds(category);
        EXPECT_EQ(board().getItemCount(), 0) << category;
    }
}

TEST_F(SoundRowTest, ATileGetsItsIdlePicturesBack) {
    const int row = addSoundRow("掌声", "C:\\掌声.mp3");
    const std::string idle = appAssetBytes("sound_tile.png"), hot = appAssetBytes("sound_tile_hot.png");
    ItemChange playing;
    playing.icon = playing.hoverImage = playing.pressedImage = appAssetBytes("sound_tile_playing.png");
    // All three pictures are replaced first, so the check below fails if showIdleTile misses one
    // of them. Hover and pressed share the hot picture.
    board().setItem(row, playing);
    showIdleTile(row);
    const ListViewItem& tile = *board().item(row);
    EXPECT_EQ((std::vector<std::string>{tile.icon, tile.hoverImage, tile.pressedImage}),
              (std::vector<std::string>{idle, hot, hot}));
    // The comparison above also holds for empty pictures, but the size check needs real ones to
    // load.
    if (idle.empty() || hot.empty()) GTEST_SKIP() << "tile pictures not drawn yet";
    for (const std::string* bytes : {&idle, &hot}) {
        GdiImage picture;
        ASSERT_EQ(picture.loadFromBytes(*bytes), 0);
        EXPECT_EQ(picture.width(), 135);
        EXPECT_EQ(picture.height(), 40);
    }
}

TEST_F(SoundRowTest, ARemovedHotkeyMarkLeavesClearPictures) {
    const int row = addSoundRow("掌声【快捷键F1】", "C:\\掌声.mp3");
    const int plain = addSoundRow("笑声", "C:\\笑声.mp3");
    markHotkeyRows();
    showHotkeyMark(row, false);
    const ListViewItem& tile = *board().item(row);
    // Taking a mark away leaves 20 by 20 pictures that still load in all three places, not empty
    // strings.
    for (const std::string* mark : {&tile.markImage0, &tile.markImage1, &tile.markImage2}) {
        GdiImage picture;
        ASSERT_EQ(picture.loadFromBytes(*mark), 0);
        EXPECT_EQ(picture.width(), 20);
        EXPECT_EQ(picture.height(), 20);
    }
    showPage(2);
    board().redraw();
    // The mark's place in a tile, in window coordinates.
    const auto markPoint = [&](int r) {
        const platform::RectF t = board().getItemRect(r);
        // 102 and 17 are the mark's offset in the tile, and 5 more lands inside the 16 by 16 mark,
        // which spans 102 to 117 across.
        return platform::Point{75 + static_cast<int>(t.x) + 102 + 5, 69 + static_cast<int>(t.y) + 17 + 5};
    };
    const platform::Point marked = markPoint(row), unmarked = markPoint(plain);
    // Compared with a tile that was never marked, not with a fixed colour, so the tile's own look
    // may change without breaking this.
    EXPECT_EQ(shownPixel(marked.x, marked.y), shownPixel(unmarked.x, unmarked.y))
        << "the tile looks like one that never had a mark";
    showHotkeyMark(row, true);
    board().redraw();
    // The same point now shows the colour given in SetUp, which proves that the earlier comparison
    // looked at the right spot.
    EXPECT_EQ(shownPixel(marked.x, marked.y), 0x2060E0u) << "the mark";
}

}  // namespace
}  // namespace sonivex
