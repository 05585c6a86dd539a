#include "platform/gdi/ClearPixels.h"

#include <algorithm>
#include <cstring>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/kernel/cpu.h"

namespace platform {
namespace {

bool within(const Rect& inner, const Rect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// Up to eight pixels whose bits lie in one byte of the mask, from bit `first` of it on, copied
// to `to` when it is given: their bits gathered first and the byte written once, since a
// read and write of the byte for every pixel waits on the one before.
std::uint32_t noteByte(const std::uint32_t* pixels, std::uint32_t* to, std::size_t count, std::uint8_t& byte,
                       unsigned first) {
    unsigned bits = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (to) to[i] = pixels[i];
        bits |= ((pixels[i] >> 24) == 0 ? 1u : 0u) << (first + i);
    }
    const unsigned span = ((1u << count) - 1u) << first;
    if ((byte & span) == bits) return 0;
    byte = static_cast<std::uint8_t>((byte & ~span) | bits);
    return 1;
}

#if defined(__x86_64__)
// Thirty-two pixels at a time where the processor has AVX2: their alpha bytes packed into one
// register (the packs work within each half, which the permute puts back in order) give
// thirty-two bits at once. Copies them to `to` on the way when it is given. Returns how many
// pixels it took. No lambda inside: it would not carry the function's target.
template <bool kCopy>
__attribute__((target("avx2"))) std::size_t noteWide(const std::uint32_t* pixels, std::uint32_t* to,
                                                     std::size_t count, std::uint8_t* mask, std::uint32_t& differs) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    const auto* from = reinterpret_cast<const __m256i*>(pixels);
    auto* out = reinterpret_cast<__m256i*>(to);
    std::size_t i = 0;
    for (; i + 32 <= count; i += 32, from += 4) {
        const __m256i p0 = _mm256_loadu_si256(from), p1 = _mm256_loadu_si256(from + 1);
        const __m256i p2 = _mm256_loadu_si256(from + 2), p3 = _mm256_loadu_si256(from + 3);
        if constexpr (kCopy) {
            _mm256_storeu_si256(out, p0);
            _mm256_storeu_si256(out + 1, p1);
            _mm256_storeu_si256(out + 2, p2);
            _mm256_storeu_si256(out + 3, p3);
            out += 4;
        }
        __m256i low = _mm256_packs_epi32(_mm256_srli_epi32(p0, 24), _mm256_srli_epi32(p1, 24));
        __m256i high = _mm256_packs_epi32(_mm256_srli_epi32(p2, 24), _mm256_srli_epi32(p3, 24));
        __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(low, high), order);
        auto bits = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, zero)));
        std::uint32_t was;
        std::memcpy(&was, mask + i / 8, 4);
        if (was != bits) {
            differs = 1;
            std::memcpy(mask + i / 8, &bits, 4);
        }
    }
    return i;
}

#endif

// `count` pixels from bit 0 of `mask` on, copied to `to` when it is given. Sixteen pixels at
// a time where there is no AVX2: their alpha bytes packed into one register give the sixteen
// bits at once.
bool noteRun(const std::uint32_t* pixels, std::uint32_t* to, std::size_t count, std::uint8_t* mask) {
    std::uint32_t differs = 0;
    std::size_t i = 0;
#if defined(__x86_64__)
    if (hasAvx2()) {
        i = to ? noteWide<true>(pixels, to, count, mask, differs) : noteWide<false>(pixels, to, count, mask, differs);
    }
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= count; i += 16) {
        __m128i p[4];
        for (int k = 0; k < 4; ++k) {
            p[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i) + k);
            if (to) _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i) + k, p[k]);
        }
        __m128i low = _mm_packs_epi32(_mm_srli_epi32(p[0], 24), _mm_srli_epi32(p[1], 24));
        __m128i high = _mm_packs_epi32(_mm_srli_epi32(p[2], 24), _mm_srli_epi32(p[3], 24));
        auto bits = static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_packus_epi16(low, high), zero)));
        std::uint16_t was;
        std::memcpy(&was, mask + i / 8, 2);
        if (was != bits) {
            differs = 1;
            std::memcpy(mask + i / 8, &bits, 2);
        }
    }
#endif
    for (; i < count; i += 8) {
        const std::size_t n = std::min<std::size_t>(8, count - i);
        differs |= noteByte(pixels + i, to ? to + i : nullptr, n, mask[i / 8], 0);
    }
    return differs != 0;
}

}  // namespace

bool noteClearPixels(const std::uint32_t* pixels, std::size_t count, std::uint8_t* mask) {
    return noteRun(pixels, nullptr, count, mask);
}

// The pixels before the first whole byte of the mask by themselves, the rest in runs.
bool copyNotingClearPixels(std::uint32_t* to, const std::uint32_t* from, std::size_t count, std::uint8_t* mask,
                           std::size_t first) {
    const auto offset = static_cast<unsigned>(first % 8);
    const std::size_t head = std::min<std::size_t>(count, offset == 0 ? 0 : 8 - offset);
    std::uint32_t differs = head > 0 ? noteByte(from, to, head, mask[first / 8], offset) : 0;
    if (head < count) differs |= noteRun(from + head, to + head, count - head, mask + (first + head) / 8) ? 1u : 0u;
    return differs != 0;
}

void ClearPixels::reset(int width, int height) {
    width_ = std::max(width, 0), height_ = std::max(height, 0);
    mask_.assign((static_cast<std::size_t>(width_) * height_ + 7) / 8, 0);
    copied_.clear();
    changed_ = false;
}

void ClearPixels::copy(Surface& to, const Surface& from, Point fromAt, const Rect& area) {
    auto width = static_cast<std::size_t>(area.width());
    Rect rows = area;
    if (area.left == 0 && area.right == width_ && fromAt.x == 0 && from.width == width_) {
        // Whole rows of both pictures lie end to end: one run.
        width *= static_cast<std::size_t>(area.height());
        rows.bottom = area.top + (area.empty() ? 0 : 1);
    }
    for (int y = rows.top; y < rows.bottom; ++y) {
        const std::size_t first = static_cast<std::size_t>(y) * width_ + area.left;
        changed_ = copyNotingClearPixels(to.row(y) + area.left, from.row(fromAt.y + y) + fromAt.x + area.left, width,
                                         mask_.data(), first) ||
                   changed_;
    }
    // A handful of areas is enough for the copies between two puts; an area let go of is
    // read again when it is put.
    std::erase_if(copied_, [&](const Rect& r) { return within(r, area); });
    if (copied_.size() >= 4) copied_.erase(copied_.begin());
    copied_.push_back(area);
}

bool ClearPixels::putNoted(const std::uint32_t* pixels, const std::vector<Rect>& areas) {
    bool changed = std::exchange(changed_, false);
    for (const Rect& r : areas) {
        const auto holdsIt = [&](const Rect& c) { return within(r, c); };
        if (std::none_of(copied_.begin(), copied_.end(), holdsIt)) changed = noteRows(pixels, r) || changed;
    }
    copied_.clear();
    return changed;
}

// The rows an area crosses, whole, from a multiple of eight pixels: the mask holds a byte
// for eight pixels, and a row band is what noting costs little more than the area itself.
bool ClearPixels::noteRows(const std::uint32_t* pixels, const Rect& area) {
    if (area.empty()) return false;
    const std::size_t total = static_cast<std::size_t>(width_) * height_;
    const std::size_t from = (static_cast<std::size_t>(area.top) * width_ + area.left) / 8 * 8;
    const std::size_t to = std::min(total, static_cast<std::size_t>(area.bottom - 1) * width_ + area.right);
    return noteClearPixels(pixels + from, to - from, mask_.data() + from / 8);
}

}  // namespace platform
