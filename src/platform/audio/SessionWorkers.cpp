/*
 * Queues jobs for threads that outlive them: run() wakes an idle worker or starts one, and serve()
 * is the loop in which each worker takes jobs from the front. One mutex guards the queue, the
 * counters and both thread lists, and is released while a job runs or a thread is joined. A worker
 * cannot join itself, so it leaves its id for a later run() or threadCount().
 */
#include "platform/audio/SessionWorkers.h"

#include <algorithm>

namespace platform::audio {

SessionWorkers::~SessionWorkers() {
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        ending_ = true;
        // Takes workers that left but are not yet joined too, as their handles stay in threads_
        // until joinEnded().
        threads.swap(threads_);
    }
    wake_.notify_all();
    for (std::thread& thread : threads) thread.join();
}

std::future<void> SessionWorkers::run(std::function<void()> job) {
    joinEnded();
    std::packaged_task<void()> task(std::move(job));
    std::future<void> done = task.get_future();
    std::lock_guard<std::mutex> guard(mutex_);
    jobs_.push_back(std::move(task));
    // An idle worker woken here has not taken a job yet: each job waiting needs one of them.
    if (static_cast<int>(jobs_.size()) > idle_) {
        // With one idle worker, a first job gives 1 > 1, false, and wakes it; a second queued
        // before it takes the first gives 2 > 1.
        threads_.emplace_back([this] { serve(); });
    } else {
        wake_.notify_one();
    }
    return done;
}

void SessionWorkers::serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (jobs_.empty()) {
            // Reached only with the queue empty, so jobs left at destruction still run.
            if (ending_ || idle_ >= kKeptIdle) break;
            ++idle_;
            wake_.wait(lock);
            --idle_;
            continue;
        }
        std::packaged_task<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        // An exception from the job goes into its future and does not end the worker.
        job();
        lock.lock();
    }
    if (!ending_) ended_.push_back(std::this_thread::get_id());
}

// A worker that left has nothing more to do under the lock: joining it waits at most
// for its return.
void SessionWorkers::joinEnded() {
    std::vector<std::thread> leaving;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        for (std::thread::id id : ended_) {
            auto it = std::find_if(threads_.begin(), threads_.end(), [id](auto& t) { return t.get_id() == id; });
            if (it == threads_.end()) continue;
            leaving.push_back(std::move(*it));
            threads_.erase(it);
        }
        ended_.clear();
    }
    for (std::thread& thread : leaving) thread.join();
}

int SessionWorkers::threadCount() {
    joinEnded();
    std::lock_guard<std::mutex> guard(mutex_);
    return static_cast<int>(threads_.size());
}

int SessionWorkers::idleCount() {
    std::lock_guard<std::mutex> guard(mutex_);
    return idle_;
}

}  // namespace platform::audio
