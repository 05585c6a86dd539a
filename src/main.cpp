#include "app/core/ProgramEntry.h"
#include "app/screens/MainStartup.h"

int main() {
    sonivex::installStartupServices();
    // The message loop ended: the program ends by itself, through the exit routines.
    sonivex::endProgram(sonivex::programEntry());
}
