// What the processor can do beyond the build's baseline, asked once. A routine with a wide
// form checks here at the call rather than having the loader pick a clone: a clone's
// resolver runs before a sanitizer's runtime is up.
#pragma once

#include <atomic>
#include <optional>

namespace platform {

namespace cpu_detail {
// The answer once worked out: -1 not yet, 0 scalar, 1 wide.
extern std::atomic<int> avx2Answer;
int workOutAvx2();
}  // namespace cpu_detail

// Whether the processor has AVX2 (false off x86-64) and the wide forms may use it. The
// environment variable SX_NO_AVX2, set to anything but "" or "0" when this is first asked,
// keeps every caller on its scalar form, as on a processor without AVX2. Asked for every row
// of a picture composed or compared, so the answer is one load once worked out.
inline bool hasAvx2() {
    int answer = cpu_detail::avx2Answer.load(std::memory_order_relaxed);
    if (answer < 0) answer = cpu_detail::workOutAvx2();
    return answer == 1;
}

// For tests, which run the scalar and the wide forms on one machine: false keeps the
// callers on their scalar forms, true lets them use AVX2 where the processor has it (never
// where it has not), none goes back to what the processor and SX_NO_AVX2 say.
void overrideAvx2(std::optional<bool> use);

}  // namespace platform
