// One http:// fetch from a local server, as the program makes it (a connection of its own,
// the whole body read): through the program's own HTTP client (the request face, which
// carries http:// addresses), through libcurl with the same request (the carrier of
// https://, and of every address before the own client), and through a bare socket that
// sends the request and reads until the close (the floor). Bodies of a search page's size
// and of a sound's. The server is tests/platform/net/ScriptedServer.h: one connection at a
// time, the answer sent at once, then closed.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "platform/net/CurlTransfer.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/ScriptedServer.h"

namespace {

using platform::net::HttpOutcome;

std::string answerOf(std::int64_t size) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(size) + "\r\n\r\n" +
           std::string(static_cast<std::size_t>(size), 'b');
}

void BM_FetchOwnClient(benchmark::State& state) {
    sxtest::ScriptedServer server(answerOf(state.range(0)));
    platform::net::HttpRequest request;
    request.address = server.address("/page");
    request.maxBodyBytes = 64u << 20;
    for (auto _ : state) {
        const platform::net::HttpResponse response = platform::net::performRequest(request);
        if (response.outcome != HttpOutcome::Done) state.SkipWithError("the fetch failed");
        benchmark::DoNotOptimize(response.body.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_FetchCurl(benchmark::State& state) {
    sxtest::ScriptedServer server(answerOf(state.range(0)));
    platform::net::TransferRequest request;
    request.address = server.address("/page");
    request.stallTimeoutMs = 30000;
    request.maxBodyBytes = 64 << 20;
    for (auto _ : state) {
        std::string body;
        platform::net::TransferEvents events;
        events.onBody = [&](const platform::net::ResponseHead&, std::string_view bytes) {
            body.append(bytes);
            return true;
        };
        if (platform::net::carryOverCurl(request, events).end != platform::net::TransferEnd::Done)
            state.SkipWithError("the fetch failed");
        benchmark::DoNotOptimize(body.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// The floor: connect, send the request, read into one string until the server closes.
void BM_FetchBareSocket(benchmark::State& state) {
    sxtest::ScriptedServer server(answerOf(state.range(0)));
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<std::uint16_t>(server.port()));
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const std::string request = "GET /page HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    for (auto _ : state) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        std::string body;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0 ||
            ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) < 0)
            state.SkipWithError("no connection");
        char block[16384];
        for (ssize_t got; (got = ::recv(fd, block, sizeof block, 0)) > 0;) body.append(block, static_cast<std::size_t>(got));
        ::close(fd);
        benchmark::DoNotOptimize(body.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

}  // namespace

// A search result page is about 20 KB; a sound a few MB.
BENCHMARK(BM_FetchBareSocket)->Arg(20 << 10)->Arg(4 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FetchOwnClient)->Arg(20 << 10)->Arg(4 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FetchCurl)->Arg(20 << 10)->Arg(4 << 20)->Unit(benchmark::kMicrosecond);
