// Listens to a null sink's monitor of the private PulseAudio server as it plays: a
// recorder (parec, 5 ms fragments) writes into a pipe that a thread reads, and the moment
// the first sample above a level arrives after arm() is kept. The sink's own block (10 ms
// while the server's pacers run) and the fragment come on top of the moment the samples
// reached the sink, the same for every sound.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace realprogram {

class LiveMonitor {
public:
    using Clock = std::chrono::steady_clock;

    explicit LiveMonitor(const std::string& sink) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        const std::vector<std::string> args = {"parec", "--device=" + sink + ".monitor", "--raw", "--format=float32le",
                                               "--rate=44100", "--channels=2", "--latency-msec=5"};
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(fds[1], STDOUT_FILENO);
            ::close(fds[0]);
            ::close(fds[1]);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        fd_ = fds[0];
        reader_ = std::thread([this] { read(); });
    }
    ~LiveMonitor() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        if (reader_.joinable()) reader_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    LiveMonitor(const LiveMonitor&) = delete;
    LiveMonitor& operator=(const LiveMonitor&) = delete;

    // True once the recorder delivers (silence counts).
    bool flowing() const { return chunks_.load() > 2; }
    void arm() {
        heardAt_.store(0);
        armed_.store(true);
    }
    // Seconds from `since` to the first sound heard after arm(); -1 when none within limitMs.
    double heardAfter(Clock::time_point since, int limitMs) const {
        const auto until = since + std::chrono::milliseconds(limitMs);
        while (heardAt_.load() == 0 && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const auto at = heardAt_.load();
        if (at == 0) return -1;
        return std::chrono::duration<double>(Clock::duration(at) - since.time_since_epoch()).count();
    }

    // Waits until the sink has been silent for quietMs, up to limitMs in all; false when it
    // never was.
    bool quietFor(int quietMs, int limitMs) const {
        const auto until = Clock::now() + std::chrono::milliseconds(limitMs);
        const auto quiet = std::chrono::duration_cast<Clock::duration>(std::chrono::milliseconds(quietMs)).count();
        while (Clock::now().time_since_epoch().count() - lastSoundAt_.load() < quiet) {
            if (Clock::now() >= until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

private:
    void read() {
        std::vector<float> buffer(4096);
        for (;;) {
            const ssize_t got = ::read(fd_, buffer.data(), buffer.size() * sizeof(float));
            if (got <= 0) return;
            const auto now = Clock::now().time_since_epoch().count();
            chunks_.fetch_add(1);
            for (std::size_t i = 0; i < static_cast<std::size_t>(got) / sizeof(float); ++i) {
                if (std::fabs(buffer[i]) > 0.01f) {
                    lastSoundAt_.store(now);
                    if (armed_.exchange(false)) heardAt_.store(now);
                    break;
                }
            }
        }
    }

    pid_t pid_ = -1;
    int fd_ = -1;
    std::thread reader_;
    std::atomic<int> chunks_{0};
    std::atomic<bool> armed_{false};
    std::atomic<Clock::rep> heardAt_{0};
    std::atomic<Clock::rep> lastSoundAt_{0};  // the last chunk with a sample above the level
};

}  // namespace realprogram
