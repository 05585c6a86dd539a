/*
 * Tells playlists from sounds, splits playlist text into entries that can be opened one by one,
 * and writes playlist bytes to a temporary file. The parser works on bytes and keeps the entries'
 * order and duplicates; nothing here opens an entry.
 */
#include "platform/audio/Playlist.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/audio/HttpFetch.h"
#include "platform/kernel/codepage.h"

namespace platform {

std::optional<std::string> WriteTempPlaylist(std::string_view bytes) {
    const char* folder = std::getenv("TMPDIR");
    std::string pattern = (folder != nullptr && *folder != '\0') ? folder : "/tmp";
    if (pattern.back() != '/') pattern += '/';
    pattern += "sonivex-XXXXXX.m3u8";
    // The 5 is the length of ".m3u8", which mkstemps leaves in place while it overwrites the X's,
    // so pattern then holds the real file name.
    const int fd = ::mkstemps(pattern.data(), 5);
    if (fd < 0) return std::nullopt;
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        // Leaves written short of the size, which the check below turns into a failure.
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    const bool complete = written == bytes.size();
    // Close comes first in the test so that the descriptor is released even after a short write.
    if (::close(fd) != 0 || !complete) {
        ::unlink(pattern.c_str());
        return std::nullopt;
    }
    // A path with no GBK form could not be handed back, so its file is removed.
    auto gbk = utf8ToGbkStrict(pattern);
    if (!gbk) ::unlink(pattern.c_str());
    return gbk;
}

}  // namespace platform

namespace platform::audio {

namespace {

// Only text is folded to lower case, so suffix must be given in lower case.
bool endsWithNoCase(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    text.remove_prefix(text.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

bool isAbsolute(std::string_view entry) {
    return isWebAddress(entry) || entry.starts_with('/') || entry.starts_with('\\') ||
           (entry.size() >= 2 && entry[1] == ':');
}

}  // namespace

bool looksLikePlaylist(std::string_view head, std::string_view utf8Name) {
    if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
    return head.starts_with("#EXTM3U") || endsWithNoCase(utf8Name, ".m3u") || endsWithNoCase(utf8Name, ".m3u8");
}

std::vector<std::string> parsePlaylist(std::string_view text, std::string_view gbkFolder) {
    std::vector<std::string> entries;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    while (!text.empty()) {
        // GBK trail bytes start at 0x40, so no character is cut here. "a\r\nb" gives "a", an empty
        // line that is skipped, then "b".
        const std::size_t end = text.find_first_of("\r\n");
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        if (isAbsolute(line) || gbkFolder.empty()) {
            entries.emplace_back(line);
        } else {
            entries.push_back(std::string(gbkFolder) + "/" + std::string(line));
        }
    }
    return entries;
}

}  // namespace platform::audio
