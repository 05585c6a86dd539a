#include "app/core/ProgramEntry.h"
#include "app/start/MainStartup.h"
#include "platform/kernel/process.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    // Before anything can write to a socket or pipe (the update helper's pipes included).
    platform::survivePeerHangUps();
    // The program started again by its own update carries the update out and ends.
    if (const auto code = sonivex::runUpdateHelperIfAsked(std::vector<std::string>(argv + 1, argv + argc))) return *code;

    platform::prepareStartHeap();
    sonivex::installStartupServices();
    // The message loop ended: the program ends by itself, through the exit routines.
    sonivex::endProgram(sonivex::programEntry());
}
