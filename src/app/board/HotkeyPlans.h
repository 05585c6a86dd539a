// What a hotkey press plays, kept for the thread that reads the desktop's keys: a press is
// answered there at once (its sound started or stopped), while the main thread may be
// busy, and the main thread finishes it when it takes the press's WM_HOTKEY (the tiles'
// looks, the progress timer). The plans copy, for every registered id, the first tile of
// the board's rows 1 to kHotkeyRowCount whose slot holds the id and whose text carries the
// hotkey tag, with its file: what the main thread's own walk would find. The main thread
// renews them whenever the registrations or the board's tiles change. While the input box's
// window is there (a press then tells the user that the combination is taken) no press is
// answered off the main thread.
#pragma once

#include <optional>
#include <string>

#include "platform/types.h"

namespace sonivex {

struct HotkeyPlan {
    int row = 0;
    std::string path;
};

// What the press thread did with a press.
struct HotkeyAnswer {
    enum Kind { Left, Started, Stopped };  // Left: the main thread answers the press whole
    Kind kind = Left;
    int id = 0;
    int row = 0;
    int previousRow = 0;  // the tile that played before
    std::string path;
};

// Main thread: the plans from the board as it is now.
void renewHotkeyPlans();
// Any thread: the plan of a press, none while the input box is there.
std::optional<HotkeyPlan> hotkeyPlan(int id);
// Main thread: the input box's window was made.
void noteInputBoxWindow(platform::Hwnd window);

// Any thread: the answer given to a press, in the order of the presses.
void keepHotkeyAnswer(const HotkeyAnswer& answer);
// Main thread: the answer of the press whose WM_HOTKEY came with this id (Left when the
// press thread left it); earlier answers of other ids, whose messages never came, go.
HotkeyAnswer takeHotkeyAnswer(int id);

}  // namespace sonivex
