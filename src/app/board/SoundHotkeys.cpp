#include "app/board/SoundHotkeys.h"

#include <algorithm>
#include <optional>

#include "app/core/HotkeyText.h"
#include "app/globals/AppGlobals.h"
#include "app/frame/AppLook.h"
#include "app/board/HotkeyPlans.h"
#include "app/board/SoundStore.h"
#include "app/board/SoundTiles.h"
#include "app/board/Volume.h"
#include "app/board/SoundPlayback.h"
#include "base/TextUtils.h"
#include "platform/win/win.h"

namespace sonivex {

namespace {

ListViewElement& board() { return globals().soundList(); }

bool hasSlot(int row) { return row >= 1 && row <= kHotkeyRowCount; }
int& slot(int row) { return globals().hotkeyIds[static_cast<std::size_t>(row - 1)]; }

// The rows that can hold a hotkey: the board's first ones, never beyond the slots.
int slottedRows() { return std::min(board().getItemCount(), kHotkeyRowCount); }

// The combination a row's tag names, as the desktop is asked for it.
struct Combination {
    int modifiers = 0;
    int key = 0;
    bool operator==(const Combination&) const = default;
};
Combination combinationOf(int row) {
    const std::string text = textBetweenMarkers(tileDisplayText(row), "【快捷键", "】");
    return {parseHotkeyModifiers(text), parseHotkeyKey(text)};
}

// The row of the board that holds the combination itself (registered), 0 when none does.
int rowHolding(const Combination& combination) {
    if (combination.key == 0) return 0;
    for (int row = 1; row <= slottedRows(); ++row)
        if (slot(row) != 0 && hasHotkeyTag(tileDisplayText(row)) && combinationOf(row) == combination) return row;
    return 0;
}

// The refused rows told in two parts: the combinations the board holds already for another
// of its sounds, one line each with every sound that carries it, and then the rows the desktop
// itself would not give (another program holds the combination, or the tag names none).
std::string refusedText(const std::vector<int>& rows) {
    std::vector<std::vector<int>> repeats;  // the holder first, then the rows that repeat it
    std::vector<int> others;
    for (int row : rows) {
        const int holder = rowHolding(combinationOf(row));
        if (holder == 0 || holder == row) {
            others.push_back(row);
            continue;
        }
        auto same = std::find_if(repeats.begin(), repeats.end(), [&](const auto& r) { return r.front() == holder; });
        if (same != repeats.end()) {
            same->push_back(row);
        } else {
            repeats.push_back({holder, row});
        }
    }
    std::string text;
    if (!repeats.empty()) {
        text = kHotkeysRepeatedMessage;
        for (const std::vector<int>& sharing : repeats) {
            text += "\r\n" + textBetweenMarkers(tileDisplayText(sharing.front()), "【快捷键", "】") + "：";
            for (std::size_t n = 0; n < sharing.size(); ++n)
                text += (n == 0 ? "" : "、") + soundNameOf(tileDisplayText(sharing[n]));
        }
    }
    if (!others.empty()) {
        text += (text.empty() ? "" : "\r\n\r\n") + std::string(kHotkeysRefusedMessage);
        for (int row : others) text += "\r\n" + tileDisplayText(row);
    }
    return text;
}

// The registration alone; the plans of the presses are the caller's to renew.
int registerRow(int row) {
    if (!hasSlot(row) || row > board().getItemCount()) return 0;
    const platform::Hwnd main = globals().mainFrame.getHwnd();
    int& id = slot(row);
    // A second pass without a revoke between would find the combination taken by the
    // row itself.
    if (id != 0) platform::UnregisterHotkey(main, id);
    const Combination combination = combinationOf(row);
    // Every press is answered where the desktop's keys are read, from the plans.
    platform::SetHotkeyPressHandler(answerHotkeyPress);
    id = platform::RegisterHotkey(main, combination.modifiers, combination.key);
    return id;
}

}  // namespace

int registerRowHotkey(int row) {
    const int id = registerRow(row);
    renewHotkeyPlans();
    return id;
}

void unregisterRowHotkey(int row) {
    if (!hasSlot(row)) return;
    int& id = slot(row);
    if (id != 0) platform::UnregisterHotkey(globals().mainFrame.getHwnd(), id);
    id = 0;
    renewHotkeyPlans();
}

void reportRefusedHotkeys(const std::vector<int>& rows) {
    if (rows.empty()) return;
    const std::string text = refusedText(rows);
    globals().values.refusedHotkeysShown = text;
    showAppMessage(kHotkeyMessageCaption, text);
}

void applySoundHotkeys(const std::string& mode) {
    AppGlobals& g = globals();
    if (mode == kRevokeHotkeys) {
        // Every registration of the slots goes, also one whose tile lost its tag or moved
        // meanwhile; the ids stay, and the desktop never hands one out again.
        for (int row = 1; row <= kHotkeyRowCount; ++row)
            if (slot(row) != 0) platform::UnregisterHotkey(g.mainFrame.getHwnd(), slot(row));
        return;
    }
    if (mode != kRegisterHotkeys) return;
    std::vector<int> refused;
    for (int row = 1; row <= slottedRows(); ++row) {
        if (!hasHotkeyTag(tileDisplayText(row))) continue;
        if (registerRow(row) == 0) refused.push_back(row);
    }
    renewHotkeyPlans();
    // The same refusals are said once; the board's later passes repeat them quietly, also
    // after a pass with none (another category shown meanwhile).
    if (!refused.empty() && refusedText(refused) != g.values.refusedHotkeysShown) reportRefusedHotkeys(refused);
}

void renewSoundHotkeys() {
    applySoundHotkeys(kRevokeHotkeys);
    if (globals().optionSwitches[kHotkeysSwitch].checked() == 1) applySoundHotkeys(kRegisterHotkeys);
}

void answerHotkeyPress(int id) {
    HotkeyAnswer answer;
    answer.id = id;
    const int volume = sliderVolume();
    const std::optional<HotkeyPlan> plan = hotkeyPlan(id);
    // A missing file, or one that plays nothing, is told by the main thread, as a click
    // tells it.
    if (plan && volume >= 0 && soundFileThere(plan->path) && soundFilePlays(plan->path)) {
        const RowSound sound = soundRowOnEngine(plan->row, plan->path, volume);
        answer.kind = sound.started ? HotkeyAnswer::Started : HotkeyAnswer::Stopped;
        answer.row = plan->row;
        answer.previousRow = sound.previousRow;
        answer.path = plan->path;
    }
    keepHotkeyAnswer(answer);
}

void onHotkeyFeedback(int id) {
    if (!globalsBuilt() || id == 0) return;
    AppGlobals& g = globals();
    const HotkeyAnswer answer = takeHotkeyAnswer(id);
    if (answer.kind != HotkeyAnswer::Left) {
        const bool started = answer.kind == HotkeyAnswer::Started;
        // A click taken meanwhile replaced what the press did, and showed itself; the tile
        // the press replaced is idle all the same.
        if (g.values.playingSoundRow != (started ? answer.row : -1)) {
            const int previous = answer.previousRow;
            if (previous != g.values.playingSoundRow && previous >= 1 && previous <= board().getItemCount())
                showIdleTile(previous);
            return;
        }
        g.values.playingFilePath = answer.path;
        showRowSound(answer.row, RowSound{started, answer.previousRow});
        return;
    }
    if (platform::IsWindowVisible(g.inputBoxFrame.getHwnd())) {
        showAppMessage(kHotkeyMessageCaption, kHotkeyTakenMessage);
        g.inputBoxEdit.setFocus(1);
        return;
    }
    for (int row = 1; row <= slottedRows(); ++row) {
        if (slot(row) == id && hasHotkeyTag(tileDisplayText(row))) {
            playSoundRow(row);
            return;
        }
    }
}

}  // namespace sonivex
