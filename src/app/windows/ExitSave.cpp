#include "app/windows/ExitSave.h"

#include "app/board/Autosave.h"
#include "app/board/ListFiles.h"
#include "app/core/ProgramEntry.h"
#include "app/core/SaveFailures.h"
#include "app/frame/AppLook.h"
#include "app/globals/AppGlobals.h"
#include "app/settings/SettingsPage.h"
#include "app/settings/StartupConfig.h"
#include "app/windows/TrayIcon.h"

namespace sonivex {

void saveBeforeExit() {
    AppGlobals& g = globals();
    removeTrayIcon(g.mainFrame.getHwnd());
    // A folder typed into the folder box counts only when it exists; the folder in use is
    // kept otherwise, and before the box exists.
    takeTypedSoundFolder();
    // One replacement of the settings file: a kill leaves all of the exit's keys or none.
    appSettings().write(exitSettings());
    if (g.resultList().isCreated()) saveResultList();
    if (g.soundGroupList.isCreated()) saveCategories();
    dropFileChanges();  // everything is written, or told below
    // What could not be written is lost with the process: the box says so before it ends,
    // a file told of before as well (it was said to be kept then). Nothing is left to tell.
    const std::vector<std::string> failed =
        failingSaves({appSettings().path(), resultListFilePath(), soundBoardFilePath()});
    takeUntoldSaveFailures();
    if (!failed.empty()) showAppMessage(kSaveFailureCaption, saveFailureMessage(failed, true));
}

void saveAndExit() {
    saveBeforeExit();
    terminateOwnProcess();
}

}  // namespace sonivex
