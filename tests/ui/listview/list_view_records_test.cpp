// The list that holds a fresh row's blank button: it reads as one default entry until
// something writes to it, and copies stay apart.
#include <gtest/gtest.h>

#include "ui/listview/ListViewRecords.h"

namespace sonivex::testing {
namespace {

TEST(SlotListTest, ReadsOneDefaultEntryUntilWrittenThenHoldsWhatWasWritten) {
    SlotList<platform::Rect> list;
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], platform::Rect{});
    EXPECT_EQ(list.at(0), platform::Rect{});
    EXPECT_THROW((void)list.at(1), std::out_of_range);
    EXPECT_EQ(std::distance(list.begin(), list.end()), 1);

    // The first write makes the default entry real, keeping it.
    list.edit().push_back({1, 2, 3, 4});
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], platform::Rect{});
    EXPECT_EQ(list[1], (platform::Rect{1, 2, 3, 4}));

    SlotList<platform::Rect> copy = list;
    copy.edit()[1] = {5, 6, 7, 8};
    EXPECT_EQ(list[1], (platform::Rect{1, 2, 3, 4}));

    // Emptied, it stays empty: the default entry does not come back.
    list.edit().clear();
    EXPECT_EQ(list.size(), 0u);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.begin(), list.end());
    EXPECT_EQ(copy.size(), 2u);
}

TEST(SlotListTest, AFreshRowsBlankButtonIsADefaultButton) {
    const ListViewItem row;
    ASSERT_EQ(row.buttons.size(), 1u);
    EXPECT_EQ(row.buttons[0].present, 0);
    EXPECT_EQ(row.buttons[0].skin.isSet(), 0);
    EXPECT_EQ(row.buttonRects.size(), 1u);
}

}  // namespace
}  // namespace sonivex::testing
