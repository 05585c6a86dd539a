#include "app/core/SaveLeftovers.h"

#include "app/core/DefaultSounds.h"
#include "app/core/SelfUpdate.h"
#include "app/core/SettingsFile.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/files.h"
#include "platform/kernel/paths.h"

namespace sonivex {

std::string downloadFolderFor(std::string_view storedFolder, std::string_view runDirectory) {
    if (platform::gbkToUtf16(storedFolder).size() <= 1) return builtInSoundFolder(runDirectory);
    return platform::withTrailingSeparator(platform::toSlashes(storedFolder));
}

int removeSaveLeftovers(std::string_view runDirectory, std::string_view executable) {
    const std::string run(runDirectory);
    int removed = platform::removeLeftoverTemporariesIn(run);
    // The settings are not loaded yet: the download folder is read from the file itself.
    const std::string stored = SettingsFile(run + "\\qvdat.dll").read(settings::kSoundFolder);
    removed += platform::removeLeftoverTemporariesIn(downloadFolderFor(stored, run));
    for (const std::string_view suffix : {kStagedSuffix, kKeptSuffix, kShownMarkSuffix}) {
        const std::string file = std::string(executable) + std::string(suffix);
        removed += platform::removeLeftoverTemporaries(file);
        // While the helper waits for this start, the old program it keeps is its way back.
        if (!updateHelperWaits() && platform::isRegularFile(file) && platform::deleteFile(file)) ++removed;
    }
    return removed;
}

}  // namespace sonivex
