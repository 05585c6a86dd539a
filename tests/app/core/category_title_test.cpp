// The count in a category's title.
#include <gtest/gtest.h>

#include "app/core/CategoryTitle.h"

namespace sonivex {
namespace {

TEST(CategoryTitleTest, TheCountBetweenTheFirstBracketsIsReplaced) {
    const struct {
        const char* title;
        int count;
        const char* renewed;
    } rows[] = {
        {"默认音效(12)", 13, "默认音效(13)"},
        {"铃声(空)", 1, "铃声(1)"},
        {"铃声()", 0, "铃声(0)"},
        {"a(b)(3)", 4, "a(4)(3)"},           // the first pair, whatever it holds
        {"掌声(9)尾", 10, "掌声(10)尾"},
        {"无括号", 2, "无括号"},              // no pair: unchanged
        {"半个(括号", 2, "半个(括号"},
        {"反)的(", 2, "反)的("},
        {"", 1, ""},
    };
    for (const auto& row : rows) EXPECT_EQ(withCategoryCount(row.title, row.count), row.renewed) << row.title;
}

}  // namespace
}  // namespace sonivex
