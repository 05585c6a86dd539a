/*
 * Registers C++ functions as integer handles, calls them through those handles and checks the
 * arguments that arrive. A handle of 0 means the registration was refused.
 */
#include "platform/win/Callables.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace platform {
namespace {

struct Seen {
    std::vector<std::intptr_t> args;
};

// The routine returns the count it was given, so the caller's result shows how many arguments
// arrived. It keeps a reference to seen, which must outlive the handle.
std::intptr_t recordingRoutine(Seen& seen, int argCount) {
    return RegisterCallable(
        [&seen](const std::intptr_t* args, int count) {
            seen.args.assign(args, args + count);
            return std::intptr_t{count};
        },
        argCount);
}

TEST(Callables, RoutineSeesEveryArgumentUpToThirtyOne) {
    Seen seen;
    const std::intptr_t routine = recordingRoutine(seen, 31);
    ASSERT_NE(routine, 0);
    std::vector<std::intptr_t> args(31);
    // Distinct values 1 to 31 expose a swapped or lost argument.
    std::iota(args.begin(), args.end(), 1);
    EXPECT_EQ(InvokeCallableArgs(routine, args.data(), 31), 31);
    EXPECT_EQ(seen.args, args);
    ReleaseCallable(routine);
}

TEST(Callables, MissingArgumentsArriveAsZero) {
    Seen seen;
    const std::intptr_t routine = recordingRoutine(seen, 17);
    EXPECT_EQ(InvokeCallable(routine, {7, 8}), 17);
    ASSERT_EQ(seen.args.size(), 17u);
    EXPECT_EQ(seen.args[0], 7);
    EXPECT_EQ(seen.args[1], 8);
    EXPECT_EQ(seen.args[16], 0);
    ReleaseCallable(routine);
}

TEST(Callables, BadRegistrationsAndHandlesGiveZero) {
    Seen seen;
    EXPECT_EQ(recordingRoutine(seen, kMaxCallableArgs + 1), 0);
    EXPECT_EQ(recordingRoutine(seen, -1), 0);
    EXPECT_EQ(RegisterCallable(nullptr, 2), 0);
    EXPECT_EQ(InvokeCallable(987654, {1}), 0);
}

}  // namespace
}  // namespace platform
