/*
 * Decides whether callers may use their wide forms by joining the processor's own answer, the
 * environment and a test override, then stores the result for later callers to load.
 */
#include "platform/kernel/cpu.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// -1 none, 0 scalar, 1 wide where the processor has it.
std::atomic<int> avx2Override{-1};

bool processorHasAvx2() {
#if defined(__x86_64__)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

}  // namespace

namespace cpu_detail {

std::atomic<int> avx2Answer{-1};

int workOutAvx2() {
    static const bool has = processorHasAvx2();
    static const bool allowed = [] {
        const char* off = std::getenv("SX_NO_AVX2");
        return !off || !*off || std::strcmp(off, "0") == 0;
    }();
    const int forced = avx2Override.load(std::memory_order_relaxed);
    // The conditional operator binds last, so has limits both sources: with has false, a forced 1
    // still gives 0. A forced value otherwise outranks the environment.
    const int answer = has && (forced < 0 ? allowed : forced == 1) ? 1 : 0;
    avx2Answer.store(answer, std::memory_order_relaxed);
    return answer;
}

}  // namespace cpu_detail

void overrideAvx2(std::optional<bool> use) {
    avx2Override.store(use ? (*use ? 1 : 0) : -1, std::memory_order_relaxed);
    // Worked out again at the next question.
    cpu_detail::avx2Answer.store(-1, std::memory_order_relaxed);
}

}  // namespace platform
