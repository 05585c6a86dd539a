// Fonts: the shipped fontconfig configuration, font families with installed-font
// semantics, and fonts.
#include "platform/gdiplus/fonts.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <tuple>
#include <unordered_map>

#include "platform/gdiplus/fontink.h"
#include "platform/gdiplus/fontmap.h"
#include "platform/kernel/codepage.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

// Loads assets/fonts/fonts.conf by its absolute path (a relative name would be looked
// for in fontconfig's own folder) and makes it current before any font map exists.
FcConfig* programFontConfig() {
    // Made once, on the first call; other threads arriving meanwhile wait for the initialiser to
    // end. A later change of the assets folder has no effect on it.
    static FcConfig* config = [] {
        const std::string path = (fs::path(assetsDir()) / "fonts" / "fonts.conf").string();
        FcConfig* made = FcConfigCreate();
        if (made && FcConfigParseAndLoad(made, reinterpret_cast<const FcChar8*>(path.c_str()), FcFalse) &&
            FcConfigBuildFonts(made)) {
            FcConfigSetCurrent(made);
            return made;
        }
        // On this path the configuration was not made current, so it can be destroyed before the
        // fallback.
        if (made) FcConfigDestroy(made);
        // Without the shipped file the system configuration still gives fonts.
        FcInit();
        return FcConfigGetCurrent();
    }();
    return config;
}

// Compares without regard to case, so "dejavu sans" finds "DejaVu Sans".
bool sameName(const FcChar8* a, const std::string& b) {
    return FcStrCmpIgnoreCase(a, reinterpret_cast<const FcChar8*>(b.c_str())) == 0;
}

GpStatus genericFamily(const char16_t* name, GpFontFamily** family) {
    return GdipCreateFontFamilyFromName(name, nullptr, family);
}

}  // namespace

std::string assetsDir() {
    // The environment variable wins and is used unchecked; set but empty, it counts as not set.
    if (const char* env = std::getenv("SX_ASSETS"); env && *env) return env;
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        // Two folders above the one holding the executable: /app/build/bin/prog leads to
        // /app/assets. The folder must exist, otherwise the source tree's is returned.
        const fs::path beside = exe.parent_path() / ".." / ".." / "assets";
        if (fs::is_directory(beside, error)) return fs::weakly_canonical(beside, error).string();
    }
    // The source tree's.
    return SX_SOURCE_ASSETS;
}

PangoFontMap* textFontMap() {
    static PangoFontMap* map = [] {
        // The configuration comes first, as loading it makes it current before Pango creates a map
        // that might look fonts up.
        FcConfig* config = programFontConfig();
        PangoFontMap* made = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        // A map of another kind has no fontconfig configuration to set, hence the type test before
        // the cast.
        if (made && PANGO_IS_FC_FONT_MAP(made)) pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(made), config);
        // Cairo may have been built without FreeType fonts, in which case no such map is made and
        // Pango's default serves instead.
        if (!made) return pango_cairo_font_map_get_default();
        // Whatever else draws text with Pango gets the same fonts.
        pango_cairo_font_map_set_default(PANGO_CAIRO_FONT_MAP(made));
        return made;
    }();
    return map;
}

namespace {

// Asks fontconfig for its best match and then checks whether that match really bears the wanted
// name. The check is needed because fontconfig answers an unknown name with the nearest font it
// has, which would make every family seem installed.
std::string lookUpFamily(const std::string& family) {
    FcConfig* config = programFontConfig();
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // Both substitutions must precede FcFontMatch, which expects a completed pattern; the first
    // also applies the configuration's mappings from one family to another.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    // The first family after substitution: the name itself, or the font the program's
    // configuration maps it to.
    FcChar8* wanted = nullptr;
    // Starts as the requested name in case the pattern gives none, and is kept as a string of its
    // own because the pattern owns the text behind wanted.
    std::string first = family;
    if (FcPatternGetString(pattern, FC_FAMILY, 0, &wanted) == FcResultMatch) first = reinterpret_cast<char*>(wanted);
    FcResult result;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    std::string resolved;
    if (match) {
        FcChar8* name = nullptr;
        // A font can carry several family names, such as translated ones, so each is compared with
        // the requested and with the mapped name. If none agrees, resolved stays empty, which
        // means not installed.
        for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
            if (sameName(name, family) || sameName(name, first)) {
                FcChar8* primary = nullptr;
                FcPatternGetString(match, FC_FAMILY, 0, &primary);
                // Whichever name agreed, the font's first one is returned, so different names for
                // one font resolve to the same family. The text is copied before the match is
                // destroyed.
                resolved = reinterpret_cast<char*>(primary ? primary : name);
                break;
            }
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return resolved;
}

}  // namespace

// Painters make their fonts for every paint; the lookup is remembered per name (a few
// hundred names at most: past that the memory starts again).
std::string resolveFontFamily(const std::string& family) {
    if (family.empty()) return {};
    constexpr std::size_t kNamesKept = 256;
    static std::mutex lock;
    static std::unordered_map<std::string, std::string> known;
    // Held during the lookup as well, so that a name is not looked up by two threads at once.
    std::lock_guard<std::mutex> guard(lock);
    auto it = known.find(family);
    if (it == known.end()) {
        // Emptied before the new entry goes in, so the iterator set on the next line stays valid.
        // Names not found are remembered too, as empty strings, and are not searched for again
        // while they are kept.
        if (known.size() >= kNamesKept) known.clear();
        it = known.emplace(family, lookUpFamily(family)).first;
    }
    // Returned by value, since a later call may clear the map.
    return it->second;
}

// Also true for a name the configuration maps to an installed font, although installedFontFamilies
// does not list such a name.
bool isFontFamilyInstalled(std::u16string_view family) {
    return !resolveFontFamily(utf16ToUtf8(family)).empty();
}

std::vector<std::u16string> installedFontFamilies() {
    FcConfig* config = programFontConfig();
    // An empty pattern matches every font, so the list holds all faces of the configuration, each
    // with its family names only.
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = FcFontList(config, pattern, objects);
    // Regular, bold and other faces repeat their family's name; the set keeps one of each and puts
    // them in order.
    std::set<std::u16string> names;
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcChar8* name = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &name) == FcResultMatch)
            names.insert(utf8ToUtf16(reinterpret_cast<char*>(name)));
    }
    if (fonts) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return {names.begin(), names.end()};
}

double fontSizeInPixels(const GpFont& font) { return font.size * unitToPixels(font.unit); }

// The caller frees the description. It names the resolved family, the font that really draws, and
// not the name the program asked for.
PangoFontDescription* describeFont(const GpFont& font) {
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, font.family.resolved.c_str());
    // An absolute size is in device units and is not scaled by the resolution as points would be.
    // Pango counts 1024 to the pixel, so 12.5 pixels are passed as 12800.
    pango_font_description_set_absolute_size(description, fontSizeInPixels(font) * PANGO_SCALE);
    pango_font_description_set_weight(description,
                                      (font.style & FontStyleBold) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(description,
                                     (font.style & FontStyleItalic) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return description;
}

// ---- font families --------------------------------------------------------------------

GpStatus GdipCreateFontFamilyFromName(const WCHAR* name, GpFontCollection*, GpFontFamily** family) {
    // The collection is ignored. The family keeps two names: the one asked for, which
    // GdipGetFamilyName reports, and the installed one, which draws. If nothing is installed, the
    // caller's pointer is left as it was.
    if (!name || !family) return GpStatus::InvalidParameter;
    const std::u16string wanted(name);
    const std::string resolved = resolveFontFamily(utf16ToUtf8(wanted));
    if (resolved.empty()) return GpStatus::FontFamilyNotFound;
    *family = new GpFontFamily{wanted, resolved};
    return GpStatus::Ok;
}

GpStatus GdipCloneFontFamily(GpFontFamily* family, GpFontFamily** clone) {
    if (!family || !clone) return GpStatus::InvalidParameter;
    *clone = new GpFontFamily(*family);
    return GpStatus::Ok;
}

GpStatus GdipDeleteFontFamily(GpFontFamily* family) {
    if (!family) return GpStatus::InvalidParameter;
    delete family;
    return GpStatus::Ok;
}

GpStatus GdipGetFamilyName(const GpFontFamily* family, WCHAR name[32], std::uint16_t) {
    if (!family || !name) return GpStatus::InvalidParameter;
    // The buffer holds 32 units, one of them for the closing zero, so a name of 40 is cut to its
    // first 31. The language is ignored.
    const std::size_t n = std::min<std::size_t>(family->name.size(), 31);
    std::copy_n(family->name.begin(), n, name);
    name[n] = 0;
    return GpStatus::Ok;
}

// The generic families are fixed names that go through the usual lookup, so these calls can fail
// with FontFamilyNotFound too.
GpStatus GdipGetGenericFontFamilySansSerif(GpFontFamily** family) { return genericFamily(u"DejaVu Sans", family); }
GpStatus GdipGetGenericFontFamilySerif(GpFontFamily** family) { return genericFamily(u"DejaVu Serif", family); }
GpStatus GdipGetGenericFontFamilyMonospace(GpFontFamily** family) {
    return genericFamily(u"DejaVu Sans Mono", family);
}

GpStatus GdipIsStyleAvailable(const GpFontFamily* family, int, BOOL* available) {
    if (!family || !available) return GpStatus::InvalidParameter;
    *available = 1;  // fontconfig synthesises bold and italic faces
    return GpStatus::Ok;
}

namespace {

// Font metrics come from a context with no options of its own, kept per thread (Pango
// objects are not shared between threads).
PangoContext* metricsContext() {
    // Owns the context's one reference and drops it when the thread ends. Callers borrow the
    // pointer and must not release it.
    struct Kept {
        PangoContext* context = pango_font_map_create_context(textFontMap());
        ~Kept() { g_object_unref(context); }
    };
    thread_local Kept kept;
    return kept.context;
}

// Design metrics in units of an em of 2048, as TrueType fonts usually have them.
constexpr int kEm = 2048;

// Measures a font of 2048 pixels, so that one pixel equals one design unit and the results need no
// scaling. The argument which picks the value: 0 em height, 1 ascent, 2 descent, 3 line spacing.
GpStatus designMetric(const GpFontFamily* family, int style, std::uint16_t* out, int which) {
    if (!family || !out) return GpStatus::InvalidParameter;
    GpFont font{*family, float(kEm), style, GpUnit::Pixel};
    PangoFontDescription* description = describeFont(font);
    PangoFontMetrics* metrics = pango_context_get_metrics(metricsContext(), description, nullptr);
    // Pango's units are divided away for ascent and descent separately, and the spacing is the sum
    // of the two whole numbers: 1900 and 500 give 2400.
    const int ascent = pango_font_metrics_get_ascent(metrics) / PANGO_SCALE;
    const int descent = pango_font_metrics_get_descent(metrics) / PANGO_SCALE;
    const int values[4] = {kEm, ascent, descent, ascent + descent};
    *out = std::uint16_t(std::clamp(values[which], 0, 65535));
    pango_font_metrics_unref(metrics);
    pango_font_description_free(description);
    return GpStatus::Ok;
}

}  // namespace

// The answer is 2048 for every family, whatever em its file uses; the other three values are
// relative to it, so a size in pixels is value times font size divided by this.
GpStatus GdipGetEmHeight(const GpFontFamily* family, int style, std::uint16_t* emHeight) {
    return designMetric(family, style, emHeight, 0);
}
GpStatus GdipGetCellAscent(const GpFontFamily* family, int style, std::uint16_t* ascent) {
    return designMetric(family, style, ascent, 1);
}
GpStatus GdipGetCellDescent(const GpFontFamily* family, int style, std::uint16_t* descent) {
    return designMetric(family, style, descent, 2);
}
GpStatus GdipGetLineSpacing(const GpFontFamily* family, int style, std::uint16_t* spacing) {
    return designMetric(family, style, spacing, 3);
}

// ---- fonts --------------------------------------------------------------------------------

GpStatus GdipCreateFont(const GpFontFamily* family, REAL emSize, int style, GpUnit unit, GpFont** font) {
    // Written as a negated comparison so that a NaN size is refused along with zero and negative
    // ones. Of the style, the four lowest bits are kept.
    if (!family || !font || !(emSize > 0) || unit == GpUnit::Display || int(unit) < 0 ||
        int(unit) > int(GpUnit::Millimeter))
        return GpStatus::InvalidParameter;
    // Far larger than any screen: refused rather than handed to the rasteriser.
    if (emSize * unitToPixels(unit) > 16384) return GpStatus::InvalidParameter;
    *font = new GpFont{*family, emSize, style & 0xF, unit};
    return GpStatus::Ok;
}

GpStatus GdipCloneFont(GpFont* font, GpFont** clone) {
    if (!font || !clone) return GpStatus::InvalidParameter;
    *clone = new GpFont(*font);
    return GpStatus::Ok;
}

GpStatus GdipDeleteFont(GpFont* font) {
    if (!font) return GpStatus::InvalidParameter;
    delete font;
    return GpStatus::Ok;
}

// Gives out a new family that belongs to the caller, who deletes it apart from the font.
GpStatus GdipGetFamily(GpFont* font, GpFontFamily** family) {
    if (!font || !family) return GpStatus::InvalidParameter;
    *family = new GpFontFamily(font->family);
    return GpStatus::Ok;
}

// The size in the font's own unit, as passed at creation; it means something only together with
// GdipGetFontUnit.
GpStatus GdipGetFontSize(GpFont* font, REAL* size) {
    if (!font || !size) return GpStatus::InvalidParameter;
    *size = font->size;
    return GpStatus::Ok;
}

GpStatus GdipGetFontStyle(GpFont* font, int* style) {
    if (!font || !style) return GpStatus::InvalidParameter;
    *style = font->style;
    return GpStatus::Ok;
}

GpStatus GdipGetFontUnit(GpFont* font, GpUnit* unit) {
    if (!font || !unit) return GpStatus::InvalidParameter;
    *unit = font->unit;
    return GpStatus::Ok;
}

// The line spacing, in the graphics' world units (pixels here).
GpStatus GdipGetFontHeight(const GpFont* font, const GpGraphics*, REAL* height) {
    // The graphics may be null, as it is not looked at.
    if (!font || !height) return GpStatus::InvalidParameter;
    PangoFontDescription* description = describeFont(*font);
    PangoFontMetrics* metrics = pango_context_get_metrics(metricsContext(), description, nullptr);
    *height = float(pango_font_metrics_get_height(metrics)) / PANGO_SCALE;
    // Pango reports a height of 0 when the font states none; ascent plus descent then stands in.
    if (*height <= 0)
        *height = float(pango_font_metrics_get_ascent(metrics) + pango_font_metrics_get_descent(metrics)) /
                  PANGO_SCALE;
    pango_font_metrics_unref(metrics);
    pango_font_description_free(description);
    return GpStatus::Ok;
}

namespace {

// Takes the box that encloses all glyphs from the font file, scales it to pixels and widens it for
// everything drawing may add. The result errs on the large side, because ink outside it would
// survive a partial repaint.
RectF measureInkBounds(const GpFont& font) {
    PangoFontDescription* description = describeFont(font);
    PangoFont* loaded = pango_context_load_font(metricsContext(), description);
    pango_font_description_free(description);
    if (!loaded) return {};
    // The face's head table holds the box of all its glyphs, in design units from the origin.
    hb_blob_t* head = hb_face_reference_table(hb_font_get_face(pango_font_get_hb_font(loaded)),
                                              HB_TAG('h', 'e', 'a', 'd'));
    // The blob holds its own reference to the table, so the font can go now.
    g_object_unref(loaded);
    unsigned length = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(hb_blob_get_data(head, &length));
    // Font tables store their numbers with the high byte first, and the box is signed: the bytes
    // FF 38 give -200.
    auto word = [bytes](unsigned at) { return static_cast<std::int16_t>((bytes[at] << 8) | bytes[at + 1]); };
    // The last value read below ends at byte 44, so a shorter table counts as having no box. The
    // em size is unsigned, hence the cast. Zero leaves through the branch below, before it could
    // be divided by.
    const int unitsPerEm = length >= 44 ? static_cast<std::uint16_t>(word(18)) : 0;
    if (unitsPerEm <= 0) {
        hb_blob_destroy(head);
        return {};
    }
    const double scale = fontSizeInPixels(font) / unitsPerEm;
    // The table's y grows up and the result's grows down, so both vertical edges change sign. At
    // 16 pixels and 2048 units per em, a highest point of 1900 becomes a top of about -14.8.
    double left = word(36) * scale, bottom = -word(38) * scale, right = word(40) * scale, top = -word(42) * scale;
    hb_blob_destroy(head);
    if (font.style & FontStyleItalic) {
        // A slant of a fifth of the height, as an upright face is drawn italic.
        right += std::max(-top, 0.0) * 0.25;
        left -= std::max(bottom, 0.0) * 0.25;
    }
    const double em = fontSizeInPixels(font);
    // Emboldening spreads the outline by a fraction of the em; smoothing and grid fitting, and
    // the origin rounded to a whole pixel, by up to two pixels more.
    const double spread = ((font.style & FontStyleBold) ? em / 16 : 0.0) + 2;
    // Rounded outwards, away from the glyph, so no partly inked pixel is lost: a left edge of -1.3
    // becomes -3.3 and then -4. The size is taken from the rounded edges.
    left = std::floor(left - spread), top = std::floor(top - spread);
    right = std::ceil(right + spread), bottom = std::ceil(bottom + spread);
    return {float(left), float(top), float(right - left), float(bottom - top)};
}

}  // namespace

RectF fontInkBounds(const GpFont& font) {
    // Asked at every keystroke of a text box, for a few fonts: each is measured once.
    thread_local std::map<std::tuple<std::string, double, int>, RectF> measured;
    // Keyed by the installed family and the size in pixels, so fonts created in different units
    // share an entry when they come out alike. The style belongs to the key because slant and
    // weight widen the box.
    const auto key = std::make_tuple(font.family.resolved, fontSizeInPixels(font), font.style);
    const auto found = measured.find(key);
    if (found != measured.end()) return found->second;
    // An empty box is remembered as well, so a face without one is not loaded again. The map is
    // the thread's own and needs no lock.
    return measured.emplace(key, measureInkBounds(font)).first->second;
}

}  // namespace platform
