// A private X server for tests and benchmarks that need a display.
#pragma once

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace sxtest {

inline constexpr const char* kXvfb = "/usr/bin/Xvfb";

class Xvfb {
public:
    // `extra`: more arguments for the server (say, "-extension" "MIT-SHM" to leave one out).
    explicit Xvfb(std::string screen = "800x600x24", std::vector<std::string> extra = {})
        : screen_(std::move(screen)), extra_(std::move(extra)) {}

    // Xvfb chooses a free display number itself and writes it to a pipe once it listens,
    // so tests running side by side never race for one number.
    bool start() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        // The argument vector is made before the fork: the child only calls exec.
        std::vector<std::string> args = {kXvfb,    "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                         screen_, "-nolisten",  "tcp",                  "-noreset"};
        args.insert(args.end(), extra_.begin(), extra_.end());
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            execv(kXvfb, argv.data());
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (pid_ < 0 || number.empty()) {
            stop();
            return false;
        }
        display_ = ":" + number;
        if (Display* d = XOpenDisplay(display_.c_str())) {
            XCloseDisplay(d);
            setenv("DISPLAY", display_.c_str(), 1);
            return true;
        }
        stop();
        return false;
    }
    void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
    ~Xvfb() { stop(); }
    const std::string& display() const { return display_; }

private:
    std::string screen_;
    std::vector<std::string> extra_;
    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace sxtest
