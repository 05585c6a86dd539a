// Whether the wide forms may use AVX2: what the processor has, kept off by SX_NO_AVX2 or by a
// test's override.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/kernel/cpu.h"

namespace {

using platform::hasAvx2;
using platform::overrideAvx2;

// What the kernel says of this machine, a source of its own: "avx2" among the processor's
// flags in /proc/cpuinfo, which it lists only where the processor has AVX2 and the kernel
// saves its wide registers (no flags line at all off x86). Nothing when it cannot be read.
std::optional<bool> kernelListsAvx2() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    if (!cpuinfo) return std::nullopt;
    for (std::string line; std::getline(cpuinfo, line);) {
        if (!line.starts_with("flags")) continue;
        std::istringstream flags(line.substr(line.find(':') + 1));
        for (std::string flag; flags >> flag;)
            if (flag == "avx2") return true;
        return false;
    }
    return false;
}

// The run with SX_NO_AVX2 set (the ".scalar" tests) keeps every caller on the scalar forms;
// an override chooses either form for a test, never AVX2 where the machine lacks it, and
// hands the choice back when cleared.
TEST(Avx2, FollowsTheMachineTheEnvironmentAndTheOverride) {
    const std::optional<bool> machine = kernelListsAvx2();
    ASSERT_TRUE(machine.has_value()) << "/proc/cpuinfo cannot be read";
    const char* off = std::getenv("SX_NO_AVX2");
    const bool keptOff = off && *off && std::strcmp(off, "0") != 0;
    const struct {
        const char* name;
        std::optional<bool> override;
        bool expected;
    } cases[] = {
        {"as started", std::nullopt, *machine && !keptOff},
        {"scalar chosen", false, false},
        {"wide chosen", true, *machine},
        {"choice handed back", std::nullopt, *machine && !keptOff},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        overrideAvx2(c.override);
        EXPECT_EQ(hasAvx2(), c.expected);
    }
}

}  // namespace
