/*
 * Builds thunks from callable methods and calls them through their handles, checking the accepted
 * argument counts, the argument order, the results and the lifetime. A call goes through callThunk
 * into a Recorder or a lambda, and the test then compares what was captured with the value that
 * came back. Building answers 0 for a count or method it refuses, and each handle that was built
 * is freed by its test.
 */
#include "ui/core/MethodThunk.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace sonivex {
namespace {

// A method that notes the arguments it saw and answers a result of its own.
struct Recorder {
    std::vector<std::intptr_t> seen;
    std::intptr_t answer = 0;

    // The method captures this, so the Recorder must outlive the thunk. It reads exactly argCount
    // values, which must match the count the thunk is built with.
    ThunkMethod method(int argCount) {
        return [this, argCount](const std::intptr_t* args) {
            seen.assign(args, args + argCount);
            return answer;
        };
    }
};

TEST(MethodThunk, ArgumentCountsFromZeroToThirtyOne) {
    struct Row {
        const char* name;
        int argCount;
        bool builds;
    };
    for (const Row& row : {Row{"none", 0, true}, Row{"window procedure", 4, true}, Row{"largest", 31, true},
                           Row{"one too many", 32, false}, Row{"negative", -1, false}}) {
        Recorder recorder;
        // Rows that must fail pass a harmless method for 0 arguments, so only the count given to
        // the builder, 32 or -1, is out of range.
        const Thunk thunk = buildMethodThunk(recorder.method(row.builds ? row.argCount : 0), row.argCount);
        EXPECT_EQ(thunk != 0, row.builds) << row.name;
        if (thunk != 0) {
            EXPECT_EQ(thunkArgCount(thunk), row.argCount) << row.name;
            freeThunk(thunk);
        }
    }
    EXPECT_EQ(buildMethodThunk(nullptr, 2), 0);
}

TEST(MethodThunk, ArgumentsArriveInOrderAndTheResultComesBackUnchanged) {
    Recorder recorder;
    recorder.answer = -123456789;
    const Thunk thunk = buildMethodThunk(recorder.method(31), 31);
    std::vector<std::intptr_t> args(31);
    // The values 100 to 130 all differ, so swapped or dropped arguments show up.
    std::iota(args.begin(), args.end(), 100);
    const std::intptr_t* a = args.data();
    EXPECT_EQ(callThunk(thunk, {a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10],
                                a[11], a[12], a[13], a[14], a[15], a[16], a[17], a[18], a[19], a[20],
                                a[21], a[22], a[23], a[24], a[25], a[26], a[27], a[28], a[29], a[30]}),
              -123456789);
    EXPECT_EQ(recorder.seen, args);
    // Arguments the caller leaves out arrive as 0.
    callThunk(thunk, {7});
    EXPECT_EQ(recorder.seen[0], 7);
    EXPECT_EQ(recorder.seen[30], 0);
    freeThunk(thunk);
}

TEST(MethodThunk, TheMethodIsTakenWhenTheThunkIsBuilt) {
    int calledOld = 0;
    int calledNew = 0;
    ThunkMethod slot = [&](const std::intptr_t*) { return std::intptr_t(++calledOld); };
    const Thunk thunk = buildMethodThunk(slot, 0);
    // The thunk holds the method it was built from: the call answers 1 from the old counter.
    slot = [&](const std::intptr_t*) { return std::intptr_t(++calledNew); };
    EXPECT_EQ(callThunk(thunk, {}), 1);
    EXPECT_EQ(calledNew, 0);
    freeThunk(thunk);
}

TEST(MethodThunk, FreedThunksAnswerZeroAndARunningOneFinishes) {
    EXPECT_EQ(freeThunk(0), 0);
    Thunk self = 0;
    int afterFree = 0;
    self = buildMethodThunk(
        [&](const std::intptr_t* args) {
            freeThunk(self);  // the owner lets go while the method runs
            // Captures are still used after the free, so a running method must stay alive until it
            // returns.
            afterFree = static_cast<int>(args[0]) + 1;
            return std::intptr_t(afterFree);
        },
        1);
    EXPECT_EQ(callThunk(self, {41}), 42);
    EXPECT_EQ(afterFree, 42);
    EXPECT_EQ(callThunk(self, {41}), 0);
    EXPECT_EQ(freeThunk(self), 0);
    // A new thunk never takes a freed one's handle.
    const Thunk next = buildMethodThunk([](const std::intptr_t*) { return std::intptr_t(1); }, 0);
    EXPECT_NE(next, self);
    freeThunk(next);
}

}  // namespace
}  // namespace sonivex
