/*
 * Keeps the one shared set of start-up values and fills it from the environment, the run directory
 * and the settings file. The settings path has to be set before anything is read through
 * appSettings(). Outside text that does not parse leaves a default in place instead of stopping
 * the start.
 */
#include "app/settings/StartupConfig.h"


#include <algorithm>
#include <cctype>
#include <cstdint>

#include "app/core/DefaultSounds.h"
#include "app/frame/AppLook.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/process.h"
#include "platform/shell/launch.h"

namespace sonivex {

StartupConfig& startupConfig() {
    static StartupConfig config;
    return config;
}

std::string webAddressOf(std::string_view address) {
    if (platform::isWebAddress(address)) return std::string(address);
    return "http://" + std::string(address);
}

std::string makerChatAddress() {
    return "https://chat.sonivex.example/msgrd?v=3&uin=" + startupConfig().makerContact + "&site=qq&menu=yes";
}

platform::ColorRef parseSkinColour(std::string_view stored) {
    std::size_t i = 0;
    if (i < stored.size() && stored[i] == '+') ++i;
    std::uint32_t value = 0;
    const std::size_t digitsStart = i;
    for (; i < stored.size() && stored[i] >= '0' && stored[i] <= '9'; ++i) {
        value = value * 10 + static_cast<std::uint32_t>(stored[i] - '0');
        // Checked after each digit, so the value is at most 16777215 before the next
        // multiplication and cannot overflow 32 bits.
        if (value > 0xFFFFFF) return kDefaultSkinColour;
    }
    // Reading stops at the first other character: "+255x" gives 255, while "-5" has no leading
    // digit and gives the default.
    return i == digitsStart ? kDefaultSkinColour : platform::ColorRef(value);
}

void loadStartupSettings() {
    StartupConfig& config = startupConfig();
    applySoundSiteOverride();
    const std::string runDirectory = platform::runDirectory();
    config.settingsPath = runDirectory + "\\qvdat.dll";
    const std::string folder = appSettings().read(settings::kSoundFolder);
    // A folder stored by an earlier version may name its separators "\\".
    config.soundFolder = folder.empty() ? builtInSoundFolder(runDirectory) : platform::toSlashes(folder);
    AppLook& look = appLook();
    look.skinColour = parseSkinColour(appSettings().read(settings::kSkinColour));
    look.uiFontName = pickInterfaceFont();
    look.textColour = platform::ColorRef(0x515151);
}

// Built anew on each call from the path of that moment.
SettingsFile appSettings() { return SettingsFile(startupConfig().settingsPath); }

std::optional<std::string> soundSiteFrom(std::string_view value) {
    std::string base(value);
    while (!base.empty() && base.back() == '/') base.pop_back();
    std::string lower = base.substr(0, 8);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::size_t scheme = lower.rfind("http://", 0) == 0 ? 7 : lower.rfind("https://", 0) == 0 ? 8 : 0;
    if (scheme == 0 || base.size() <= scheme) return std::nullopt;
    const bool plain = std::all_of(base.begin(), base.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte > 0x20 && byte < 0x7F;
    });
    if (!plain) return std::nullopt;
    return base;
}

void applySoundSiteOverride() {
    const std::optional<std::string> base = soundSiteFrom(platform::environmentValue(kSoundSiteVariable));
    // Without a usable value the base already in the configuration stays.
    if (base) startupConfig().soundSiteBase = *base;
}

}  // namespace sonivex
