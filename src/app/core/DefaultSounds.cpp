#include "app/core/DefaultSounds.h"

#include <unordered_set>

#include "base/TextUtils.h"
#include "platform/kernel/files.h"

namespace sonivex {

std::string builtInSoundFolder(std::string_view runDirectory) {
    return std::string(runDirectory) + "/mp3cf/";
}

std::vector<SoundRecord> defaultSoundsFrom(const std::vector<std::string>& listedPaths) {
    std::vector<SoundRecord> sounds;
    for (const auto& path : listedPaths) {
        std::string name = fileNameFromPath(path);
        if (name.find(kNotASoundMark) != std::string::npos) continue;
        sounds.push_back({std::move(name), path});
    }
    return sounds;
}

std::vector<SoundRecord> mergeDefaultSounds(const std::vector<SoundRecord>& defaults,
                                            const std::vector<SoundRecord>& existing) {
    std::vector<SoundRecord> merged = defaults;
    std::unordered_set<std::string> installed;
    for (const auto& sound : defaults) installed.insert(sound.path);
    for (const auto& sound : existing)
        if (installed.count(sound.path) == 0) merged.push_back(sound);
    return merged;
}

std::vector<std::string> missingShippedSounds(std::string_view shippedFolder, std::string_view soundFolder) {
    std::vector<std::string> missing;
    for (const platform::FoundEntry& entry : platform::findEntries(shippedFolder, kBuiltInSoundPattern)) {
        if (!platform::pathExists(std::string(soundFolder) + "/" + entry.name)) missing.push_back(entry.name);
    }
    return missing;
}

std::array<std::string, 6> miniSlotPresets(std::string_view runDirectory) {
    std::array<std::string, 6> paths;
    const std::string folder = builtInSoundFolder(runDirectory);
    for (std::size_t i = 0; i < paths.size(); ++i) paths[i] = folder + std::string(kMiniSlotPresetFiles[i]);
    return paths;
}

}  // namespace sonivex
