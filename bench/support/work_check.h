// The proof a benchmark's run gives of the work it names, read once its loop has ended:
// pictures presented, pixels drawn, rows or bytes counted. A run without it reports an
// error (SkipWithError), never a time: the one-iteration run of every benchmark (the
// bench_once tests) then fails, so a change that leaves a benchmark measuring nothing is
// seen. Pixels are read from the headless desktop's picture of a window or from an
// element's buffer, never in the timed loop.
#pragma once

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/backend/headless/Headless.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/gdi.h"
#include "platform/types.h"
#include "platform/win/win.h"

namespace benchcheck {

// Ends the run with an error naming the work it missed, unless `done`; returns `done`.
inline bool expect(benchmark::State& state, bool done, const std::string& work) {
    if (!done && !state.error_occurred()) state.SkipWithError(("the run did not " + work).c_str());
    return done;
}

// What the area of a picture holds: how many of its pixels are unlike its commonest
// colour (the background: drawing, such as text, on it).
struct Ink {
    long pixels = 0;
};

// Over `area` of premultiplied ARGB rows `stride` pixels apart, `width` x `height` in all.
inline Ink inkIn(const std::uint32_t* pixels, int stride, int width, int height, platform::Rect area) {
    Ink ink;
    if (!pixels) return ink;
    area.left = std::max(area.left, 0), area.top = std::max(area.top, 0);
    area.right = std::min(area.right, width), area.bottom = std::min(area.bottom, height);
    std::unordered_map<std::uint32_t, long> counts;
    long total = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        const std::uint32_t* row = pixels + static_cast<std::size_t>(y) * stride;
        for (int x = area.left; x < area.right; ++x, ++total) ++counts[row[x]];
    }
    long commonest = 0;
    for (const auto& [colour, count] : counts) commonest = std::max(commonest, count);
    ink.pixels = total - commonest;
    return ink;
}

inline Ink inkIn(const platform::Surface* picture, platform::Rect area) {
    return picture ? inkIn(picture->pixels.data(), picture->width, picture->width, picture->height, area) : Ink{};
}

// A Cairo image surface (a floor's picture), over `area` (all of it when empty).
inline Ink cairoInk(cairo_surface_t* surface, platform::Rect area = {}) {
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    if (area.width() <= 0) area = {0, 0, width, height};
    return inkIn(reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface)),
                 cairo_image_surface_get_stride(surface) / 4, width, height, area);
}

// One pixel of a Cairo image surface (premultiplied ARGB), 0 outside it.
inline std::uint32_t cairoPixel(cairo_surface_t* surface, int x, int y) {
    cairo_surface_flush(surface);
    if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(surface) || y >= cairo_image_surface_get_height(surface))
        return 0;
    const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    return reinterpret_cast<const std::uint32_t*>(row)[x];
}

// Reports what a run drew as the counter drawn_px (pixels unlike the background), and ends
// it with an error when that is under `minimum`: a count a benchmark sets above what it
// shows without its text where that can be told apart (every character 0 px wide), and
// well below what it shows.
inline bool expectDrawn(benchmark::State& state, const Ink& ink, long minimum) {
    state.counters["drawn_px"] = static_cast<double>(ink.pixels);
    return expect(state, ink.pixels >= minimum, "draw what it shows");
}

// The desktop's picture of a top-level window.
inline Ink shownInk(platform::Hwnd window, platform::Rect area) {
    return inkIn(platform::headless::shownPicture(window), area);
}

// The picture a DC draws into (an element's buffer), over its whole size.
inline Ink dcInk(platform::Hdc dc) {
    const platform::Surface* picture = platform::GetDCSurface(dc);
    return picture ? inkIn(picture, {0, 0, picture->width, picture->height}) : Ink{};
}

// Clears the picture a DC draws into, so that what it holds after a run is the run's.
inline void clearDc(platform::Hdc dc) {
    if (platform::Surface* picture = platform::GetDCSurface(dc)) std::fill(picture->pixels.begin(), picture->pixels.end(), 0u);
}

// Whether two areas share a pixel.
inline bool meets(platform::Rect a, platform::Rect b) {
    return std::max(a.left, b.left) < std::min(a.right, b.right) && std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

// The presents of a window over a run: made before the loop, read after it.
class Presents {
public:
    explicit Presents(platform::Hwnd window) : window_(window), before_(platform::headless::presentCount(window)) {
        platform::headless::takePresentedAreas(window);
    }
    int count() const { return platform::headless::presentCount(window_) - before_; }
    // Whether one of the latest areas presented since the start meets `area`.
    bool reached(platform::Rect area) const {
        for (const platform::Rect& r : platform::headless::takePresentedAreas(window_))
            if (meets(r, area)) return true;
        return false;
    }
    // Every iteration presented (at least `perIteration` pictures each) and one of them
    // reached `area` of the window; else the run reports which it missed.
    bool expectEach(benchmark::State& state, platform::Rect area, int perIteration = 1) const {
        return expect(state, count() >= perIteration * static_cast<int>(state.iterations()),
                      "present a picture at every iteration") &&
               expect(state, reached(area), "present the area it draws");
    }

    // For a run that paints one unchanged picture over and over, which the window shows
    // already: a paint that changes no pixel has nothing to present. Every present of the
    // run (if any) stayed inside `area`, and the desktop shows the window's picture there.
    bool expectUnchangedShown(benchmark::State& state, platform::Rect area) const {
        bool inside = true;
        for (const platform::Rect& r : platform::headless::takePresentedAreas(window_)) {
            inside = inside && r.left >= area.left && r.top >= area.top && r.right <= area.right &&
                     r.bottom <= area.bottom;
        }
        return expect(state, inside, "present only the area it draws") &&
               expect(state, showsWindowPicture(area), "leave the window showing its picture");
    }

private:
    bool showsWindowPicture(platform::Rect area) const {
        const platform::Surface* shown = platform::headless::shownPicture(window_);
        const platform::Surface* picture = platform::GetWindowSurface(window_);
        if (!shown || !picture || shown->width != picture->width || shown->height != picture->height) return false;
        area = {std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, picture->width),
                std::min(area.bottom, picture->height)};
        for (int y = area.top; y < area.bottom; ++y) {
            if (!std::equal(picture->row(y) + area.left, picture->row(y) + area.right, shown->row(y) + area.left))
                return false;
        }
        return !area.empty();
    }

    platform::Hwnd window_;
    int before_;
};

// The desktop's picture of an area of a window, row by row, into pixels that keep their
// storage from one read to the next: a new block of the area's size at every step of a
// timed loop had the heap given back to the system and taken again around each timed
// step, and the timed step then ran with the caches and address translations that churn
// left behind.
inline void readShown(platform::Hwnd window, platform::Rect area, std::vector<std::uint32_t>& pixels) {
    pixels.clear();
    const platform::Surface* picture = platform::headless::shownPicture(window);
    if (!picture) return;
    const int left = std::max(area.left, 0), right = std::min(area.right, picture->width);
    for (int y = std::max(area.top, 0); y < std::min(area.bottom, picture->height) && left < right; ++y)
        pixels.insert(pixels.end(), picture->row(y) + left, picture->row(y) + right);
}

// The proof of a run whose timed step is undone by an untimed one (a typed key, then
// Backspace), read with the timing paused after each: every timed step presented a picture
// that reached `area` of the window, and the desktop's picture of `area` changed since the
// untimed step before it. What the untimed steps present counts for nothing, so a timed
// step that stopped drawing fails the run even while the untimed one still draws. Given a
// part of the area and what it must show after a timed step (its picture after a whole
// paint), every timed step leaves that there: a step that presents something else (only
// its caret moved) fails the run too.
class TimedPresents {
public:
    TimedPresents(platform::Hwnd window, platform::Rect area) : window_(window), area_(area) { untimedDone(); }

    // What `part` of the window shows after every timed step, named by what it holds.
    void expectShown(platform::Rect part, std::vector<std::uint32_t> pixels, std::string what) {
        part_ = part;
        partPixels_ = std::move(pixels);
        partName_ = std::move(what);
    }

    // Right after the timed step.
    void timedDone() {
        ++steps_;
        bool reached = false;
        for (const platform::Rect& r : platform::headless::takePresentedAreas(window_)) reached = reached || meets(r, area_);
        presented_ += platform::headless::presentCount(window_) > mark_ && reached;
        readShown(now_);
        changed_ += now_ != before_;
        if (partPixels_.empty()) return;
        benchcheck::readShown(window_, part_, partNow_);
        shownPart_ += partNow_ == partPixels_;
    }
    // Right after the untimed step.
    void untimedDone() {
        mark_ = platform::headless::presentCount(window_);
        platform::headless::takePresentedAreas(window_);
        readShown(before_);
    }

    // The work the timed steps missed, empty when they did it all.
    std::string missed() const {
        if (steps_ == 0) return "take a timed step";
        if (presented_ < steps_) return "present the area it draws at every timed step";
        if (changed_ < steps_) return "change the picture shown at every timed step";
        if (!partPixels_.empty() && shownPart_ < steps_) return "show " + partName_ + " at every timed step";
        return {};
    }
    bool expectEach(benchmark::State& state) const {
        const std::string work = missed();
        return expect(state, work.empty(), work);
    }

private:
    void readShown(std::vector<std::uint32_t>& pixels) const { benchcheck::readShown(window_, area_, pixels); }

    platform::Hwnd window_;
    platform::Rect area_;
    int mark_ = 0;
    long steps_ = 0, presented_ = 0, changed_ = 0, shownPart_ = 0;
    std::vector<std::uint32_t> before_, now_;
    platform::Rect part_;
    std::vector<std::uint32_t> partPixels_, partNow_;
    std::string partName_;
};

}  // namespace benchcheck
