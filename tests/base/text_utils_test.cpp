/*
 * Checks text helpers that work on GBK bytes: splitting paths, cutting to a number of characters,
 * finding text between markers, replacing, converting code pages and decoding URL escapes. The
 * recurring danger is a double-byte character whose second byte equals an ASCII character such as
 * a backslash or "A"; a plain byte search would match inside it. Most tests run a table of cases,
 * and the label passed to SCOPED_TRACE names the one that fails.
 */
#include "base/TextUtils.h"

#include <gtest/gtest.h>

namespace sonivex {
namespace {

const std::string kTrail5C = "昞";  // GBK 95 5C

TEST(TextUtils, FileNamePartsAreGbkAware) {
    struct Case {
        const char* label;
        std::string path;
        std::string extension;
        std::string name;
        std::string nameWithExtension;
    };
    // The extension starts at the last dot, so "a.b.mp3" splits into "a.b" and ".mp3". For the
    // path ending in 昞, a byte search for the last backslash would stop at its trail byte and
    // return an empty name.
    const Case cases[] = {
        {"two dots", "C:\\snd\\a.b.mp3", ".mp3", "a.b", "a.b.mp3"},
        {"no extension", "C:\\snd\\readme", "", "readme", "readme"},
        {"ends in separator", "C:\\snd\\", "", "", ""},
        {"slashes", "/home/u/音效.wav", ".wav", "音效", "音效.wav"},
        {"trail byte in folder", "C:\\" + kTrail5C + "\\a.mp3", ".mp3", "a", "a.mp3"},
        {"trail byte ends name", "C:\\x\\" + kTrail5C, "", kTrail5C, kTrail5C},
        {"trail byte before dot", "C:\\x\\" + kTrail5C + ".mp3", ".mp3", kTrail5C, kTrail5C + ".mp3"},
        {"bare name", "a.mp3", ".mp3", "a", "a.mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(fileExtension(c.path), c.extension);
        EXPECT_EQ(fileNameFromPath(c.path), c.name);
        EXPECT_EQ(fileNameFromPath(c.path, true), c.nameWithExtension);
    }
}

// The limit counts characters, not bytes: "a音b效cd" cut to 4 keeps 6 bytes. Full-width letters turn
// into ASCII, A3 C1 becoming 41, which is the second byte less 80 hex. The same sum would turn A3
// A4 into "$", so that sign has to be exempt.
TEST(TextUtils, CutToFullWidthCountsCharactersAndComesBackHalfWidth) {
    struct Case {
        const char* label;
        std::string text;
        int n;
        std::string cut;
    };
    const Case cases[] = {
        {"ascii", "abcdef", 4, "abcd"},
        {"two chinese whole", "音效", 4, "音效"},
        {"mixed", "a音b效cd", 4, "a音b效"},
        {"chinese cut", "导师按键提示", 4, "导师按键"},
        {"full-width letters come back half-width", "\xA3\xC1\xA3\xC2\xA3\xC3", 2, "AB"},  // ＡＢＣ
        {"full-width yen sign is not ascii", "\xA3\xA4x", 1, "\xA3\xA4"},                   // ￥ stays
        {"ideographic space", "\xA1\xA1z", 2, " z"},
        {"blank and dollar", " $x", 2, " $"},
        {"zero", "abc", 0, ""},
        {"negative", "abc", -1, ""},
        {"longer than text", "ab", 10, "ab"},
        {"trail byte 5C character", "a" + kTrail5C + "b", 2, "a" + kTrail5C},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(cutToFullWidth(c.text, c.n), c.cut);
    }
}

TEST(TextUtils, TextBetweenMarkers) {
    EXPECT_EQ(textBetweenMarkers("x【快捷键F5】y", "【快捷键", "】"), "F5");
    EXPECT_EQ(textBetweenMarkers("x【快捷键F5y", "【快捷键", "】"), "");
    EXPECT_EQ(textBetweenMarkers("no start", "【", "】"), "");
    // "#引号" inside a marker stands for a double quote, so the start marker matches href=" in the
    // text.
    EXPECT_EQ(textBetweenMarkers("<a href=\"/s/1\">", "href=#引号", "#引号"), "/s/1");
    EXPECT_EQ(textBetweenMarkers("<A HREF=x>", "href=", ">", 1, true), "x");
    EXPECT_EQ(textBetweenMarkers("<A HREF=x>", "href=", ">"), "");
    // The search starts at position 2, behind the first "[", so the next complete pair is the one
    // around "b".
    EXPECT_EQ(textBetweenMarkers("[a][b]", "[", "]", 2), "b");
    EXPECT_EQ(textBetweenMarkers("[a]", "[", "]", 100), "");
}

// No count means no limit, while a count of 0 replaces nothing. The steps run in order on the
// result so far: "a-b-c" becomes "abc", the empty search text is skipped, and "b" to "bb" gives
// "abbc". Inserted text is not searched again, or "a" to "aa" would never end.
TEST(TextUtils, ReplaceTexts) {
    EXPECT_EQ(replaceTexts("aAaA", std::nullopt, 1, false, {{"a", "x"}}), "xxxx");
    EXPECT_EQ(replaceTexts("aAaA", std::nullopt, 1, true, {{"a", "x"}}), "xAxA");
    EXPECT_EQ(replaceTexts("aaaa", 2, 1, true, {{"a", "x"}}), "xxaa");
    EXPECT_EQ(replaceTexts("aaaa", 0, 1, true, {{"a", "x"}}), "aaaa");
    EXPECT_EQ(replaceTexts("aaaa", std::nullopt, 3, true, {{"a", "x"}}), "aaxx");
    EXPECT_EQ(replaceTexts("a-b-c", std::nullopt, 0, true, {{"-", ""}, {"", "z"}, {"b", "bb"}}), "abbc");
    EXPECT_EQ(replaceTexts("aa", std::nullopt, 1, true, {{"a", "aa"}}), "aaaa");
}

TEST(TextUtils, WithoutCaseOnlyWholeCharactersMatch) {
    // "丄" is 81 41: its trail byte is the letter "A".
    struct Case {
        const char* label;
        std::string text;
        std::optional<int> count;
        int start;
        Replacement step;
        std::string result;
    };
    // Character borders are judged on the text as already changed. In "aa" the first replacement
    // leaves 81 61, now one double-byte character, so the second "a" is a trail byte and stays.
    // "\x81" "a" is written as two literals because a hex escape would otherwise take in the "a"
    // as another digit.
    const Case cases[] = {
        {"a trail byte is no letter", "丄a丄A", std::nullopt, 1, {"a", "x"}, "丄x丄x"},
        {"start inside a character", "丄A", std::nullopt, 2, {"a", "x"}, "丄x"},
        {"double-byte find", "丄丄a", std::nullopt, 1, {"丄", "-"}, "--a"},
        {"find ending in a lead byte", "a丄", std::nullopt, 1, {"a\x81", "x"}, "a丄"},
        {"replacement joins the next letter", "aa", std::nullopt, 1, {"a", "\x81"}, "\x81" "a"},
        {"count after a join", "aab", 2, 1, {"A", "\x81"}, "\x81" "ab"},
        {"letters fold", "aAbB", std::nullopt, 1, {"AB", "-"}, "a-B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(replaceTexts(c.text, c.count, c.start, false, {c.step}), c.result);
    }
    // The bytes 41 3D of "丄=" look like "A=", so a byte search ignoring case would return "1".
    EXPECT_EQ(textBetweenMarkers("丄=1;a=2;", "a=", ";", 1, true), "2");
}

TEST(TextUtils, WithCaseOnlyWholeCharactersMatchToo) {
    // A byte search would find "A" in the trail byte of "丄" (81 41) and break the character.
    EXPECT_EQ(replaceTexts("丄", std::nullopt, 1, true, {{"A", "x"}}), "丄");
    EXPECT_EQ(replaceTexts("x丄Ay", std::nullopt, 1, true, {{"A", "-"}}), "x丄-y");
    // Start position 2 lies inside the first character, so that one is kept and matching begins
    // with the second.
    EXPECT_EQ(replaceTexts("丄丄", std::nullopt, 2, true, {{"丄", "-"}}), "丄-");
    EXPECT_EQ(replaceTexts("aa", std::nullopt, 1, true, {{"a", "\x81"}}), "\x81" "a");
    EXPECT_EQ(textBetweenMarkers("丄=1;A=2;", "A=", ";"), "2");
}

// UTF-16 is held as little-endian bytes, so U+97F3 is F3 97. Two zero bytes end the converted text
// unless the flag of gbkToUtf16Bytes() drops them, though empty input gives empty output there.
// Code page 65001 is UTF-8 and 936 is GBK.
TEST(TextUtils, CodePageHelpers) {
    EXPECT_EQ(gbkToUtf16Bytes("A"), std::string("A\0\0\0", 4));
    EXPECT_EQ(gbkToUtf16Bytes("A", true), std::string("A\0", 2));
    EXPECT_EQ(gbkToUtf16Bytes(""), "");
    EXPECT_EQ(gbkToUtf16Bytes("音", true), "\xF3\x97");  // U+97F3
    const std::string utf8 = reinterpret_cast<const char*>(u8"音效");
    EXPECT_EQ(multiByteToWide(utf8), std::string("\xF3\x97\x48\x65\0\0", 6));
    // Conversion stops at the first NUL, so "cd" is lost and only "ab" with its terminator
    // remains.
    EXPECT_EQ(multiByteToWide(std::string("ab\0cd", 5)), std::string("a\0b\0\0\0", 6));
    EXPECT_EQ(wideToMultiByte(multiByteToWide(utf8)), "音效");
    EXPECT_EQ(wideToMultiByte(std::string("a\0\0\0b\0", 6)), "a");
    EXPECT_EQ(wideToMultiByte(multiByteToWide(utf8), 65001), utf8);
    EXPECT_EQ(utfEightToGbk(utf8), "音效");
    EXPECT_EQ(multiByteToWide("音", 936), std::string("\xF3\x97\0\0", 4));
}

// A "%" is decoded only when two hexadecimal digits follow; otherwise it is copied and reading
// goes on with the next byte. In "%%41" the first "%" therefore stays and "%41" becomes "A". "%00"
// is left as written, so decoding puts no NUL byte into the text.
TEST(TextUtils, UrlDecodeNeverReadsPastTheEnd) {
    struct Case {
        const char* label;
        std::string text;
        std::string decoded;
    };
    const Case cases[] = {
        {"plus stays", "a+b%20c", "a+b c"},
        {"lower-case digits", "%e4%bd%a0", "\xE4\xBD\xA0"},
        {"percent at end", "abc%", "abc%"},
        {"one digit at end", "abc%4", "abc%4"},
        {"not hexadecimal at end", "abc%zz", "abc%zz"},
        {"half hexadecimal", "%4g1", "%4g1"},
        {"lone percent", "%", "%"},
        {"percent percent", "%%41", "%A"},
        {"NUL escape kept", "a%00b", "a%00b"},
        {"high byte", "%FF", "\xFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(urlDecode(c.text), c.decoded);
    }
    // With the flag set, the decoded bytes are taken as UTF-8 and converted to GBK.
    EXPECT_EQ(urlDecode("%e4%bd%a0", true), "你");
    EXPECT_EQ(urlDecode("%e4%bd", true), "?");  // a broken UTF-8 sequence does not crash
}

}  // namespace
}  // namespace sonivex
