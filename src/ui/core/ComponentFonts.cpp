/*
 * Keeps font settings at two levels: one default font, and a process-wide store keyed by window
 * and class code. Setting a font repairs the record first, then either replaces the default,
 * writes only the store, or writes the store and pushes the font into a registered host's element
 * records, sending each matching element a refresh event. Looking a font up goes from the most
 * specific stored entry to the most general. Both levels are unlocked static objects created on
 * first use.
 */
#include "ui/core/ComponentFonts.h"

#include <cmath>
#include <cstdlib>

#include "platform/gdiplus/text.h"
#include "platform/kernel/codepage.h"
#include "ui/core/Events.h"
#include "ui/core/HostTable.h"

namespace sonivex {

using namespace platform;

namespace {

constexpr const char* kSectionPrefix = "待补字体";
constexpr const char* kKeyPrefix = "组件";

// The seven keys, in the order they are written.
enum FontKey { kFace, kSize, kColour, kStyle, kGlow, kGlowColour, kGlowRadius, kFontKeyCount };
// Indexed by FontKey, as is the value list in storeComponentFont, so all three must keep the same
// order. Class code 3 and kSize give the key "组件3字体大小".
constexpr const char* kKeySuffix[kFontKeyCount] = {"字体名称", "字体大小", "字体颜色", "字体风格",
                                                   "字体发光", "字体发光色", "字体发光半径"};

std::string sectionFor(Hwnd window) { return kSectionPrefix + std::to_string(window.raw()); }
std::string prefixFor(int classCode) { return kKeyPrefix + std::to_string(classCode); }

FontSpec readStoredFont(const std::string& section, const std::string& prefix) {
    const IniDocument& store = fontCache();
    auto get = [&](FontKey key, const char* fallback) {
        return store.getValue(section, prefix + kKeySuffix[key], fallback);
    };
    FontSpec f;
    f.face = get(kFace, "微软雅黑");
    f.size = truncatedNumber(get(kSize, "14"));
    f.colour = truncatedNumber(get(kColour, "0"));
    f.style = truncatedNumber(get(kStyle, "0"));
    f.glow = textToFlag(get(kGlow, "假"));
    f.glowColour = truncatedNumber(get(kGlowColour, ""));
    // Rounds halves away from zero, so "2.5" gives 3; text that is no number gives 0.
    f.glowRadius = static_cast<std::int32_t>(std::round(std::strtod(get(kGlowRadius, "4").c_str(), nullptr)));
    if (f.face.empty()) f.face = "宋体";
    // A missing size key reads as 14 through the fallback above, while a stored "0" ends up as 12
    // here.
    if (f.size < 1) f.size = 12;
    return f;
}

}  // namespace

FontSpec& defaultFont() {
    static FontSpec font;
    return font;
}

void setStartUpDefaultFont() { defaultFont() = makeFontSpec("宋体", 0, 0xFFFFFF, 12, 0, 0, 4); }

IniDocument& fontCache() {
    static IniDocument store;
    return store;
}

void resetComponentFonts() {
    defaultFont() = FontSpec{};
    fontCache().clear();
}

FontSpec makeFontSpec(const std::string& face, std::int32_t colour, std::int32_t glowColour, std::int32_t size,
                      std::int32_t style, std::int32_t glow, std::int32_t glowRadius) {
    return FontSpec{face, size, style, colour, glow, glowColour, glowRadius};
}

int isFontInstalled(const std::string& face, const std::u16string* wideFace) {
    if (!face.empty()) return isFontFamilyInstalled(gbkToUtf16(face)) ? 1 : 0;
    if (wideFace && !wideFace->empty()) return isFontFamilyInstalled(*wideFace) ? 1 : 0;
    return installedFontFamilies().empty() ? 0 : 1;
}

std::string toWideText(const std::string& text) {
    const std::u16string wide = gbkToUtf16(text);
    std::string bytes;
    bytes.reserve((wide.size() + 1) * 2);
    // Low byte first: "宋" is U+5B8B and becomes 8B 5B. "宋体" therefore gives six bytes, the closing
    // zero pair included.
    for (const char16_t c : wide) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    bytes.append(2, '\0');
    return bytes;
}

int textToFlag(const std::string& text) { return text == "真" || text == "1" ? 1 : 0; }

void storeComponentFont(Hwnd window, const FontSpec& font, int classCode) {
    const std::string section = sectionFor(window);
    const std::string prefix = prefixFor(classCode);
    // The glow is stored as a flag, so a glow of 5 is written as "真" and reads back as 1.
    const std::string values[kFontKeyCount] = {font.face,
                                               std::to_string(font.size),
                                               std::to_string(font.colour),
                                               std::to_string(font.style),
                                               font.glow != 0 ? "真" : "假",
                                               std::to_string(font.glowColour),
                                               std::to_string(font.glowRadius)};
    for (int k = 0; k < kFontKeyCount; ++k) fontCache().setValue(section, prefix + kKeySuffix[k], values[k]);
}

int setComponentFont(Hwnd window, int classCode, FontSpec& font) {
    // An empty face passes this test unchanged as long as any font is installed, which is why the
    // default-font branch below checks for one.
    if (isFontInstalled(font.face) == 0) font.face = font.face == "宋体" ? "微软雅黑" : "宋体";
    if (font.size < 1) font.size = 14;
    if (!window && classCode == 0) {
        if (font.face.empty() || font.size <= 0) return 0;
        defaultFont() = font;
        return 1;
    }
    if (!window) {
        // Open windows are not touched; the entry is found later through the last place
        // findStoredFont searches.
        storeComponentFont(Hwnd(), font, classCode);
        return 1;
    }
    HostRecord* host = hostTable().recordOfWindow(window);
    if (!host) return 0;
    // Stored before any event goes out, so element code run by the refresh already finds the new
    // settings.
    storeComponentFont(window, font, classCode);
    if (classCode == 0) host->font = font;
    // Sending may run element code that adds elements: the count is read on every pass.
    for (int i = 1; i <= host->elementCount(); ++i) {
        ElementRecord* element = host->element(i);
        if (element->released == 1 || (classCode != 0 && element->classCode != classCode)) continue;
        element->font = font;
        sendElementEvent(element->index, window, EVT_FONT_REFRESH, 0, 0);
    }
    return 1;
}

std::optional<FontSpec> findStoredFont(Hwnd window, int classCode) {
    if (!fontCache().hasSections()) return std::nullopt;
    // Window 0 with class code 0 is not searched, because setComponentFont puts that case in the
    // default font instead of the store.
    const std::pair<std::string, std::string> places[] = {
        {sectionFor(window), prefixFor(classCode)},
        {sectionFor(window), prefixFor(0)},
        {sectionFor(Hwnd()), prefixFor(classCode)},
    };
    for (const auto& [section, prefix] : places) {
        // The face alone decides whether an entry counts; one stored with an empty face is passed
        // over, whatever its other keys hold.
        if (!fontCache().getValue(section, prefix + kKeySuffix[kFace]).empty()) return readStoredFont(section, prefix);
    }
    return std::nullopt;
}

}  // namespace sonivex
