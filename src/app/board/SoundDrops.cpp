/*
 * Turns a dropped list of paths into tiles of the current category. Each path passes the extension
 * and folder test first, then soundToAdd, which collects the names it refuses. The title's count,
 * the redraws and the one message for refusals wait until the loop is done.
 */
#include "app/board/SoundDrops.h"

#include "app/board/SoundStore.h"

#include <cctype>
#include <vector>

#include "app/board/SoundPlayback.h"
#include "app/frame/AppLook.h"
#include "app/globals/AppGlobals.h"
#include "base/TextUtils.h"
#include "platform/kernel/files.h"
#include "platform/kernel/paths.h"

namespace sonivex {

namespace {

bool acceptedSoundFile(const std::string& path) {
    std::string extension = fileExtension(path);
    // A plain char may be negative for bytes above 127, which tolower must not be given.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension != ".mp3" && extension != ".wav") return false;
    return !platform::isFolder(path);
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // With <=, a text that is empty or ends in CR LF gives a last empty piece, which has no
    // accepted extension.
    while (start <= text.size()) {
        const std::size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 2;
    }
    return lines;
}

}  // namespace

bool soundToAdd(const std::string& path, std::vector<std::string>& refused) {
    // A path with no file there returns true without the decode test.
    if (!soundFileThere(path) || soundFilePlays(path)) return true;
    refused.push_back(path.substr(platform::fileNameStart(path)));
    return false;
}

void tellRefusedSounds(const std::vector<std::string>& refused) {
    if (refused.empty()) return;
    std::string text = kSoundsRefusedMessage;
    for (const std::string& name : refused) text += "\r\n" + name;
    showAppMessage(kSoundMissingCaption, text);
}

void onSoundFilesDropped(const std::string& paths) {
    AppGlobals& g = globals();
    const int category = g.values.currentCategory;
    bool added = false;
    std::vector<std::string> refused;
    for (const std::string& path : splitLines(paths)) {
        // The extension test stands first, so folders and other file types never reach refused.
        if (!acceptedSoundFile(path) || !soundToAdd(path, refused)) continue;
        addSoundToCurrentCategory(fileNameFromPath(path), path);
        added = true;
    }
    if (added) renewCategoryCount(category);  // marks the board changed
    g.soundList().redraw();
    g.soundGroupList.redraw();
    tellRefusedSounds(refused);
}

}  // namespace sonivex
