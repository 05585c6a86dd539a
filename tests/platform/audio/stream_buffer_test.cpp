// The byte source over an address still arriving: reads wait for bytes, and every wait
// ends on new bytes, the fetch's end, or a stop.
#include "platform/audio/StreamBuffer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <functional>
#include <thread>

namespace platform::audio {
namespace {

class StreamBufferTest : public ::testing::Test {
protected:
    // Runs work on another thread once the reader is (very likely) waiting; the results
    // do not depend on that timing, only on what the reader got.
    void later(std::function<void()> work) {
        writer_ = std::thread([work = std::move(work)] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            work();
        });
    }
    void TearDown() override {
        if (writer_.joinable()) writer_.join();
    }
    std::string readUpTo(ByteSource& source, std::size_t count) {
        std::string out(count, '\0');
        out.resize(source.read(out.data(), count));
        return out;
    }

    std::shared_ptr<StreamBuffer> buffer_ = std::make_shared<StreamBuffer>();
    std::atomic<bool> stop_{false};
    std::unique_ptr<ByteSource> source_ = makeStreamSource(buffer_, stop_);
    std::thread writer_;
};

TEST_F(StreamBufferTest, ReadWaitsUntilAllItAskedForHasArrived) {
    buffer_->append("ab", 2);
    later([this] {
        buffer_->append("cd", 2);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        buffer_->append("ef", 2);
        buffer_->finish(true);
    });
    EXPECT_FALSE(source_->complete());
    EXPECT_EQ(readUpTo(*source_, 6), "abcdef");
    EXPECT_EQ(readUpTo(*source_, 6), "");
    EXPECT_TRUE(source_->complete());
    EXPECT_EQ(source_->size(), 6);
    // Seeking back reads what is there at once.
    EXPECT_EQ(source_->seek(-4, SEEK_END), 2);
    EXPECT_EQ(readUpTo(*source_, 3), "cde");
}

// A body of several blocks, appended in pieces that straddle their edges, reads back whole:
// in one read, in a read across an edge, and as the body taken at the end.
TEST_F(StreamBufferTest, ABodyOfSeveralBlocksReadsBackWholeAcrossTheirEdges) {
    constexpr std::size_t kBlock = StreamBuffer::kBlockBytes;
    std::string body(2 * kBlock + 777, '\0');
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7 + i / 4093);
    constexpr std::size_t kPiece = 100003;
    for (std::size_t at = 0; at < body.size(); at += kPiece)
        buffer_->append(body.data() + at, std::min(kPiece, body.size() - at));
    buffer_->finish(true);
    EXPECT_EQ(source_->size(), static_cast<std::int64_t>(body.size()));
    EXPECT_TRUE(readUpTo(*source_, body.size() + 10) == body);
    for (const std::size_t at : {kBlock - 3, 2 * kBlock - 1, 2 * kBlock}) {
        ASSERT_EQ(source_->seek(static_cast<std::int64_t>(at), SEEK_SET), static_cast<std::int64_t>(at));
        EXPECT_EQ(readUpTo(*source_, 6), body.substr(at, 6)) << at;
    }
    EXPECT_TRUE(buffer_->take() == body);
}

TEST_F(StreamBufferTest, FailedFetchEndsTheWaitWithWhatArrived) {
    buffer_->setExpectedSize(100);
    buffer_->append("abc", 3);
    EXPECT_EQ(source_->size(), 100) << "the announced length while the body arrives";
    later([this] { buffer_->finish(false); });
    EXPECT_EQ(readUpTo(*source_, 10), "abc");
    EXPECT_EQ(source_->size(), 3) << "the length of what arrived once the fetch ended";
    EXPECT_FALSE(buffer_->succeeded());
}

TEST_F(StreamBufferTest, StopEndsTheWait) {
    buffer_->append("ab", 2);
    later([this] { stop_.store(true); });
    EXPECT_EQ(readUpTo(*source_, 10), "ab");
    EXPECT_EQ(readUpTo(*source_, 10), "");
}

TEST_F(StreamBufferTest, NothingIsAwaitedPastTheAnnouncedEnd) {
    buffer_->setExpectedSize(4);
    buffer_->append("abcd", 4);
    // Were the read at the end to wait for the fetch's end, only this stop would end it.
    std::atomic<bool> readerDone{false};
    std::atomic<bool> stopped{false};
    later([&] {
        for (int i = 0; i < 200 && !readerDone.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        stopped.store(!readerDone.load());
        stop_.store(true);
    });
    EXPECT_EQ(readUpTo(*source_, 4), "abcd");
    EXPECT_EQ(readUpTo(*source_, 4), "");
    readerDone.store(true);
    writer_.join();
    EXPECT_FALSE(stopped.load());
}

TEST_F(StreamBufferTest, UnknownLengthHasNoEndToSeekFrom) {
    buffer_->append("abcd", 4);
    EXPECT_EQ(source_->size(), -1);
    EXPECT_EQ(source_->seek(0, SEEK_END), -1);
    EXPECT_EQ(source_->seek(2, SEEK_SET), 2);
    buffer_->finish(true);
    EXPECT_EQ(source_->seek(0, SEEK_END), 4);
}

TEST(ByteSource, ReadWholeRefusesMoreThanItsLimit) {
    auto source = makeMemorySource("0123456789");
    EXPECT_EQ(readWhole(*source, 10), std::optional<std::string>("0123456789"));
    EXPECT_FALSE(readWhole(*source, 9));
}

// Offsets come from the file's own fields through the decoders: a huge one must fail and
// leave the place where it was, with no signed overflow on the way (the sanitizer build
// stops on one).
TEST(ByteSource, SeeksThatWouldOverflowFailOnEverySource) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    auto buffer = std::make_shared<StreamBuffer>();
    buffer->append("0123456789", 10);
    buffer->finish(true);
    std::atomic<bool> stop{false};
    char path[] = "/tmp/sx-seek-XXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "0123456789", 10), 10);
    ::close(fd);
    std::unique_ptr<ByteSource> sources[] = {makeMemorySource("0123456789"), makeStreamSource(buffer, stop),
                                             openFileSource(path)};
    ::unlink(path);
    for (auto& source : sources) {
        ASSERT_NE(source, nullptr);
        ASSERT_EQ(source->seek(4, SEEK_SET), 4);
        EXPECT_EQ(source->seek(kMax, SEEK_CUR), -1);
        EXPECT_EQ(source->seek(kMax, SEEK_END), -1);
        EXPECT_EQ(source->seek(std::numeric_limits<std::int64_t>::min(), SEEK_CUR), -1);
        EXPECT_EQ(source->tell(), 4);
        EXPECT_EQ(source->seek(kMax - 4, SEEK_CUR), kMax) << "the largest place is still reachable";
        char byte = 0;
        EXPECT_EQ(source->read(&byte, 1), 0u) << "nothing to read there";
    }
}

}  // namespace
}  // namespace platform::audio
