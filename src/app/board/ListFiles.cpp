#include "app/board/ListFiles.h"

#include <cerrno>
#include <cstdio>

#include "app/globals/AppGlobals.h"
#include "app/core/DataFolderLock.h"
#include "app/core/ResultListFile.h"
#include "app/core/SaveFailures.h"
#include "app/core/SoundBoardFile.h"
#include "platform/kernel/files.h"
#include "platform/kernel/folders.h"

namespace sonivex {

namespace {

// A report names this many left-out pieces at most; the copy of the file keeps them all.
constexpr std::size_t kReportedPieces = 20;

std::vector<CategoryRecord> storedCategories() {
    const GroupListElement& store = globals().soundGroupList;
    std::vector<CategoryRecord> board;
    for (int group = 1; group <= store.getGroupCount(); ++group)
        board.push_back({store.getText(group), categorySounds(group)});
    return board;
}


std::vector<ResultCells> resultRows() {
    const ListViewElement& list = globals().resultList();
    std::vector<ResultCells> rows;
    for (int row = 1; row <= list.getItemCount(); ++row) {
        ResultCells cells;
        for (int column = 1; column <= kResultFileColumns; ++column)
            cells[column - 1] = list.getCellText(row, column);
        rows.push_back(std::move(cells));
    }
    return rows;
}


// Writes the file (unless it holds the bytes already) and notes the outcome for the user;
// without bytes (no memory to build them) nothing is written and the save fails.
bool saveListFile(const std::string& path, const std::optional<std::string>& bytes, bool unlessSame) {
    if (!mayWriteDataFolder()) return false;  // another board's file now
    if (!bytes) {
        noteFileSave(path, false, ENOMEM);
        return false;
    }
    const bool saved = (unlessSame && platform::readWholeFile(path) == *bytes) || platform::writeWholeFile(path, *bytes);
    noteFileSave(path, saved);
    return saved;
}

}  // namespace

void reportDamagedFile(const std::string& path, const std::vector<SkippedText>& skipped) {
    if (skipped.empty()) return;
    platform::copyFile(path, path + ".bak", false);
    std::fprintf(stderr, "%s: %zu damaged part(s) left out, the file is kept as %s.bak\n", path.c_str(),
                 skipped.size(), path.c_str());
    for (std::size_t i = 0; i < skipped.size() && i < kReportedPieces; ++i)
        std::fprintf(stderr, "  at byte %zu: %s\n", skipped[i].offset, skipped[i].reason.c_str());
}


std::vector<SoundRecord> categorySounds(int category) {
    const GroupListElement& store = globals().soundGroupList;
    std::vector<SoundRecord> sounds;
    const int count = store.getItemCount(category);
    for (int item = 1; item <= count; ++item)
        sounds.push_back({store.getText(category, item), store.getItemData(category, item)});
    return sounds;
}


std::string soundBoardFilePath() { return platform::runDirectory() + std::string(kSoundBoardFileName); }
std::string resultListFilePath() { return platform::runDirectory() + std::string(kResultListFileName); }

bool saveCategories() { return saveListFile(soundBoardFilePath(), formatSoundBoard(storedCategories()), false); }

bool saveCategoriesIfChanged() {
    if (!globals().soundGroupList.isCreated()) return false;
    return saveListFile(soundBoardFilePath(), formatSoundBoard(storedCategories()), true);
}


bool saveResultList() { return saveListFile(resultListFilePath(), formatResultList(resultRows()), false); }

bool saveResultListIfChanged() {
    if (!globals().resultList().isCreated()) return false;
    return saveListFile(resultListFilePath(), formatResultList(resultRows()), true);
}

}  // namespace sonivex
