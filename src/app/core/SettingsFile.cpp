#include "app/core/SettingsFile.h"

#include <climits>

#include "platform/kernel/paths.h"
#include "platform/kernel/profile.h"

namespace sonivex {

std::string_view flagWord(FlagWords words, bool on) {
    switch (words) {
        case FlagWords::ShiFou: return on ? "shi" : "fou";
        case FlagWords::ZhenJia: return on ? "zhen" : "jia";
        case FlagWords::YesNo: return on ? "yes" : "no";
    }
    return {};
}

const OptionSwitchKey* optionSwitchKey(int switchIndex) {
    for (const auto& entry : kOptionSwitchKeys)
        if (entry.switchIndex == switchIndex) return &entry;
    return nullptr;
}

int settingNumber(std::string_view text) {
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) i = 1;
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) return static_cast<int>(-value);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

std::string SettingsFile::read(SettingsKey key) const {
    return platform::GetPrivateProfileString(key.section, key.key, "", path_);
}

bool SettingsFile::write(SettingsKey key, std::string_view value) const {
    return platform::WritePrivateProfileString(key.section, key.key, value, path_);
}

std::string SettingsFile::readMiniSlot(int slot) const {
    const std::string name = std::to_string(slot);
    // A slot stored by an earlier version may name its separators "\\".
    return platform::toSlashes(read({settings::kMiniSlotSection, name}));
}

bool SettingsFile::writeMiniSlot(int slot, std::string_view path) const {
    const std::string name = std::to_string(slot);
    return write({settings::kMiniSlotSection, name}, platform::toSlashes(path));
}

bool SettingsFile::write(const std::vector<Value>& values) const {
    std::vector<platform::ProfileEntry> entries;
    for (const Value& v : values) entries.push_back({v.key.section, v.key.key, v.value});
    return platform::WritePrivateProfileStrings(entries, path_);
}

bool SettingsFile::writeChanged(const std::vector<Value>& values) const {
    for (const Value& v : values)
        if (read(v.key) != v.value) return write(values);
    return true;
}

SettingsKey SettingsFile::miniSlotKey(int slot) {
    static constexpr std::array<std::string_view, settings::kMiniSlotCount> kNames{"1", "2", "3", "4", "5", "6"};
    return {settings::kMiniSlotSection, kNames.at(static_cast<std::size_t>(slot - 1))};
}

}  // namespace sonivex
