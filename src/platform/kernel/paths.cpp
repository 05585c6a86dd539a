/*
 * Splits and converts GBK paths without keeping any state. The text helpers share one forward walk
 * that reports where each character starts, and they mostly let the last match win, because a
 * byte's role is known only from the bytes before it. Text bound for the file system is turned to
 * slashes first and then converted as a whole.
 */
#include "platform/kernel/paths.h"

#include "platform/kernel/codepage.h"

namespace platform {

namespace {

// Calls f(index) for the first byte of every character, double-byte characters counted once.
template <typename F>
void forEachCharacter(std::string_view text, F f) {
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        f(i);
        // A lead byte that ends the text counts as one byte, so the index never passes the end.
        i += (isGbkLeadByte(b) && i + 1 < text.size()) ? 2 : 1;
    }
}

bool isSeparatorByte(char c) { return c == '\\' || c == '/'; }

}  // namespace

std::optional<std::string> systemPath(std::string_view gbkPath) {
    const std::string slashed = toSlashes(gbkPath);
    // A NUL inside the text would cut the name short in a call that takes a C string, which would
    // then reach a different file.
    if (slashed.find('\0') != std::string::npos) return std::nullopt;
    return gbkToUtf8Strict(slashed);
}

std::optional<std::string> programPath(std::string_view utf8Path) { return utf8ToGbkStrict(utf8Path); }

bool isSeparatorAt(std::string_view gbkPath, std::size_t i) {
    bool found = false;
    forEachCharacter(gbkPath, [&](std::size_t at) {
        if (at == i && isSeparatorByte(gbkPath[at])) found = true;
    });
    return found;
}

std::size_t fileNameStart(std::string_view gbkPath) {
    std::size_t start = 0;
    forEachCharacter(gbkPath, [&](std::size_t i) {
        if (isSeparatorByte(gbkPath[i]) && i + 1 < gbkPath.size()) start = i + 1;
    });
    return start;
}

// A later dot replaces an earlier one: "a.b\c.d.mp3" sets 1, drops it at the "\", sets 5, then
// gives 7.
std::size_t extensionStart(std::string_view gbkPath) {
    std::size_t dot = gbkPath.size();
    forEachCharacter(gbkPath, [&](std::size_t i) {
        const char c = gbkPath[i];
        if (c == '.') {
            dot = i;
        } else if (isSeparatorByte(c) || c == ' ') {
            dot = gbkPath.size();
        }
    });
    return dot;
}

bool endsWithSeparator(std::string_view gbkPath) {
    bool last = false;
    forEachCharacter(gbkPath, [&](std::size_t i) { last = isSeparatorByte(gbkPath[i]); });
    return last;
}

std::string withTrailingSeparator(std::string_view gbkPath) {
    std::size_t last = 0;
    forEachCharacter(gbkPath, [&](std::size_t i) { last = i; });
    std::string out(gbkPath);
    // A lone lead byte at the end is half a character that no name can hold; a "\" behind
    // it would become its trail byte, so it is dropped and the separator stays one.
    if (!out.empty() && isGbkLeadByte(static_cast<unsigned char>(out[last])) && last + 1 == out.size()) {
        out.pop_back();
        if (out.empty()) return out;
    }
    if (!out.empty() && !endsWithSeparator(out)) out += '/';
    return out;
}

// Each round walks from the front again, since a final 5C may be a trail byte. The result points
// into the caller's text.
std::string_view withoutTrailingSeparators(std::string_view gbkPath) {
    while (gbkPath.size() > 1 && endsWithSeparator(gbkPath)) gbkPath.remove_suffix(1);
    return gbkPath;
}

// A trailing separator counts here: "a\b\" gives "a\b".
std::string parentFolder(std::string_view gbkPath) {
    std::size_t last = std::string_view::npos;
    forEachCharacter(gbkPath, [&](std::size_t i) {
        if (isSeparatorByte(gbkPath[i])) last = i;
    });
    if (last == std::string_view::npos) return {};
    if (last == 0) return std::string(gbkPath.substr(0, 1));  // the root "/"
    return std::string(gbkPath.substr(0, last));
}

std::string toSlashes(std::string_view gbkPath) {
    std::string out(gbkPath);
    // The walk reads the untouched input while the equally long copy changes.
    forEachCharacter(gbkPath, [&](std::size_t i) {
        if (out[i] == '\\') out[i] = '/';
    });
    return out;
}

}  // namespace platform
