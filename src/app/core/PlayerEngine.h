// The player-engine wrapper: one sound engine instance (its handle) and the place of the
// engine's own hidden window in its parent. Local sounds, online previews and the mini
// window's slots all play through the one instance the program creates at start-up.
//
// The engine is reached from the main thread and from the thread that reads the desktop's
// hotkeys (a press starts its sound there, while the main thread may be busy): every call
// to the engine passes one process-wide lock, which a caller also holds across several
// calls that must see no other between them (the state read, the close and the open of a
// tile's press).
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace sonivex {

// Engine states the program relies on.
inline constexpr int PLAYER_STATE_READY = 0;    // the sound has ended, or nothing is open
inline constexpr int PLAYER_STATE_PLAYING = 5;  // from the open to the end of the sound

// Place of the engine window in its parent, in pixels.
struct PlayerRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const PlayerRect&, const PlayerRect&) = default;
};

struct PlaylistEntry {
    int duration = 0;     // seconds; 0 or less: no duration line
    std::string address;  // a path or a web address (GBK)
};

class PlayerEngine {
public:
    PlayerEngine() = default;

    // Slot 0: the rectangle and the temporary playlist file are released; the engine
    // instance is left as it is.
    void destroy();
    // Slot 1: the same handle, a copy of the rectangle.
    PlayerEngine copy() const;

    // Creates the engine with its window as a child of parent. Returns parent, or -1 when
    // the engine cannot be created (the handle is then left as it was). The rectangle is
    // recorded either way.
    std::intptr_t create(platform::Hwnd parent, int x, int y, int width, int height,
                         const std::array<std::int32_t, 8>& extra = {});
    int open(std::string_view path);
    int openPlaylist(const std::vector<PlaylistEntry>& entries);
    int close();
    int play();
    int pause();
    std::string version();
    int setCustomLogo(std::string_view imageBytes);
    int state();
    int duration();
    int position();
    int seek(int ms);
    int volume();
    int volume2();
    int volume3();
    int setVolume(int volume);
    int isSeeking();
    int bufferProgress();
    std::string getConfig(int id);
    int setConfig(int id, std::string_view text);
    std::int32_t handle() const { return handle_; }
    platform::Hwnd window() const;

    void setRect(int x, int y, int width, int height);
    int accessX(int value, bool given);
    int accessY(int value, bool given);
    int accessWidth(int value, bool given);
    int accessHeight(int value, bool given);
    void applyRect();
    void reparent(platform::Hwnd parent, int x, int y, int width, int height);
    std::string durationText();
    std::string positionText();
    double configRatio();
    int showWindow(int hide, bool given);

    const PlayerRect& rect() const { return rect_; }

    // The m3u8 text openPlaylist writes.
    static std::string playlistText(const std::vector<PlaylistEntry>& entries);

private:
    void setEngineWindowParent(platform::Hwnd parent);
    void removePlaylistFile();
    int accessField(int PlayerRect::*field, int value, bool given);

    std::int32_t handle_ = 0;
    PlayerRect rect_;
    std::string playlistFile_;  // the temporary playlist last opened, removed at the next or at the close
};

// The engine's lock (recursive: the wrapper's own calls take it again).
std::unique_lock<std::recursive_mutex> lockPlayerEngine();

// "h:m:s" without leading zeros: 3,725,000 ms gives "1:2:5".
std::string millisecondsToHms(int ms);

// A bitmap handle (an icon handle for icon bytes) decoded from image-file bytes, or 0
// when the bytes are no picture. The caller owns the handle.
std::intptr_t loadOlePicture(std::string_view imageBytes);

}  // namespace sonivex
