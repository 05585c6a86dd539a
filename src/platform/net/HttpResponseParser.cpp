/*
 * Reads an HTTP/1.x answer piece by piece, however the bytes are split, and passes the body to a
 * sink with its framing removed. feed drives a state that goes from Head to Body to Done, or to
 * Malformed, which is final. feedHead gathers lines until headEnded picks the framing, and
 * feedBody or feedChunked then work by it. feed returns as soon as the head ends, even with bytes
 * left, so the caller must feed the rest again. finish is for the peer's close and decides whether
 * the answer was complete. line_ holds an unfinished line between calls, for the head and the
 * chunk lines alike.
 */
#include "platform/net/HttpResponseParser.h"

#include <strings.h>

#include <algorithm>
#include <limits>

#include "platform/net/Address.h"

namespace platform::net {
namespace {

constexpr std::int64_t kMaxLength = std::numeric_limits<std::int64_t>::max();

// Line ends are cut at the back too, so callers may pass a raw line with its CR LF.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

// A decimal length with nothing else in it; -1 when it is none or does not fit.
std::int64_t decimalLength(std::string_view text) {
    text = trimmed(text);
    if (text.empty()) return -1;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        const int digit = c - '0';
        // Tested before multiplying, since signed overflow is undefined. On a small scale, with a
        // limit of 127 and a value of 12: digit 7 gives (127-7)/10 = 12 and passes, digit 8 gives
        // 11 and is refused.
        if (value > (kMaxLength - digit) / 10) return -1;
        value = value * 10 + digit;
    }
    return value;
}

// Whether the last coding of a Transfer-Encoding value is chunked.
bool endsChunked(std::string_view codings) {
    // "gzip, chunked" gives true and "chunked, gzip" false: the last coding is the outermost, so
    // it alone tells where the body ends.
    const std::size_t comma = codings.rfind(',');
    const std::string_view last = trimmed(comma == std::string_view::npos ? codings : codings.substr(comma + 1));
    return last.size() == 7 && strncasecmp(last.data(), "chunked", 7) == 0;
}

// "HTTP/d.d NNN reason": the code, or 0 when the line is no status line.
int statusCodeOf(std::string_view line) {
    line = trimmed(line);
    // Twelve is the length of "HTTP/1.1 200", so the fixed positions read below exist. The reason
    // may be missing, but a fourth digit, as in "2000", is refused further down.
    if (line.size() < 12 || !line.starts_with("HTTP/") || line[8] != ' ') return 0;
    if (line[5] < '0' || line[5] > '9' || line[6] != '.' || line[7] < '0' || line[7] > '9') return 0;
    int code = 0;
    for (std::size_t i = 9; i < 12; ++i) {
        if (line[i] < '0' || line[i] > '9') return 0;
        code = code * 10 + (line[i] - '0');
    }
    if (line.size() > 12 && line[12] != ' ') return 0;
    return code >= 100 ? code : 0;
}

// The bytes of a body part: at most `count` of them.
std::string_view upTo(std::string_view bytes, std::int64_t count) {
    // The smaller value is found in 64 bits before the cast, so a large count is not narrowed
    // where size_t is smaller.
    const std::int64_t size = static_cast<std::int64_t>(bytes.size());
    return bytes.substr(0, static_cast<std::size_t>(std::min(count, size)));
}

// Calls `each` with the name and the rest of every header line of a head (the status line
// and folded continuation lines are passed over); stops when it answers false.
template <class Each>
void forEachHeader(std::string_view head, Each each) {
    // Without a line feed, npos + 1 wraps to 0 and nothing is removed.
    head.remove_prefix(std::min(head.size(), head.find('\n') + 1));
    while (!head.empty()) {
        const std::size_t end = head.find('\n');
        const std::string_view line = head.substr(0, end);
        head.remove_prefix(end == std::string_view::npos ? head.size() : end + 1);
        const std::size_t colon = line.find(':');
        // The blank line at the head's end has no colon and falls out here as well. The rest
        // handed on still holds the CR, and the name is not trimmed.
        if (colon == std::string_view::npos || line.starts_with(' ') || line.starts_with('\t')) continue;
        if (!each(line.substr(0, colon), line.substr(colon + 1))) return;
    }
}

bool sameName(std::string_view name, std::string_view wanted) {
    return name.size() == wanted.size() && strncasecmp(name.data(), wanted.data(), wanted.size()) == 0;
}

}  // namespace

// Returns false so that a bool method can fail and return in one statement.
bool HttpResponseParser::fail(std::string reason) {
    state_ = State::Malformed;
    error_ = std::move(reason);
    return false;
}

// Adds bytes to line_ up to and including the next LF and returns how many it took. A line split
// over two feeds is thus joined: "Content-Le" waits in line_ for "ngth: 5". The bound is tested
// before appending, so line_ does not outgrow it; on failure nothing is taken.
std::size_t HttpResponseParser::takeLine(std::string_view bytes, std::size_t bound, bool& complete) {
    const std::size_t end = bytes.find('\n');
    const std::size_t taken = end == std::string_view::npos ? bytes.size() : end + 1;
    complete = end != std::string_view::npos;
    if (line_.size() + taken > bound) {
        fail("a line of the answer is longer than " + std::to_string(bound) + " bytes");
        return 0;
    }
    line_.append(bytes.substr(0, taken));
    return taken;
}

std::size_t HttpResponseParser::feed(std::string_view bytes, const BodySink& sink) {
    std::size_t taken = 0;
    while (taken < bytes.size() && (state_ == State::Head || state_ == State::Body)) {
        if (state_ == State::Head) {
            taken += feedHead(bytes.substr(taken));
            // The caller sees the final head before its body.
            if (state_ != State::Head) return taken;
        } else {
            // Zero also comes back when a chunk line is too long; the state is Malformed then, and
            // still Body when the sink refused. Ordinary progress takes at least one byte, because
            // remaining_ is above zero whenever body data is due.
            const std::size_t used = feedBody(bytes.substr(taken), sink);
            taken += used;
            if (used == 0) return taken;  // the sink stopped it
        }
    }
    return taken;
}

std::size_t HttpResponseParser::feedHead(std::string_view bytes) {
    std::size_t taken = 0;
    while (taken < bytes.size() && state_ == State::Head) {
        bool complete = false;
        const std::size_t used = takeLine(bytes.substr(taken), kMaxLineBytes, complete);
        if (state_ == State::Malformed) return taken;
        taken += used;
        // Not set back when an interim answer is dropped, so a server that sends 1xx answers
        // without end runs into the limit too.
        headBytesSeen_ += used;
        if (headBytesSeen_ > kMaxHeadBytes) {
            fail("the answer's head is longer than " + std::to_string(kMaxHeadBytes) + " bytes");
            return taken;
        }
        if (!complete) return taken;
        // An empty head_ marks the next line as a status line, at the start and again after an
        // interim answer.
        const bool first = head_.empty();
        head_ += line_;
        const bool blank = line_ == "\r\n" || line_ == "\n";
        line_.clear();
        if (first && (status_ = statusCodeOf(head_)) == 0) {
            fail("the answer does not start with an HTTP status line");
            return taken;
        }
        // False means an interim answer, after which the loop reads the next head, or a failure,
        // which ends the loop through state_.
        if (blank && headEnded()) break;
    }
    return taken;
}

// The head's blank line arrived: an interim answer is passed over, a final one sets the
// body's framing.
bool HttpResponseParser::headEnded() {
    if (status_ < 200 && status_ != 101) {
        head_.clear();
        status_ = 0;
        return false;
    }
    if (status_ == 101) return fail("the server switched protocols, which was not asked for");
    std::int64_t length = -1;
    bool lengthSeen = false, oneLength = true;
    // Repeated lines must agree: 5 and 5 pass, 5 and 6 fail, and so does "5, 5" in one line, being
    // no plain number. This holds even where the length is not used for the framing.
    forEachHeader(head_, [&](std::string_view name, std::string_view value) {
        if (!sameName(name, "Content-Length")) return true;
        const std::int64_t announced = decimalLength(value);
        oneLength = announced >= 0 && (!lengthSeen || announced == length);
        length = announced;
        lengthSeen = true;
        return oneLength;
    });
    if (!oneLength) return fail("the answer's Content-Length is not one length");
    state_ = State::Body;
    const std::string codings = header("Transfer-Encoding");
    // Tested first, because an answer to HEAD or a 304 may announce the length of a body that does
    // not follow.
    if (answersHead_ || status_ == 204 || status_ == 304) {
        framing_ = Framing::None;
        state_ = State::Done;
    } else if (!codings.empty()) {
        // A length beside a transfer coding does not count; a coding other than chunked
        // (not asked for) leaves the body as it comes, ended by the close.
        framing_ = endsChunked(codings) ? Framing::Chunked : Framing::Close;
    } else if (lengthSeen) {
        framing_ = Framing::Length;
        remaining_ = length;
        // No body byte will come to end this answer, so it must be Done already; otherwise finish
        // would call it cut short.
        if (length == 0) state_ = State::Done;
    } else {
        framing_ = Framing::Close;
    }
    return true;
}

std::size_t HttpResponseParser::feedBody(std::string_view bytes, const BodySink& sink) {
    if (framing_ == Framing::Chunked) return feedChunked(bytes, sink);
    const std::string_view part = framing_ == Framing::Length ? upTo(bytes, remaining_) : bytes;
    // The counters move after the sink accepts, so a refused part is not counted as delivered.
    if (!sink(part)) return 0;
    delivered_ += static_cast<std::int64_t>(part.size());
    if (framing_ == Framing::Length) {
        remaining_ -= static_cast<std::int64_t>(part.size());
        // Bytes past the announced length are not the body's; the connection is not reused.
        if (remaining_ == 0) {
            state_ = State::Done;
            // With 10 bytes remaining and 14 given, the sink gets 10 and all 14 are reported as
            // taken.
            return bytes.size();
        }
    }
    return part.size();
}

// Anything from a semicolon on is a chunk extension and is dropped: "1A;x=y" gives 26. Size 0
// marks the last chunk, after which trailers follow instead of data.
bool HttpResponseParser::readChunkSize(std::string_view line) {
    line = trimmed(line.substr(0, line.find(';')));
    if (line.empty()) return fail("a chunk's size line holds no size");
    std::int64_t size = 0;
    for (char c : line) {
        const int digit = hexDigitValue(c);
        if (digit < 0) return fail("a chunk's size is not hexadecimal");
        if (size > (kMaxLength - digit) / 16) return fail("a chunk's size does not fit a length");
        size = size * 16 + digit;
    }
    remaining_ = size;
    chunkStep_ = size == 0 ? ChunkStep::Trailers : ChunkStep::Data;
    return true;
}

// Does one step per call and relies on feed to loop. For a chunk of "hello" and the closing chunk,
// the steps take 3 bytes (size line), 5 (data), 2 (its CR LF), 3 (the zero size) and 2 (the blank
// line).
std::size_t HttpResponseParser::feedChunked(std::string_view bytes, const BodySink& sink) {
    if (chunkStep_ == ChunkStep::Data) {
        const std::string_view part = upTo(bytes, remaining_);
        if (!sink(part)) return 0;
        delivered_ += static_cast<std::int64_t>(part.size());
        remaining_ -= static_cast<std::int64_t>(part.size());
        if (remaining_ == 0) chunkStep_ = ChunkStep::DataEnd;
        return part.size();
    }
    bool complete = false;
    const std::size_t bound = chunkStep_ == ChunkStep::Trailers ? kMaxLineBytes : kMaxChunkLineBytes;
    const std::size_t taken = takeLine(bytes, bound, complete);
    // An unfinished line stays in line_, and the next call goes on with the same step.
    if (state_ == State::Malformed || !complete) return taken;
    std::string line;
    // Empties line_ for the next line while this one is being judged.
    line.swap(line_);
    const bool blank = std::string_view(line) == "\r\n" || std::string_view(line) == "\n";
    switch (chunkStep_) {
        case ChunkStep::Size:
            readChunkSize(line);
            break;
        case ChunkStep::DataEnd:
            if (!blank) fail("a chunk does not end where its size says");
            chunkStep_ = ChunkStep::Size;
            break;
        case ChunkStep::Trailers:
            // Trailer lines are counted and dropped; they do not reach head_, so header does not
            // find them.
            trailerBytes_ += line.size();
            if (trailerBytes_ > kMaxHeadBytes)
                fail("the answer's trailers are longer than " + std::to_string(kMaxHeadBytes) + " bytes");
            else if (blank)
                state_ = State::Done;
            break;
        case ChunkStep::Data:
            break;
    }
    return taken;
}

// To be called when the peer closes. Only a body framed by the close ends properly here; Done and
// Malformed stay as they are.
void HttpResponseParser::finish() {
    if (state_ == State::Head) {
        fail(head_.empty() && line_.empty() ? "the server closed the connection without an answer"
                                            : "the answer's head was cut short");
    } else if (state_ == State::Body) {
        if (framing_ == Framing::Close) state_ = State::Done;
        else fail("the answer's body was cut short");
    }
}

// Gives the first matching line's value without surrounding blanks. A missing header and an empty
// one both give an empty string.
std::string HttpResponseParser::header(std::string_view name) const {
    std::string value;
    forEachHeader(head_, [&](std::string_view lineName, std::string_view rest) {
        if (!sameName(lineName, name)) return true;
        value = trimmed(rest);
        return false;
    });
    return value;
}

}  // namespace platform::net
