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

// Category 1 once shipped sounds that a first start could not copy are there: the shipped
// sounds in their order (a sound category 1 holds already keeps its record, a hotkey or a
// name the user gave it), then the rest of category 1 as it was.
std::vector<SoundRecord> withShippedSounds(const std::vector<SoundRecord>& shipped,
                                           const std::vector<SoundRecord>& existing);

// The names of the shipped sound files (kBuiltInSoundPattern) that the sound folder lacks:
// after the start's copy, those it could not make (a full disk).
std::vector<std::string> missingShippedSounds(std::string_view shippedFolder, std::string_view soundFolder);

// The six preset paths of the mini-window slots, in slot order.
std::array<std::string, 6> miniSlotPresets(std::string_view runDirectory);

}  // namespace sonivex
