#include "app/core/ProgramEntry.h"
#include "app/start/MainStartup.h"
#include "platform/kernel/process.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    // The program started again by its own update carries the update out and ends.
    if (const auto code = sonivex::runUpdateHelperIfAsked(std::vector<std::string>(argv + 1, argv + argc))) return *code;

    platform::prepareStartHeap();
    sonivex::installStartupServices();
    // The message loop ended: the program ends by itself, through the exit routines.
    sonivex::endProgram(sonivex::programEntry());
}
