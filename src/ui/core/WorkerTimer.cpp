#include "ui/core/WorkerTimer.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "base/Threads.h"
#include "platform/win/win.h"
#include "ui/core/Events.h"

namespace sonivex {

using namespace platform;

// What the loop thread and the GUI thread share. The loop waits on `wake`, so a stop ends
// its wait at once instead of after the interval.
struct WorkerTimer::LoopState {
    std::atomic<bool> stop{false};
    std::atomic<int> interval{0};
    std::atomic<std::intptr_t> routine{0};
    std::atomic<int> waitMode{0};
    std::mutex mutex;
    std::condition_variable wake;

    void requestStop() {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        wake.notify_all();
    }
};

int WorkerTimer::start(const Settings& settings) {
    if (settings.interval < 1) {
        stop();
        return 0;
    }
    if (running_) stop();
    settings_ = settings;
    if (settings_.timerId == 0) settings_.timerId = 1;
    int result = 0;
    if (settings_.threadMode == 0 && settings_.waitMode == 0) {
        result = setTimer(settings_.routine);
    } else if (settings_.threadMode == 0 && settings_.waitMode == 1) {
        freeThunk(thunk_);
        thunk_ = buildMethodThunk([this](const std::intptr_t*) {
            timerProc();
            return std::intptr_t{0};
        }, 4);
        result = setTimer(thunk_);
    } else if (settings_.threadMode == 1 && (settings_.waitMode == 0 || settings_.waitMode == 1)) {
        result = startThread();
    }
    if (result == 1) {
        running_ = true;
        stopFlag_ = false;
    } else {
        clearFields();
    }
    return result;
}

int WorkerTimer::stop() {
    if (!running_) return 0;
    running_ = false;
    int result = 0;
    if (settings_.threadMode == 1) {
        // Cooperative: the loop sees the flag at its next check and ends by itself.
        if (loop_) loop_->requestStop();
        stopFlag_ = true;
        result = 1;
    } else {
        result = killTimer();
    }
    clearFields();
    return result;
}

void WorkerTimer::destroy() {
    if (settings_.threadMode == 1 && loop_) {
        stopFlag_ = true;
        loop_->routine = 0;
        loop_->requestStop();
    }
    stop();
}

void WorkerTimer::clearFields() {
    freeThunk(thunk_);
    thunk_ = 0;
    timerHandle_ = 0;
    settings_ = Settings{};
    loop_.reset();
}

int WorkerTimer::setTimer(std::intptr_t procedure) {
    timerHandle_ = SetTimer(Hwnd(), settings_.timerId, static_cast<UINT>(settings_.interval), procedure);
    return timerHandle_ != 0 ? 1 : 0;
}

int WorkerTimer::killTimer() { return KillTimer(Hwnd(), timerHandle_) ? 1 : 0; }

void WorkerTimer::timerProc() {
    killTimer();
    const Thunk current = thunk_;
    callRoutine(settings_.routine, {settings_.value, settings_.timerId});
    // The routine may have stopped or restarted this timer: only the same run re-arms.
    if (running_ && thunk_ == current) setTimer(thunk_);
}

int WorkerTimer::startThread() {
    auto state = std::make_shared<LoopState>();
    state->interval = settings_.interval;
    state->routine = settings_.routine;
    state->waitMode = settings_.waitMode;
    try {
        std::thread(threadLoop, state).detach();
    } catch (const std::system_error&) {
        return 0;
    }
    loop_ = std::move(state);
    return 1;
}

void WorkerTimer::threadLoop(std::shared_ptr<LoopState> state) {
    for (;;) {
        std::thread run;
        bool waitForRun = false;
        {
            // The stop check and the start of a run happen under the lock that a stop
            // takes, so no run starts once stop() has returned.
            std::unique_lock lock(state->mutex);
            const auto interval = std::chrono::milliseconds(state->interval.load());
            if (state->wake.wait_for(lock, interval, [&] { return state->stop.load(); })) return;
            const std::intptr_t routine = state->routine.load();
            waitForRun = state->waitMode.load() == 1;
            if (routine == 0) {
                // Nothing to wait for: the loop of wait mode 1 ends here, as its wait
                // would not end with a routine thread's end.
                if (waitForRun) return;
                continue;
            }
            try {
                run = std::thread([routine] { InvokeCallable(routine, {0}); });
            } catch (const std::system_error&) {
                if (waitForRun) return;
                continue;
            }
        }
        // A run that is not waited for is detached, so its thread is released when it ends.
        if (waitForRun) {
            run.join();
        } else {
            run.detach();
        }
    }
}

int pumpingDelay(std::int64_t amount, int unit) {
    // Unit 4 is milliseconds computed directly; the general wait takes 0 for them.
    delayPumping(amount, unit == 4 ? 0 : unit);
    return 1;
}

void delayMs(std::int64_t ms, int mode) {
    if (mode == 1) {
        Sleep(static_cast<DWORD>(ms));
        return;
    }
    pumpingDelay(ms, 4);
}

}  // namespace sonivex
