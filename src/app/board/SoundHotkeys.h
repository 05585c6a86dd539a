// The global hotkeys of the board's tiles. A tile whose data text carries the tag
// "【快捷键" + hotkey text + "】" can have its combination registered with the desktop for
// the main window; the id the desktop hands out is kept in hotkeyIds by the tile's row, so
// only rows 1 to kHotkeyRowCount can have one. A press plays the tile of that row as a
// click does, unless the input box is open: it then tells the user that the combination
// is taken. The combinations the desktop refuses are listed to the user in one message,
// said again only when the list changes, and always when the user has just set one; one
// that the board holds already for another tile is named there as a repeat, once, with
// the sounds that share it.
#pragma once

#include <string>
#include <vector>

namespace sonivex {

inline constexpr const char* kRegisterHotkeys = "注册";
inline constexpr const char* kRevokeHotkeys = "撤销";
inline constexpr const char* kHotkeyTakenMessage = "快捷键已存在,请更换！";
inline constexpr const char* kHotkeyMessageCaption = "提示";
// Said before the list of the sounds whose combination the desktop would not give.
inline constexpr const char* kHotkeysRefusedMessage = "以下音效的快捷键已被占用或无效,按下不会播放,请更换：";
// Said before the combinations that several sounds of the board carry, each with the sounds
// that share it: the board holds it for the first of them, which a press plays.
inline constexpr const char* kHotkeysRepeatedMessage = "以下快捷键被多个音效重复使用,按下只播放第一个音效：";

// "注册" registers the hotkey of every tagged tile of rows 1 to 100 and reports the ones
// the desktop refused; "撤销" gives every registration of those rows back. Any other
// text does nothing.
void applySoundHotkeys(const std::string& mode);
// Revokes the hotkeys, then registers them again when the hotkey switch is on: after the
// tiles on the board changed, each hotkey belongs to the tile that now carries its tag.
void renewSoundHotkeys();

// Registers the hotkey of the row's tag (giving the row's earlier registration back
// first); the id, 0 when the desktop refused it or the row has no slot.
int registerRowHotkey(int row);
// Gives the row's registration back and clears its slot.
void unregisterRowHotkey(int row);
// Shows the message that lists the rows' sounds and their combinations.
void reportRefusedHotkeys(const std::vector<int>& rows);

// A registered combination was pressed: its id. The press handler of the window system,
// on the thread that reads the desktop's keys: it starts or stops the tile's sound from
// the plans (HotkeyPlans.h) at once, or leaves the press to the main thread.
void answerHotkeyPress(int id);
// The press's WM_HOTKEY on the main thread: finishes what answerHotkeyPress did (the
// tiles' looks, the timers), or answers the press whole.
void onHotkeyFeedback(int id);

}  // namespace sonivex
