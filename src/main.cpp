#include "app/core/ProgramEntry.h"

int main() {
    const int code = sonivex::programEntry();
    // The program ended by itself: the run time's exit routines run.
    sonivex::runExitRoutines();
    return code;
}
