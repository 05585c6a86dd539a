// The hooks of the program the launch tests start: the release program's own code, with this
// object linked in. The release program links none of it, so nothing in its environment can
// hold or steer it.
//
// SONIVEX_SAVE_HOLD names a file: while it exists, the writer of a large save waits before
// it writes (60 s at most), after making "<file>.held" to say that it waits.
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "app/board/ListFiles.h"

namespace {

constexpr const char* kSaveHoldVariable = "SONIVEX_SAVE_HOLD";
constexpr long kLongestHoldSeconds = 60;

bool exists(const std::string& path) {
    struct stat about {};
    return ::stat(path.c_str(), &about) == 0;
}

long secondsNow() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long>(now.tv_sec);
}

void holdTheWriter(const std::string& hold) {
    if (!exists(hold)) return;
    std::ofstream(hold + ".held") << "held\n";
    const long until = secondsNow() + kLongestHoldSeconds;
    while (exists(hold) && secondsNow() < until) ::usleep(10000);
}

const bool installed = [] {
    const char* hold = std::getenv(kSaveHoldVariable);
    if (hold != nullptr && *hold != '\0')
        sonivex::boardWriterHook() = [path = std::string(hold)] { holdTheWriter(path); };
    return true;
}();

}  // namespace
