/*
 * Escapes and restores fields, splits text into pieces and records skipped bytes. escapeField and
 * escapedFieldSize run the same piece generator, so the size counted always matches the text made.
 */
#include "app/core/ListFileText.h"

namespace sonivex {
namespace {

using listfile_detail::kEscape;
using listfile_detail::kEscapes;
// How much of a skipped piece a report quotes.
constexpr std::size_t kExcerptBytes = 48;

}  // namespace

std::string escapeField(std::string_view text) {
    std::string out;
    // Just a first guess: a brace grows from one byte to two, while the separator shrinks to two.
    out.reserve(text.size());
    forEachEscapedPiece(text, [&](std::string_view piece) { out += piece; });
    return out;
}

std::size_t escapedFieldSize(std::string_view text) {
    std::size_t size = 0;
    forEachEscapedPiece(text, [&](std::string_view piece) { size += piece.size(); });
    return size;
}

std::string unescapeField(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An FF as the last byte has no code after it and is copied as it stands.
        if (text[i] == kEscape && i + 1 < text.size()) {
            const char code = text[i + 1];
            bool known = false;
            for (const auto& e : kEscapes) {
                if (e.code == code) {
                    out += e.plain;
                    known = true;
                    break;
                }
            }
            if (known) {
                // Steps over the code byte too; otherwise the second FF of a pair could start
                // another escape with the byte behind it.
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::vector<std::string_view> splitPieces(std::string_view text, std::string_view separator, std::size_t maxPieces) {
    std::vector<std::string_view> pieces;
    // The visitor below stores a piece before it counts, so a limit of zero would still give one.
    if (maxPieces == 0) return pieces;
    forEachPiece(text, separator, [&](std::string_view piece) {
        pieces.push_back(piece);
        return pieces.size() < maxPieces;
    });
    return pieces;
}

SkippedText makeSkippedText(std::size_t offset, std::string_view reason, std::string_view bytes) {
    return SkippedText{offset, std::string(reason), std::string(bytes.substr(0, kExcerptBytes))};
}

}  // namespace sonivex
