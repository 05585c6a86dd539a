#include "app/windows/ExitSave.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/board/Autosave.h"
#include "app/board/BackgroundSave.h"
#include "app/board/ListFiles.h"
#include "app/core/DataFolderLock.h"
#include "app/core/ProgramEntry.h"
#include "app/core/SaveFailures.h"
#include "app/frame/AppLook.h"
#include "app/globals/AppGlobals.h"
#include "app/settings/SettingsPage.h"
#include "app/settings/StartupConfig.h"
#include "app/windows/TrayIcon.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/paths.h"
#include "platform/shell/dialogs.h"

namespace sonivex {

namespace {

// The close shows it in a box and waits for it; an ending signal never waits on a box.
void tellAtExit(ExitRoad road, const std::string& text) {
    if (road == ExitRoad::Close) return showAppMessage(kSaveFailureCaption, text);
    std::fprintf(stderr, "sonivex: %s\n", platform::gbkToUtf8(text).c_str());
    std::fflush(stderr);
}

}  // namespace

void saveBeforeExit(ExitRoad road) {
    // A start made from here on is told the board ends and waits for the lock, which stays
    // held until the files are written: shown the board by a loop of the exit (a box, a wait),
    // it would end and leave no board.
    tellLaterStartsBoardEnds();
    AppGlobals& g = globals();
    removeTrayIcon(g.mainFrame.getHwnd());
    // A folder typed into the folder box counts only when it exists; the folder in use is
    // kept otherwise, and before the box exists.
    takeTypedSoundFolder();
    // One replacement of the settings file: a kill leaves all of the exit's keys or none.
    // Only what the program changed since it last read or wrote a file is written: a file
    // another program changed meanwhile is otherwise left as it is, and one the user made
    // read-only is no failure. A background save in flight is finished first, not begun again.
    const bool settingsWritten = appSettings().writeChanged(exitSettings());
    // A list counts as written where the program holds no change of its own for it: only a
    // change it holds can be lost.
    const bool resultsWritten = saveResultListIfChanged() || !resultsChangedSinceSaved();
    const bool boardWritten = saveCategoriesIfChanged() || !boardChangedSinceSaved();
    dropFileChanges();  // everything is written, or told below
    // What could not be written is lost with the process: it is said before it ends, a file
    // told of before as well (it was said to be kept then). Nothing is left to tell.
    std::vector<std::string> failed =
        failingSaves({appSettings().path(), resultListFilePath(), soundBoardFilePath()});
    // A change left unwritten because another board took the data folder is lost as well.
    if (!(settingsWritten && resultsWritten && boardWritten) && !mayWriteDataFolder()) {
        const std::pair<std::string, bool> saves[] = {{appSettings().path(), settingsWritten},
                                                      {resultListFilePath(), resultsWritten},
                                                      {soundBoardFilePath(), boardWritten}};
        for (const auto& [path, written] : saves)
            if (!written && !fileSaveFailing(path))
                failed.push_back(platform::toSlashes(path) + ": " + kFolderTakenReason);
    }
    takeUntoldSaveFailures();
    const std::vector<std::string> kept = takeUntoldKeptVersions();
    if (!kept.empty()) tellAtExit(road, keptVersionMessage(kept));
    if (!failed.empty()) tellAtExit(road, saveFailureMessage(failed, true));
}

void resumeAfterExitSave() {
    reopenLaterStartsChannel();
    addTrayIcon(globals().mainFrame.getHwnd());
}

void saveAndExit(ExitRoad road) {
    // A dialog's pick would go nowhere once the program has gone.
    platform::closeOpenDialogs();
    saveBeforeExit(road);
    terminateOwnProcess();
}

}  // namespace sonivex
