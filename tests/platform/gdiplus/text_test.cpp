// Fonts through the shipped configuration, and drawing and measuring text.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "graphics_fixture.h"
#include "platform/gdiplus/text.h"

namespace platform {
namespace {

using namespace testing_graphics;

// A program with no assets folder two levels above it and no SX_ASSETS still finds the
// source tree's after its current directory changed, as the program's start-up changes it.
// The test runs a second name of this test program from such a place.
TEST(Assets, FoundFromAProgramWithoutAssetsBesideItInAnyDirectory) {
    namespace fs = std::filesystem;
    // The variable tells the two runs of this one test body apart. The child started below carries
    // it and must return inside this branch; without that it would go on to start a child of its
    // own, and so on without end.
    if (std::getenv("SX_ASSETS_PROBE") != nullptr) {
        // From the root directory a relative path that was good at the start no longer resolves,
        // so the lookup must give one that holds from anywhere.
        ASSERT_EQ(::chdir("/"), 0);
        EXPECT_TRUE(fs::exists(fs::path(assetsDir()) / "fonts" / "fonts.conf")) << assetsDir();
        return;
    }
    // mkdtemp wants the six X at the end and writes the chosen name over them in place, so the
    // path is kept in a string that can be written to.
    std::string root = (fs::temp_directory_path() / "sxassets.XXXXXX").string();
    ASSERT_NE(::mkdtemp(root.data()), nullptr);
    // The two nested directories are new and hold only the program, so no folder between it and
    // the temporary root can supply the assets.
    const fs::path place = fs::path(root) / "a" / "b";
    fs::create_directories(place);
    const fs::path program = place / "probe";
    std::error_code error;
    // A hard link gives the program a second path that /proc/self/exe in the child reports; a
    // symbolic link would be resolved back to the first one. Linking fails when the temporary
    // directory is on another file system, and then the file is copied. The copy sets the same
    // error variable again, so the assertion after it judges the last attempt made.
    fs::create_hard_link(fs::read_symlink("/proc/self/exe"), program, error);
    if (error) fs::copy_file(fs::read_symlink("/proc/self/exe"), program, error);
    ASSERT_FALSE(error) << error.message();
    // The child gets this process's environment with two changes: the probe variable is added, and
    // SX_ASSETS is left out.
    std::vector<std::string> env = {"SX_ASSETS_PROBE=1"};
    for (char** e = environ; *e != nullptr; ++e) {
        // With SX_ASSETS passed on, the child could be told the folder instead of finding it. The
        // equals sign is part of the prefix, so that a longer name such as SX_ASSETS_PROBE does
        // not match.
        if (std::string_view(*e).rfind("SX_ASSETS=", 0) != 0) env.emplace_back(*e);
    }
    std::vector<char*> envp;
    // The array points into the strings of env, so env must not grow or change from here until the
    // child is spawned. posix_spawn finds the end of the array by the null pointer.
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // The filter keeps the child to this suite; the rest of the test program would otherwise run
    // again inside it.
    std::string path = program.string(), filter = "--gtest_filter=Assets.*";
    char* argv[] = {path.data(), filter.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, path.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    int status = 0;
    // The child runs from the temporary directory, so it is waited for before the directory is
    // removed.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Passing the error variable keeps a failed removal from throwing; it does not fail the test.
    fs::remove_all(root, error);
    // A Google Test program exits with 0 only when its tests passed, so a failed expectation in
    // the child arrives here as another exit code. A child ended by a signal fails the first half
    // of the condition.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

TEST(Fonts, WindowsFamiliesAreInstalledThroughTheShippedConfiguration) {
    // A name must be known to the query, accepted when a family is created, and come back
    // unchanged: the family reports the Windows name asked for, not that of a font standing in for
    // it.
    for (const char16_t* name : {u"宋体", u"新宋体", u"仿宋", u"微软雅黑"}) {
        EXPECT_TRUE(isFontFamilyInstalled(name));
        FontFamilyPtr family;
        EXPECT_EQ(GdipCreateFontFamilyFromName(name, nullptr, family.out()), GpStatus::Ok);
        // The buffer is zeroed first, so the string built from it below ends even if nothing is
        // written. GDI+ callers provide 32 characters for a family name, the terminator included.
        WCHAR back[32] = {};
        GdipGetFamilyName(family.get(), back, 0);
        EXPECT_EQ(std::u16string(back), std::u16string(name));
    }
    EXPECT_FALSE(isFontFamilyInstalled(u"No Such Family 7Q"));
    EXPECT_FALSE(isFontFamilyInstalled(u""));
    FontFamilyPtr missing;
    EXPECT_EQ(GdipCreateFontFamilyFromName(u"No Such Family 7Q", nullptr, missing.out()),
              GpStatus::FontFamilyNotFound);
    EXPECT_EQ(missing.get(), nullptr);

    const auto families = installedFontFamilies();
    EXPECT_FALSE(families.empty());
    EXPECT_NE(std::find(families.begin(), families.end(), u"WenQuanYi Micro Hei"), families.end());
}

TEST(Fonts, FontsRefuseBadSizesAndUnits) {
    FontFamilyPtr family;
    ASSERT_EQ(GdipCreateFontFamilyFromName(u"宋体", nullptr, family.out()), GpStatus::Ok);
    FontPtr font;
    // Zero, a negative size and a null family are each refused by themselves, with the other
    // arguments valid.
    EXPECT_EQ(GdipCreateFont(family.get(), 0, 0, GpUnit::World, font.out()), GpStatus::InvalidParameter);
    EXPECT_EQ(GdipCreateFont(family.get(), -3, 0, GpUnit::World, font.out()), GpStatus::InvalidParameter);
    EXPECT_EQ(GdipCreateFont(nullptr, 12, 0, GpUnit::World, font.out()), GpStatus::InvalidParameter);
    ASSERT_EQ(GdipCreateFont(family.get(), 12, FontStyleBold | FontStyleUnderline, GpUnit::Point, font.out()),
              GpStatus::Ok);
    int style = 0;
    GdipGetFontStyle(font.get(), &style);
    EXPECT_EQ(style, FontStyleBold | FontStyleUnderline);
    float height = 0;
    // At 96 dots per inch 12 points are 12 * 96 / 72 = 16 pixels. The limits leave room for the
    // font's own line spacing around that em.
    GdipGetFontHeight(font.get(), nullptr, &height);
    EXPECT_GT(height, 14);  // 12 points are 16 pixels
    EXPECT_LT(height, 26);
}

// Every test starts with an empty 120 by 40 image and a black brush, but with no font: makeFont
// must run before anything is measured or drawn with one.
class TextDrawing : public DrawingTest {
protected:
    void SetUp() override {
        reset(120, 40);
        ASSERT_EQ(GdipCreateSolidFill(kBlack, black.out()), GpStatus::Ok);
    }
    // A failed assertion in here leaves only this helper, so the test goes on with no font and
    // fails again at its next step. Tests that make a second font reset the first one before
    // calling. The family is local, so the font has to stay usable after it is gone.
    void makeFont(const char16_t* name, float size, int style = 0, GpUnit unit = GpUnit::World) {
        FontFamilyPtr family;
        ASSERT_EQ(GdipCreateFontFamilyFromName(name, nullptr, family.out()), GpStatus::Ok);
        ASSERT_EQ(GdipCreateFont(family.get(), size, style, unit, font.out()), GpStatus::Ok);
    }
    // The length -1 means that the text ends at its terminator. A layout of zero width and height
    // sets no bounds, as in GDI+, which the tests use to get a text's natural size.
    RectF measure(const char16_t* text, RectF layout, const GpStringFormat* format = nullptr, int* lines = nullptr) {
        RectF bounds;
        EXPECT_EQ(GdipMeasureString(graphics, text, -1, font.get(), &layout, format, &bounds, nullptr, lines),
                  GpStatus::Ok);
        return bounds;
    }
    BrushPtr black;
    FontPtr font;
};

TEST_F(TextDrawing, ChineseTextInksAndMeasuresSanely) {
    struct Row {
        const char* name;
        const char16_t* family;
        int style;
    } rows[] = {{"song", u"宋体", 0}, {"yahei", u"微软雅黑", 0}, {"yahei bold", u"微软雅黑", FontStyleBold}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The ink of the last row is cleared first, since the counts and the ink box below look at
        // the whole image.
        reset(120, 40);
        font.reset();
        makeFont(row.family, 12, row.style);
        const RectF layout{4, 4, 110, 30};
        const RectF bounds = measure(u"默认音效", layout);
        // Four ideographs of a 12-pixel font, and GDI+'s padding of a sixth of the em each side.
        EXPECT_GE(bounds.w, 4 * 12 - 2);
        // Four characters of 12 pixels are 48, and the padding of 2 on each side makes 52. The
        // limits, 46 and 60, leave room for the differing advances of the three faces.
        EXPECT_LE(bounds.w, 4 * 12 + 4 + 8);
        EXPECT_GE(bounds.h, 12);
        EXPECT_LE(bounds.h, 24);
        EXPECT_EQ(bounds.x, 4);
        EXPECT_EQ(bounds.y, 4);

        ASSERT_EQ(GdipDrawString(graphics, u"默认音效", -1, font.get(), &layout, nullptr, black.get()),
                  GpStatus::Ok);
        EXPECT_GT(inkedPixels(), 80);
        const Rect ink = inkBox();
        EXPECT_GE(ink.left, 4);
        // The 1 makes up for the fraction that int() cuts off: with a width of 52.7 the box ends
        // at 56.7, and the ink may reach into the pixel that ends at 57.
        EXPECT_LE(ink.right, int(4 + bounds.w) + 1);
        EXPECT_GE(ink.top, 4);
        EXPECT_LE(ink.bottom, int(4 + bounds.h) + 1);
        // Three characters of 12 pixels would span 36 at most.
        EXPECT_GT(ink.width(), 40);  // all four characters are there
    }
}

TEST_F(TextDrawing, AlignmentPlacesTheTextInTheLayoutRectangle) {
    makeFont(u"宋体", 12);
    FormatPtr format;
    GdipCreateStringFormat(0, 0, format.out());
    const RectF layout{0, 0, 120, 40};
    struct Row {
        // Two characters and the padding are about 2 * 12 + 4 = 28 pixels wide, so their centre
        // lies about 14 from the edge they are aligned to: near 14 for the first row, 60 for the
        // second and 120 - 14 = 106 for the third. The ranges are wide enough for glyphs that do
        // not fill their cells.
        const char* name;
        StringAlignment align, lineAlign;
        float minX, maxX, minY, maxY;  // where the ink's centre may be
    } rows[] = {
        {"near", StringAlignment::Near, StringAlignment::Near, 8, 30, 2, 14},
        {"centre", StringAlignment::Center, StringAlignment::Center, 55, 65, 15, 25},
        {"far", StringAlignment::Far, StringAlignment::Far, 90, 112, 26, 38},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        reset(120, 40);
        GdipSetStringFormatAlign(format.get(), row.align);
        GdipSetStringFormatLineAlign(format.get(), row.lineAlign);
        GdipDrawString(graphics, u"音效", -1, font.get(), &layout, format.get(), black.get());
        const Rect ink = inkBox();
        // The measured box is where the text was drawn.
        const RectF measured = measure(u"音效", layout, format.get());
        EXPECT_LE(measured.x, ink.left);
        // An antialiased edge may touch one pixel past the measured box, here and at the bottom.
        EXPECT_GE(measured.x + measured.w, ink.right - 1);
        EXPECT_LE(measured.y, ink.top);
        EXPECT_GE(measured.y + measured.h, ink.bottom - 1);
        const float cx = (ink.left + ink.right) / 2.0f, cy = (ink.top + ink.bottom) / 2.0f;
        EXPECT_GE(cx, row.minX);
        EXPECT_LE(cx, row.maxX);
        EXPECT_GE(cy, row.minY);
        EXPECT_LE(cy, row.maxY);
    }
}

TEST_F(TextDrawing, WrappingTrimmingAndClipping) {
    makeFont(u"宋体", 12);
    const char16_t* longText = u"默认音效默认音效默认音效默认音效";
    int lines = 0;
    const RectF narrow{0, 0, 60, 100};
    const RectF wrapped = measure(longText, narrow, nullptr, &lines);
    // The text has 16 characters. Of the 60 pixels the padding leaves 56, enough for four
    // characters of 12, so about four lines are expected; three is the least accepted.
    EXPECT_GE(lines, 3);
    EXPECT_LE(wrapped.w, 60);
    EXPECT_GT(wrapped.h, 30);

    FormatPtr noWrap;
    GdipCreateStringFormat(StringFormatFlagsNoWrap, 0, noWrap.out());
    // The same rectangle without wrapping: the width may cut the line but must not break it.
    measure(longText, narrow, noWrap.get(), &lines);
    EXPECT_EQ(lines, 1);

    // Drawn text stays inside its rectangle.
    const RectF box{10, 10, 40, 14};
    // Unwrapped, the text would be about 192 pixels long, so it must be cut at 10 + 40 = 50. The
    // box has whole-number edges, so no partly covered pixel lies beyond them and the limits below
    // need no allowance.
    GdipDrawString(graphics, longText, -1, font.get(), &box, noWrap.get(), black.get());
    const Rect ink = inkBox();
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 50);
    EXPECT_LE(ink.bottom, 24);

    // An ellipsis cut keeps the text inside too, and the measured box within the width.
    GdipSetStringFormatTrimming(noWrap.get(), StringTrimming::EllipsisCharacter);
    EXPECT_LE(measure(longText, box, noWrap.get()).w, 40);
}

TEST_F(TextDrawing, HotkeyPrefixIsHiddenShownOrKept) {
    makeFont(u"宋体", 12);
    const RectF layout{0, 0, 0, 0};
    FormatPtr format;
    GdipCreateStringFormat(0, 0, format.out());
    const float plain = measure(u"Save", layout, format.get()).w;
    // No prefix mode is set yet, so the ampersand is an ordinary character and adds its own width.
    const float literal = measure(u"&Save", layout, format.get()).w;
    GdipSetStringFormatHotkeyPrefix(format.get(), HotkeyPrefix::Hide);
    EXPECT_FLOAT_EQ(measure(u"&Save", layout, format.get()).w, plain);
    EXPECT_GT(literal, plain);
    GdipSetStringFormatHotkeyPrefix(format.get(), HotkeyPrefix::Show);
    // The underline that Show puts below the letter must not change the width.
    EXPECT_FLOAT_EQ(measure(u"&Save", layout, format.get()).w, plain);
    EXPECT_GT(measure(u"&&Save", layout, format.get()).w, plain);  // "&&" shows one "&"
}

// Underlines (the font's style, or the hot-key letter) are drawn under the glyphs even
// though shapes are not smoothed by default, and under aliased glyphs too.
TEST_F(TextDrawing, UnderlinesInkBelowTheGlyphs) {
    struct Row {
        const char* name;
        int style;
        HotkeyPrefix prefix;
        const char16_t* text;
        bool underlined;
    } rows[] = {
        {"regular", FontStyleRegular, HotkeyPrefix::None, u"Save", false},
        {"underline style", FontStyleUnderline, HotkeyPrefix::None, u"Save", true},
        {"prefix shown", FontStyleRegular, HotkeyPrefix::Show, u"&Save", true},
        {"prefix hidden", FontStyleRegular, HotkeyPrefix::Hide, u"&Save", false},
    };
    // The rectangle is far larger than the text, so an underline is not clipped away.
    const RectF layout{0, 0, 120, 40};
    for (TextRenderingHint hint : {TextRenderingHint::AntiAliasGridFit, TextRenderingHint::SingleBitPerPixelGridFit}) {
        SCOPED_TRACE(int(hint));
        int plainBottom = 0;
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            reset(120, 40);
            GdipSetTextRenderingHint(graphics, hint);
            font.reset();
            makeFont(u"宋体", 12, row.style);
            FormatPtr format;
            GdipCreateStringFormat(0, 0, format.out());
            GdipSetStringFormatHotkeyPrefix(format.get(), row.prefix);
            ASSERT_EQ(GdipDrawString(graphics, row.text, -1, font.get(), &layout, format.get(), black.get()),
                      GpStatus::Ok);
            const int bottom = inkBox().bottom;
            // The regular row must stay first in the table, as it sets the bottom that the later
            // rows are compared with. Drawn text ends below row 0, so 0 can stand for not yet set;
            // the value starts again for each hint because the glyphs may differ.
            if (!plainBottom) plainBottom = bottom;
            // None of the letters in "Save" reaches below the baseline, so a line drawn under them
            // lowers the ink's bottom.
            if (row.underlined) EXPECT_GT(bottom, plainBottom);
            else EXPECT_EQ(bottom, plainBottom);
        }
    }
}

// With the line limit only lines that fit whole are laid out: the measured box (which
// callers keep for hit tests) and the ink end at the last whole line. The first line
// always stays.
TEST_F(TextDrawing, LineLimitKeepsOnlyWholeLines) {
    makeFont(u"宋体", 12);
    const char16_t* longText = u"默认音效默认音效默认音效默认音效默认音效";
    FormatPtr limited, open;
    GdipCreateStringFormat(StringFormatFlagsLineLimit, 0, limited.out());
    GdipCreateStringFormat(0, 0, open.out());
    int lines = 0;
    // A zero layout has no bounds, so this is the full height of one line. The boxes below are
    // given in multiples of it and do not depend on the font's line spacing.
    const float lineHeight = measure(u"默认", {0, 0, 0, 0}, limited.get()).h;
    struct Row {
        const char* name;
        float boxLines;  // layout height in lines
        int wholeLines;
    } rows[] = {{"under one line", 0.7f, 1}, {"one and a half", 1.5f, 1}, {"two and a half", 2.5f, 2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // At 60 pixels four characters fit a line, so the 20 of the text need about five lines,
        // more than any of these boxes holds.
        const RectF box{0, 0, 60, row.boxLines * lineHeight};
        const RectF bounds = measure(longText, box, limited.get(), &lines);
        EXPECT_EQ(lines, row.wholeLines);
        // The height is that of the whole lines, but never more than the box: with 0.7 of a line
        // the one line kept is measured as 0.7, while 1.5 gives 1 and 2.5 gives 2.
        EXPECT_NEAR(bounds.h, std::min(box.h, row.wholeLines * lineHeight), 0.01);
        EXPECT_NEAR(measure(longText, box, open.get()).h, box.h, 0.01);  // a cut line shows
    }
    // The image is made taller so that its own edge does not hide a third line that should not be
    // there.
    reset(120, 60);
    const RectF box{0, 0, 60, 2.5f * lineHeight};
    GdipDrawString(graphics, longText, -1, font.get(), &box, limited.get(), black.get());
    // Half of a third line would fit the box, and its ink would lie below this limit.
    EXPECT_LE(inkBox().bottom, int(std::ceil(2 * lineHeight)));
}

TEST_F(TextDrawing, TrailingSpacesCountOnlyWhenAskedFor) {
    makeFont(u"宋体", 12);
    const RectF layout{0, 0, 0, 0};
    FormatPtr format;
    GdipCreateStringFormat(0, 0, format.out());
    const float plain = measure(u"Save", layout, format.get()).w;
    EXPECT_FLOAT_EQ(measure(u"Save   ", layout, format.get()).w, plain);
    GdipSetStringFormatFlags(format.get(), StringFormatFlagsMeasureTrailingSpaces);
    // Three spaces must add more than 6 pixels, over 2 for each, which rounding alone could not
    // do.
    EXPECT_GT(measure(u"Save   ", layout, format.get()).w, plain + 6);
    // The typographic format has no padding around the text.
    FormatPtr typographic;
    GdipStringFormatGetGenericTypographic(typographic.out());
    // The padding is a sixth of the 12-pixel em on each side, 2 + 2 = 4.
    EXPECT_NEAR(measure(u"Save", layout, typographic.get()).w, plain - 4, 0.01);
}

TEST_F(TextDrawing, CharacterRangesGiveOneRegionEach) {
    makeFont(u"宋体", 12);
    FormatPtr format;
    GdipCreateStringFormat(0, 0, format.out());
    // A range is a first index and a length: the first character, then the three after it.
    const CharacterRange ranges[2] = {{0, 1}, {1, 3}};
    GdipSetStringFormatMeasurableCharacterRanges(format.get(), 2, ranges);
    RegionPtr first, second;
    GdipCreateRegion(first.out());
    GdipCreateRegion(second.out());
    // The caller creates the regions; the call fills them in the order of the ranges.
    GpRegion* regions[2] = {first.get(), second.get()};
    const RectF layout{10, 5, 100, 30};
    ASSERT_EQ(GdipMeasureCharacterRanges(graphics, u"默认音效", -1, font.get(), &layout, format.get(), 2, regions),
              GpStatus::Ok);
    RectF a, b;
    GdipGetRegionBounds(first.get(), graphics, &a);
    GdipGetRegionBounds(second.get(), graphics, &b);
    // One character of 12 pixels, then three that make 36.
    EXPECT_NEAR(a.w, 12, 2);
    EXPECT_NEAR(b.w, 36, 3);
    EXPECT_GE(a.x, 10);
    // The second range starts where the first ends, so neighbouring boxes meet without a gap or an
    // overlap beyond rounding.
    EXPECT_NEAR(b.x, a.x + a.w, 1.5);
    // The format still holds two ranges, so room for none is refused.
    EXPECT_EQ(GdipMeasureCharacterRanges(graphics, u"默认", -1, font.get(), &layout, format.get(), 0, regions),
              GpStatus::InvalidParameter);
}

TEST_F(TextDrawing, DriverStringPutsEachCharacterAtItsBaselinePoint) {
    makeFont(u"宋体", 12);
    // With the lookup option these values are characters, not glyph indices of the font.
    const std::uint16_t text[2] = {u'默', u'认'};
    const PointF positions[2] = {{2, 20}, {80, 20}};
    ASSERT_EQ(GdipDrawDriverString(graphics, text, 2, font.get(), black.get(), positions,
                                   DriverStringOptionsCmapLookup, nullptr),
              GpStatus::Ok);
    const Rect ink = inkBox();
    EXPECT_LT(ink.left, 6);
    EXPECT_GT(ink.right, 85);
    // The points lie on the baseline, at y 20, so only the small part of a glyph below it may come
    // lower, up to 4 pixels.
    EXPECT_LE(ink.bottom, 24);  // above (or just below) the baseline
    // The first character covers about x 2 to 14 and the second starts at 80. Ink between 20 and
    // 75 would mean that a glyph was placed by its advance or some other rule and not by its
    // point.
    int middle = 0;
    for (int x = 20; x < 75; ++x)
        for (int y = 0; y < 40; ++y) middle += alpha(x, y) != 0;
    EXPECT_EQ(middle, 0);
}

// A whole line in one call draws the same pixels as its characters drawn one call each,
// at the same points: one shaping of the line does not move a glyph. Latin letters,
// Chinese, a space and a full-width form, on a half-width grid and off it.
TEST_F(TextDrawing, ADriverStringInOneCallDrawsAsItsCharactersOneByOne) {
    reset(240, 40);
    const std::u16string line = u"Chinese 中文 text，ok";
    makeFont(u"宋体", 12);
    // A step of 6 is half the 12-pixel em, so each point falls on a whole pixel; 7.5 puts every
    // other step on a half one.
    for (const float step : {6.0f, 7.5f}) {
        std::vector<PointF> points;
        float x = 2;
        for (char16_t c : line) {
            points.push_back({x, 24});
            // Characters from 0x100 up, the Chinese ones and the full-width comma, take two steps.
            // The line is 21 steps long and ends at 2 + 21 * 7.5 = 159.5 at the most, inside the
            // image.
            x += c >= 0x100 ? 2 * step : step;
        }
        ASSERT_EQ(GdipDrawDriverString(graphics, reinterpret_cast<const std::uint16_t*>(line.data()),
                                       int(line.size()), font.get(), black.get(), points.data(),
                                       DriverStringOptionsCmapLookup, nullptr),
                  GpStatus::Ok);
        // This is a copy, since the image is cleared next and drawn again one character at a time.
        const std::vector<std::uint32_t> together = target.pixels.pixels;
        reset(240, 40);
        for (std::size_t i = 0; i < line.size(); ++i)
            GdipDrawDriverString(graphics, reinterpret_cast<const std::uint16_t*>(&line[i]), 1, font.get(),
                                 black.get(), &points[i], DriverStringOptionsCmapLookup, nullptr);
        // Two empty images would be equal as well, so there must be ink.
        EXPECT_GT(inkedPixels(), 100) << step;
        EXPECT_EQ(target.pixels.pixels, together) << step;
        reset(240, 40);
    }
}

// A driver string in an underlined or struck-out face draws its letters and their line
// (it drew nothing at all): more ink than the plain face, and one row far denser than any
// of the plain face's, the line under or through each letter.
TEST_F(TextDrawing, ADriverStringInAnUnderlinedOrStruckOutFaceDrawsItsLettersAndTheLine) {
    const std::u16string text = u"abc mn";
    std::vector<PointF> points;
    for (std::size_t i = 0; i < text.size(); ++i) points.push_back({4 + 7.0f * float(i), 24});
    // The font is made anew for each style, and the result is the number of inked pixels with the
    // count of the fullest row.
    auto draw = [&](int style) {
        reset(120, 40);
        font.reset();
        makeFont(u"宋体", 12, style, GpUnit::Pixel);
        EXPECT_EQ(GdipDrawDriverString(graphics, reinterpret_cast<const std::uint16_t*>(text.data()), int(text.size()),
                                       font.get(), black.get(), points.data(), 0, nullptr),
                  GpStatus::Ok);
        int densestRow = 0;
        for (int y = 0; y < 40; ++y) {
            int inked = 0;
            // Only pixels more than half covered count, so the faint edges of antialiased letters
            // do not pass for a line.
            for (int x = 0; x < 120; ++x) inked += alpha(x, y) > 128 ? 1 : 0;
            densestRow = std::max(densestRow, inked);
        }
        return std::pair{inkedPixels(), densestRow};
    };
    const auto [plain, plainRow] = draw(0);
    // The comparisons below would mean little if the plain face had drawn nothing.
    ASSERT_GT(plain, 20);
    for (const int style : {FontStyleUnderline, FontStyleStrikeout}) {
        const auto [lined, linedRow] = draw(style);
        EXPECT_GT(lined, plain) << style;
        EXPECT_GE(linedRow, plainRow + 8) << style << ": a line along the letters";
    }
}

TEST_F(TextDrawing, BadTextArgumentsAreRefused) {
    makeFont(u"宋体", 12);
    const RectF layout{0, 0, 50, 20};
    RectF bounds;
    // Each call spoils one argument and keeps the others valid, so the refusal can come from that
    // argument alone.
    EXPECT_EQ(GdipDrawString(graphics, nullptr, 3, font.get(), &layout, nullptr, black.get()),
              GpStatus::InvalidParameter);
    EXPECT_EQ(GdipDrawString(graphics, u"a", 1, nullptr, &layout, nullptr, black.get()), GpStatus::InvalidParameter);
    EXPECT_EQ(GdipDrawString(graphics, u"a", 1, font.get(), nullptr, nullptr, black.get()),
              GpStatus::InvalidParameter);
    EXPECT_EQ(GdipDrawString(graphics, u"a", 1, font.get(), &layout, nullptr, nullptr), GpStatus::InvalidParameter);
    // Of the negative lengths -1 has a meaning, the text up to its terminator; -2 has none.
    EXPECT_EQ(GdipMeasureString(graphics, u"a", -2, font.get(), &layout, nullptr, &bounds, nullptr, nullptr),
              GpStatus::InvalidParameter);
    // An empty text is no error: it measures as zero wide, without even the padding.
    EXPECT_EQ(GdipMeasureString(graphics, u"", -1, font.get(), &layout, nullptr, &bounds, nullptr, nullptr),
              GpStatus::Ok);
    EXPECT_EQ(bounds.w, 0);
    EXPECT_EQ(GdipDrawString(graphics, u"", 0, font.get(), &layout, nullptr, black.get()), GpStatus::Ok);
    // This covers the refused calls above too: none of them may leave ink behind.
    EXPECT_EQ(inkedPixels(), 0);
    // A length that runs over an embedded terminator, and a lone surrogate.
    const char16_t odd[] = {u'a', 0, u'b', 0xD800, 0};
    // The given length wins over the terminator inside it: all four units are passed on, and
    // neither the zero nor the unpaired surrogate may make the call fail.
    EXPECT_EQ(GdipDrawString(graphics, odd, 4, font.get(), &layout, nullptr, black.get()), GpStatus::Ok);
    EXPECT_EQ(GdipMeasureString(graphics, odd, 4, font.get(), &layout, nullptr, &bounds, nullptr, nullptr),
              GpStatus::Ok);
    EXPECT_GT(bounds.w, 0);
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

using namespace testing_graphics;

// What one draw and one measure of a text give, on a fresh image.
struct TextResult {
    std::vector<std::uint32_t> pixels;
    RectF bounds;
    int lines = 0;
    // The numbers are compared exactly, with no tolerance: a text taken from what was kept must
    // give the very values that laying it out anew gives.
    bool operator==(const TextResult& o) const {
        return pixels == o.pixels && bounds.x == o.bounds.x && bounds.y == o.bounds.y && bounds.w == o.bounds.w &&
               bounds.h == o.bounds.h && lines == o.lines;
    }
};

// The text is only pointed to, so whoever fills this in keeps the string alive until the drawing
// is done.
struct TextCase {
    const char16_t* text;
    RectF layout;
    int flags;
    StringTrimming trimming;
    TextRenderingHint hint;
    float scale;  // world transform
};

// The image, graphics, format and brush are made anew in each call, so what one call can pass on
// to the next is only what the library keeps for the thread, and the font.
TextResult drawOnFreshImage(const TextCase& c, const GpFont* font) {
    GpImage image;
    image.pixels.resize(90, 40);
    GpGraphics* g = nullptr;
    EXPECT_EQ(GdipGetImageGraphicsContext(&image, &g), GpStatus::Ok);
    GdipSetTextRenderingHint(g, c.hint);
    if (c.scale != 1) GdipScaleWorldTransform(g, c.scale, c.scale, MatrixOrder::Prepend);
    FormatPtr format;
    GdipCreateStringFormat(c.flags, 0, format.out());
    GdipSetStringFormatTrimming(format.get(), c.trimming);
    // In every case the ampersand marks a hot-key letter, so its underline is part of what is
    // compared.
    GdipSetStringFormatHotkeyPrefix(format.get(), HotkeyPrefix::Show);
    BrushPtr brush;
    GdipCreateSolidFill(Argb(0xFF203040), brush.out());
    TextResult r;
    EXPECT_EQ(GdipDrawString(g, c.text, -1, font, &c.layout, format.get(), brush.get()), GpStatus::Ok);
    EXPECT_EQ(GdipMeasureString(g, c.text, -1, font, &c.layout, format.get(), &r.bounds, nullptr, &r.lines),
              GpStatus::Ok);
    // The graphics draws into the local image and is deleted while that image still exists.
    GdipDeleteGraphics(g);
    r.pixels = image.pixels.pixels;
    return r;
}

// Laid-out texts are kept between calls, per thread: whatever was drawn before (other
// transforms, aliased text, enough other texts to push the first ones out), a text
// comes out as it does on a thread that never drew anything.
TEST(TextReuse, ATextDrawsAndMeasuresAsOnAFreshThreadWhateverCameBefore) {
    FontFamilyPtr family;
    ASSERT_EQ(GdipCreateFontFamilyFromName(u"微软雅黑", nullptr, family.out()), GpStatus::Ok);
    FontPtr font;
    ASSERT_EQ(GdipCreateFont(family.get(), 12, FontStyleUnderline, GpUnit::Pixel, font.out()), GpStatus::Ok);
    const TextCase cases[] = {
        {u"默认&音效", {2, 2, 80, 30}, 0, StringTrimming::Character, TextRenderingHint::AntiAlias, 1},
        {u"默认&音效", {2, 2, 80, 30}, 0, StringTrimming::Character, TextRenderingHint::AntiAlias, 1.5f},
        {u"默认&音效", {2, 2, 80, 30}, 0, StringTrimming::Character, TextRenderingHint::SingleBitPerPixel, 1},
        {u"默认&音效", {2, 2, 80, 30}, 0, StringTrimming::Character, TextRenderingHint::AntiAlias, 0.75f},
        {u"掌声欢呼 第二组音效 很长很长的一行", {1, 1, 60, 30}, StringFormatFlagsLineLimit, StringTrimming::Word,
         TextRenderingHint::AntiAliasGridFit, 1},
        {u"掌声欢呼 第二组音效 很长很长的一行", {1, 1, 60, 30}, 0, StringTrimming::EllipsisCharacter,
         TextRenderingHint::AntiAliasGridFit, 1.25f},
        {u"掌声欢呼 第二组音效 很长很长的一行", {1, 1, 60, 30}, StringFormatFlagsNoWrap,
         StringTrimming::EllipsisPath, TextRenderingHint::AntiAliasGridFit, 1},
    };
    // The results are sized beforehand, so each thread writes into an element that already exists.
    std::vector<TextResult> fresh(std::size(cases));
    // A new thread for each case starts with nothing kept. It is joined before the next one
    // starts, so the threads never use the font at the same time.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        std::thread([&, i] { fresh[i] = drawOnFreshImage(cases[i], font.get()); }).join();

    // This runs on the test's own thread, where laid-out texts pile up from one call to the next.
    // Going backwards gives each case other predecessors: of the seven, the one at index 6 then
    // comes first.
    auto allMatch = [&](bool reversed) {
        for (std::size_t n = 0; n < std::size(cases); ++n) {
            const std::size_t i = reversed ? std::size(cases) - 1 - n : n;
            SCOPED_TRACE(i);
            EXPECT_TRUE(drawOnFreshImage(cases[i], font.get()) == fresh[i]);
        }
    };
    allMatch(false);
    allMatch(true);  // from what was kept, the transforms changing between them
    // The digit and the number of x letters together make every text different: 37 gives a 7 and
    // four x, 299 a 9 and thirty.
    for (int i = 0; i < 300; ++i) {  // more other texts than are kept
        const std::u16string other = u"其他文字 " + std::u16string(1, char16_t(u'0' + i % 10)) +
                                     std::u16string(std::size_t(i / 10 + 1), u'x');
        // The layouts, flags, hints and scales of the cases are used in turn; only the text is
        // replaced.
        TextCase c = cases[std::size_t(i) % std::size(cases)];
        // The pointer is good until the end of this pass, which is as long as the copy is used.
        c.text = other.c_str();
        drawOnFreshImage(c, font.get());
    }
    // The texts pushed out must be laid out again and still match.
    allMatch(false);
}

TEST_F(TextDrawing, ALoneSurrogateLosesNothingAroundIt) {
    makeFont(u"宋体", 12);
    const RectF layout{0, 0, 110, 30};
    // A high surrogate with no low one after it, and a low one alone: each is one lost
    // character, and the letters beside them stay.
    const char16_t odd[] = {u'a', 0xD800, u'b', 0xDC00, u'c', 0};
    // Each lost character takes the width of a question mark, so equal widths show that a, b and c
    // are all still counted.
    EXPECT_EQ(measure(odd, layout).w, measure(u"a?b?c", layout).w);
}

TEST_F(TextDrawing, RangesOverTrailingSpacesLeftOutHaveNoBox) {
    makeFont(u"宋体", 12);
    FormatPtr format;
    GdipCreateStringFormat(0, 0, format.out());
    // In "trail   " the letters are 0 to 4 and the spaces 5 to 7. The first range is "ail" with
    // the three spaces, the second "ail" alone, the third the spaces alone.
    const CharacterRange ranges[3] = {{2, 6}, {2, 3}, {5, 3}};
    GdipSetStringFormatMeasurableCharacterRanges(format.get(), 3, ranges);
    RegionPtr over, inside, spaces;
    for (RegionPtr* r : {&over, &inside, &spaces}) GdipCreateRegion(r->out());
    // The order must be that of the ranges above, as the results are matched by position.
    GpRegion* regions[3] = {over.get(), inside.get(), spaces.get()};
    const RectF layout{4, 4, 100, 30};
    ASSERT_EQ(GdipMeasureCharacterRanges(graphics, u"trail   ", -1, font.get(), &layout, format.get(), 3, regions),
              GpStatus::Ok);
    RectF a, b;
    GdipGetRegionBounds(over.get(), graphics, &a);
    GdipGetRegionBounds(inside.get(), graphics, &b);
    // Without this the two comparisons below would also hold for two empty boxes.
    EXPECT_GT(b.w, 0);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.w, b.w);  // "ail   " is "ail": the spaces are not laid out
    BOOL empty = 0;
    // The call still succeeds for a range with nothing laid out and leaves its region empty, not
    // infinite as a new GDI+ region is.
    GdipIsEmptyRegion(spaces.get(), graphics, &empty);
    EXPECT_TRUE(empty);
}

}  // namespace
}  // namespace platform
