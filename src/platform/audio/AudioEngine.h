// The sound engine: one instance per handle plays one sound at a time on an output
// device, decoded on a worker thread. It may be called from any thread (each call holds
// its instance; a hotkey's sound may start off the main thread); nothing here calls back
// into windows. Texts are program text (GBK).
//
// Decoding: MP3 through libmpg123, WAV (and FLAC, Ogg, AIFF ... what libsndfile reads)
// through libsndfile, chosen by the bytes, not by the file name. Output: SDL audio, one
// device kept open from sound to sound. A path may also be an http or https address, played while it
// is still arriving, or an m3u/m3u8 playlist whose entries play one after the other.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/audio/AudioTypes.h"
#include "platform/types.h"

namespace platform {

using AudioHandle = std::int32_t;

// Numbered options (texts). Any other id is stored and read back as it was set. A muted
// sound still runs its course, so its position and its end still work.
inline constexpr int AUDIO_OPTION_DEVICE_LIST = 10;  // read only: output device names joined by ";"
inline constexpr int AUDIO_OPTION_DEVICE = 11;       // device used at the next open ("" or unknown: default)
inline constexpr int AUDIO_OPTION_SOUND_ON = 12;     // "1" sound on (default), "0" muted at once

// Creates an engine instance with its hidden engine window (a child of parent at the
// given rectangle). The eight extra values are reserved and must be 0. Returns a handle
// of at least 1, or 0 when the audio system cannot start or the window cannot be made.
AudioHandle AudioCreate(Hwnd parent, int x, int y, int width, int height,
                        const std::array<std::int32_t, 8>& extra = {});
// Closes the current sound, stops the instance's workers and destroys its window.
bool AudioDestroy(AudioHandle handle);

// Opens a GBK path or an http/https address; playback goes on on a worker and the call
// returns at once. While a device is kept open, a local sound file's first samples are
// decoded on the calling thread (about a frame's decoding), and when that device plays its
// format the sound is its sink on return; an address is only ever fetched on the worker. Whatever was open is
// closed first. Returns 0, or -1 for an unknown
// handle or an empty path; a file that turns out unplayable ends in state READY.
int AudioOpen(AudioHandle handle, std::string_view gbkPathOrAddress);
// A local file (GBK path) that plays as a sound: it is there and a decoder gives a first
// frame of it. False for a missing file, a folder, 0 bytes, a file cut before its first
// frame and bytes of any other kind. Reads the file's start, on any thread.
bool AudioFileIsSound(std::string_view gbkPath);
// Stops the output at once and unloads the sound.
int AudioClose(AudioHandle handle);
int AudioPlay(AudioHandle handle);
int AudioPause(AudioHandle handle);

std::optional<std::string> AudioGetVersion(AudioHandle handle);
// The engine shows no picture: it keeps neither the handle nor a copy, and the handle
// stays the caller's to free.
int AudioSetCustomLogo(AudioHandle handle, std::intptr_t bitmapOrIcon);

int AudioGetState(AudioHandle handle);
int AudioGetDuration(AudioHandle handle);  // ms; 0 when unknown or nothing is open
int AudioGetPosition(AudioHandle handle);  // ms
int AudioSetPosition(AudioHandle handle, int ms);
int AudioGetVolume(AudioHandle handle);             // 0 to 100
int AudioSetVolume(AudioHandle handle, int volume);  // kept for the next open too
int AudioIsSeeking(AudioHandle handle);
int AudioGetBufferProgress(AudioHandle handle);  // percent of an address fetched; 100 for files

std::optional<std::string> AudioGetConfig(AudioHandle handle, int id);
int AudioSetConfig(AudioHandle handle, int id, std::string_view gbkText);

Hwnd AudioGetWindow(AudioHandle handle);

// Limits of fetching an address (AudioTypes.h), shared by every instance.
void AudioSetFetchLimits(const AudioFetchLimits& limits);
AudioFetchLimits AudioGetFetchLimits();

// Measurements of the current (or last) sound (AudioTypes.h).
AudioPlaybackStats AudioGetPlaybackStats(AudioHandle handle);

}  // namespace platform
