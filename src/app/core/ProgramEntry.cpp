/*
 * Carries the program from start-up to the end of its process. programEntry walks through fixed
 * steps and reaches other parts through the function objects in startupServices, which have to be
 * installed before their step comes. The services, the observer, the GDI+ token and the
 * exit-routine list live in function-local statics, built at first use. programEntry only
 * registers exitRoutine; it runs once endProgram has stopped the workers and calls
 * runExitRoutines. runUpdateHelperIfAsked stands apart from these steps and gives an exit code
 * when the arguments ask for the helper.
 */
#include "app/core/ProgramEntry.h"

#include "app/core/DataFolderLock.h"
#include "app/core/SelfUpdate.h"
#include "base/Threads.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/process.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cfenv>
#include <cstdio>
#include <vector>

namespace sonivex {

namespace {

std::function<void(std::string_view)>& observer() {
    static std::function<void(std::string_view)> fn;
    return fn;
}

void step(std::string_view name) {
    if (observer()) observer()(name);
}

// An empty std::function throws when called, so a service nobody installed is passed over as a
// step with nothing to do.
void call(const std::function<void()>& fn) {
    if (fn) fn();
}

std::uintptr_t& gdiplusToken() {
    static std::uintptr_t token = 0;
    return token;
}

std::vector<void (*)()>& exitRoutines() {
    static std::vector<void (*)()> routines;
    return routines;
}

// Fills the places of kInitialisers that have no work, so the step numbers programEntry reports
// keep matching the positions.
int emptyInitialiser() { return 0; }

int uiLibraryInitialiser() {
    call(startupServices().initUiLibrary);
    return 0;
}

// The program-set initialisers in their fixed order; the application's GDI+ start-up (5)
// always precedes the component library's start-up (9).
constexpr std::array<int (*)(), 11> kInitialisers = {
    emptyInitialiser, emptyInitialiser, emptyInitialiser, emptyInitialiser, gdiplusSetInit, emptyInitialiser,
    emptyInitialiser, emptyInitialiser, uiLibraryInitialiser, emptyInitialiser, emptyInitialiser,
};

}  // namespace

StartupServices& startupServices() {
    static StartupServices services;
    return services;
}

void setStartupObserver(std::function<void(std::string_view step)> fn) { observer() = std::move(fn); }

int programEntry() {
    step("runtime");
    call(startupServices().finishRuntimeInit);
    // Floating-point state for the whole program: round to nearest, exceptions masked.
    step("fpu");
    // Set before the globals are built, so that their initialisers already compute in this state.
    std::fesetenv(FE_DFL_ENV);
    step("globals");
    initAllGlobals();
    step("exit routine");
    registerExitRoutine(exitRoutine);
    for (std::size_t i = 0; i < kInitialisers.size(); ++i) {
        step("initialiser " + std::to_string(i + 1));
        kInitialisers[i]();
    }
    step("main window");
    call(startupServices().loadMainWindow);
    step("message loop");
    call(startupServices().runMessageLoop);
    return 0;
}

void initAllGlobals() {
    call(startupServices().initGlobals);
    call(startupServices().initModuleGlobals);
}

void exitRoutine() {
    call(startupServices().freeGlobals);
    call(startupServices().freeModuleGlobals);
}

int gdiplusSetInit() {
    startGdiplusOnce();
    return 0;
}

void startGdiplusOnce() {
    if (gdiplusToken() != 0) return;
    const auto& startup = startupServices().gdiplusStartup;
    std::uintptr_t token = 0;
    if (startup) {
        // Whatever a failed start-up wrote into the local token is dropped; with 0 still stored,
        // the next call tries again.
        if (startup(&token) != 0) token = 0;
    } else {
        token = 1;  // the drawing layer needs no start-up of its own yet
    }
    gdiplusToken() = token;
}

std::uintptr_t applicationGdiplusToken() { return gdiplusToken(); }

void resetStartupForTesting() {
    gdiplusToken() = 0;
    exitRoutines().clear();
    startupServices() = StartupServices{};
    observer() = nullptr;
}

void registerExitRoutine(void (*routine)()) {
    auto& list = exitRoutines();
    if (routine != nullptr && std::find(list.begin(), list.end(), routine) == list.end()) list.push_back(routine);
}

int exitRoutineCount() { return static_cast<int>(exitRoutines().size()); }

void runExitRoutines() {
    // The routines run from a local list: one that registers another routine or calls back in here
    // finds the shared list empty and cannot disturb this loop.
    auto routines = std::move(exitRoutines());
    exitRoutines().clear();
    for (auto it = routines.rbegin(); it != routines.rend(); ++it) (*it)();
}

void endProgram(int exitCode, platform::DWORD workerWaitMs) {
    static std::atomic<bool> ending{false};
    tellLaterStartsBoardEnds();
    // exchange gives the former value, so only the first caller gets past it. A later one, from an
    // exit routine or another thread, skips the wait and the teardown and goes straight to the
    // process end.
    if (!ending.exchange(true) && stopAllThreads(workerWaitMs)) {
        runExitRoutines();
        // Everything the program built is freed by now: what a sanitizer build still
        // finds unreachable is a leak of the teardown.
        platform::checkLeaksNow();
    }
    closeLaterStartsChannel();
    platform::exitProcessNow(exitCode);
}

int currentProcessId() { return platform::currentProcessId(); }

std::optional<int> runUpdateHelperIfAsked(const std::vector<std::string>& utf8Args) {
    if (utf8Args.size() == 1 && utf8Args[0] == kUpdateHandshakeFlag) {
        std::fwrite(kUpdateHandshakeAnswer.data(), 1, kUpdateHandshakeAnswer.size(), stdout);
        // The answer may still sit in the stream's buffer, so the flush decides whether it was
        // delivered.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (utf8Args.empty() || utf8Args[0] != kUpdateHelperFlag) return std::nullopt;
    std::vector<std::string> args = utf8Args;
    // A path that cannot be resolved becomes empty text, and parseHelperArguments then judges the
    // list as a whole.
    if (args.size() > 1) args[1] = platform::programPath(args[1]).value_or("");
    const auto request = parseHelperArguments(args);
    const std::string executable = platform::executablePath();
    if (!request || executable.empty()) {
        std::fprintf(stderr, "update: the helper's arguments or the program's path cannot be read\n");
        return 1;
    }
    const HelperResult result = carryOutUpdate(*request, executable, systemUpdateHelper());
    if (!result.failure.empty()) std::fprintf(stderr, "update: %s\n", result.failure.c_str());
    if (result.restartedOld) std::fprintf(stderr, "update: the old program was started again\n");
    return result.started ? 0 : 1;
}

int terminateOwnProcess(int processId, bool given) {
    const int pid = given ? processId : currentProcessId();
    // The own id passed explicitly takes this road too, so the channel is closed first here as
    // well.
    if (pid == platform::currentProcessId()) {
        closeLaterStartsChannel();
        platform::exitProcessNow(0);
    }
    return platform::terminateProcess(pid) ? 1 : 0;
}

}  // namespace sonivex
