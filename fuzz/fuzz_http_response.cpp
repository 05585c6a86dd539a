// An HTTP answer from outside: a flags field (bit 0: the answer is to a HEAD; the other bits
// choose the size of the pieces it arrives in, 1 to 128 bytes), then the answer's bytes,
// fed to the client's parser as a socket would hand them over, then the close.
// Beyond "no crash": every byte fed is taken once; the body handed on is no longer than
// the answer and agrees with the parser's count; the head handed back is bytes of the
// answer; a body framed by a length ends with exactly the bytes announced; the close leaves
// the parser done or failed.
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzFields.h"
#include "platform/net/HttpResponseParser.h"

using platform::net::HttpResponseParser;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Fields fields(data, size);
    const unsigned char flags = fields.flags();
    const std::string_view answer = fields.rest();
    const std::size_t piece = 1 + (flags >> 1);
    HttpResponseParser parser((flags & 1) != 0);
    std::string body;
    const HttpResponseParser::BodySink sink = [&](std::string_view bytes) {
        body.append(bytes);
        return true;
    };
    bool headChecked = false;
    for (std::size_t at = 0; at < answer.size() && parser.state() <= HttpResponseParser::State::Body;) {
        std::string_view block = answer.substr(at, piece);
        at += block.size();
        while (!block.empty() && parser.state() <= HttpResponseParser::State::Body) {
            const std::size_t taken = parser.feed(block, sink);
            fuzz::check(taken <= block.size(), "the parser took more bytes than it was given");
            fuzz::check(taken > 0 || parser.state() > HttpResponseParser::State::Body, "the parser took nothing");
            if (taken == 0) break;
            block.remove_prefix(taken);
            if (!headChecked && parser.state() != HttpResponseParser::State::Head &&
                parser.state() != HttpResponseParser::State::Malformed) {
                headChecked = true;
                fuzz::check(answer.find(parser.rawHeaders()) != std::string_view::npos,
                            "the head is not bytes of the answer");
                fuzz::check(parser.status() >= 100 && parser.status() <= 999, "the status is no three-digit code");
                fuzz::check(parser.contentLength() >= -1, "the length is below -1");
            }
        }
    }
    parser.finish();
    fuzz::check(parser.state() == HttpResponseParser::State::Done || parser.state() == HttpResponseParser::State::Malformed,
                "the close left the answer unfinished");
    fuzz::check(body.size() <= answer.size(), "more body than answer");
    fuzz::check(static_cast<std::int64_t>(body.size()) == parser.bodyBytesDelivered(), "the body's count is off");
    const std::string announced = parser.header("Content-Length");
    if (parser.state() == HttpResponseParser::State::Done && !announced.empty() && (flags & 1) == 0 &&
        parser.header("Transfer-Encoding").empty() && parser.status() != 204 && parser.status() != 304)
        fuzz::check(static_cast<std::int64_t>(body.size()) == std::stoll(announced),
                    "a body framed by a length ended off it");
    return 0;
}
