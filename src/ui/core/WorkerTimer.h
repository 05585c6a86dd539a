// A component's background worker: runs its worker routine every interval, on the GUI
// thread through a timer or on a thread of its own. This is the part the component base
// relies on (start with its values, stop, the state); the loop itself, its wait modes and
// its thread come with the timer's own implementation.
#pragma once

#include <cstdint>

#include "ui/core/ConstructionTrace.h"

namespace sonivex {

class WorkerTimer {
public:
    WorkerTimer() { init(); }
    ~WorkerTimer() { stop(); }
    WorkerTimer(const WorkerTimer&) = delete;
    WorkerTimer& operator=(const WorkerTimer&) = delete;

    struct Settings {
        std::intptr_t value = 0;     // handed to the routine (a component passes its window)
        int interval = 0;            // milliseconds
        std::intptr_t routine = 0;   // the worker routine
        int waitMode = 0;
        int threadMode = 0;          // 1: a thread of its own; 0: the GUI thread
        std::intptr_t timerId = 0;   // a component passes its element index
    };

    // Clears the stop flag; the worker is idle until started.
    void init() {
        stopFlag_ = false;
        traceConstruction("initWorkerTimer", this);
    }
    void start(const Settings& settings) {
        settings_ = settings;
        stopFlag_ = false;
        running_ = settings.interval > 0 && settings.routine != 0;
    }
    void stop() {
        running_ = false;
        stopFlag_ = true;
    }
    bool running() const { return running_; }
    bool stopFlag() const { return stopFlag_; }
    const Settings& settings() const { return settings_; }

private:
    Settings settings_;
    bool running_ = false;
    bool stopFlag_ = false;
};

}  // namespace sonivex
