// SDL (audio output), libpulse (output through a PulseAudio server, PulseBackend.h),
// libmpg123 (MP3) and libsndfile (WAV, FLAC, Ogg ...), loaded at their first use instead of
// with the program: together they bring some forty libraries (ALSA, PulseAudio, Wayland,
// DRM, FLAC, Vorbis, Opus, LAME...) that the first picture of the main window never needs. The decoder warm-up (DecoderWarmUp.h) loads them on a thread of its
// own once that picture is out, so that the first sound does not pay for the loading.
//
// Each table holds the entry points its callers use, with the types of the library's own
// header; the first call loads the library, later calls only read. nullptr: the library
// cannot be loaded, and the caller fails as it would without a device or a decoder.
#pragma once

#include <SDL.h>
#include <mpg123.h>
#include <pulse/pulseaudio.h>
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

struct PulseFunctions {
    decltype(&::pa_get_library_version) getLibraryVersion;
    decltype(&::pa_threaded_mainloop_new) loopNew;
    decltype(&::pa_threaded_mainloop_free) loopFree;
    decltype(&::pa_threaded_mainloop_start) loopStart;
    decltype(&::pa_threaded_mainloop_stop) loopStop;
    decltype(&::pa_threaded_mainloop_lock) loopLock;
    decltype(&::pa_threaded_mainloop_unlock) loopUnlock;
    decltype(&::pa_threaded_mainloop_wait) loopWait;
    decltype(&::pa_threaded_mainloop_signal) loopSignal;
    decltype(&::pa_threaded_mainloop_get_api) loopApi;
    decltype(&::pa_context_new) contextNew;
    decltype(&::pa_context_unref) contextUnref;
    decltype(&::pa_context_connect) contextConnect;
    decltype(&::pa_context_disconnect) contextDisconnect;
    decltype(&::pa_context_get_state) contextState;
    decltype(&::pa_context_set_state_callback) contextSetStateCallback;
    decltype(&::pa_context_set_subscribe_callback) contextSetSubscribeCallback;
    decltype(&::pa_context_subscribe) contextSubscribe;
    decltype(&::pa_context_get_sink_info_list) sinkInfoList;
    decltype(&::pa_context_get_server_info) serverInfo;
    decltype(&::pa_operation_cancel) operationCancel;
    decltype(&::pa_operation_unref) operationUnref;
    decltype(&::pa_stream_new) streamNew;
    decltype(&::pa_stream_unref) streamUnref;
    decltype(&::pa_stream_connect_playback) streamConnectPlayback;
    decltype(&::pa_stream_disconnect) streamDisconnect;
    decltype(&::pa_stream_get_state) streamState;
    decltype(&::pa_stream_set_state_callback) streamSetStateCallback;
    decltype(&::pa_stream_set_write_callback) streamSetWriteCallback;
    decltype(&::pa_stream_writable_size) streamWritableSize;
    decltype(&::pa_stream_write) streamWrite;
    decltype(&::pa_stream_cork) streamCork;
    decltype(&::pa_stream_drain) streamDrain;
};
const PulseFunctions* pulse();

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
