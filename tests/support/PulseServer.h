// A private sound server for tests and benchmarks that play through a real one: its own
// runtime folder and socket, two null sinks (one with a Chinese description, one with an
// ASCII one), and SDL pointed at it. Recording takes what reached a sink from its monitor;
// pactl lists the server's clients and streams.
//
// Two kinds speak the PulseAudio protocol: PulseAudio itself, one process; and PipeWire's
// PulseAudio service, as most desktops run it now: pipewire with the two sinks made by its
// own configuration, WirePlumber linking streams to sinks, and pipewire-pulse answering
// the clients. Neither needs D-Bus or a sound card: the PipeWire kind's configuration
// leaves out everything that would look for them.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/WaitFor.h"

namespace sxtest {

inline constexpr const char* kPulseAudio = "/usr/bin/pulseaudio";
inline constexpr const char* kPipeWire = "/usr/bin/pipewire";
inline constexpr const char* kPipeWirePulse = "/usr/bin/pipewire-pulse";
inline constexpr const char* kWirePlumber = "/usr/bin/wireplumber";

enum class ServerKind { PulseAudio, PipeWire };

// How a server may lose part of a sound: whole cycles of `quantum` frames, at most
// `mostCycles` of them in a sound. A quantum of 0: nothing.
struct CycleLoss {
    std::size_t quantum = 0;
    int mostCycles = 0;
};

class PulseServer {
public:
    static constexpr const char* kChineseSink = "sx_studio_one";
    // UTF-8, as the server and SDL name it.
    static std::string chineseDescription() { return reinterpret_cast<const char*>(u8"演播室 一号"); }
    static constexpr const char* kAsciiSink = "sx_studio_two";
    static constexpr const char* kAsciiDescription = "Studio-Two";
    static constexpr int kRate = 44100;  // the sinks' own rate, so that nothing is resampled
    // The PipeWire kind's graph works in cycles of this many frames.
    static constexpr int kPipeWireQuantum = 1024;

    explicit PulseServer(ServerKind kind = ServerKind::PulseAudio) : kind_(kind) {
        std::string pattern = (std::filesystem::temp_directory_path() / "sx-pulse-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) folder_ = pattern;
    }
    ~PulseServer() {
        stop();
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    // Starts the server (again, on the same socket, after stop) and points this process's
    // clients and SDL at it. False, with the reason in why(), when it cannot run here.
    bool start() {
        if (folder_.empty()) return fail("no folder for the server");
        std::filesystem::create_directories(folder_ + "/home");
        ::unlink(socket().c_str());
        if (!(kind_ == ServerKind::PipeWire ? startPipeWire() : startPulseAudio())) return false;
        ::setenv("PULSE_SERVER", ("unix:" + socket()).c_str(), 1);
        ::setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
        for (int waited = 0; waited < 5000; waited += 20) {
            if (::access(socket().c_str(), F_OK) == 0 && sinksListed()) return pace();
            for (const pid_t pid : processes()) {
                if (::waitpid(pid, nullptr, WNOHANG) != pid) continue;
                forget(pid);
                stop();
                return fail("the sound server exited at start:\n" + readFile(folder_ + "/server.log"));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        stop();
        return fail("the sound server did not answer within 5 s:\n" + readFile(folder_ + "/server.log"));
    }

    void stop() {
        thaw();
        for (pid_t& pacer : pacers_) end(pacer, SIGTERM);
        pacers_.clear();
        end(pid_, SIGTERM);
        // The PipeWire kind's session manager before the graph it works on.
        for (auto helper = helpers_.rbegin(); helper != helpers_.rend(); ++helper) end(*helper, SIGTERM);
        helpers_.clear();
        captures_.clear();
    }

    // What the server may lose of a sound on a loaded machine: PipeWire drops the cycle it
    // missed (where PulseAudio plays late); a sound of a fifth of a second takes 9 cycles.
    CycleLoss loss() const {
        return kind_ == ServerKind::PipeWire ? CycleLoss{kPipeWireQuantum, 2} : CycleLoss{};
    }

    // The kind as a test's name shows it.
    static const char* kindName(ServerKind kind) { return kind == ServerKind::PipeWire ? "PipeWire" : "PulseAudio"; }

    // Stops the server the clients talk to as `kill -STOP` does: its socket and connections
    // stay, and nothing is answered until thaw(). (On PipeWire: pipewire-pulse.)
    void freeze() {
        if (pid_ > 0) ::kill(pid_, SIGSTOP);
    }
    void thaw() {
        if (pid_ > 0) ::kill(pid_, SIGCONT);
    }
    pid_t pid() const { return pid_; }

    const std::string& why() const { return why_; }
    std::string file(const std::string& name) const { return folder_ + "/" + name; }

    // Output of a client program run against the server (pactl, parec ...).
    std::string run(const std::vector<std::string>& args) const {
        const std::string out = file("client-" + std::to_string(++runs_) + ".txt");
        const pid_t pid = spawn(args, clientEnv(), out);
        if (pid > 0) ::waitpid(pid, nullptr, 0);
        std::string text = readFile(out);
        ::unlink(out.c_str());
        return text;
    }

    // Lines of "pactl list short <what>" (sink-inputs, clients, sinks ...), the clients
    // of the server's own tools (pactl, and parec, whose program is pacat) and PipeWire's
    // session manager left out.
    std::vector<std::string> list(const std::string& what) const {
        std::vector<std::string> lines;
        const std::string text = run({"pactl", "list", "short", what});
        for (std::size_t start = 0; start < text.size();) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(start, end - start);
            if (!line.empty() && line.find("pactl") == std::string::npos && line.find("pacat") == std::string::npos &&
                line.find("wireplumber") == std::string::npos) {
                lines.push_back(line);
            }
            start = end + 1;
        }
        return lines;
    }

private:
    struct Capture;

public:
    // Who records a sink's monitor. Client: a parec client, which hears what the sink plays
    // from a few of its cycles after the recording began on. Graph, on PipeWire: the graph's
    // own capture of the monitor (captureModules), which runs in the graph's process right
    // after the sink, from the recording's start exactly: a recorder that is a client of the
    // graph misses whole cycles of the monitor whenever a loaded machine wakes it a cycle
    // late, sound the sink did play. On PulseAudio, a client either way (its sinks wait for
    // a late recorder).
    enum class Recorder { Client, Graph };

    // Records a sink's monitor as raw stereo float frames at the sinks' rate until
    // finish() is called.
    class Recording {
    public:
        // Returns once the recorder hears the sink, so that it hears everything played from
        // then on.
        Recording(const PulseServer& server, const std::string& sink, Recorder recorder = Recorder::Client)
            : path_(server.file(sink + "-" + std::to_string(++server.runs_) + ".raw")) {
            const auto found = server.captures_.find(sink);
            if (recorder == Recorder::Graph && found != server.captures_.end()) {
                capture_ = found->second.get();
                from_ = capture_->position();
                for (int waited = 0; waited < 3000 && !connected_; waited += 10) {
                    connected_ = capture_->position() > from_;
                    if (!connected_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                return;
            }
            const std::size_t before = server.run({"pactl", "list", "short", "source-outputs"}).size();
            pid_ = server.record(sink, path_);
            // Each look runs pactl, which takes a while of its own on a loaded machine: the
            // wait is counted in real time, not in looks.
            connected_ = pid_ > 0 && waitWithin([&] {
                return server.run({"pactl", "list", "short", "source-outputs"}).size() > before;
            }, std::chrono::seconds(30));
        }
        ~Recording() { finish(); }
        Recording(const Recording&) = delete;
        Recording& operator=(const Recording&) = delete;

        bool started() const { return connected_; }
        // Waits until the recorder has taken `span` more of the monitor than it had: what
        // the sink played before the call is in the recording then, however late the
        // recorder runs on a loaded machine. False when it takes nothing for 5 s.
        bool listenOn(std::chrono::milliseconds span) const {
            const long long until = (capture_ != nullptr ? capture_->position() : taken()) + bytesOf(span);
            for (int waited = 0; taken() < until; waited += 5) {
                if (waited >= 5000 + span.count()) return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            return true;
        }
        // Whether what the recorder wrote so far holds a sample above `level` either way:
        // something was played. Each call reads on from where the last one stopped.
        bool heardSoFar(float level = 0.01f) const {
            std::ifstream in(capture_ != nullptr ? capture_->path : path_, std::ios::binary);
            scanned_ = std::max(scanned_, from_);
            in.seekg(static_cast<std::streamoff>(scanned_));
            float sample = 0;
            while (in.read(reinterpret_cast<char*>(&sample), sizeof sample)) {
                scanned_ += static_cast<long long>(sizeof sample);
                if (sample > level || sample < -level) return true;
            }
            return false;
        }
        // Waits until the monitor has been silent for `span` (the sink may still play the
        // tail of a sound its client has all written), and leaves out of the recording all
        // it heard until then. False when the sink plays on for 5 s.
        bool startOnceQuiet(std::chrono::milliseconds span) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5) + span;
            while (std::chrono::steady_clock::now() < until) {
                if (!listenOn(span / 4)) return false;
                const long long end = taken();
                const std::vector<float> heard = samplesOf(recorded(end));
                const std::size_t last = static_cast<std::size_t>(bytesOf(span) / static_cast<long long>(sizeof(float)));
                if (heard.size() >= last &&
                    std::all_of(heard.end() - static_cast<std::ptrdiff_t>(last), heard.end(),
                                [](float sample) { return std::fabs(sample) <= 1e-4f; })) {
                    from_ = end;
                    return true;
                }
            }
            return false;
        }
        // Stops the recorder and returns the samples it wrote.
        std::vector<float> finish() {
            if (capture_ == nullptr) end(pid_, SIGINT);
            return samplesOf(recorded(taken()));
        }

    private:
        static constexpr long long kFrameBytes = 2 * static_cast<long long>(sizeof(float));
        static long long bytesOf(std::chrono::milliseconds span) { return span.count() * kRate / 1000 * kFrameBytes; }
        static std::vector<float> samplesOf(const std::string& bytes) {
            std::vector<float> samples(bytes.size() / kFrameBytes * 2);
            if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
            return samples;
        }
        // Where the bytes the recorder has taken end in its file, and those from the
        // recording's start to `end`.
        long long taken() const {
            if (capture_ != nullptr) return capture_->taken();
            struct stat info {};
            return ::stat(path_.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : 0LL;
        }
        std::string recorded(long long end) const {
            std::ifstream in(capture_ != nullptr ? capture_->path : path_, std::ios::binary);
            std::string bytes(static_cast<std::size_t>(std::max(end - from_, 0LL)), '\0');
            in.seekg(from_);
            in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
            return bytes;
        }

        std::string path_;
        pid_t pid_ = -1;
        bool connected_ = false;
        const Capture* capture_ = nullptr;
        long long from_ = 0;
        mutable long long scanned_ = 0;  // where heardSoFar has read to
    };

private:
    std::string socket() const { return folder_ + "/native"; }

    bool startPulseAudio() {
        if (::access(kPulseAudio, X_OK) != 0) return fail("pulseaudio is not installed");
        std::vector<std::string> args = {
            kPulseAudio, "--daemonize=no", "--exit-idle-time=-1", "-n", "--system=no", "--realtime=no",
            "--high-priority=no", "--log-target=file:" + folder_ + "/server.log",
            std::string("--load=module-null-sink sink_name=") + kChineseSink +
                " sink_properties='device.description=\"" + chineseDescription() + "\"' rate=44100 channels=2 norewinds=1",
            std::string("--load=module-null-sink sink_name=") + kAsciiSink +
                " sink_properties=device.description=" + kAsciiDescription + " rate=44100 channels=2 norewinds=1",
            "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket()};
        pid_ = spawn(args, serverEnv(), "/dev/null");
        return pid_ > 0 || fail("pulseaudio could not be started");
    }

    // pipewire first, with the sinks; then WirePlumber, once pipewire's socket is there; then
    // pipewire-pulse. All log to server.log.
    bool startPipeWire() {
        for (const char* program : {kPipeWire, kPipeWirePulse, kWirePlumber}) {
            if (::access(program, X_OK) != 0) return fail(std::string(program) + " is not installed");
        }
        if (!startCaptures()) return fail("the monitors' pipes could not be made in " + folder_);
        writePipeWireConfig();
        const std::string log = folder_ + "/server.log";
        const std::string graphSocket = folder_ + "/pipewire-0";
        ::unlink(graphSocket.c_str());
        helpers_.push_back(spawn({kPipeWire, "-c", folder_ + "/pipewire.conf"}, serverEnv(), log, true));
        for (int waited = 0; ::access(graphSocket.c_str(), F_OK) != 0; waited += 20) {
            // One that ended is forgotten; one still starting is ended with the rest.
            const bool ended = ::waitpid(helpers_.back(), nullptr, WNOHANG) == helpers_.back();
            if (ended || waited >= 5000) {
                if (ended) helpers_.pop_back();
                stop();
                return fail("pipewire did not start:\n" + readFile(log));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        helpers_.push_back(spawn({kWirePlumber, "-c", folder_ + "/wireplumber.conf"}, serverEnv(), log, true));
        pid_ = spawn({kPipeWirePulse, "-c", folder_ + "/pipewire-pulse.conf"}, serverEnv(), log, true);
        return pid_ > 0 || fail("pipewire-pulse could not be started");
    }

    // The three programs' configurations: only the modules a null sink and the PulseAudio
    // protocol need, the graph at the sinks' rate and at the smallest quantum PipeWire's own
    // configuration takes on a virtual machine (1024 frames, where a few milliseconds would
    // run dry on a loaded one); WirePlumber without its D-Bus parts (the flatpak portal,
    // device reservation, Bluetooth) and without device monitors.
    void writePipeWireConfig() const {
        const std::string libraries = "context.spa-libs = { audio.convert.* = audioconvert/libspa-audioconvert "
                                      "support.* = support/libspa-support }\n";
        const std::string sink =
            "    { factory = adapter args = { factory.name = support.null-audio-sink media.class = \"Audio/Sink\" "
            "audio.position = [ FL FR ] audio.rate = 44100 object.linger = true monitor.channel-volumes = true";
        std::ofstream(folder_ + "/pipewire.conf")
            << "context.properties = { core.daemon = true core.name = pipewire-0 link.max-buffers = 16\n"
            << "    default.clock.rate = 44100 default.clock.allowed-rates = [ 44100 ]\n"
            << "    default.clock.min-quantum = " << kPipeWireQuantum << " }\n"
            << libraries << "context.modules = [\n"
            << pipeWireModules({"protocol-native", "metadata", "spa-node-factory", "client-node", "client-device",
                                "access", "adapter", "link-factory", "session-manager"})
            << captureModules() << "]\ncontext.objects = [\n"
            << "    { factory = spa-node-factory args = { factory.name = support.node.driver node.name = Dummy-Driver"
               " node.group = pipewire.dummy priority.driver = 20000 } }\n"
            << sink << " node.name = \"" << kChineseSink << "\" node.description = \"" << chineseDescription()
            << "\" } }\n"
            << sink << " node.name = \"" << kAsciiSink << "\" node.description = \"" << kAsciiDescription
            << "\" } }\n]\n";
        std::ofstream(folder_ + "/pipewire-pulse.conf")
            << libraries << "context.modules = [\n"
            << pipeWireModules({"protocol-native", "client-node", "adapter", "metadata"})
            << "    { name = libpipewire-module-protocol-pulse args = { server.address = [ \"unix:" << socket()
            << "\" ] pulse.min.quantum = " << kPipeWireQuantum << "/48000 } }\n]\n";
        std::ofstream(folder_ + "/wireplumber.conf")
            << "context.properties = { wireplumber.script-engine = lua-scripting }\n"
            << libraries << "context.modules = [\n"
            << pipeWireModules({"protocol-native", "client-node", "client-device", "adapter", "metadata",
                                "session-manager"})
            << "]\nwireplumber.components = [\n"
            << "    { name = libwireplumber-module-lua-scripting, type = module }\n"
            << "    { name = main.lua, type = config/lua }\n"
            << "    { name = policy.lua, type = config/lua }\n]\n";
        // Read after the system's own main.lua.d files, before its last one enables what
        // these turn off.
        std::filesystem::create_directories(folder_ + "/home/wireplumber/main.lua.d");
        std::ofstream(folder_ + "/home/wireplumber/main.lua.d/51-private.lua")
            << "default_access.properties[\"enable-flatpak-portal\"] = false\n"
            << "alsa_monitor.enable = function() end\n"
            << "v4l2_monitor.enable = function() end\n"
            << "libcamera_monitor.enable = function() end\n";
    }

    // The graph's own recorder of each sink's monitor: a capture stream in pipewire itself,
    // linked to the monitor by WirePlumber, which writes every cycle the sink plays into a
    // pipe (a pipe-tunnel). It runs in the graph's thread right after the sink, so it misses
    // no cycle the sink played; a reader empties the pipe into a file for the whole run.
    std::string captureModules() const {
        std::string text;
        for (const auto& [sink, capture] : captures_) {
            text += "    { name = libpipewire-module-pipe-tunnel args = { tunnel.mode = capture pipe.filename = \"" +
                    capture->fifo + "\" audio.format = F32LE audio.rate = " + std::to_string(kRate) +
                    " audio.channels = 2 audio.position = [ FL FR ] target.object = \"" + sink +
                    "\" stream.props = { stream.capture.sink = true node.name = \"sx_capture_" + sink + "\" } } }\n";
        }
        return text;
    }

    // Makes each sink's pipe and starts its reader.
    bool startCaptures() {
        for (const char* sink : {kChineseSink, kAsciiSink}) {
            auto capture = std::make_unique<Capture>(folder_ + "/" + sink);
            if (!capture->started()) return false;
            captures_[sink] = std::move(capture);
        }
        return true;
    }

    static std::string pipeWireModules(const std::vector<std::string>& names) {
        std::string text;
        for (const std::string& name : names) text += "    { name = libpipewire-module-" + name + " }\n";
        return text;
    }

    // Every process of the server, the one the clients talk to first.
    std::vector<pid_t> processes() const {
        std::vector<pid_t> all;
        if (pid_ > 0) all.push_back(pid_);
        all.insert(all.end(), helpers_.begin(), helpers_.end());
        return all;
    }
    void forget(pid_t pid) {
        if (pid == pid_) pid_ = -1;
        std::erase(helpers_, pid);
    }

    // The server answers and has both sinks.
    bool sinksListed() const {
        const std::string sinks = run({"pactl", "list", "short", "sinks"});
        return sinks.find(kChineseSink) != std::string::npos && sinks.find(kAsciiSink) != std::string::npos;
    }

    std::vector<std::string> serverEnv() const {
        return {"PATH=/usr/bin:/bin", "HOME=" + folder_ + "/home", "XDG_RUNTIME_DIR=" + folder_,
                "PIPEWIRE_RUNTIME_DIR=" + folder_, "XDG_CONFIG_HOME=" + folder_ + "/home",
                "DBUS_SESSION_BUS_ADDRESS=disabled:"};
    }

    // A null sink works in blocks as long as the latency its clients ask for, two seconds
    // when none asks: a sound then reaches the monitor seconds late. A low-latency
    // recorder on each monitor keeps both sinks at 10 ms for the whole run, once the
    // block the sink began at its start (two seconds at most) is over.
    // On PipeWire the graph's quantum comes from its configuration: there the recorders need
    // only be linked to the monitors, and they keep the sinks from being suspended.
    bool pace() {
        const auto started = std::chrono::steady_clock::now();
        for (const char* sink : {kChineseSink, kAsciiSink}) pacers_.push_back(record(sink, "/dev/null"));
        for (int waited = 0; waited < 5000; waited += 50) {
            std::size_t paced = 0;
            if (kind_ == ServerKind::PipeWire) {
                // Linked by the session manager, which has chosen a default sink by then.
                const std::string recorders = run({"pactl", "list", "short", "source-outputs"});
                const bool managed = run({"pactl", "info"}).find("@DEFAULT_SINK@") == std::string::npos;
                paced = managed ? static_cast<std::size_t>(std::count(recorders.begin(), recorders.end(), '\n')) : 0;
            } else {
                const std::string sinks = run({"pactl", "list", "sinks"});
                for (std::size_t at = 0; (at = sinks.find("configured 10000 usec", at)) != std::string::npos; ++at)
                    ++paced;
            }
            // On PipeWire the graph's own recorders of the monitors are listed beside them.
            if (paced == (kind_ == ServerKind::PipeWire ? 2 + captures_.size() : 2)) {
                if (kind_ == ServerKind::PipeWire) return true;
                std::this_thread::sleep_until(started + std::chrono::milliseconds(2100));
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        stop();
        return fail("the null sinks did not take a low latency");
    }

    pid_t record(const std::string& sink, const std::string& path) const {
        return spawn({"parec", "--device=" + sink + ".monitor", "--raw", "--format=float32le",
                      "--rate=" + std::to_string(kRate), "--channels=2", "--latency-msec=10"},
                     clientEnv(), path);
    }

    static void end(pid_t& pid, int signal) {
        if (pid <= 0) return;
        ::kill(pid, signal);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }

    bool fail(std::string reason) {
        why_ = std::move(reason);
        return false;
    }

    std::vector<std::string> clientEnv() const {
        return {"PATH=/usr/bin:/bin", "HOME=" + folder_ + "/home", "XDG_RUNTIME_DIR=" + folder_,
                "PULSE_SERVER=unix:" + folder_ + "/native"};
    }

    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Starts a program by its argument vector with its own environment, its output to a
    // file. Everything is made before the fork: the child of a threaded process may only
    // make system calls.
    static pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
                       const std::string& output, bool appended = false) {
        std::vector<char*> argv;
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (const std::string& entry : env) envp.push_back(const_cast<char*>(entry.c_str()));
        envp.push_back(nullptr);
        const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | (appended ? O_APPEND : O_TRUNC) | O_CLOEXEC, 0600);
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (fd >= 0) {
                ::dup2(fd, STDOUT_FILENO);
                ::dup2(fd, STDERR_FILENO);
            }
            ::execvpe(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        if (fd >= 0) ::close(fd);
        return pid;
    }

    ServerKind kind_;
    std::string folder_;
    std::string why_;
    pid_t pid_ = -1;
    std::vector<pid_t> helpers_;  // pipewire and WirePlumber, in the order they started
    std::vector<pid_t> pacers_;
    // What the PipeWire kind's recorder of a sink's monitor (captureModules) writes into its
    // pipe, taken into a file by a thread of the test's own. The pipe holds a megabyte (three
    // seconds of the monitor) while the thread is late. What was taken and what the pipe
    // holds are counted under one lock, so that a recording starts exactly where what the
    // sink plays from then on will be.
    struct Capture {
        std::string fifo;
        std::string path;
        int pipe = -1;
        int file = -1;
        mutable std::mutex mutex;
        long long took = 0;  // bytes in the file, under the mutex
        std::atomic<bool> ending{false};
        std::thread reader;

        explicit Capture(const std::string& stem) : fifo(stem + ".fifo"), path(stem + ".monitor.raw") {
            if (::mkfifo(fifo.c_str(), 0600) != 0 && errno != EEXIST) return;
            // Read and write, so that neither this open nor the graph's waits for the other.
            pipe = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (pipe < 0 || file < 0) return;
            ::fcntl(pipe, F_SETPIPE_SZ, 1 << 20);
            reader = std::thread([this] { take(); });
        }
        ~Capture() {
            ending.store(true);
            if (reader.joinable()) reader.join();
            if (pipe >= 0) ::close(pipe);
            if (file >= 0) ::close(file);
        }
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;

        bool started() const { return reader.joinable(); }
        long long taken() const {
            std::lock_guard<std::mutex> lock(mutex);
            return took;
        }
        // Where in the file what the sink plays from now on goes, in whole frames.
        long long position() const {
            std::lock_guard<std::mutex> lock(mutex);
            int held = 0;
            if (::ioctl(pipe, FIONREAD, &held) != 0) held = 0;
            return (took + held) / 8 * 8;
        }

    private:
        void take() {
            std::vector<char> buffer(1 << 16);
            while (!ending.load()) {
                ssize_t got = 0;
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    got = ::read(pipe, buffer.data(), buffer.size());
                    for (ssize_t put = 0, wrote = 0; put < got; put += wrote) {
                        wrote = ::write(file, buffer.data() + put, static_cast<std::size_t>(got - put));
                        if (wrote <= 0) break;
                    }
                    if (got > 0) took += got;
                }
                if (got <= 0) {
                    pollfd ready{pipe, POLLIN, 0};
                    ::poll(&ready, 1, 20);
                }
            }
        }
    };
    std::map<std::string, std::unique_ptr<Capture>> captures_;
    mutable int runs_ = 0;
};

// The kinds as types, for suites typed over both (names "PulseAudio" and "PipeWire").
struct OnPulseAudio {
    static constexpr ServerKind kKind = ServerKind::PulseAudio;
};
struct OnPipeWire {
    static constexpr ServerKind kKind = ServerKind::PipeWire;
};
struct ServerKindNames {
    template <class On>
    static std::string GetName(int) {
        return PulseServer::kindName(On::kKind);
    }
};

// One server for the tests of a suite, from SetUpTestSuite to TearDownTestSuite; when it
// stops, SDL's driver choice is put back as it was (SDL's dummy driver when none was set).
class SuiteServer {
public:
    static void start(ServerKind kind = ServerKind::PulseAudio) {
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        state().savedDriver = driver ? driver : "";
        state().server = std::make_unique<PulseServer>(kind);
        state().started = state().server->start();
    }
    static void stop() {
        state().server.reset();
        ::unsetenv("PULSE_SERVER");
        ::setenv("SDL_AUDIODRIVER", state().savedDriver.empty() ? "dummy" : state().savedDriver.c_str(), 1);
    }
    static PulseServer* server() { return state().server.get(); }
    static bool started() { return state().started; }

private:
    struct State {
        std::unique_ptr<PulseServer> server;
        bool started = false;
        std::string savedDriver;
    };
    static State& state() {
        static State s;
        return s;
    }
};

}  // namespace sxtest
