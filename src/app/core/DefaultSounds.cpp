/*
 * Works out which sound files belong to the default category and in what order. Listed paths
 * become records, which are then merged with the sounds the category already holds or placed among
 * them. The shipped order, made by shippedSoundNames, is what inShippedOrder sorts by and what
 * withJoiningSounds expects of its paths. The functions on lists build new ones and leave their
 * arguments unchanged.
 */
#include "app/core/DefaultSounds.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "base/TextUtils.h"
#include "platform/gdiplus/fonts.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/files.h"
#include "platform/kernel/paths.h"

namespace sonivex {

std::string builtInSoundFolder(std::string_view runDirectory) {
    // The closing slash lets miniSlotPresets append a file name directly.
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
    // The set holds the defaults' paths and does not grow here, so two equal entries in existing
    // both stay.
    for (const auto& sound : existing)
        if (installed.count(sound.path) == 0) merged.push_back(sound);
    return merged;
}

std::string shippedSoundFolder() { return platform::utf8ToGbk(platform::assetsDir() + "/sounds"); }

std::vector<std::string> shippedSoundNames(std::string_view shippedFolder) {
    std::vector<std::pair<std::string, std::string>> named;  // character order key, GBK name
    for (const platform::FoundEntry& entry :
         platform::findEntries(shippedFolder, kBuiltInSoundPattern, platform::FindWhat::FilesOnly)) {
        // UTF-8's byte order is the characters' order; letters compare as capitals.
        std::string key = platform::gbkToUtf8(entry.name);
        // Capitals go into the key alone; the name returned keeps its own case. "b.mp3" and
        // "A.mp3" compare as "B.MP3" and "A.MP3", so "A.mp3" comes first.
        std::transform(key.begin(), key.end(), key.begin(),
                       [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
        named.emplace_back(std::move(key), entry.name);
    }
    // Equal keys are ordered by their GBK names, so the result does not depend on how the folder
    // was listed.
    std::sort(named.begin(), named.end());
    std::vector<std::string> names;
    for (auto& [key, name] : named) names.push_back(std::move(name));
    return names;
}

std::vector<std::string> inShippedOrder(const std::vector<std::string>& listedPaths,
                                        const std::vector<std::string>& shippedNames) {
    // A shipped name is the whole last part of a listed path (a byte search from the end
    // could stop at a GBK trail byte that reads as "\\").
    const auto shippedPlace = [&](std::string_view path) {
        for (std::size_t i = 0; i < shippedNames.size(); ++i) {
            const std::string& name = shippedNames[i];
            // The longer size guarantees a byte before the name, and that byte must be a
            // separator: "/x/ba.mp3" does not match "a.mp3".
            if (path.size() > name.size() && path.ends_with(name) &&
                (path[path.size() - name.size() - 1] == '/' || path[path.size() - name.size() - 1] == '\\'))
                return i;
        }
        // Other sounds share the place after the last shipped one, and the stable sort keeps them
        // as listed. With shipped a, b and listed u, b, a the places are 2, 1, 0, which gives a,
        // b, u.
        return shippedNames.size();
    };
    std::vector<std::string> ordered = listedPaths;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&](const std::string& a, const std::string& b) { return shippedPlace(a) < shippedPlace(b); });
    return ordered;
}

std::vector<SoundRecord> withJoiningSounds(const std::vector<SoundRecord>& category,
                                           const std::vector<SoundRecord>& joining,
                                           const std::vector<std::string>& shippedPaths) {
    std::unordered_map<std::string, std::size_t> shippedPlace;
    for (std::size_t i = 0; i < shippedPaths.size(); ++i) shippedPlace.emplace(platform::toSlashes(shippedPaths[i]), i);
    const auto placeOf = [&](const SoundRecord& sound) {
        const auto found = shippedPlace.find(platform::toSlashes(sound.path));
        // The user's own sounds get a place no shipped sound exceeds, so a shipped sound is never
        // placed on their account.
        return found == shippedPlace.end() ? shippedPaths.size() : found->second;
    };
    std::vector<SoundRecord> joined = category;
    // The search runs over joined, not category, so a sound inserted earlier counts for those
    // after it.
    for (const SoundRecord& sound : joining) {
        const std::size_t place = placeOf(sound);
        auto at = joined.begin();
        // There is no early stop, as the last match decides. With shipped a, b, c and category c,
        // u, a, joining b (place 1) passes c (2) and u (3), matches a (0) and gives c, u, a, b.
        for (auto it = joined.begin(); it != joined.end(); ++it)
            if (placeOf(*it) < place) at = it + 1;
        joined.insert(at, sound);
    }
    return joined;
}

std::string soundNamesText(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : "/") + name;
    return text;
}

std::vector<std::string> soundNamesFrom(std::string_view text) {
    std::vector<std::string> names;
    while (!text.empty()) {
        // The last name has no "/" after it; min turns npos into the text's end.
        const std::size_t end = std::min(text.find('/'), text.size());
        // Empty pieces, as from a doubled or leading "/", give no name.
        if (end > 0) names.emplace_back(text.substr(0, end));
        // Skips the name and its "/", but no further than the text: at the last name end + 1 would
        // be one past its size.
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return names;
}

std::vector<std::string> missingShippedSounds(std::string_view shippedFolder, std::string_view soundFolder) {
    std::vector<std::string> missing;
    for (const platform::FoundEntry& entry : platform::findEntries(shippedFolder, kBuiltInSoundPattern)) {
        // Existence alone counts; the file's content is not compared.
        if (!platform::pathExists(std::string(soundFolder) + "/" + entry.name)) missing.push_back(entry.name);
    }
    return missing;
}

std::array<std::string, 6> miniSlotPresets(std::string_view runDirectory) {
    std::array<std::string, 6> paths;
    const std::string folder = builtInSoundFolder(runDirectory);
    // The paths are put together without checking that the files exist.
    for (std::size_t i = 0; i < paths.size(); ++i) paths[i] = folder + std::string(kMiniSlotPresetFiles[i]);
    return paths;
}

}  // namespace sonivex
