// The regular-expression object: its reading operations, and the program's patterns on
// pages in the sound site's format.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/online/RegexObject.h"
#include "app/online/SitePatterns.h"
#include "support/SitePages.h"

namespace sonivex {
namespace {

// An optional group keeps its place in the numbering even when it matched nothing. Here "a(b)?" on
// "a" gives one match, and submatchCount() still reports 1. The text of the group is empty and its
// position is -2, which tells it apart from a group that matched empty text at a real offset.
TEST(RegexObject, GroupThatTookNoPartIsEmpty) {
    RegexObject regex;
    ASSERT_TRUE(regex.compile("a(b)?", "a"));
    EXPECT_EQ(regex.matchCount(), 1);
    int position = 0;
    EXPECT_EQ(regex.submatch(1, 1, &position), "");
    EXPECT_EQ(position, -2);
    EXPECT_EQ(regex.submatchCount(), 1);
}

// The two kinds of position use different markers for nothing found: firstIndex() gives -1, while
// the position argument of matchText() and submatch() is set to -2.
TEST(RegexObject, NothingToReadGivesEmptyTextsAndZero) {
    RegexObject regex;
    EXPECT_EQ(regex.matchCount(), 0) << "never compiled";
    EXPECT_EQ(regex.pattern(), "");
    EXPECT_EQ(regex.replace("x"), "");
    ASSERT_TRUE(regex.compile("z", "abc"));
    EXPECT_EQ(regex.matchCount(), 0);
    EXPECT_EQ(regex.submatchCount(), 0);
    EXPECT_EQ(regex.matchText(1), "");
    EXPECT_EQ(regex.firstIndex(1), -1);
    ASSERT_TRUE(regex.compile("(b)", "abc"));
    // Match and group numbers both start at 1. With one match and one group, the pairs step just
    // outside each end: match 0, match 2, group 0, group 2, and both negative.
    for (auto [n, m] : std::vector<std::pair<int, int>>{{0, 1}, {2, 1}, {1, 0}, {1, 2}, {-1, -1}}) {
        EXPECT_EQ(regex.submatch(n, m), "") << n << "," << m;
    }
}

TEST(RegexObject, QuoteMarkerStandsForADoubleQuote) {
    RegexObject regex;
    // The third argument is case sensitivity, the fifth is global and the sixth turns the quote
    // marker on. pattern() then returns the text with the markers already replaced, not the text
    // passed in.
    ASSERT_TRUE(regex.compile("href=#引号(.*?)#引号", "<a href=\"x\">", false, true, true, true));
    EXPECT_EQ(regex.pattern(), "href=\"(.*?)\"");
    EXPECT_EQ(regex.submatch(1, 1), "x");
    ASSERT_TRUE(regex.compile("href=#引号(.*?)#引号", "<a href=\"x\">"));
    EXPECT_EQ(regex.matchCount(), 0) << "without the marker option the text is literal";
}

TEST(RegexObject, SecondCompileReplacesTheFirst) {
    RegexObject regex;
    ASSERT_TRUE(regex.compile("\\d", "1 2 3"));
    ASSERT_TRUE(regex.compile("[a-z]", "x"));
    EXPECT_EQ(regex.matchCount(), 1);
    EXPECT_EQ(regex.matchText(1), "x");
    // The subject holds three parentheses, so a pattern wrongly taken as literal text would show
    // up as matches. The match "x" of the compile before must be gone as well.
    EXPECT_FALSE(regex.compile("(", "((("));
    EXPECT_EQ(regex.matchCount(), 0) << "a refused pattern leaves no matches behind";
}

TEST(RegexObject, CaseFollowsTheCaseSensitiveArgument) {
    RegexObject regex;
    ASSERT_TRUE(regex.compile("ABC", "abc"));
    EXPECT_EQ(regex.matchCount(), 1);
    EXPECT_TRUE(regex.ignoreCase());
    ASSERT_TRUE(regex.compile("ABC", "abc", true));
    EXPECT_EQ(regex.matchCount(), 0);
    EXPECT_FALSE(regex.ignoreCase());
}

// Patterns that reach below whole characters: the object still gives only texts and
// positions inside the subject, or refuses the pattern, and never throws.
TEST(RegexObject, PatternsBelowWholeCharactersStayInsideTheSubject) {
    struct Case {
        const char* pattern;
        std::string subject;
    };
    // In these patterns \C takes a single code unit, so a group can begin or end inside a
    // character, and \K moves the reported start of the match. In "(?=ab\K)" that start can land
    // at 2 while the match ends at 0, which would make end minus start negative.
    const std::vector<Case> cases{{"\\C\\C(\\C)", "\x80"},
                                  {"(\\C)(\\C)", "中文"},
                                  {"\\C+", "a中b"},
                                  {"(?<=\\C)(.)", "中"},
                                  {"a\\K", "ab"},
                                  {"(?=ab\\K)", "ab"}};
    for (const Case& c : cases) {
        RegexObject regex;
        // The result is left unchecked because a refusal is also acceptable: matchCount() is then
        // 0 and the loops do nothing.
        regex.compile(c.pattern, c.subject);
        for (int n = 1; n <= regex.matchCount(); ++n) {
            // Group 0 stands for the whole match, read through matchText() because submatch()
            // gives nothing for 0.
            for (int m = 0; m <= regex.submatchCount(); ++m) {
                int position = 0;
                std::string text;
                EXPECT_NO_THROW(text = m == 0 ? regex.matchText(n, &position) : regex.submatch(n, m, &position))
                    << c.pattern;
                if (position == -2) continue;
                // This has to stop the test: a negative position cast to std::size_t becomes huge,
                // and substr() below would throw.
                ASSERT_GE(position, 0) << c.pattern;
                EXPECT_LE(static_cast<std::size_t>(position) + text.size(), c.subject.size()) << c.pattern;
                EXPECT_EQ(c.subject.substr(static_cast<std::size_t>(position), text.size()), text) << c.pattern;
            }
        }
    }
    RegexObject regex;
    EXPECT_FALSE(regex.compile("\\C\\C(\\C)", "\x80")) << "one code unit is no character of the subject";
}

// Positions are the exact byte offsets in the GBK subject; the start index counts UTF-16
// units. A later match whose text also occurs earlier gets its own offset.
TEST(RegexObject, PositionsAreExactGbkOffsets) {
    RegexObject regex;
    // Each Chinese character is two bytes in GBK but one UTF-16 unit. The first "b" is therefore
    // at byte 4 and index 2, and "b1" at byte 6 and index 4. Its digit is at byte 7.
    ASSERT_TRUE(regex.compile("b(\\d)?", "中文b b1"));
    ASSERT_EQ(regex.matchCount(), 2);
    int position = 0;
    EXPECT_EQ(regex.matchText(1, &position), "b");
    EXPECT_EQ(position, 4);
    EXPECT_EQ(regex.firstIndex(1), 2);
    EXPECT_EQ(regex.matchText(2, &position), "b1");
    EXPECT_EQ(position, 6);
    EXPECT_EQ(regex.firstIndex(2), 4);
    EXPECT_EQ(regex.submatch(2, 1, &position), "1");
    EXPECT_EQ(position, 7);
    EXPECT_EQ(regex.matchText(3, &position), "");
    EXPECT_EQ(position, -2);
}

TEST(RegexObject, ReplaceAndCopyWorkOnTheLastCompile) {
    RegexObject regex;
    // The defaults ignore case and replace every match, so "</B>" goes too, and replace() without
    // an argument puts nothing in its place.
    ASSERT_TRUE(regex.compile("</?b>", "<b>掌声</B>"));
    EXPECT_EQ(regex.replace(), "掌声");
    ASSERT_TRUE(regex.compile("(\\d)", "a1b2", false, true, false));
    EXPECT_EQ(regex.replace("[$1]"), "a[1]b2") << "not global: the first match only";
    // The copy keeps the pattern, subject, matches and options of the compile it was taken after,
    // so compiling the source again does not change what it reads or replaces.
    const std::unique_ptr<RegexObject> twin = regex.copy();
    ASSERT_TRUE(regex.compile("x", "y"));
    EXPECT_EQ(twin->matchText(1), "1");
    EXPECT_EQ(twin->replace("_"), "a_b2");
    EXPECT_FALSE(twin->global());
}

// The program's patterns over pages as the site writes them.
struct SitePatternCase {
    const char* name;
    // Only a view is held, so the pattern text must outlive the case. The page is built on the fly
    // and is therefore owned.
    std::string_view pattern;
    std::string page;
    int matches;
    int match;  // the match whose groups are checked
    std::vector<std::string> groups;  // groups 1.. of that match
};

// googletest finds this by argument-dependent lookup and prints the row's name instead of the
// bytes of the struct.
void PrintTo(const SitePatternCase& row, std::ostream* out) { *out << row.name; }

class SitePatternTest : public ::testing::TestWithParam<SitePatternCase> {};

TEST_P(SitePatternTest, ReadsTheSitePages) {
    const SitePatternCase& row = GetParam();
    RegexObject regex;
    ASSERT_TRUE(regex.compile(row.pattern, row.page));
    // The count must hold before groups are read. Rows that expect no match have no groups, so for
    // them this is the whole check.
    ASSERT_EQ(regex.matchCount(), row.matches);
    for (std::size_t m = 0; m < row.groups.size(); ++m) {
        EXPECT_EQ(regex.submatch(row.match, static_cast<int>(m) + 1), row.groups[m]) << "group " << m + 1;
    }
}

using sxtest::site::hotTagIndex;
using sxtest::site::numberedEntries;
using sxtest::site::pageHead;
using sxtest::site::pager;
using sxtest::site::resultPage;

// On page 1 of 7 the pager gives seven matches: the numbers 2 to 7, then the next-page link, whose
// group runs on past the closing quote. Page 7 has no such link, which leaves the numbers 1 to 6.
// The last element of a row's name becomes part of the test name, so names must be unique and free
// of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Pages, SitePatternTest,
    ::testing::Values(
        SitePatternCase{"ResultBlocks", kResultPattern, resultPage(numberedEntries(3), "掌声", 1, 7), 3, 2,
                        {"http://file.sound-site.test/mp3/2.mp3", "/play/2.html", "/sound/2.html", "音效2"}},
        SitePatternCase{"ResultTitleWithQuotesAndBlanks", kResultPattern,
                        resultPage({{"鼓声 (大)", "http://a/b c.mp3"}}, "鼓声", 1, 1), 1, 1,
                        {"http://a/b c.mp3", "/play/1.html", "/sound/1.html", "鼓声 (大)"}},
        SitePatternCase{"BlockWith39BlanksIsNoResult", kResultPattern,
                        resultPage(numberedEntries(3), "掌声", 1, 7, 39), 0, 1, {}},
        SitePatternCase{"BlockWithLfOnlyIsNoResult", kResultPattern, "thumb=\"a\">\n", 0, 1, {}},
        SitePatternCase{"PagerNumbersThenNextPage", kPagerPattern, pager("x", 1, 7), 7, 6, {"7"}},
        SitePatternCase{"PagerNextPageLink", kPagerPattern, pager("x", 1, 7), 7, 7, {"2\" class=\"nextpage"}},
        SitePatternCase{"LastPageHasNoNextLink", kPagerPattern, pager("x", 7, 7), 6, 6, {"6"}},
        SitePatternCase{"HotTagLinks", kHotTagLinkPattern,
                        hotTagIndex({{"/yinxiao/1/", "掌声"}, {"/yinxiao/2/", "<b>笑声</b>"}}), 2, 2,
                        {"/yinxiao/2/", "<b>笑声</b>"}},
        SitePatternCase{"CharsetInContentType", kCharsetPattern, pageHead("utf-8"), 1, 1, {"utf-8"}},
        SitePatternCase{"CharsetAttribute", kCharsetPattern, "<META charset=\"Big5\">", 1, 1, {"Big5"}},
        SitePatternCase{"NoCharset", kCharsetPattern, "<meta name=\"x\">", 0, 1, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sonivex
