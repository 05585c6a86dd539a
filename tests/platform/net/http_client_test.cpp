// The own HTTP client (http:// addresses) through the request face the program calls:
// answers a server may give, well-formed edge cases and malformed ones; redirects; a
// proxy; and that none of it loads libcurl, while a redirect to https goes on through it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "ScriptedServer.h"
#include "platform/net/Address.h"
#include "platform/net/ConnectTo.h"
#include "platform/net/CurlLibrary.h"
#include "platform/net/FileDownload.h"
#include "platform/net/HttpRequest.h"
#include "support/SoundSite.h"
#include "support/WaitFor.h"

namespace platform::net {
namespace {

using sxtest::ScriptedServer;
using sxtest::SoundSite;

// The two-second limit matters to the callers: EndAsTheirFramingSays allows 1900 ms, just below
// it, so an answer that ends by running into the time-out fails there.
HttpRequest get(const std::string& address) {
    HttpRequest request;
    request.address = address;
    request.timeoutMs = 2000;
    request.totalTimeoutMs = 5000;
    return request;
}

// The answer is the exact byte sequence the server sends. The body is what the response must hold
// even when the outcome is a failure, so bytes that arrived before the fault are expected too.
struct AnswerCase {
    const char* name;
    std::string answer;
    HttpOutcome outcome;
    std::string body;
    std::string rawHeaders = {};  // checked when given
    bool holdOpen = false;        // the server keeps the connection open after the answer
};

// The status line alone: a case adds its own header lines and the blank line. kChunked below is a
// complete head, so a case goes straight on with the first chunk size. It is built from kOk and
// must stay after it, as globals of one file are initialised in order.
const std::string kOk = "HTTP/1.1 200 OK\r\n";
const std::string kChunked = kOk + "Transfer-Encoding: chunked\r\n\r\n";

std::vector<AnswerCase> answerCases() {
    // 400 lines of about 1015 bytes make a head of over 400,000 bytes. Each line is far shorter
    // than the 110,000-byte one in the table, so this case tests the bound on the whole head and
    // not the one on a line.
    std::string longHead = kOk;
    for (int i = 0; i < 400; ++i) longHead += "X-Filler-" + std::to_string(i) + ": " + std::string(1000, 'f') + "\r\n";
    // A fault in the head means NoResponse; a fault in the body means ReadFailed with the bytes
    // read so far. The chunk size 10000000000000000 is hexadecimal for 2 to the 64th, one more
    // than 64 bits hold, and the length 99999999999999999999 is past that range as well. After the
    // five bytes of "helloX" a line end is due, so the X is the fault and "hello" stays. With a
    // length of 2, "okEXTRA" gives "ok" and the rest is ignored.
    return {
        {"chunked with extensions and trailers",
         kChunked + "5;ext=1\r\nhello\r\n6 ; name=\"v\"\r\n world\r\n0\r\nX-Trailer: t\r\n\r\n", HttpOutcome::Done,
         "hello world", kChunked},
        {"chunked and a length: the chunks count",
         kOk + "Content-Length: 100\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n", HttpOutcome::Done, "ok"},
        {"chunk size that overflows", kChunked + "10000000000000000\r\nx", HttpOutcome::ReadFailed, ""},
        {"chunk size that is no number", kChunked + "zz\r\nx", HttpOutcome::ReadFailed, ""},
        {"chunk longer than its size", kChunked + "5\r\nhelloX\r\n0\r\n\r\n", HttpOutcome::ReadFailed, "hello"},
        {"chunk size line past its bound", kChunked + "1;" + std::string(5000, 'e') + "\r\nx", HttpOutcome::ReadFailed, ""},
        {"chunked body cut short", kChunked + "5\r\nhello\r\n", HttpOutcome::ReadFailed, "hello"},
        {"body cut short", kOk + "Content-Length: 100\r\n\r\n0123456789", HttpOutcome::ReadFailed, "0123456789"},
        {"bytes past the length", kOk + "Content-Length: 2\r\n\r\nokEXTRA", HttpOutcome::Done, "ok"},
        {"length the server holds open after", kOk + "Content-Length: 2\r\n\r\nok", HttpOutcome::Done, "ok", {}, true},
        {"no length: the close ends it", "HTTP/1.0 200 OK\r\n\r\nall of it", HttpOutcome::Done, "all of it"},
        {"204 has no body", "HTTP/1.1 204 No Content\r\n\r\n", HttpOutcome::Done, "", {}, true},
        {"line ends without CR", "HTTP/1.1 200 OK\nContent-Length: 2\n\nok", HttpOutcome::Done, "ok",
         "HTTP/1.1 200 OK\nContent-Length: 2\n\n"},
        {"interim answer first", "HTTP/1.1 100 Continue\r\n\r\n" + kOk + "Content-Length: 2\r\n\r\nok", HttpOutcome::Done,
         "ok", kOk + "Content-Length: 2\r\n\r\n"},
        {"header line past its bound", kOk + "X-Long: " + std::string(110000, 'a') + "\r\n\r\nbody",
         HttpOutcome::NoResponse, ""},
        {"head past its bound", longHead + "\r\nbody", HttpOutcome::NoResponse, ""},
        {"two different lengths", kOk + "Content-Length: 5\r\nContent-Length: 6\r\n\r\nhello", HttpOutcome::NoResponse, ""},
        {"length that overflows", kOk + "Content-Length: 99999999999999999999\r\n\r\nx", HttpOutcome::NoResponse, ""},
        {"no status line", "SSH-2.0-OpenSSH_9.2\r\n\r\n", HttpOutcome::NoResponse, ""},
        {"protocol switched unasked", "HTTP/1.1 101 Switching Protocols\r\n\r\n", HttpOutcome::NoResponse, ""},
        {"closed without an answer", "", HttpOutcome::NoResponse, ""},
        {"head cut short", "HTTP/1.1 200 OK\r\nContent-Le", HttpOutcome::NoResponse, ""},
    };
}

// Every answer ends as its framing says, sent at once or a few bytes at a time (a line
// split across reads), well before the request's own time-outs.
TEST(HttpClientAnswers, EndAsTheirFramingSays) {
    for (const AnswerCase& row : answerCases()) {
        // A piece of 0 sends the answer in one go, a piece of 7 sends seven bytes at a time, so
        // sizes, header names and line ends get split between reads.
        for (const std::size_t piece : {std::size_t{0}, std::size_t{7}}) {
            // Skips the three cases that test a bound (5000 bytes of chunk extension, the
            // 110,000-byte header line and the filler head); they run in one go.
            if (piece != 0 && row.answer.size() > 2000) continue;  // long answers take long in pieces
            // A new server for each run, so nothing left over from one answer can reach the next.
            ScriptedServer server(row.answer, piece, row.holdOpen);
            const auto start = std::chrono::steady_clock::now();
            const HttpResponse response = performRequest(get(server.address("/x")));
            const std::string name = std::string(row.name) + (piece != 0 ? " (in pieces)" : "");
            EXPECT_EQ(response.outcome, row.outcome) << name;
            EXPECT_EQ(response.body, row.body) << name;
            if (!row.rawHeaders.empty()) {
                EXPECT_EQ(response.rawHeaders, row.rawHeaders) << name;
            }
            // This catches a client that waits for the close although the framing has already
            // ended the answer: on the rows with holdOpen the server does not close, and the
            // client would sit until its two-second time-out.
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1900)) << name;
        }
    }
}

TEST(HttpClientAnswers, HeadReadsNoBodyWhateverTheLengthSays) {
    // The server announces 1000 bytes, sends none and stays open. A client that trusted the length
    // would wait for them and end in a time-out instead of Done.
    ScriptedServer server(kOk + "Content-Length: 1000\r\n\r\n", 0, true);
    HttpRequest request = get(server.address("/x"));
    request.method = "HEAD";
    const HttpResponse response = performRequest(request);
    EXPECT_EQ(response.outcome, HttpOutcome::Done);
    EXPECT_EQ(response.status, "200 OK");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_TRUE(server.requests()[0].starts_with("HEAD /x HTTP/1.1\r\n"));
}

// Through an HTTP proxy the request line names the whole address, the Host header the
// site, and the proxy's credentials go as basic ones; the connect-to mapping is the
// site's, not the proxy's.
TEST(HttpClientProxy, AsksTheProxyForTheWholeAddress) {
    ScriptedServer proxy(kOk + "Content-Length: 2\r\n\r\nok");
    // The site is mapped to a port that refuses connections. If the mapping were applied on the
    // way to the proxy, or the site were contacted directly, the request would fail instead of
    // returning "ok".
    setConnectTo({"www.sound-site.test:80:127.0.0.1:" + std::to_string(SoundSite::refusedPort())});
    const std::string hostPort = "127.0.0.1:" + std::to_string(proxy.port());
    // The proxy may be named with or without its scheme, and both forms must lead to the same
    // request.
    for (const std::string& named : {hostPort, "http://" + hostPort}) {
        HttpRequest request = get("http://www.sound-site.test/query.aspx?keyword=a");
        request.proxy = named;
        request.proxyUser = "pu";
        request.proxyPassword = "pp";
        const HttpResponse response = performRequest(request);
        EXPECT_EQ(response.outcome, HttpOutcome::Done) << named;
        EXPECT_EQ(response.body, "ok") << named;
    }
    setConnectTo({});
    ASSERT_EQ(proxy.requests().size(), 2u);
    // The comparison covers every byte, so an additional header would fail it too. The credentials
    // are the base64 form of "pu:pp".
    for (const std::string& raw : proxy.requests())
        EXPECT_EQ(raw,
                  "GET http://www.sound-site.test/query.aspx?keyword=a HTTP/1.1\r\nHost: www.sound-site.test\r\n"
                  "Proxy-Authorization: Basic cHU6cHA=\r\n\r\n");
}

// A download's speed limit holds the body back: 40,000 bytes at 20,000 a second take at
// least the second and a half the last block is due at.
TEST(HttpClientDownload, KeepsToTheSpeedLimit) {
    ScriptedServer server(kOk + "Content-Length: 40000\r\n\r\n" + std::string(40000, 's'));
    TransferOptions options;
    options.address = server.address("/slow.bin");
    options.localPath = ::testing::TempDir() + "/http_client_slow";
    options.speedLimit = 20000;
    // Taken before the task starts, so the measured time cannot come out shorter than the
    // transfer. The check sets a lower limit alone; a slow machine may take longer, up to the ten
    // seconds of waitFor.
    const auto start = std::chrono::steady_clock::now();
    const auto task = DownloadTask::start(options);
    // No event routine is set in these options, so the end is found by polling finished().
    ASSERT_TRUE(sxtest::waitFor([&] { return task->finished(); }, 10000));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    EXPECT_EQ(task->result().outcome, TransferOutcome::Done);
    EXPECT_EQ(task->doneLength(), 40000);
}

// The connection is the host and port to connect to for a request to the given host and port. When
// the entry does not apply, it equals the request's own pair.
struct MappingCase {
    const char* entry;
    const char* host;
    int port;
    std::pair<std::string, int> connection;
};

// The connect-to entries as curl reads them: an empty host or port matches any, an empty
// target part keeps the host's or port's own, an IPv6 address stands in brackets.
TEST(HttpClientConnectTo, EntriesSayWhereAConnectionGoes) {
    for (const MappingCase& row : std::vector<MappingCase>{
             {"www.a.test:80:127.0.0.1:9000", "www.a.test", 80, {"127.0.0.1", 9000}},
             {"WWW.A.TEST:80:127.0.0.1:9000", "www.a.test", 80, {"127.0.0.1", 9000}},
             {"www.a.test:81:127.0.0.1:9000", "www.a.test", 80, {"www.a.test", 80}},
             {"other.test:80:127.0.0.1:9000", "www.a.test", 80, {"www.a.test", 80}},
             {"::127.0.0.1:", "www.a.test", 8080, {"127.0.0.1", 8080}},
             {":80::9000", "www.a.test", 80, {"www.a.test", 9000}},
             {"[::1]:80:[::2]:90", "::1", 80, {"::2", 90}},
             {"www.a.test:80:127.0.0.1:port", "www.a.test", 80, {"www.a.test", 80}},
         }) {
        // Replaces the entry of the previous row, so each row is judged with its own entry alone.
        setConnectTo({row.entry});
        EXPECT_EQ(mappedConnection(row.host, row.port), row.connection) << row.entry;
    }
    setConnectTo({});
}

struct ReferenceCase {
    const char* location;
    const char* address;
};

TEST(HttpClientRedirects, LocationsAreReadAgainstTheAnsweringAddress) {
    // The base has a path of two segments, a query and a fragment, so each row shows which parts
    // survive. "c" replaces the last segment b and drops the query; "?x" keeps /a/b and replaces
    // the query; an empty location keeps both. The fragment is left out of every result, including
    // one given in the location itself. A space and bytes outside ASCII come out percent-escaped,
    // while the slash between them stays.
    const WebAddress base = *splitWebAddress("http://h.test:8080/a/b?q=1#top");
    for (const ReferenceCase& row : std::vector<ReferenceCase>{
             {"c", "http://h.test:8080/a/c"},
             {"/c?d", "http://h.test:8080/c?d"},
             {"?x", "http://h.test:8080/a/b?x"},
             {"//other.test/p", "http://other.test/p"},
             {"https://other.test/p#frag", "https://other.test/p"},
             {"c d/\xE6\x8E\x8C", "http://h.test:8080/a/c%20d/%E6%8E%8C"},
             {"", "http://h.test:8080/a/b?q=1"},
         }) {
        EXPECT_EQ(resolveReference(base, row.location), row.address) << row.location;
    }
}

TEST(HttpClientRedirects, PostBecomesAGetOnlyWhereBrowsersMakeIt) {
    SoundSite site;
    // A 303 asks for the target to be fetched with GET, so the method changes and the body is
    // dropped. A 307 repeats the request as it was, with method and body.
    site.serve("/see", "", "303 See Other", {"Location: /yinxiao/"});
    site.serve("/keep", "", "307 Temporary Redirect", {"Location: /form"});
    for (const char* path : {"/see", "/keep"}) {
        HttpRequest request = get(site.address(path));
        request.method = "POST";
        request.body = "a=1";
        EXPECT_EQ(performRequest(request).outcome, HttpOutcome::Done) << path;
    }
    const std::vector<SoundSite::Request> requests = site.requests();
    // Each path causes two requests, the original and the one after the redirect, so the
    // follow-ups stand at index 1 and 3.
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_EQ(requests[1].header("Content-Length"), "");
    EXPECT_EQ(requests[3].method, "POST");
    EXPECT_TRUE(requests[3].raw.ends_with("\r\n\r\na=1"));
}

// Credentials and the caller's cookie go only to the host they were given for.
TEST(HttpClientRedirects, CredentialsStayWithTheirHost) {
    SoundSite site;
    // Both names lead to the same local site, so one request list shows what either host would
    // have been sent.
    setConnectTo({site.connectToEntry("www.sound-site.test"), site.connectToEntry("other.test")});
    site.serve("/here", "", "302 Found", {"Location: /private"});
    site.serve("/away", "", "302 Found", {"Location: http://other.test/private"});
    for (const char* path : {"/here", "/away"}) {
        HttpRequest request = get(std::string("http://www.sound-site.test") + path);
        request.user = "user";
        request.password = "pass";
        request.headers = {"Cookie: a=1"};
        EXPECT_EQ(performRequest(request).outcome, HttpOutcome::Done) << path;
    }
    setConnectTo({});
    const std::vector<SoundSite::Request> requests = site.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[1].header("Authorization"), "Basic dXNlcjpwYXNz");
    EXPECT_EQ(requests[1].header("Cookie"), "a=1");
    // Confirms that the redirect reached the other host. Without it, the two empty headers below
    // could also come from a request that went elsewhere.
    EXPECT_EQ(requests[3].header("Host"), "other.test");
    EXPECT_EQ(requests[3].header("Authorization"), "");
    EXPECT_EQ(requests[3].header("Cookie"), "");
}

// Looks for the library among the files mapped into this process, independently of what
// curl::loaded() reports. The text matches the start of a file name, so a version suffix after
// ".so" does not matter. It needs the /proc of Linux; if the list cannot be opened, the answer is
// false.
bool curlMapped() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("/libcurl.so") != std::string::npos) return true;
    return false;
}

// In a freshly started copy of the test program (the thread-safe death-test style execs it
// again): requests, a download and a redirect loop on an http site leave libcurl unloaded;
// a redirect to https goes on through it, certificate checked.
TEST(HttpClientLibraries, AnHttpSiteNeverLoadsCurlAndARedirectToHttpsHandsOverToIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports by exit code: 0 when everything held, 1 when a check failed, 2 when the
    // site could not offer TLS. The state of curl is read after the plain requests and the
    // download but before the request to /secure, because that one is meant to load it. asExpected
    // lives outside the inner block, since std::exit runs no destructors of local objects and the
    // site has to be gone by then.
    EXPECT_EXIT(
        {
            bool asExpected = false;
            {  // the site's threads end before the exit
                SoundSite site;
                const std::string pem = ::testing::TempDir() + "/http_client_site.pem";
                if (!site.enableTls(pem)) std::exit(2);
                setTrustedCertificates(pem);
                site.misbehave("/loop", SoundSite::Misbehaviour::RedirectLoop);
                site.serve("/secure", "", "302 Found", {"Location: " + site.tlsAddress("/yinxiao/")});
                const bool plainDone =
                    performRequest(get(site.address("/yinxiao/"))).outcome == HttpOutcome::Done &&
                    performRequest(get(site.address("/loop"))).outcome == HttpOutcome::TooManyRedirects;
                TransferOptions options;
                options.address = site.address("/yinxiao/");
                options.localPath = ::testing::TempDir() + "/http_client_download";
                const auto task = DownloadTask::start(options);
                const bool downloaded = sxtest::waitFor([&] { return task->finished(); }) &&
                                        task->result().outcome == TransferOutcome::Done;
                const bool curlAfterPlain = curl::loaded() || curlMapped();
                const HttpResponse secure = performRequest(get(site.address("/secure")));
                const bool handedOver = secure.outcome == HttpOutcome::Done && secure.status == "200 OK" &&
                                        secure.body.find("<h3>") != std::string::npos && curl::loaded();
                asExpected = plainDone && downloaded && !curlAfterPlain && handedOver;
            }
            std::exit(asExpected ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace platform::net
