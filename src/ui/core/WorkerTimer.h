// A component's background worker: runs its worker routine every interval, on the GUI
// thread through a timer or on a thread of its own.
//
// Modes (thread mode, wait mode):
//   (0, 0) the routine itself is the timer procedure: (0, WM_TIMER, id, tick);
//   (0, 1) timerProc calls the routine with [value, timer id] and re-arms the timer only
//          after it returned, so every call is followed by one full interval of rest;
//   (1, w) a loop thread waits the interval, then runs the routine on a thread of its own
//          with the single parameter 0, waiting for that run to end when w is 1.
//
// Threads are never killed. stop() asks the loop thread to end and returns at once; the
// loop and every routine thread hold the shared loop state, so they may outlive the timer
// object safely, and a routine run already started goes on to its end. What the loop
// thread reads on every pass (stop flag, interval, routine, wait mode) are atomics.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "ui/draw/ConstructionTrace.h"
#include "ui/core/MethodThunk.h"

namespace sonivex {

class WorkerTimer {
public:
    WorkerTimer() { init(); }
    ~WorkerTimer() { destroy(); }
    WorkerTimer(const WorkerTimer&) = delete;
    WorkerTimer& operator=(const WorkerTimer&) = delete;

    struct Settings {
        std::intptr_t value = 0;     // handed to the routine (a component passes its window)
        int interval = 0;            // milliseconds
        std::intptr_t routine = 0;   // the worker routine
        int waitMode = 0;
        int threadMode = 0;          // 1: a thread of its own; 0: the GUI thread
        std::intptr_t timerId = 0;   // a component passes its element index; 0 becomes 1
    };

    // Clears the stop flag; the worker is idle until started.
    void init() {
        stopFlag_ = false;
        traceConstruction("initWorkerTimer", this);
    }
    // 1 when the timer runs. An interval below 1 stops it and gives 0; a running timer is
    // stopped first; an unknown mode pair or a refused timer or thread gives 0.
    int start(const Settings& settings);
    // 0 when it was not running, else the result of killing the timer or of asking the
    // loop thread to end (1).
    int stop();
    // In thread mode: stop flag set and routine cleared before stopping.
    void destroy();

    // A new timer with the settings of this one, not running.
    std::unique_ptr<WorkerTimer> copy() const;
    void copySettingsFrom(const WorkerTimer& other) { settings_ = other.settings_; }
    bool running() const { return running_; }
    bool stopFlag() const { return stopFlag_; }
    const Settings& settings() const { return settings_; }
    int getInterval() const { return settings_.interval; }
    std::intptr_t timerHandle() const { return timerHandle_; }

private:
    struct LoopState;
    static void threadLoop(std::shared_ptr<LoopState> state);
    void timerProc();
    int setTimer(std::intptr_t procedure);
    int killTimer();
    int startThread();
    void clearFields();

    Settings settings_;
    bool running_ = false;
    bool stopFlag_ = false;
    std::intptr_t timerHandle_ = 0;
    Thunk thunk_ = 0;
    std::shared_ptr<LoopState> loop_;
};

// Waits amount x unit while the calling thread's window messages are handled; unit 0 and
// 4 are milliseconds, 1 seconds, 2 minutes, 3 hours. Returns 1.
int pumpingDelay(std::int64_t amount, int unit = 0);
// Mode 1 blocks without handling messages; any other mode waits through pumpingDelay.
void delayMs(std::int64_t ms, int mode);

}  // namespace sonivex
