// Output through a PulseAudio server (or a server that answers in its protocol), on
// libpulse's threaded main loop: the audio system's back end wherever such a server answers
// at the start (OutputDevice.cpp chooses; SDL serves every other case).
//
// SDL's driver for the same server mixes a whole period, then waits until the server has
// taken all of it before it mixes the next: a sound made the sink just after a mix waits a
// whole period, and the server's lateness, before it is taken. Here the server's own
// requests, a fraction of a period each (a quarter to a half), are answered at once on the
// main loop's thread, so a new sink is taken at the server's next small request. The
// stream asks the server for the buffering SDL's driver asks for (one period in all, the
// server choosing its share), without SDL's mixed period in front of it: what the device
// takes reaches the speaker no later than through SDL. A resumed device writes what the
// server has room for at once, so a sound starts without waiting for a request.
//
// A paused device writes nothing more; what the server holds of it still plays, then its
// stream is corked, so a paused device costs the program no wake-ups and the server no
// work. The device names are the sinks' descriptions, as SDL names them (the second of two
// alike "Name (2)", and so on), so that a saved device name keeps its meaning. The sink
// list is read at the start, and again in the background when the server says its sinks
// changed (an open meanwhile goes on with the list before). When the server goes away its
// streams stop (deviceStopped); the next call connects again. A server that stops
// answering without going away (stopped by a signal, hung) holds no call longer than
// kAnswerTime: the call fails as if there were no server.
//
// libpulse is loaded at the audio system's start (AudioLibraries.h), never with the program.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
// <thread> brings the clocks; <chrono> itself holds a "µs" literal that has no GBK form.
#include <thread>
#include <vector>

#include "platform/audio/AudioBackend.h"

struct pa_context;
struct pa_operation;
struct pa_sink_info;
struct pa_server_info;
struct pa_threaded_mainloop;

namespace platform::audio {

struct PulseFunctions;

// The longest any call waits for the server's answer (a connection, the sink list, a new
// stream); a server that does not answer in it counts as gone for that call.
inline constexpr std::chrono::milliseconds kAnswerTime{3000};
// Changes it for every later call (tests shorten it).
void setAnswerTime(std::chrono::milliseconds time);
std::chrono::milliseconds answerTime();

class PulseBackend final : public AudioBackend {
public:
    PulseBackend();
    ~PulseBackend() override;
    PulseBackend(const PulseBackend&) = delete;
    PulseBackend& operator=(const PulseBackend&) = delete;

    // False, with nothing left running, when libpulse cannot be loaded or no server answers.
    bool startSystem() override;
    void stopSystem() override;
    std::vector<std::string> deviceNames() override;
    bool namesAtHand() override;
    bool nativeFormat(const char* name, int& rate, int& channels) override;
    unsigned openDevice(const char* name, int rate, int channels, int& period, Callback callback,
                        void* user) override;
    void resumeDevice(unsigned id) override;
    void pauseDevice(unsigned id) override;
    bool deviceStopped(unsigned id) override;
    void closeDevice(unsigned id) override;
    std::string version() override;

private:
    struct Stream;
    struct Sink {
        std::string name;   // the server's
        std::string shown;  // the device name: its description, numbered when one before has it
        int rate = 0;
        int channels = 0;
    };
    class Locked;

    bool connected();
    bool waitForServer(const std::function<bool()>& done);
    void dropContext();
    void readSinks();
    bool sinksListed();
    const Sink* findSink(const char* shown) const;
    std::unique_ptr<Stream> takeStream(unsigned id);
    Stream* stream(unsigned id);

    static void onSink(pa_context* context, const pa_sink_info* info, int eol, void* user);
    static void onServer(pa_context* context, const pa_server_info* info, void* user);

    const PulseFunctions* f_ = nullptr;
    pa_threaded_mainloop* loop_ = nullptr;
    // Under the main loop's lock.
    pa_context* context_ = nullptr;
    std::vector<Sink> sinks_;
    std::string defaultSink_;
    std::vector<Sink> answers_;  // the server's answers so far
    bool listed_ = false;        // sinks_ holds the server's list
    bool reading_ = false;
    bool readAgain_ = false;  // the server said they changed while they were read
    // The open streams: opened and closed under the main loop's lock, looked up under
    // streamsMutex_ alone (a close runs beside the other calls).
    std::mutex streamsMutex_;
    std::map<unsigned, std::unique_ptr<Stream>> streams_;
    unsigned nextId_ = 1;
};

}  // namespace platform::audio
