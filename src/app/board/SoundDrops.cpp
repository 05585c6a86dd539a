#include "app/board/SoundDrops.h"

#include "app/board/SoundStore.h"

#include <cctype>
#include <vector>

#include "app/globals/AppGlobals.h"
#include "base/TextUtils.h"
#include "platform/kernel/files.h"

namespace sonivex {

namespace {

bool acceptedSoundFile(const std::string& path) {
    std::string extension = fileExtension(path);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension != ".mp3" && extension != ".wav") return false;
    return !platform::isFolder(path);
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 2;
    }
    return lines;
}

}  // namespace

void onSoundFilesDropped(const std::string& paths) {
    AppGlobals& g = globals();
    const int category = g.values.currentCategory;
    bool added = false;
    for (const std::string& path : splitLines(paths)) {
        if (!acceptedSoundFile(path)) continue;
        addSoundToCurrentCategory(fileNameFromPath(path), path);
        added = true;
    }
    if (added) renewCategoryCount(category);  // marks the board changed
    g.soundList().redraw();
    g.soundGroupList.redraw();
}

}  // namespace sonivex
