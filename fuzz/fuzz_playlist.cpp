// m3u playlists from outside: the whole input is the playlist text, read from a folder.
// Beyond "no crash": every entry is one non-blank line, never a comment.
#include <cstdint>
#include <string_view>

#include "FuzzFields.h"
#include "platform/audio/Playlist.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)platform::audio::looksLikePlaylist(text, "list.m3u8");
    for (const std::string_view folder : {"", "/music/\xD2\xF4\xC0\xD6"}) {
        for (const auto& entry : platform::audio::parsePlaylist(text, folder)) {
            fuzz::check(!entry.empty() && entry.front() != '#', "a blank line or a comment became an entry");
            fuzz::check(entry.find_first_of("\r\n") == std::string::npos, "an entry spans lines");
        }
    }
    return 0;
}
