// The mini window: a small always-on-top bar near the top of the screen that stands in for
// the main window. Six quick slots, each bound to a sound file kept in the settings file
// ("minilujian", keys "1" to "6"), play their sound with a click; a right click on a slot
// drops down the categories and sounds of the board (the category file as last saved), and
// the sound chosen becomes the slot's; "返回" brings the main window back. A slot shows a
// note with its caption below it (one line or two); the return button's pictures fill its
// face, which takes its clicks everywhere.
//
// The main window and the mini window are never shown together: whatever brings the main
// window back (this window's "返回", the tray icon, the main menu) closes the mini window.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/core/SoundBoardFile.h"
#include "platform/types.h"

namespace sonivex {

inline constexpr int kMiniWindowWidth = 362;
inline constexpr int kMiniWindowHeight = 70;
inline constexpr int kMiniWindowTop = 30;
// The window stands left of the screen's middle: its left edge is where a 400-pixel
// window would have it.
inline constexpr int kMiniWindowCentringWidth = 400;

inline constexpr const char* kMiniSlotMissingCaption = "提示";
inline constexpr const char* kMiniSlotMissingMessage = "音效文件不存在或被移动，请右键更换！";
inline constexpr std::string_view kMiniCategoryPrefix = "分类标题※";

// One line of the slot chooser: a category (no path) or a sound of the category above it.
struct MiniSoundItem {
    std::string text;  // "分类标题※" + title, or "0" + number + "|" + the sound's name
    std::string path;  // the sound's full path; empty for a category
    friend bool operator==(const MiniSoundItem&, const MiniSoundItem&) = default;
};
// The chooser's lines for the categories of the category file (as parseSoundBoard reads
// it, like the main window): every category, then its sounds numbered from 1 in board order.
std::vector<MiniSoundItem> miniSoundItems(const std::vector<CategoryRecord>& categories);

// A slot's caption: the file name without extension, cut to four characters.
std::string miniSlotCaption(const std::string& path);

// Builds and shows the mini window at ((screen width - 400) / 2, 30), the chooser filled
// from the category file. Nothing is built again while the window is open.
void enterMiniMode();
// The main window shown in place of the mini window, which closes when it is open; what
// plays goes on.
void showMainWindowInsteadOfMini();

// The handlers of the mini window's elements (host window, element index, ...).
// A left press: "返回" stops the sound and brings the main window back; on a slot it stops
// what plays and, unless the slot's own sound was still playing (the click stops it),
// plays the slot's sound, or says that its file is missing.
void playMiniSlot(platform::Hwnd host, int elementIndex);
// A right press on a slot: the slot is remembered and the chooser drops down.
void selectMiniSlot(platform::Hwnd host, int elementIndex);
// A chooser line picked: a sound becomes the remembered slot's (setting and caption); a
// category line does nothing.
void assignMiniSlot(platform::Hwnd host, int elementIndex, int item);

}  // namespace sonivex
