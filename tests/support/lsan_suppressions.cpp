// Linked into every test program of the sanitizer build. Fontconfig keeps its
// configuration and caches for the life of the process and frees them only at FcFini,
// which a program that draws text until it exits never calls. libpulse drops the
// replies of queries still in flight when SDL disconnects from a sound server, and the
// D-Bus connection that SDL opens keeps its buffer for the life of the process. SDL keeps
// a block of per-thread data (its error text among it) for each thread that calls it, freed
// when the thread ends only for threads SDL made itself: the sound workers and the warm-up
// thread that start SDL's audio leave theirs behind when they end.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libpulse.so\nleak:libdbus-1.so\nleak:libSDL2-2.0.so\n";
}

// Undefined behaviour is compiled to traps; this turns a trap into a report with its stack.
extern "C" const char* __asan_default_options() { return "handle_sigill=1"; }
