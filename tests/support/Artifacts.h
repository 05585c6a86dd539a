// Screenshots for people to look at: the build folder's artifacts/ and PNG files written
// into it, for the X11 suites and the headless tests alike.
#pragma once

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sxtest {

// The folder the test program lives in (the build folder) with artifacts/ added.
inline std::filesystem::path artifactsFolder() {
    const auto folder = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "artifacts";
    std::filesystem::create_directories(folder);
    return folder;
}

// Pixels (0xRRGGBB, row after row) as a PNG in artifacts/, for people to look at.
inline void saveArtifactPng(const std::vector<std::uint32_t>& pixels, int width, int height, const std::string& name) {
    if (pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) return;
    cairo_surface_t* png = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    auto* data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(png));
    const int stride = cairo_image_surface_get_stride(png) / 4;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) data[y * stride + x] = 0xFF000000u | pixels[static_cast<std::size_t>(y * width + x)];
    cairo_surface_mark_dirty(png);
    EXPECT_EQ(cairo_surface_write_to_png(png, (artifactsFolder() / name).c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(png);
}

}  // namespace sxtest
