#include "app/board/HotkeyPlans.h"

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>

#include "app/board/SoundTiles.h"
#include "app/board/Volume.h"
#include "app/globals/AppGlobals.h"
#include "platform/win/win.h"

namespace sonivex {
namespace {

struct Plans {
    std::mutex mutex;
    std::map<int, HotkeyPlan> byId;
    // The input box's window as it was made; a handle given again to another window
    // later only leaves the presses to the main thread until this one is forgotten.
    platform::Hwnd inputBox;
    std::deque<HotkeyAnswer> answers;
};

Plans& plans() {
    static Plans* p = new Plans;
    return *p;
}

}  // namespace

void renewHotkeyPlans() {
    std::map<int, HotkeyPlan> byId;
    if (globalsBuilt()) {
        AppGlobals& g = globals();
        ListViewElement& board = g.soundList();
        const int rows = std::min(board.getItemCount(), kHotkeyRowCount);
        for (int row = 1; row <= rows; ++row) {
            const int id = g.hotkeyIds[static_cast<std::size_t>(row - 1)];
            if (id == 0 || byId.count(id) || !hasHotkeyTag(tileDisplayText(row))) continue;
            byId[id] = HotkeyPlan{row, tileSoundPath(row)};
        }
        // The volume a press plays at is the slider's, as the main thread reads it.
        if (g.volumeSlider.isCreated()) noteSliderVolume(g.volumeSlider.position());
    }
    Plans& p = plans();
    std::lock_guard lock(p.mutex);
    p.byId.swap(byId);
    if (!platform::IsWindow(p.inputBox)) p.inputBox = platform::Hwnd();
}

void noteInputBoxWindow(platform::Hwnd window) {
    Plans& p = plans();
    std::lock_guard lock(p.mutex);
    p.inputBox = window;
}

std::optional<HotkeyPlan> hotkeyPlan(int id) {
    Plans& p = plans();
    std::lock_guard lock(p.mutex);
    if (p.inputBox && platform::IsWindow(p.inputBox)) return std::nullopt;
    auto it = p.byId.find(id);
    if (it == p.byId.end()) return std::nullopt;
    return it->second;
}

void keepHotkeyAnswer(const HotkeyAnswer& answer) {
    Plans& p = plans();
    std::lock_guard lock(p.mutex);
    p.answers.push_back(answer);
}

HotkeyAnswer takeHotkeyAnswer(int id) {
    Plans& p = plans();
    std::lock_guard lock(p.mutex);
    auto it = std::find_if(p.answers.begin(), p.answers.end(), [&](const HotkeyAnswer& a) { return a.id == id; });
    if (it == p.answers.end()) {
        HotkeyAnswer left;
        left.id = id;
        return left;
    }
    HotkeyAnswer answer = *it;
    p.answers.erase(p.answers.begin(), it + 1);
    return answer;
}

}  // namespace sonivex
