/*
 * Carries plain http transfers on the platform's own connection, without libcurl. carryOverHttp
 * loops over the hops of a redirect chain; for each, exchange opens a connection and sends the
 * text requestText builds, and readAnswer feeds what arrives through the parser to the caller's
 * sink. One TransferWatch is shared by all hops, so the total time-out and cancelling cover the
 * whole chain. A redirect to https is not followed here: the rest of the request goes back through
 * handOver.
 */
#include "platform/net/HttpClient.h"

#include <strings.h>

#include <algorithm>

#include "platform/net/Address.h"
#include "platform/net/ConnectTo.h"
#include "platform/net/HttpConnection.h"
#include "platform/net/HttpResponseParser.h"

namespace platform::net {
namespace {

using Clock = TransferWatch::Clock;

bool isHeader(std::string_view line, std::string_view name) {
    return line.size() > name.size() && (line[name.size()] == ':' || line[name.size()] == ';') &&
           strncasecmp(line.data(), name.data(), name.size()) == 0;
}

bool hasHeader(const std::vector<std::string>& lines, std::string_view name) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return isHeader(line, name); });
}

bool isRedirect(int status) {
    return status == 300 || status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A caller's line as it goes out: "Name:" with nothing after it removes the header (it
// goes nowhere), "Name;" sends it empty.
std::optional<std::string> lineOnTheWire(const std::string& line) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) {
        // "X-Empty;" goes out as "X-Empty:"; a line without a colon that has a space or no final
        // ";" goes out unchanged.
        if (line.ends_with(';') && line.find(' ') == std::string::npos) return line.substr(0, line.size() - 1) + ":";
        return line;
    }
    if (line.find_first_not_of(" \t", colon + 1) == std::string::npos) return std::nullopt;
    return line;
}

std::string requestText(const TransferRequest& request, const WebAddress& where, const std::optional<WebAddress>& proxy) {
    const std::string target = proxy ? "http://" + where.authority() + where.target : where.target;
    std::string text = request.method + " " + target + " HTTP/1.1\r\n";
    if (!hasHeader(request.headers, "Host")) text += "Host: " + where.authority() + "\r\n";
    if (proxy && !proxy->user.empty() && !proxy->password.empty())
        text += "Proxy-Authorization: Basic " + basicCredentials(proxy->user, proxy->password) + "\r\n";
    // A user and password in the request count only as a pair and then win over those in the
    // address; an Authorization line of the caller's wins over both.
    const bool given = !request.user.empty() && !request.password.empty();
    const std::string& user = given ? request.user : where.user;
    if (!user.empty() && !hasHeader(request.headers, "Authorization"))
        text += "Authorization: Basic " + basicCredentials(user, given ? request.password : where.password) + "\r\n";
    for (const std::string& line : request.headers)
        if (const std::optional<std::string> wire = lineOnTheWire(line)) text += *wire + "\r\n";
    if (request.sendsBody && !hasHeader(request.headers, "Content-Length"))
        text += "Content-Length: " + std::to_string(request.body.size()) + "\r\n";
    text += "\r\n";
    if (request.sendsBody) text += request.body;
    return text;
}

// What one request on one connection came to: the report, and the Location of a redirect
// to follow (empty when the answer is the final one).
struct Answer {
    TransferReport report;
    std::string location;
};

// The final head arrived: false when it already decides the answer (a redirect to follow,
// an error status refused, a length past the cap).
bool takeHead(const HttpResponseParser& parser, const TransferRequest& request, Answer& answer) {
    TransferReport& report = answer.report;
    report.headReceived = true;
    report.head = {parser.status(), parser.rawHeaders(), parser.contentLength()};
    if (request.followRedirects && isRedirect(parser.status())) {
        // A redirect without a Location leaves nowhere to go, so it passes on to the checks below
        // and its body is read as the final answer.
        answer.location = parser.header("Location");
        if (!answer.location.empty()) return false;
    }
    if (request.failOnErrorStatus && parser.status() >= 400) {
        report.end = TransferEnd::ErrorStatus;
        report.error = "the server answered " + std::to_string(parser.status());
        return false;
    }
    if (request.maxBodyBytes > 0 && parser.contentLength() > request.maxBodyBytes) {
        report.end = TransferEnd::TooLarge;
        report.error = "the announced body is larger than " + std::to_string(request.maxBodyBytes) + " bytes";
        return false;
    }
    return true;
}

// Bounds the body's speed: waits while more has arrived than the limit allows so far.
TransferEnd keepPace(const TransferRequest& request, const TransferWatch& watch, Clock::time_point bodyStart,
                     std::int64_t delivered, std::string& error) {
    if (request.maxBytesPerSecond <= 0) return TransferEnd::Done;
    // With a limit of 50000 bytes a second, 100000 delivered bytes are due 2000 ms after
    // bodyStart; there is a wait only when they came sooner.
    const auto due = bodyStart + std::chrono::milliseconds(delivered * 1000 / request.maxBytesPerSecond);
    return watch.pauseUntil(due, error);
}

// Reads the answer to a request sent on the connection.
void readAnswer(HttpConnection& connection, const TransferRequest& request, const TransferWatch& watch,
                const TransferEvents& events, Answer& answer) {
    TransferReport& report = answer.report;
    HttpResponseParser parser(request.method == "HEAD");
    bool tooLarge = false, refused = false;
    const HttpResponseParser::BodySink sink = [&](std::string_view bytes) {
        if (bytes.empty()) return true;
        // With a cap of 1000 and 900 bytes delivered, a block of 200 is refused whole (1100 >
        // 1000), while one of 100 still passes.
        if (request.maxBodyBytes > 0 &&
            parser.bodyBytesDelivered() + static_cast<std::int64_t>(bytes.size()) > request.maxBodyBytes)
            tooLarge = true;
        else if (events.onBody && !events.onBody(report.head, bytes))
            refused = true;
        return !tooLarge && !refused;
    };
    Clock::time_point bodyStart;
    std::string block;
    while (parser.state() == HttpResponseParser::State::Head || parser.state() == HttpResponseParser::State::Body) {
        if ((report.end = connection.receive(block, report.error)) != TransferEnd::Done) return;
        // An empty block without an error is the end of the input. The parser has to be told,
        // since it alone knows whether the answer was complete by then.
        if (block.empty()) parser.finish();
        std::string_view rest(block);
        while (!rest.empty() && !tooLarge && !refused && parser.state() <= HttpResponseParser::State::Body) {
            const bool headBefore = parser.state() == HttpResponseParser::State::Head;
            rest.remove_prefix(parser.feed(rest, sink));
            // True once, when the head has just ended. takeHead must run before the next feed,
            // because the sink hands report.head on with the body bytes that follow.
            if (headBefore && parser.state() != HttpResponseParser::State::Head &&
                parser.state() != HttpResponseParser::State::Malformed) {
                bodyStart = Clock::now();
                if (!takeHead(parser, request, answer)) return;
            }
        }
        if (tooLarge || refused) break;
        // While the head is still coming nothing is delivered and bodyStart is the clock's epoch,
        // so there is nothing to wait for.
        if ((report.end = keepPace(request, watch, bodyStart, parser.bodyBytesDelivered(), report.error)) !=
            TransferEnd::Done)
            return;
    }
    // The sink's own verdicts come first: they left the loop early, when the parser's state does
    // not tell why.
    if (tooLarge) {
        report.end = TransferEnd::TooLarge;
        report.error = "the body is larger than " + std::to_string(request.maxBodyBytes) + " bytes";
    } else if (refused) {
        report.end = TransferEnd::Refused;
        report.error = "the body was refused by its receiver";
    } else if (parser.state() == HttpResponseParser::State::Malformed) {
        report.end = report.headReceived ? TransferEnd::Broken : TransferEnd::NoResponse;
        report.error = parser.error();
    } else {
        report.end = TransferEnd::Done;
        report.error.clear();
    }
}

Answer exchange(const TransferRequest& request, const WebAddress& where, const std::optional<WebAddress>& proxy,
                const TransferWatch& watch, const TransferEvents& events) {
    Answer answer;
    TransferReport& report = answer.report;
    HttpConnection connection(watch);
    // Only a direct connection is mapped. The Host line is still made from where, so the server
    // sees the name that was asked for.
    const auto [host, port] = proxy ? std::pair{proxy->host, proxy->port} : mappedConnection(where.host, where.port);
    if ((report.end = connection.open(host, port, request.connectTimeoutMs, report.error)) != TransferEnd::Done)
        return answer;
    if ((report.end = connection.send(requestText(request, where, proxy), report.error)) != TransferEnd::Done) {
        // A connection lost while the request goes out is told apart from one lost during the
        // answer; the other ends stay as they are.
        if (report.end == TransferEnd::Broken) report.end = TransferEnd::SendFailed;
        return answer;
    }
    readAnswer(connection, request, watch, events, answer);
    return answer;
}

// The request a redirect goes on with: 303 (but after HEAD), and 301 and 302 after a POST,
// become a GET without the body, as browsers do.
void followTo(TransferRequest& request, int status, std::string address) {
    request.address = std::move(address);
    // A POST answered by 302 goes on as a GET, a PUT answered by 302 stays a PUT with its body,
    // and 307 and 308 keep method and body.
    const bool toGet = (status == 303 && request.method != "HEAD") ||
                       ((status == 301 || status == 302) && request.method == "POST");
    if (!toGet) return;
    request.method = "GET";
    request.body.clear();
    request.sendsBody = false;
}

// Credentials stay with the host they were given for.
void dropCredentials(TransferRequest& request) {
    request.user.clear();
    request.password.clear();
    std::erase_if(request.headers, [](const std::string& line) {
        return isHeader(line, "Authorization") || isHeader(line, "Cookie");
    });
}

// A report passed in keeps its head, so a redirect that fails still shows the caller the status
// and headers of the last answer.
TransferReport failure(TransferEnd end, std::string error, TransferReport report = {}) {
    report.end = end;
    report.error = std::move(error);
    return report;
}

}  // namespace

// To be asked before carryOverHttp, which does not look at httpsOnly itself and ends a request
// whose proxy text cannot be split as BadAddress.
bool ownClientCarries(const TransferRequest& request) {
    return hasScheme(request.address, "http") && !request.httpsOnly &&
           (request.proxy.empty() || splitHttpProxy(request.proxy).has_value());
}

TransferReport carryOverHttp(const TransferRequest& request, const TransferEvents& events,
                             std::optional<TransferRequest>& handOver) {
    TransferWatch watch;
    watch.stallMs = request.stallTimeoutMs;
    watch.cancelled = &events.cancelled;
    if (request.totalTimeoutMs > 0) watch.end = Clock::now() + std::chrono::milliseconds(request.totalTimeoutMs);
    std::optional<WebAddress> where = splitWebAddress(request.address);
    if (!where) return failure(TransferEnd::BadAddress, "no http address with a host");
    std::optional<WebAddress> proxy;
    if (!request.proxy.empty()) {
        proxy = splitHttpProxy(request.proxy);
        if (!proxy) return failure(TransferEnd::BadAddress, "no proxy the client can use");
        if (!request.proxyUser.empty() && !request.proxyPassword.empty()) {
            proxy->user = request.proxyUser;
            proxy->password = request.proxyPassword;
        }
    }
    const WebAddress first = *where;
    TransferRequest current = request;
    for (int redirects = 0;; ++redirects) {
        Answer answer = exchange(current, *where, proxy, watch, events);
        if (answer.location.empty()) return answer.report;
        // With maxRedirects 10 the eleventh redirect fails here; 0 refuses the first one, and a
        // negative number sets no limit.
        if (current.maxRedirects >= 0 && redirects >= current.maxRedirects)
            return failure(TransferEnd::TooManyRedirects, "more than " + std::to_string(current.maxRedirects) + " redirects",
                           std::move(answer.report));
        followTo(current, answer.report.head.status, resolveReference(*where, answer.location));
        std::optional<WebAddress> next = splitWebAddress(current.address);
        if (!next) return failure(TransferEnd::BadAddress, "redirected to an address that is not http or https",
                                  std::move(answer.report));
        // Compared with the first address, not with the previous hop. Once dropped, the request's
        // credentials do not come back, even if a later redirect returns to the first host.
        if (!next->sameOrigin(first)) dropCredentials(current);
        if (next->scheme == "https") {
            // The redirects already taken count: with 10 allowed and the third one leading to
            // https (redirects is 2), 7 are left.
            if (current.maxRedirects >= 0) current.maxRedirects -= redirects + 1;
            if (request.totalTimeoutMs > 0) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(watch.end - Clock::now());
                // With 30000 ms allowed and 12000 gone, 18000 go on. At least 1 is kept, because 0
                // would mean no bound.
                current.totalTimeoutMs = std::max<long>(1, static_cast<long>(left.count()));
            }
            // The report returned along with it is only the redirect's own, with the end Done, so
            // a caller has to look at handOver first.
            handOver = std::move(current);
            return answer.report;
        }
        where = std::move(next);
    }
}

}  // namespace platform::net
