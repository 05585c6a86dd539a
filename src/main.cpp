#include "app/core/ProgramEntry.h"

int main() {
    // The message loop ended: the program ends by itself, through the exit routines.
    sonivex::endProgram(sonivex::programEntry());
}
