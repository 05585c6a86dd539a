#include "platform/kernel/collate.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Collate, LocaleOrder) {
    EXPECT_LT(compareTextsLocale("a.mp3", "b.mp3"), 0);
    EXPECT_GT(compareTextsLocale("b", "a"), 0);
    EXPECT_EQ(compareTextsLocale("same", "same"), 0);
    EXPECT_LT(compareTextsLocale("a", "A"), 0);   // lower case first for otherwise equal letters
    EXPECT_LT(compareTextsLocale("A", "b"), 0);   // letters before case: not byte order
    EXPECT_LT(compareTextsLocale("阿", "博"), 0);  // pinyin order: a before bo
    EXPECT_LT(compareTextsLocale("10", "9"), 0);
    EXPECT_LT(compareTextsLocale("z", "阿"), 0);  // Latin before Chinese
}

TEST(Collate, UpperCaseLeavesDoubleByteCharactersAlone) {
    EXPECT_EQ(upperCaseGbk("abc音z"), "ABC音Z");
    EXPECT_EQ(upperCaseGbk("\x81\x61x"), "\x81\x61X");  // 0x61 here is a trail byte
}

}  // namespace
}  // namespace platform
