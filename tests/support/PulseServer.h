// A private PulseAudio server for tests and benchmarks that play through a real sound
// server: its own runtime folder and socket, two null sinks (one with a Chinese
// description, one with an ASCII one), and SDL pointed at it. parec records what reached
// a sink from its monitor; pactl lists the server's clients and streams.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace sxtest {

inline constexpr const char* kPulseAudio = "/usr/bin/pulseaudio";

class PulseServer {
public:
    static constexpr const char* kChineseSink = "sx_studio_one";
    // UTF-8, as the server and SDL name it.
    static std::string chineseDescription() { return reinterpret_cast<const char*>(u8"演播室 一号"); }
    static constexpr const char* kAsciiSink = "sx_studio_two";
    static constexpr const char* kAsciiDescription = "Studio-Two";
    static constexpr int kRate = 44100;  // the sinks' own rate, so that nothing is resampled

    PulseServer() {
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
        if (folder_.empty() || ::access(kPulseAudio, X_OK) != 0) return fail("pulseaudio is not installed");
        std::filesystem::create_directories(folder_ + "/home");
        const std::string socket = folder_ + "/native";
        ::unlink(socket.c_str());
        std::vector<std::string> args = {
            kPulseAudio, "--daemonize=no", "--exit-idle-time=-1", "-n", "--system=no", "--realtime=no",
            "--high-priority=no", "--log-target=file:" + folder_ + "/server.log",
            std::string("--load=module-null-sink sink_name=") + kChineseSink +
                " sink_properties='device.description=\"" + chineseDescription() + "\"' rate=44100 channels=2 norewinds=1",
            std::string("--load=module-null-sink sink_name=") + kAsciiSink +
                " sink_properties=device.description=" + kAsciiDescription + " rate=44100 channels=2 norewinds=1",
            "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket};
        const std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + folder_ + "/home",
                                              "XDG_RUNTIME_DIR=" + folder_, "XDG_CONFIG_HOME=" + folder_ + "/home"};
        pid_ = spawn(args, env, "/dev/null");
        if (pid_ <= 0) return fail("pulseaudio could not be started");
        ::setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
        ::setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
        for (int waited = 0; waited < 5000; waited += 20) {
            if (::access(socket.c_str(), F_OK) == 0 && run({"pactl", "info"}).find("Server Name") != std::string::npos) {
                return pace();
            }
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return fail("pulseaudio exited at start:\n" + readFile(folder_ + "/server.log"));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        stop();
        return fail("pulseaudio did not answer within 5 s");
    }

    void stop() {
        thaw();
        for (pid_t& pacer : pacers_) end(pacer, SIGTERM);
        pacers_.clear();
        end(pid_, SIGTERM);
    }

    // Stops the server as `kill -STOP` does: its socket and connections stay, and nothing
    // is answered until thaw().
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
    // of the server's own tools (pactl, and parec, whose program is pacat) left out.
    std::vector<std::string> list(const std::string& what) const {
        std::vector<std::string> lines;
        const std::string text = run({"pactl", "list", "short", what});
        for (std::size_t start = 0; start < text.size();) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(start, end - start);
            if (!line.empty() && line.find("pactl") == std::string::npos && line.find("pacat") == std::string::npos) {
                lines.push_back(line);
            }
            start = end + 1;
        }
        return lines;
    }

    // Records a sink's monitor as raw stereo float frames at the sinks' rate until
    // finish() is called.
    class Recording {
    public:
        // Returns once the recorder's stream is connected, so that it hears everything
        // played from then on.
        Recording(const PulseServer& server, const std::string& sink)
            : path_(server.file(sink + "-" + std::to_string(++server.runs_) + ".raw")) {
            const std::size_t before = server.run({"pactl", "list", "short", "source-outputs"}).size();
            pid_ = server.record(sink, path_);
            for (int waited = 0; pid_ > 0 && waited < 3000; waited += 10) {
                if (server.run({"pactl", "list", "short", "source-outputs"}).size() > before) {
                    connected_ = true;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        ~Recording() { finish(); }
        Recording(const Recording&) = delete;
        Recording& operator=(const Recording&) = delete;

        bool started() const { return connected_; }
        // Stops the recorder and returns the samples it wrote.
        std::vector<float> finish() {
            end(pid_, SIGINT);
            const std::string bytes = readFile(path_);
            std::vector<float> samples(bytes.size() / sizeof(float));
            if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
            return samples;
        }

    private:
        std::string path_;
        pid_t pid_ = -1;
        bool connected_ = false;
    };

private:
    // A null sink works in blocks as long as the latency its clients ask for, two seconds
    // when none asks: a sound then reaches the monitor seconds late. A low-latency
    // recorder on each monitor keeps both sinks at 10 ms for the whole run, once the
    // block the sink began at its start (two seconds at most) is over.
    bool pace() {
        const auto started = std::chrono::steady_clock::now();
        for (const char* sink : {kChineseSink, kAsciiSink}) pacers_.push_back(record(sink, "/dev/null"));
        for (int waited = 0; waited < 5000; waited += 50) {
            const std::string sinks = run({"pactl", "list", "sinks"});
            std::size_t paced = 0;
            for (std::size_t at = 0; (at = sinks.find("configured 10000 usec", at)) != std::string::npos; ++at) ++paced;
            if (paced == 2) {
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
                       const std::string& output) {
        std::vector<char*> argv;
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (const std::string& entry : env) envp.push_back(const_cast<char*>(entry.c_str()));
        envp.push_back(nullptr);
        const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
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

    std::string folder_;
    std::string why_;
    pid_t pid_ = -1;
    std::vector<pid_t> pacers_;
    mutable int runs_ = 0;
};

// One server for the tests of a suite, from SetUpTestSuite to TearDownTestSuite; when it
// stops, SDL's driver choice is put back as it was (SDL's dummy driver when none was set).
class SuiteServer {
public:
    static void start() {
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        state().savedDriver = driver ? driver : "";
        state().server = std::make_unique<PulseServer>();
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
