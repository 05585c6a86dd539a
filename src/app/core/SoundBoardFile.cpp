#include "app/core/SoundBoardFile.h"

#include <cctype>
#include <cstdint>
#include <limits>

#include "base/ByteBuffer.h"
#include "platform/kernel/files.h"
#include "platform/kernel/paths.h"

namespace sonivex {
namespace {

constexpr std::string_view kCountOpen = "-[";

bool isBlank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// Reads one block (the text between its braces, starting at byte offset `at` of the file).
void parseBlock(std::string_view block, std::size_t at, SoundBoardParse& out, std::size_t& soundCount) {
    const auto report = [&](std::string_view piece, std::string_view reason) {
        const std::size_t offset = at + static_cast<std::size_t>(piece.data() - block.data());
        out.skipped.push_back(makeSkippedText(offset, reason, piece));
    };
    CategoryRecord* category = nullptr;
    forEachPiece(block, kLineEnd, [&](std::string_view line) {
        if (category == nullptr) {
            category = &out.categories.emplace_back(CategoryRecord{unescapeField(line), {}});
            return true;
        }
        const auto fields = splitPieces(line, kFieldSeparator, 2);
        if (fields.size() < 2) {
            if (!line.empty()) report(line, "line without a sound");
            return true;
        }
        // A sound is its file: one without a path could not be written back as a sound.
        if (fields[1].empty()) {
            report(line, "sound without a file");
            return true;
        }
        if (soundCount == kMaxSounds) {
            report(line, "sounds beyond the most a board holds");
            return false;
        }
        ++soundCount;
        // Files written before name their separators "\\"; the board shows and keeps "/".
        category->sounds.push_back({unescapeField(fields[0]), platform::toSlashes(unescapeField(fields[1]))});
        return true;
    });
}

}  // namespace

SoundBoardParse parseSoundBoard(std::string_view bytes) {
    SoundBoardParse out;
    std::size_t from = 0;
    std::size_t soundCount = 0;
    for (;;) {
        const std::size_t open = bytes.find('{', from);
        const std::string_view between = bytes.substr(from, open == std::string_view::npos ? bytes.npos : open - from);
        if (!isBlank(between)) out.skipped.push_back(makeSkippedText(from, "text outside a category", between));
        if (open == std::string_view::npos) break;
        const std::size_t close = bytes.find('}', open + 1);
        if (close == std::string_view::npos) {
            out.skipped.push_back(makeSkippedText(open, "category without its closing brace", bytes.substr(open)));
            break;
        }
        if (out.categories.size() == kMaxCategories) {
            out.skipped.push_back(makeSkippedText(open, "categories beyond the most a board holds", bytes.substr(open)));
            break;
        }
        parseBlock(bytes.substr(open + 1, close - open - 1), open + 1, out, soundCount);
        from = close + 1;
    }
    return out;
}

std::string titleForSaving(std::string_view title, std::size_t soundCount) {
    const std::size_t at = title.rfind(kCountOpen);
    if (at == std::string_view::npos || title.back() != ']') return std::string(title);
    const std::string_view digits = title.substr(at + kCountOpen.size(), title.size() - at - kCountOpen.size() - 1);
    if (digits.empty()) return std::string(title);
    for (const char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::string(title);
    return std::string(title.substr(0, at)) + std::string(kCountOpen) + std::to_string(soundCount) + "]";
}

std::optional<std::string> formatSoundBoard(const std::vector<CategoryRecord>& categories) {
    // One buffer, written in one piece. Grown by its step alone it would copy the whole
    // board once per step, a time quadratic in the board's size: the first pass sizes the
    // file, so the buffer grows once and the second pass only appends.
    std::vector<std::string> titles;
    titles.reserve(categories.size());
    std::int64_t size = 0;
    for (const auto& category : categories) {
        titles.push_back(titleForSaving(category.title, category.sounds.size()));
        size += 1 + static_cast<std::int64_t>(escapedFieldSize(titles.back()) + kLineEnd.size());
        // toSlashes changes no byte an escape looks at, so the path's size is its own.
        for (const auto& sound : category.sounds)
            size += static_cast<std::int64_t>(escapedFieldSize(sound.text) + kFieldSeparator.size() +
                                              escapedFieldSize(sound.path) + kLineEnd.size());
        size += 1 + static_cast<std::int64_t>(kLineEnd.size());
    }
    ByteBuffer buffer;
    if (size > std::numeric_limits<std::int32_t>::max() || buffer.reserve(static_cast<std::int32_t>(size)) < size)
        return std::nullopt;
    bool complete = true;
    const auto append = [&](std::string_view bytes) { complete = complete && buffer.appendBytes(bytes) == 1; };
    for (std::size_t c = 0; c < categories.size(); ++c) {
        formatCategoryOpen(titles[c], append);
        for (const auto& sound : categories[c].sounds) formatSoundLine(sound.text, sound.path, append);
        formatCategoryClose(append);
    }
    if (!complete) return std::nullopt;
    std::string content = buffer.middle();
    buffer.clear();
    return content;
}

SoundBoardParse readSoundBoardFile(std::string_view gbkPath) {
    const auto bytes = platform::readOwnFile(gbkPath);
    return bytes ? parseSoundBoard(*bytes) : SoundBoardParse{};
}

bool writeSoundBoardFile(std::string_view gbkPath, const std::vector<CategoryRecord>& categories) {
    const auto bytes = formatSoundBoard(categories);
    return bytes && platform::writeWholeFile(gbkPath, *bytes);
}

}  // namespace sonivex
