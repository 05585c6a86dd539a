// Pixel arithmetic on premultiplied 0xAARRGGBB words, shared by the GDI blits and the
// image functions.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace platform {

// x * y / 255, rounded (exact for 0..255 x 0..255).
constexpr unsigned mul255(unsigned x, unsigned y) {
    unsigned t = x * y + 128;
    return (t + (t >> 8)) >> 8;
}

// Every channel, alpha included, times alpha / 255.
constexpr std::uint32_t scalePixel(std::uint32_t p, unsigned alpha) {
    if (alpha == 255) return p;
    return (mul255(p >> 24, alpha) << 24) | (mul255((p >> 16) & 0xFF, alpha) << 16) |
           (mul255((p >> 8) & 0xFF, alpha) << 8) | mul255(p & 0xFF, alpha);
}

// The channels of four pixels, one byte each, and the same widened for the multiply.
using FourPixels = std::uint8_t __attribute__((vector_size(16)));
using FourPixelsWide = std::uint16_t __attribute__((vector_size(32)));

// Four pixels at `from`, every channel times alpha / 255 with mul255's rounding.
inline FourPixels scaleFourPixels(const std::uint32_t* from, std::uint32_t alpha) {
    FourPixels bytes;
    std::memcpy(&bytes, from, sizeof bytes);
    const FourPixelsWide t = __builtin_convertvector(bytes, FourPixelsWide) * static_cast<std::uint16_t>(alpha) + 128;
    return __builtin_convertvector((t + (t >> 8)) >> 8, FourPixels);
}

// `count` pixels times a constant alpha (0..255) from `from` into `to` (the same place is
// allowed), each channel as scalePixel scales it, four pixels a step.
inline void scalePixels(const std::uint32_t* from, std::uint32_t* to, std::size_t count, std::uint32_t alpha) {
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const FourPixels out = scaleFourPixels(from + i, alpha);
        std::memcpy(to + i, &out, sizeof out);
    }
    for (; i < count; ++i) to[i] = scalePixel(from[i], alpha);
}

// Premultiplied source over destination, the source first scaled by a constant alpha:
// dst = src*SCA/255 + dst*(1 - srcA*SCA/255^2), clamped per channel.
constexpr std::uint32_t blendPremultipliedOver(std::uint32_t s, std::uint32_t d, unsigned alpha) {
    s = scalePixel(s, alpha);
    const unsigned sa = s >> 24;
    if (sa == 255) return s;
    if (s == 0) return d;
    const unsigned keep = 255 - sa;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        unsigned c = ((s >> shift) & 0xFF) + mul255((d >> shift) & 0xFF, keep);
        out |= std::min(c, 255u) << shift;
    }
    return out;
}

// `count` premultiplied pixels of `from` over those of `to`, each as
// blendPremultipliedOver(s, d, 255) gives it, which is what pixman's OVER gives. Eight
// pixels a step where the processor has AVX2 (hasAvx2); without it pixman's OVER, or
// Cairo's, is the faster way to the same pixels.
void overPixels(const std::uint32_t* from, std::uint32_t* to, std::size_t count);

// Constant alpha only: dst = src*SCA/255 + dst*(1 - SCA/255), per channel.
constexpr std::uint32_t blendConstant(std::uint32_t s, std::uint32_t d, unsigned alpha) {
    if (alpha == 255) return s;
    if (alpha == 0) return d;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        unsigned c = mul255((s >> shift) & 0xFF, alpha) + mul255((d >> shift) & 0xFF, 255 - alpha);
        out |= std::min(c, 255u) << shift;
    }
    return out;
}

// 0xAARRGGBB straight colour <-> premultiplied.
constexpr std::uint32_t premultiply(std::uint32_t argb) {
    const unsigned a = argb >> 24;
    if (a == 255) return argb;
    if (a == 0) return 0;
    return (a << 24) | (mul255((argb >> 16) & 0xFF, a) << 16) | (mul255((argb >> 8) & 0xFF, a) << 8) |
           mul255(argb & 0xFF, a);
}

constexpr std::uint32_t unpremultiply(std::uint32_t p) {
    const unsigned a = p >> 24;
    if (a == 255) return p;
    if (a == 0) return 0;
    auto channel = [a](unsigned c) { return std::min(255u, (c * 255 + a / 2) / a); };
    return (a << 24) | (channel((p >> 16) & 0xFF) << 16) | (channel((p >> 8) & 0xFF) << 8) | channel(p & 0xFF);
}

}  // namespace platform
