// The program's entry: the fixed start-up order (run-time initialisation, floating-point
// state, global objects, the exit routine, the eleven program-set initialisers, the main
// window, the message loop), the exit routine that tears the globals down again, and the
// two ways the process ends (endProgram, terminateOwnProcess).
#pragma once

#include "platform/types.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sonivex {

// The services start-up calls on that belong to other parts of the program. Each is empty
// until its owner installs it; tests install recording ones.
struct StartupServices {
    std::function<void()> finishRuntimeInit;  // the run time's own start-up (its service 6)
    std::function<void()> initGlobals;
    std::function<void()> initModuleGlobals;
    std::function<void()> freeGlobals;
    std::function<void()> freeModuleGlobals;
    std::function<void()> initUiLibrary;
    std::function<void()> loadMainWindow;  // creating it runs its creation handler
    std::function<void()> runMessageLoop;  // returns when the program ends
    // GDI+ start-up for the application: 0 and a non-zero token on success.
    std::function<int(std::uintptr_t* token)> gdiplusStartup;
};

StartupServices& startupServices();

// Called with the name of every start-up step as it begins ("initialiser 5", ...), so that
// the order can be followed; empty by default.
void setStartupObserver(std::function<void(std::string_view step)> observer);

// The whole start-up sequence, then the message loop; always 0.
int programEntry();

void initAllGlobals();
void exitRoutine();

// The fifth program-set initialiser: starts GDI+ for the application.
int gdiplusSetInit();
// Starts GDI+ only while the application's token is 0; a failure leaves it 0.
void startGdiplusOnce();
std::uintptr_t applicationGdiplusToken();
// Tests start each case from a fresh process state: token 0, no exit routine, no services.
void resetStartupForTesting();

// The run time's exit-routine list: a routine registered twice is kept once. The list runs
// (last registered first) when the program ends by itself, never on terminateOwnProcess.
// Running it empties it, so a routine runs at most once.
void registerExitRoutine(void (*routine)());
int exitRoutineCount();
void runExitRoutines();

// How long the exit road waits for the workers it asked to stop.
inline constexpr platform::DWORD kWorkerExitWaitMs = 3000;

// The run time's "end program" (the program ending by itself, a second instance giving
// way): every worker is asked to stop and given up to workerWaitMs to end; then the exit
// routines run, once, and the process ends with exitCode, its streams flushed. A worker
// still running by then could reach what the exit routines free, so they are skipped and
// the process just ends. No static destructor runs on this road either, for the same
// reason. Called again from an exit routine, it ends the process at once. Later starts are
// told at once that the board ends (tellLaterStartsBoardEnds), and its call channel goes just
// before the process ends (closeLaterStartsChannel), on this road and terminateOwnProcess's.
[[noreturn]] void endProgram(int exitCode, platform::DWORD workerWaitMs = kWorkerExitWaitMs);

int currentProcessId();
// Ends a process: the given id, or the own process (exit code 0, at once: no exit routine
// and no destructor) when given is false. 1 when the process was ended, else 0.
int terminateOwnProcess(int processId = 0, bool given = false);

// ---- The update helper ---------------------------------------------------------------------
// The program started again by its update with the helper's arguments (SelfUpdate.h,
// UTF-8 as the system passes them) carries the update batch out instead of starting:
// its exit code, 0 when the new program was started, 1 when the update stopped (the reason
// on the standard error). Asked for the update's start check (kUpdateHandshakeFlag alone),
// it writes the answer and gives 0. Nothing when the arguments ask for neither.
std::optional<int> runUpdateHelperIfAsked(const std::vector<std::string>& utf8Args);

}  // namespace sonivex
