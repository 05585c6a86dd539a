// Every open or read of one file from a moment on, as the kernel sees it (inotify): how a test
// shows that a file behind a planted link was never opened, whoever opened it.
#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <string>

namespace testutil {

class OpenWatch {
public:
    explicit OpenWatch(const std::string& file) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        watching_ = fd_ >= 0 && ::inotify_add_watch(fd_, file.c_str(), IN_OPEN | IN_ACCESS) >= 0;
    }
    ~OpenWatch() {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;
    bool watching() const { return watching_; }
    // Whether the file was opened or read since the last ask (not its removal, which ends the
    // watch with an event of its own).
    bool opened() const {
        alignas(inotify_event) char events[4096];
        bool seen = false;
        for (ssize_t length; (length = ::read(fd_, events, sizeof events)) > 0;) {
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                seen = seen || (event->mask & (IN_OPEN | IN_ACCESS)) != 0;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return seen;
    }

private:
    int fd_;
    bool watching_ = false;
};

}  // namespace testutil
