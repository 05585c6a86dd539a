// Text, path and code-page helpers on GBK text from outside (file names, list files, pages).
// Input: a flags field, the text, then up to five pairs of find and replacement texts, all
// separated by NUL bytes.
//
// Beyond "no crash", three promises are checked:
//  - a byte below 0x3F is never part of a double-byte GBK character, so a lossy conversion
//    keeps every one of them, in order ("?" marks the losses, which is why 0x3F is left out);
//  - withTrailingSeparator gives text that ends in a real separator;
//  - replacing ASCII text by ASCII text matches whole characters only, never the second byte
//    of a double-byte character (checked against a plain walk over the characters).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzFields.h"
#include "base/TextUtils.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/paths.h"

namespace {

using platform::isGbkLeadByte;

bool isAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

template <typename Text>
std::u16string lowUnits(const Text& text) {
    std::u16string kept;
    for (auto c : text) {
        const auto unit = static_cast<std::uint16_t>(static_cast<std::make_unsigned_t<decltype(c)>>(c));
        if (unit < 0x3F) kept.push_back(static_cast<char16_t>(unit));
    }
    return kept;
}

void checkConversions(std::string_view text) {
    const std::u16string low = lowUnits(text);
    fuzz::check(lowUnits(platform::gbkToUtf8(text)) == low, "gbkToUtf8 lost or added a byte below 0x3F");
    fuzz::check(lowUnits(platform::gbkToUtf16(text)) == low, "gbkToUtf16 lost or added a character below 0x3F");
    if (const auto wide = platform::multiByteToWideChar(platform::CP_GBK, text))
        fuzz::check(lowUnits(*wide) == low, "multiByteToWideChar lost or added a character below 0x3F");
    (void)platform::gbkToUtf8Strict(text);
    (void)platform::utf8ToGbkStrict(text);
    (void)platform::utf8ToGbk(text);
    (void)platform::utf16ToGbk(platform::utf8ToUtf16(text));
    (void)platform::toHalfWidth(platform::toFullWidth(platform::gbkToUtf16(text)));
    (void)sonivex::multiByteToWide(text);
    (void)sonivex::wideToMultiByte(text);
    (void)sonivex::gbkToUtf16Bytes(text);
    (void)sonivex::utfEightToGbk(text);
    (void)sonivex::urlDecode(text, true);
}

void checkPaths(std::string_view text) {
    (void)platform::systemPath(text);
    (void)platform::programPath(text);
    fuzz::check(platform::fileNameStart(text) <= text.size(), "fileNameStart past the end");
    fuzz::check(platform::extensionStart(text) <= text.size(), "extensionStart past the end");
    const std::string withSeparator = platform::withTrailingSeparator(text);
    fuzz::check(text.empty() || platform::endsWithSeparator(withSeparator),
                "withTrailingSeparator gave text that does not end in a separator");
    (void)platform::parentFolder(text);
    fuzz::check(platform::toSlashes(text).size() == text.size(), "toSlashes changed the length");
    (void)sonivex::fileExtension(text);
    (void)sonivex::fileNameFromPath(text);
    (void)sonivex::fileNameFromPath(text, true);
}

bool sameAscii(std::string_view a, std::string_view b, bool caseSensitive) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (!caseSensitive) {
            if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
            if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        }
        if (x != y) return false;
    }
    return true;
}

// Every occurrence of an ASCII find text that starts on a character, from the first byte on.
std::string replaceByCharacters(std::string_view text, std::string_view find, std::string_view with,
                                bool caseSensitive) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (i + find.size() <= text.size() && sameAscii(text.substr(i, find.size()), find, caseSensitive)) {
            out += with;
            i += find.size();
            continue;
        }
        const std::size_t width = isGbkLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
        out += text.substr(i, width);
        i += width;
    }
    return out;
}

void checkReplacements(unsigned char flags, std::string_view text, const std::vector<sonivex::Replacement>& steps) {
    const bool caseSensitive = flags & 1;
    const std::optional<int> count = (flags & 2) ? std::optional<int>((flags >> 4) & 3) : std::nullopt;
    const int start = (flags >> 2) & 3;
    (void)sonivex::replaceTexts(text, count, start, caseSensitive, steps);
    if (!steps.empty()) {
        (void)sonivex::textBetweenMarkers(text, steps[0].find, steps[0].with, start, !caseSensitive);
        (void)sonivex::cutToFullWidth(text, static_cast<int>(steps[0].find.size()) - 2);
    }
    if (steps.size() == 1 && !steps[0].find.empty() && isAscii(steps[0].find) && isAscii(steps[0].with)) {
        const std::string expected = replaceByCharacters(text, steps[0].find, steps[0].with, caseSensitive);
        fuzz::check(sonivex::replaceTexts(text, std::nullopt, 1, caseSensitive, steps) == expected,
                    "replaceTexts matched inside a double-byte character");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Fields fields(data, size);
    const unsigned char flags = fields.flags();
    const std::string_view text = fields.next();
    std::vector<sonivex::Replacement> steps;
    while (!fields.rest().empty() && steps.size() < 5) {
        const std::string_view find = fields.next();
        steps.push_back({std::string(find), std::string(fields.next())});
    }
    checkConversions(text);
    checkPaths(text);
    checkReplacements(flags, text, steps);
    return 0;
}
