// The regular-expression face: the dialect the program's patterns rely on, GBK subjects
// with their offsets, replacement.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/net/Regex.h"

namespace platform::net {
namespace {

// Runs Regex over tables of patterns and a few single tests, with plain literals holding GBK
// bytes. A table row goes through compile and then either matchAll, whose byte offsets matchTexts
// turns back into text, or replace, whose whole result is compared. Both compile and the run
// answer with an optional: a refused pattern or an abandoned run is an empty optional, while a run
// that finds nothing is an empty list. The tests keep these two apart.
struct DialectCase {
    // Becomes part of the generated test's name, so it must consist of letters and digits and be
    // unique within its table.
    const char* name;
    const char* pattern;
    RegexOptions options;
    std::string subject;
    std::vector<std::string> matches;  // texts of the matches, in order
};

// gtest finds this by the argument's namespace and prints the row's name on a failure instead of
// its raw bytes.
void PrintTo(const DialectCase& row, std::ostream* out) { *out << row.name; }

std::vector<std::string> matchTexts(const Regex& regex, const std::string& subject) {
    std::vector<std::string> texts;
    const std::optional<std::vector<RegexMatch>> matches = regex.matchAll(subject);
    // A failed run becomes a text that no row expects, so it cannot pass for a run without matches
    // in the rows whose list is empty.
    if (!matches) return {"(the run failed)"};
    for (const RegexMatch& match : *matches) {
        // Group 0 is the whole match; end is one past its last byte, so the difference is the
        // length in bytes.
        texts.push_back(subject.substr(match.groups[0].begin, match.groups[0].end - match.groups[0].begin));
    }
    return texts;
}

constexpr RegexOptions kDefaults{};
// The flags stand in the order ignore case, multi-line, global; this and the next two constants
// each turn one of them off.
constexpr RegexOptions kCaseSensitive{false, true, true};
constexpr RegexOptions kSingleLine{true, false, true};
constexpr RegexOptions kFirstOnly{true, true, false};

class RegexDialectTest : public ::testing::TestWithParam<DialectCase> {};

TEST_P(RegexDialectTest, MatchesAsTheProgramExpects) {
    const DialectCase& row = GetParam();
    const std::optional<Regex> regex = Regex::compile(row.pattern, row.options);
    ASSERT_TRUE(regex.has_value());
    EXPECT_EQ(matchTexts(*regex, row.subject), row.matches);
}

// In LazyGroupEndsAtLineFeed the $ holds before \n but not before \r, so the first text keeps its
// \r. 形 is the bytes D0 CE, which also occur across the middle of 中文 (D6 D0 CE C4); a search by
// bytes would find it there. In EmptyMatchesAdvance x* matches before 中, before a and at the end:
// three matches, where stepping by bytes would give four.
INSTANTIATE_TEST_SUITE_P(
    Rules, RegexDialectTest,
    ::testing::Values(
        DialectCase{"DotTakesCarriageReturn", "a.b", kDefaults, "a\rb a\nb", {"a\rb"}},
        DialectCase{"LazyGroupEndsAtLineFeed", "x=(.*?)$", kDefaults, "x=1\r\nx=2", {"x=1\r", "x=2"}},
        DialectCase{"LazyStopsAtFirstEnd", "<b>(.*?)</b>", kDefaults, "<b>1</b><b>2</b>", {"<b>1</b>", "<b>2</b>"}},
        DialectCase{"GreedyTakesAll", "<b>(.*)</b>", kDefaults, "<b>1</b><b>2</b>", {"<b>1</b><b>2</b>"}},
        DialectCase{"CaretAtEachLine", "^b", kDefaults, "b\nb", {"b", "b"}},
        DialectCase{"CaretOnlyAtStartOutsideMultiline", "^b", kSingleLine, "b\nb", {"b"}},
        DialectCase{"DollarIsTheEndOutsideMultiline", "b$", kSingleLine, "b\n", {}},
        DialectCase{"IgnoreCaseByDefault", "ABC", kDefaults, "abc", {"abc"}},
        DialectCase{"CaseSensitiveOnRequest", "ABC", kCaseSensitive, "abc", {}},
        DialectCase{"WordIsAscii", "\\w+", kDefaults, "ab中文c_9", {"ab", "c_9"}},
        DialectCase{"NonWordTakesChinese", "[^\\w]", kDefaults, "a中", {"中"}},
        DialectCase{"ChineseMatchesWholeCharacters", "形", kDefaults, "中文", {}},
        DialectCase{"ChineseLiteral", "文(.)", kDefaults, "中文字", {"文字"}},
        DialectCase{"FirstOnlyWhenNotGlobal", "\\d", kFirstOnly, "1 2 3", {"1"}},
        DialectCase{"EmptyMatchesAdvance", "x*", kDefaults, "中a", {"", "", ""}},
        DialectCase{"BrokenGbkIsSearchedPast", "abc", kDefaults, "\x81 abc\xff", {"abc"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Regex, OffsetsAreGbkBytesAndUtf16Units) {
    const std::optional<Regex> regex = Regex::compile("(b)(x)?", kDefaults);
    ASSERT_TRUE(regex.has_value());
    // Two Chinese characters, then an invalid lead byte followed by a blank.
    const std::string subject = "中文\x81 ab";
    const std::optional<std::vector<RegexMatch>> run = regex->matchAll(subject);
    ASSERT_TRUE(run.has_value());
    const std::vector<RegexMatch>& matches = *run;
    ASSERT_EQ(matches.size(), 1u);
    // Bytes: 中 0-1, 文 2-3, the invalid byte 4, blank 5, a 6, so b is 7 to 8. Counted in UTF-16
    // units each Chinese character is one and the invalid byte is one, which puts b at 5.
    EXPECT_EQ(matches[0].groups[1].begin, 7u);
    EXPECT_EQ(matches[0].groups[1].end, 8u);
    EXPECT_EQ(matches[0].firstIndex, 5u) << "中 文 ? blank a";
    // A group that took no part is marked as unmatched, which differs from a group that matched an
    // empty text.
    EXPECT_FALSE(matches[0].groups[2].matched);
    EXPECT_EQ(regex->groupCount(), 2u);
}

TEST(Regex, RefusedPatternsGiveNothing) {
    // An unclosed group, a stray closing bracket, an unclosed class and a range whose minimum
    // exceeds its maximum.
    for (const char* pattern : {"(", "a)", "[a", "a{2,1}"}) {
        EXPECT_FALSE(Regex::compile(pattern, kDefaults).has_value()) << pattern;
    }
}

TEST(Regex, RunawayBacktrackingFailsTheRun) {
    // The nested repeats can split 40 letters in 2^39 ways, and none succeeds because no non-word
    // character follows. The run has to give up and say so, not report that nothing matched.
    const std::optional<Regex> regex = Regex::compile("(\\w+)+[^\\w]", kDefaults);
    ASSERT_TRUE(regex.has_value());
    EXPECT_FALSE(regex->matchAll(std::string(40, 'a')).has_value());
}

struct ReplaceCase {
    const char* name;
    const char* pattern;
    RegexOptions options;
    const char* subject;
    const char* replacement;
    const char* expected;
};

void PrintTo(const ReplaceCase& row, std::ostream* out) { *out << row.name; }

class RegexReplaceTest : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(RegexReplaceTest, ReplacesMatches) {
    const ReplaceCase& row = GetParam();
    const std::optional<Regex> regex = Regex::compile(row.pattern, row.options);
    ASSERT_TRUE(regex.has_value());
    // The expected text is wrapped in an optional so that a failed replacement counts as a
    // mismatch.
    EXPECT_EQ(regex->replace(row.subject, row.replacement), std::optional<std::string>(row.expected));
}

// TextAroundAndDollar: for b in abc, $' is c, $` is a and $$ is one dollar, so b becomes ca$ and
// the whole aca$c. UnknownGroupStaysLiteral: there is no group 2, so $2 stays as it is; there is
// no group 10 either, so $10 is read as group 1 followed by 0, giving a0.
INSTANTIATE_TEST_SUITE_P(
    Replacements, RegexReplaceTest,
    ::testing::Values(ReplaceCase{"EveryMatchWhenGlobal", "<b>", kDefaults, "<b>x<B>y", "", "xy"},
                      ReplaceCase{"FirstWhenNotGlobal", "o", kFirstOnly, "foo", "0", "f0o"},
                      ReplaceCase{"GroupsAndWholeMatch", "(\\w)(\\d)?", kFirstOnly, "a-", "[$2|$1|$&]", "[|a|a]-"},
                      ReplaceCase{"TextAroundAndDollar", "b", kDefaults, "abc", "$'$`$$", "aca$c"},
                      ReplaceCase{"UnknownGroupStaysLiteral", "(a)", kDefaults, "a", "$2$10", "$2a0"},
                      ReplaceCase{"KeepsGbkAroundMatches", "文", kDefaults, "中文字", "·", "中·字"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform::net
