#include "app/globals/AppGlobals.h"

#include <gtest/gtest.h>

namespace sonivex {
namespace {

TEST(AppGlobalsTest, BuiltEmptyOnceAndFreedAgain) {
    freeGlobals();
    EXPECT_FALSE(globalsBuilt());
    initGlobals();
    ASSERT_TRUE(globalsBuilt());
    AppGlobals* first = &globals();
    first->values.inputResult = "kept";
    initGlobals();
    EXPECT_EQ(&globals(), first);
    EXPECT_EQ(globals().values.inputResult, "kept");
    for (int id : globals().hotkeyIds) EXPECT_EQ(id, 0);
    for (const std::string& icon : globals().skinIcons) EXPECT_TRUE(icon.empty());
    EXPECT_FALSE(globals().mainFrame.isCreated());
    freeGlobals();
    EXPECT_FALSE(globalsBuilt());
    freeGlobals();
}

}  // namespace
}  // namespace sonivex
