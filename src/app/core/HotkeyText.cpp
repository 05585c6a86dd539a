#include "app/core/HotkeyText.h"

#include "app/core/ListFileText.h"

#include <array>
#include <string_view>
#include <utility>
#include <vector>

namespace sonivex {

namespace {

constexpr int kVkShift = 16;
constexpr int kVkControl = 17;
constexpr int kVkMenu = 18;
constexpr int kVkAdd = 107;

struct NamedKey {
    int code;
    std::string_view name;
};

// The keys whose names are not their own letters, digits or numbered names.
constexpr std::array<NamedKey, 18> kSingleKeys{{{32, "空格"}, {37, "←"}, {38, "↑"}, {39, "→"}, {40, "↓"},
                                                 {106, "*"}, {kVkAdd, "+"}, {186, ";"}, {187, "="}, {188, ","},
                                                 {189, "-"}, {190, "."}, {191, "/"}, {192, "`"}, {219, "["},
                                                 {220, "\\"}, {221, "]"}, {222, "'"}}};

// The prefix a modifier state gives; empty for a state that gives none.
std::string_view prefixOfState(int state) {
    switch (state) {
        case 1: return "Ctrl + ";
        case 2: return "Shift + ";
        case 3: return "Ctrl + Shift + ";
        case 4: return "Alt + ";
        case 5: return "Ctrl + Alt + ";
        case 6: return "Shift + Alt + ";
        case 7: return "Ctrl + Shift + Alt + ";
        default: return {};
    }
}

// A modifier key pressed with the other modifiers held: the prefix of the whole set.
std::string_view prefixOfModifierKey(int keyCode, int state) {
    if (keyCode == kVkControl && (state == 0 || state == 2 || state == 4 || state == 6))
        return prefixOfState(state | kHotkeyCtrl);
    if (keyCode == kVkShift && (state == 0 || state == 4)) return prefixOfState(state | kHotkeyShift);
    if (keyCode == kVkMenu && state == 0) return prefixOfState(kHotkeyAlt);
    return {};
}

int codeOfName(std::string_view name) {
    if (name.empty()) return 0;
    for (int code = 0; code < 256; ++code)
        if (hotkeyKeyName(code) == name) return code;
    return 0;
}

}  // namespace

std::string hotkeyKeyName(int keyCode) {
    if ((keyCode >= '0' && keyCode <= '9') || (keyCode >= 'A' && keyCode <= 'Z'))
        return std::string(1, static_cast<char>(keyCode));
    if (keyCode >= 96 && keyCode <= 105) return "Num " + std::to_string(keyCode - 96);
    if (keyCode >= 112 && keyCode <= 123) return "F" + std::to_string(keyCode - 111);
    for (const NamedKey& key : kSingleKeys)
        if (key.code == keyCode) return std::string(key.name);
    return {};
}

std::string HotkeyCapture::press(int keyCode, int modifierState) {
    if (const std::string_view prefix = prefixOfState(modifierState); !prefix.empty()) text_ = prefix;
    if (const std::string_view prefix = prefixOfModifierKey(keyCode, modifierState); !prefix.empty())
        text_ = prefix;
    const std::string name = hotkeyKeyName(keyCode);
    if (!text_.empty() && text_.back() == ' ')
        text_ += name;
    else
        text_ = name;
    return text_;
}

int parseHotkeyModifiers(const std::string& text) {
    if (text.empty()) return 0;
    // The program's split drops the empty piece behind a trailing "+", so "Ctrl + +" reads
    // as the prefix "Ctrl +" with the last piece " " (no key).
    const std::vector<std::string_view> pieces = splitPieces(text, "+");
    std::string joined;
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
        joined += pieces[i];
        joined += '+';
    }
    static const std::array<std::pair<std::string_view, int>, 7> kPrefixes{{{"Ctrl +", 1},
                                                                             {"Alt +", 4},
                                                                             {"Shift +", 2},
                                                                             {"Ctrl + Alt +", 5},
                                                                             {"Ctrl + Shift +", 3},
                                                                             {"Ctrl + Shift + Alt +", 7},
                                                                             {"Shift + Alt +", 6}}};
    for (const auto& [prefix, code] : kPrefixes)
        if (joined == prefix) return code;
    return 0;
}

int parseHotkeyKey(const std::string& text) {
    if (text.empty()) return 0;
    if (const int code = codeOfName(text)) return code;
    const std::string_view last = splitPieces(text, "+").back();
    if (last.size() > 1 && last[0] == ' ') return codeOfName(last.substr(1));
    // The key "+" after a prefix ("Shift + +", the keypad's +): the split takes its "+" for
    // one more separator, so the prefix is all that is left to read.
    if (std::string_view(text).ends_with(" + +") && parseHotkeyModifiers(text) != 0) return kVkAdd;
    return 0;
}

}  // namespace sonivex
