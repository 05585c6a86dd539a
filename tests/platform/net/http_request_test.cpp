// The HTTP request face against the local sound site.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/net/ConnectTo.h"
#include "platform/net/HttpRequest.h"
#include "platform/trace.h"
#include "support/SoundSite.h"

namespace platform::net {
namespace {

using sxtest::SoundSite;

class HttpRequestTest : public ::testing::Test {
protected:
    void SetUp() override { setConnectTo({site_.connectToEntry("www.sound-site.test")}); }
    void TearDown() override { setConnectTo({}); }

    // Shorter limits than a caller would need, so that a site that stalls ends its test quickly.
    // Tests in which something else has to end the transfer raise both.
    static HttpRequest get(const std::string& address) {
        HttpRequest request;
        request.address = address;
        request.timeoutMs = 1000;
        request.totalTimeoutMs = 2000;
        return request;
    }

    // Each test gets a new fixture object and with it a new site, so the request list starts empty
    // and can be checked by index.
    SoundSite site_;
};

TEST_F(HttpRequestTest, SendsTheCallersHeadersUnderTheSitesHostName) {
    HttpRequest request = get("http://www.sound-site.test/yinxiao/");
    request.headers = {"User-Agent: X", "Cache-Control: no-cache"};
    const HttpResponse response = performRequest(request);
    ASSERT_EQ(response.outcome, HttpOutcome::Done);
    EXPECT_EQ(response.status, "200 OK");
    // rawHeaders runs from the status line to the blank line inclusive, with its line ends
    // untouched.
    EXPECT_TRUE(response.rawHeaders.starts_with("HTTP/1.1 200 OK\r\n"));
    EXPECT_TRUE(response.rawHeaders.ends_with("\r\n\r\n"));
    EXPECT_NE(response.body.find("<h3>热门推荐</h3>"), std::string::npos);
    ASSERT_EQ(site_.requests().size(), 1u);
    // Nothing of curl's own besides the Host: no "Accept: */*", no content type on a GET.
    EXPECT_EQ(site_.requests()[0].raw,
              "GET /yinxiao/ HTTP/1.1\r\nHost: www.sound-site.test\r\nUser-Agent: X\r\nCache-Control: no-cache\r\n\r\n");
}

TEST_F(HttpRequestTest, EmptyPathWithAQueryKeepsTheQuery) {
    performRequest(get("http://www.sound-site.test?keyword=a&page=2"));
    performRequest(get("http://www.sound-site.test"));
    ASSERT_EQ(site_.requests().size(), 2u);
    // A request line needs a path, so "/" is put in front of the query. The address without a
    // query becomes just "/".
    EXPECT_EQ(site_.requests()[0].target, "/?keyword=a&page=2");
    EXPECT_EQ(site_.requests()[1].target, "/");
}

TEST_F(HttpRequestTest, NonAsciiAddressGoesOutAsEscapedUtf8) {
    performRequest(get("http://www.sound-site.test/query.aspx?keyword=掌声&page=1"));
    ASSERT_EQ(site_.requests().size(), 1u);
    // Each character is three bytes in UTF-8 and each byte becomes one escape, so two characters
    // give six. The "?", "=" and "&" of the address stay as they are.
    EXPECT_EQ(site_.requests()[0].target, "/query.aspx?keyword=%E6%8E%8C%E5%A3%B0&page=1");
}

TEST_F(HttpRequestTest, PostSendsItsBodyAndOnlyTheGivenContentType) {
    HttpRequest request = get("http://www.sound-site.test/form");
    request.method = "POST";
    request.body = "a=1&b=2";
    performRequest(request);
    request.headers = {"Content-Type: text/plain"};
    // The second POST has no body but must still announce a length of 0, so that the server does
    // not wait for one.
    request.body.clear();
    performRequest(request);
    const std::vector<SoundSite::Request> requests = site_.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_TRUE(requests[0].raw.ends_with("\r\n\r\na=1&b=2"));
    // No content type is made up for the body: the header is absent until the caller gives one, as
    // the second request does.
    EXPECT_EQ(requests[0].header("Content-Type"), "");
    EXPECT_EQ(requests[0].header("Expect"), "");
    EXPECT_EQ(requests[1].header("Content-Type"), "text/plain");
    EXPECT_EQ(requests[1].header("Content-Length"), "0");
}

TEST_F(HttpRequestTest, BasicCredentialsGoWithTheRequest) {
    HttpRequest request = get("http://www.sound-site.test/private");
    request.user = "user";
    request.password = "pass";
    performRequest(request);
    // The same request again with just the user left. Half a pair sends no Authorization header,
    // rather than one with an empty password.
    request.password.clear();
    performRequest(request);
    ASSERT_EQ(site_.requests().size(), 2u);
    EXPECT_EQ(site_.requests()[0].header("Authorization"), "Basic dXNlcjpwYXNz");
    EXPECT_EQ(site_.requests()[1].header("Authorization"), "") << "only with both user and password";
}

TEST_F(HttpRequestTest, RedirectsAreFollowedUnlessForbidden) {
    site_.serve("/old", "moved", "302 Found", {"Location: /yinxiao/"});
    const HttpResponse followed = performRequest(get("http://www.sound-site.test/old"));
    ASSERT_EQ(followed.outcome, HttpOutcome::Done);
    // The response describes the last answer of the chain; nothing of the 302 or its "moved" body
    // is left in it.
    EXPECT_EQ(followed.status, "200 OK") << "the final response's headers";
    EXPECT_EQ(site_.requests().back().header("Host"), "www.sound-site.test");

    HttpRequest request = get("http://www.sound-site.test/old");
    // The 302 then counts as the final answer: the outcome is Done, and status, body and Location
    // header are there for the caller to act on.
    request.followRedirects = false;
    const HttpResponse kept = performRequest(request);
    ASSERT_EQ(kept.outcome, HttpOutcome::Done);
    EXPECT_EQ(kept.status, "302 Found");
    EXPECT_EQ(kept.body, "moved");
    EXPECT_NE(kept.rawHeaders.find("\r\nLocation: /yinxiao/\r\n"), std::string::npos);
}

TEST_F(HttpRequestTest, TracedRequestIsRecordedInsteadOfMade) {
    trace::Scope tracing;
    HttpRequest request = get("http://www.sound-site.test/query.aspx?keyword=掌声");
    EXPECT_EQ(performRequest(request).outcome, HttpOutcome::Traced);
    // The trace keeps the address as the caller wrote it, without the escapes that
    // NonAsciiAddressGoesOutAsEscapedUtf8 sees on the wire.
    EXPECT_EQ(trace::texts(kTraceHttpRequest),
              std::vector<std::string>{"GET http://www.sound-site.test/query.aspx?keyword=掌声"});
    EXPECT_TRUE(site_.requests().empty());
}

// A site that misbehaves ends the request with an outcome that says how, well before the
// test's own patience runs out.
TEST_F(HttpRequestTest, SinkGetsTheBodyWithTheHeadersAndCanEndIt) {
    const std::string body(100000, 'b');
    site_.serve("/sound.mp3", body, "206 Partial Content", {"Content-Range: bytes 0-99999/100000"});
    HttpRequest request = get("http://www.sound-site.test/sound.mp3");
    std::string streamed;
    bool headersComplete = true;
    // The sink gets the full header block with every piece of the body, so headersComplete is
    // combined over all calls. It starts as true and would stay so if the sink were never called;
    // the comparison of streamed with the body covers that case.
    request.bodySink = [&](std::string_view headers, std::string_view bytes) {
        headersComplete = headersComplete && headers.starts_with("HTTP/1.1 206") && headers.ends_with("\r\n\r\n") &&
                          headers.find("Content-Range: bytes 0-99999/100000\r\n") != std::string_view::npos;
        streamed += bytes;
        return true;
    };
    HttpResponse response = performRequest(request);
    EXPECT_EQ(response.outcome, HttpOutcome::Done);
    EXPECT_EQ(response.body, "") << "a streamed body stays out of the response";
    EXPECT_EQ(streamed, body);
    EXPECT_TRUE(headersComplete);

    // Both sinks append to the same string, so the bytes of the first run have to go before the
    // second is measured.
    streamed.clear();
    request.bodySink = [&](std::string_view, std::string_view bytes) {
        streamed += bytes;
        // Returning false ends the transfer, which the caller sees as ReadFailed. The bytes of
        // that last call are already counted, so streamed may pass 1000 by the rest of a piece.
        // The test therefore asks just for less than the full 100000.
        return streamed.size() < 1000;
    };
    response = performRequest(request);
    EXPECT_EQ(response.outcome, HttpOutcome::ReadFailed);
    EXPECT_LT(streamed.size(), body.size());
}

TEST_F(HttpRequestTest, TheCallerEndsAStalledTransfer) {
    site_.misbehave("/bad", SoundSite::Misbehaviour::NeverAnswers);
    HttpRequest request = get("http://www.sound-site.test/bad");
    // Both time-outs are moved to a minute, so an end within the five seconds allowed below can
    // come from the callback alone.
    request.timeoutMs = 60000;
    request.totalTimeoutMs = 60000;
    const auto start = std::chrono::steady_clock::now();
    // Turns true 300 ms after the start. The site sends nothing in this test, so the callback has
    // to be asked while the client waits, not just when data arrives.
    request.cancelled = [&] { return std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(300); };
    EXPECT_EQ(performRequest(request).outcome, HttpOutcome::Cancelled);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// One row of the table: setUp prepares the site and may change the request before it is sent. It
// is a plain function pointer, so the lambdas in the table must not capture anything.
struct Misbehaving {
    const char* name;
    void (*setUp)(SoundSite&, HttpRequest&);
    HttpOutcome outcome;
};

// GoogleTest finds this through the argument's namespace and prints the row's name. Without it, a
// failure would show the raw bytes of the struct.
void PrintTo(const Misbehaving& row, std::ostream* out) { *out << row.name; }

// Adds the parameter to the existing fixture, so these tests keep its site and its host mapping.
class HttpMisbehaviourTest : public HttpRequestTest, public ::testing::WithParamInterface<Misbehaving> {};

TEST_P(HttpMisbehaviourTest, EndsWithAClearOutcome) {
    HttpRequest request = get("http://www.sound-site.test/bad");
    // Runs after get() has filled in the defaults, so a row can override the address, the limits
    // and the callback.
    GetParam().setUp(site_, request);
    const auto start = std::chrono::steady_clock::now();
    const HttpResponse response = performRequest(request);
    EXPECT_EQ(response.outcome, GetParam().outcome);
    // The cap holds whatever the outcome: even a body refused as too large must not leave more
    // than maxBodyBytes in the response.
    EXPECT_LE(response.body.size(), request.maxBodyBytes);
    // Above the longest total time-out in the table, the 12 seconds of HugePage, with some room
    // for a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
}

// The outcome tells how far a request got: NotSent when no connection was made, NoResponse when
// the time ran out before an answer, ReadFailed when it ran out during the body. A cancellation is
// reported as Cancelled at each of these stages, even before the start. The last argument turns
// the row names into test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Site, HttpMisbehaviourTest,
    ::testing::Values(
        // The default cap's 16 MB take a sanitizer build on a loaded machine more than the
        // other rows' two seconds to arrive.
        Misbehaving{"HugePage",
                    [](SoundSite& s, HttpRequest& r) {
                        s.misbehave("/bad", SoundSite::Misbehaviour::HugePage);
                        r.totalTimeoutMs = 12000;
                    },
                    HttpOutcome::BodyTooLarge},
        Misbehaving{"AnnouncedTooLarge",
                    [](SoundSite& s, HttpRequest& r) {
                        // 2000 bytes against the cap of 1000 set below, so this row needs neither
                        // a large body nor a longer time limit.
                        s.serve("/bad", std::string(2000, 'x'));
                        r.maxBodyBytes = 1000;
                    },
                    HttpOutcome::BodyTooLarge},
        Misbehaving{"EndlessPage",
                    [](SoundSite& s, HttpRequest&) { s.misbehave("/bad", SoundSite::Misbehaviour::EndlessPage); },
                    HttpOutcome::ReadFailed},
        Misbehaving{"StallMidBody",
                    [](SoundSite& s, HttpRequest&) { s.misbehave("/bad", SoundSite::Misbehaviour::StallMidBody); },
                    HttpOutcome::ReadFailed},
        Misbehaving{"RedirectLoop",
                    [](SoundSite& s, HttpRequest&) { s.misbehave("/bad", SoundSite::Misbehaviour::RedirectLoop); },
                    HttpOutcome::TooManyRedirects},
        Misbehaving{"NeverAnswers",
                    [](SoundSite& s, HttpRequest&) { s.misbehave("/bad", SoundSite::Misbehaviour::NeverAnswers); },
                    HttpOutcome::NoResponse},
        Misbehaving{"RefusedConnection",
                    [](SoundSite&, HttpRequest& r) {
                        // Replaces the fixture's mapping, so the name leads to a port that
                        // refuses. TearDown clears it as usual.
                        setConnectTo({"www.sound-site.test:80:127.0.0.1:" + std::to_string(SoundSite::refusedPort())});
                        r.address = "http://www.sound-site.test/";
                    },
                    HttpOutcome::NotSent},
        Misbehaving{"CancelledWhileWaiting",
                    [](SoundSite& s, HttpRequest& r) {
                        s.misbehave("/bad", SoundSite::Misbehaviour::NeverAnswers);
                        // Ten seconds instead of the defaults, so the cancellation comes first and
                        // the outcome cannot be that of a time-out.
                        r.timeoutMs = r.totalTimeoutMs = 10000;
                        // The start time is captured when setUp runs, just before the request, and
                        // the 200 ms count from there.
                        r.cancelled = [start = std::chrono::steady_clock::now()] {
                            return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(200);
                        };
                    },
                    HttpOutcome::Cancelled},
        Misbehaving{"CancelledMidBody",
                    [](SoundSite& s, HttpRequest& r) {
                        // Here data keeps arriving, the opposite of the row above: the callback
                        // must also be asked while the client is busy reading.
                        s.misbehave("/bad", SoundSite::Misbehaviour::EndlessPage);
                        r.timeoutMs = r.totalTimeoutMs = 10000;
                        r.cancelled = [start = std::chrono::steady_clock::now()] {
                            return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(300);
                        };
                    },
                    HttpOutcome::Cancelled},
        Misbehaving{"CancelledBeforeItStarts", [](SoundSite&, HttpRequest& r) { r.cancelled = [] { return true; }; },
                    HttpOutcome::Cancelled},
        Misbehaving{"NotAWebAddress", [](SoundSite&, HttpRequest& r) { r.address = "file:///etc/passwd"; },
                    HttpOutcome::BadAddress},
        Misbehaving{"NoHost", [](SoundSite&, HttpRequest& r) { r.address = "http://"; }, HttpOutcome::BadAddress}),
    [](const auto& info) { return std::string(info.param.name); });

struct StatusLineCase {
    const char* line;
    const char* status;
};

// The text is what follows the first space, with trailing blanks and line ends removed: "HTTP/2
// 302 \r\n" gives "302". HTTP/2 has no reason phrase, so the bare number is a complete status. A
// line that is no status line gives an empty text.
TEST(HttpStatusText, ReadsEveryProtocolVersion) {
    for (const StatusLineCase& row : std::vector<StatusLineCase>{{"HTTP/1.1 200 OK", "200 OK"},
                                                                  {"HTTP/1.0 404 Not Found\r\n", "404 Not Found"},
                                                                  {"HTTP/2 200", "200"},
                                                                  {"HTTP/2 302 \r\n", "302"},
                                                                  {"garbage", ""},
                                                                  {"", ""}}) {
        EXPECT_EQ(statusTextOf(row.line), row.status) << row.line;
    }
}

}  // namespace
}  // namespace platform::net
