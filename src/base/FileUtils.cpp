/*
 * Lists, sorts and picks files through the platform layer, and hands out raw addresses of text and
 * byte data. openFilesDialog turns the dialog's NUL-separated buffer into lines with
 * joinSelection; listFiles collects names and, on request, orders them with sortTexts. Two effects
 * reach beyond the results: the dialog call deals with the process-wide current directory, and
 * listFiles lets pending window messages run while it works.
 */
#include "base/FileUtils.h"

#include "base/Threads.h"
#include "platform/kernel/collate.h"
#include "platform/kernel/files.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/process.h"
#include "platform/shell/dialogs.h"
#include "platform/shell/launch.h"
#include "platform/win/win.h"

#include <algorithm>
#include <cstring>


namespace sonivex {

namespace {
constexpr std::size_t kDialogBufferSize = 98192;
}  // namespace

bool fileExists(std::string_view path) { return platform::pathExists(path); }

bool showFileInExplorer(std::string_view path, bool /*rename*/) {
    if (!fileExists(path)) return false;
    return platform::showInFolder(path);
}

namespace {

// The dialog's file buffer as the result: one path, or folder + name per line.
std::string joinSelection(const std::string& buffer) {
    // A buffer without NULs is a single path. Otherwise the first piece is the folder and the rest
    // are names, so folder F with a.wav and b.wav gives two full paths.
    if (buffer.find('\0') == std::string::npos) return buffer;
    std::vector<std::string> pieces;
    std::size_t pos = 0;
    while (pos <= buffer.size()) {
        std::size_t end = buffer.find('\0', pos);
        if (end == std::string::npos) end = buffer.size();
        pieces.push_back(buffer.substr(pos, end - pos));
        pos = end + 1;
    }
    const std::string folder = platform::withTrailingSeparator(pieces.front());
    std::string result;
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        // NULs that end the list leave empty pieces, which would otherwise come out as the bare
        // folder.
        if (pieces[i].empty()) continue;
        if (!result.empty()) result += "\r\n";
        result += folder + pieces[i];
    }
    return result;
}

}  // namespace

std::string openFilesDialog(platform::Hwnd owner, std::string_view title, std::string_view filter,
                            std::optional<std::string> initialFolder, bool keepDirectory) {
    // Read before the dialog runs, so the value put back below is the caller's own; it is also the
    // start folder when none is given.
    const std::string remembered = platform::currentDirectory();
    platform::OpenFileRequest request;
    request.owner = owner;
    request.title = std::string(title);
    request.filters = platform::parseFilterText(filter);
    request.initialFolder = initialFolder.value_or(remembered);
    request.multiSelect = true;
    const auto buffer = platform::GetOpenFileName(request, kDialogBufferSize);
    std::string result = buffer ? joinSelection(*buffer) : std::string();
    if (!keepDirectory && !remembered.empty()) platform::setCurrentDirectory(remembered);
    return result;
}

int listFiles(std::string_view folder, std::string_view pattern, std::vector<std::string>& out, bool fullPaths,
              bool sorted) {
    out.clear();
    const std::string base = platform::withTrailingSeparator(folder);
    for (const platform::FoundEntry& entry : platform::findEntries(base, pattern, platform::FindWhat::FilesOnly)) {
        out.push_back(fullPaths ? base + entry.name : entry.name);
        // Handlers run here while out is only partly filled, so code reached from them must not
        // change the same list.
        pumpMessages();
    }
    if (sorted) sortTexts(out, false, true);
    return static_cast<int>(out.size());
}

void sortTexts(std::vector<std::string>& list, bool descending, bool caseSensitive) {
    const auto key = [&](const std::string& s) { return caseSensitive ? s : platform::upperCaseGbk(s); };
    std::vector<std::string> sortedList;
    std::vector<std::string> keys;
    sortedList.reserve(list.size());
    for (const std::string& text : list) {
        const std::string k = key(text);
        // Binary search for the first entry above the text: equal texts keep their order.
        const auto at = std::upper_bound(keys.begin(), keys.end(), k, [](const std::string& a, const std::string& b) {
            return platform::compareTextsLocale(a, b) < 0;
        });
        // Taken before keys.insert, which invalidates at. Both lists must get the entry at the
        // same index to stay paired. Ignoring case, "b", "A", "a" becomes "A", "a", "b".
        const auto index = at - keys.begin();
        keys.insert(at, k);
        sortedList.insert(sortedList.begin() + index, text);
    }
    // Equal texts are turned round too, so in descending order they stand opposite to their input
    // order.
    if (descending) std::reverse(sortedList.begin(), sortedList.end());
    list = std::move(sortedList);
}

void copyText(const std::string& source, std::string& target) {
    if (&source != &target) target = source;
}

std::intptr_t bytesDataPointer(std::string_view bytes) {
    return bytes.empty() ? 0 : reinterpret_cast<std::intptr_t>(bytes.data());
}

// An empty text gives the address of its terminating NUL, not 0. The address holds only while the
// text lives unchanged.
std::intptr_t textDataPointer(const std::string& text) { return reinterpret_cast<std::intptr_t>(text.c_str()); }

std::intptr_t wideDataPointer(std::string_view bytes) { return bytesDataPointer(bytes); }

}  // namespace sonivex
