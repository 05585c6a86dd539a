// The signals that ask the program to end, turned into a message of the main loop. The
// handler does only what is safe inside one: it notes the signal in an atomic flag and
// writes to the loop's wake-up counter; the loop posts the message when it next looks at
// its queue, or when input held it back, once that hold is over: the loop's wait ends then
// whatever else it waits for.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cerrno>
#include <limits>

#include "platform/kernel/process.h"
#include "platform/win/internal.h"

namespace platform {
namespace detail {
namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr std::uint64_t kEndSignalMostHeldMs = 500;

std::atomic<int> caughtSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

struct EndTarget {
    Hwnd hwnd;
    UINT message = 0;
    bool everSet = false;  // the program got as far as its exit road once
};

EndTarget& endTarget() {
    static EndTarget target;
    return target;
}

// Since when waiting input holds the caught signal back (main thread only).
struct EndHold {
    bool held = false;
    std::uint64_t sinceMs = 0;
};

EndHold& endHold() {
    static EndHold hold;
    return hold;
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

// A signal that the program was started with ignored (`nohup`, a shell's background job
// for SIGINT) stays ignored, as whatever started it asked; it is neither caught nor given
// back, and the programs the board starts keep it ignored too (launch.h). SIGTERM, which
// every stop sends, always ends the program through its exit road.
bool leftIgnored(int number) {
    if (number == SIGTERM) return false;
    struct sigaction current {};
    return ::sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

}  // namespace

// The input that came before the signal is handled first: a file dropped just before it,
// which the program has already acknowledged to its source, is on the board when the exit
// saves it. Input that keeps coming holds the signal back for kEndSignalMostHeldMs at most.
void deliverEndSignal(bool inputWaiting, std::uint64_t nowMs) {
    EndHold& hold = endHold();
    if (caughtSignal.load(std::memory_order_relaxed) == 0) return;
    if (inputWaiting && (!hold.held || nowMs - hold.sinceMs < kEndSignalMostHeldMs)) {
        if (!hold.held) hold.sinceMs = nowMs;
        hold.held = true;
        return;
    }
    hold.held = false;
    const int number = caughtSignal.exchange(0);
    const EndTarget& target = endTarget();
    if (number != 0 && target.hwnd) postTo(target.hwnd, target.message, static_cast<WPARAM>(number), 0);
}

// The input that held the signal may bring no message (a click on a window that a modal
// box disabled, the pointer leaving for another program's window), and the loop then has
// nothing else to wake it: it must come back by itself when the hold ends.
std::uint64_t endSignalDueMs(std::uint64_t nowMs) {
    if (caughtSignal.load(std::memory_order_relaxed) == 0) return std::numeric_limits<std::uint64_t>::max();
    const EndHold& hold = endHold();
    return hold.held ? hold.sinceMs + kEndSignalMostHeldMs : nowMs;
}

// The loop cannot go on without its desktop, and returning into the call that found the
// loss would speak to the server again: the road is taken from here. A start that had no exit
// road yet has failed, and says so to whatever started it.
void endOnLostDesktop() {
    const EndTarget& target = endTarget();
    if (target.hwnd) sendTo(target.hwnd, target.message, SIGHUP, 0);
    if (!target.everSet) {
        std::fprintf(stderr, "sonivex: not started: the connection to the X server was lost\n");
        exitProcessNow(1);
    }
    exitProcessNow(0);
}

}  // namespace detail

void PostEndSignalsTo(Hwnd hwnd, UINT message) {
    detail::wakeDescriptor();  // made now: the handler must not be the first to ask for it
    detail::endTarget() = {hwnd, message, detail::endTarget().everSet || hwnd};
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    action.sa_handler = hwnd ? &detail::onEndSignal : SIG_DFL;
    for (int number : detail::kEndSignals)
        if (!detail::leftIgnored(number)) sigaction(number, &action, nullptr);
}

}  // namespace platform
