// The category titles: the count between the first "(" and the ")" after it, renewed in
// the store's group caption and the category list's row alike.
#include "app/screens/SoundStore.h"

#include <gtest/gtest.h>

#include "pages_scene.h"

namespace sonivex {
namespace {

TEST(CategoryTitleTest, TheCountReplacesTheTextInTheFirstBrackets) {
    // A title without a complete pair comes back unchanged. In ")x(y)" the closing bracket before
    // the first opening one is skipped, and "a(b)c(3)" changes only its first pair.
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
    EXPECT_EQ(defaultCategoryTitle(0), "默认音效(0)");
    // The 空 of a new category is replaced just as a number is.
    EXPECT_EQ(titleWithCount(newCategoryTitle("音乐"), 1), "音乐(1)");
}

class CategoryCountTest : public testing::PagesScene {};

TEST_F(CategoryCountTest, TheBoardsRowCountGoesIntoCaptionAndRow) {
    AppGlobals& g = globals();
    // Caption and row are checked at the same position, so both lists take the titles in one
    // order: 1 is the default category, 2 the new one.
    for (const std::string& title : {defaultCategoryTitle(2), newCategoryTitle("掌声")}) {
        g.soundGroupList.insertGroup(title);
        ItemArgs row;
        row.text = title;
        g.soundLists[2].insertItem(row);
    }
    // Blank rows do, as only the number of rows in soundLists[0] matters here.
    for (int n = 0; n < 3; ++n) g.soundLists[0].insertItem({});

    renewCategoryCount(2);
    EXPECT_EQ(g.soundGroupList.groupCaption(2), "掌声(3)");
    EXPECT_EQ(g.soundLists[2].getCellText(2), "掌声(3)");
    EXPECT_EQ(g.soundGroupList.groupCaption(1), "默认音效(2)") << "other categories keep theirs";
    EXPECT_EQ(g.soundLists[2].getCellText(1), "默认音效(2)");

    // An emptied board gives the digit 0, not 空.
    g.soundLists[0].clearItems();
    renewCategoryCount(1);
    EXPECT_EQ(g.soundGroupList.groupCaption(1), "默认音效(0)");
    EXPECT_EQ(g.soundLists[2].getCellText(1), "默认音效(0)");

    // With two categories, positions 0, 3 and -1 are out of range and must not add or remove
    // anything.
    for (int outside : {0, 3, -1}) renewCategoryCount(outside);
    EXPECT_EQ(g.soundGroupList.getGroupCount(), 2);
    EXPECT_EQ(g.soundLists[2].getItemCount(), 2);
}

}  // namespace
}  // namespace sonivex
