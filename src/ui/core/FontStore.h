// The font settings store: an in-memory document of sections and keys in which
// setComponentFont leaves the fonts meant for windows and element kinds, so that elements
// created later pick them up on their first font lookup. It is never read from or written
// to a file, and it only grows. Names compare byte for byte.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace sonivex {

class FontStore {
public:
    // Stores the value under section and key, creating either when missing; false (and
    // nothing stored) when a name is empty.
    bool setValue(const std::string& section, const std::string& key, const std::string& value);
    // The stored value, or `fallback` when the section or the key is missing.
    std::string getValue(const std::string& section, const std::string& key,
                         const std::string& fallback = {}) const;
    bool hasKey(const std::string& section, const std::string& key) const;
    bool hasSections() const { return !sections_.empty(); }
    void clear() { sections_.clear(); }

private:
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> keys;
    };
    const std::string* find(const std::string& section, const std::string& key) const;
    std::vector<Section> sections_;
};

}  // namespace sonivex
