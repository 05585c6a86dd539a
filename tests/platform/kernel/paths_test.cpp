/*
 * Checks that path functions working on GBK text step over whole characters, so a trail byte equal
 * to a backslash is never taken for a separator. The tests first pin the bytes of the sample
 * character, then use it in offset, separator and folder checks. The last two cross between GBK
 * and UTF-8, where a text that cannot be converted gives an empty optional.
 */
#include "platform/kernel/paths.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// "昞" is 95 5C in GBK: its trail byte is the code of "\".
const std::string kTrail5C = "昞";

// The byte offsets expected below hold only if the literal compiles to these two bytes; in UTF-8
// it would take three.
TEST(Paths, SourceLiteralHasTrailByte5C) { ASSERT_EQ(kTrail5C, "\x95\x5C"); }

struct NameCase {
    const char* label;
    std::string path;
    std::size_t nameStart;
    // Both starts are byte offsets, and a path without an extension gives its own length here.
    std::size_t extensionStart;
};

// For "C:\昞\a.mp3" the character fills bytes 3 and 4 and the real separator is byte 5, so the name
// starts at 6 and the extension at 7. A blank after the dot means no extension, and a trailing
// separator leaves the last folder as the name.
TEST(Paths, FileNameAndExtensionWalkWholeCharacters) {
    const std::string t = kTrail5C;
    const NameCase cases[] = {
        {"plain", "C:\\snd\\a.b.mp3", 7, 10},
        {"forward slashes", "/home/u/a.mp3", 8, 9},
        {"no extension", "C:\\snd\\readme", 7, 13},
        {"dot in folder only", "C:\\s.d\\readme", 7, 13},
        {"trailing separator", "C:\\snd\\", 3, 7},
        {"trail byte 5C ends folder name", "C:\\" + t + "\\a.mp3", 6, 7},
        {"trail byte 5C inside the name", "C:\\x\\" + t + ".mp3", 5, 7},
        {"trail byte 5C is the whole name", "C:\\" + t, 3, 5},
        {"name with blank after the dot", "C:\\a.b c", 3, 8},
        {"no separator", "a.wav", 0, 1},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(fileNameStart(c.path), c.nameStart);
        EXPECT_EQ(extensionStart(c.path), c.extensionStart);
    }
}

TEST(Paths, SeparatorTestsIgnoreTrailBytes) {
    const std::string folder = "C:\\" + kTrail5C;
    EXPECT_FALSE(endsWithSeparator(folder));
    EXPECT_FALSE(isSeparatorAt(folder, folder.size() - 1));
    EXPECT_TRUE(isSeparatorAt(folder, 2));
    EXPECT_EQ(withTrailingSeparator(folder), folder + "/");
    EXPECT_EQ(withTrailingSeparator("C:\\snd\\"), "C:\\snd\\");
    EXPECT_EQ(withTrailingSeparator("/a/"), "/a/");
    // A path cut after a lead byte: the separator must stay a separator.
    for (const std::string& cut : {std::string("C:\\snd\x81"), std::string("C:\\snd\\\x81"), folder + "\xB0"}) {
        SCOPED_TRACE(cut);
        const std::string withSeparator = withTrailingSeparator(cut);
        EXPECT_TRUE(endsWithSeparator(withSeparator));
        // The dangling lead byte is dropped before the separator is added, or the two could be
        // read as one character.
        EXPECT_EQ(withSeparator, withTrailingSeparator(cut.substr(0, cut.size() - 1)));
    }
    // Dropping the lone lead byte leaves nothing, and an empty path gets no separator, which would
    // turn it into the root.
    EXPECT_EQ(withTrailingSeparator("\x81"), "");
    EXPECT_EQ(withoutTrailingSeparators(folder + "\\/"), folder) << "the trail byte 5C stays";
    EXPECT_EQ(withoutTrailingSeparators("/"), "/");
    EXPECT_EQ(parentFolder(folder + "\\x.mp3"), folder);
    EXPECT_EQ(parentFolder("/x.mp3"), "/");
    EXPECT_EQ(toSlashes("\\a\\" + kTrail5C + "\\b/c"), "/a/" + kTrail5C + "/b/c") << "the trail byte 5C stays";
}

TEST(Paths, SystemPathTurnsOnlyRealBackslashesIntoSlashes) {
    struct Case {
        const char* label;
        std::string gbk;
        std::string utf8;
    };
    const Case cases[] = {
        {"mixed separators", "/tmp\\a/b\\c.mp3", "/tmp/a/b/c.mp3"},
        {"trail byte kept", "/tmp\\" + kTrail5C + "\\x", std::string("/tmp/") + reinterpret_cast<const char*>(u8"昞") + "/x"},
        {"chinese name", "/tmp/音量.mp3", std::string("/tmp/") + reinterpret_cast<const char*>(u8"音量") + ".mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(systemPath(c.gbk).value_or("<none>"), c.utf8);
    }
}

TEST(Paths, TextsWithoutSystemFormGiveNothing) {
    EXPECT_FALSE(systemPath("/tmp/\x81").has_value());                    // a lone lead byte
    // The explicit length keeps the NUL and the "b" after it in the string.
    EXPECT_FALSE(systemPath(std::string("/tmp/a\0b", 8)).has_value());   // an embedded NUL
    EXPECT_FALSE(programPath("/tmp/\xF0\x9F\x98\x80.mp3").has_value());  // an emoji has no GBK form
    EXPECT_EQ(programPath(reinterpret_cast<const char*>(u8"/tmp/昞")).value_or(""), "/tmp/" + kTrail5C);
}

}  // namespace
}  // namespace platform
