#include "platform/kernel/codepage.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Codepage, SourceLiteralsAreGbk) {
    const std::string volume = "音量%";
    EXPECT_EQ(volume, "\xD2\xF4\xC1\xBF\x25");
    EXPECT_EQ(gbkToUtf8(volume), reinterpret_cast<const char*>(u8"音量%"));
    EXPECT_EQ(utf8ToGbk(reinterpret_cast<const char*>(u8"音量%")), volume);
}

TEST(Codepage, StrictConversionRefusesWhatGbkCannotHold) {
    EXPECT_FALSE(utf8ToGbkStrict("\xF0\x9F\x98\x80").has_value());  // an emoji
    EXPECT_EQ(utf8ToGbk("a\xF0\x9F\x98\x80z"), "a?z");
}

TEST(Codepage, Utf16RoundTrip) {
    const std::string text = "默认音效 abc";
    EXPECT_EQ(utf16ToGbk(gbkToUtf16(text)), text);
    EXPECT_EQ(gbkToUtf16("A"), u"A");
}

}  // namespace
}  // namespace platform
