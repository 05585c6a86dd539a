// The reader of an HTTP/1.x answer as it arrives from a socket: the head (status line and
// header lines, interim 1xx answers passed over), then the body framed as the head says
// (a length, chunks, or the connection's close). The bytes come from outside the program,
// so every length is bounded (the head, a line of it, a chunk's size line, the trailers)
// and every number is checked for overflow; an answer past a bound or out of form ends in
// the state Malformed with a reason, never in a crash. Nothing of a socket here: the
// client (HttpClient.cpp) and the fuzz entry point feed it bytes.
//
// The head handed back is the final answer's, byte for byte as received (its line ends
// included, LF-only ones too). The body is handed on without its framing: chunk sizes,
// extensions and trailers are read and dropped. No content coding is undone: the client
// asks for none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform::net {

class HttpResponseParser {
public:
    enum class State {
        Head,       // the head is still arriving
        Body,       // the final head is whole; the body is arriving
        Done,       // the answer ended as its framing says
        Malformed,  // out of form, past a bound, or cut short (error() says which)
    };

    // Bounds on what an answer may hold before the body: curl's own, so that the two
    // carriers take the same answers.
    static constexpr std::size_t kMaxHeadBytes = 300 * 1024;  // every head read, interim ones too
    static constexpr std::size_t kMaxLineBytes = 100 * 1024;  // one line of a head or of trailers
    static constexpr std::size_t kMaxChunkLineBytes = 4096;   // a chunk's size line with its extensions

    // The body goes to a sink as it is found; false from it stops the feed.
    using BodySink = std::function<bool(std::string_view bytes)>;

    // An answer to HEAD has no body, whatever its head announces.
    explicit HttpResponseParser(bool answersHead = false) : answersHead_(answersHead) {}

    // Takes the bytes that arrived and returns how many it took: all of them, unless the
    // final head ended inside them (the caller looks at the head before any body follows
    // and feeds the rest again), the answer ended, or the sink answered false.
    std::size_t feed(std::string_view bytes, const BodySink& sink);
    // The connection closed: a body framed by the close ends here; any other unfinished
    // answer was cut short.
    void finish();

    State state() const { return state_; }
    const std::string& error() const { return error_; }

    // ---- The final head, once the state is Body or later --------------------------------
    const std::string& rawHeaders() const { return head_; }
    int status() const { return status_; }
    // The announced length of the body; -1 when the body is chunked or ends with the close.
    std::int64_t contentLength() const { return framing_ == Framing::Length ? remaining_ + delivered_ : -1; }
    // The first value of a header (name matched without regard to case), blanks trimmed;
    // empty when there is none.
    std::string header(std::string_view name) const;
    std::int64_t bodyBytesDelivered() const { return delivered_; }

private:
    enum class Framing { None, Length, Chunked, Close };
    enum class ChunkStep { Size, Data, DataEnd, Trailers };

    std::size_t feedHead(std::string_view bytes);
    std::size_t feedBody(std::string_view bytes, const BodySink& sink);
    std::size_t feedChunked(std::string_view bytes, const BodySink& sink);
    // Gathers a line ended by LF into line_, across feeds: the count of bytes taken, and
    // whether the line ended within them; past `bound` bytes the answer is Malformed.
    std::size_t takeLine(std::string_view bytes, std::size_t bound, bool& complete);
    // The head's blank line arrived: true when it ended the final head; false after an
    // interim one, or when the head is out of form.
    bool headEnded();
    bool readChunkSize(std::string_view line);
    bool fail(std::string reason);

    bool answersHead_;
    State state_ = State::Head;
    std::string error_;
    std::string head_;
    std::string line_;
    std::size_t headBytesSeen_ = 0;
    int status_ = 0;
    Framing framing_ = Framing::None;
    ChunkStep chunkStep_ = ChunkStep::Size;
    std::size_t trailerBytes_ = 0;
    std::int64_t remaining_ = 0;  // of the length, or of the current chunk
    std::int64_t delivered_ = 0;
};

}  // namespace platform::net
