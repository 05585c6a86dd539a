// Stands in for a new version of the program in the update tests: started, it writes how
// it was started (its argument count and its own path) to the file named by
// SX_UPDATE_MARKER and, when the update's helper waits for it, leaves the helper's mark
// beside itself as the program does once its window shows. It answers the update's start
// check like the program. With SX_STAND_IN_CRASHES set it plays a broken version: it
// answers the start check and dies by SIGSEGV at every ordinary start. With
// SX_STAND_IN_HANGS naming a file it plays a version that hangs at its start: it writes its
// process id there and waits for ever, never showing a window; SX_STAND_IN_IGNORES_TERM
// makes it deaf to a request to end (SIGTERM) as well.
#include <unistd.h>

#include <csignal>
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

}  // namespace

int main(int argc, char** argv) {
    // The helper's start check, answered as the program answers it.
    if (argc == 2 && std::strcmp(argv[1], "--update-handshake") == 0) {
        std::fputs("sonivex runs\n", stdout);
        return 0;
    }
    if (std::getenv("SX_STAND_IN_CRASHES") != nullptr) std::raise(SIGSEGV);
    if (const char* pidFile = std::getenv("SX_STAND_IN_HANGS"); pidFile != nullptr) {
        if (std::getenv("SX_STAND_IN_IGNORES_TERM") != nullptr) std::signal(SIGTERM, SIG_IGN);
        if (!writeFile(pidFile, std::to_string(::getpid()))) return 5;
        for (;;) ::pause();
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
