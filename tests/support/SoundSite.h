// The local sound site: an HTTP server on 127.0.0.1, on threads of the test process, that
// serves result pages, the pager and the hot-tag index in the site's format (SitePages.h),
// logs every raw request, and misbehaves on demand. The program reaches it under the
// site's own host names through the platform's connect-to mapping (connectToEntry), so
// requests carry the site's Host header.
//
// Routes by path (the text before "?"): a misbehaviour set for the path, else a page set
// with serve(), else "/query.aspx" (the result page of the query's page number) and
// "/yinxiao/" (the hot-tag index); anything else is 404. One request per connection.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace sxtest {

class SoundSite {
public:
    enum class Misbehaviour {
        HugePage,      // 50 MB of page, no length announced
        EndlessPage,   // a page that never ends: a few bytes every 50 ms, for ever
        StallMidBody,  // a length of 10000 announced, 3000 bytes sent, then silence
        RedirectLoop,  // 302 back to the same address
        NeverAnswers,  // the request is read and never answered
        CutShort,      // a length of 10000 announced, 3000 bytes sent, then the connection closed
        EndlessBody,   // no length, and bytes as fast as the client takes them, until it closes
    };

    struct Request {
        std::string raw;  // request line, headers and body as received
        std::string method;
        std::string target;  // as on the request line: path and query
        std::string header(std::string_view name) const;  // value of the first such header, "" if none
    };

    SoundSite();
    ~SoundSite();
    SoundSite(const SoundSite&) = delete;
    SoundSite& operator=(const SoundSite&) = delete;

    int port() const { return port_; }
    std::string address(const std::string& target) const;  // "http://127.0.0.1:PORT" + target
    // The connect-to entry that sends host:hostPort to this server.
    std::string connectToEntry(const std::string& host, int hostPort = 80) const;

    // The result pages of "/query.aspx": entriesPerPage results on every page (numbered
    // across pages) and a pager of pageCount pages; results 0 gives a page without any.
    void setResults(int entriesPerPage, int pageCount);
    void setHotTags(std::vector<std::pair<std::string, std::string>> tags);
    // A fixed answer for a path: the status line's code and reason, extra header lines,
    // and the body.
    void serve(const std::string& path, std::string body, std::string status = "200 OK",
               std::vector<std::string> headers = {});
    void misbehave(const std::string& path, Misbehaviour misbehaviour);

    // ---- Sound files for downloads ------------------------------------------------------
    // How a sound file is served. Ranged answers a "Range: bytes=N-" with 206 and the rest
    // of the file (416 when N is at or past its end), and a request without one with 200.
    // The others misbehave on every request, ranged or not.
    enum class SoundServing {
        Ranged,
        IgnoresRange,  // always 200 and the whole file
        ShortBody,     // the length of the answer announced, half of it sent, then closed
        LongerBody,    // the length announced, then that many bytes and 1 MB more
        NoLength,      // 200, the whole file without a length, ended by closing
        Stalls,        // the length announced, half sent, then silence until the site stops
        Slow,          // half sent, a pause of 300 ms, then the rest
        WrongRange,    // 206 and the whole file from byte 0, whatever range was asked for
        Held,          // the request logged, then nothing until releaseHeld(), then as Ranged
    };
    void serveSound(const std::string& path, std::string bytes, SoundServing serving = SoundServing::Ranged);
    // Lets the answers of Held sounds go (until a Held sound is served again).
    void releaseHeld() { released_ = true; }

    std::vector<Request> requests() const;
    // Waits (up to timeoutMs) until count requests have arrived.
    bool waitForRequests(std::size_t count, int timeoutMs = 5000) const;

    // A port on 127.0.0.1 where nothing listens: connections are refused.
    static int refusedPort();

    // ---- https ------------------------------------------------------------------------
    // Starts a TLS front on a port of its own, with a key and a certificate for 127.0.0.1
    // made now and signed by itself; each of its connections is relayed to this site, which
    // answers and logs it as its own. The certificate is written to pemFile, for a client
    // to trust. False when TLS could not be set up.
    bool enableTls(const std::string& pemFile);
    // "https://127.0.0.1:TLSPORT" + target.
    std::string tlsAddress(const std::string& target) const;

    // ---- The help site's carousel page ------------------------------------------------
    // "/lunbo/index.html" is the carousel page (its first picture comes after a comment and
    // a script that only mention other pictures); its first picture is
    // kCarouselPicturePath, a PNG of kCarouselPictureWidth x kCarouselPictureHeight.
    static constexpr const char* kCarouselPagePath = "/lunbo/index.html";
    static constexpr const char* kCarouselPicturePath = "/lunbo/images/lunbo1.png";
    static constexpr int kCarouselPictureWidth = 550;
    static constexpr int kCarouselPictureHeight = 185;
    static std::string carouselPage();
    static const std::string& carouselPicture();

    // ---- Slow answers ----
    // Requests for the path are logged at once and answered only after `ms`.
    void delayAnswers(const std::string& path, int ms);

private:
    struct Answer {
        std::string status;
        std::vector<std::string> headers;
        std::string body;
    };

    void acceptLoop();
    void handle(int fd);
    Answer answerFor(const Request& request) const;
    static std::optional<Answer> carouselAnswer(const std::string& path);
    void misbehaveOn(int fd, const Request& request, Misbehaviour misbehaviour);
    struct Sound {
        std::string bytes;
        SoundServing serving;
    };
    void sendSound(int fd, const Request& request, const Sound& sound);
    bool sendAll(int fd, std::string_view bytes);
    bool pause(int ms) const;  // false when the site is stopping

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> released_{false};
    std::thread acceptor_;
    mutable std::mutex mutex_;
    std::vector<std::thread> connections_;
    std::vector<Request> requests_;
    std::map<std::string, Answer> pages_;
    std::map<std::string, Misbehaviour> misbehaviours_;
    std::map<std::string, Sound> sounds_;
    std::vector<std::pair<std::string, std::string>> hotTags_;
    struct TlsFront;
    std::unique_ptr<TlsFront> tls_;  // stopped before the site itself
    int entriesPerPage_ = 24;
    int pageCount_ = 7;

    // ---- Slow answers ----
    std::map<std::string, int> delays_;
};

}  // namespace sxtest
