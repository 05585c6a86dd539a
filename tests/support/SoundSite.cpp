/*
 * Runs an HTTP/1.1 server on a loopback port inside the test process and answers with built-in
 * pages, pages and sounds the test sets, delays and deliberately broken replies. One thread
 * accepts; each connection gets its own thread, which reads one request, logs it, copies what its
 * path is set to do under mutex_, answers and closes. The setters take the same mutex, so a test
 * may change answers while clients are connected. Waits are cut into short slices that look at
 * stop_, which lets the destructor join the threads. The https front relays decrypted bytes to the
 * same port, so both schemes share the answers and the request log.
 */
#include "support/SoundSite.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>

#include <cairo.h>

#include "support/SitePages.h"
#include "support/TlsCertificate.h"

namespace sxtest {
namespace {

// Without a '?' find gives npos and the whole target is kept. The per-path maps are looked up by
// this result, so their keys must hold no query.
std::string pathOf(const std::string& target) { return target.substr(0, target.find('?')); }

// The value of name=... in the query of target, "" when absent.
std::string queryValue(const std::string& target, const std::string& name) {
    const std::size_t query = target.find('?');
    if (query == std::string::npos) return {};
    std::size_t at = query + 1;
    while (at < target.size()) {
        // The last pair has no '&' after it: min turns npos into the target's size, and at = end +
        // 1 then ends the loop.
        const std::size_t end = std::min(target.find('&', at), target.size());
        const std::string pair = target.substr(at, end - at);
        // Matching "name=" rather than the name keeps "page" from finding "pageCount=3". The first
        // match wins, and its value stays percent-encoded as it was sent.
        if (pair.starts_with(name + "=")) return pair.substr(name.size() + 1);
        at = end + 1;
    }
    return {};
}

// Binds to port 0, so the kernel picks a free port, which getsockname reads back into `port`. The
// socket listens on return, so early clients queue until someone accepts. The caller closes it.
int listenOnLoopback(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(fd, 64);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

// Accepts connections until stop, each served on a thread of its own (kept in threads
// under the mutex) and closed after it.
void acceptConnections(int listener, const std::atomic<bool>& stop, std::mutex& mutex,
                       std::vector<std::thread>& threads, const std::function<void(int)>& serve) {
    while (!stop) {
        pollfd waiting{listener, POLLIN, 0};
        // A bare accept would block until a client came; the 20 ms limit brings the loop back to
        // look at stop.
        if (::poll(&waiting, 1, 20) <= 0) continue;
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard<std::mutex> guard(mutex);
        // The thread holds its own copy of serve, because the acceptor may return, and its
        // argument go, while connections are still being served. Finished threads stay in the
        // vector until the owner joins them.
        threads.emplace_back([serve, fd] {
            serve(fd);
            ::close(fd);
        });
    }
}

}  // namespace

// Starts at the CR LF that ends the request line and stops at the blank line, so the body is never
// searched. An absent header and an empty one both give "".
std::string SoundSite::Request::header(std::string_view name) const {
    std::size_t at = raw.find("\r\n");
    while (at != std::string::npos && at + 2 < raw.size()) {
        const std::size_t end = raw.find("\r\n", at + 2);
        const std::string line = raw.substr(at + 2, end - at - 2);
        if (line.empty()) break;
        // The colon must stand right after the name, so "Range" does not match "Ranges: x"; letter
        // case does not matter.
        if (line.size() > name.size() && line[name.size()] == ':' &&
            strncasecmp(line.data(), name.data(), name.size()) == 0) {
            const std::size_t value = line.find_first_not_of(' ', name.size() + 1);
            return value == std::string::npos ? std::string() : line.substr(value);
        }
        at = end;
    }
    return {};
}

SoundSite::SoundSite() {
    listener_ = listenOnLoopback(port_);
    hotTags_ = {{"/yinxiao/zhangsheng/", "掌声"}, {"/yinxiao/xiaosheng/", "<b>笑声</b>"}};
    // Started last: the thread uses listener_, and from here on hotTags_ may be read by
    // connections, so later changes need the mutex.
    acceptor_ = std::thread([this] { acceptLoop(); });
}

SoundSite::~SoundSite() {
    // The https front goes first, while the site still answers the relays connected to it.
    tls_.reset();
    stop_ = true;
    // Once the acceptor is joined nothing can add to connections_, so the swap below catches every
    // thread.
    acceptor_.join();
    std::vector<std::thread> connections;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        connections.swap(connections_);
    }
    // Joined without the mutex: a connection may still need it in handle(), and holding it here
    // would deadlock.
    for (std::thread& connection : connections) connection.join();
    ::close(listener_);
}

std::string SoundSite::address(const std::string& target) const {
    return "http://127.0.0.1:" + std::to_string(port_) + target;
}

std::string SoundSite::connectToEntry(const std::string& host, int hostPort) const {
    return host + ":" + std::to_string(hostPort) + ":127.0.0.1:" + std::to_string(port_);
}

void SoundSite::setResults(int entriesPerPage, int pageCount) {
    std::lock_guard<std::mutex> guard(mutex_);
    entriesPerPage_ = entriesPerPage;
    pageCount_ = pageCount;
}

void SoundSite::setHotTags(std::vector<std::pair<std::string, std::string>> tags) {
    std::lock_guard<std::mutex> guard(mutex_);
    hotTags_ = std::move(tags);
}

void SoundSite::serve(const std::string& path, std::string body, std::string status, std::vector<std::string> headers) {
    std::lock_guard<std::mutex> guard(mutex_);
    // Replaces an earlier page at the path and goes before the built-in ones, "/query.aspx"
    // included. A sound or a misbehaviour set for the same path goes before it.
    pages_[path] = Answer{std::move(status), std::move(headers), std::move(body)};
}

void SoundSite::misbehave(const std::string& path, Misbehaviour misbehaviour) {
    std::lock_guard<std::mutex> guard(mutex_);
    misbehaviours_[path] = misbehaviour;
}

std::vector<SoundSite::Request> SoundSite::requests() const {
    std::lock_guard<std::mutex> guard(mutex_);
    // A copy, so the caller can walk through it while connections go on logging.
    return requests_;
}

// A request counts once it is logged, which is before its answer is sent, so a delayed or held
// answer may still be pending when this returns true.
bool SoundSite::waitForRequests(std::size_t count, int timeoutMs) const {
    for (int waited = 0; waited < timeoutMs; waited += 10) {
        if (requests().size() >= count) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One more look, for a request that came during the last sleep; with timeoutMs 0 it is the
    // only look.
    return requests().size() >= count;
}

// Takes a free port and closes it again, so connecting there is refused for as long as nothing
// else listens on it.
int SoundSite::refusedPort() {
    int port = 0;
    const int fd = listenOnLoopback(port);
    ::close(fd);
    return port;
}

// Sleeps in steps of 10 ms (25 becomes 30) and returns false once the site is stopping, so `while
// (pause(50))` idles until the destructor runs.
bool SoundSite::pause(int ms) const {
    for (int waited = 0; waited < ms && !stop_; waited += 10) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !stop_;
}

void SoundSite::acceptLoop() {
    acceptConnections(listener_, stop_, mutex_, connections_, [this](int fd) { handle(fd); });
}

bool SoundSite::sendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        pollfd writable{fd, POLLOUT, 0};
        if (stop_) return false;
        if (::poll(&writable, 1, 20) <= 0) continue;
        // Takes only what fits now: a blocking send to a client that has stopped reading would
        // never get back to stop_. If 40,000 bytes of a 65,536-byte chunk go, the loop continues
        // with the other 25,536. MSG_NOSIGNAL turns a closed connection into an error instead of
        // SIGPIPE.
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0) return false;  // the client has gone
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

void SoundSite::handle(int fd) {
    Request request;
    char buffer[4096];
    std::size_t headerEnd = std::string::npos;
    std::size_t wanted = 0;
    while (!stop_) {
        // The 4 is the blank line's CR LF CR LF: with headerEnd 100 and a Content-Length of 20,
        // the request is complete at 124 bytes.
        if (headerEnd != std::string::npos && request.raw.size() >= headerEnd + 4 + wanted) break;
        pollfd readable{fd, POLLIN, 0};
        if (::poll(&readable, 1, 20) <= 0) continue;
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        // A client that leaves before its request is complete is not logged.
        if (got <= 0) return;
        request.raw.append(buffer, static_cast<std::size_t>(got));
        // Searches all that has come so far, since the blank line may be split between two reads.
        if (headerEnd == std::string::npos && (headerEnd = request.raw.find("\r\n\r\n")) != std::string::npos) {
            const std::string length = request.header("Content-Length");
            wanted = length.empty() ? 0 : std::stoul(length);
        }
    }
    if (stop_) return;
    const std::size_t space = request.raw.find(' ');
    request.method = request.raw.substr(0, space);
    // For "GET /a?b HTTP/1.1" the spaces are at 3 and 8, so 4 characters from 4 on are taken:
    // "/a?b".
    request.target = request.raw.substr(space + 1, request.raw.find(' ', space + 1) - space - 1);
    std::optional<Misbehaviour> misbehaviour;
    std::optional<Sound> sound;
    int delayMs = 0;
    {
        // Logging and lookups share one lock, and the settings are copied out, so no slow send
        // holds up the setters. As logging comes before the answer, a test that has its answer
        // finds the request in requests().
        std::lock_guard<std::mutex> guard(mutex_);
        requests_.push_back(request);
        const auto found = misbehaviours_.find(pathOf(request.target));
        if (found != misbehaviours_.end()) misbehaviour = found->second;
        const auto file = sounds_.find(pathOf(request.target));
        if (file != sounds_.end()) sound = file->second;
        const auto delay = delays_.find(pathOf(request.target));
        if (delay != delays_.end()) delayMs = delay->second;
    }
    // Waits ahead of the choice of answer, so a delay also applies to sounds and misbehaviours.
    if (delayMs > 0 && !pause(delayMs)) return;
    if (sound) {
        sendSound(fd, request, *sound);
        return;
    }
    if (misbehaviour) {
        misbehaveOn(fd, request, *misbehaviour);
        return;
    }
    const Answer answer = answerFor(request);
    std::string head = "HTTP/1.1 " + answer.status + "\r\nContent-Type: text/html\r\nContent-Length: " +
                       std::to_string(answer.body.size()) + "\r\nConnection: close\r\n";
    for (const std::string& line : answer.headers) head += line + "\r\n";
    // A HEAD request gets the Content-Length of the full body but no body.
    sendAll(fd, head + "\r\n" + (request.method == "HEAD" ? std::string() : answer.body));
}

SoundSite::Answer SoundSite::answerFor(const Request& request) const {
    const std::string path = pathOf(request.target);
    // Held while the page is built, because the result counts and hot tags are read on the way.
    // The mutex is not recursive, so nothing called from here may lock it.
    std::lock_guard<std::mutex> guard(mutex_);
    const auto page = pages_.find(path);
    if (page != pages_.end()) return page->second;
    if (path == "/query.aspx") {
        const std::string number = queryValue(request.target, "page");
        const int current = number.empty() ? 1 : std::atoi(number.c_str());
        // Numbers run on from page to page: with 10 entries a page, page 3 starts at 21. A query
        // without a page counts as page 1.
        const auto entries = site::numberedEntries(entriesPerPage_, (current - 1) * entriesPerPage_ + 1);
        return {"200 OK", {}, site::resultPage(entries, queryValue(request.target, "keyword"), current, pageCount_)};
    }
    if (path == "/yinxiao/") return {"200 OK", {}, site::hotTagIndex(hotTags_)};
    if (std::optional<Answer> carousel = carouselAnswer(path)) return *carousel;
    return {"404 Not Found", {}, "<html><body>404</body></html>"};
}

void SoundSite::misbehaveOn(int fd, const Request& request, Misbehaviour misbehaviour) {
    // Gives no Content-Length, so only the closing of the connection ends the body.
    static const std::string kOpenHead = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n";
    switch (misbehaviour) {
        case Misbehaviour::HugePage: {
            if (!sendAll(fd, kOpenHead)) return;
            const std::string chunk(64 << 10, 'x');
            // 800 chunks of 64 KiB make 50 MiB, after which the page simply ends, unless the
            // client leaves sooner.
            for (int sent = 0; sent < 800 && sendAll(fd, chunk); ++sent) {
            }
            return;
        }
        case Misbehaviour::EndlessBody: {
            if (!sendAll(fd, kOpenHead)) return;
            const std::string chunk(64 << 10, 'e');
            while (!stop_ && sendAll(fd, chunk)) {
            }
            return;
        }
        case Misbehaviour::EndlessPage:
            if (!sendAll(fd, kOpenHead + site::pageHead())) return;
            // Sends 11 bytes about every 50 ms: the client keeps receiving data, but the page
            // never ends.
            while (pause(50) && sendAll(fd, "<p>..</p>\r\n")) {
            }
            return;
        case Misbehaviour::StallMidBody:
            if (!sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 10000\r\n\r\n" +
                                 std::string(3000, 'x'))) {
                return;
            }
            // With 3,000 of the promised 10,000 bytes sent, the connection stays open, so the
            // client sees silence rather than an end.
            while (pause(50)) {
            }
            return;
        case Misbehaviour::RedirectLoop:
            // Location repeats the target with its query, so following it leads back here, and
            // each round is logged as a request.
            sendAll(fd, "HTTP/1.1 302 Found\r\nLocation: " + request.target +
                            "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            return;
        case Misbehaviour::NeverAnswers:
            while (pause(50)) {
            }
            return;
        case Misbehaviour::CutShort:
            // Returns at once, so the connection closes 7,000 bytes short of the stated length.
            sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: 10000\r\n\r\n" +
                            std::string(3000, 'x'));
            return;
    }
}

// ---- https ------------------------------------------------------------------------------

struct SoundSite::TlsFront {
    using ContextPtr = std::unique_ptr<SSL_CTX, OpensslFree<SSL_CTX_free>>;
    using SslPtr = std::unique_ptr<SSL, OpensslFree<SSL_free>>;

    KeyPtr key;
    CertPtr cert;
    ContextPtr context;
    int listener = -1;
    int port = 0;
    int sitePort = 0;
    // Separate from the site's stop_, so the front can end while the site goes on serving.
    std::atomic<bool> stop{false};
    std::thread acceptor;
    std::mutex mutex;
    std::vector<std::thread> relays;

    // Also runs for a front that enableTls gave up on before starting it, hence the checks for a
    // joinable acceptor and an open listener.
    ~TlsFront() {
        stop = true;
        if (acceptor.joinable()) acceptor.join();
        std::vector<std::thread> running;
        {
            std::lock_guard<std::mutex> guard(mutex);
            running.swap(relays);
        }
        for (std::thread& relay : running) relay.join();
        if (listener >= 0) ::close(listener);
    }

    void acceptLoop() {
        acceptConnections(listener, stop, mutex, relays, [this](int fd) { relay(fd); });
    }

    // The handshake, then bytes both ways until either side closes or the front stops.
    void relay(int fd) {
        // SSL_accept and SSL_read do not look at stop; the two-second limit on each receive keeps
        // a silent client from holding up the join.
        const timeval limit{2, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        SslPtr ssl(SSL_new(context.get()));
        SSL_set_fd(ssl.get(), fd);
        // A failed handshake ends before the site is contacted, so it leaves no trace in
        // requests().
        if (SSL_accept(ssl.get()) != 1) {
            ERR_clear_error();
            return;
        }
        const int site = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(sitePort));
        if (::connect(site, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) pump(ssl.get(), fd, site);
        ::close(site);
        // Sends close_notify, by which a client can tell the end of a body without a length from a
        // cut connection. The socket itself is closed by acceptConnections.
        SSL_shutdown(ssl.get());
        ERR_clear_error();
    }

    void pump(SSL* ssl, int fd, int site) {
        char buffer[16384];
        while (!stop) {
            pollfd both[2] = {{fd, POLLIN, 0}, {site, POLLIN, 0}};
            // Bytes OpenSSL has already decrypted no longer show in poll, so they are asked for
            // first; otherwise they would lie there until the client sent more.
            if (SSL_pending(ssl) == 0 && ::poll(both, 2, 20) <= 0) continue;
            if (SSL_pending(ssl) > 0 || (both[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                const int got = SSL_read(ssl, buffer, sizeof buffer);
                if (got <= 0) return;
                if (::send(site, buffer, static_cast<std::size_t>(got), MSG_NOSIGNAL) != got) return;
            }
            if ((both[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                const ssize_t got = ::recv(site, buffer, sizeof buffer, 0);
                // Zero means the site has answered and closed, the usual end of a relay. POLLHUP
                // leads here too, so bytes still queued are passed on before that zero is read.
                if (got <= 0) return;
                if (SSL_write(ssl, buffer, static_cast<int>(got)) != got) return;
            }
        }
    }
};

// Writes the certificate to pemFile for clients to trust. On failure it returns false and leaves
// tls_ as it was.
bool SoundSite::enableTls(const std::string& pemFile) {
    // TLS writes go through write(2): a client that has gone must not end the test program.
    ::signal(SIGPIPE, SIG_IGN);
    auto front = std::make_unique<TlsFront>();
    front->sitePort = port_;
    if (!makeSelfSignedCertificate(front->key, front->cert) || !writeCertificatePem(front->cert.get(), pemFile))
        return false;
    front->context.reset(SSL_CTX_new(TLS_server_method()));
    if (!front->context || SSL_CTX_use_certificate(front->context.get(), front->cert.get()) != 1 ||
        SSL_CTX_use_PrivateKey(front->context.get(), front->key.get()) != 1) {
        return false;
    }
    front->listener = listenOnLoopback(front->port);
    // The raw pointer stays good after the move below, which hands over ownership but leaves the
    // object in place. Certificate and key are in the context by now, ready for the first
    // handshake.
    front->acceptor = std::thread([raw = front.get()] { raw->acceptLoop(); });
    tls_ = std::move(front);
    return true;
}

std::string SoundSite::tlsAddress(const std::string& target) const {
    // The port reads 0 until enableTls has succeeded.
    return "https://127.0.0.1:" + std::to_string(tls_ ? tls_->port : 0) + target;
}

// ---- Sound files for downloads ------------------------------------------------------------

void SoundSite::serveSound(const std::string& path, std::string bytes, SoundServing serving) {
    std::lock_guard<std::mutex> guard(mutex_);
    // One flag serves all held sounds, so adding another holds back those already released too.
    if (serving == SoundServing::Held) released_ = false;
    sounds_[path] = Sound{std::move(bytes), serving};
}

void SoundSite::sendSound(int fd, const Request& request, const Sound& sound) {
    const std::string& file = sound.bytes;
    const std::string range = request.header("Range");
    std::size_t from = 0;
    if (sound.serving != SoundServing::IgnoresRange && range.starts_with("bytes=")) {
        // Reads only the start: "bytes=100-199" is served from 100 to the end of the file.
        from = std::strtoull(range.c_str() + 6, nullptr, 10);
        if (from >= file.size()) {
            sendAll(fd, "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */" + std::to_string(file.size()) +
                            "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            return;
        }
    }
    // Answers 206 from byte 0 whatever start was asked for, so a client that appends without
    // reading Content-Range spoils its file.
    if (sound.serving == SoundServing::WrongRange) from = 0;
    const std::string body = file.substr(from);
    // A start of 4,000 in a 10,000-byte file gives "bytes 4000-9999/10000" and 6,000 bytes of
    // body. A start of 0 gets a plain 200.
    std::string head = from > 0 || sound.serving == SoundServing::WrongRange ? "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + std::to_string(from) + "-" +
                                      std::to_string(file.size() - 1) + "/" + std::to_string(file.size()) + "\r\n"
                                : std::string("HTTP/1.1 200 OK\r\n");
    head += "Content-Type: audio/mpeg\r\nConnection: close\r\n";
    if (sound.serving != SoundServing::NoLength) head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    head += "\r\n";
    switch (sound.serving) {
        case SoundServing::Held:
            // Not even the status line goes out before the release.
            while (!released_ && pause(10)) {
            }
            sendAll(fd, head + body);
            return;
        case SoundServing::Ranged:
        case SoundServing::WrongRange:
        case SoundServing::IgnoresRange:
        case SoundServing::NoLength:
            // These differ only in the head and the start chosen above; the body goes out whole.
            sendAll(fd, head + body);
            return;
        case SoundServing::ShortBody:
            // The head still states the full length: of 10,001 bytes 5,000 are sent before the
            // connection closes.
            sendAll(fd, head + body.substr(0, body.size() / 2));
            return;
        case SoundServing::LongerBody:
            // Adds 1 MiB beyond the stated length.
            sendAll(fd, head + body + std::string(1 << 20, 'z'));
            return;
        case SoundServing::Stalls:
            if (!sendAll(fd, head + body.substr(0, body.size() / 2))) return;
            while (pause(50)) {
            }
            return;
        case SoundServing::Slow:
            // The whole body arrives, with a pause of 300 ms in its middle.
            if (sendAll(fd, head + body.substr(0, body.size() / 2)) && pause(300)) sendAll(fd, body.substr(body.size() / 2));
            return;
    }
}

// ---- The help site's carousel page ----------------------------------------------------

std::string SoundSite::carouselPage() {
    // The img tags in the comment and the script are decoys: the first real picture is
    // images/lunbo1.png, whose tag is in capitals and has other attributes before SRC.
    return "<!DOCTYPE html>\r\n<html><head><meta charset=\"utf-8\"><title>lunbo</title>\r\n"
           "<!-- <img src=\"images/old.png\"> -->\r\n"
           "<script>var next = '<img src=\"images/next.png\">';</script>\r\n"
           "</head><body><div class=\"lunbo\">\r\n"
           "<a href=\"/\"><IMG class=\"pic\" alt=\"\" SRC=\"images/lunbo1.png\"></a>\r\n"
           "<a href=\"/\"><img src=\"images/lunbo2.png\"></a>\r\n"
           "</div></body></html>\r\n";
}

const std::string& SoundSite::carouselPicture() {
    // Drawn on the first call and kept for the whole run; initialisation of a static is
    // thread-safe, so connections may ask for it at once.
    static const std::string png = [] {
        cairo_surface_t* surface =
            cairo_image_surface_create(CAIRO_FORMAT_RGB24, kCarouselPictureWidth, kCarouselPictureHeight);
        cairo_t* cr = cairo_create(surface);
        cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, kCarouselPictureWidth, 0);
        cairo_pattern_add_color_stop_rgb(sky, 0, 0.98, 0.55, 0.20);
        cairo_pattern_add_color_stop_rgb(sky, 1, 0.55, 0.25, 0.85);
        cairo_set_source(cr, sky);
        cairo_paint(cr);
        cairo_pattern_destroy(sky);
        cairo_set_source_rgb(cr, 1, 1, 1);
        for (int k = 0; k < 5; ++k) {
            // Five full circles, centred at x = 60, 165, 270, 375 and 480, with radii 18, 24, 30,
            // 18 and 24.
            cairo_arc(cr, 60 + k * 105, kCarouselPictureHeight / 2.0, 18 + 6 * (k % 3), 0, 6.2832);
            cairo_fill(cr);
        }
        cairo_destroy(cr);
        std::string bytes;
        // Cairo hands over the PNG in pieces, which the callback appends to bytes, so no file is
        // written.
        cairo_surface_write_to_png_stream(
            surface,
            [](void* out, const unsigned char* data, unsigned int length) {
                static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), length);
                return CAIRO_STATUS_SUCCESS;
            },
            &bytes);
        cairo_surface_destroy(surface);
        return bytes;
    }();
    return png;
}

// Reads nothing the mutex guards, so answerFor can call it with the lock held; nullopt sends that
// on to its 404.
std::optional<SoundSite::Answer> SoundSite::carouselAnswer(const std::string& path) {
    if (path == kCarouselPagePath) return Answer{"200 OK", {}, carouselPage()};
    if (path == kCarouselPicturePath) return Answer{"200 OK", {"Cache-Control: no-cache"}, carouselPicture()};
    return std::nullopt;
}

// ---- Slow answers ----

void SoundSite::delayAnswers(const std::string& path, int ms) {
    std::lock_guard<std::mutex> guard(mutex_);
    // A later call replaces the delay, and 0 removes it. The request is logged before the wait
    // begins.
    delays_[path] = ms;
}

}  // namespace sxtest
