// The threads an engine instance plays its sounds on, kept from sound to sound.
//
// A thread started for each open costs its creation, and a new thread waits longer for a
// processor than one that wakes: the scheduler puts a new thread behind those that are
// running, and a woken sleeper in front. On a busy machine that wait was most of the time
// from an open to its first samples. So a worker whose sound has ended waits for the next
// one, blocked on a condition variable (no wake-ups while idle), and an open hands its
// sound to an idle worker. A new thread starts only when none is idle, which happens while
// the sound replaced still winds down (a fetch in flight); a worker finding more than
// kKeptIdle others idle after its sound ends, and every worker when the instance goes,
// ends its thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::audio {

class SessionWorkers {
public:
    // Idle workers kept: one for the next sound, one for the one after while the sound
    // before winds down.
    static constexpr int kKeptIdle = 2;

    SessionWorkers() = default;
    // Runs what was handed over and not yet run, then ends every thread.
    ~SessionWorkers();
    SessionWorkers(const SessionWorkers&) = delete;
    SessionWorkers& operator=(const SessionWorkers&) = delete;

    // Runs the job on an idle worker, or on a new one; the future is ready once it returned.
    std::future<void> run(std::function<void()> job);

    // Threads alive now (busy or idle), and those of them idle; for tests.
    int threadCount();
    int idleCount();

private:
    void serve();
    void joinEnded();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::packaged_task<void()>> jobs_;
    int idle_ = 0;  // workers waiting for a job
    bool ending_ = false;
    std::vector<std::thread> threads_;
    std::vector<std::thread::id> ended_;  // workers that left, to be joined
};

}  // namespace platform::audio
