// Sound files dropped onto the main window join the board.
#pragma once

#include <string>
#include <vector>

namespace sonivex {

// The box that tells the files refused by an add (the file dialog's or a drop), with the
// caption of the missing-file box: each refused file's name follows on a line of its own.
inline constexpr const char* kSoundsRefusedMessage = "以下文件已损坏或不是音效,未添加：";

// Whether the sound file at path may join the board: not when it is there but plays
// nothing (0 bytes, cut before its first sound, other bytes); its name is then noted in
// refused.
bool soundToAdd(const std::string& path, std::vector<std::string>& refused);
// Tells the refused files in one box, once the add is done; nothing when there are none.
void tellRefusedSounds(const std::vector<std::string>& refused);

// The full paths of the dropped files joined by CR LF. ".mp3" and ".wav" files (in any
// letter case) join the current category, in order, as rows of soundList and items of the
// store; folders and other files are skipped, and files that play nothing are refused and
// told (soundToAdd). The category's title shows the new count. Nothing is added while no
// category is current.
void onSoundFilesDropped(const std::string& paths);

}  // namespace sonivex
