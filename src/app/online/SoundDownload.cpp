#include "app/online/SoundDownload.h"

#include <algorithm>

#include "app/core/SaveLeftovers.h"
#include "app/globals/AppGlobals.h"
#include "app/frame/AppLook.h"
#include "app/online/Favourites.h"
#include "app/settings/StartupConfig.h"
#include "app/online/ResultRows.h"
#include "base/Threads.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/files.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/paths.h"
#include "platform/win/Clock.h"

namespace sonivex {
namespace {

constexpr platform::DWORD kProgressStepMs = 1000;

constexpr std::u16string_view kRefusedInNames = u"\\/:*?\"<>|";
constexpr std::u16string_view kDeviceNames[] = {u"CON",  u"PRN",  u"AUX",  u"NUL",  u"COM1", u"COM2", u"COM3", u"COM4",
                                                u"COM5", u"COM6", u"COM7", u"COM8", u"COM9", u"LPT1", u"LPT2", u"LPT3",
                                                u"LPT4", u"LPT5", u"LPT6", u"LPT7", u"LPT8", u"LPT9"};
constexpr int kMaxNameTries = 99;

void trimDotsAndBlanks(std::u16string& name) {
    const auto trimmed = [](char16_t c) { return c == u'.' || c == u' '; };
    while (!name.empty() && trimmed(name.back())) name.pop_back();
    const auto first = std::find_if_not(name.begin(), name.end(), trimmed);
    name.erase(name.begin(), first);
}

bool isDeviceName(std::u16string_view name) {
    std::u16string base(name.substr(0, name.find(u'.')));
    for (char16_t& c : base) c = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c;
    return std::find(std::begin(kDeviceNames), std::end(kDeviceNames), base) != std::end(kDeviceNames);
}

ListViewElement& results() { return globals().resultList(); }

bool rowShowsAddress(int row, const std::string& address) {
    return isResultRow(row) && results().getCellText(row, kResultAddressColumn) == address;
}

bool rowShows(const CollectedSound& sound) { return rowShowsAddress(sound.row, sound.address); }

// The sound folder as a folder: ending in its separator.
std::string soundFolder() { return downloadFolderFor(startupConfig().soundFolder, platform::runDirectory()); }

bool collectedFileThere(const std::string& address) {
    const auto& files = globals().values.collectedFiles;
    const auto file = files.find(address);
    return file != files.end() && platform::isRegularFile(file->second);
}

bool downloadedBefore(int row, const std::string& address) {
    const ProgramValues& values = globals().values;
    if (values.downloadRow == row && values.lastDownloadAddress == address) return true;
    return collectedFileThere(address);
}

// The row's progress cell in units of kProgressUnitBytes; full once the file is there.
void showProgress(const CollectedSound& sound, const RangedDownload& download) {
    if (!rowShows(sound)) return;
    const int maximum = static_cast<int>(std::max<std::int64_t>(1, download.expectedTotal() / kProgressUnitBytes));
    const int position = download.end() == DownloadEnd::Complete
                             ? maximum
                             : static_cast<int>(std::min<std::int64_t>(maximum, download.heldBytes() / kProgressUnitBytes));
    results().setProgressMaximum(sound.row, kResultProgressColumn, maximum);
    results().setProgressPosition(sound.row, kResultProgressColumn, position);
}

// Waits for the worker while messages flow, moving the progress once a step. False when a
// quit cut the wait short: the program is ending.
bool watchDownloadProgress(const CollectedSound& sound, const RangedDownload& download) {
    for (;;) {
        showProgress(sound, download);
        if (download.ended()) return true;
        const std::uint64_t start = platform::clock().nowMs();
        if (!waitThreadPumping(download.thread(), kProgressStepMs) && !download.ended() &&
            platform::clock().nowMs() - start < kProgressStepMs) {
            return false;
        }
    }
}

void fileDownloadedSound(const CollectedSound& sound) {
    globals().values.collectedFiles[sound.address] = sound.path;
    addToFavourites(sound);
}

// Runs one whole download of the sound to paths (sound.path is their target), marked as
// running by the caller: the transfer, the progress cell, the tag and the filing. Returns
// when it is over, the download no longer running.
void downloadSound(const CollectedSound& sound, const DownloadPaths& paths) {
    ProgramValues& values = globals().values;
    values.downloadDir = paths.dir;
    values.downloadFileName = paths.fileName;
    values.downloadTempName = paths.tempName();

    RangedDownload download;
    // The tag is written by the download's worker: a large file keeps the window answering.
    download.start(sound.address, paths, downloadLimits(), buildId3Tag(makeDownloadTag(sound.title)));
    values.resumeOffset = download.resumeOffset();
    if (!watchDownloadProgress(sound, download)) {
        download.stop();  // what arrived stays in the temporary file for the next start
        values.downloadBusy = 0;
        return;
    }
    if (download.end() == DownloadEnd::Complete) {
        fileDownloadedSound(sound);
    } else {
        if (rowShows(sound)) results().setProgressPosition(sound.row, kResultProgressColumn, 0);
        showResultNote(sound, kDownloadFailedNote);
    }
    results().redraw();
    values.downloadBusy = 0;
}

// Does row's progress cell show a download: one of the row's sound runs, or this run
// collected the row's sound and its file is there?
bool cellShowsDownload(int row) {
    return downloadRunning(row) || (isResultRow(row) && collectedFileThere(results().getCellText(row, kResultAddressColumn)));
}

// Which row's progress cell the preview has taken, whether it still holds it, and what it
// last left there: a cell that shows anything else has been written by a download since.
struct PreviewCell {
    int row = 0;
    bool held = false;
    int maximum = 0;
    int position = 0;
};
PreviewCell& previewCell() {
    static PreviewCell cell;
    return cell;
}

// The one question of the shared cell: does the preview still hold it? Once not, never again.
bool previewHolds(PreviewCell& cell) {
    if (cell.held && (cellShowsDownload(cell.row) ||
                      results().getProgressMaximum(cell.row, kResultProgressColumn) != cell.maximum ||
                      results().getProgressPosition(cell.row, kResultProgressColumn) != cell.position))
        cell.held = false;
    return cell.held;
}

}  // namespace

bool downloadRunning(int row) {
    const ProgramValues& values = globals().values;
    return values.downloadBusy == 1 && (row == 0 || rowShowsAddress(row, values.lastDownloadAddress));
}

void movePreviewProgress(int row, int maximum, int position) {
    if (!isResultRow(row)) return;
    ListViewElement& list = results();
    PreviewCell& cell = previewCell();
    if (cell.row != row) {
        cell = {row, list.getProgressPosition(row, kResultProgressColumn) == 0,
                list.getProgressMaximum(row, kResultProgressColumn), 0};
    }
    if (!previewHolds(cell)) return;
    list.setProgressMaximum(row, kResultProgressColumn, maximum);
    list.setProgressPosition(row, kResultProgressColumn, position);
    cell.maximum = list.getProgressMaximum(row, kResultProgressColumn);
    cell.position = list.getProgressPosition(row, kResultProgressColumn);
}

void endPreviewProgress(int row) {
    PreviewCell cell = previewCell();
    previewCell() = {};
    if (isResultRow(row) && cell.row == row && previewHolds(cell))
        results().setProgressPosition(row, kResultProgressColumn, 0, 1);
}

DownloadLimits& downloadLimits() {
    static DownloadLimits limits;
    return limits;
}

DownloadTag makeDownloadTag(std::string_view title) {
    const StartupConfig& config = startupConfig();
    const std::string makerProduct = config.makerName + "-" + config.productName;
    const std::string makerContact = config.makerName + "-" + config.makerContact;
    DownloadTag tag;
    tag.title = std::string(title);
    tag.artist = tag.sourceArtist = makerProduct + "专用";
    tag.composer = tag.track = tag.genre = tag.rightsNote = makerContact;
    tag.album = tag.url = config.helpSiteUrl;
    tag.year = "2019";
    tag.comment = tag.lyrics = makerProduct;
    return tag;
}

std::string safeSoundFileStem(std::string_view title) {
    std::u16string name;
    for (char16_t c : platform::gbkToUtf16(title)) {
        const bool refused = c < 0x20 || c == 0x7F || c == 0xFFFD || kRefusedInNames.find(c) != std::u16string_view::npos;
        name += refused ? u'_' : c;
    }
    trimDotsAndBlanks(name);
    if (name.size() > kMaxSoundStemChars) name.resize(kMaxSoundStemChars);
    trimDotsAndBlanks(name);
    if (name.empty()) return "音效";
    if (isDeviceName(name)) name.insert(name.begin(), u'_');
    return platform::utf16ToGbk(name);
}

std::string freeSoundFileName(std::string_view folder, std::string_view stem) {
    for (int n = 1; n <= kMaxNameTries; ++n) {
        std::string name(stem);
        if (n > 1) name += "(" + std::to_string(n) + ")";
        name += ".MP3";
        if (!platform::pathExists(std::string(folder) + name)) return name;
    }
    return {};
}

void collectResultRow(int row) {
    ProgramValues& values = globals().values;
    if (downloadRunning() || !isResultRow(row)) return;
    CollectedSound sound;
    sound.row = row;
    sound.title = results().getCellText(row, kResultTitleColumn);
    sound.address = results().getCellText(row, kResultAddressColumn);
    if (downloadedBefore(row, sound.address)) {
        values.downloadRow = -1;
        showAppMessage("提示", std::string(kRepeatDownloadMessage));
        return;
    }
    values.downloadBusy = 1;
    values.downloadRow = row;
    values.lastDownloadAddress = sound.address;
    DownloadPaths paths;
    paths.dir = soundFolder();
    platform::createFolders(paths.dir);
    paths.fileName = freeSoundFileName(paths.dir, safeSoundFileStem(sound.title));
    if (paths.fileName.empty()) {
        showResultNote(sound, kDownloadFailedNote);
        values.downloadBusy = 0;
        return;
    }
    sound.path = paths.target();
    values.downloadTargetPath = sound.path;
    downloadSound(sound, paths);
}

}  // namespace sonivex
