// A premultiplied row over another (overPixels) against pixman's OVER, in both of its forms:
// eight pixels a step with AVX2, and one at a time.
#include <gtest/gtest.h>
#include <pixman.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/gdi/blend.h"
#include "platform/kernel/cpu.h"

namespace {

using namespace platform;

// Runs the code under test on the scalar or the wide forms, and puts the choice back after.
class Avx2Form {
public:
    explicit Avx2Form(bool wide) { overrideAvx2(wide); }
    ~Avx2Form() { overrideAvx2(std::nullopt); }
    Avx2Form(const Avx2Form&) = delete;
    Avx2Form& operator=(const Avx2Form&) = delete;
};

// pixman's OVER of `count` pixels of `from` onto `to`.
void pixmanOver(const std::uint32_t* from, std::uint32_t* to, int count) {
    if (count == 0) return;
    pixman_image_t* source =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, count, 1, const_cast<std::uint32_t*>(from), count * 4);
    pixman_image_t* target = pixman_image_create_bits(PIXMAN_a8r8g8b8, count, 1, to, count * 4);
    pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, target, 0, 0, 0, 0, 0, 0, count, 1);
    pixman_image_unref(source);
    pixman_image_unref(target);
}

// Every source alpha, in rows of one alpha (so that eight transparent or eight opaque pixels
// take their short ways) and in rows where every third pixel has another; every length from
// 0 to 40, which ends in every place of a step of eight; every start from 0 to 7 pixels into
// the buffers; sources whose channels exceed their alpha, where the sum saturates. The
// pixels beside the row are left as they were.
TEST(OverPixels, EqualsPixmansOverInBothFormsForEveryAlphaLengthAndOffset) {
    constexpr int kMaxLength = 40, kMaxOffset = 7, kSize = kMaxLength + kMaxOffset + 1;
    for (const bool wide : {true, false}) {
        const Avx2Form form(wide);
        if (wide && !hasAvx2()) std::printf("this processor has no AVX2: the wide form runs as the scalar one\n");
        EXPECT_FALSE(!wide && hasAvx2()) << "the scalar form is asked for";
        for (int alpha = 0; alpha <= 255; ++alpha) {
            for (const bool mixed : {false, true}) {
                std::vector<std::uint32_t> from(kSize), onto(kSize);
                for (int i = 0; i < kSize; ++i) {
                    const auto a = static_cast<std::uint32_t>(mixed && i % 3 == 1 ? 255 - alpha : alpha);
                    const auto c = static_cast<std::uint32_t>((i * 37 + alpha * 11) & 0xFF);
                    const std::uint32_t rgb = (c << 16) | ((255 - c) << 8) | (c ^ 0x5A);
                    // Premultiplied, except every seventh pixel of the mixed rows.
                    from[static_cast<std::size_t>(i)] = (a << 24) | (mixed && i % 7 == 3 ? rgb : scalePixel(rgb, a));
                    const auto d = static_cast<std::uint32_t>((i * 53 + alpha) & 0xFF);
                    onto[static_cast<std::size_t>(i)] = ((255 - d) << 24) | (d << 16) | ((d ^ 0x33) << 8) | (d >> 1);
                }
                for (int offset = 0; offset <= kMaxOffset; ++offset) {
                    for (int length = 0; length <= kMaxLength; ++length) {
                        std::vector<std::uint32_t> expected = onto, blended = onto;
                        pixmanOver(from.data() + offset, expected.data() + offset, length);
                        overPixels(from.data() + offset, blended.data() + offset, static_cast<std::size_t>(length));
                        ASSERT_EQ(blended, expected) << (wide ? "wide" : "scalar") << ", alpha " << alpha
                                                     << (mixed ? " mixed" : "") << ", offset " << offset << ", length "
                                                     << length;
                    }
                }
            }
        }
    }
}

}  // namespace
