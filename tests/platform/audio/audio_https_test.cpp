// Sounds opened by https address: a server whose certificate nobody trusts is refused
// before a request is sent. The server is the test's own, on 127.0.0.1, with a key and a
// self-signed certificate made at start-up.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/audio_fixtures.h"
#include "platform/audio/http_test_server.h"
#include "support/TlsCertificate.h"

namespace platform {
namespace {

using sxtest::waitFor;

using sxtest::CertPtr;
using sxtest::KeyPtr;
using sxtest::makeSelfSignedCertificate;
using sxtest::OpensslFree;
using ContextPtr = std::unique_ptr<SSL_CTX, OpensslFree<SSL_CTX_free>>;
using SslPtr = std::unique_ptr<SSL, OpensslFree<SSL_free>>;

// The first TLS-level reason queued on this thread, as text; the queue is emptied.
std::string takeTlsError() {
    std::string reason;
    while (const unsigned long code = ERR_get_error()) {
        if (!reason.empty()) continue;
        const char* text = ERR_reason_error_string(code);
        reason = text != nullptr ? text : "error " + std::to_string(ERR_GET_REASON(code));
    }
    return reason.empty() ? "no TLS error (connection closed or timed out)" : reason;
}

int connectToLoopback(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// How long a test waits for the other side of a connection. Only a broken peer makes it
// wait this long; a slow machine's handshake must not.
constexpr int kPatienceMs = 20000;

// Reads and writes on a connection give up after kPatienceMs, so that a stuck peer fails
// the test instead of hanging it.
void limitWaits(int fd) {
    const timeval limit{kPatienceMs / 1000, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

// Serves one body over TLS to every connection, one at a time, and records how each
// handshake ended and every request line it read.
class TlsTestServer {
public:
    explicit TlsTestServer(std::string body) : body_(std::move(body)) {
        if (!makeSelfSignedCertificate(key_, cert_)) return;
        context_.reset(SSL_CTX_new(TLS_server_method()));
        if (!context_ || SSL_CTX_use_certificate(context_.get(), cert_.get()) != 1 ||
            SSL_CTX_use_PrivateKey(context_.get(), key_.get()) != 1) {
            context_.reset();
            return;
        }
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 16) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~TlsTestServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) ::close(listener_);
    }
    TlsTestServer(const TlsTestServer&) = delete;
    TlsTestServer& operator=(const TlsTestServer&) = delete;

    bool running() const { return thread_.joinable(); }
    int port() const { return port_; }
    X509* certificate() const { return cert_.get(); }
    std::string address(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(port_) + path;
    }

    struct Record {
        int handshakes = 0;                  // completed
        std::vector<std::string> refusals;   // reason of each failed handshake
        std::vector<std::string> requests;   // request lines read after a handshake
    };
    Record record() const {
        std::lock_guard lock(mutex_);
        return record_;
    }

private:
    void serve() {
        // A client that went away fails the test by what the server recorded; the write
        // into its closed connection must not end the whole program.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        while (!stop_) {
            pollfd waiting{listener_, POLLIN, 0};
            if (::poll(&waiting, 1, 20) <= 0) continue;
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            limitWaits(fd);
            answer(fd);
            ::close(fd);
        }
    }

    void answer(int fd) {
        SslPtr ssl(SSL_new(context_.get()));
        SSL_set_fd(ssl.get(), fd);
        if (SSL_accept(ssl.get()) != 1) {
            const std::string reason = takeTlsError();
            std::lock_guard lock(mutex_);
            record_.refusals.push_back(reason);
            return;
        }
        std::string request;
        char buffer[2048];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const int got = SSL_read(ssl.get(), buffer, sizeof buffer);
            if (got <= 0) break;
            request.append(buffer, static_cast<std::size_t>(got));
        }
        {
            std::lock_guard lock(mutex_);
            ++record_.handshakes;
            if (!request.empty()) record_.requests.push_back(request.substr(0, request.find("\r\n")));
        }
        const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body_.size()) +
                                  "\r\nConnection: close\r\n\r\n" + body_;
        SSL_write(ssl.get(), reply.data(), static_cast<int>(reply.size()));
        SSL_shutdown(ssl.get());
        ERR_clear_error();
    }

    std::string body_;
    KeyPtr key_;
    CertPtr cert_;
    ContextPtr context_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    Record record_;
    std::thread thread_;
};

// A client that does trust the server's certificate, and checks it against 127.0.0.1:
// what the engine would have received, had the certificate been trusted. Empty on failure.
std::string fetchTrusting(const TlsTestServer& server, const std::string& path) {
    ContextPtr context(SSL_CTX_new(TLS_client_method()));
    if (!context || X509_STORE_add_cert(SSL_CTX_get_cert_store(context.get()), server.certificate()) != 1) return {};
    SSL_CTX_set_verify(context.get(), SSL_VERIFY_PEER, nullptr);
    const int fd = connectToLoopback(server.port());
    if (fd < 0) return {};
    limitWaits(fd);
    std::string reply;
    SslPtr ssl(SSL_new(context.get()));
    SSL_set_fd(ssl.get(), fd);
    X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl.get()), "127.0.0.1");
    if (SSL_connect(ssl.get()) == 1 && SSL_get_verify_result(ssl.get()) == X509_V_OK) {
        const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        SSL_write(ssl.get(), request.data(), static_cast<int>(request.size()));
        char buffer[4096];
        for (int got; (got = SSL_read(ssl.get(), buffer, sizeof buffer)) > 0;) {
            reply.append(buffer, static_cast<std::size_t>(got));
        }
    }
    ssl.reset();
    ERR_clear_error();
    ::close(fd);
    return reply;
}

class AudioHttpsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tls_.running()) << "the TLS test server could not start";
        sxtest::useDiskDriver(folder_.file("out.raw"));
        handle_ = AudioCreate(Hwnd{}, 0, 0, 0, 0);
        ASSERT_GE(handle_, 1);
        plain_.redirect("/to-https", tls_.address("/x.wav"));
    }
    void TearDown() override {
        if (handle_ != 0) AudioDestroy(handle_);
    }
    std::size_t soundOut() const { return sxtest::soundSpan(sxtest::diskOutput(folder_.file("out.raw"))).count; }

    static constexpr int kFrames = 800;
    const std::string wav_ = sxtest::wavBytes(8000, 1, sxtest::squareWave(kFrames, 16384));
    sxtest::TempFolder folder_;
    TlsTestServer tls_{wav_};
    sxtest::HttpTestServer plain_;
    // The engine's own fetch limits stay: short ones would end a handshake that a loaded
    // machine is still working through, and the server would see the connection drop
    // instead of the engine's refusal.
    AudioHandle handle_ = 0;
};

struct UntrustedAddress {
    const char* name;
    bool throughRedirect;  // reached by a redirect from a plain http address
};

void PrintTo(const UntrustedAddress& row, std::ostream* out) { *out << row.name; }

class AudioHttpsRefusalTest : public AudioHttpsTest, public ::testing::WithParamInterface<UntrustedAddress> {};

TEST_P(AudioHttpsRefusalTest, UntrustedCertificateEndsInReadyWithoutSound) {
    const std::string address = GetParam().throughRedirect ? plain_.address("/to-https") : tls_.address("/x.wav");
    ASSERT_EQ(AudioOpen(handle_, address), 0);
    ASSERT_TRUE(waitFor([&] { return AudioGetState(handle_) == AUDIO_STATE_READY; }, kPatienceMs));
    EXPECT_EQ(AudioGetDuration(handle_), 0);
    EXPECT_EQ(soundOut(), 0u);

    // The engine's side of the handshake turned the certificate down: the server
    // heard the "unknown CA" alert, and no request ever came through.
    ASSERT_TRUE(waitFor([&] {
        const TlsTestServer::Record seen = tls_.record();
        return !seen.refusals.empty() || seen.handshakes > 0;
    }, kPatienceMs)) << "no handshake reached the server";
    const TlsTestServer::Record seen = tls_.record();
    EXPECT_EQ(seen.refusals, std::vector<std::string>{"tlsv1 alert unknown ca"});
    EXPECT_EQ(seen.handshakes, 0);
    EXPECT_TRUE(seen.requests.empty());
    EXPECT_EQ(plain_.requests(), GetParam().throughRedirect ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Addresses, AudioHttpsRefusalTest,
                         ::testing::Values(UntrustedAddress{"Direct", false},
                                           UntrustedAddress{"RedirectFromHttp", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The refusal above is about trust alone: the same server, certificate and address
// answer with the sound a client that trusts the certificate.
TEST_F(AudioHttpsTest, ServerAnswersAClientThatTrustsItsCertificate) {
    const std::string reply = fetchTrusting(tls_, "/x.wav");
    ASSERT_EQ(reply.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << reply.substr(0, 80);
    EXPECT_EQ(reply.substr(reply.find("\r\n\r\n") + 4), wav_);
    const TlsTestServer::Record seen = tls_.record();
    EXPECT_EQ(seen.handshakes, 1);
    EXPECT_TRUE(seen.refusals.empty());
    EXPECT_EQ(seen.requests, std::vector<std::string>{"GET /x.wav HTTP/1.1"});
}

}  // namespace
}  // namespace platform
