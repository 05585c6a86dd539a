/*
 * Opens a TCP stream to a host and moves bytes over it, reporting how each step ended as a
 * TransferEnd with a text for failures. open comes first: it takes the address list from resolve,
 * leaves the connected socket in fd_ and starts the stall clock. send and receive then try the
 * socket call at once and turn to waitReady when it would block. lastMoved_ ties them together:
 * open, send and receive set it, and stallEnd makes the next wait's deadline of it. The waits
 * sleep in slices of at most kCancelSlice and look at the cancel test and the clock between them.
 */
#include "platform/net/HttpConnection.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace platform::net {
namespace {

using Clock = TransferWatch::Clock;

// The longest a wait goes without asking the cancel test.
constexpr auto kCancelSlice = std::chrono::milliseconds(100);
constexpr std::size_t kReceiveBlock = 16 * 1024;

std::string systemError(int code) { return std::strerror(code); }

// AF_UNSPEC asks for IPv4 and IPv6 addresses alike; SOCK_STREAM keeps an address from being listed
// once per socket type.
constexpr addrinfo hintsFor(int flags) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = flags;
    return hints;
}
constexpr addrinfo kNameHints = hintsFor(AI_NUMERICSERV);
// With AI_NUMERICHOST a host that is no literal address fails at once, without a name lookup.
constexpr addrinfo kNumericHints = hintsFor(AI_NUMERICSERV | AI_NUMERICHOST);

}  // namespace

// A name resolved on a thread of its own, so that the wait for it keeps the transfer's
// time-outs and cancel test (getaddrinfo cannot be cut short); a wait that gives up leaves
// the thread to finish, and the last owner frees what it found.
struct HttpConnection::Resolution {
    // Guards the fields below once the thread runs; the path for a literal address starts no
    // thread and writes found without it.
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    int code = 0;
    addrinfo* found = nullptr;
    ~Resolution() {
        if (found != nullptr) ::freeaddrinfo(found);
    }
};

// Leaves the found addresses in names, which then owns the list; on a failure names stays as it
// was.
TransferEnd HttpConnection::resolve(const std::string& host, int port, Clock::time_point until,
                                    std::shared_ptr<Resolution>& names, std::string& error) {
    auto job = std::make_shared<Resolution>();
    // An address needs no resolver, nor a thread to wait for it on.
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &kNumericHints, &job->found) == 0) {
        names = std::move(job);
        return TransferEnd::Done;
    }
    // The lambda holds copies of job, host and service, because resolve may return on a time-out
    // or cancel while getaddrinfo still runs. A reference to a local would dangle then.
    std::thread([job, host, service = std::to_string(port)] {
        // The lookup writes to locals and takes the mutex afterwards. Held during getaddrinfo, the
        // mutex would block the waiter, which needs it back after each slice to look at the time.
        addrinfo* found = nullptr;
        const int code = ::getaddrinfo(host.c_str(), service.c_str(), &kNameHints, &found);
        std::lock_guard<std::mutex> lock(job->mutex);
        job->code = code;
        job->found = found;
        job->finished = true;
        job->done.notify_all();
    }).detach();
    std::unique_lock<std::mutex> lock(job->mutex);
    // finished is read under the mutex, so a result posted between this test and the wait is not
    // missed, and a spurious wake-up just goes round again.
    while (!job->finished) {
        if (watch_.isCancelled()) return TransferEnd::Cancelled;
        const Clock::time_point now = Clock::now();
        if (now >= until || now >= watch_.end) {
            error = "could not resolve host " + host + " within the time-out";
            return TransferEnd::TimedOut;
        }
        // The nearest bound wins: with 250 ms left to connect and 40 ms left in total, the wait is
        // 40 ms. The test above has made sure that both rests are positive.
        job->done.wait_for(lock, std::min<Clock::duration>({until - now, watch_.end - now, kCancelSlice}));
    }
    if (job->code != 0) {
        error = "could not resolve host " + host + ": " + ::gai_strerror(job->code);
        return TransferEnd::Unreachable;
    }
    // The lock still holds the mutex inside this object. That is sound because names, owned by the
    // caller, keeps the object alive past the unlock on return.
    names = std::move(job);
    return TransferEnd::Done;
}

// The total time-out is tested before `until`, so it wins when both have passed. With `until` 500
// ms away and the end 300 ms away, this sleeps about three slices and answers TimedOut.
TransferEnd TransferWatch::pauseUntil(Clock::time_point until, std::string& error) const {
    for (;;) {
        if (isCancelled()) return TransferEnd::Cancelled;
        const Clock::time_point now = Clock::now();
        if (now >= end) {
            error = "the transfer took longer than its time-out";
            return TransferEnd::TimedOut;
        }
        if (now >= until) return TransferEnd::Done;
        std::this_thread::sleep_for(std::min<Clock::duration>({until - now, end - now, kCancelSlice}));
    }
}

HttpConnection::~HttpConnection() {
    if (fd_ >= 0) ::close(fd_);
}

// Done means that poll reported something, which may be an error or a hang-up instead of the
// wanted event; the socket call that follows finds out which.
TransferEnd HttpConnection::waitReady(short events, Clock::time_point until, std::string& error) {
    for (;;) {
        if (watch_.isCancelled()) return TransferEnd::Cancelled;
        const Clock::time_point now = Clock::now();
        if (now >= until || now >= watch_.end) {
            error = now >= watch_.end ? "the transfer took longer than its time-out"
                                      : "the server sent nothing within the time-out";
            return TransferEnd::TimedOut;
        }
        const auto slice = std::min<Clock::duration>({until - now, watch_.end - now, kCancelSlice});
        pollfd ready{fd_, events, 0};
        // Rounded up because poll takes whole milliseconds: a rest of 0.4 ms would be cut to 0,
        // and the loop would spin without sleeping until the deadline.
        const int waitMs = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(slice).count());
        const int answer = ::poll(&ready, 1, waitMs);
        if (answer > 0) return TransferEnd::Done;
        // A signal (EINTR) or an elapsed slice goes round the loop, which works out the remaining
        // time afresh.
        if (answer < 0 && errno != EINTR) {
            error = systemError(errno);
            return TransferEnd::Broken;
        }
    }
}

// A last byte at second 10 and a stallMs of 30000 give second 40. Without a stall bound the result
// is the far end of the clock, so the total time-out alone decides.
Clock::time_point HttpConnection::stallEnd() const {
    return watch_.stallMs > 0 ? lastMoved_ + std::chrono::milliseconds(watch_.stallMs) : Clock::time_point::max();
}

// One deadline covers the lookup and the whole address list: of 30000 ms, a lookup of 5 s leaves
// 25 s for the connects together. A time-out of zero or less counts as 1 ms.
TransferEnd HttpConnection::open(const std::string& host, int port, long timeoutMs, std::string& error) {
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 1L));
    std::shared_ptr<Resolution> names;
    if (const TransferEnd end = resolve(host, port, until, names, error); end != TransferEnd::Done) return end;
    // Unreachable also means "try the next address" here: the loop goes on while end keeps this
    // value, and a time-out or cancel stops it.
    TransferEnd end = TransferEnd::Unreachable;
    error = "could not connect to " + host;
    for (const addrinfo* at = names->found; at != nullptr && end == TransferEnd::Unreachable; at = at->ai_next) {
        // Non-blocking, so that connect returns with EINPROGRESS and waitReady can bound the wait;
        // close-on-exec keeps the socket out of programs started meanwhile.
        fd_ = ::socket(at->ai_family, at->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, at->ai_protocol);
        if (fd_ < 0) continue;
        int code = ::connect(fd_, at->ai_addr, at->ai_addrlen) == 0 ? 0 : errno;
        if (code == EINPROGRESS) {
            const TransferEnd waited = waitReady(POLLOUT, until, error);
            socklen_t size = sizeof code;
            if (waited == TransferEnd::Cancelled || waited == TransferEnd::TimedOut) {
                end = waited;
                if (waited == TransferEnd::TimedOut) error = "could not connect to " + host + " within the time-out";
            } else if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &code, &size) != 0) {
                code = errno;
            }
        }
        if (end == TransferEnd::Unreachable && code == 0) {
            end = TransferEnd::Done;
        } else {
            ::close(fd_);
            // Reset so that the destructor does not close the same number again, which might by
            // then belong to another file.
            fd_ = -1;
            if (end == TransferEnd::Unreachable) error = "could not connect to " + host + ": " + systemError(code);
        }
    }
    // The stall time counts from here, so a slow lookup or connect does not use up the first wait
    // for the peer.
    lastMoved_ = Clock::now();
    return end;
}

TransferEnd HttpConnection::send(std::string_view bytes, std::string& error) {
    while (!bytes.empty()) {
        // The kernel may take part of the bytes; the loop sends the rest. MSG_NOSIGNAL turns a
        // closed peer into an error code instead of a SIGPIPE, which by default ends the process.
        const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(sent));
            lastMoved_ = Clock::now();
            continue;
        }
        if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            error = "sending the request failed: " + systemError(errno);
            return TransferEnd::SendFailed;
        }
        if (const TransferEnd end = waitReady(POLLOUT, stallEnd(), error); end != TransferEnd::Done) return end;
    }
    return TransferEnd::Done;
}

// The buffer is stretched to a full block for recv and cut to what came, so earlier content is
// lost. Failures clear it, lest filler bytes pass for received ones.
TransferEnd HttpConnection::receive(std::string& into, std::string& error) {
    into.resize(kReceiveBlock);
    for (;;) {
        const ssize_t got = ::recv(fd_, into.data(), into.size(), 0);
        // Zero bytes is the peer's orderly close: it gives Done with an empty string, which the
        // caller must tell from data.
        if (got >= 0) {
            into.resize(static_cast<std::size_t>(got));
            lastMoved_ = Clock::now();
            return TransferEnd::Done;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            error = "the connection broke off: " + systemError(errno);
            into.clear();
            return TransferEnd::Broken;
        }
        if (const TransferEnd end = waitReady(POLLIN, stallEnd(), error); end != TransferEnd::Done) {
            into.clear();
            return end;
        }
    }
}

}  // namespace platform::net
