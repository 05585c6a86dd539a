// The program's cold start: a fresh process runs the program's own start-up (window
// system, data folder, global objects, the library, the main window with its pages) on the
// headless back end until the main window's first picture is presented; the time runs from
// the spawn to that frame, and the resident memory is read at it. The first start meets an
// empty data home and fills it; the ordinary start, what a user meets every day, finds the
// data folder a first start left. The bare program is the same binary, which links every library the program does,
// reporting at once without doing anything. Goals: under 150 ms and under 40 MB.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/ProgramEntry.h"
#include "app/frame/MainForm.h"
#include "app/start/MainStartup.h"
#include "app/start/MainFormEvents.h"
#include "platform/backend/headless/Headless.h"
#include "platform/win/win.h"
#include "support/child_start.h"
#include "support/once.h"

namespace {

using namespace platform;

constexpr const char* kChildVariable = "SX_PROGRAM_START_CHILD";

// The program's start-up with its message loop replaced by one that ends the process at
// the main window's first presented frame. The hot tags, which the start-up fetches from
// the site once the window is shown, are left out: they come after that frame.
[[noreturn]] void programFirstFrame() {
    ::unsetenv("DISPLAY");  // the headless back end
    sonivex::installStartupServices();
    sonivex::startupServices().loadMainWindow = [] {
        sonivex::loadMainForm(&sonivex::showMainWindowAtStartUp, &sonivex::handleMainFormEvent);
    };
    sonivex::startupServices().runMessageLoop = [] {
        MSG m;
        for (;;) {
            const Hwnd form = sonivex::mainForm();
            if (form && headless::presentCount(form) > 0) reportAndExit(true);
            if (GetMessage(&m, Hwnd(), 0, 0) <= 0) break;
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
        reportAndExit(false);
    };
    sonivex::programEntry();
    reportAndExit(false);
}

// A data home and run-time folder of its own, so that no running program's instance lock
// or data is met.
std::vector<std::string> freshHomes() {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("sx-cold-start-" + std::to_string(::getpid()));
    fs::create_directories(root / "runtime");
    fs::permissions(root / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    return {"XDG_DATA_HOME=" + (root / "data").string(), "XDG_RUNTIME_DIR=" + (root / "runtime").string(),
            "SDL_AUDIODRIVER=dummy"};
}

void BM_ColdStartProgram(benchmark::State& state) {
    // Every start meets an empty data home, as a first start does.
    const std::vector<std::string> homes = freshHomes();
    const std::string dataHome = homes[0].substr(std::strlen("XDG_DATA_HOME="));
    timeChildStarts(state, kChildVariable, "program", homes, [&] { std::filesystem::remove_all(dataHome); });
}

void BM_OrdinaryStartProgram(benchmark::State& state) {
    // One untimed first start fills the data home; every timed start finds it filled.
    const std::vector<std::string> homes = freshHomes();
    const std::string dataHome = homes[0].substr(std::strlen("XDG_DATA_HOME="));
    std::filesystem::remove_all(dataHome);
    std::string line;
    if (runChild(kChildVariable, "program", homes, line) < 0) {
        state.SkipWithError("the first start did not reach its first frame");
        return;
    }
    timeChildStarts(state, kChildVariable, "program", homes);
}

void BM_ColdStartBare(benchmark::State& state) { timeChildStarts(state, kChildVariable, "bare"); }

BENCHMARK(BM_ColdStartProgram)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(rounds(20));
BENCHMARK(BM_OrdinaryStartProgram)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(rounds(20));
BENCHMARK(BM_ColdStartBare)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(rounds(20));

}  // namespace

int main(int argc, char** argv) {
    if (const char* variant = std::getenv(kChildVariable)) {
        if (std::strcmp(variant, "program") == 0) programFirstFrame();
        reportAndExit(true);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
