// A premultiplied row over another, eight pixels a step where the processor has AVX2.
#include <cstddef>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/gdi/blend.h"
#include "platform/kernel/cpu.h"

namespace platform {

namespace {

#if defined(__x86_64__)
// Four pixels widened to a channel a 16-bit lane: s + d * (255 - sa) / 255, rounded as
// mul255 rounds; at most 510, which the narrowing saturates to 255.
__attribute__((target("avx2"))) inline __m256i overFourWide(__m256i s, __m256i d) {
    const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xFF), 0xFF);
    __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(d, _mm256_sub_epi16(_mm256_set1_epi16(255), a)),
                                 _mm256_set1_epi16(128));
    t = _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
    return _mm256_add_epi16(s, t);
}

// Eight pixels over eight.
__attribute__((target("avx2"))) inline __m256i overEight(__m256i s, __m256i d) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i low = overFourWide(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero));
    const __m256i high = overFourWide(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero));
    return _mm256_packus_epi16(low, high);
}

// Eight transparent pixels keep the destination; eight opaque ones are copied. The last
// pixels of a row take one masked step: a narrow row (the strip beside a scroll bar, composed
// at every present of the list under it) would otherwise take most of its pixels one at a
// time.
__attribute__((target("avx2"))) void overPixelsAvx2(const std::uint32_t* from, std::uint32_t* to, std::size_t count) {
    const __m256i alphas = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        auto* out = reinterpret_cast<__m256i*>(to + i);
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i));
        if (_mm256_testz_si256(s, s)) continue;
        if (_mm256_testc_si256(s, alphas)) {
            _mm256_storeu_si256(out, s);
            continue;
        }
        _mm256_storeu_si256(out, overEight(s, _mm256_loadu_si256(out)));
    }
    if (i == count) return;
    const __m256i lanes =
        _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int>(count - i)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    auto* out = reinterpret_cast<int*>(to + i);
    const __m256i s = _mm256_maskload_epi32(reinterpret_cast<const int*>(from + i), lanes);
    if (_mm256_testz_si256(s, s)) return;
    _mm256_maskstore_epi32(out, lanes, overEight(s, _mm256_maskload_epi32(out, lanes)));
}
#endif

}  // namespace

void overPixels(const std::uint32_t* from, std::uint32_t* to, std::size_t count) {
#if defined(__x86_64__)
    if (hasAvx2()) return overPixelsAvx2(from, to, count);
#endif
    for (std::size_t i = 0; i < count; ++i) to[i] = blendPremultipliedOver(from[i], to[i], 255);
}

}  // namespace platform
