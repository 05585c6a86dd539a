#include "platform/kernel/charset_codecs.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <type_traits>

namespace platform::codecs {

namespace {

constexpr char32_t kNone = 0xFFFFFFFF;

constexpr bool isLead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
// Bytes that can follow a GBK lead byte; anything else is a character of its own.
constexpr bool isTrail(unsigned char b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

// GBK as iconv maps it, asked once per byte, per lead/trail pair and, for writing, per
// character (iconv's GBK is one-to-one). GBK has no character outside the BMP. A lead
// byte's row is asked for when a text first holds that lead byte, a character's code when
// it is first written: the start reads a few hundred characters of a few dozen rows and
// writes a few dozen (its file names).
struct GbkTables {
    bool ready = false;  // iconv has GBK
    std::array<char32_t, 256> single{};
    std::array<char16_t, 126 * 256> pair{};    // (lead - 0x81) * 256 + trail; 0 = unmapped
    std::array<std::uint16_t, 0x10000> back{};  // GBK code (one or two bytes); 0 = no form
    std::array<std::atomic<bool>, 126> rowBuilt{};
    std::array<std::atomic<std::uint64_t>, 0x10000 / 64> backAsked{};  // a bit per character
    std::mutex building;  // rows and codes are asked for under it
    iconv_t cd = reinterpret_cast<iconv_t>(-1);
    iconv_t backCd = reinterpret_cast<iconv_t>(-1);
};

// One GBK sequence through iconv: the UTF-16 unit it gives, or kNone.
char32_t decodeOnce(iconv_t cd, const unsigned char* bytes, std::size_t size) {
    char16_t unit[2] = {};
    char* in = reinterpret_cast<char*>(const_cast<unsigned char*>(bytes));
    char* out = reinterpret_cast<char*>(unit);
    std::size_t inLeft = size;
    std::size_t outLeft = sizeof unit;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)) return kNone;
    return (inLeft == 0 && outLeft == sizeof unit - 2) ? unit[0] : kNone;
}

// The pairs of one lead byte, each decoded as decodeOnce decodes it, indexed by the second
// byte. iconv's per-call set-up costs far more than a character, so the row goes through in
// as few calls as it has unconvertible pairs: each call converts up to the next pair iconv
// refuses, which is marked and passed over. A second byte outside the trail range is no
// pair in GBK and is not asked. Should a call ever give other than one unit per pair, the
// row is asked pair by pair after all.
void decodeRow(iconv_t cd, unsigned char lead, std::array<char32_t, 256>& row) {
    row.fill(kNone);
    std::array<unsigned char, 512> bytes;
    std::array<unsigned char, 256> trails;
    std::size_t count = 0;
    for (unsigned trail = 0; trail < 256; ++trail) {
        if (!isTrail(static_cast<unsigned char>(trail))) continue;
        trails[count] = static_cast<unsigned char>(trail);
        bytes[2 * count] = lead;
        bytes[2 * count + 1] = static_cast<unsigned char>(trail);
        ++count;
    }
    std::array<char16_t, 512> units;
    std::size_t pair = 0;
    while (pair < count) {
        char* in = reinterpret_cast<char*>(bytes.data() + 2 * pair);
        char* out = reinterpret_cast<char*>(units.data());
        std::size_t inLeft = 2 * (count - pair);
        std::size_t outLeft = sizeof units;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        const bool whole = iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1);
        const std::size_t readBytes = 2 * (count - pair) - inLeft;
        const std::size_t madeUnits = (sizeof units - outLeft) / 2;
        if (readBytes % 2 != 0 || madeUnits != readBytes / 2) {
            for (std::size_t k = 0; k < count; ++k) row[trails[k]] = decodeOnce(cd, &bytes[2 * k], 2);
            return;
        }
        for (std::size_t k = 0; k < madeUnits; ++k) row[trails[pair + k]] = units[k];
        pair += madeUnits;
        if (!whole && pair < count) ++pair;  // refused: stays kNone
    }
}

// The single bytes, and the converter kept for the rows.
void openGbkTables(GbkTables& t) {
    // UCS-2 is the C library's own converter, where UTF-16 is a module it loads; GBK has
    // nothing outside the BMP, so the two give the same units.
    t.cd = iconv_open("UCS-2LE", "GBK");
    if (t.cd == reinterpret_cast<iconv_t>(-1)) return;
    for (unsigned b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        t.single[b] = isLead(byte) ? kNone : (b < 0x80 ? b : decodeOnce(t.cd, &byte, 1));
    }
    t.ready = true;
}

std::atomic<bool> tablesOpened{false};

// Made on first use, which is the first text with a GBK character to read or write (ASCII
// is the same bytes in GBK and needs none), and never freed, so that a conversion made while
// the process ends (a worker still running, an exit routine) never reads freed tables.
GbkTables& gbkTables() {
    static GbkTables* const tables = [] {
        auto* made = new GbkTables;
        openGbkTables(*made);
        tablesOpened = true;
        return made;
    }();
    return *tables;
}

// Under t.building.
void fillRow(GbkTables& t, unsigned lead) {
    std::atomic<bool>& built = t.rowBuilt[lead - 0x81];
    if (built.load(std::memory_order_relaxed)) return;
    std::array<char32_t, 256> row;
    decodeRow(t.cd, static_cast<unsigned char>(lead), row);
    for (unsigned trail = 0; trail < 256; ++trail) {
        const char32_t unit = row[trail];
        if (unit != kNone && unit != 0) t.pair[(lead - 0x81) * 256 + trail] = static_cast<char16_t>(unit);
    }
    built.store(true, std::memory_order_release);
}

const char16_t* gbkRow(GbkTables& t, unsigned lead) {
    if (!t.rowBuilt[lead - 0x81].load(std::memory_order_acquire) && t.ready) {
        std::lock_guard guard(t.building);
        fillRow(t, lead);
    }
    return t.pair.data() + (lead - 0x81) * 256;
}

// A character's GBK code through iconv, 0 when it has none. Under t.building.
std::uint16_t encodeOnce(GbkTables& t, char32_t c) {
    if (t.backCd == reinterpret_cast<iconv_t>(-1)) t.backCd = iconv_open("GBK", "UCS-2LE");
    if (t.backCd == reinterpret_cast<iconv_t>(-1)) return 0;
    const char16_t unit = static_cast<char16_t>(c);
    unsigned char bytes[4] = {};
    char* in = reinterpret_cast<char*>(const_cast<char16_t*>(&unit));
    char* out = reinterpret_cast<char*>(bytes);
    std::size_t inLeft = sizeof unit;
    std::size_t outLeft = sizeof bytes;
    iconv(t.backCd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(t.backCd, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0) return 0;
    switch (sizeof bytes - outLeft) {
        case 1: return bytes[0];
        case 2: return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
        default: return 0;
    }
}

// The GBK code a character is written as (0: none), for characters from 0x80 to 0xFFFF.
std::uint16_t gbkCodeOf(GbkTables& t, char32_t c) {
    std::atomic<std::uint64_t>& asked = t.backAsked[c / 64];
    const std::uint64_t bit = std::uint64_t{1} << (c % 64);
    if (asked.load(std::memory_order_acquire) & bit) return t.back[c];
    std::lock_guard guard(t.building);
    if (!(asked.load(std::memory_order_relaxed) & bit)) {
        t.back[c] = t.ready ? encodeOnce(t, c) : 0;
        asked.fetch_or(bit, std::memory_order_release);
    }
    return t.back[c];
}

inline ReadChar readGbk(GbkTables& t, std::string_view bytes, std::size_t at) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80) return {lead, 1, true};
    if (!isLead(lead)) {
        const char32_t c = t.single[lead];
        return {c, 1, c != kNone};
    }
    if (at + 1 >= bytes.size()) return {};  // cut off at the end
    const auto trail = static_cast<unsigned char>(bytes[at + 1]);
    const char16_t c = gbkRow(t, lead)[trail];
    if (c != 0) return {c, 2, true};
    return {0, isTrail(trail) ? 2u : 1u, false};
}

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Strict UTF-8 as iconv reads it: no overlong forms, no surrogates, nothing above U+10FFFF.
inline ReadChar readUtf8(std::string_view bytes, std::size_t at) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80) return {lead, 1, true};
    const std::size_t expected = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    std::size_t length = 1;
    while (length < expected && at + length < bytes.size() &&
           isContinuation(static_cast<unsigned char>(bytes[at + length]))) {
        ++length;
    }
    if (expected == 1 || length < expected || lead > 0xF4) return {0, length, false};
    char32_t c = lead & (0x7F >> expected);
    for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(bytes[at + k]) & 0x3F);
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool ok = c >= kSmallest[expected] && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
    return {c, length, ok};
}

char16_t unitAt(std::string_view bytes, std::size_t at) {
    return static_cast<char16_t>(static_cast<unsigned char>(bytes[at]) |
                                 static_cast<unsigned char>(bytes[at + 1]) << 8);
}

bool isHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

inline ReadChar readUtf16Le(std::string_view bytes, std::size_t at) {
    if (at + 2 > bytes.size()) return {0, bytes.size() - at, false};
    const char16_t unit = unitAt(bytes, at);
    if (isLowSurrogate(unit)) return {0, 2, false};
    if (!isHighSurrogate(unit)) return {unit, 2, true};
    if (at + 4 > bytes.size()) return {0, bytes.size() - at, false};
    const char16_t low = unitAt(bytes, at + 2);
    // A lone high surrogate is one bad unit; the unit behind it is read on its own.
    if (!isLowSurrogate(low)) return {0, 2, false};
    return {0x10000 + ((char32_t(unit) - 0xD800) << 10) + (low - 0xDC00), 4, true};
}

// Writers of one character through an output pointer; false when it has no form there.
// Bytes go to char outputs (UTF-16 as little-endian byte pairs), units to char16_t ones.
inline void putUtf8(char32_t c, char*& p) {
    if (c < 0x80) {
        *p++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *p++ = static_cast<char>(0xC0 | c >> 6);
        *p++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *p++ = static_cast<char>(0xE0 | c >> 12);
        *p++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
        *p++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *p++ = static_cast<char>(0xF0 | c >> 18);
        *p++ = static_cast<char>(0x80 | (c >> 12 & 0x3F));
        *p++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
        *p++ = static_cast<char>(0x80 | (c & 0x3F));
    }
}

inline void putUnit(char32_t unit, char*& p) {
    *p++ = static_cast<char>(unit & 0xFF);
    *p++ = static_cast<char>(unit >> 8);
}

inline void putUnit(char32_t unit, char16_t*& p) { *p++ = static_cast<char16_t>(unit); }

template <typename Unit>
inline void putUtf16(char32_t c, Unit*& p) {
    if (c < 0x10000) {
        putUnit(c, p);
    } else {
        putUnit(0xD800 + ((c - 0x10000) >> 10), p);
        putUnit(0xDC00 + ((c - 0x10000) & 0x3FF), p);
    }
}

inline bool putGbk(GbkTables& t, char32_t c, char*& p) {
    if (c < 0x80) {
        *p++ = static_cast<char>(c);
        return true;
    }
    const std::uint16_t code = c < 0x10000 ? gbkCodeOf(t, c) : 0;
    if (code == 0 && c != 0) return false;
    if (code > 0xFF) *p++ = static_cast<char>(code >> 8);
    *p++ = static_cast<char>(code & 0xFF);
    return true;
}

template <Charset From>
inline ReadChar read(GbkTables* t, std::string_view bytes, std::size_t at) {
    if constexpr (From == Charset::Gbk) return readGbk(*t, bytes, at);
    if constexpr (From == Charset::Utf8) return readUtf8(bytes, at);
    if constexpr (From == Charset::Utf16Le) return readUtf16Le(bytes, at);
    return {};
}

template <Charset To, typename Unit>
inline bool write(GbkTables* t, char32_t c, Unit*& p) {
    if constexpr (std::is_same_v<Unit, char16_t> || To == Charset::Utf16Le) {
        putUtf16(c, p);
        return true;
    } else if constexpr (To == Charset::Gbk) {
        return putGbk(*t, c, p);
    } else {
        putUtf8(c, p);
        return true;
    }
}

template <Charset To, typename Unit>
inline void putAscii(unsigned char b, Unit*& p) {
    if constexpr (sizeof(Unit) == 1 && To == Charset::Utf16Le) {
        putUnit(b, p);
    } else {
        *p++ = static_cast<Unit>(b);
    }
}

// Every source byte gives at most three output bytes (GBK 0x80 is the three-byte euro
// sign in UTF-8; a two-byte UTF-16 unit gives at most three UTF-8 bytes) and at most one
// UTF-16 unit.
template <Charset From, Charset To, typename Text>
std::optional<Text> run(std::string_view bytes, bool lossy) {
    using Unit = typename Text::value_type;
    GbkTables* t = nullptr;  // taken at the first character that is not ASCII
    Text out(bytes.size() * (sizeof(Unit) == 1 ? 3 : 1), Unit{});
    Unit* p = out.data();
    for (std::size_t at = 0; at < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[at]);
        if (From != Charset::Utf16Le && b < 0x80) {  // ASCII is itself in all three
            putAscii<To>(b, p);
            ++at;
            continue;
        }
        if constexpr (From == Charset::Gbk || To == Charset::Gbk) {
            if (!t) t = &gbkTables();
        }
        const ReadChar c = read<From>(t, bytes, at);
        at += c.length;
        if (c.valid && write<To>(t, c.codePoint, p)) continue;
        if (!lossy) return std::nullopt;
        putAscii<To>('?', p);
    }
    out.resize(static_cast<std::size_t>(p - out.data()));
    return out;
}

template <typename Text, Charset To>
std::optional<Text> runFrom(Charset from, std::string_view bytes, bool lossy) {
    switch (from) {
        case Charset::Gbk: return run<Charset::Gbk, To, Text>(bytes, lossy);
        case Charset::Utf8: return run<Charset::Utf8, To, Text>(bytes, lossy);
        case Charset::Utf16Le: return run<Charset::Utf16Le, To, Text>(bytes, lossy);
        case Charset::Other: break;
    }
    return std::nullopt;
}

}  // namespace

Charset charsetOf(const char* name) {
    if (std::strcmp(name, "GBK") == 0) return Charset::Gbk;
    if (std::strcmp(name, "UTF-8") == 0) return Charset::Utf8;
    if (std::strcmp(name, "UTF-16LE") == 0) return Charset::Utf16Le;
    return Charset::Other;
}

bool gbkAvailable() { return gbkTables().ready; }

GbkTablesBuilt gbkTablesBuilt() {
    GbkTablesBuilt built;
    if (!tablesOpened) return built;
    GbkTables& t = gbkTables();
    built.opened = true;
    for (const std::atomic<bool>& row : t.rowBuilt) built.rows += row.load() ? 1 : 0;
    for (const std::atomic<std::uint64_t>& word : t.backAsked) built.written += std::popcount(word.load());
    return built;
}

bool isAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

ReadChar readChar(Charset charset, std::string_view bytes, std::size_t at) {
    switch (charset) {
        case Charset::Gbk: {
            const auto b = static_cast<unsigned char>(bytes[at]);
            return b < 0x80 ? ReadChar{b, 1, true} : readGbk(gbkTables(), bytes, at);
        }
        case Charset::Utf8: return readUtf8(bytes, at);
        case Charset::Utf16Le: return readUtf16Le(bytes, at);
        case Charset::Other: break;
    }
    return {};
}

std::optional<std::string> transcode(std::string_view bytes, Charset from, Charset to, bool lossy) {
    switch (to) {
        case Charset::Gbk: return runFrom<std::string, Charset::Gbk>(from, bytes, lossy);
        case Charset::Utf8: return runFrom<std::string, Charset::Utf8>(from, bytes, lossy);
        case Charset::Utf16Le: return runFrom<std::string, Charset::Utf16Le>(from, bytes, lossy);
        case Charset::Other: break;
    }
    return std::nullopt;
}

std::optional<std::u16string> transcodeToUtf16(std::string_view bytes, Charset from, bool lossy) {
    return runFrom<std::u16string, Charset::Utf16Le>(from, bytes, lossy);
}

void appendUtf8(std::u16string_view text, std::string& out) {
    const std::size_t start = out.size();
    out.resize(start + text.size() * 3);
    char* p = out.data() + start;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            putUtf8(0x10000 + ((char32_t(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00), p);
            ++i;
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            *p++ = '?';
        } else {
            putUtf8(unit, p);
        }
    }
    out.resize(static_cast<std::size_t>(p - out.data()));
}

}  // namespace platform::codecs
