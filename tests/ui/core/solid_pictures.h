// One-colour pictures (memory DCs) and the opaque colours the buffer tests paint with.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/gdi/Surface.h"
#include "platform/gdi/gdi.h"
#include "ui/draw/DrawHelpers.h"

namespace sonivex::testing {

inline constexpr std::uint32_t kRed = 0xFFFF0000;
inline constexpr std::uint32_t kGreen = 0xFF00FF00;
inline constexpr std::uint32_t kBlue = 0xFF0000FF;

// A new w x h memory DC filled with one premultiplied colour; the caller owns it.
inline platform::Hdc solidPicture(std::uint32_t colour, int w = 100, int h = 60) {
    const platform::Hdc dc = createMemoryDibDc({0, 0, w, h});
    platform::Surface* s = platform::GetDCSurface(dc);
    std::fill(s->pixels.begin(), s->pixels.end(), colour);
    return dc;
}

}  // namespace sonivex::testing
