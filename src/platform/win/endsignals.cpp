// The signals that ask the program to end, turned into a message of the main loop. The
// handler does only what is safe inside one: it notes the signal in an atomic flag and
// writes to the loop's wake-up counter; the loop posts the message when it next looks at
// its queue.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/win/internal.h"

namespace platform {
namespace detail {
namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};

std::atomic<int> caughtSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

struct EndTarget {
    Hwnd hwnd;
    UINT message = 0;
};

EndTarget& endTarget() {
    static EndTarget target;
    return target;
}

void onEndSignal(int number) {
    const int savedErrno = errno;
    caughtSignal.store(number);
    const int fd = wakeDescriptor();
    const std::uint64_t one = 1;
    if (fd >= 0 && ::write(fd, &one, sizeof one) < 0) {
        // The counter is full: the loop is awake anyway.
    }
    errno = savedErrno;
}

}  // namespace

// The input that came before the signal is handled first: a file dropped just before it,
// which the program has already acknowledged to its source, is on the board when the exit
// saves it. Input that keeps coming holds the signal back for kEndSignalMostHeldMs at most.
void deliverEndSignal(bool inputWaiting, std::uint64_t nowMs) {
    constexpr std::uint64_t kEndSignalMostHeldMs = 500;
    static std::uint64_t heldSince = 0;
    static bool held = false;
    if (caughtSignal.load(std::memory_order_relaxed) == 0) return;
    if (inputWaiting && (!held || nowMs - heldSince < kEndSignalMostHeldMs)) {
        if (!held) heldSince = nowMs;
        held = true;
        return;
    }
    held = false;
    const int number = caughtSignal.exchange(0);
    const EndTarget& target = endTarget();
    if (number != 0 && target.hwnd) postTo(target.hwnd, target.message, static_cast<WPARAM>(number), 0);
}

}  // namespace detail

void PostEndSignalsTo(Hwnd hwnd, UINT message) {
    detail::wakeDescriptor();  // made now: the handler must not be the first to ask for it
    detail::endTarget() = {hwnd, message};
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    action.sa_handler = hwnd ? &detail::onEndSignal : SIG_DFL;
    for (int number : detail::kEndSignals) sigaction(number, &action, nullptr);
}

}  // namespace platform
