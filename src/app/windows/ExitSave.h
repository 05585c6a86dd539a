// What the program writes as it ends by its own decision (the close, the main menu's exit,
// an ending signal, the update window's restart): the tray icon goes, then the settings,
// the last result list and the category file are written where the program changed them
// since it last read or wrote them (a save in flight finished first), each file replaced whole. It stands below the main window and the update
// window, which both end the program through it.
// A file that cannot be written is told before the exit goes on. The close tells it in a
// message box, so that the user sees it while the program still shows, and waits for the
// box; an ending signal (a logout, a service stop) never waits on a box, or the session's
// kill would end the program instead: it names the files on the standard error.
#pragma once

namespace sonivex {

// What the exit's box says of a file it did not write because another board holds the data
// folder now, after the file's path.
inline constexpr const char* kFolderTakenReason = "另一个音效板已接管数据文件夹";

// How the end was asked for: by the user (the close command, the menu's exit, the tray's
// quit) or by an ending signal.
enum class ExitRoad { Close, EndSignal };

// What the exit saves: the tray icon removed, then the typed folder taken and the exit's
// settings (exitSettings, Autosave.h) in one replacement of the settings file, then the
// last result list and the category file, each only when the program changed it; then,
// when any of them could not be written (another board holding the data folder now among the
// reasons: then a file is named only where the program holds a change for it, which is lost)
// or another program's version was kept beside one,
// the box that says so, until it is closed, or on the ending signal's road the same text on
// the standard error.
void saveBeforeExit(ExitRoad road = ExitRoad::Close);
// The exit saved but does not end the program after all (the update could not be handed
// over): later starts are answered again and the tray icon is back, as before the exit.
void resumeAfterExitSave();
// The dialogs the program started closed, saveBeforeExit, then the process ends at once
// with exit code 0 (no exit routine runs).
void saveAndExit(ExitRoad road = ExitRoad::Close);

}  // namespace sonivex
