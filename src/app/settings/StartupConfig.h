// The values a run starts from: the program's identity, where its settings file and
// sounds are, the addresses of its maker and its sound site, and the settings file of this
// run. Filled once by the start-up (loadStartupSettings); every window reads them here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/core/SettingsFile.h"

#include "platform/types.h"

namespace sonivex {

// The sound site's search base: scheme and host, no "/" at the end.
inline constexpr std::string_view kSoundSiteBase = "http://www.sound-site.test";

// The identity and the two settings the interface is built from. Paths are written with
// "/" separators, as every stored path of the program is; one stored with "\" reads the same.
struct StartupConfig {
    std::string productName = "Sonivex";
    std::string makerName = "Tarnelsoft";
    std::string programVersion = "V6.0";
    std::string settingsPath;  // "qvdat.dll" in the run directory
    std::string soundFolder;   // as stored, else "mp3cf" in the run directory, ending in a separator

    // Where the program reaches its maker and the sound site; tests point them at a local
    // site. Host names have no scheme and no trailing "/"; the sound site's base has a scheme.
    std::string makerContact = "80061375";
    std::string helpSiteUrl = "help.sonivex.example";
    std::string makerSiteUrl = "www.sonivex.example";
    std::string soundSiteBase{kSoundSiteBase};
};
StartupConfig& startupConfig();

inline constexpr platform::ColorRef kDefaultSkinColour{0xF25845};
// The stored skin colour: a decimal number as the settings file keeps it. Empty, not a
// number or not a colour (below 0, above 0xFFFFFF) gives the default skin.
platform::ColorRef parseSkinColour(std::string_view stored);

// Fills the start-up values from the run directory and the settings file ("ysz"/"zhi" the
// skin colour, "yinxiao"/"mulu" the sound folder), and the shared look: the skin colour,
// the interface font and the text colour.
void loadStartupSettings();

// ---- The settings file -------------------------------------------------------------------

// The settings file of this run ("qvdat.dll" at settingsPath), read and written key by key.
SettingsFile appSettings();

// ---- The addresses the program opens -----------------------------------------------------

// An address of the program's sites as the browser takes it: "http://" put before one
// that has no web scheme (the site host names are kept without one).
std::string webAddressOf(std::string_view address);
// The chat page of the maker's contact number.
std::string makerChatAddress();

// ---- The sound site the board searches ----------------------------------------------------

// The environment variable that points the board at another sound site.
inline constexpr const char* kSoundSiteVariable = "SONIVEX_SOUND_SITE";
// The search base an outside value names: an http or https address with a host, without
// the "/" at its end; nothing for any other value (no scheme, another scheme, blanks or
// control characters).
std::optional<std::string> soundSiteFrom(std::string_view value);
// Takes SONIVEX_SOUND_SITE, when it names a site, as startupConfig().soundSiteBase: the base
// of searches and of the hot tags (soundSiteBase, SoundSearch.h).
void applySoundSiteOverride();

}  // namespace sonivex
