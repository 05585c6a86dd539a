// A tiny HTTP server on 127.0.0.1 for the client's tests: every connection's request (head
// and announced body) is logged, then answered with fixed bytes, sent in pieces when asked
// (so that a parser meets a line split across reads), and the connection closed, or kept
// open and silent when asked.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sxtest {

class ScriptedServer {
public:
    // answer: the bytes every connection gets; piece: at most this many bytes per send
    // (0: all at once); holdOpen: the connection stays open after the answer until the
    // server stops.
    explicit ScriptedServer(std::string answer, std::size_t piece = 0, bool holdOpen = false)
        : answer_(std::move(answer)), piece_(piece), holdOpen_(holdOpen) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof at;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&at), size);
        ::listen(listener_, 16);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&at), &size);
        port_ = ntohs(at.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~ScriptedServer() {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    int port() const { return port_; }
    std::string address(const std::string& target) const {
        return "http://127.0.0.1:" + std::to_string(port_) + target;
    }
    std::vector<std::string> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    bool readable(int fd, int ms) const {
        pollfd ready{fd, POLLIN, 0};
        return ::poll(&ready, 1, ms) == 1;
    }
    void serve() {
        while (!stop_) {
            if (!readable(listener_, 50)) continue;
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            answer(fd);
            ::close(fd);
        }
    }
    // The request's head and its announced body.
    std::string readRequest(int fd) const {
        std::string raw;
        char block[4096];
        std::size_t wanted = std::string::npos;
        while (!stop_ && raw.size() < wanted) {
            if (!readable(fd, 50)) continue;
            const ssize_t got = ::recv(fd, block, sizeof block, 0);
            if (got <= 0) break;
            raw.append(block, static_cast<std::size_t>(got));
            const std::size_t end = raw.find("\r\n\r\n");
            if (end == std::string::npos || wanted != std::string::npos) continue;
            const std::size_t length = raw.find("Content-Length: ");
            wanted = end + 4 + (length < end ? std::stoul(raw.substr(length + 16)) : 0);
        }
        return raw;
    }
    void answer(int fd) {
        const std::string request = readRequest(fd);
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        const std::size_t piece = piece_ == 0 ? answer_.size() : piece_;
        for (std::size_t at = 0; at < answer_.size() && !stop_; at += piece) {
            if (::send(fd, answer_.data() + at, std::min(piece, answer_.size() - at), MSG_NOSIGNAL) < 0) return;
            if (piece_ != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        while (holdOpen_ && !stop_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    std::string answer_;
    std::size_t piece_;
    bool holdOpen_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

}  // namespace sxtest
