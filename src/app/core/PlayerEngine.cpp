#include "app/core/PlayerEngine.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <utility>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/Playlist.h"
#include "platform/gdi/gdi.h"
#include "platform/gdiplus/image.h"
#include "platform/kernel/files.h"

namespace sonivex {
namespace {

// The leading number of a text ("12.5ms" -> 12.5); 0 when it starts with none. Only
// digits make a number: the words "inf" and "nan" that the parser would take are texts.
double textNumber(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const std::string_view digits = text.substr(!text.empty() && text.front() == '-' ? 1 : 0);
    if (digits.empty() || !(std::isdigit(static_cast<unsigned char>(digits.front())) || digits.front() == '.')) return 0;
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// One call of the engine, under its lock.
template <class Result, class... Params, class... Args>
Result engineCall(Result (*function)(platform::AudioHandle, Params...), platform::AudioHandle handle, Args&&... args) {
    const auto lock = lockPlayerEngine();
    return function(handle, std::forward<Args>(args)...);
}

// An icon file (ICO) starts with a reserved 0 and the type 1, both 16-bit.
bool isIconFile(std::string_view imageBytes) { return imageBytes.substr(0, 4) == std::string_view("\0\0\1\0", 4); }

}  // namespace

void PlayerEngine::destroy() {
    rect_ = PlayerRect{};
    removePlaylistFile();
}

// The engine reads a playlist whole when it opens it, so once its sound is closed (or a
// newer playlist written) the file has served.
void PlayerEngine::removePlaylistFile() {
    if (!playlistFile_.empty()) platform::deleteFile(playlistFile_);
    playlistFile_.clear();
}

PlayerEngine PlayerEngine::copy() const {
    // The temporary playlist stays the original's to remove: a copy that removed it too
    // could delete a newer file given the same name meanwhile.
    PlayerEngine twin = *this;
    twin.playlistFile_.clear();
    return twin;
}

std::intptr_t PlayerEngine::create(platform::Hwnd parent, int x, int y, int width, int height,
                                   const std::array<std::int32_t, 8>& extra) {
    const auto lock = lockPlayerEngine();
    const platform::AudioHandle result = platform::AudioCreate(parent, x, y, width, height, extra);
    rect_ = PlayerRect{x, y, width, height};
    if (result < 1) return -1;
    handle_ = result;
    return parent.raw();
}

int PlayerEngine::open(std::string_view path) { return engineCall(platform::AudioOpen, handle_, path); }

std::string PlayerEngine::playlistText(const std::vector<PlaylistEntry>& entries) {
    std::string text = "#EXTM3U\r\n";
    for (const PlaylistEntry& entry : entries) {
        if (entry.duration > 0) text += "#EXTINF:" + std::to_string(entry.duration) + ",\r\n";
        text += entry.address + "\r\n";
    }
    text += "#EXT-X-ENDLIST";
    return text;
}

int PlayerEngine::openPlaylist(const std::vector<PlaylistEntry>& entries) {
    const auto lock = lockPlayerEngine();
    // A fresh private file each time (never a fixed name another user could plant); the
    // one before has been read by then and is removed, so they do not pile up.
    const auto path = platform::WriteTempPlaylist(playlistText(entries));
    removePlaylistFile();
    playlistFile_ = path.value_or("");
    if (!path) return -1;
    return open(*path);
}

int PlayerEngine::close() {
    const auto lock = lockPlayerEngine();
    const int result = platform::AudioClose(handle_);
    removePlaylistFile();
    return result;
}
int PlayerEngine::play() { return engineCall(platform::AudioPlay, handle_); }
int PlayerEngine::pause() { return engineCall(platform::AudioPause, handle_); }

std::string PlayerEngine::version() { return engineCall(platform::AudioGetVersion, handle_).value_or(""); }

int PlayerEngine::setCustomLogo(std::string_view imageBytes) {
    const std::intptr_t picture = loadOlePicture(imageBytes);
    const auto lock = lockPlayerEngine();
    const int result = platform::AudioSetCustomLogo(handle_, picture);
    // The engine keeps no handle of the picture, so it is freed here, not left behind.
    if (picture == 0) return result;
    if (isIconFile(imageBytes)) {
        platform::DestroyIcon(platform::Hicon(picture));
    } else {
        platform::DeleteObject(platform::Hbitmap(picture));
    }
    return result;
}

int PlayerEngine::state() { return engineCall(platform::AudioGetState, handle_); }
int PlayerEngine::duration() { return engineCall(platform::AudioGetDuration, handle_); }
int PlayerEngine::position() { return engineCall(platform::AudioGetPosition, handle_); }
int PlayerEngine::seek(int ms) { return engineCall(platform::AudioSetPosition, handle_, ms); }
int PlayerEngine::volume() { return engineCall(platform::AudioGetVolume, handle_); }
int PlayerEngine::volume2() { return engineCall(platform::AudioGetVolume, handle_); }
int PlayerEngine::volume3() { return engineCall(platform::AudioGetVolume, handle_); }
int PlayerEngine::setVolume(int volume) { return engineCall(platform::AudioSetVolume, handle_, volume); }
int PlayerEngine::isSeeking() { return engineCall(platform::AudioIsSeeking, handle_); }
int PlayerEngine::bufferProgress() { return engineCall(platform::AudioGetBufferProgress, handle_); }

std::string PlayerEngine::getConfig(int id) { return engineCall(platform::AudioGetConfig, handle_, id).value_or(""); }

int PlayerEngine::setConfig(int id, std::string_view text) { return engineCall(platform::AudioSetConfig, handle_, id, text); }

platform::Hwnd PlayerEngine::window() const { return engineCall(platform::AudioGetWindow, handle_); }

void PlayerEngine::setRect(int x, int y, int width, int height) {
    rect_ = PlayerRect{x, y, width, height};
    applyRect();
}

int PlayerEngine::accessField(int PlayerRect::*field, int value, bool given) {
    if (given) rect_.*field = value;
    applyRect();
    return rect_.*field;
}

int PlayerEngine::accessX(int value, bool given) { return accessField(&PlayerRect::x, value, given); }
int PlayerEngine::accessY(int value, bool given) { return accessField(&PlayerRect::y, value, given); }
int PlayerEngine::accessWidth(int value, bool given) { return accessField(&PlayerRect::width, value, given); }
int PlayerEngine::accessHeight(int value, bool given) { return accessField(&PlayerRect::height, value, given); }

void PlayerEngine::reparent(platform::Hwnd parent, int x, int y, int width, int height) {
    setEngineWindowParent(parent);
    setRect(x, y, width, height);
}

std::string PlayerEngine::durationText() { return millisecondsToHms(duration()); }
std::string PlayerEngine::positionText() { return millisecondsToHms(position()); }

double PlayerEngine::configRatio() {
    const double divisor = textNumber(getConfig(5));
    // 100 / 0 has no value: an engine without option 5 gives 0 rather than inf or NaN.
    if (divisor == 0) return 0;
    return std::fabs(100 / divisor * textNumber(getConfig(29)));
}

std::unique_lock<std::recursive_mutex> lockPlayerEngine() {
    static std::recursive_mutex* engineMutex = new std::recursive_mutex;
    return std::unique_lock<std::recursive_mutex>(*engineMutex);
}

std::string millisecondsToHms(int ms) {
    const double total = ms;
    const auto h = static_cast<long long>(std::trunc(total / 3600000));
    const auto m = static_cast<long long>(std::trunc(total / 60000 - static_cast<double>(h) * 60));
    const auto s = static_cast<long long>(std::trunc(total / 1000 - static_cast<double>(h) * 3600 - static_cast<double>(m) * 60));
    return std::to_string(h) + ":" + std::to_string(m) + ":" + std::to_string(s);
}

std::intptr_t loadOlePicture(std::string_view imageBytes) {
    if (imageBytes.empty()) return 0;
    platform::GpBitmap* bitmap = nullptr;
    if (platform::GdipCreateBitmapFromBytes(imageBytes.data(), imageBytes.size(), &bitmap) != platform::GpStatus::Ok ||
        bitmap == nullptr) {
        return 0;
    }
    std::intptr_t result = 0;
    // Icon files come back as icons, everything else as a bitmap.
    if (isIconFile(imageBytes)) {
        platform::Hicon icon;
        if (platform::GdipCreateHICONFromBitmap(bitmap, &icon) == platform::GpStatus::Ok) result = icon.raw();
    } else {
        platform::Hbitmap copy;
        if (platform::GdipCreateHBITMAPFromBitmap(bitmap, &copy, platform::Argb(0)) == platform::GpStatus::Ok) {
            result = copy.raw();
        }
    }
    platform::GdipDisposeImage(bitmap);
    return result;
}

}  // namespace sonivex
