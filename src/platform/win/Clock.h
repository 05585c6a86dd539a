// The one clock of the window system. Timers, waits, hover reports, double-click timing
// and Sleep read it; tests replace it with a virtual clock and move time by hand, so a
// 10 ms timer or a two-second wait runs exactly and at once.
//
// Header-only so that kernel services can read the same clock without linking the
// window module.
#pragma once

#include <atomic>
#include <cstdint>
// <chrono> itself holds a character that the GBK execution charset cannot take; <thread>
// brings the clocks and sleep_for without it.
#include <thread>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start; never goes back.
    virtual std::uint64_t nowMs() = 0;
    // Blocks the calling thread for ms (a virtual clock moves itself forward instead).
    virtual void sleepMs(std::uint64_t ms) = 0;
    // A virtual clock lets an idle message loop jump to its next deadline instead of waiting.
    virtual bool isVirtual() const { return false; }
    // Moves a virtual clock forward to at least `deadline`; the real clock ignores it.
    virtual void advanceTo(std::uint64_t deadline) { (void)deadline; }
};

class RealClock final : public Clock {
public:
    std::uint64_t nowMs() override {
        using namespace std::chrono;
        return static_cast<std::uint64_t>(
            duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    void sleepMs(std::uint64_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

class VirtualClock final : public Clock {
public:
    explicit VirtualClock(std::uint64_t start = 1000) : now_(start) {}
    std::uint64_t nowMs() override { return now_.load(); }
    void sleepMs(std::uint64_t ms) override { advance(ms); }
    bool isVirtual() const override { return true; }
    void advance(std::uint64_t ms) { now_ += ms; }
    void advanceTo(std::uint64_t deadline) override {
        std::uint64_t cur = now_.load();
        while (cur < deadline && !now_.compare_exchange_weak(cur, deadline)) {
        }
    }

private:
    std::atomic<std::uint64_t> now_;
};

namespace detail {
inline RealClock& realClock() {
    static RealClock clock;
    return clock;
}
inline std::atomic<Clock*>& currentClock() {
    static std::atomic<Clock*> clock{nullptr};
    return clock;
}
}  // namespace detail

inline Clock& clock() {
    Clock* c = detail::currentClock().load();
    return c ? *c : detail::realClock();
}

// Installs a clock (nullptr restores the real one). The caller keeps it alive.
inline void setClock(Clock* c) { detail::currentClock().store(c); }

// Installs a virtual clock for the life of a test scope.
class ScopedVirtualClock {
public:
    explicit ScopedVirtualClock(std::uint64_t start = 1000) : clock_(start) { setClock(&clock_); }
    ~ScopedVirtualClock() { setClock(nullptr); }
    ScopedVirtualClock(const ScopedVirtualClock&) = delete;
    ScopedVirtualClock& operator=(const ScopedVirtualClock&) = delete;
    VirtualClock& operator*() { return clock_; }
    VirtualClock* operator->() { return &clock_; }

private:
    VirtualClock clock_;
};

// Milliseconds since the system started, wrapping at 32 bits as GetTickCount does.
inline std::uint32_t clockTicks() { return static_cast<std::uint32_t>(clock().nowMs()); }

}  // namespace platform
