// m3u / m3u8 playlists: the engine plays their entries one after the other. Entries are
// program text (GBK), as the program writes them; a relative entry is taken from the
// playlist's own folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Writes the bytes to a new file in the temporary folder ($TMPDIR, else /tmp), created
// with mkstemps so that no other user can plant a link under a guessed name. Returns the
// file's GBK path, or nothing when it cannot be written.
std::optional<std::string> WriteTempPlaylist(std::string_view bytes);

}  // namespace platform

namespace platform::audio {

// Is this (by its first bytes or its name) a playlist rather than a sound?
bool looksLikePlaylist(std::string_view head, std::string_view utf8Name);

// The entries of a playlist text, comments and blank lines left out; relative file
// entries joined to gbkFolder (the playlist's folder, "/"-separated).
std::vector<std::string> parsePlaylist(std::string_view text, std::string_view gbkFolder);

}  // namespace platform::audio
