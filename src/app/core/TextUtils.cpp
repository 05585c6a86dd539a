/*
 * Cuts, searches, replaces and converts text held as byte strings, leaving the character rules to
 * the platform layer. Positions count bytes; start positions passed in are 1-based, and anything
 * below 1 means the beginning. UTF-16 travels inside std::string as two bytes per unit, and such a
 * string may end in a two-byte zero. URL decoding can chain into these conversions, going from
 * UTF-8 through UTF-16 bytes to GBK. Failed marker searches and conversions give empty text rather
 * than an error.
 */
#include "app/core/TextUtils.h"

#include "platform/kernel/codepage.h"
#include "platform/kernel/collate.h"
#include "platform/kernel/paths.h"

#include <cstring>

namespace sonivex {

namespace {

// Byte search from a 0-based index; ASCII letters fold when ignoreCase (double-byte
// characters are left alone, so a trail byte never matches a letter by folding).
std::size_t findText(std::string_view text, std::string_view what, std::size_t from, bool ignoreCase) {
    if (from > text.size()) return std::string_view::npos;
    if (!ignoreCase) return text.find(what, from);
    // The hit is an offset into the folded copy, yet textBetweenMarkers cuts the unfolded text
    // with it, so folding must keep every byte position.
    const std::string upperText = platform::upperCaseGbk(text);
    const std::string upperWhat = platform::upperCaseGbk(what);
    return upperText.find(upperWhat, from);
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
    // Low byte first whatever the machine's own order: 0x4E2D becomes 2D 4E.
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
    // Every character was widened first, so a Latin letter counts two bytes as well: "abcd" with n
    // = 3 is 8 bytes wide, is cut at 6 and comes back as "abc".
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
    // The end marker is looked for only behind the start marker, so the two may be equal. In
    // "a[b]c" with "[" and "]", p is 1, inner 2 and q 3, which gives "b".
    const std::size_t inner = p + start.size();
    const std::size_t q = findText(text, end, inner, ignoreCase);
    if (q == std::string_view::npos) return {};
    return std::string(text.substr(inner, q - inner));
}

std::string replaceTexts(std::string_view text, std::optional<int> count, int startPosition, bool caseSensitive,
                         const std::vector<Replacement>& steps) {
    std::string out(text);
    const std::size_t from = startPosition < 1 ? 0 : static_cast<std::size_t>(startPosition - 1);
    // Steps run in order, each on the text the one before left; the count and the start position
    // apply to each step afresh.
    for (const Replacement& step : steps) {
        // An empty text matches at every position, so without a count the loop below would not
        // end.
        if (step.find.empty()) continue;
        // Without case, search an upper-case twin that is edited along with the text, so a
        // long page is folded once per step rather than once per occurrence.
        std::string folded = caseSensitive ? std::string() : platform::upperCaseGbk(out);
        const std::string what = caseSensitive ? step.find : platform::upperCaseGbk(step.find);
        const std::string foldedWith = caseSensitive ? std::string() : platform::upperCaseGbk(step.with);
        int done = 0;
        std::size_t at = from;
        while ((!count || done < *count) && at <= out.size() &&
               (at = (caseSensitive ? out : folded).find(what, at)) != std::string::npos) {
            out.replace(at, step.find.size(), step.with);
            if (!caseSensitive) folded.replace(at, step.find.size(), foldedWith);
            // Going on behind the inserted text keeps a replacement from being replaced again: "a"
            // to "aa" turns "aba" into "aabaa" and stops.
            at += step.with.size();
            ++done;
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
    // Input counts up to its first zero byte; a failed conversion leaves just the two-byte
    // terminator.
    const std::string_view text = bytes.substr(0, bytes.find('\0'));
    const auto wide = platform::multiByteToWideChar(codePage, text);
    std::string out = u16Bytes(wide.value_or(u""));
    out.append(2, '\0');
    return out;
}

std::string wideToMultiByte(std::string_view wideBytes, int codePage) {
    std::u16string text;
    // An odd last byte makes no unit and is dropped.
    for (std::size_t i = 0; i + 1 < wideBytes.size(); i += 2) {
        const auto unit = static_cast<char16_t>(static_cast<unsigned char>(wideBytes[i]) |
                                                (static_cast<unsigned char>(wideBytes[i + 1]) << 8));
        if (unit == 0) break;
        text.push_back(unit);
    }
    const std::string out = platform::wideCharToMultiByte(codePage, text).value_or("");
    return out.substr(0, out.find('\0'));
}

// The terminator that multiByteToWide appends is where wideToMultiByte stops, so it does not reach
// the result.
std::string utfEightToGbk(std::string_view utf8) { return wideToMultiByte(multiByteToWide(utf8), 936); }

std::string urlDecode(std::string_view text, bool toGbk) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const int high = (c == '%' && i + 2 < text.size()) ? hexDigit(text[i + 1]) : -1;
        const int low = high >= 0 ? hexDigit(text[i + 2]) : -1;
        const int value = (high >= 0 && low >= 0) ? high * 16 + low : 0;
        // A "%" without two hex digits behind it stays as it is, and so does "%00": a decoded zero
        // byte would end the text in utfEightToGbk. "%41" becomes "A".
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
