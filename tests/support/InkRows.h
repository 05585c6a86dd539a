// The rows of a drawn area that carry ink lighter than its dark background, in runs of
// touching rows: tests that one drawn thing stands clear of another above it (a button's
// mark above its caption) read them, in the headless tests and on a real X server alike.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace sxtest {

struct InkRun {
    int top = 0, bottom = 0;  // rows of the area, both inside the run
    int lightest = 0;         // the lightest pixel of the run, by its darkest channel (0-255)
};

// The darkest channel of a 0xRRGGBB pixel: white text is near 255 however it is tinted.
inline int darkestChannel(std::uint32_t pixel) {
    return std::min({static_cast<int>(pixel >> 16 & 0xFF), static_cast<int>(pixel >> 8 & 0xFF),
                     static_cast<int>(pixel & 0xFF)});
}

// Pixels (0xRRGGBB, row after row) of a width x height area; a pixel is ink when its
// darkest channel is above `inkLevel`. Rows without ink part the runs.
inline std::vector<InkRun> inkRuns(const std::vector<std::uint32_t>& pixels, int width, int height, int inkLevel) {
    std::vector<InkRun> runs;
    bool open = false;
    for (int y = 0; y < height; ++y) {
        int lightest = -1;
        for (int x = 0; x < width; ++x) lightest = std::max(lightest, darkestChannel(pixels[static_cast<std::size_t>(y * width + x)]));
        if (lightest <= inkLevel) {
            open = false;
            continue;
        }
        if (!open) runs.push_back({y, y, lightest});
        runs.back().bottom = y;
        runs.back().lightest = std::max(runs.back().lightest, lightest);
        open = true;
    }
    return runs;
}

}  // namespace sxtest
