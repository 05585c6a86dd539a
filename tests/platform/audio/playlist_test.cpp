/*
 * Checks how playlist text becomes a list of entries, how a playlist is told from other content,
 * and how one is written to a temporary file under TMPDIR.
 */
#include "platform/audio/Playlist.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/audio/audio_fixtures.h"

namespace platform::audio {
namespace {

TEST(Playlist, EntriesSkipCommentsAndJoinRelativeOnesToTheFolder) {
    // Mixes a byte order mark, CRLF and bare LF endings, a blank line, a padded path and a last
    // line with no newline.
    const std::string text = "\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:3,\r\na.mp3\r\n\r\n  /abs/b.wav  \nhttp://h/c.mp3\r\n#EXT-X-ENDLIST";
    EXPECT_EQ(parsePlaylist(text, "/music"),
              (std::vector<std::string>{"/music/a.mp3", "/abs/b.wav", "http://h/c.mp3"}));
    // With no folder the relative entry stays bare, without a leading slash.
    EXPECT_EQ(parsePlaylist(text, ""), (std::vector<std::string>{"a.mp3", "/abs/b.wav", "http://h/c.mp3"}));
}

TEST(Playlist, RecognisedByItsHeaderOrItsName) {
    EXPECT_TRUE(looksLikePlaylist("#EXTM3U\r\n", "x.bin"));
    // No header here, so the name decides, whatever its case.
    EXPECT_TRUE(looksLikePlaylist("a.mp3", "list.M3U8"));
    EXPECT_FALSE(looksLikePlaylist("RIFF", "sound.wav"));
}

TEST(Playlist, TempFileIsNewPrivateAndHoldsTheBytes) {
    sxtest::TempFolder folder;
    const std::string tmp = folder.file("");
    ::setenv("TMPDIR", tmp.c_str(), 1);
    const auto first = WriteTempPlaylist("#EXTM3U\r\nx\r\n#EXT-X-ENDLIST");
    const auto second = WriteTempPlaylist("y");
    ::unsetenv("TMPDIR");
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    // rfind from position 0 can match only at the start, making this a prefix check.
    EXPECT_EQ(first->rfind(tmp, 0), 0u);
    EXPECT_EQ(sxtest::readFile(*first), "#EXTM3U\r\nx\r\n#EXT-X-ENDLIST");
    struct stat info {};
    ASSERT_EQ(::stat(first->c_str(), &info), 0);
    // The mask keeps the group and other bits: 0600 gives 0, 0644 would give 044.
    EXPECT_EQ(info.st_mode & 0077, 0u) << "only the user may read it";
}

TEST(Playlist, TempFileFailsInAMissingFolder) {
    ::setenv("TMPDIR", "/nonexistent-folder-for-sure", 1);
    EXPECT_FALSE(WriteTempPlaylist("x").has_value());
    ::unsetenv("TMPDIR");
}

}  // namespace
}  // namespace platform::audio
