// What the program writes as it ends by its own decision (the close, the main menu's exit,
// an ending signal, the update window's restart): the tray icon goes, then the settings,
// the last result list and the category file are written, each file replaced whole. It
// stands below the main window and the update window, which both end the program through it.
// A file that cannot be written is told in a message box before the exit goes on, so that
// the user sees it while the program still shows; the exit waits for the box.
#pragma once

namespace sonivex {

// What the exit saves: the tray icon removed, then the typed folder taken and the exit's
// settings (exitSettings, Autosave.h) in one replacement of the settings file, then the
// last result list and the category file; then, when any of them could not be written,
// the box that names them, until it is closed.
void saveBeforeExit();
// saveBeforeExit, then the process ends at once with exit code 0 (no exit routine runs).
void saveAndExit();

}  // namespace sonivex
