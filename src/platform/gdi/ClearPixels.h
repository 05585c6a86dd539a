// Which pixels of a layered window's picture are fully transparent: a bit per pixel, set
// for alpha 0. A display whose windows take their shape from those pixels rebuilds the
// shape only when the set changed, and learns that from this note instead of from the
// pixels themselves.
//
// The note is kept up to date either by reading a picture's pixels (`note`) or by the copy
// that brings a new picture into the surface (`copy`): the copy notes as it goes, so a
// present costs one pass over the pixels instead of a copy and a second reading. The areas
// a copy noted are remembered until the next picture is put (`putNoted`), which then reads
// only what no copy noted; anything else that writes the surface (a DC, a picture handed
// over whole) makes the note forget them (`forgetCopies`), so it never trusts a copy that
// was drawn over. The note belongs to whoever puts the pictures; it never holds pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gdi/Surface.h"
#include "platform/types.h"

namespace platform {

// Keeps `mask` (a bit per pixel from bit 0 of its first byte, set for alpha 0) up to date
// with `count` pixels; true when any pixel turned fully transparent or stopped being so.
bool noteClearPixels(const std::uint32_t* pixels, std::size_t count, std::uint8_t* mask);
// The same while copying the pixels to `to`; the pixels are pixel `first` on of the mask.
bool copyNotingClearPixels(std::uint32_t* to, const std::uint32_t* from, std::size_t count, std::uint8_t* mask,
                           std::size_t first);

class ClearPixels {
public:
    // A picture of this size starts: every pixel taken as not transparent, nothing noted
    // by a copy, no change to tell.
    void reset(int width, int height);
    bool holds(int width, int height) const { return width_ == width && height_ == height && width > 0; }

    // Copies `area` of the picture `to` (of the note's size) from `from`, whose pixel
    // (0, 0) of the picture is at `fromAt` and which holds the whole area, noting the area
    // on the way.
    void copy(Surface& to, const Surface& from, Point fromAt, const Rect& area);
    // Something other than a noted copy wrote the surface: what the copies noted is no
    // longer known to be so (what they found changed is kept).
    void forgetCopies() { copied_.clear(); }

    // The picture `pixels` (of the note's size) is put in `areas`: notes what no copy noted
    // since the last put, and answers whether the set of transparent pixels changed since
    // then.
    bool putNoted(const std::uint32_t* pixels, const std::vector<Rect>& areas);

private:
    bool noteRows(const std::uint32_t* pixels, const Rect& area);

    int width_ = 0, height_ = 0;
    std::vector<std::uint8_t> mask_;
    std::vector<Rect> copied_;  // noted by copies since the last put
    bool changed_ = false;      // what those copies found
};

}  // namespace platform
