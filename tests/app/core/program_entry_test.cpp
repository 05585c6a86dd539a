#include "app/core/ProgramEntry.h"

#include "base/Threads.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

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

#if defined(__x86_64__) || defined(__i386__)
// The x87 precision-control field: 3 is the extended 64-bit mantissa, 2 is double's 53 bits.
unsigned x87Precision() {
    unsigned short word = 0;
    asm volatile("fnstcw %0" : "=m"(word));
    return (word >> 8) & 3;
}

void setX87Precision(unsigned precision) {
    unsigned short word = 0;
    asm volatile("fnstcw %0" : "=m"(word));
    word = static_cast<unsigned short>((word & ~0x300u) | (precision << 8));
    asm volatile("fldcw %0" : : "m"(word));
}

// Whatever state the process was left in, the program computes in the initial one:
// extended precision, rounding to nearest, every exception masked.
TEST_F(ProgramEntryTest, StartUpResetsTheFloatingPointState) {
    struct Restore {
        ~Restore() { std::fesetenv(FE_DFL_ENV); }  // the other tests expect the default
    } restore;
    volatile long double one = 1.0L;
    volatile long double tiny = LDBL_EPSILON;  // 2^-63: lost in a 53-bit mantissa
    setX87Precision(2);
    ASSERT_EQ(one + tiny, one);
    std::fesetround(FE_UPWARD);
    feenableexcept(FE_DIVBYZERO | FE_INVALID);
    programEntry();
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    EXPECT_EQ(x87Precision(), 3u);
    EXPECT_EQ(one + tiny - one, tiny);  // exact only with the 64-bit mantissa
    volatile double three = 3.0;
    EXPECT_EQ(1.0 / three, 0x1.5555555555555p-2);  // rounding upward would give ...556
    ASSERT_EQ(fegetexcept(), 0);
    volatile double zero = 0.0;
    EXPECT_TRUE(std::isinf(1.0 / zero));  // masked: infinity, no signal
}
#endif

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

// The exit road: workers are asked to stop and waited for, the exit routine runs once and
// the process ends with the code, streams flushed and no static destructor run. A worker
// that does not stop keeps everything it can reach alive: the globals are not freed.
class EndProgramTest : public ProgramEntryTest {
protected:
    testutil::TempFolder dir;
    static std::string& marker() {
        static std::string path;
        return path;
    }
    static void note(const char* what) { std::ofstream(marker(), std::ios::app) << what << "\n"; }
    static std::string notes(const std::string& suffix = "") {
        std::ifstream in(marker() + suffix);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    // The start-up of the child: globals that note their end, a static that would note its
    // destruction, a buffered stream left unflushed.
    static void startChild(bool workerStops) {
        startupServices().freeGlobals = [] { note("freeGlobals"); };
        startupServices().freeModuleGlobals = [] { note("freeModuleGlobals"); };
        static struct Static {
            ~Static() { note("static destructor"); }
        } destroyedAtExit;
        programEntry();
        registerExitRoutine(exitRoutine);
        std::FILE* buffered = std::fopen((marker() + ".log").c_str(), "w");
        std::fputs("buffered", buffered);
        startThread([workerStops](std::intptr_t) -> std::intptr_t {
            note("worker running");
            while (!workerStops || !threadCancelled()) std::this_thread::yield();
            note("worker stopped");
            return 0;
        }, 0);
        while (notes().empty()) std::this_thread::yield();
    }
    void SetUp() override {
        ProgramEntryTest::SetUp();
        marker() = dir / "notes";
    }
};

TEST_F(EndProgramTest, WorkersStopThenTheExitRoutineRunsOnce) {
    EXPECT_EXIT(
        {
            startChild(true);
            endProgram(7);
        },
        ::testing::ExitedWithCode(7), "");
    EXPECT_EQ(notes(), "worker running\nworker stopped\nfreeGlobals\nfreeModuleGlobals\n");
    EXPECT_EQ(notes(".log"), "buffered");
}

TEST_F(EndProgramTest, AWorkerThatDoesNotStopKeepsTheGlobalsAlive) {
    EXPECT_EXIT(
        {
            startChild(false);
            endProgram(3, 50);
        },
        ::testing::ExitedWithCode(3), "");
    EXPECT_EQ(notes(), "worker running\n");
}

TEST_F(EndProgramTest, CalledAgainFromAnExitRoutineItEndsAtOnce) {
    EXPECT_EXIT(
        {
            startupServices().freeGlobals = [] {
                note("freeGlobals");
                endProgram(5);
            };
            startupServices().freeModuleGlobals = [] { note("freeModuleGlobals"); };
            programEntry();
            endProgram(0);
        },
        ::testing::ExitedWithCode(5), "");
    EXPECT_EQ(notes(), "freeGlobals\n");
}

}  // namespace
}  // namespace sonivex
