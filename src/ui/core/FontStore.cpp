/*
 * Keeps settings in nested vectors searched linearly, in the order they were added. Writes find or
 * append the section, then the key; both readers go through find.
 */
#include "ui/core/FontStore.h"

#include <algorithm>

namespace sonivex {

bool FontStore::setValue(const std::string& section, const std::string& key, const std::string& value) {
    if (section.empty() || key.empty()) return false;
    auto s = std::find_if(sections_.begin(), sections_.end(), [&](const Section& x) { return x.name == section; });
    // insert returns the new section's position, so s stays usable even if the vector reallocates.
    if (s == sections_.end()) s = sections_.insert(sections_.end(), Section{section, {}});
    auto k = std::find_if(s->keys.begin(), s->keys.end(), [&](const auto& x) { return x.first == key; });
    if (k == s->keys.end()) {
        s->keys.emplace_back(key, value);
    } else {
        k->second = value;
    }
    return true;
}

const std::string* FontStore::find(const std::string& section, const std::string& key) const {
    for (const Section& s : sections_) {
        if (s.name != section) continue;
        for (const auto& [name, value] : s.keys) {
            if (name == key) return &value;
        }
        // Section names are unique, since setValue appends only unmatched ones, so no later
        // section can hold the key.
        return nullptr;
    }
    return nullptr;
}

std::string FontStore::getValue(const std::string& section, const std::string& key,
                                const std::string& fallback) const {
    const std::string* value = find(section, key);
    return value ? *value : fallback;
}

bool FontStore::hasKey(const std::string& section, const std::string& key) const {
    // A key stored with an empty value still counts as present here.
    return find(section, key) != nullptr;
}

}  // namespace sonivex
