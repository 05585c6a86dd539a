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

namespace platform {
namespace {

TEST(Codepage, CodePageNumbersConvert) {
    EXPECT_EQ(multiByteToWideChar(CP_GBK, "音").value_or(u"?"), u"音");
    EXPECT_EQ(multiByteToWideChar(CP_UTF8, reinterpret_cast<const char*>(u8"音")).value_or(u"?"), u"音");
    EXPECT_EQ(multiByteToWideChar(CP_ACP, "音").value_or(u"?"), u"音");
    EXPECT_EQ(wideCharToMultiByte(CP_ACP, u"音a").value_or(""), "音a");
    EXPECT_EQ(wideCharToMultiByte(CP_UTF8, u"音").value_or(""), reinterpret_cast<const char*>(u8"音"));
    EXPECT_EQ(wideCharToMultiByte(CP_GBK, u"a\U0001F600").value_or(""), "a?");
    EXPECT_FALSE(multiByteToWideChar(12345, "a").has_value());
}

TEST(Codepage, FullWidthCoversTheAsciiBlockOnly) {
    EXPECT_EQ(toFullWidth(u" a~$音"), u"\u3000\uFF41\uFF5E\uFF04音");
    EXPECT_EQ(toHalfWidth(u"\u3000\uFF41\uFF5E\uFF04\uFFE5音"), u" a~$\uFFE5音");
}

}  // namespace
}  // namespace platform
