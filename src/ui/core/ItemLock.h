// The element item lock: the one lock of the component library. A worker that changes an
// element's items (a list view filled from a search, say) holds it meanwhile; the
// element's handlers, paints and callbacks on the window thread never wait on it but skip
// their work while another thread holds it. The owner of the data owns the lock; the
// element only points at it.
#pragma once

#include <mutex>

namespace sonivex {

class ItemLock {
public:
    // Never blocks: true when the lock was free or is already held by this thread.
    bool tryEnter() { return mutex_.try_lock(); }
    void enter() { mutex_.lock(); }
    void leave() { mutex_.unlock(); }

private:
    std::recursive_mutex mutex_;
};

// 1 when there is no lock or it was entered; 0 when another thread holds it.
int tryEnterLock(ItemLock* lock);
// Leaves a lock entered by tryEnterLock; nothing for no lock.
void leaveLock(ItemLock* lock);

}  // namespace sonivex
