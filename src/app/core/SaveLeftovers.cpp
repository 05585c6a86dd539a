#include "app/core/SaveLeftovers.h"

#include <string>

#include "app/core/ResultListFile.h"
#include "app/core/SelfUpdate.h"
#include "app/core/SoundBoardFile.h"
#include "platform/kernel/files.h"

namespace sonivex {

int removeSaveLeftovers(std::string_view runDirectory, std::string_view executable) {
    const std::string run(runDirectory);
    const std::string board = run + std::string(kSoundBoardFileName);
    const std::string results = run + std::string(kResultListFileName);
    const std::string files[] = {
        run + "/qvdat.dll",
        board,
        board + ".bak",
        results,
        results + ".bak",
        run + "/" + std::string(kUpdateBatchName),
        std::string(executable) + std::string(kStagedSuffix),
    };
    int removed = 0;
    for (const std::string& file : files) removed += platform::removeLeftoverTemporaries(file);
    return removed;
}

}  // namespace sonivex
