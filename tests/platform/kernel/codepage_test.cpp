/*
 * Checks conversions between GBK, UTF-8, UTF-16 and numbered code pages, first against fixed bytes
 * and then against the system's iconv. The comparison tests pass the same bytes to the converters
 * and to a plain iconv helper that gives nothing on failure, so refusals are compared as well as
 * results. UTF-16 text goes in as raw little-endian bytes. The GBK tables are process-wide state
 * that fills as texts are converted, so the tests of how they are built run in a child process and
 * report through its exit code.
 */
#include "platform/kernel/codepage.h"
#include "platform/kernel/charset_codecs.h"
#include "platform/kernel/paths.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Plain narrow literals must be compiled to GBK, while u8 literals stay UTF-8. The other tests
// that write Chinese in plain quotes depend on this: here D2 F4 and C1 BF are the two characters
// and 25 is the percent sign.
TEST(Codepage, SourceLiteralsAreGbk) {
    const std::string volume = "音量%";
    EXPECT_EQ(volume, "\xD2\xF4\xC1\xBF\x25");
    EXPECT_EQ(gbkToUtf8(volume), reinterpret_cast<const char*>(u8"音量%"));
    EXPECT_EQ(utf8ToGbk(reinterpret_cast<const char*>(u8"音量%")), volume);
}

TEST(Codepage, StrictConversionRefusesWhatGbkCannotHold) {
    EXPECT_FALSE(utf8ToGbkStrict("\xF0\x9F\x98\x80").has_value());  // an emoji
    // The four bytes of the emoji are one character, so they give one question mark, not four.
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
    // The fallback differs from the expected text, so a refused conversion shows up as a failed
    // comparison.
    EXPECT_EQ(multiByteToWideChar(CP_GBK, "音").value_or(u"?"), u"音");
    EXPECT_EQ(multiByteToWideChar(CP_UTF8, reinterpret_cast<const char*>(u8"音")).value_or(u"?"), u"音");
    EXPECT_EQ(multiByteToWideChar(CP_ACP, "音").value_or(u"?"), u"音");
    EXPECT_EQ(wideCharToMultiByte(CP_ACP, u"音a").value_or(""), "音a");
    EXPECT_EQ(wideCharToMultiByte(CP_UTF8, u"音").value_or(""), reinterpret_cast<const char*>(u8"音"));
    // U+1F600 takes two UTF-16 units, yet it is replaced by a single mark.
    EXPECT_EQ(wideCharToMultiByte(CP_GBK, u"a\U0001F600").value_or(""), "a?");
    EXPECT_FALSE(multiByteToWideChar(12345, "a").has_value());
}

// ASCII from ! to ~ shifts by 0xFEE0, so a (0x61) becomes U+FF41 and $ (0x24) becomes U+FF04. The
// space does not follow that shift and maps to U+3000. U+FFE5 lies outside the block and must come
// back unchanged.
TEST(Codepage, FullWidthCoversTheAsciiBlockOnly) {
    EXPECT_EQ(toFullWidth(u" a~$音"), u"\u3000\uFF41\uFF5E\uFF04音");
    EXPECT_EQ(toHalfWidth(u"\u3000\uFF41\uFF5E\uFF04\uFFE5音"), u" a~$\uFFE5音");
}

}  // namespace
}  // namespace platform

#include <iconv.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

namespace platform {
namespace {

// The bare library, for comparison: nothing when the bytes do not convert cleanly.
std::optional<std::string> bareIconv(std::string_view bytes, const char* from, const char* to) {
    // iconv_open takes the target charset first, the reverse of this helper's parameter order.
    const iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    // Room enough that the output never runs out, which would look like a refusal: two bytes of
    // input get 16 bytes of output, while a GBK pair needs three in UTF-8.
    std::string out(bytes.size() * 4 + 8, '\0');
    char* in = const_cast<char*>(bytes.data());
    char* dst = out.data();
    std::size_t inLeft = bytes.size();
    std::size_t outLeft = out.size();
    // iconv reports both an invalid and a cut-off sequence as -1, so either one refuses the whole
    // text.
    const bool ok = iconv(cd, &in, &inLeft, &dst, &outLeft) != static_cast<std::size_t>(-1) && inLeft == 0;
    iconv_close(cd);
    if (!ok) return std::nullopt;
    // outLeft counts the bytes not written, so this trims the buffer to the converted text.
    out.resize(out.size() - outLeft);
    return out;
}

// The bytes are in the host's order, which matches UTF-16LE on a little-endian machine. The
// explicit length keeps zero bytes: u"a" gives 61 00.
std::string u16Bytes(std::u16string_view text) {
    return {reinterpret_cast<const char*>(text.data()), text.size() * 2};
}

// Covers all 65536 byte pairs, including two ASCII characters and leads with an impossible trail.
// Where iconv refuses a pair, the strict converters must refuse it too.
TEST(CodepageTables, EveryGbkSequenceConvertsAsIconvConvertsIt) {
    for (unsigned lead = 0; lead < 256; ++lead) {
        for (unsigned trail = 0; trail < 256; ++trail) {
            const std::string bytes = {static_cast<char>(lead), static_cast<char>(trail)};
            SCOPED_TRACE(testing::Message() << std::hex << lead << " " << trail);
            ASSERT_EQ(gbkToUtf8Strict(bytes), bareIconv(bytes, "GBK", "UTF-8"));
            ASSERT_EQ(convertCharset(bytes, "GBK", "UTF-16LE", false), bareIconv(bytes, "GBK", "UTF-16LE"));
        }
    }
}

TEST(CodepageTables, EveryBmpCharacterConvertsAsIconvConvertsIt) {
    for (char32_t c = 1; c < 0x10000; ++c) {
        // Surrogates are not characters and have no UTF-8 form. Without this skip, utf8 would be
        // empty and the dereferences below undefined.
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const std::string utf16 = u16Bytes(std::u16string(1, static_cast<char16_t>(c)));
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<unsigned>(c));
        const auto utf8 = bareIconv(utf16, "UTF-16LE", "UTF-8");
        ASSERT_EQ(utf16ToUtf8(std::u16string(1, static_cast<char16_t>(c))), utf8.value_or("?"));
        ASSERT_EQ(convertCharset(utf16, "UTF-16LE", "GBK", false), bareIconv(utf16, "UTF-16LE", "GBK"));
        ASSERT_EQ(utf8ToGbkStrict(*utf8), bareIconv(*utf8, "UTF-8", "GBK"));
        ASSERT_EQ(convertCharset(*utf8, "UTF-8", "UTF-16LE", false), utf16);
    }
}

TEST(CodepageTables, MixedTextsConvertAsIconvConvertsThem) {
    // Random runs of ASCII, Chinese and supplementary characters, both ways.
    std::mt19937 random(7);
    // Each piece is a whole character, the emoji with both its surrogates, so any joining of them
    // is valid UTF-16 and the iconv result below can be dereferenced. U+FEFF may land at the start
    // and must be kept as text, not dropped as a byte order mark.
    const std::u16string pieces[] = {u"a", u" ", u"\r\n", u"音", u"量", u"\u20AC", u"\u00B7", u"\U0001F600",
                                     u"\uFF01", u"\\", u"\u00E9", u"\uFEFF"};
    for (int round = 0; round < 500; ++round) {
        std::u16string text;
        // Zero to eleven pieces, so empty texts occur too.
        for (int k = static_cast<int>(random() % 12); k > 0; --k) text += pieces[random() % std::size(pieces)];
        const std::string utf16 = u16Bytes(text);
        const std::string utf8 = *bareIconv(utf16, "UTF-16LE", "UTF-8");
        SCOPED_TRACE(utf8);
        EXPECT_EQ(utf16ToUtf8(text), utf8);
        EXPECT_EQ(utf8ToUtf16(utf8), text);
        EXPECT_EQ(utf8ToGbkStrict(utf8), bareIconv(utf8, "UTF-8", "GBK"));
        // A text holding a character without a GBK form, such as the emoji, stops at the strict
        // comparison above. Only the others can make the way back unchanged.
        if (const auto gbk = bareIconv(utf8, "UTF-8", "GBK")) {
            EXPECT_EQ(gbkToUtf8(*gbk), utf8);
            EXPECT_EQ(gbkToUtf16(*gbk), text);
            EXPECT_EQ(utf16ToGbk(text), *gbk);
        }
    }
}

// The start converts its paths, which are ASCII on most systems, and reads a few dozen rows
// of GBK: a fresh process (the test re-run on its own) converts ASCII in every direction
// without the GBK tables, builds a lead byte's row at its first character read and a
// character's code at its first writing, and gives what iconv gives throughout.
TEST(CodepageTables, TheTablesAreBuiltAsFarAsTextsNeedThem) {
    // The threadsafe style runs the test binary anew for the child. A plain fork would inherit
    // tables that earlier tests had already built.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto run = [] {
        const std::string ascii = "/home/user/.local/share/sonivex/qvdat.dll";
        // The parent sees only the child's exit code, so a mismatch must end the process with 1
        // instead of using an EXPECT.
        const auto fail = [](const char* what) {
            std::fprintf(stderr, "failed: %s\n", what);
            std::exit(1);
        };
        if (programPath(ascii) != ascii || systemPath("C:\\a\\b.txt") != "C:/a/b.txt") fail("paths");
        if (gbkToUtf8(ascii) != ascii || utf8ToGbk(ascii) != ascii) fail("gbk and utf-8");
        if (gbkToUtf16("ab\r\n") != u"ab\r\n" || utf8ToUtf16("x") != u"x") fail("to utf-16");
        if (convertCharset("", "UTF-8", "GBK", false) != "") fail("empty text");
        if (fileNameStart("a\\b.txt") != 2) fail("a path's parts");
        // This has to come before the first non-ASCII conversion, because what is built stays
        // built for the rest of the process.
        if (codecs::gbkTablesBuilt().opened) fail("ASCII opened the tables");
        struct Text {
            std::string bytes;
            const char* from;
            const char* to;
        };
        const auto convertAll = [&](const std::vector<Text>& texts) {
            for (const Text& t : texts)
                if (convertCharset(t.bytes, t.from, t.to, false) != bareIconv(t.bytes, t.from, t.to)) fail(t.bytes.c_str());
        };
        // Reading GBK builds the rows of the lead bytes read, no more (a lead byte cut off at
        // the end is no character of its row).
        convertAll({{"\xD2\xF4" "a", "GBK", "UTF-8"}, {"a\x81", "GBK", "UTF-8"}, {"\xD2\xA1", "GBK", "UTF-16LE"}});
        // Both whole pairs, D2 F4 and D2 A1, share the lead D2, so one row is expected.
        const codecs::GbkTablesBuilt read = codecs::gbkTablesBuilt();
        if (!read.opened || read.rows != 1 || read.written != 0) fail("reading one row built more");
        // Writing asks for the codes of the characters written (twice, and one that has no
        // GBK form), no more.
        convertAll({{reinterpret_cast<const char*>(u8"x音音"), "UTF-8", "GBK"}, {"\xE4" "ab", "UTF-8", "GBK"},
                    {reinterpret_cast<const char*>(u8"\u0E01"), "UTF-8", "GBK"}});
        // The two codes are those of 音, counted once though written twice, and of U+0E01. The
        // ASCII x and the broken E4 add none, and writing leaves the row count at 1.
        const codecs::GbkTablesBuilt written = codecs::gbkTablesBuilt();
        if (written.written != 2 || written.rows != 1) fail("writing built other than the codes written");
        std::exit(0);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
}

// In a fresh process, threads that first read GBK at once build the rows each needs beside
// one another, each from a different lead byte on, and all read what iconv reads.
TEST(CodepageTables, RowsBuiltOnSeveralThreadsAtOnceReadAsIconvReads) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto run = [] {
        std::vector<std::string> texts;  // every valid pair, from lead 0x81 + 30 * k on
        for (int k = 0; k < 4; ++k) {
            std::string text;
            for (int n = 0; n < 126; ++n) {
                // The 126 leads run from 0x81 to 0xFE and wrap round. For k = 3 the text starts at
                // 0xDB and returns to 0x81 after 36 leads, so the four texts hold the same pairs
                // in different orders.
                const int lead = 0x81 + (30 * k + n) % 126;
                for (int trail = 0x40; trail <= 0xFE; ++trail) {
                    const std::string pair = {static_cast<char>(lead), static_cast<char>(trail)};
                    // One unassigned pair would make the strict conversion refuse the whole text,
                    // so iconv filters them out.
                    if (trail != 0x7F && bareIconv(pair, "GBK", "UTF-8")) text += pair;
                }
            }
            texts.push_back(text);
        }
        // Worked out with iconv alone, so the tables are still unbuilt when the threads start.
        std::vector<std::string> expected;
        for (const std::string& text : texts) expected.push_back(*bareIconv(text, "GBK", "UTF-8"));
        // Sized before the threads start: each thread writes only its own element, and the results
        // are read after the joins, so no lock is needed.
        std::vector<std::optional<std::string>> results(texts.size());
        std::vector<std::thread> threads;
        for (std::size_t k = 0; k < texts.size(); ++k)
            threads.emplace_back([&, k] { results[k] = gbkToUtf8Strict(texts[k]); });
        for (std::thread& t : threads) t.join();
        for (std::size_t k = 0; k < texts.size(); ++k)
            if (results[k] != expected[k]) std::exit(1);
        std::exit(0);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
}

TEST(Codepage, ABadSequenceBecomesOneMarkAndKeepsWhatFollows) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* from;
        std::string utf8;
    };
    // A byte that cannot continue the sequence is kept, as the line break after 81 is, while AA A1
    // has the shape of a pair and is replaced whole. Literals are split after some escapes because
    // a following a or b would be read as another hex digit.
    const Case cases[] = {
        {"gbk lead before a line break", "a\x81\nb", "GBK", "a?\nb"},
        {"gbk lead before a quote", "\xB0\"x\"", "GBK", "?\"x\""},
        {"gbk lead before DEL", "\xB0\x7F", "GBK", "?\x7F"},
        {"gbk lead at the end", "ab\x81", "GBK", "ab?"},
        {"gbk unassigned pair is one character", "\xAA\xA1z", "GBK", "?z"},
        {"gbk byte FF", "\xFF" "a", "GBK", "?a"},
        {"utf-8 lead before ASCII", "\xE4" "ab", "UTF-8", "?ab"},
        {"utf-8 cut sequence before ASCII", "\xE4\xBD\n", "UTF-8", "?\n"},
        {"utf-8 overlong form", "\xC0\x80x", "UTF-8", "?x"},
        {"utf-8 stray continuation", "\x80x", "UTF-8", "?x"},
        {"utf-16 lone high surrogate", u16Bytes(u"\xD800" u"a"), "UTF-16LE", "?a"},
        {"utf-16 lone low surrogate", u16Bytes(u"\xDC00" u"a"), "UTF-16LE", "?a"},
        {"utf-16 high surrogate at the end", u16Bytes(u"a\xD800"), "UTF-16LE", "a?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(convertCharset(c.bytes, c.from, "UTF-8", true), c.utf8);
        EXPECT_EQ(convertCharset(c.bytes, c.from, "UTF-8", false), std::nullopt);
        // The UTF-16 result must carry the same marks in the same places, so it is derived from
        // the expected UTF-8.
        EXPECT_EQ(convertCharset(c.bytes, c.from, "UTF-16LE", true), u16Bytes(utf8ToUtf16(c.utf8)));
    }
    EXPECT_EQ(gbkToUtf16("a\x81\nb"), u"a?\nb");
    EXPECT_EQ(utf16ToUtf8(u"\xD800" u"a\xDC00"), "?a?");
    std::string appended = "x";
    appendUtf16AsUtf8(u"音\xD800", appended);
    EXPECT_EQ(appended, std::string("x") + reinterpret_cast<const char*>(u8"音") + "?");
}

TEST(Codepage, OtherCharsetsGoThroughIconvOnEveryThread) {
    // A kept converter left in the middle of a bad sequence must start clean next time.
    const auto convertAll = [] {
        for (int i = 0; i < 50; ++i) {
            // In code page 950, A4 A4 is one character and the third A4 is a lead cut off at the
            // end. Each round therefore leaves the converter in mid-sequence for the next.
            EXPECT_EQ(multiByteToWideChar(950, "\xA4\xA4\xA4"), u"中?");
            EXPECT_EQ(multiByteToWideChar(1252, "\x80" "a").value_or(u""), u"\u20ACa");
            // Latin-1 holds U+00E9 as the byte E9 but has no place for U+4E2D, which becomes the
            // mark.
            EXPECT_EQ(wideCharToMultiByte(28591, u"\u00E9\u4E2D").value_or(""), "\xE9?");
            EXPECT_EQ(gbkToUtf8("\xD2\xF4"), reinterpret_cast<const char*>(u8"音"));
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) threads.emplace_back(convertAll);
    for (std::thread& t : threads) t.join();
}

}  // namespace
}  // namespace platform
