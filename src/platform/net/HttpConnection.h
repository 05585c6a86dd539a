// One TCP connection of the own HTTP client (HttpClient.h), every wait of it bounded: the
// connect by its time-out, every wait for the peer by the stall time-out counted from the
// last byte that moved, all of them by the transfer's total time-out; and every wait asks
// the caller's cancel test about ten times a second. The socket is non-blocking and closed
// with the object. Names resolve with getaddrinfo on a thread of their own, as curl's
// threaded resolver does, so that a resolver that hangs keeps to the connect time-out.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
// <chrono> itself holds a character that the GBK execution charset cannot take; <thread>
// brings the clocks without it.
#include <thread>

#include "platform/net/TransferRequest.h"

namespace platform::net {

// The bounds one transfer keeps, shared by its connections.
struct TransferWatch {
    using Clock = std::chrono::steady_clock;
    Clock::time_point end = Clock::time_point::max();  // the total time-out
    long stallMs = 0;                                  // 0: no stall bound
    const std::function<bool()>* cancelled = nullptr;

    bool isCancelled() const { return cancelled != nullptr && *cancelled && (*cancelled)(); }
    // Waits until `until` (bounded by the end), asking the cancel test; Done, TimedOut when
    // the total time-out came first, or Cancelled.
    TransferEnd pauseUntil(Clock::time_point until, std::string& error) const;
};

class HttpConnection {
public:
    explicit HttpConnection(const TransferWatch& watch) : watch_(watch) {}
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    // Resolves the host and connects to its first address that takes the connection, within
    // timeoutMs (and the total). Done, Unreachable, TimedOut or Cancelled.
    TransferEnd open(const std::string& host, int port, long timeoutMs, std::string& error);
    // Done once every byte is sent; SendFailed, TimedOut or Cancelled.
    TransferEnd send(std::string_view bytes, std::string& error);
    // Waits for bytes and puts what arrived into `into` (empty: the peer closed). Done,
    // Broken (a reset), TimedOut or Cancelled.
    TransferEnd receive(std::string& into, std::string& error);

private:
    struct Resolution;
    TransferEnd resolve(const std::string& host, int port, TransferWatch::Clock::time_point until,
                        std::shared_ptr<Resolution>& names, std::string& error);
    // Waits until the socket is ready for `events`, or until `until`.
    TransferEnd waitReady(short events, TransferWatch::Clock::time_point until, std::string& error);
    TransferWatch::Clock::time_point stallEnd() const;

    const TransferWatch& watch_;
    int fd_ = -1;
    TransferWatch::Clock::time_point lastMoved_;
};

}  // namespace platform::net
