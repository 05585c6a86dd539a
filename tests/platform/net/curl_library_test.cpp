// libcurl is loaded with the first transfer, not with the program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/net/CurlTransfer.h"

namespace platform::net {
namespace {

bool curlMapped() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find("/libcurl.so") != std::string::npos) return true;
    }
    return false;
}

// Runs in a freshly started copy of the test program (the thread-safe death-test style execs
// it again), so that no earlier test of this process has loaded curl.
TEST(CurlLibrary, LoadsWithTheFirstTransferNotWithTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const bool atStart = curlMapped() || curl::loaded();
            CurlTransfer transfer;
            const bool ready = transfer.handle() != nullptr && curl::loaded() && curlMapped();
            std::exit(!atStart && ready ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace platform::net
