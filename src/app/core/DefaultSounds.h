// The built-in sounds: the program's own sound files in the folder "mp3cf" of the run
// directory, installed into the default category (category 1) at the first run, and the
// six mini-window slots preset to six of them.
//
// The rules here work on records; the start-up restore puts their result into the store
// and the sound list.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/SoundBoardFile.h"

namespace sonivex {

// Files whose name (without extension) holds this are the program's own, not sounds.
inline constexpr std::string_view kNotASoundMark = "qvmp";
inline constexpr std::string_view kBuiltInSoundPattern = "*.mp3";

inline constexpr std::array<std::string_view, 6> kMiniSlotPresetFiles{
    "导师按键.mp3", "动感循环.mp3", "多人大笑.mp3", "非诚勿扰.mp3", "搞笑铃声.mp3", "欢呼掌声.mp3",
};

// run directory + "\mp3cf\".
std::string builtInSoundFolder(std::string_view runDirectory);

// The default sounds among the listed files, in the order given: text the name without
// extension, path the full path; names holding kNotASoundMark are left out.
std::vector<SoundRecord> defaultSoundsFrom(const std::vector<std::string>& listedPaths);

// Category 1 after a first-run install: the default sounds, then the sounds it already held
// that are not among them. A settings file that was lost or reset to its defaults starts a
// first run again, and the user's own sounds of that category must survive it.
std::vector<SoundRecord> mergeDefaultSounds(const std::vector<SoundRecord>& defaults,
                                            const std::vector<SoundRecord>& existing);

// The folder of the sound files the program ships (its assets' "sounds").
std::string shippedSoundFolder();

// The names of the shipped sound files (kBuiltInSoundPattern) in their shipped order: by
// name, in character order, as the folder lists them on the system the program came from.
// The order a copy of them lists in is the file system's (a RAM disk lists the newest
// first), so the board takes its order from here.
std::vector<std::string> shippedSoundNames(std::string_view shippedFolder);

// The listed paths with the shipped sounds among them first, in shipped order, then the
// others as they were listed.
std::vector<std::string> inShippedOrder(const std::vector<std::string>& listedPaths,
                                        const std::vector<std::string>& shippedNames);

// Category 1 with shipped sounds that a first start could not copy and that are there now:
// each joins after the last sound of the category whose shipped place comes before its own
// (at the start when none does), and the category's sounds stay in the order the user left
// them. shippedPaths: the shipped sounds' paths in the sound folder, in shipped order; paths
// compare with "\\" and "/" alike.
std::vector<SoundRecord> withJoiningSounds(const std::vector<SoundRecord>& category,
                                           const std::vector<SoundRecord>& joining,
                                           const std::vector<std::string>& shippedPaths);

// The names of the shipped sounds a first start could not copy, as the settings keep them:
// joined by "/", which no file name holds nor any GBK character as its second byte.
std::string soundNamesText(const std::vector<std::string>& names);
std::vector<std::string> soundNamesFrom(std::string_view text);

// The names of the shipped sound files (kBuiltInSoundPattern) that the sound folder lacks:
// after the start's copy, those it could not make (a full disk).
std::vector<std::string> missingShippedSounds(std::string_view shippedFolder, std::string_view soundFolder);

// The six preset paths of the mini-window slots, in slot order.
std::array<std::string, 6> miniSlotPresets(std::string_view runDirectory);

}  // namespace sonivex
