// The program's start on a real X server (a private Xvfb with openbox), beside a bare Xlib +
// Cairo + Pango program that shows a board of the same kind (support/bare_board.cpp): from
// the spawn to the first picture of the main window on the screen, the processor time the
// process spent until then (every thread), its page faults and its resident memory at that
// moment (and whether the sound libraries were mapped by then); the
// `_Idle30s` cases also read the resident memory 30 s after the picture, by kind of mapping,
// once on the home page and once on the local sounds page the start restores. The program starts
// as ./run.sh starts it (from the source folder, its assets named), in a data home of the
// benchmark's own that a first, untimed start fills; sound goes to SDL's dummy driver.
// Pin it to two cores to compare: taskset -c 2,3 build/test/bench/bench_start_x11; an
// earlier build of the program is started instead when SX_START_PROGRAM names it.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <linux/perf_event.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>  // the clocks: <chrono> holds text with no GBK form
#include <vector>

#include "platform/backend/x11/DesktopSession.h"
#include "platform/backend/x11/x11_fixtures.h"
#include "platform/kernel/profile.h"
#include "support/once.h"

namespace {

namespace fs = std::filesystem;

constexpr unsigned long kDesktopColour = 0x3C8A5A;

struct Started {
    const char* title;
    bool program;          // the real program (else the bare board)
    const char* page = "1";  // the program's page the start restores: 1 home, 2 the local sounds
};
const Started kProgram{"SonivexV6.0", true};
const Started kProgramLocal{"SonivexV6.0", true, "2"};
const Started kBare{"SonivexBare", false};

// One desktop for the whole run.
struct Desktop {
    sxtest::DesktopSession session;
    Display* dpy = nullptr;
    fs::path dataHome;
    bool ready = false;
    std::string why;
};

Desktop& desktop() {
    static Desktop d;
    if (d.ready || !d.why.empty()) return d;
    if (!d.session.start({"openbox", {"openbox", "--sm-disable"}, false})) {
        d.why = d.session.why();
        return d;
    }
    d.dpy = d.session.probe();
    // Windows of the programs ended come and go while they are looked for: no reason to stop.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    XSetWindowBackground(d.dpy, DefaultRootWindow(d.dpy), kDesktopColour);
    XClearWindow(d.dpy, DefaultRootWindow(d.dpy));
    XSync(d.dpy, False);
    d.dataHome = fs::path(d.session.home()) / "program";
    fs::create_directories(d.dataHome / "runtime");
    fs::permissions(d.dataHome / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    d.ready = true;
    return d;
}

// Starts the program or the bare board; with a gate, the child waits to exec until a byte
// or the gate's end arrives (the counters are put on it meanwhile).
pid_t spawn(const Started& what, int gate = -1) {
    Desktop& d = desktop();
    const pid_t pid = fork();
    if (pid != 0) return pid;
    if (gate >= 0) {
        char go = 0;
        if (read(gate, &go, 1) != 1) _exit(125);
        close(gate);
    }
    setenv("DISPLAY", d.session.display().c_str(), 1);
    if (what.program) {
        if (chdir(SX_SOURCE_DIR) != 0) _exit(126);
        setenv("XDG_DATA_HOME", (d.dataHome / "data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (d.dataHome / "runtime").c_str(), 1);
        setenv("SX_ASSETS", SX_SOURCE_DIR "/assets", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // Another build of the program (an earlier one, to alternate with) may be named.
        const char* program = std::getenv("SX_START_PROGRAM");
        if (!program || !*program) program = SX_PROGRAM_PATH;
        execl(program, program, static_cast<char*>(nullptr));
    } else {
        execl(SX_BARE_BOARD, SX_BARE_BOARD, static_cast<char*>(nullptr));
    }
    _exit(127);
}

void end(pid_t pid) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Processor time of every thread of the process so far, in seconds.
double processorSeconds(pid_t pid) {
    double total = 0;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (!dir) return 0;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        if (FILE* f = std::fopen((tasks + "/" + entry->d_name + "/schedstat").c_str(), "r")) {
            unsigned long long ns = 0;
            if (std::fscanf(f, "%llu", &ns) == 1) total += static_cast<double>(ns) / 1e9;
            std::fclose(f);
        }
    }
    closedir(dir);
    return total;
}

// The process's minor page faults so far (every thread): field 10 of /proc/PID/stat, counted
// after the command's closing parenthesis.
long pageFaults(pid_t pid) {
    long faults = 0;
    if (FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r")) {
        char line[1024] = {};
        const std::size_t n = std::fread(line, 1, sizeof line - 1, f);
        line[n] = 0;
        if (const char* after = std::strrchr(line, ')'))
            if (std::sscanf(after + 1, " %*c %*d %*d %*d %*d %*d %*u %ld", &faults) != 1) faults = 0;
        std::fclose(f);
    }
    return faults;
}

long residentKb(pid_t pid) {
    long kb = 0;
    if (FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmRSS: %ld", &kb) == 1) break;
        std::fclose(f);
    }
    return kb;
}

// Resident memory by kind of mapping (/proc/PID/smaps), in kB.
struct MemoryKinds {
    long heap = 0;      // anonymous: the heap, the threads' arenas and stacks
    long pictures = 0;  // shared with the X server (SysV segments)
    long fonts = 0;     // font files
    long net = 0;       // the HTTP client with its TLS and Kerberos libraries
    long audio = 0;     // the sound and text libraries the start loads (SDL2, ALSA, codecs, ICU)
    long otherLibs = 0;
    long rest = 0;      // the program itself, the locale, caches and other files
};

bool pathHas(const std::string& path, std::initializer_list<const char*> names) {
    const std::string file = path.substr(path.rfind('/') + 1);
    for (const char* name : names)
        if (file.rfind(name, 0) == 0) return true;
    return false;
}

long& kindOf(MemoryKinds& kinds, const std::string& path) {
    if (path.empty() || path[0] == '[') return path == "[heap]" || path.empty() || path.rfind("[anon", 0) == 0 ||
                                                       path == "[stack]" ? kinds.heap : kinds.rest;
    if (path.rfind("/SYSV", 0) == 0) return kinds.pictures;
    if (path.find("/fonts/") != std::string::npos) return kinds.fonts;
    if (path.find(".so") == std::string::npos) return kinds.rest;
    if (pathHas(path, {"libcurl", "libgnutls", "libssl", "libcrypto", "libkrb5", "libk5crypto", "libgssapi", "libnghttp",
                       "libssh", "libldap", "liblber", "libsasl", "librtmp", "libpsl", "libidn2", "libnettle",
                       "libhogweed", "libgmp", "libtasn1", "libp11-kit", "libunistring", "libkrb5support",
                       "libcom_err", "libkeyutils", "libbrotli", "libzstd"}))
        return kinds.net;
    if (pathHas(path, {"libSDL2", "libsndfile", "libmpg123", "libasound", "libpulse", "libFLAC", "libvorbis", "libogg",
                       "libopus", "libmp3lame", "libmpg", "libwayland", "libdrm", "libdecor", "libgbm", "libicu",
                       "libsamplerate", "libdbus", "libsystemd", "libpipewire", "libjack", "libsndio"}))
        return kinds.audio;
    return kinds.otherLibs;
}

MemoryKinds memoryKinds(pid_t pid) {
    MemoryKinds kinds;
    FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/smaps").c_str(), "r");
    if (!f) return kinds;
    char line[1024];
    std::string path;
    while (std::fgets(line, sizeof line, f)) {
        long kb = 0;
        if (std::sscanf(line, "Rss: %ld", &kb) == 1) {
            kindOf(kinds, path) += kb;
            continue;
        }
        // A mapping's header: "start-end perms offset dev inode [path]".
        unsigned long from = 0, to = 0;
        int named = 0;
        if (std::sscanf(line, "%lx-%lx %*s %*s %*s %*s %n", &from, &to, &named) == 2 && named > 0) {
            path = line + named;
            while (!path.empty() && (path.back() == '\n' || path.back() == ' ')) path.pop_back();
        }
    }
    std::fclose(f);
    return kinds;
}

// Whether the window shows its picture: viewable, and most of its middle row neither the
// desktop's colour nor black. A window mapped before anything was drawn on it shows black
// (or what its background holds), which is no picture of the board; the first step of a
// fade-in is.
bool showsPicture(Display* dpy, ::Window xw) {
    XWindowAttributes attrs{};
    if (!XGetWindowAttributes(dpy, xw, &attrs) || attrs.map_state != IsViewable) return false;
    const platform::Rect at = x11test::onScreen(dpy, xw);
    const std::vector<std::uint32_t> row = sxtest::screenPixels(dpy, at.left, at.top + at.height() / 2, at.width(), 1);
    std::size_t drawn = 0;
    for (std::uint32_t p : row) drawn += (p & 0xFFFFFF) != kDesktopColour && (p & 0xFFFFFF) != 0;
    return !row.empty() && drawn * 2 > row.size();
}

struct Figures {
    double seconds = -1;
    double processor = 0;
    long faults = 0;
    long residentKb = 0;
    bool soundLibraries = false;  // SDL mapped already (the warm-up after the picture has begun)
};

bool maps(pid_t pid, const char* library) {
    std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/maps").c_str(), "r");
    if (!f) return false;
    char line[1024];
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f)) found = std::strstr(line, library) != nullptr;
    std::fclose(f);
    return found;
}

// Waits (polling every 2 ms) for the first picture of the window of a process started at
// `start`; a process to be `stopped` is stopped there (SIGSTOP), so that what it did up to
// the picture is read after.
Figures waitForPicture(const Started& what, pid_t pid, std::chrono::steady_clock::time_point start,
                       bool stopped = false) {
    Display* dpy = desktop().dpy;
    Figures f;
    ::Window xw = 0;
    const bool shown = sxtest::waitFor([&] {
        if (!xw) xw = x11test::windowTitled(dpy, what.title);
        return xw && showsPicture(dpy, xw);
    }, 60000);
    if (!shown) return f;
    if (stopped) kill(pid, SIGSTOP);
    f.processor = processorSeconds(pid);
    f.faults = pageFaults(pid);
    f.residentKb = residentKb(pid);
    f.soundLibraries = maps(pid, "/libSDL2");
    f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return f;
}

// Spawns and waits for the first picture of the window.
Figures startAndWait(const Started& what, pid_t& pid) {
    const auto start = std::chrono::steady_clock::now();
    pid = spawn(what);
    return waitForPicture(what, pid, start);
}

// A counter of a child process and of the threads it starts, from its exec on (read once
// the process has ended, when the counts of its threads have been added to it).
int openCounter(pid_t pid, std::uint32_t type, std::uint64_t config, bool userSpaceOnly) {
    perf_event_attr attr{};
    attr.size = sizeof attr;
    attr.type = type;
    attr.config = config;
    attr.disabled = 1;
    attr.enable_on_exec = 1;
    attr.inherit = 1;
    attr.exclude_kernel = userSpaceOnly;
    attr.exclude_hv = 1;
    return static_cast<int>(syscall(SYS_perf_event_open, &attr, pid, -1, -1, PERF_FLAG_FD_CLOEXEC));
}

long long readCounter(int fd) {
    long long value = -1;
    if (fd < 0 || read(fd, &value, sizeof value) != static_cast<ssize_t>(sizeof value)) return -1;
    return value;
}

// Why user-space instructions cannot be counted on this machine; empty when they can.
std::string instructionsUncounted() {
    const int fd = openCounter(0, PERF_TYPE_HARDWARE, PERF_COUNT_HW_INSTRUCTIONS, true);
    if (fd >= 0) {
        close(fd);
        return {};
    }
    const int error = errno;
    std::string why = std::string("perf_event_open(instructions): ") + std::strerror(error);
    if (FILE* f = std::fopen("/proc/sys/kernel/perf_event_paranoid", "r")) {
        int paranoid = 0;
        if (std::fscanf(f, "%d", &paranoid) == 1) why += ", perf_event_paranoid " + std::to_string(paranoid);
        std::fclose(f);
    }
    if (error == ENOENT) why += ": the processor shows no instruction counter (a virtual machine without one)";
    return why;
}

// One start up to its first picture, counted in the child: user-space instructions (-1
// when they cannot be counted) and processor time (task clock, every thread).
struct Counted {
    Figures figures;
    long long instructions = -1;
    double taskMs = -1;
};

Counted countedStart(const Started& what) {
    Counted c;
    int gate[2];
    if (pipe2(gate, O_CLOEXEC) != 0) return c;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = spawn(what, gate[0]);
    close(gate[0]);
    const int instructions = openCounter(pid, PERF_TYPE_HARDWARE, PERF_COUNT_HW_INSTRUCTIONS, true);
    const int clock = openCounter(pid, PERF_TYPE_SOFTWARE, PERF_COUNT_SW_TASK_CLOCK, false);
    const char go = 1;
    const bool released = write(gate[1], &go, 1) == 1;
    close(gate[1]);
    if (released) c.figures = waitForPicture(what, pid, start, true);
    end(pid);
    c.instructions = readCounter(instructions);
    const long long ns = readCounter(clock);
    c.taskMs = ns < 0 ? -1 : static_cast<double>(ns) / 1e6;
    if (instructions >= 0) close(instructions);
    if (clock >= 0) close(clock);
    return c;
}

// The first start of the program fills its data home: it is made once, untimed. Then the
// page the start restores is written into its settings file.
void firstStartDone(const Started& what) {
    static bool done = false;
    if (!what.program) return;
    if (!done) {
        done = true;
        pid_t pid = 0;
        startAndWait(what, pid);
        end(pid);
    }
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(desktop().dataHome / "data", error))
        if (entry.path().filename() == "qvdat.dll") {
            const platform::ProfileEntry page[] = {{"dangqian", "shihoubaocun", "shi"}, {"daohan", "weizhi", what.page}};
            platform::WritePrivateProfileStrings(page, entry.path().string());
        }
}

void startToFirstPicture(benchmark::State& state, const Started& what, bool idle) {
    if (!desktop().ready) {
        state.SkipWithError(desktop().why.c_str());
        return;
    }
    firstStartDone(what);
    double processor = 0, later = 0;
    long resident = 0, faults = 0, soundLoaded = 0;
    MemoryKinds kinds;
    for (auto _ : state) {
        pid_t pid = 0;
        const Figures f = startAndWait(what, pid);
        if (f.seconds < 0) {
            end(pid);
            state.SkipWithError("the window showed no picture");
            return;
        }
        state.SetIterationTime(f.seconds);
        processor += f.processor;
        faults += f.faults;
        resident += f.residentKb;
        soundLoaded += f.soundLibraries;
        if (idle) {
            // The one-iteration run only shows that the memory is read.
            std::this_thread::sleep_for(std::chrono::seconds(benchOnce() ? 1 : 30));
            later += static_cast<double>(residentKb(pid));
            kinds = memoryKinds(pid);
        }
        end(pid);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["processor_ms"] = 1000 * processor / n;
    state.counters["page_faults"] = static_cast<double>(faults) / n;
    state.counters["resident_kb"] = static_cast<double>(resident) / n;
    state.counters["sound_libs_mapped"] = static_cast<double>(soundLoaded) / n;
    if (!idle) return;
    // The last start's memory by kind of mapping, 30 s after its picture.
    state.counters["resident_30s_kb"] = later / n;
    state.counters["heap_kb"] = static_cast<double>(kinds.heap);
    state.counters["shared_pictures_kb"] = static_cast<double>(kinds.pictures);
    state.counters["fonts_kb"] = static_cast<double>(kinds.fonts);
    state.counters["net_libs_kb"] = static_cast<double>(kinds.net);
    state.counters["audio_icu_libs_kb"] = static_cast<double>(kinds.audio);
    state.counters["other_libs_kb"] = static_cast<double>(kinds.otherLibs);
    state.counters["files_kb"] = static_cast<double>(kinds.rest);
}

void BM_ProgramStart(benchmark::State& state) { startToFirstPicture(state, kProgram, false); }
void BM_BareStart(benchmark::State& state) { startToFirstPicture(state, kBare, false); }
void BM_ProgramStart_Idle30s(benchmark::State& state) { startToFirstPicture(state, kProgram, true); }
void BM_BareStart_Idle30s(benchmark::State& state) { startToFirstPicture(state, kBare, true); }
void BM_ProgramStartLocalPage_Idle30s(benchmark::State& state) { startToFirstPicture(state, kProgramLocal, true); }

// The start counted in the child, from the exec to the first picture (where the process is
// stopped), every thread: the processor time (task clock) and the wall time of the program
// and of the bare board with their ratios, and in BM_StartInstructions the user-space
// instructions (perf_event_open) with theirs, the start's figure. Each iteration starts
// both, one after the other, so that they meet the same load; the time reported is the
// program's. Where the machine cannot count instructions BM_StartInstructions is an error
// naming why, with no figure; its one-iteration run then only shows that the starts are
// counted and names why in its label.
void countedStarts(benchmark::State& state, bool instructions) {
    if (!desktop().ready) {
        state.SkipWithError(desktop().why.c_str());
        return;
    }
    const std::string uncounted = instructions ? instructionsUncounted() : std::string();
    if (!uncounted.empty() && !benchOnce()) {
        state.SkipWithError(uncounted.c_str());
        return;
    }
    firstStartDone(kProgram);
    struct Sum {
        double instructions = 0, taskMs = 0, wallMs = 0;
    } program, bare;
    for (auto _ : state) {
        const Counted ours = countedStart(kProgram), floor = countedStart(kBare);
        for (const Counted* c : {&ours, &floor}) {
            if (c->figures.seconds < 0 || c->taskMs <= 0 || (instructions && uncounted.empty() && c->instructions <= 0)) {
                state.SkipWithError("a start was not counted to its first picture");
                return;
            }
        }
        state.SetIterationTime(ours.figures.seconds);
        for (auto [sum, c] : {std::pair{&program, &ours}, std::pair{&bare, &floor}}) {
            sum->instructions += static_cast<double>(c->instructions);
            sum->taskMs += c->taskMs;
            sum->wallMs += 1000 * c->figures.seconds;
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["processor_ms"] = program.taskMs / n;
    state.counters["bare_processor_ms"] = bare.taskMs / n;
    state.counters["processor_ratio"] = program.taskMs / bare.taskMs;
    state.counters["wall_ms"] = program.wallMs / n;
    state.counters["bare_wall_ms"] = bare.wallMs / n;
    state.counters["wall_ratio"] = program.wallMs / bare.wallMs;
    if (!instructions) return;
    if (!uncounted.empty()) {
        state.SetLabel(uncounted);
        return;
    }
    state.counters["instructions_M"] = program.instructions / n / 1e6;
    state.counters["bare_instructions_M"] = bare.instructions / n / 1e6;
    state.counters["instruction_ratio"] = program.instructions / bare.instructions;
}
void BM_StartCounted(benchmark::State& state) { countedStarts(state, false); }
void BM_StartInstructions(benchmark::State& state) { countedStarts(state, true); }

}  // namespace

// Alternating rounds, so both meet the same load.
BENCHMARK(BM_ProgramStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(rounds(5))->Repetitions(static_cast<int>(rounds(2)));
BENCHMARK(BM_BareStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(rounds(5))->Repetitions(static_cast<int>(rounds(2)));
BENCHMARK(BM_ProgramStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(rounds(5))->Repetitions(static_cast<int>(rounds(2)));
BENCHMARK(BM_BareStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(rounds(5))->Repetitions(static_cast<int>(rounds(2)));
BENCHMARK(BM_StartInstructions)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(rounds(10));
BENCHMARK(BM_StartCounted)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(rounds(10))->Repetitions(static_cast<int>(rounds(3)));
BENCHMARK(BM_ProgramStart_Idle30s)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BareStart_Idle30s)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ProgramStartLocalPage_Idle30s)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
