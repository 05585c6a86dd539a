#include "app/core/ProgramEntry.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/kernel/temp_folder.h"

namespace sonivex {
namespace {

class ProgramEntryTest : public ::testing::Test {
protected:
    std::vector<std::string> trace;
    int gdiplusCalls = 0;

    void SetUp() override {
        resetStartupForTesting();
        auto& s = startupServices();
        const auto note = [this](const char* what) { return [this, what] { trace.push_back(what); }; };
        s.finishRuntimeInit = note("run time ready");
        s.initGlobals = note("initGlobals");
        s.initModuleGlobals = note("initModuleGlobals");
        s.freeGlobals = note("freeGlobals");
        s.freeModuleGlobals = note("freeModuleGlobals");
        s.initUiLibrary = note("initUiLibrary");
        s.loadMainWindow = note("main window created");
        s.runMessageLoop = note("loop ran");
        s.gdiplusStartup = [this](std::uintptr_t* token) {
            ++gdiplusCalls;
            trace.push_back("GdiplusStartup");
            *token = 77;
            return 0;
        };
        setStartupObserver([this](std::string_view step) { trace.push_back("step " + std::string(step)); });
    }
    void TearDown() override { resetStartupForTesting(); }
};

TEST_F(ProgramEntryTest, StartUpRunsInTheFixedOrder) {
    EXPECT_EQ(programEntry(), 0);
    const std::vector<std::string> expected = {
        "step runtime",      "run time ready",    "step fpu",          "step globals",
        "initGlobals",       "initModuleGlobals", "step exit routine", "step initialiser 1",
        "step initialiser 2", "step initialiser 3", "step initialiser 4", "step initialiser 5",
        "GdiplusStartup",    "step initialiser 6", "step initialiser 7", "step initialiser 8",
        "step initialiser 9", "initUiLibrary",    "step initialiser 10", "step initialiser 11",
        "step main window",  "main window created", "step message loop", "loop ran",
    };
    EXPECT_EQ(trace, expected);
    EXPECT_EQ(exitRoutineCount(), 1);
    EXPECT_EQ(applicationGdiplusToken(), 77u);
}

TEST_F(ProgramEntryTest, GdiplusStartsOnce) {
    startGdiplusOnce();
    startGdiplusOnce();
    EXPECT_EQ(gdiplusCalls, 1);
    EXPECT_EQ(applicationGdiplusToken(), 77u);
    EXPECT_EQ(gdiplusSetInit(), 0);
    EXPECT_EQ(gdiplusCalls, 1);
}

TEST_F(ProgramEntryTest, FailingGdiplusStillReachesTheLoopAndRetriesLater) {
    startupServices().gdiplusStartup = [this](std::uintptr_t* token) {
        ++gdiplusCalls;
        *token = 5;  // a failing start-up may leave garbage: the token stays 0
        return 18;
    };
    EXPECT_EQ(programEntry(), 0);
    EXPECT_EQ(trace.back(), "loop ran");
    EXPECT_EQ(applicationGdiplusToken(), 0u);
    startGdiplusOnce();
    EXPECT_EQ(gdiplusCalls, 2);  // token 0: another call tries again
}

TEST_F(ProgramEntryTest, ExitRoutineRegisteredOnceAndFreesInOrder) {
    programEntry();
    registerExitRoutine(exitRoutine);
    EXPECT_EQ(exitRoutineCount(), 1);
    trace.clear();
    runExitRoutines();
    EXPECT_EQ(trace, (std::vector<std::string>{"freeGlobals", "freeModuleGlobals"}));
    EXPECT_EQ(exitRoutineCount(), 0);
}

TEST_F(ProgramEntryTest, WithoutServicesTheEntryStillRuns) {
    resetStartupForTesting();
    EXPECT_EQ(programEntry(), 0);
    EXPECT_NE(applicationGdiplusToken(), 0u);  // the stand-in start-up succeeds
}

// The application's own exit ends the process at once with code 0: the exit routine (which
// would free the globals) does not run.
TEST_F(ProgramEntryTest, TerminateOwnProcessSkipsTheExitRoutine) {
    testutil::TempFolder dir;
    static std::string marker;
    marker = dir / "freed";
    EXPECT_EXIT(
        {
            startupServices().freeGlobals = [] { std::ofstream(marker) << "x"; };
            programEntry();
            // Were the process to end normally, the run time would run its exit routines.
            std::atexit([] { runExitRoutines(); });
            terminateOwnProcess();
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_EQ(terminateOwnProcess(0, true), 0);  // no such process
}

}  // namespace
}  // namespace sonivex
