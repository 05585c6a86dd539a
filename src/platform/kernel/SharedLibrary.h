// Libraries loaded when first needed instead of with the program. Each one the program
// maps at its start costs the dynamic loader's work and pages before the first picture,
// and the audio, decoding and collation libraries bring some forty more with them (ALSA,
// PulseAudio, Wayland, FLAC, Vorbis, ICU's 30 MB of data...), none of which the first
// picture needs. A caller keeps a table of the entry points it uses, filled once on first
// use; the library stays loaded for the process's life, since most keep global state.
#pragma once

// SX_SYMBOL_NAME(f): the name the linker would look up for f. Some headers rename their
// functions with a macro (ICU adds its version, libmpg123 a large-file suffix); expanded
// first, the name is the one the library exports.
#define SX_SYMBOL_NAME_TEXT(name) #name
#define SX_SYMBOL_NAME(name) SX_SYMBOL_NAME_TEXT(name)

namespace platform {

// The library by its soname, or nullptr (with one line on standard error naming it and the
// loader's reason, so a missing package is told, not guessed).
void* openSharedLibrary(const char* soname);
// The entry point, or nullptr (said on standard error as well).
void* findSharedSymbol(void* library, const char* soname, const char* name);

// Fills entry with the library's function of that name; false when it has none.
template <class F>
bool findFunction(void* library, const char* soname, const char* name, F& entry) {
    entry = reinterpret_cast<F>(findSharedSymbol(library, soname, name));
    return entry != nullptr;
}

}  // namespace platform
