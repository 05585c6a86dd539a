#include "base/TextUtils.h"

#include "platform/kernel/codepage.h"
#include "platform/kernel/paths.h"

#include <cstring>

namespace sonivex {

namespace {

std::size_t characterLength(std::string_view text, std::size_t at) {
    return (platform::isGbkLeadByte(static_cast<unsigned char>(text[at])) && at + 1 < text.size()) ? 2 : 1;
}

char foldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Does what stand at index at of text, whole characters against whole characters, with
// the single-byte letters folded when asked? A double-byte character only matches itself,
// so a trail byte never matches a letter and a match never ends inside a character.
bool matchesAt(std::string_view text, std::size_t at, std::string_view what, bool fold) {
    std::size_t w = 0;
    while (w < what.size()) {
        if (at >= text.size()) return false;
        const std::size_t n = characterLength(text, at);
        if (characterLength(what, w) != n) return false;
        const bool same = n == 2      ? text.substr(at, 2) == what.substr(w, 2)
                          : fold ? foldAscii(text[at]) == foldAscii(what[w])
                                 : text[at] == what[w];
        if (!same) {
            return false;
        }
        at += n;
        w += n;
    }
    return true;
}

// The first character that starts at or after the 0-based index from.
std::size_t characterStartFrom(std::string_view text, std::size_t from) {
    std::size_t at = 0;
    while (at < from && at < text.size()) at += characterLength(text, at);
    return at;
}

// Where what stands, letters folded when asked, at the character start `start` or a later
// one. Both forms walk whole characters: a plain byte search would find a letter in the
// trail byte of a double-byte character ("x\x81\x41y" holds no "A").
std::size_t findCharacters(std::string_view text, std::string_view what, std::size_t start, bool fold) {
    for (std::size_t at = start; at < text.size(); at += characterLength(text, at)) {
        if (matchesAt(text, at, what, fold)) return at;
    }
    return what.empty() && start <= text.size() ? start : std::string_view::npos;
}

// A search by characters from a 0-based index, letters folded when case is ignored.
std::size_t findText(std::string_view text, std::string_view what, std::size_t from, bool ignoreCase) {
    if (from > text.size()) return std::string_view::npos;
    return findCharacters(text, what, characterStartFrom(text, from), ignoreCase);
}

std::string replaceQuoteMarks(std::string_view marker) {
    static const std::string quoteWord = "#引号";
    std::string out(marker);
    for (std::size_t at = out.find(quoteWord); at != std::string::npos; at = out.find(quoteWord, at + 1)) {
        out.replace(at, quoteWord.size(), "\"");
    }
    return out;
}

std::string u16Bytes(const std::u16string& text) {
    std::string out(text.size() * 2, '\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        out[2 * i] = static_cast<char>(text[i] & 0xFF);
        out[2 * i + 1] = static_cast<char>(text[i] >> 8);
    }
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string fileExtension(std::string_view path) { return std::string(path.substr(platform::extensionStart(path))); }

std::string fileNameFromPath(std::string_view path, bool keepExtension) {
    const std::string_view name = path.substr(platform::fileNameStart(path));
    if (platform::endsWithSeparator(name)) return {};
    if (keepExtension) return std::string(name);
    return std::string(name.substr(0, name.size() - fileExtension(name).size()));
}

std::string cutToFullWidth(std::string_view text, int n) {
    if (n <= 0) return {};
    const std::string wide = platform::utf16ToGbk(platform::toFullWidth(platform::gbkToUtf16(text)));
    // Keep 2 x n bytes, never half a double-byte character.
    const std::size_t limit = 2 * static_cast<std::size_t>(n);
    std::size_t cut = 0;
    while (cut < wide.size()) {
        const bool lead = platform::isGbkLeadByte(static_cast<unsigned char>(wide[cut])) && cut + 1 < wide.size();
        const std::size_t step = lead ? 2 : 1;
        if (cut + step > limit) break;
        cut += step;
    }
    return platform::utf16ToGbk(platform::toHalfWidth(platform::gbkToUtf16(wide.substr(0, cut))));
}

std::string textBetweenMarkers(std::string_view text, std::string_view startMarker, std::string_view endMarker,
                               int startPosition, bool ignoreCase) {
    const std::string start = replaceQuoteMarks(startMarker);
    const std::string end = replaceQuoteMarks(endMarker);
    const std::size_t from = startPosition < 1 ? 0 : static_cast<std::size_t>(startPosition - 1);
    const std::size_t p = findText(text, start, from, ignoreCase);
    if (p == std::string_view::npos) return {};
    const std::size_t inner = p + start.size();
    const std::size_t q = findText(text, end, inner, ignoreCase);
    if (q == std::string_view::npos) return {};
    return std::string(text.substr(inner, q - inner));
}

std::string replaceTexts(std::string_view text, std::optional<int> count, int startPosition, bool caseSensitive,
                         const std::vector<Replacement>& steps) {
    std::string out(text);
    const std::size_t from = startPosition < 1 ? 0 : static_cast<std::size_t>(startPosition - 1);
    for (const Replacement& step : steps) {
        if (step.find.empty()) continue;
        // Each step searches the text as it is being edited, from behind the last
        // replacement, walking that text's characters: when a replacement ending in a lead
        // byte makes the next letter a trail byte, that letter is no longer one to match.
        std::size_t at = characterStartFrom(out, from);
        for (int done = 0; (!count || done < *count) && at <= out.size(); ++done) {
            at = findCharacters(out, step.find, at, !caseSensitive);
            if (at == std::string::npos) break;
            out.replace(at, step.find.size(), step.with);
            const std::size_t end = at + step.with.size();
            // The match began at a character start, so the walk from it stays in step.
            while (at < end) at += characterLength(out, at);
        }
    }
    return out;
}

std::string gbkToUtf16Bytes(std::string_view text, bool dropTerminator) {
    if (text.empty()) return {};
    std::string bytes = u16Bytes(platform::gbkToUtf16(text));
    if (!dropTerminator) bytes.append(2, '\0');
    return bytes;
}

std::string multiByteToWide(std::string_view bytes, int codePage) {
    const std::string_view text = bytes.substr(0, bytes.find('\0'));
    const auto wide = platform::multiByteToWideChar(codePage, text);
    std::string out = u16Bytes(wide.value_or(u""));
    out.append(2, '\0');
    return out;
}

std::string wideToMultiByte(std::string_view wideBytes, int codePage) {
    std::u16string text;
    for (std::size_t i = 0; i + 1 < wideBytes.size(); i += 2) {
        const auto unit = static_cast<char16_t>(static_cast<unsigned char>(wideBytes[i]) |
                                                (static_cast<unsigned char>(wideBytes[i + 1]) << 8));
        if (unit == 0) break;
        text.push_back(unit);
    }
    const std::string out = platform::wideCharToMultiByte(codePage, text).value_or("");
    return out.substr(0, out.find('\0'));
}

std::string utfEightToGbk(std::string_view utf8) { return wideToMultiByte(multiByteToWide(utf8), 936); }

std::string urlDecode(std::string_view text, bool toGbk) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const int high = (c == '%' && i + 2 < text.size()) ? hexDigit(text[i + 1]) : -1;
        const int low = high >= 0 ? hexDigit(text[i + 2]) : -1;
        const int value = (high >= 0 && low >= 0) ? high * 16 + low : 0;
        if (c != '%' || low < 0 || value == 0) {
            out.push_back(c);
            continue;
        }
        out.push_back(static_cast<char>(value));
        i += 2;
    }
    return toGbk ? utfEightToGbk(out) : out;
}

}  // namespace sonivex
