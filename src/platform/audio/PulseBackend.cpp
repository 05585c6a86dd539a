#include "platform/audio/PulseBackend.h"

#include <sys/time.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/audio/AudioLibraries.h"

namespace platform::audio {
namespace {

constexpr const char* kClientName = "Sonivex";
constexpr const char* kStreamName = "Sound";

// Wakes a wait on the main loop once the server has been given its time.
struct Alarm {
    const PulseFunctions* f;
    pa_threaded_mainloop* loop;
    bool rang = false;

    static void ring(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* user) {
        auto* self = static_cast<Alarm*>(user);
        self->rang = true;
        self->f->loopSignal(self->loop, 0);
    }
};

std::atomic<std::int64_t> answerTimeMs{kAnswerTime.count()};

}  // namespace

void setAnswerTime(std::chrono::milliseconds time) { answerTimeMs.store(time.count()); }
std::chrono::milliseconds answerTime() { return std::chrono::milliseconds(answerTimeMs.load()); }

// The main loop's lock, for the calls of any thread but the main loop's own (its callbacks
// run with it held).
class PulseBackend::Locked {
public:
    explicit Locked(const PulseBackend& backend) : f_(backend.f_), loop_(backend.loop_) { f_->loopLock(loop_); }
    ~Locked() { f_->loopUnlock(loop_); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    const PulseFunctions* f_;
    pa_threaded_mainloop* loop_;
};

// One device: a playback stream fed from the device's callback on the main loop's thread.
// Everything but stopped is used under the main loop's lock.
struct PulseBackend::Stream {
    const PulseFunctions* f = nullptr;
    pa_threaded_mainloop* loop = nullptr;
    pa_stream* stream = nullptr;
    Callback callback = nullptr;
    void* user = nullptr;
    std::size_t frameBytes = 0;
    std::vector<float> piece;  // one period: the most handed to the callback at once
    bool paused = true;
    bool corked = true;
    pa_operation* draining = nullptr;  // the server plays out what it holds, then it corks
    // A new sound starts, after a drain ended or was cut short: PipeWire's PulseAudio
    // service moves its read position on past the stream's end once it has played all it
    // had, and would skip the first bytes written after it at the end (about a period of
    // the next sound): the next write goes where the server reads.
    bool drained = false;
    std::atomic<bool> stopped{false};

    ~Stream() {
        if (stream == nullptr) return;
        f->streamSetWriteCallback(stream, nullptr, nullptr);
        f->streamSetStateCallback(stream, nullptr, nullptr);
        endDrain();
        if (PA_STREAM_IS_GOOD(f->streamState(stream))) f->streamDisconnect(stream);
        f->streamUnref(stream);
    }

    // Answers the server's request for bytes at once, a period at most per call of the
    // device's callback.
    void write(std::size_t bytes) {
        if (paused || stopped.load() || bytes == static_cast<std::size_t>(-1)) return;
        const std::size_t most = piece.size() * sizeof(float);
        while (bytes >= frameBytes) {
            std::size_t size = std::min(bytes, most);
            size -= size % frameBytes;
            callback(user, reinterpret_cast<unsigned char*>(piece.data()), static_cast<int>(size));
            const pa_seek_mode_t seek = drained ? PA_SEEK_RELATIVE_ON_READ : PA_SEEK_RELATIVE;
            drained = false;
            if (f->streamWrite(stream, piece.data(), size, nullptr, 0, seek) < 0) {
                stopped.store(true);
                return;
            }
            bytes -= size;
        }
    }

    void endDrain() {
        if (draining == nullptr) return;
        f->operationCancel(draining);
        f->operationUnref(draining);
        draining = nullptr;
    }

    void cork(bool on) {
        if (pa_operation* operation = f->streamCork(stream, on ? 1 : 0, nullptr, nullptr)) f->operationUnref(operation);
        corked = on;
    }

    static void onState(pa_stream* stream, void* user) {
        auto* self = static_cast<Stream*>(user);
        if (!PA_STREAM_IS_GOOD(self->f->streamState(stream))) self->stopped.store(true);
        self->f->loopSignal(self->loop, 0);
    }
    static void onWritable(pa_stream*, std::size_t bytes, void* user) { static_cast<Stream*>(user)->write(bytes); }
    static void onDrained(pa_stream*, int success, void* user) {
        auto* self = static_cast<Stream*>(user);
        self->f->operationUnref(self->draining);
        self->draining = nullptr;
        self->drained = success != 0;
        if (self->paused && !self->corked) self->cork(true);
    }
};

PulseBackend::PulseBackend() = default;

PulseBackend::~PulseBackend() { stopSystem(); }

bool PulseBackend::startSystem() {
    f_ = pulse();
    if (f_ == nullptr) return false;
    loop_ = f_->loopNew();
    if (loop_ == nullptr) return false;
    if (f_->loopStart(loop_) < 0) {
        f_->loopFree(loop_);
        loop_ = nullptr;
        return false;
    }
    bool answered = false;
    {
        Locked locked(*this);
        answered = connected();
        // Read now, off the main thread, so that the first sound does not wait for it.
        if (answered) sinksListed();
    }
    if (!answered) stopSystem();
    return answered;
}

void PulseBackend::stopSystem() {
    if (loop_ == nullptr) return;
    {
        Locked locked(*this);
        std::lock_guard<std::mutex> guard(streamsMutex_);
        streams_.clear();
        dropContext();
    }
    f_->loopStop(loop_);
    f_->loopFree(loop_);
    loop_ = nullptr;
}

// Under the main loop's lock: the connection to the server, made again when it was lost.
bool PulseBackend::connected() {
    if (context_ != nullptr && f_->contextState(context_) == PA_CONTEXT_READY) return true;
    dropContext();
    context_ = f_->contextNew(f_->loopApi(loop_), kClientName);
    if (context_ == nullptr) return false;
    // A lost connection stops the streams on it (their own state says so).
    f_->contextSetStateCallback(
        context_, [](pa_context*, void* user) {
            auto* self = static_cast<PulseBackend*>(user);
            self->f_->loopSignal(self->loop_, 0);
        },
        this);
    f_->contextSetSubscribeCallback(
        context_, [](pa_context*, pa_subscription_event_type_t, uint32_t, void* user) {
            static_cast<PulseBackend*>(user)->readSinks();
        },
        this);
    if (f_->contextConnect(context_, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0) {
        dropContext();
        return false;
    }
    waitForServer([this] {
        const pa_context_state_t state = f_->contextState(context_);
        return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
    });
    if (f_->contextState(context_) != PA_CONTEXT_READY) {
        dropContext();
        return false;
    }
    listed_ = false;
    reading_ = false;
    readAgain_ = false;
    // The default sink is the server's, so its changes count too.
    const auto mask = static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER);
    if (pa_operation* operation = f_->contextSubscribe(context_, mask, nullptr, nullptr)) f_->operationUnref(operation);
    return true;
}

// Under the main loop's lock. The streams of a lost connection have stopped already; they
// keep what they need of it until they are closed.
void PulseBackend::dropContext() {
    if (context_ == nullptr) return;
    f_->contextSetStateCallback(context_, nullptr, nullptr);
    f_->contextSetSubscribeCallback(context_, nullptr, nullptr);
    f_->contextDisconnect(context_);
    f_->contextUnref(context_);
    context_ = nullptr;
}

void PulseBackend::onSink(pa_context*, const pa_sink_info* info, int eol, void* user) {
    auto* self = static_cast<PulseBackend*>(user);
    if (eol != 0 || info == nullptr) return;
    Sink sink;
    sink.name = info->name != nullptr ? info->name : "";
    sink.shown = info->description != nullptr ? info->description : sink.name;
    sink.rate = static_cast<int>(info->sample_spec.rate);
    sink.channels = info->sample_spec.channels;
    self->answers_.push_back(std::move(sink));
}

// The server answers in order: its own information comes after the last sink.
void PulseBackend::onServer(pa_context*, const pa_server_info* info, void* user) {
    auto* self = static_cast<PulseBackend*>(user);
    self->defaultSink_ = info != nullptr && info->default_sink_name != nullptr ? info->default_sink_name : "";
    self->sinks_ = std::move(self->answers_);
    self->answers_.clear();
    // Sinks of one description are told apart as SDL tells them: "Name", "Name (2)" ...
    std::vector<std::string> descriptions;
    for (Sink& sink : self->sinks_) {
        const auto alike = std::count(descriptions.begin(), descriptions.end(), sink.shown);
        descriptions.push_back(sink.shown);
        if (alike > 0) sink.shown += " (" + std::to_string(alike + 1) + ")";
    }
    self->listed_ = true;
    self->reading_ = false;
    self->f_->loopSignal(self->loop_, 0);
    if (std::exchange(self->readAgain_, false)) self->readSinks();
}

// Under the main loop's lock. A server that stops answering (stopped, hung) would hold the
// caller for libpulse's own reply time-out, half a minute; the server gets kAnswerTime.
bool PulseBackend::waitForServer(const std::function<bool()>& done) {
    if (done()) return true;
    pa_mainloop_api* api = f_->loopApi(loop_);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(answerTime()).count();
    struct timeval when{};
    ::gettimeofday(&when, nullptr);
    const long long usec = static_cast<long long>(when.tv_usec) + ms % 1000 * 1000;
    when.tv_sec += static_cast<time_t>(ms / 1000 + usec / 1000000);
    when.tv_usec = static_cast<suseconds_t>(usec % 1000000);
    Alarm alarm{f_, loop_};
    pa_time_event* event = api->time_new(api, &when, &Alarm::ring, &alarm);
    while (!done() && !alarm.rang) f_->loopWait(loop_);
    if (event != nullptr) api->time_free(event);
    return done();
}

// Under the main loop's lock: asks for the sinks and the default one. The answers replace
// the list when they are all in, so that calls meanwhile go on with the list before.
void PulseBackend::readSinks() {
    if (reading_) {
        readAgain_ = true;
        return;
    }
    answers_.clear();
    pa_operation* sinks = f_->sinkInfoList(context_, &PulseBackend::onSink, this);
    pa_operation* server = f_->serverInfo(context_, &PulseBackend::onServer, this);
    reading_ = sinks != nullptr && server != nullptr;
    for (pa_operation* operation : {sinks, server}) {
        if (operation != nullptr) f_->operationUnref(operation);
    }
}

// Under the main loop's lock, once connected: waits only for the first list after a
// connection; the server's word of a change has the list read again in the background.
bool PulseBackend::sinksListed() {
    if (!listed_ && !reading_) readSinks();
    waitForServer([this] { return listed_ || !reading_ || f_->contextState(context_) != PA_CONTEXT_READY; });
    return listed_;
}

// shown nullptr: the default sink.
const PulseBackend::Sink* PulseBackend::findSink(const char* shown) const {
    const auto found = std::find_if(sinks_.begin(), sinks_.end(), [&](const Sink& sink) {
        return shown != nullptr ? sink.shown == shown : sink.name == defaultSink_;
    });
    return found != sinks_.end() ? &*found : nullptr;
}

std::vector<std::string> PulseBackend::deviceNames() {
    std::vector<std::string> names;
    if (loop_ == nullptr) return names;
    Locked locked(*this);
    if (!connected() || !sinksListed()) return names;
    for (const Sink& sink : sinks_) names.push_back(sink.shown);
    return names;
}

// Connected, and the list read since: deviceNames asks the server nothing.
bool PulseBackend::namesAtHand() {
    if (loop_ == nullptr) return false;
    Locked locked(*this);
    return context_ != nullptr && f_->contextState(context_) == PA_CONTEXT_READY && listed_;
}

bool PulseBackend::nativeFormat(const char* name, int& rate, int& channels) {
    rate = 0;
    channels = 0;
    if (loop_ == nullptr) return false;
    Locked locked(*this);
    if (!connected() || !sinksListed()) return false;
    const Sink* sink = findSink(name);
    if (sink == nullptr || sink->rate <= 0 || sink->channels <= 0) return false;
    rate = sink->rate;
    channels = sink->channels;
    return true;
}

unsigned PulseBackend::openDevice(const char* name, int rate, int channels, int& period, Callback callback,
                                  void* user) {
    if (loop_ == nullptr || rate <= 0 || rate > static_cast<int>(PA_RATE_MAX) || channels < 1 || channels > 2 ||
        period <= 0) {
        return 0;
    }
    Locked locked(*this);
    if (!connected()) return 0;
    std::string sinkName;
    if (name != nullptr) {
        const Sink* sink = sinksListed() ? findSink(name) : nullptr;
        if (sink == nullptr) return 0;
        sinkName = sink->name;
    }
    auto opened = std::make_unique<Stream>();
    opened->f = f_;
    opened->loop = loop_;
    opened->callback = callback;
    opened->user = user;
    opened->frameBytes = sizeof(float) * static_cast<std::size_t>(channels);
    opened->piece.assign(static_cast<std::size_t>(period) * static_cast<std::size_t>(channels), 0.0f);
    const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, static_cast<uint32_t>(rate), static_cast<uint8_t>(channels)};
    opened->stream = f_->streamNew(context_, kStreamName, &format, nullptr);
    if (opened->stream == nullptr) return 0;
    f_->streamSetStateCallback(opened->stream, &Stream::onState, opened.get());
    f_->streamSetWriteCallback(opened->stream, &Stream::onWritable, opened.get());
    // SDL's driver asks for this much (one period in all, the server sharing it between its
    // own buffer and the stream's, and asking for a part of it at a time); unlike SDL, the
    // requests are answered as they come.
    pa_buffer_attr buffering{};
    buffering.maxlength = static_cast<uint32_t>(-1);
    buffering.tlength = static_cast<uint32_t>(opened->piece.size() * sizeof(float));
    buffering.prebuf = static_cast<uint32_t>(-1);
    buffering.minreq = static_cast<uint32_t>(-1);
    buffering.fragsize = static_cast<uint32_t>(-1);
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY);
    if (f_->streamConnectPlayback(opened->stream, sinkName.empty() ? nullptr : sinkName.c_str(), &buffering, flags,
                                  nullptr, nullptr) < 0) {
        return 0;
    }
    // A stream the server has not made in time is taken down again (its destructor).
    waitForServer([&] { return f_->streamState(opened->stream) != PA_STREAM_CREATING; });
    if (f_->streamState(opened->stream) != PA_STREAM_READY) return 0;
    std::lock_guard<std::mutex> guard(streamsMutex_);
    const unsigned id = nextId_++;
    streams_[id] = std::move(opened);
    return id;
}

PulseBackend::Stream* PulseBackend::stream(unsigned id) {
    std::lock_guard<std::mutex> guard(streamsMutex_);
    const auto found = streams_.find(id);
    return found != streams_.end() ? found->second.get() : nullptr;
}

std::unique_ptr<PulseBackend::Stream> PulseBackend::takeStream(unsigned id) {
    std::lock_guard<std::mutex> guard(streamsMutex_);
    const auto found = streams_.find(id);
    if (found == streams_.end()) return nullptr;
    std::unique_ptr<Stream> taken = std::move(found->second);
    streams_.erase(found);
    return taken;
}

// The device starts on what its callback gives now, for all the server has room for,
// instead of waiting for the server's next request.
void PulseBackend::resumeDevice(unsigned id) {
    Stream* resumed = stream(id);
    if (resumed == nullptr) return;
    Locked locked(*this);
    resumed->paused = false;
    resumed->endDrain();
    resumed->drained = true;
    resumed->write(f_->streamWritableSize(resumed->stream));
    if (resumed->corked) resumed->cork(false);
}

void PulseBackend::pauseDevice(unsigned id) {
    Stream* paused = stream(id);
    if (paused == nullptr) return;
    Locked locked(*this);
    paused->paused = true;
    if (paused->corked || paused->draining != nullptr) return;
    paused->draining = f_->streamDrain(paused->stream, &Stream::onDrained, paused);
    if (paused->draining == nullptr) paused->cork(true);
}

bool PulseBackend::deviceStopped(unsigned id) {
    std::lock_guard<std::mutex> guard(streamsMutex_);
    const auto found = streams_.find(id);
    return found == streams_.end() || found->second->stopped.load();
}

// Once the stream's callbacks are taken off under the main loop's lock, none of them runs
// again: the last call of the device's callback has returned.
void PulseBackend::closeDevice(unsigned id) {
    std::unique_ptr<Stream> closing = takeStream(id);
    if (!closing) return;
    Locked locked(*this);
    closing.reset();
}

std::string PulseBackend::version() {
    const PulseFunctions* f = pulse();
    return f != nullptr ? std::string("libpulse ") + f->getLibraryVersion() : "libpulse not loaded";
}

}  // namespace platform::audio
