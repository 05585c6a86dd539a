/*
 * Tests the escaping of text fields for list files and the cutting of a text into pieces.
 * escapeField must remove braces, line breaks and the field separator, and unescapeField must give
 * the original bytes back. The search goes byte by byte, so a marker formed by parts of
 * neighbouring characters counts as well.
 */
#include "app/core/ListFileText.h"

#include <gtest/gtest.h>

#include <string>

namespace sonivex {
namespace {

struct EscapeCase {
    const char* name;
    std::string text;
};

// Texts that must come back unchanged and whose escaped form holds no marker of the files.
const EscapeCase kEscapeCases[] = {
    {"plain", "鼓掌"},
    {"path", "D:\\s\\a.mp3"},
    {"braces", "D:\\{x}\\a.mp3"},
    {"separator", "左←→右"},
    {"line breaks", "a\r\nb\rc\nd"},
    {"escape byte", std::string("a\xFF(b\xFF", 6)},
    {"brace as trail byte", "\x81\x7B\x81\x7D"},
    {"separator across characters", "\x81\xA1\xFB\xA1\xFA\x41"},
    {"empty", ""},
};

TEST(ListFileText, EscapedFieldsHoldNoMarkerAndComeBack) {
    for (const auto& c : kEscapeCases) {
        SCOPED_TRACE(c.name);
        const std::string escaped = escapeField(c.text);
        EXPECT_EQ(escaped.find_first_of("{}\r\n"), std::string::npos);
        EXPECT_EQ(escaped.find(kFieldSeparator), std::string::npos);
        EXPECT_EQ(unescapeField(escaped), c.text);
    }
}

TEST(ListFileText, TextWithoutEscapeByteReadsAsItStands) {
    // What files written before the escape hold: every byte but 0xFF.
    std::string all;
    // Stops at 254, so 0xFF is left out; the zero byte, braces and line breaks are in, and reading
    // must not touch them.
    for (int b = 0; b < 255; ++b) all += static_cast<char>(b);
    EXPECT_EQ(unescapeField(all), all);
    EXPECT_EQ(escapeField("鼓掌 D:\\s\\a.mp3"), "鼓掌 D:\\s\\a.mp3");
}

TEST(ListFileText, UnknownOrCutEscapeIsKept) {
    EXPECT_EQ(unescapeField(std::string("a\xFFZ", 3)), std::string("a\xFFZ", 3));
    EXPECT_EQ(unescapeField(std::string("a\xFF", 2)), std::string("a\xFF", 2));
    // The first two bytes are an escaped 0xFF and become one; the third has nothing after it and
    // is kept, which makes two.
    EXPECT_EQ(unescapeField(std::string("\xFF\xFF\xFF", 3)), std::string("\xFF\xFF", 2));
}

TEST(ListFileText, SplitKeepsInnerEmptiesAndDropsOneTrailingEmpty) {
    using V = std::vector<std::string_view>;
    const struct {
        const char* name;
        std::string_view text;
        V pieces;
    } cases[] = {
        {"empty text", "", V{}},
        {"no separator", "a", V{"a"}},
        {"inner empty", "a,,b", V{"a", "", "b"}},
        {"leading empty", ",a", V{"", "a"}},
        {"trailing separator", "a,", V{"a"}},
        {"two trailing separators", "a,,", V{"a", ""}},
        {"separator alone", ",", V{""}},
    };
    for (const auto& c : cases) EXPECT_EQ(splitPieces(c.text, ","), c.pieces) << c.name;
    // The limit drops the rest: c and d are not joined to the last piece. The extra parentheses
    // keep the macro from taking the comma in the braces as its own.
    EXPECT_EQ(splitPieces("a,b,c,d", ",", 2), (V{"a", "b"}));
}

}  // namespace
}  // namespace sonivex
