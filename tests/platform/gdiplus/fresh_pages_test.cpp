// A drawing about to cover a new picture whole has the picture's pages given at once; any
// other drawing leaves the pages it does not write to the system. Pictures of 40 MB: the
// heap gives blocks that large straight from the system, so every page starts absent.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/gdi/fresh_pages.h"
#include "platform/gdiplus/DrawPass.h"
#include "platform/gdiplus/gdiplus.h"

namespace platform {
namespace {

constexpr int kSide = 3200;

struct CoverCase {
    std::string name;
    double x, y, w, h;           // the path, in world units
    double alpha = 1;            // of the colour source
    const Surface* image = nullptr;  // a picture source instead of the colour
    bool outline = false;
    bool rotated = false;
    bool clipped = false;
    bool givenAtOnce;            // expected: every page present after the call
    int width = kSide, height = kSide;
};

std::size_t pageCount(const Surface& s) { return s.pixels.size() * sizeof(std::uint32_t) / pageBytes(); }

void run(const CoverCase& c) {
    auto target = std::make_unique<GpImage>();
    target->pixels.resize(c.width, c.height);
    const std::size_t bytes = target->pixels.pixels.size() * sizeof(std::uint32_t);
    ASSERT_GE(absentPages(target->pixels.pixels.data(), bytes), pageCount(target->pixels) - 2) << c.name;
    GpGraphics* graphics = nullptr;
    ASSERT_EQ(GdipGetImageGraphicsContext(target.get(), &graphics), GpStatus::Ok);
    if (c.clipped) GdipSetClipRectI(graphics, 0, 0, c.width, c.height / 2, CombineMode::Replace);
    if (c.rotated) GdipRotateWorldTransform(graphics, 10, MatrixOrder::Prepend);
    {
        DrawPass pass(graphics);
        ASSERT_TRUE(pass.ok());
        pass.useWorld(pass.pixelShift());
        cairo_rectangle(pass.cr(), c.x, c.y, c.w, c.h);
        cairo_surface_t* picture = nullptr;
        if (c.image) {
            picture = cairo_image_surface_create_for_data(
                reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(c.image->pixels.data())),
                CAIRO_FORMAT_ARGB32, c.image->width, c.image->height, c.image->width * 4);
            cairo_set_source_surface(pass.cr(), picture, 0, 0);
        } else {
            cairo_set_source_rgba(pass.cr(), 0.2, 0.4, 0.6, c.alpha);
        }
        cairo_set_line_width(pass.cr(), 1);
        pass.prepareToCover(c.outline, c.image);
        cairo_new_path(pass.cr());
        cairo_set_source_rgba(pass.cr(), 0, 0, 0, 0);
        if (picture) cairo_surface_destroy(picture);
    }
    const std::size_t absent = absentPages(target->pixels.pixels.data(), bytes);
    if (c.givenAtOnce) EXPECT_EQ(absent, 0u) << c.name;
    else EXPECT_GT(absent, pageCount(target->pixels) * 9 / 10) << c.name;
    GdipDeleteGraphics(graphics);
}

TEST(FreshPages, OnlyADrawingThatWritesEveryPageHasThemGivenAtOnce) {
    Surface opaque(4, 4), translucent(4, 4);
    opaque.fill(0xFF102030);
    translucent.fill(0xFF102030);
    translucent.row(2)[1] = 0x80081018;
    const double s = kSide;
    const CoverCase cases[] = {
        {"fill of the whole picture", 0, 0, s, s, 1, nullptr, false, false, false, true},
        {"fill half a pixel short of the edges", 0.5, 0.5, s - 1, s - 1, 1, nullptr, false, false, false, true},
        {"translucent colour", 0, 0, s, s, 0.3, nullptr, false, false, false, true},
        // A frame writes every page where a page holds a whole row: 1000 pixels do.
        {"frame round a picture 1000 wide", 0, 0, 999, 11999, 1, nullptr, true, false, false, true, 1000, 12000},
        {"frame round a picture wider than a page", 0, 0, s - 1, s - 1, 1, nullptr, true, false, false, false},
        {"opaque picture over it all", 0, 0, s, s, 1, &opaque, false, false, false, true},
        {"top half only", 0, 0, s, s / 2, 1, nullptr, false, false, false, false},
        {"all but a margin", 8, 8, s - 16, s - 16, 1, nullptr, false, false, false, false},
        {"transparent colour", 0, 0, s, s, 0, nullptr, false, false, false, false},
        {"picture with a translucent pixel", 0, 0, s, s, 1, &translucent, false, false, false, false},
        {"rotated", -s, -s, 3 * s, 3 * s, 1, nullptr, false, true, false, false},
        {"clipped to the top half", 0, 0, s, s, 1, nullptr, false, false, true, false},
    };
    for (const CoverCase& c : cases) run(c);
}

// A picture drawn on before keeps its pages; asking about them stops at the last one.
TEST(FreshPages, PagesAlreadyThereAreLeftAsTheyAre) {
    Surface small(64, 64);
    EXPECT_FALSE(mostlyAbsent(small.pixels.data(), small.pixels.size() * sizeof(std::uint32_t)));
    Surface large(kSide, kSide);
    const std::size_t bytes = large.pixels.size() * sizeof(std::uint32_t);
    EXPECT_TRUE(mostlyAbsent(large.pixels.data(), bytes));
    // The last two pages' worth written: the last whole page is there, taken as drawn on.
    std::fill(large.pixels.end() - static_cast<std::ptrdiff_t>(2 * pageBytes() / 4), large.pixels.end(), 1u);
    EXPECT_FALSE(mostlyAbsent(large.pixels.data(), bytes));
}

}  // namespace
}  // namespace platform
