/*
 * Checks that trace entries are kept only while a Scope lives, in recording order, and that none
 * is lost when several threads record at once.
 */
#include "platform/trace.h"

#include <gtest/gtest.h>

#include <thread>

namespace platform::trace {
namespace {

TEST(Trace, RecordsOnlyWhileOnAndScopeRestores) {
    EXPECT_FALSE(isRecording());
    EXPECT_FALSE(record("k", "ignored"));
    {
        Scope scope;
        EXPECT_TRUE(record("open-address", "http://a/"));
        EXPECT_TRUE(record("other", "x"));
        EXPECT_TRUE(record("open-address", "https://b/"));
        EXPECT_EQ(texts("open-address"), (std::vector<std::string>{"http://a/", "https://b/"}));
        // Taking empties the log, so the filtered read above has to come first.
        const auto all = take();
        ASSERT_EQ(all.size(), 3u);
        EXPECT_EQ(all[1], (Entry{"other", "x"}));
        EXPECT_TRUE(entries().empty());
    }
    EXPECT_FALSE(isRecording());
    EXPECT_TRUE(entries().empty());
}

TEST(Trace, ConcurrentRecordsAreAllKept) {
    Scope scope;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 250; ++i) record("k", "v");
        });
    }
    // All writers must finish before the count: 4 threads of 250 records make the 1000.
    for (auto& t : threads) t.join();
    EXPECT_EQ(texts("k").size(), 1000u);
}

}  // namespace
}  // namespace platform::trace
