// A tiny HTTP server on 127.0.0.1 for the engine's address tests. Routes by path:
// a served body (200), a body sent in two parts, a body that never ends, a redirect, 404,
// or a connection that never gets an answer.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
// <thread> brings the clocks; <chrono> itself holds a "µs" literal that has no GBK form.
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sxtest {

class HttpTestServer {
public:
    HttpTestServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 16);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~HttpTestServer() {
        {
            std::lock_guard<std::mutex> guard(gateMutex_);
            stop_ = true;
        }
        gate_.notify_all();
        thread_.join();
        for (int fd : silent_) ::close(fd);
        ::close(listener_);
    }
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    // Must be called before the first request.
    void serveBody(const std::string& path, std::string body) { bodies_[path] = std::move(body); }
    void redirect(const std::string& from, const std::string& to) { redirects_[from] = to; }

    // What follows the first part of a body sent in two parts.
    enum class Rest {
        AfterRelease,     // the rest once the test calls releaseRest()
        NoneThenClose,    // a short stall, then the connection closes without the rest
        NoneAndHoldOpen,  // the connection stays open and silent
    };
    // The first firstBytes of body are sent at once with a length header for all of it.
    void serveInParts(const std::string& path, std::string body, std::size_t firstBytes, Rest rest) {
        parts_[path] = Parts{std::move(body), firstBytes, rest};
    }
    // A body of no announced length that repeats unit until the client lets go (a stream).
    void serveEndless(const std::string& path, std::string unit) { endless_[path] = std::move(unit); }
    // The client let go of the endless body.
    bool endlessLetGo() const { return endlessLetGo_.load(); }
    void forgetLetGo() { endlessLetGo_ = false; }
    void releaseRest() {
        {
            std::lock_guard<std::mutex> guard(gateMutex_);
            released_ = true;
        }
        gate_.notify_all();
    }
    bool restSent() const { return restSent_.load(); }

    std::string address(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    int requests() const { return requests_.load(); }

private:
    void serve() {
        while (!stop_) {
            pollfd waiting{listener_, POLLIN, 0};
            if (::poll(&waiting, 1, 20) <= 0) continue;
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) answer(fd);
        }
    }

    void answer(int fd) {
        std::string request;
        char buffer[2048];
        while (request.find("\r\n\r\n") == std::string::npos) {
            pollfd readable{fd, POLLIN, 0};
            if (::poll(&readable, 1, 1000) <= 0) break;
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got <= 0) break;
            request.append(buffer, static_cast<std::size_t>(got));
        }
        ++requests_;
        const std::size_t pathStart = request.find(' ') + 1;
        const std::string path = request.substr(pathStart, request.find(' ', pathStart) - pathStart);
        if (path == "/silent") {
            silent_.push_back(fd);  // held open and never answered
            return;
        }
        if (auto it = parts_.find(path); it != parts_.end()) {
            answerInParts(fd, it->second);
            return;
        }
        if (auto it = endless_.find(path); it != endless_.end()) {
            bool sent = sendAll(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
            while (sent && !stop_) sent = sendAll(fd, it->second);
            endlessLetGo_ = !sent;
            ::close(fd);
            return;
        }
        std::string reply;
        if (auto it = bodies_.find(path); it != bodies_.end()) {
            reply = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(it->second.size()) +
                    "\r\nConnection: close\r\n\r\n" + it->second;
        } else if (auto to = redirects_.find(path); to != redirects_.end()) {
            reply = "HTTP/1.1 302 Found\r\nLocation: " + to->second + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        } else {
            reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found";
        }
        sendAll(fd, reply);
        ::close(fd);
    }

    struct Parts {
        std::string body;
        std::size_t firstBytes = 0;
        Rest rest = Rest::AfterRelease;
    };

    void answerInParts(int fd, const Parts& parts) {
        sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(parts.body.size()) +
                        "\r\nConnection: close\r\n\r\n" + parts.body.substr(0, parts.firstBytes));
        if (parts.rest == Rest::NoneAndHoldOpen) {
            silent_.push_back(fd);
            return;
        }
        if (parts.rest == Rest::NoneThenClose) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        } else {
            // Bounded, so that a failing test cannot hang the server.
            std::unique_lock<std::mutex> lock(gateMutex_);
            gate_.wait_for(lock, std::chrono::seconds(10), [&] { return released_ || stop_; });
            lock.unlock();
            restSent_ = true;
            sendAll(fd, parts.body.substr(parts.firstBytes));
        }
        ::close(fd);
    }

    // False when the client is gone.
    static bool sendAll(int fd, const std::string& bytes) {
        for (std::size_t sent = 0; sent < bytes.size();) {
            const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::map<std::string, std::string> bodies_;
    std::map<std::string, std::string> redirects_;
    std::map<std::string, Parts> parts_;
    std::map<std::string, std::string> endless_;
    std::atomic<bool> endlessLetGo_{false};
    std::mutex gateMutex_;
    std::condition_variable gate_;
    bool released_ = false;
    std::atomic<bool> restSent_{false};
    std::vector<int> silent_;
    std::thread thread_;
};

}  // namespace sxtest
