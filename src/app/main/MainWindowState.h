// The main window's state between runs: the start-up restore from the settings file and
// the two list files (BoardLoad.h, ResultRows.h); the saves are ListFiles.h's.
#pragma once

namespace sonivex {

// The category list's width when it starts opened.
inline constexpr int kOpenCategoryListWidth = 125;

// The start-up restore, once, after the main window is built and before the skin colour
// is applied: the lists, the pager, the status line, the volume, the skin menu's mark, the
// category list, the saved page and the option switches. Switches are set without their
// click handler, so nothing is written to the settings file but the first-run marks; the
// switches of a settings page not built yet keep their states for its build
// (completeSettingsPage, Navigation.h).
void loadMainWindowState();

}  // namespace sonivex
