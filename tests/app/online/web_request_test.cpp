// webRequest: the header block it builds, the cookies it merges, and whole requests
// against the local sound site.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/online/WebRequest.h"
#include "platform/kernel/codepage.h"
#include "platform/net/ConnectTo.h"
#include "platform/trace.h"
#include "support/SitePages.h"
#include "support/SoundSite.h"

namespace sonivex {
namespace {

using sxtest::SoundSite;

const std::string kAgent = "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)";
const std::string kDefaultsBeforeType = kAgent +
                                        "\r\nAccept: text/html, application/xhtml+xml, */*"
                                        "\r\nAccept-Encoding: gbk, GB2312\r\nAccept-Language: zh-cn";
const std::string kDefaultGetBlock = kDefaultsBeforeType + "\r\nCache-Control: no-cache";

struct HeaderCase {
    const char* name;
    std::function<void(WebRequestArgs&)> setUp;
    std::string block;
};

void PrintTo(const HeaderCase& row, std::ostream* out) { *out << row.name; }

class RequestHeadersTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(RequestHeadersTest, BuildsTheBlock) {
    WebRequestArgs args;
    GetParam().setUp(args);
    EXPECT_EQ(buildRequestHeaders(args), GetParam().block);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, RequestHeadersTest,
    ::testing::Values(
        HeaderCase{"DefaultGet", [](WebRequestArgs&) {}, kDefaultGetBlock},
        HeaderCase{"PostAddsContentTypeBeforeCacheControl", [](WebRequestArgs& a) { a.method = 1; },
                   kDefaultsBeforeType + "\r\nContent-Type: application/x-www-form-urlencoded\r\nCache-Control: no-cache"},
        HeaderCase{"CallersAgentKeptAndNormalised", [](WebRequestArgs& a) { a.extraHeaders = "user-agent: X"; },
                   "User-Agent: X\r\nAccept: text/html, application/xhtml+xml, */*\r\nAccept-Encoding: gbk, GB2312"
                   "\r\nAccept-Language: zh-cn\r\nCache-Control: no-cache"},
        HeaderCase{"NamesCapitalisedLinesWithoutColonDropped",
                   [](WebRequestArgs& a) {
                       a.extraHeaders = "x-my-header: 1\r\nno colon here\r\nx-url: http://a-b";
                       a.addDefaultHeaders = false;
                   },
                   "X-My-Header: 1\r\nX-Url: http://a-b"},
        HeaderCase{"KeepAliveLeftToThePlatform", [](WebRequestArgs& a) { a.extraHeaders = "Connection: keep-alive"; },
                   kDefaultGetBlock},
        HeaderCase{"KeepAliveAsTheLastLineStays",
                   [](WebRequestArgs& a) {
                       a.extraHeaders = "Connection: keep-alive";
                       a.addDefaultHeaders = false;
                   },
                   "Connection: keep-alive"},
        HeaderCase{"ConnectionCloseStays", [](WebRequestArgs& a) { a.extraHeaders = "Connection: close"; },
                   "Connection: close\r\n" + kDefaultGetBlock},
        HeaderCase{"CookieLineAppended",
                   [](WebRequestArgs& a) {
                       a.cookies = "a=1; b=2";
                       a.addDefaultHeaders = false;
                   },
                   "\r\nCookie: a=1; b=2\r\n"},
        HeaderCase{"CookieTextWithItsOwnName",
                   [](WebRequestArgs& a) {
                       a.cookies = "Cookie: a=1";
                       a.addDefaultHeaders = false;
                   },
                   "\r\nCookie: a=1\r\n"},
        HeaderCase{"CallersCookieHeaderWins",
                   [](WebRequestArgs& a) {
                       a.cookies = "a=1";
                       a.extraHeaders = "cookie: z=9";
                       a.addDefaultHeaders = false;
                   },
                   "Cookie: z=9"},
        HeaderCase{"NothingAtAll", [](WebRequestArgs& a) { a.addDefaultHeaders = false; }, ""},
        HeaderCase{"UnnormalisedKeepsTheCallersLines",
                   [](WebRequestArgs& a) {
                       a.extraHeaders = "x-a: 1";
                       a.addDefaultHeaders = false;
                       a.normaliseHeaderNames = false;
                   },
                   "x-a: 1\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WebRequestMethods, NumbersOutsideTheTableMeanGet) {
    const std::vector<std::pair<int, std::string_view>> verbs{{0, "GET"},    {1, "POST"},    {2, "HEAD"},
                                                              {3, "PUT"},    {4, "OPTIONS"}, {5, "DELETE"},
                                                              {6, "TRACE"},  {7, "CONNECT"}, {8, "GET"},
                                                              {-1, "GET"}};
    for (const auto& [number, verb] : verbs) EXPECT_EQ(methodVerb(number), verb) << number;
}

struct CookieCase {
    const char* name;
    std::string sent;
    std::string received;
    std::string merged;
};

TEST(WebRequestCookies, MergeKeepsTheAnswersCookiesFirst) {
    const std::vector<CookieCase> rows{
        {"NewNamesJoin", "b=9; c=3", "a=1; b=2", "a=1; b=2; c=3"},
        {"DeletedCookieGoes", "a=1; c=3", "a=deleted", "c=3"},
        {"BlanksRemoved", "x = 1", "y=a b", "y=ab; x=1"},
        {"RepeatsRemoved", "a=1; a=1", "b=2; b=2", "b=2; a=1"},
        {"EmptyPiecesIgnored", "a=1;", ";b=2", "b=2; a=1"},
        {"NameWithoutValue", "flag; a=1", "flag", "flag; a=1"},
    };
    for (const CookieCase& row : rows) {
        std::string sent = row.sent;
        std::string received = row.received;
        EXPECT_EQ(mergeCookies(sent, received), row.merged) << row.name;
        EXPECT_EQ(sent, row.merged) << row.name;
        EXPECT_EQ(received, row.merged) << row.name;
    }
}

class WebRequestSiteTest : public ::testing::Test {
protected:
    void SetUp() override { platform::net::setConnectTo({site_.connectToEntry("www.sound-site.test")}); }
    void TearDown() override { platform::net::setConnectTo({}); }

    static WebRequestArgs argsFor(const std::string& target) {
        WebRequestArgs args;
        args.url = "http://www.sound-site.test" + target;
        args.timeoutSeconds = 1;
        return args;
    }

    SoundSite site_;
};

struct RequestLineCase {
    const char* name;
    std::function<void(WebRequestArgs&)> setUp;
    std::string raw;  // the request as the site received it
};

void PrintTo(const RequestLineCase& row, std::ostream* out) { *out << row.name; }

class WebRequestLineTest : public WebRequestSiteTest, public ::testing::WithParamInterface<RequestLineCase> {};

TEST_P(WebRequestLineTest, SiteReceivesExactlyThisRequest) {
    WebRequestArgs args = argsFor("/query.aspx?keyword=ab&page=3");
    GetParam().setUp(args);
    webRequest(args);
    ASSERT_EQ(site_.requests().size(), 1u);
    EXPECT_EQ(site_.requests()[0].raw, GetParam().raw);
}

const std::string kHost = "Host: www.sound-site.test\r\n";

INSTANTIATE_TEST_SUITE_P(
    Requests, WebRequestLineTest,
    ::testing::Values(
        RequestLineCase{"DefaultGet", [](WebRequestArgs&) {},
                        "GET /query.aspx?keyword=ab&page=3 HTTP/1.1\r\n" + kHost + kDefaultGetBlock + "\r\n\r\n"},
        RequestLineCase{"UnknownMethodNumberIsGet", [](WebRequestArgs& a) { a.method = 8; },
                        "GET /query.aspx?keyword=ab&page=3 HTTP/1.1\r\n" + kHost + kDefaultGetBlock + "\r\n\r\n"},
        RequestLineCase{"PostWithBodyText",
                        [](WebRequestArgs& a) {
                            a.method = 1;
                            a.bodyText = "w=掌声";
                            a.addDefaultHeaders = false;
                        },
                        "POST /query.aspx?keyword=ab&page=3 HTTP/1.1\r\n" + kHost +
                            "Content-Length: 6\r\n\r\nw=掌声"},
        RequestLineCase{"BodyBytesWinOverBodyText",
                        [](WebRequestArgs& a) {
                            a.method = 3;
                            a.bodyText = "text";
                            a.bodyBytes = std::string("\0\1", 2);
                            a.addDefaultHeaders = false;
                        },
                        "PUT /query.aspx?keyword=ab&page=3 HTTP/1.1\r\n" + kHost + "Content-Length: 2\r\n\r\n" +
                            std::string("\0\1", 2)},
        RequestLineCase{"CookiesAndCallersHeaders",
                        [](WebRequestArgs& a) {
                            a.method = 5;
                            a.cookies = "sid=7";
                            a.extraHeaders = "referer: http://www.sound-site.test/";
                            a.addDefaultHeaders = false;
                        },
                        "DELETE /query.aspx?keyword=ab&page=3 HTTP/1.1\r\n" + kHost +
                            "Referer: http://www.sound-site.test/\r\nCookie: sid=7\r\n\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WebRequestSiteTest, AnswerFillsHeadersCookiesLocationAndBytes) {
    site_.serve("/login", "<p>moved</p>", "302 Found",
                {"Set-Cookie: a=1; path=/", "Set-Cookie: b=2", "Location: /yinxiao/"});
    WebRequestArgs args = argsFor("/login");
    args.noRedirect = true;
    args.cookies = "b=9; c=3";
    EXPECT_EQ(webRequest(args), "<p>moved</p>");
    EXPECT_EQ(args.status, "302 Found");
    EXPECT_EQ(args.location, "/yinxiao/");
    EXPECT_EQ(args.receivedCookies, "a=1; b=2; c=3");
    EXPECT_EQ(args.cookies, "a=1; b=2; c=3");
    EXPECT_EQ(args.responseBytes, "<p>moved</p>");
    EXPECT_TRUE(args.responseHeaders.starts_with("HTTP/1.1 302 Found\r\n"));
    EXPECT_NE(args.responseHeaders.find("\r\nSet-Cookie: b=2\r\n"), std::string::npos);

    WebRequestArgs fresh = argsFor("/login");
    fresh.noRedirect = true;
    webRequest(fresh);
    EXPECT_EQ(fresh.receivedCookies, "a=1; b=2");
    EXPECT_EQ(fresh.cookies, "") << "no cookie text, nothing merged into it";

    WebRequestArgs followed = argsFor("/login");
    EXPECT_NE(webRequest(followed).find("<h3>热门推荐</h3>"), std::string::npos);
    EXPECT_EQ(followed.status, "200 OK");
    EXPECT_EQ(site_.requests().back().target, "/yinxiao/");
}

struct CharsetCase {
    const char* name;
    std::string page;    // as the site sends it
    std::string result;  // what webRequest returns (GBK)
};

void PrintTo(const CharsetCase& row, std::ostream* out) { *out << row.name; }

class WebRequestCharsetTest : public WebRequestSiteTest, public ::testing::WithParamInterface<CharsetCase> {};

TEST_P(WebRequestCharsetTest, PageBecomesGbk) {
    site_.serve("/page", GetParam().page);
    WebRequestArgs args = argsFor("/page");
    EXPECT_EQ(webRequest(args), GetParam().result);
    EXPECT_EQ(args.responseBytes, GetParam().page) << "the bytes stay as received";
}

const std::string kUtf8Head = "<meta charset=\"utf-8\">";
const std::string kFiller(1100, ' ');

INSTANTIATE_TEST_SUITE_P(
    Pages, WebRequestCharsetTest,
    ::testing::Values(CharsetCase{"Utf8Converted", kUtf8Head + platform::gbkToUtf8("掌声"), kUtf8Head + "掌声"},
                      CharsetCase{"Gb2312AsReceived", sxtest::site::pageHead("gb2312") + "掌声",
                                  sxtest::site::pageHead("gb2312") + "掌声"},
                      CharsetCase{"NoDeclarationAsReceived", "<p>掌声\xff</p>", "<p>掌声\xff</p>"},
                      CharsetCase{"DeclarationPast1024BytesIgnored",
                                  kFiller + kUtf8Head + platform::gbkToUtf8("掌"),
                                  kFiller + kUtf8Head + platform::gbkToUtf8("掌")},
                      CharsetCase{"UnknownCharsetAsReceived", "<meta charset=\"x-none\">掌", "<meta charset=\"x-none\">掌"},
                      CharsetCase{"BadBytesOfADeclaredCharsetMarked", kUtf8Head + "a\xff", kUtf8Head + "a?"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every way the site can fail ends with a status text that says what went wrong; only a
// body that broke off returns what arrived of it.
struct FailureCase {
    const char* name;
    std::function<void(SoundSite&, WebRequestArgs&)> setUp;
    std::string_view status;
    std::size_t resultBytes;
};

void PrintTo(const FailureCase& row, std::ostream* out) { *out << row.name; }

class WebRequestFailureTest : public WebRequestSiteTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(WebRequestFailureTest, EndsWithAClearStatus) {
    WebRequestArgs args = argsFor("/bad");
    args.location = "kept";
    GetParam().setUp(site_, args);
    const auto start = std::chrono::steady_clock::now();
    const std::string result = webRequest(args);
    EXPECT_EQ(args.status, GetParam().status);
    EXPECT_EQ(result.size(), GetParam().resultBytes);
    EXPECT_EQ(args.location, "kept") << "out-arguments the request never reached keep their values";
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
}

using Misbehaviour = SoundSite::Misbehaviour;

INSTANTIATE_TEST_SUITE_P(
    Site, WebRequestFailureTest,
    ::testing::Values(
        FailureCase{"HugePage", [](SoundSite& s, WebRequestArgs&) { s.misbehave("/bad", Misbehaviour::HugePage); },
                    kStatusTooLarge, 0},
        FailureCase{"StallMidBody",
                    [](SoundSite& s, WebRequestArgs&) { s.misbehave("/bad", Misbehaviour::StallMidBody); },
                    kStatusReadFailed, 3000},
        FailureCase{"RedirectLoop",
                    [](SoundSite& s, WebRequestArgs&) { s.misbehave("/bad", Misbehaviour::RedirectLoop); },
                    kStatusRedirectLoop, 0},
        FailureCase{"NeverAnswers",
                    [](SoundSite& s, WebRequestArgs&) { s.misbehave("/bad", Misbehaviour::NeverAnswers); },
                    kStatusNoResponse, 0},
        FailureCase{"RefusedConnection",
                    [](SoundSite&, WebRequestArgs& a) {
                        a.url = "http://127.0.0.1:" + std::to_string(SoundSite::refusedPort()) + "/";
                    },
                    kStatusSendFailed, 0},
        FailureCase{"NoUrl", [](SoundSite&, WebRequestArgs& a) { a.url = "www.sound-site.test/"; }, kStatusBadUrl, 0},
        FailureCase{"HeaderLineWithoutName",
                    [](SoundSite&, WebRequestArgs& a) {
                        a.extraHeaders = "no colon";
                        a.normaliseHeaderNames = false;
                    },
                    kStatusHeadersRefused, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WebRequestSiteTest, EndlessPageEndsAsAReadFailureWithWhatArrived) {
    site_.misbehave("/bad", Misbehaviour::EndlessPage);
    WebRequestArgs args = argsFor("/bad");
    const std::string result = webRequest(args);
    EXPECT_EQ(args.status, kStatusReadFailed);
    EXPECT_TRUE(result.starts_with("<!DOCTYPE html>"));
    EXPECT_TRUE(args.responseHeaders.starts_with("HTTP/1.1 200 OK"));
}

TEST_F(WebRequestSiteTest, TracedRequestIsRecordedAndNotMade) {
    platform::trace::Scope tracing;
    WebRequestArgs args = argsFor("/query.aspx?keyword=掌声&page=1");
    args.method = 1;
    EXPECT_EQ(webRequest(args), "");
    EXPECT_EQ(platform::trace::texts(platform::net::kTraceHttpRequest),
              std::vector<std::string>{"POST http://www.sound-site.test/query.aspx?keyword=掌声&page=1"});
    EXPECT_TRUE(site_.requests().empty());
}

TEST_F(WebRequestSiteTest, InvalidGbkComesBackAsReceived) {
    const std::string page = sxtest::site::resultPage(sxtest::site::numberedEntries(1), "ab", 1, 1) + "\x81\x7f\xff";
    site_.serve("/bad", page);
    WebRequestArgs args = argsFor("/bad");
    EXPECT_EQ(webRequest(args), page);
    EXPECT_EQ(args.status, "200 OK");
}

}  // namespace
}  // namespace sonivex

namespace sonivex {
namespace {

struct MappingCase {
    const char* name;
    std::function<void(WebRequestArgs&)> setUp;
    std::function<void(const platform::net::HttpRequest&)> check;
};

TEST(WebRequestMapping, ArgumentsBecomeThePlatformRequest) {
    using platform::net::HttpRequest;
    const std::vector<MappingCase> rows{
        {"DefaultTimeOutIs30Seconds", [](WebRequestArgs&) {},
         [](const HttpRequest& r) {
             EXPECT_EQ(r.timeoutMs, 30000);
             EXPECT_EQ(r.totalTimeoutMs, 120000);
             EXPECT_EQ(r.maxBodyBytes, kWebResponseCap);
             EXPECT_TRUE(r.followRedirects);
             EXPECT_EQ(r.method, "GET");
         }},
        {"NegativeTimeOutIs30Seconds", [](WebRequestArgs& a) { a.timeoutSeconds = -4; },
         [](const HttpRequest& r) { EXPECT_EQ(r.timeoutMs, 30000); }},
        {"FiveSeconds", [](WebRequestArgs& a) { a.timeoutSeconds = 5; },
         [](const HttpRequest& r) { EXPECT_EQ(r.timeoutMs, 5000); }},
        {"NoRedirect", [](WebRequestArgs& a) { a.noRedirect = true; },
         [](const HttpRequest& r) { EXPECT_FALSE(r.followRedirects); }},
        {"BodyBytesBeforeBodyText",
         [](WebRequestArgs& a) {
             a.method = 1;
             a.bodyText = "text";
             a.bodyBytes = "bytes";
         },
         [](const HttpRequest& r) {
             EXPECT_EQ(r.method, "POST");
             EXPECT_EQ(r.body, "bytes");
         }},
        {"CredentialsAndProxy",
         [](WebRequestArgs& a) {
             a.user = "u";
             a.password = "p";
             a.proxy = "127.0.0.1:3128";
             a.proxyUser = "pu";
             a.proxyPassword = "pp";
         },
         [](const HttpRequest& r) {
             EXPECT_EQ(r.user + r.password + r.proxy + r.proxyUser + r.proxyPassword, "up127.0.0.1:3128pupp");
         }},
    };
    for (const MappingCase& row : rows) {
        SCOPED_TRACE(row.name);
        WebRequestArgs args;
        args.url = "http://www.sound-site.test/";
        row.setUp(args);
        const HttpRequest request = httpRequestOf(args, {"A: 1"});
        EXPECT_EQ(request.address, args.url);
        EXPECT_EQ(request.headers, std::vector<std::string>{"A: 1"});
        row.check(request);
    }
}

}  // namespace
}  // namespace sonivex
