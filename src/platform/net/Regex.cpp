#include "platform/net/Regex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/kernel/charset_codecs.h"
#include "platform/kernel/codepage.h"

namespace platform::net {
namespace {

// Where a UTF-8 offset of the converted subject lies in the GBK subject and in UTF-16
// units. An anchor is kept after every character that is not plain ASCII; between two
// anchors the three texts advance byte for byte.
struct Anchor {
    std::size_t utf8 = 0;
    std::size_t gbk = 0;
    std::size_t utf16 = 0;
};

struct Utf8Subject {
    std::string text;
    std::vector<Anchor> anchors{Anchor{}};

    // cursor is the index of an anchor at or before an offset looked up earlier: matches
    // come in order, so the walk from it is short and the whole run stays linear.
    Anchor locate(std::size_t utf8Offset, std::size_t& cursor) const {
        if (anchors[cursor].utf8 > utf8Offset) {
            const auto after = std::upper_bound(anchors.begin(), anchors.end(), utf8Offset,
                                                [](std::size_t offset, const Anchor& a) { return offset < a.utf8; });
            cursor = static_cast<std::size_t>(after - anchors.begin()) - 1;
        }
        while (cursor + 1 < anchors.size() && anchors[cursor + 1].utf8 <= utf8Offset) ++cursor;
        const Anchor& base = anchors[cursor];
        const std::size_t ascii = utf8Offset - base.utf8;
        return {utf8Offset, base.gbk + ascii, base.utf16 + ascii};
    }
};

// Writes c as UTF-8 at out; returns the bytes written.
std::size_t putUtf8(char32_t c, char* out) {
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

// The end of the run of ASCII bytes that starts at at, eight bytes at a time: pages are
// mostly markup.
std::size_t asciiRunEnd(std::string_view text, std::size_t at) {
    while (at + 8 <= text.size()) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + at, 8);
        if ((word & 0x8080808080808080ull) != 0) break;
        at += 8;
    }
    while (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80) ++at;
    return at;
}

// Bytes that are no GBK character become one "?" each, as the lossy conversion makes
// them, so a page with broken bytes is still searched.
Utf8Subject toUtf8Subject(std::string_view gbk) {
    Utf8Subject subject;
    subject.text.reserve(gbk.size() + gbk.size() / 2 + 4);
    std::size_t utf16 = 0;
    std::size_t at = 0;
    while (at < gbk.size()) {
        const std::size_t run = asciiRunEnd(gbk, at);
        subject.text.append(gbk.data() + at, run - at);
        utf16 += run - at;
        at = run;
        if (at == gbk.size()) break;
        const codecs::ReadChar read = codecs::readChar(codecs::Charset::Gbk, gbk, at);
        const char32_t c = read.valid ? read.codePoint : U'?';
        char bytes[4];
        subject.text.append(bytes, putUtf8(c, bytes));
        utf16 += c >= 0x10000 ? 2 : 1;
        at += read.length;
        subject.anchors.push_back({subject.text.size(), at, utf16});
    }
    return subject;
}

std::size_t utf8CharLength(const std::string& text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

}  // namespace

struct Regex::Compiled {
    pcre2_code* code = nullptr;
    RegexOptions options;
    std::size_t groups = 0;

    ~Compiled() { pcre2_code_free(code); }
};

Regex::Regex(std::unique_ptr<Compiled> compiled) : compiled_(std::move(compiled)) {}
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;
Regex::~Regex() = default;

std::optional<Regex> Regex::compile(std::string_view gbkPattern, const RegexOptions& options) {
    const std::optional<std::string> pattern = gbkToUtf8Strict(gbkPattern);
    if (!pattern) return std::nullopt;
    // Only a line feed ends a line: "." takes a carriage return, so a lazy group stops at
    // the end of a CR LF line with the CR inside it. A back reference to a group that took
    // no part matches the empty text, and "$" outside multi-line mode is the very end. "\C"
    // (one byte of a character) is refused: a match must begin and end on the subject's
    // characters, or its offsets have no place in the GBK subject.
    std::uint32_t flags = PCRE2_UTF | PCRE2_MATCH_UNSET_BACKREF | PCRE2_ALT_BSUX | PCRE2_NEVER_BACKSLASH_C;
    if (options.ignoreCase) flags |= PCRE2_CASELESS;
    flags |= options.multiline ? PCRE2_MULTILINE : PCRE2_DOLLAR_ENDONLY;
    pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
    pcre2_set_newline(context, PCRE2_NEWLINE_LF);
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern->data()), pattern->size(), flags, &error,
                                     &errorOffset, context);
    pcre2_compile_context_free(context);
    if (code == nullptr) return std::nullopt;
    // Without JIT support (or memory for it) the interpreter runs the same pattern.
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    auto compiled = std::make_unique<Compiled>();
    compiled->code = code;
    compiled->options = options;
    std::uint32_t captures = 0;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &captures);
    compiled->groups = captures;
    return Regex(std::move(compiled));
}

std::size_t Regex::groupCount() const { return compiled_->groups; }
const RegexOptions& Regex::options() const { return compiled_->options; }

std::optional<std::vector<RegexMatch>> Regex::matchAll(std::string_view gbkSubject) const {
    const Utf8Subject subject = toUtf8Subject(gbkSubject);
    const auto* text = reinterpret_cast<PCRE2_SPTR>(subject.text.data());
    const std::size_t length = subject.text.size();
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(compiled_->code, nullptr);
    std::vector<RegexMatch> matches;
    std::size_t start = 0;
    std::size_t cursor = 0;
    bool failed = false;
    while (start <= length) {
        const int rc = pcre2_match(compiled_->code, text, length, start, PCRE2_NO_UTF_CHECK, data, nullptr);
        if (rc == PCRE2_ERROR_NOMATCH) break;
        if (rc < 0) {
            failed = true;
            break;
        }
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
        RegexMatch match;
        match.groups.resize(compiled_->groups + 1);
        match.firstIndex = subject.locate(ovector[0], cursor).utf16;
        for (std::size_t g = 0; g <= compiled_->groups; ++g) {
            if (g >= static_cast<std::size_t>(rc) || ovector[2 * g] == PCRE2_UNSET) continue;
            std::size_t groupCursor = cursor;
            const std::size_t begin = subject.locate(ovector[2 * g], groupCursor).gbk;
            match.groups[g] = {begin, subject.locate(ovector[2 * g + 1], groupCursor).gbk, true};
        }
        matches.push_back(std::move(match));
        if (!compiled_->options.global) break;
        // After an empty match the next search starts one character further on.
        start = ovector[1] > ovector[0] ? ovector[1]
                : ovector[1] < length  ? ovector[1] + utf8CharLength(subject.text, ovector[1])
                                       : length + 1;
    }
    pcre2_match_data_free(data);
    if (failed) return std::nullopt;
    return matches;
}

namespace {

std::string_view slice(std::string_view text, const GroupSpan& span) {
    return span.matched ? text.substr(span.begin, span.end - span.begin) : std::string_view{};
}

// Expands one replacement for one match, by the $ rules of the class comment.
void expandReplacement(std::string_view subject, const RegexMatch& match, std::string_view replacement,
                       std::string& out) {
    const std::size_t groups = match.groups.size() - 1;
    auto digit = [&](std::size_t at) { return at < replacement.size() && replacement[at] >= '0' && replacement[at] <= '9'; };
    for (std::size_t i = 0; i < replacement.size(); ++i) {
        const char c = replacement[i];
        if (c != '$' || i + 1 == replacement.size()) {
            out += c;
            continue;
        }
        const char next = replacement[i + 1];
        if (next == '$') {
            out += '$';
        } else if (next == '&') {
            out += slice(subject, match.groups[0]);
        } else if (next == '`') {
            out += subject.substr(0, match.groups[0].begin);
        } else if (next == '\'') {
            out += subject.substr(match.groups[0].end);
        } else if (digit(i + 1)) {
            std::size_t number = static_cast<std::size_t>(next - '0');
            std::size_t used = 1;
            if (digit(i + 2)) {
                const std::size_t two = number * 10 + static_cast<std::size_t>(replacement[i + 2] - '0');
                if (two >= 1 && two <= groups) {
                    number = two;
                    used = 2;
                }
            }
            if (number < 1 || number > groups) {
                out += c;
                continue;
            }
            out += slice(subject, match.groups[number]);
            i += used;
            continue;
        } else {
            out += c;
            continue;
        }
        ++i;
    }
}

}  // namespace

std::optional<std::string> Regex::replace(std::string_view gbkSubject, std::string_view gbkReplacement) const {
    const std::optional<std::vector<RegexMatch>> matches = matchAll(gbkSubject);
    if (!matches) return std::nullopt;
    std::string out;
    std::size_t copied = 0;
    for (const RegexMatch& match : *matches) {
        out.append(gbkSubject.substr(copied, match.groups[0].begin - copied));
        expandReplacement(gbkSubject, match, gbkReplacement, out);
        copied = match.groups[0].end;
    }
    out.append(gbkSubject.substr(copied));
    return out;
}

}  // namespace platform::net
