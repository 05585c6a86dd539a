// SDL (audio output), libmpg123 (MP3) and libsndfile (WAV, FLAC, Ogg ...), loaded at their
// first use instead of with the program: together they bring some forty libraries (ALSA,
// PulseAudio, Wayland, DRM, FLAC, Vorbis, Opus, LAME...) that the first picture of the main
// window never needs. The decoder warm-up (DecoderWarmUp.h) loads them on a thread of its
// own once that picture is out, so that the first sound does not pay for the loading.
//
// Each table holds the entry points its callers use, with the types of the library's own
// header; the first call loads the library, later calls only read. nullptr: the library
// cannot be loaded, and the caller fails as it would without a device or a decoder.
#pragma once

#include <SDL.h>
#include <mpg123.h>
#include <sndfile.h>

namespace platform::audio {

struct SdlFunctions {
    decltype(&::SDL_SetHint) setHint;
    decltype(&::SDL_InitSubSystem) initSubSystem;
    decltype(&::SDL_QuitSubSystem) quitSubSystem;
    decltype(&::SDL_GetNumAudioDevices) getNumAudioDevices;
    decltype(&::SDL_GetAudioDeviceName) getAudioDeviceName;
    decltype(&::SDL_GetAudioDeviceSpec) getAudioDeviceSpec;
    decltype(&::SDL_OpenAudioDevice) openAudioDevice;
    decltype(&::SDL_PauseAudioDevice) pauseAudioDevice;
    decltype(&::SDL_GetAudioDeviceStatus) getAudioDeviceStatus;
    decltype(&::SDL_CloseAudioDevice) closeAudioDevice;
    decltype(&::SDL_GetVersion) getVersion;
    decltype(&::SDL_NewAudioStream) newAudioStream;
    decltype(&::SDL_FreeAudioStream) freeAudioStream;
    decltype(&::SDL_AudioStreamClear) audioStreamClear;
    decltype(&::SDL_AudioStreamAvailable) audioStreamAvailable;
    decltype(&::SDL_AudioStreamFlush) audioStreamFlush;
    decltype(&::SDL_AudioStreamPut) audioStreamPut;
    decltype(&::SDL_AudioStreamGet) audioStreamGet;
};
const SdlFunctions* sdl();

struct Mpg123Functions {
    decltype(&::mpg123_new) create;
    decltype(&::mpg123_delete) destroy;
    decltype(&::mpg123_param) param;
    decltype(&::mpg123_open_handle) openHandle;
    decltype(&::mpg123_close) close;
    decltype(&::mpg123_set_filesize) setFilesize;
    decltype(&::mpg123_getformat) getformat;
    decltype(&::mpg123_format_none) formatNone;
    decltype(&::mpg123_format) format;
    decltype(&::mpg123_rates) rates;
    decltype(&::mpg123_replace_reader_handle) replaceReaderHandle;
    decltype(&::mpg123_length) length;
    decltype(&::mpg123_scan) scan;
    decltype(&::mpg123_read) read;
    decltype(&::mpg123_seek) seek;
};
// Loaded and initialised (mpg123_init) once.
const Mpg123Functions* mpg123();

struct SndfileFunctions {
    decltype(&::sf_open_virtual) openVirtual;
    decltype(&::sf_close) close;
    decltype(&::sf_readf_float) readfFloat;
    decltype(&::sf_seek) seek;
};
const SndfileFunctions* sndfile();

}  // namespace platform::audio
