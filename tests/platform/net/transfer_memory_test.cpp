// Memory that runs out inside a transfer, over http (the own client) and https (libcurl,
// whose C frames no exception may cross): a header line or a body kept as it arrives, or a
// caller's sink that throws, ends the transfer as failed with no exception out of it. This
// program's operator new refuses, on the thread that asks for it, blocks past a size.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <string>

#include "platform/net/ConnectTo.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/Transfer.h"
#include "support/SoundSite.h"

namespace {

// 0: every size is given.
thread_local std::size_t refusedFrom = 0;

void* allocate(std::size_t n) {
    if (refusedFrom != 0 && n >= refusedFrom) throw std::bad_alloc();
    void* block = std::malloc(n == 0 ? 1 : n);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

}  // namespace

// These operators are the program's only ones, so malloc and free pair up; GCC, which sees
// free called where it knows operator new's pointers go, cannot tell that at every -O level.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return allocate(n);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t& tag) noexcept { return operator new(n, tag); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
#pragma GCC diagnostic pop

namespace platform::net {
namespace {

using sxtest::SoundSite;

constexpr std::size_t kRefusedFrom = 32 << 10;

class TransferMemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        pem_ = (std::filesystem::temp_directory_path() / ("sx-memory-" + std::to_string(::getpid()) + ".pem")).string();
        ASSERT_TRUE(site_.enableTls(pem_));
        setTrustedCertificates(pem_);
        // A header line and a body, each past the size refused.
        site_.serve("/long-header", "short", "200 OK", {"X-Long: " + std::string(60 << 10, 'h')});
        site_.serve("/long-body", std::string(200 << 10, 'b'));
    }
    void TearDown() override {
        setTrustedCertificates("");
        std::filesystem::remove(pem_);
    }

    SoundSite site_;
    std::string pem_;
};

TEST_F(TransferMemoryTest, MemoryThatRunsOutInACallbackEndsTheTransferAsFailed) {
    const struct {
        const char* name;
        const char* path;
        bool sinkThrows;  // else the request keeps the body itself
        HttpOutcome outcome;
    } rows[] = {
        {"a header line kept", "/long-header", false, HttpOutcome::NoResponse},
        {"the body kept", "/long-body", false, HttpOutcome::ReadFailed},
        {"the caller's sink", "/long-body", true, HttpOutcome::ReadFailed},
    };
    for (const bool https : {false, true}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(https ? "https, " : "http, ") + row.name);
            HttpRequest request;
            request.address = https ? site_.tlsAddress(row.path) : site_.address(row.path);
            request.timeoutMs = 5000;
            int sunk = 0;
            if (row.sinkThrows) {
                request.bodySink = [&](std::string_view, std::string_view) -> bool {
                    if (++sunk == 2) throw std::bad_alloc();
                    return true;
                };
            }
            HttpResponse response;
            refusedFrom = row.sinkThrows ? 0 : kRefusedFrom;
            EXPECT_NO_THROW(response = performRequest(request));
            refusedFrom = 0;
            // The own client reports where it stopped less finely: a failed request either way.
            if (https) {
                EXPECT_EQ(response.outcome, row.outcome);
            }
            EXPECT_NE(response.outcome, HttpOutcome::Done);
            EXPECT_LT(response.body.size(), std::size_t{200 << 10});
            if (row.sinkThrows) {
                EXPECT_EQ(sunk, 2) << "the sink was called after it threw";
            }
        }
    }
}

// The transfer says why it ended, so that a caller can tell the user.
TEST_F(TransferMemoryTest, TheTransferSaysMemoryRanOut) {
    for (const std::string& address : {site_.address("/long-header"), site_.tlsAddress("/long-header")}) {
        SCOPED_TRACE(address);
        TransferRequest request;
        request.address = address;
        TransferReport report;
        refusedFrom = kRefusedFrom;
        EXPECT_NO_THROW(report = runTransfer(request, {}));
        refusedFrom = 0;
        EXPECT_EQ(report.end, TransferEnd::OutOfMemory);
        EXPECT_EQ(report.error, kOutOfMemoryError);
    }
}

}  // namespace
}  // namespace platform::net
