/*
 * Binds four audio libraries at run time and hands out one table of function pointers for each. A
 * loader opens its library, looks up the functions one after another in a static table and returns
 * the table's address only when every lookup succeeded. The accessors at the end keep the loader's
 * answer in a function-local static, so the work is done at the first call and later calls just
 * return the pointer. A nullptr is kept in the same way: after a failed load, the library is not
 * tried again while the program runs. The four libraries do not depend on each other here.
 */
#include "platform/audio/AudioLibraries.h"

#include "platform/kernel/SharedLibrary.h"

namespace platform::audio {
namespace {

// The number after ".so" is the library's binary interface version. It has to match the headers
// the tables take their types from, because a lookup by name checks no signatures.
constexpr const char* kSdlName = "libSDL2-2.0.so.0";
constexpr const char* kPulseName = "libpulse.so.0";
constexpr const char* kMpg123Name = "libmpg123.so.0";
constexpr const char* kSndfileName = "libsndfile.so.1";

// Fills entry with the function the header declares as `name` (under the name it exports).
#define SX_FIND(library, soname, name, entry) findFunction(library, soname, SX_SYMBOL_NAME(name), entry)

// Resolves functions only; SDL itself is not started here. Starting and stopping its audio part is
// left to the callers, through initSubSystem and quitSubSystem.
const SdlFunctions* loadSdl() {
    void* library = openSharedLibrary(kSdlName);
    if (library == nullptr) return nullptr;
    // Static, because the address is returned and has to stay valid for as long as the program
    // runs.
    static SdlFunctions f{};
    // The && chain stops at the first function that is not found, and the half-filled table is
    // then withheld. A caller that got a table can therefore use its entries without testing each
    // one.
    const bool complete = SX_FIND(library, kSdlName, SDL_SetHint, f.setHint) &&
                          SX_FIND(library, kSdlName, SDL_InitSubSystem, f.initSubSystem) &&
                          SX_FIND(library, kSdlName, SDL_QuitSubSystem, f.quitSubSystem) &&
                          SX_FIND(library, kSdlName, SDL_GetNumAudioDevices, f.getNumAudioDevices) &&
                          SX_FIND(library, kSdlName, SDL_GetAudioDeviceName, f.getAudioDeviceName) &&
                          SX_FIND(library, kSdlName, SDL_GetAudioDeviceSpec, f.getAudioDeviceSpec) &&
                          SX_FIND(library, kSdlName, SDL_OpenAudioDevice, f.openAudioDevice) &&
                          SX_FIND(library, kSdlName, SDL_PauseAudioDevice, f.pauseAudioDevice) &&
                          SX_FIND(library, kSdlName, SDL_GetAudioDeviceStatus, f.getAudioDeviceStatus) &&
                          SX_FIND(library, kSdlName, SDL_CloseAudioDevice, f.closeAudioDevice) &&
                          SX_FIND(library, kSdlName, SDL_GetVersion, f.getVersion) &&
                          SX_FIND(library, kSdlName, SDL_NewAudioStream, f.newAudioStream) &&
                          SX_FIND(library, kSdlName, SDL_FreeAudioStream, f.freeAudioStream) &&
                          SX_FIND(library, kSdlName, SDL_AudioStreamClear, f.audioStreamClear) &&
                          SX_FIND(library, kSdlName, SDL_AudioStreamAvailable, f.audioStreamAvailable) &&
                          SX_FIND(library, kSdlName, SDL_AudioStreamFlush, f.audioStreamFlush) &&
                          SX_FIND(library, kSdlName, SDL_AudioStreamPut, f.audioStreamPut) &&
                          SX_FIND(library, kSdlName, SDL_AudioStreamGet, f.audioStreamGet);
    if (!complete) return nullptr;
    return &f;
}

// Works only inside loadPulse: it relies on the local names library and f, and is undefined again
// right after that function.
#define SX_PULSE(name, entry) SX_FIND(library, kPulseName, name, f.entry)

// Makes no connection to a sound server. A non-null table means that the client library is there,
// not that a server is running.
const PulseFunctions* loadPulse() {
    void* library = openSharedLibrary(kPulseName);
    if (library == nullptr) return nullptr;
    static PulseFunctions f{};
    // A new entry needs two edits, a member in PulseFunctions and a lookup here. With the member
    // alone the chain would still succeed and the table would go out with that pointer null.
    const bool complete =
        SX_PULSE(pa_get_library_version, getLibraryVersion) && SX_PULSE(pa_threaded_mainloop_new, loopNew) &&
        SX_PULSE(pa_threaded_mainloop_free, loopFree) && SX_PULSE(pa_threaded_mainloop_start, loopStart) &&
        SX_PULSE(pa_threaded_mainloop_stop, loopStop) && SX_PULSE(pa_threaded_mainloop_lock, loopLock) &&
        SX_PULSE(pa_threaded_mainloop_unlock, loopUnlock) && SX_PULSE(pa_threaded_mainloop_wait, loopWait) &&
        SX_PULSE(pa_threaded_mainloop_signal, loopSignal) && SX_PULSE(pa_threaded_mainloop_get_api, loopApi) &&
        SX_PULSE(pa_context_new, contextNew) && SX_PULSE(pa_context_unref, contextUnref) &&
        SX_PULSE(pa_context_connect, contextConnect) && SX_PULSE(pa_context_disconnect, contextDisconnect) &&
        SX_PULSE(pa_context_get_state, contextState) &&
        SX_PULSE(pa_context_set_state_callback, contextSetStateCallback) &&
        SX_PULSE(pa_context_set_subscribe_callback, contextSetSubscribeCallback) &&
        SX_PULSE(pa_context_subscribe, contextSubscribe) && SX_PULSE(pa_context_get_sink_info_list, sinkInfoList) &&
        SX_PULSE(pa_context_get_server_info, serverInfo) &&
        SX_PULSE(pa_operation_cancel, operationCancel) && SX_PULSE(pa_operation_unref, operationUnref) &&
        SX_PULSE(pa_stream_new, streamNew) && SX_PULSE(pa_stream_unref, streamUnref) &&
        SX_PULSE(pa_stream_connect_playback, streamConnectPlayback) &&
        SX_PULSE(pa_stream_disconnect, streamDisconnect) && SX_PULSE(pa_stream_get_state, streamState) &&
        SX_PULSE(pa_stream_set_state_callback, streamSetStateCallback) &&
        SX_PULSE(pa_stream_set_write_callback, streamSetWriteCallback) &&
        SX_PULSE(pa_stream_writable_size, streamWritableSize) && SX_PULSE(pa_stream_write, streamWrite) &&
        SX_PULSE(pa_stream_cork, streamCork) && SX_PULSE(pa_stream_drain, streamDrain);
    if (!complete) return nullptr;
    return &f;
}

#undef SX_PULSE

// Unlike the other loaders, this one also calls into its library: the table is handed out only
// after mpg123_init has succeeded.
const Mpg123Functions* loadMpg123() {
    void* library = openSharedLibrary(kMpg123Name);
    if (library == nullptr) return nullptr;
    static Mpg123Functions f{};
    // Kept out of the table, since it is needed once, here, before a decoder handle is created.
    decltype(&::mpg123_init) init = nullptr;
    const bool complete = SX_FIND(library, kMpg123Name, mpg123_init, init) &&
                          SX_FIND(library, kMpg123Name, mpg123_new, f.create) &&
                          SX_FIND(library, kMpg123Name, mpg123_delete, f.destroy) &&
                          SX_FIND(library, kMpg123Name, mpg123_param, f.param) &&
                          SX_FIND(library, kMpg123Name, mpg123_open_handle, f.openHandle) &&
                          SX_FIND(library, kMpg123Name, mpg123_close, f.close) &&
                          SX_FIND(library, kMpg123Name, mpg123_set_filesize, f.setFilesize) &&
                          SX_FIND(library, kMpg123Name, mpg123_getformat, f.getformat) &&
                          SX_FIND(library, kMpg123Name, mpg123_format_none, f.formatNone) &&
                          SX_FIND(library, kMpg123Name, mpg123_format, f.format) &&
                          SX_FIND(library, kMpg123Name, mpg123_rates, f.rates) &&
                          SX_FIND(library, kMpg123Name, mpg123_replace_reader_handle, f.replaceReaderHandle) &&
                          SX_FIND(library, kMpg123Name, mpg123_length, f.length) &&
                          SX_FIND(library, kMpg123Name, mpg123_scan, f.scan) &&
                          SX_FIND(library, kMpg123Name, mpg123_read, f.read) &&
                          SX_FIND(library, kMpg123Name, mpg123_seek, f.seek);
    // The order matters: || skips init() when a lookup failed, as init may then still be null. A
    // failed initialisation is reported just like a library that cannot be loaded.
    if (!complete || init() != MPG123_OK) return nullptr;
    return &f;
}

// Four functions are enough: sounds are opened through sf_open_virtual, which reads by callbacks
// instead of a path, and samples come out as float frames. No initialising call is made before the
// table is returned.
const SndfileFunctions* loadSndfile() {
    void* library = openSharedLibrary(kSndfileName);
    if (library == nullptr) return nullptr;
    static SndfileFunctions f{};
    const bool complete = SX_FIND(library, kSndfileName, sf_open_virtual, f.openVirtual) &&
                          SX_FIND(library, kSndfileName, sf_close, f.close) &&
                          SX_FIND(library, kSndfileName, sf_readf_float, f.readfFloat) &&
                          SX_FIND(library, kSndfileName, sf_seek, f.seek);
    if (!complete) return nullptr;
    return &f;
}

#undef SX_FIND

}  // namespace

// The language runs the initialiser of a local static once, even when several threads arrive
// together; the others wait until it is done. That keeps a warm-up thread and a first sound from
// filling the same table at the same time.
const SdlFunctions* sdl() {
    static const SdlFunctions* const loaded = loadSdl();
    return loaded;
}

// Loaded apart from sdl(), so a missing libpulse leaves the other tables usable.
const PulseFunctions* pulse() {
    static const PulseFunctions* const loaded = loadPulse();
    return loaded;
}

// The single run of loadMpg123 is also what keeps mpg123_init to one call.
const Mpg123Functions* mpg123() {
    static const Mpg123Functions* const loaded = loadMpg123();
    return loaded;
}

const SndfileFunctions* sndfile() {
    static const SndfileFunctions* const loaded = loadSndfile();
    return loaded;
}

}  // namespace platform::audio
