// The pixels of button faces against pictures kept in tests/data/button_faces: a table of
// looks and states, each drawn at four sizes one after another on one canvas (so that what
// one drawing leaves behind in the graphics shows in the next), over an opaque background.
// The pictures were drawn by the face renderer before its fills and outlines were made
// cheaper, and the faces still match them to the level: no difference is allowed
// (kTolerance). A drawing that changes how faces look must change the pictures knowingly:
// running the test with SX_WRITE_FACE_PICTURES=1 writes them anew.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "face_recorder.h"
#include "support/Artifacts.h"
#include "ui/controls/ButtonFace.h"

namespace sonivex {
namespace {

using platform::ColorRef;

constexpr int kTolerance = 0;
constexpr std::uint32_t kBackground = 0xFF202020;
constexpr ColorRef kAccent{0x3366CC};

// The sizes every row is drawn at, left to right, with gaps; odd places on purpose.
struct Size {
    int width, height;
};
constexpr Size kSizes[] = {{56, 30}, {100, 30}, {13, 9}, {150, 47}};
constexpr int kGap = 5;
constexpr int kTop = 3;

int pictureWidth() {
    int width = kGap;
    for (const Size& s : kSizes) width += s.width + kGap;
    return width;
}
int pictureHeight() { return 47 + 2 * kTop + 1; }

struct FaceRow {
    const char* name;
    void (*shape)(ButtonFaceArgs&);
};

ButtonStyle roundedBy(int radius) {
    ButtonStyle style = makeDefaultButtonStyle();
    style.cornerRadius = radius;
    return style;
}

const FaceRow kRows[] = {
    {"styled_normal", [](ButtonFaceArgs&) {}},
    {"styled_hover", [](ButtonFaceArgs& f) { f.hover = 1; }},
    {"styled_pressed", [](ButtonFaceArgs& f) { f.pressed = 1; }},
    {"styled_selected", [](ButtonFaceArgs& f) { f.selected = 1; }},
    {"styled_disabled", [](ButtonFaceArgs& f) { f.disabled = 1; }},
    {"styled_pressed_outlined", [](ButtonFaceArgs& f) {
         f.pressed = 1;
         f.outlineColor = ColorRef(0x20A040);
     }},
    {"styled_hover_outlined", [](ButtonFaceArgs& f) {
         f.hover = 1;
         f.outlineColor = ColorRef(0x20A040);
     }},
    {"styled_square", [](ButtonFaceArgs& f) {
         f.style = roundedBy(0);
         f.styleGiven = true;
     }},
    {"styled_round8", [](ButtonFaceArgs& f) {
         f.style = roundedBy(8);
         f.styleGiven = true;
     }},
    {"colour_normal", [](ButtonFaceArgs& f) {
         f.style = makeColourButtonStyle(ColorRef(0x4080C0));
         f.styleGiven = true;
     }},
    {"plain_framed_hover", [](ButtonFaceArgs& f) {
         f.faceKind = FaceKind::FACE_PLAIN;
         f.framed = 1;
         f.hotTrack = 1;
         f.hover = 1;
         f.text.clear();
         f.image = fixtures::solidPng(6, 6, 0xFF20A040);
     }},
    {"plain_framed_pressed", [](ButtonFaceArgs& f) {
         f.faceKind = FaceKind::FACE_PLAIN;
         f.framed = 1;
         f.hotTrack = 1;
         f.pressed = 1;
         f.text.clear();
         f.image = fixtures::solidPng(6, 6, 0xFF20A040);
     }},
};

std::filesystem::path picturePath(const std::string& name) {
    return std::filesystem::path(SX_TEST_DATA) / "button_faces" / (name + ".png");
}

// A whole row drawn as the renderer draws it today.
void drawRow(testing::FaceRecorder& rec, const FaceRow& row) {
    platform::Surface& pixels = *platform::GetDCSurface(rec.surface().dc());
    pixels.fill(kBackground);
    int left = kGap;
    for (const Size& s : kSizes) {
        ButtonFaceArgs face;
        face.faceKind = FaceKind::FACE_STYLED;
        face.left = left;
        face.top = kTop;
        face.width = s.width;
        face.height = s.height;
        face.text = "OK";
        face.accentColor = kAccent;
        row.shape(face);
        drawButtonFace(rec.canvas(), face);
        left += s.width + kGap;
    }
}

cairo_surface_t* surfaceOf(const platform::Surface& pixels) {
    return cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(pixels.pixels.data())), CAIRO_FORMAT_ARGB32,
        pixels.width, pixels.height, pixels.width * 4);
}

// The largest difference of one channel between the drawing and the kept picture, or -1
// when the picture is missing or of another size.
int largestDifference(const platform::Surface& pixels, const std::filesystem::path& path) {
    cairo_surface_t* kept = cairo_image_surface_create_from_png(path.c_str());
    int largest = -1;
    if (cairo_surface_status(kept) == CAIRO_STATUS_SUCCESS && cairo_image_surface_get_width(kept) == pixels.width &&
        cairo_image_surface_get_height(kept) == pixels.height) {
        largest = 0;
        const unsigned char* data = cairo_image_surface_get_data(kept);
        const int stride = cairo_image_surface_get_stride(kept);
        for (int y = 0; y < pixels.height; ++y) {
            for (int x = 0; x < pixels.width; ++x) {
                std::uint32_t k = 0;
                std::memcpy(&k, data + y * stride + x * 4, 4);
                const std::uint32_t d = pixels.at(x, y);
                for (int shift = 0; shift < 32; shift += 8) {
                    const int a = static_cast<int>((k >> shift) & 0xFF), b = static_cast<int>((d >> shift) & 0xFF);
                    largest = std::max(largest, std::abs(a - b));
                }
            }
        }
    }
    cairo_surface_destroy(kept);
    return largest;
}

TEST(ButtonFacePixelsTest, FacesLookAsTheKeptPictures) {
    const bool write = std::getenv("SX_WRITE_FACE_PICTURES") != nullptr;
    testing::FaceRecorder rec(pictureWidth(), pictureHeight());
    for (const FaceRow& row : kRows) {
        SCOPED_TRACE(row.name);
        drawRow(rec, row);
        const platform::Surface& pixels = *platform::GetDCSurface(rec.surface().dc());
        cairo_surface_t* drawn = surfaceOf(pixels);
        const std::string file = std::string("button_face_") + row.name + ".png";
        EXPECT_EQ(cairo_surface_write_to_png(drawn, (sxtest::artifactsFolder() / file).c_str()), CAIRO_STATUS_SUCCESS);
        if (write) {
            std::filesystem::create_directories(picturePath(row.name).parent_path());
            EXPECT_EQ(cairo_surface_write_to_png(drawn, picturePath(row.name).c_str()), CAIRO_STATUS_SUCCESS);
        }
        cairo_surface_destroy(drawn);
        const int difference = largestDifference(pixels, picturePath(row.name));
        EXPECT_GE(difference, 0) << "no kept picture " << picturePath(row.name);
        EXPECT_LE(difference, kTolerance);
    }
}

}  // namespace
}  // namespace sonivex
