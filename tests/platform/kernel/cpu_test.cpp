// Whether the wide forms may use AVX2: what the processor has, kept off by SX_NO_AVX2 or by a
// test's override.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/kernel/cpu.h"

namespace {

using platform::hasAvx2;
using platform::overrideAvx2;

// The run with SX_NO_AVX2 set (the ".scalar" tests) keeps every caller on the scalar forms;
// an override chooses either form for a test, never AVX2 where the processor lacks it, and
// hands the choice back when cleared.
TEST(Avx2, FollowsTheProcessorTheEnvironmentAndTheOverride) {
    const char* off = std::getenv("SX_NO_AVX2");
    const bool keptOff = off && *off && std::strcmp(off, "0") != 0;
#if defined(__x86_64__)
    const bool processor = __builtin_cpu_supports("avx2");
#else
    const bool processor = false;
#endif
    EXPECT_EQ(hasAvx2(), processor && !keptOff);
    overrideAvx2(false);
    EXPECT_FALSE(hasAvx2());
    overrideAvx2(true);
    EXPECT_EQ(hasAvx2(), processor);
    overrideAvx2(std::nullopt);
    EXPECT_EQ(hasAvx2(), processor && !keptOff);
}

}  // namespace
