// The board as a start finds it: the store filled from the category file, the built-in
// sounds of a first run, the category list made anew from the store.
#pragma once

#include <vector>

#include "app/core/SettingsFile.h"
#include "app/core/SoundBoardFile.h"


namespace sonivex {

// Appends the categories and sounds of the category file to the store.
void loadSoundBoard();

// First run ("shifou"/"shouci" empty): marks it done, installs the built-in sounds into
// category 1 (made when the store has none, keeping the sounds it already holds that are
// not built-in ones), shows them on the board and presets the six mini-window slots. The
// mark is kFirstRunShort while the sound folder lacks shipped sounds (a copy cut short by a
// full disk), which the settings keep (kShippedSoundsMissing); a later start with that mark
// puts those of them copied since into category 1 at their shipped places, once each,
// writes the board, and marks the run done once none waits: the rest of the board stays as
// the user left it. Any other start: shows the sounds of the current category. Then
// category 1's caption gets its own sound count.
void installDefaultSounds();
// The built-in sounds that stand in the run directory's sound folder, the shipped ones first
// in their shipped order (DefaultSounds.h), the others as the folder lists them,
// and the six mini-window slots set to their presets: what the first run installs and the
// sound list's "还原默认" installs again; the slots are written with any further values in
// one replacement of the settings file.
std::vector<SoundRecord> listedBuiltInSounds();
void presetMiniSlots(const SettingsFile& settings, std::vector<SettingsFile::Value> values = {});
// categoryList anew from the store: one row per category with the category icon, and row
// currentCategory selected.
void rebuildCategoryList();

}  // namespace sonivex
