// Stands in for a new version of the program in the update tests: started, it writes how
// it was started (its argument count and its own path) to the file named by
// SX_UPDATE_MARKER and, when the update's helper waits for it, leaves the helper's mark
// beside itself as the program does once its window shows. It answers the update's start
// check like the program. With SX_STAND_IN_CRASHES set it plays a broken version: it
// answers the start check and dies by SIGSEGV at every ordinary start. With
// SX_STAND_IN_HANGS naming a file it plays a version that hangs at its start: it writes its
// process id there and waits for ever, never showing a window; SX_STAND_IN_IGNORES_TERM
// makes it deaf to a request to end (SIGTERM) as well. SX_STAND_IN_WORKS_MS plays a version
// whose start is slow but busy: it computes for that many milliseconds before it starts.
//
// SX_STAND_IN_FREES_ID naming a file plays a version that ends at its start while another
// process stands ready to take its id: it must be the first process of a pid namespace of
// its own's descendants (root there). A watcher it leaves behind stops the helper's watching
// thread (its main thread, by ptrace), lets the version end, and keeps trying to start a
// bystander under the freed id; when the id is not free within two seconds it lets the
// helper go on and keeps trying. The file gets the version's id and the bystander's (0 when
// it never got that id). So whatever the helper's watching thread sees next, the id is
// another process's as soon as it is free.
#include <linux/sched.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool writeFile(const std::string& path, const std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) return false;
    std::fputs(text.c_str(), file);
    return std::fclose(file) == 0;
}

long long nowMs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// A process with exactly that id that waits for ever: its id, or 0 while the id is taken.
pid_t startBystanderAs(pid_t id) {
    pid_t wanted = id;
    clone_args args{};
    args.exit_signal = SIGCHLD;
    args.set_tid = reinterpret_cast<std::uint64_t>(&wanted);
    args.set_tid_size = 1;
    const long child = ::syscall(SYS_clone3, &args, sizeof args);
    if (child == 0) {
        for (;;) ::pause();
    }
    return child > 0 ? static_cast<pid_t>(child) : 0;
}

// The version that ends while its id is watched (see above); the version's exit status.
int endWithWatchedId(const char* takenFile) {
    const pid_t version = ::getpid(), helper = ::getppid();
    int ready[2];
    if (::pipe(ready) != 0) return 6;
    if (::fork() != 0) {
        // The version: ends once the watcher has stopped the helper's watching thread.
        char go = 0;
        ::close(ready[1]);
        return ::read(ready[0], &go, 1) == 1 ? 0 : 7;
    }
    ::close(ready[0]);
    int stopped = 0;
    const bool held = ::ptrace(PTRACE_SEIZE, helper, nullptr, nullptr) == 0 &&
                      ::ptrace(PTRACE_INTERRUPT, helper, nullptr, nullptr) == 0 &&
                      ::waitpid(helper, &stopped, __WALL) == helper;
    if (::write(ready[1], "g", 1) != 1) ::_exit(8);
    pid_t bystander = 0;
    const long long letGoAt = nowMs() + 2000, giveUpAt = letGoAt + 30000;
    bool holding = held;
    while (bystander == 0 && nowMs() < giveUpAt) {
        if (holding && nowMs() >= letGoAt) {
            ::ptrace(PTRACE_DETACH, helper, nullptr, nullptr);
            holding = false;
        }
        bystander = startBystanderAs(version);
    }
    if (holding) ::ptrace(PTRACE_DETACH, helper, nullptr, nullptr);
    writeFile(takenFile, std::to_string(version) + " " + std::to_string(bystander) + "\n");
    ::_exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    // The helper's start check, answered as the program answers it.
    if (argc == 2 && std::strcmp(argv[1], "--update-handshake") == 0) {
        std::fputs("sonivex runs\n", stdout);
        return 0;
    }
    if (std::getenv("SX_STAND_IN_CRASHES") != nullptr) std::raise(SIGSEGV);
    if (const char* takenFile = std::getenv("SX_STAND_IN_FREES_ID"); takenFile != nullptr)
        return endWithWatchedId(takenFile);
    if (const char* pidFile = std::getenv("SX_STAND_IN_HANGS"); pidFile != nullptr) {
        if (std::getenv("SX_STAND_IN_IGNORES_TERM") != nullptr) std::signal(SIGTERM, SIG_IGN);
        if (!writeFile(pidFile, std::to_string(::getpid()))) return 5;
        for (;;) ::pause();
    }
    if (const char* works = std::getenv("SX_STAND_IN_WORKS_MS"); works != nullptr) {
        const long long until = nowMs() + std::atoi(works);
        volatile unsigned long sum = 0;
        while (nowMs() < until)
            for (int i = 0; i < 100000; ++i) sum = sum + static_cast<unsigned long>(i);
    }
    const char* marker = std::getenv("SX_UPDATE_MARKER");
    if (marker == nullptr) return 2;
    char self[4096] = {};
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (!writeFile(marker, "started with " + std::to_string(argc) + " argument(s) as " + (n > 0 ? self : "?")))
        return 3;
    const char* waits = std::getenv("SONIVEX_UPDATE_WAITS");
    if (waits != nullptr && std::strcmp(waits, "1") == 0 && n > 0 && !writeFile(std::string(self) + ".update-shown", "shown\n"))
        return 4;
    return 0;
}
