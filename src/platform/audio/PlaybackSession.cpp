#include "platform/audio/PlaybackSession.h"

#include <algorithm>
#include <cstdio>

#include "platform/audio/HttpFetch.h"
#include "platform/audio/Playlist.h"
#include "platform/audio/StreamBuffer.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/paths.h"
#include "platform/trace.h"

namespace platform::audio {
namespace {

constexpr std::size_t kDecodeChunkFrames = 1024;
constexpr auto kPollInterval = std::chrono::milliseconds(4);
// What the caller decodes ahead of a device it took over, for the worker to wake up in.
constexpr int kWorkerLeadMs = 50;

std::string folderOf(const std::string& gbkPath) {
    const std::size_t start = fileNameStart(gbkPath);
    if (start == 0) return {};
    return gbkPath.substr(0, start - 1);
}

}  // namespace

PlaybackSession::PlaybackSession(OpenRequest request, std::shared_ptr<EngineOutput> output)
    : request_(std::move(request)), output_(std::move(output)), announced_(request_.announced) {}

PlaybackSession::~PlaybackSession() {
    requestStop();
    join();
}

void PlaybackSession::start(SessionWorkers& workers) {
    openOnCaller();
    worked_ = workers.run([this] { run(); });
}

void PlaybackSession::requestStop() { stop_.store(true); }

void PlaybackSession::join() {
    if (worked_.valid()) worked_.wait();
}

void PlaybackSession::run() {
    if (request_.resolveDevice) request_.deviceName = request_.resolveDevice();
    if (decoder_) {
        playOpened();
        decoder_.reset();
    } else if (!triedOnCaller_) {
        playTarget(request_.gbkTarget, true);
    }
    // Nothing claimed the device the keeper held running for this sound.
    if (announced_) output_->keeper.withdraw();
    phase_.store(Phase::Ended);
}

// A local file's first samples are decoded here, on the caller's thread, and a device the
// keeper holds for this format is taken over from here too: the sound is the device's sink
// when the open returns, and the worker, which may wait for a processor, is out of the way
// to its first samples. Never a fetch or a device's open (round trips to a server): an
// address, a playlist, and a sound that needs a device opened go on to the worker. With no
// device kept (closed after a quiet spell) the worker does all of it, decoding included,
// and the caller pays nothing.
void PlaybackSession::openOnCaller() {
    if (isWebAddress(request_.gbkTarget) || request_.resolveDevice || !output_->keeper.holdsDevice()) return;
    const auto path = systemPath(request_.gbkTarget);
    if (!path) return;
    bufferPercent_.store(100);  // a local file is all there, as on the worker's way
    auto source = openFileSource(*path);
    if (!source || looksLikePlaylist(peekBytes(*source, 16), *path)) return;
    triedOnCaller_ = true;
    decoder_ = openDecoder(std::move(source));
    if (!decoder_) return;
    beginDecoded(*decoder_);
    device_ = output_->keeper.claimKept(request_.deviceName, rate_.load(), channels_.load(), *this, announced_);
    if (!device_) return;
    announced_ = false;
    fed_ = startOn(device_, *decoder_);
    // Enough ahead for the device until the worker, woken now, takes over the decoding.
    if (fed_) decodeUntil(*decoder_, static_cast<std::size_t>(rate_.load()) * kWorkerLeadMs / 1000);
}

// The worker's part of a sound whose decoder the caller opened.
void PlaybackSession::playOpened() {
    if (!device_) {
        claimAndPlay(*decoder_);
        return;
    }
    if (fed_) playOn(device_, *decoder_);
    device_.reset();
    output_->keeper.release(*this);
}

// One path or address: opened or fetched, then played as a playlist or a sound.
void PlaybackSession::playTarget(const std::string& gbkTarget, bool allowPlaylist) {
    if (isWebAddress(gbkTarget)) {
        if (trace::record(kTraceFetch, gbkTarget)) return;
        playAddress(gbkTarget, allowPlaylist);
        return;
    }
    bufferPercent_.store(100);
    const auto path = systemPath(gbkTarget);
    if (!path) return;
    playSource(openFileSource(*path), *path, folderOf(gbkTarget), allowPlaylist);
}

// An address plays while it arrives: its fetch runs on a thread of its own and appends to
// a buffer that the decoder reads, waiting for bytes not there yet. The fetch's own
// time-outs bound every wait; a stop ends both.
void PlaybackSession::playAddress(const std::string& gbkAddress, bool allowPlaylist) {
    const std::string utf8Address = gbkToUtf8(gbkAddress);
    bufferPercent_.store(0);
    auto buffer = std::make_shared<StreamBuffer>();
    std::thread fetch([&] { streamAddress(utf8Address, request_.limits, stop_, bufferPercent_, *buffer); });
    playSource(makeStreamSource(buffer, stop_), utf8Address, std::string(), allowPlaylist);
    // Whatever ended the sound (its end, bad data, a stop) ends a fetch still running.
    buffer->abandon();
    fetch.join();
}

void PlaybackSession::playSource(std::unique_ptr<ByteSource> source, const std::string& utf8Name,
                                 const std::string& gbkFolder, bool allowPlaylist) {
    if (!source || stop_.load()) return;
    const std::string head = peekBytes(*source, 16);
    if (looksLikePlaylist(head, utf8Name)) {
        // Playlists do not nest, and a playlist is small: anything larger is no playlist.
        if (!allowPlaylist) return;
        const auto text = readWhole(*source, 1 << 20);
        if (text) playPlaylist(*text, gbkFolder, isWebAddress(utf8Name));
        return;
    }
    auto decoder = openDecoder(std::move(source));
    if (decoder) playDecoded(*decoder);
}

void PlaybackSession::playPlaylist(const std::string& text, const std::string& gbkFolder, bool fromAddress) {
    for (const std::string& entry : parsePlaylist(text, gbkFolder)) {
        if (stop_.load()) return;
        // A list that came from the net names only what of the net is played, never a
        // file of this machine.
        if (fromAddress && !isWebAddress(entry)) continue;
        playTarget(entry, false);
    }
}

// Readies the ring for the decoder's format and decodes the first samples into it, before
// a device is claimed: a device opened for them starts on them at once instead of serving
// its first request silence.
void PlaybackSession::beginDecoded(Decoder& decoder) {
    const int rate = decoder.sampleRate();
    const int channels = decoder.channels();
    // Half a second of sound ahead of the device is plenty for a sound effect and
    // rides out a busy moment of the worker.
    const std::size_t ringFrames = static_cast<std::size_t>(std::max(rate / 2, 4096));
    ring_.reset(ringFrames * static_cast<std::size_t>(channels));
    scratch_.assign(kDecodeChunkFrames * static_cast<std::size_t>(channels), 0.0f);
    baseFrame_.store(0);
    decodedFrame_ = 0;
    playedFrames_.store(0);
    endOfStream_.store(false);
    drainedAt_.store(-1);
    givenAll_.store(false);
    totalFrames_.store(decoder.totalFrames());
    channels_.store(channels);
    rate_.store(rate);
    if (seeking()) applySeek(decoder);
    prefill(decoder, periodFor(rate));
}

void PlaybackSession::playDecoded(Decoder& decoder) {
    beginDecoded(decoder);
    claimAndPlay(decoder);
}

void PlaybackSession::claimAndPlay(Decoder& decoder) {
    auto device = output_->keeper.claim(request_.deviceName, rate_.load(), channels_.load(), *this, stop_, announced_);
    announced_ = false;
    if (!device) return;
    if (startOn(device, decoder)) playOn(device, decoder);
    output_->keeper.release(*this);
}

// Makes the sound the device's sink, its first two requests decoded; false when it is not
// (stopped, or a newer sound claimed the device).
bool PlaybackSession::startOn(const std::shared_ptr<OutputDevice>& device, Decoder& decoder) {
    {
        std::lock_guard<std::mutex> guard(statsMutex_);
        deviceName_ = device->name();
    }
    periodFrames_.store(device->periodFrames());
    deviceRate_.store(device->rate());
    phase_.store(Phase::Playing);
    if (seeking()) applySeek(decoder);
    const auto periodFrames = static_cast<std::int64_t>(device->periodFrames()) * rate_.load() / device->rate();
    prefill(decoder, static_cast<int>(periodFrames));
    converted_.store(rate_.load() != device->rate() || channels_.load() != device->channels());
    if (stop_.load()) return false;
    // Stamped before the feed: a device it starts may take the first samples within it.
    sinkUs_.store(usSinceOpen());
    if (output_->keeper.feed(device, *this, rate_.load(), channels_.load())) return true;
    sinkUs_.store(-1);
    return false;
}

// Decodes ahead while the device plays, until the sound has ended there, is stopped, or a
// newer sound has taken the device over as its sink.
void PlaybackSession::playOn(const std::shared_ptr<OutputDevice>& device, Decoder& decoder) {
    while (!stop_.load() && device->feeds(*this) && !device->lost()) {
        if (seeking()) {
            const auto held = device->holdOff();
            applySeek(decoder);
            continue;
        }
        // The sound has ended at the device call after the one that took its last samples:
        // by then the driver has played what that call handed over, whether the device
        // then pauses or a newer sound takes it over. A converted sound's last samples
        // leave the converter a call or more after they left the ring.
        const std::int64_t drainedAt = drainedAt_.load();
        if (endOfStream_.load() && drainedAt >= 0 && deviceCalls_.load() > drainedAt) return;
        if (endOfStream_.load() || !decodeAhead(decoder)) waitBriefly();
    }
}

// Decodes enough ahead for the device's first two requests of periodFrames (in the
// sound's rate), so that the device starts on sound.
void PlaybackSession::prefill(Decoder& decoder, int periodFrames) {
    decodeUntil(decoder, static_cast<std::size_t>(periodFrames + 1) * 2);
}

// Decodes until the ring holds frames frames (or is full, or the sound has ended).
void PlaybackSession::decodeUntil(Decoder& decoder, std::size_t frames) {
    const auto channels = static_cast<std::size_t>(channels_.load());
    const std::size_t wanted = std::min(frames * channels, ring_.capacity());
    while (!stop_.load() && !endOfStream_.load() && ring_.available() < wanted) {
        if (!decodeAhead(decoder)) break;
    }
}

// Decodes one chunk into the ring when it has room; false when it had none.
bool PlaybackSession::decodeAhead(Decoder& decoder) {
    const auto channels = static_cast<std::size_t>(channels_.load());
    const std::size_t roomFrames = ring_.space() / channels;
    if (roomFrames < kDecodeChunkFrames) {
        // Sound is buffered ahead: time to measure a length the headers only estimate.
        decoder.measureLength();
        totalFrames_.store(decoder.totalFrames());
        return false;
    }
    const std::size_t got = decoder.read(scratch_.data(), kDecodeChunkFrames);
    if (got == 0) {
        // Where the sound ends is its length, so that position and duration agree at
        // the end whatever the headers promised.
        decoder.settleLength(decodedFrame_);
        endOfStream_.store(true);
    }
    // A sound still arriving may learn its length while it is read.
    totalFrames_.store(decoder.totalFrames());
    if (got == 0) return true;
    decodedFrame_ += static_cast<std::int64_t>(got);
    ring_.push(scratch_.data(), got * channels);
    return true;
}

// Runs with the device thread held off (or not yet started). The target stays pending
// until the new place is stored, so that the position never shows the place left behind
// in between; a newer seek that came meanwhile stays pending for the next pass.
void PlaybackSession::applySeek(Decoder& decoder) {
    std::int64_t targetMs = seekTargetMs_.load();
    if (targetMs < 0) return;
    const int rate = rate_.load();
    std::int64_t frame = targetMs * rate / 1000;
    const std::int64_t total = totalFrames_.load();
    if (total >= 0) frame = std::min(frame, total);
    if (decoder.seek(frame)) {
        ring_.clear();
        playedFrames_.store(0);
        baseFrame_.store(frame);
        decodedFrame_ = frame;
        endOfStream_.store(false);
        drainedAt_.store(-1);
        givenAll_.store(false);
    }
    seekTargetMs_.compare_exchange_strong(targetMs, -1);
}

void PlaybackSession::waitBriefly() { std::this_thread::sleep_for(kPollInterval); }

void PlaybackSession::fill(float* out, std::size_t frameCount) {
    const auto channels = static_cast<std::size_t>(channels_.load());
    const std::size_t wanted = frameCount * channels;
    std::size_t got = 0;
    if (!stop_.load() && !paused_.load()) got = ring_.pop(out, wanted);
    std::fill(out + got, out + wanted, 0.0f);
    if (got == 0) {
        if (endOfStream_.load() && !stop_.load() && !paused_.load()) givenEverything();
        return;
    }
    const float gain = output_->soundOn.load() ? static_cast<float>(output_->volume.load()) / 100.0f : 0.0f;
    if (gain != 1.0f) {
        for (std::size_t i = 0; i < got; ++i) out[i] *= gain;
    }
    playedFrames_.fetch_add(static_cast<std::int64_t>(got / channels));
    if (firstOutputUs_.load() < 0) firstOutputUs_.store(usSinceOpen());
    if (got < wanted && endOfStream_.load()) givenEverything();
}

std::int64_t PlaybackSession::usSinceOpen() const {
    const auto elapsed = std::chrono::steady_clock::now() - request_.openedAt;
    return std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
}

void PlaybackSession::givenEverything() {
    givenAll_.store(true);
    // A converter reports when the last samples have left it too.
    if (!converted_.load()) markDrained();
}

void PlaybackSession::markDrained() {
    std::int64_t none = -1;
    drainedAt_.compare_exchange_strong(none, deviceCalls_.load());
}

int PlaybackSession::state() const {
    if (phase_.load() == Phase::Ended) return AUDIO_STATE_READY;
    return paused_.load() ? AUDIO_STATE_PAUSED : AUDIO_STATE_PLAYING;
}

int PlaybackSession::durationMs() const {
    const int rate = rate_.load();
    const std::int64_t total = totalFrames_.load();
    if (rate <= 0 || total < 0) return 0;
    return static_cast<int>(total * 1000 / rate);
}

int PlaybackSession::positionMs() const {
    const std::int64_t target = seekTargetMs_.load();
    if (target >= 0 && !finished()) return static_cast<int>(target);
    const int rate = rate_.load();
    if (rate <= 0) return 0;
    std::int64_t frame = baseFrame_.load() + playedFrames_.load();
    const std::int64_t total = totalFrames_.load();
    if (total >= 0) frame = std::min(frame, total);
    return static_cast<int>(frame * 1000 / rate);
}

void PlaybackSession::seek(int ms) { seekTargetMs_.store(std::max(ms, 0)); }

AudioPlaybackStats PlaybackSession::stats() const {
    AudioPlaybackStats stats;
    stats.openToFirstOutputUs = firstOutputUs_.load();
    stats.openToSinkUs = sinkUs_.load();
    stats.devicePeriodFrames = periodFrames_.load();
    stats.deviceRate = deviceRate_.load();
    stats.sampleRate = rate_.load();
    stats.channels = channels_.load();
    std::lock_guard<std::mutex> guard(statsMutex_);
    stats.deviceName = deviceName_;
    return stats;
}

}  // namespace platform::audio
