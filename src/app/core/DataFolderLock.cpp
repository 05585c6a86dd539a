#include "app/core/DataFolderLock.h"

#include <mutex>
#include <utility>

#include "platform/win/win.h"

namespace sonivex {

namespace {

// Saves run on the main thread and on workers (a setting written where it is set): the lock
// and its channel are asked under one mutex.
struct HeldLock {
    std::mutex mutex;
    std::unique_ptr<platform::InstanceLock> lock;
    std::function<void(const std::string&)> notice;
    bool toldLost = false;
};

HeldLock& held() {
    static HeldLock state;
    return state;
}

}  // namespace

void holdDataFolderLock(std::unique_ptr<platform::InstanceLock> lock) {
    std::lock_guard guard(held().mutex);
    held().lock = std::move(lock);
    held().toldLost = false;
}

bool holdsDataFolderLock() {
    std::lock_guard guard(held().mutex);
    return held().lock && held().lock->acquired();
}

void releaseDataFolderLock() {
    std::lock_guard guard(held().mutex);
    held().lock.reset();
}

int openLaterStartsChannel(std::string& failure) {
    std::lock_guard guard(held().mutex);
    if (!held().lock) return -1;
    const int channel = held().lock->callChannel();
    failure = held().lock->channelFailure();
    return channel;
}

bool takeLaterStartCalls(std::uint32_t* userTime) {
    std::lock_guard guard(held().mutex);
    return held().lock && held().lock->takeCalls(userTime);
}

bool mayWriteDataFolder() {
    std::string why;
    std::function<void(const std::string&)> notice;
    {
        HeldLock& state = held();
        std::lock_guard guard(state.mutex);
        if (!state.lock) return true;
        if (state.lock->holdsFolder()) {
            state.toldLost = false;
            return true;
        }
        if (state.toldLost) return false;
        // The notice shows a box, which the window's thread alone can: a refusal met on
        // another thread is told by the next one met there.
        if (platform::WindowSystemReady() && !platform::IsMainThread()) return false;
        state.toldLost = true;
        why = state.lock->heldElsewhere() ? "another board holds " + state.lock->path() : state.lock->failure();
        notice = state.notice;
    }
    if (notice) notice(why);
    return false;
}

void setDataFolderLostNotice(std::function<void(const std::string& why)> notice) {
    std::lock_guard guard(held().mutex);
    held().notice = std::move(notice);
}

void closeLaterStartsChannel() {
    std::lock_guard guard(held().mutex);
    if (held().lock) held().lock->closeChannel();
}

void reopenLaterStartsChannel() {
    std::lock_guard guard(held().mutex);
    if (held().lock) held().lock->reopenChannel();
}

}  // namespace sonivex
