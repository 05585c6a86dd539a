// A download's tag write held by the writer's seam (tagWriterHook) before one of its blocks
// until the window's thread lets it go, for the test and the benchmark of a window that
// answers while a large sound is tagged. Made on the window's thread: a writer that comes
// to the block on that thread is not held (nothing could let it go) but noted. A writer
// held elsewhere waits until let go, or for at most half a minute, so that a window that
// never answers ends the run with a failure rather than a hang.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/core/Id3Writer.h"

namespace sonivex::testing {

class HeldTagWrite {
public:
    explicit HeldTagWrite(int atBlock) : atBlock_(atBlock), windowThread_(std::this_thread::get_id()) {
        tagWriterHook() = [this] { reachBlock(); };
    }
    ~HeldTagWrite() {
        release();
        tagWriterHook() = nullptr;
    }
    HeldTagWrite(const HeldTagWrite&) = delete;
    HeldTagWrite& operator=(const HeldTagWrite&) = delete;

    // Whether the writer waits at the block now.
    bool holding() const { return holding_; }
    // Lets the writer go on, now or as it comes to the block.
    void release() {
        {
            std::lock_guard guard(lock_);
            released_ = true;
        }
        letGo_.notify_all();
    }
    // The blocks the writer came to, and whether it wrote on the window's thread.
    int blocks() const { return blocks_; }
    bool writtenOnWindowThread() const { return onWindowThread_; }

private:
    void reachBlock() {
        if (++blocks_ != atBlock_) return;
        if (std::this_thread::get_id() == windowThread_) {
            onWindowThread_ = true;
            return;
        }
        std::unique_lock guard(lock_);
        holding_ = true;
        letGo_.wait_for(guard, std::chrono::seconds(30), [this] { return released_; });
        holding_ = false;
    }

    const int atBlock_;
    const std::thread::id windowThread_;
    std::atomic<int> blocks_{0};
    std::atomic<bool> holding_{false};
    std::atomic<bool> onWindowThread_{false};
    std::mutex lock_;
    std::condition_variable letGo_;
    bool released_ = false;  // under lock_
};

}  // namespace sonivex::testing
