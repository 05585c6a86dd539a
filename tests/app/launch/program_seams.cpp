// The hooks of the program the launch tests start: the release program's own code, with this
// object linked in. The release program links none of it, so nothing in its environment can
// hold or steer it. The variables are read as the process is loaded, before main:
//
// SONIVEX_SAVE_HOLD names a file: while it exists, the writer of a large save waits before
// it writes (60 s at most), after making "<file>.held" to say that it waits.
// SX_FIRST_PICTURE_GATE names a FIFO at which the first picture is held (FirstPicture.h);
// it is taken out of the environment, so that no program the board starts stops at it.
// SONIVEX_UPDATE_SHOWN_WAIT_MS and SONIVEX_UPDATE_SILENCE_MS shorten the update helper's
// waits for a new version's window and for a sign of its life (SelfUpdate.h).
// SONIVEX_AUTOSAVE_DELAY_MS lengthens the autosave's delay after a change (Autosave.h).
// SONIVEX_STOP_AT_DIALOG, set to anything, stops the program (SIGSTOP) as it begins to wait
// for each dialog's process that it started, as a loaded machine may hold it there.
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "app/board/Autosave.h"
#include "app/board/BackgroundSave.h"
#include "app/core/SelfUpdate.h"
#include "platform/win/FirstPicture.h"
#include "platform/win/win.h"

namespace {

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

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// A number of milliseconds the variable asks for; 0 for none or anything else.
int milliseconds(const char* name) {
    const std::string asked = variable(name);
    if (asked.empty() || asked.size() > 9 || asked.find_first_not_of("0123456789") != std::string::npos) return 0;
    return std::atoi(asked.c_str());
}

const bool installed = [] {
    if (const std::string hold = variable("SONIVEX_SAVE_HOLD"); !hold.empty())
        sonivex::boardWriterHook() = [hold] { holdTheWriter(hold); };
    platform::setFirstPictureGate(variable("SX_FIRST_PICTURE_GATE"));
    ::unsetenv("SX_FIRST_PICTURE_GATE");
    sonivex::updateWaitsForTesting() = {milliseconds("SONIVEX_UPDATE_SHOWN_WAIT_MS"),
                                        milliseconds("SONIVEX_UPDATE_SILENCE_MS")};
    sonivex::autosaveDelayForTesting() = milliseconds("SONIVEX_AUTOSAVE_DELAY_MS");
    if (!variable("SONIVEX_STOP_AT_DIALOG").empty()) platform::dialogWaitHookForTesting() = [] { ::raise(SIGSTOP); };
    return true;
}();

}  // namespace
