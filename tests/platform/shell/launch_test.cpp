#include "platform/shell/launch.h"

#include "platform/trace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/wait.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <thread>

#include "platform/kernel/files.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/process.h"
#include "platform/kernel/temp_folder.h"
#include "support/EnvVar.h"
#include "support/ProcessTable.h"
#include "support/WaitFor.h"

namespace platform {
namespace {

TEST(Launch, OnlyWebAddressesAreOpened) {
    trace::Scope scope;
    struct Case {
        const char* address;
        bool opened;
    };
    const Case cases[] = {
        {"http://example.com/a?b=1", true},
        {"HTTPS://example.com/音效", true},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"/usr/bin/xterm", false},
        {"-e http://x", false},
        {"", false},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(openAddress(c.address), c.opened);
        if (c.opened) expected.push_back(c.address);
    }
    EXPECT_EQ(trace::texts(trace::kOpenAddress), expected);
    EXPECT_EQ(trace::entries().size(), expected.size());  // refused ones leave no trace
}

TEST(Launch, ProgramsFoldersAndFilesAreRecordedNotRun) {
    testutil::TempFolder dir;
    std::ofstream(dir / "a.mp3") << "x";
    trace::Scope scope;
    EXPECT_TRUE(startProgram("/usr/bin/true", {"--flag", "带 空格"}));
    EXPECT_TRUE(openFolder(dir.path()));
    EXPECT_FALSE(openFolder(dir / "missing"));
    EXPECT_TRUE(showInFolder(dir.path() + "\\a.mp3"));
    EXPECT_FALSE(showInFolder(dir.path() + "\\b.mp3"));
    const std::vector<trace::Entry> expected = {
        {std::string(trace::kStartProgram), "/usr/bin/true --flag 带 空格"},
        {std::string(trace::kOpenFolder), dir.path()},
        {std::string(trace::kShowInFolder), dir.path() + "\\a.mp3"},
    };
    EXPECT_EQ(trace::entries(), expected);
}

std::string utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Collects what would have been started, instead of starting it.
class LaunchedPrograms {
public:
    std::vector<std::vector<std::string>> started;
    bool starts = true;
    LaunchedPrograms() {
        setProgramLauncher([this](const std::vector<std::string>& argv) {
            started.push_back(argv);
            return starts;
        });
    }
    ~LaunchedPrograms() { setProgramLauncher(nullptr); }
};

// The exact argument vectors handed to the system: converted to UTF-8, one argument per
// element, a file shown through its folder, a relative folder never taken for an option.
TEST(Launch, ArgumentVectorsReachTheLauncher) {
    testutil::TempFolder dir;
    const std::string gbkFolder = dir.path() + "\\音效";
    ASSERT_TRUE(createFolder(gbkFolder));
    ASSERT_TRUE(writeWholeFile(gbkFolder + "\\a.mp3", "x"));
    ASSERT_TRUE(createFolder(dir.path() + "\\-rf"));
    ASSERT_TRUE(writeWholeFile(dir.path() + "\\-rf\\-b.mp3", "x"));
    ASSERT_TRUE(writeWholeFile(dir.path() + "\\c.mp3", "x"));
    const std::string before = currentDirectory();
    ASSERT_TRUE(setCurrentDirectory(dir.path()));
    LaunchedPrograms launched;
    struct Case {
        const char* label;
        bool done;
        std::vector<std::string> argv;
    };
    const Case cases[] = {
        {"program", startProgram("/usr/bin/true", {"--flag", "带 空格"}), {"/usr/bin/true", "--flag", utf8(u8"带 空格")}},
        {"address", openAddress("https://example.com/音效?a=1&b"), {"xdg-open", utf8(u8"https://example.com/音效?a=1&b")}},
        {"folder", openFolder(gbkFolder), {"xdg-open", dir.path() + utf8(u8"/音效")}},
        {"file shown by its folder", showInFolder(gbkFolder + "\\a.mp3"), {"xdg-open", dir.path() + utf8(u8"/音效")}},
        {"relative folder", openFolder("-rf"), {"xdg-open", "./-rf"}},
        {"relative file", showInFolder("-rf\\-b.mp3"), {"xdg-open", "./-rf"}},
        {"file in the current folder", showInFolder("c.mp3"), {"xdg-open", "./."}},
    };
    setCurrentDirectory(before);
    ASSERT_EQ(launched.started.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].label);
        EXPECT_TRUE(cases[i].done);
        EXPECT_EQ(launched.started[i], cases[i].argv);
    }
    launched.starts = false;  // a program that cannot start is reported
    EXPECT_FALSE(startProgram("/usr/bin/true", {}));
    EXPECT_FALSE(openAddress("http://example.com"));
}

// The reports of the children a test starts: each child runs a shell command that writes what
// it reports to $SX_OUT/<its name> ($1) whole. The desktop's opener, as the browser of a link
// is started through it, runs the command too, under the name "opened".
class ChildReports {
public:
    explicit ChildReports(const std::string& command)
        : command_(command + " > \"$SX_OUT/$1.part\" && mv \"$SX_OUT/$1.part\" \"$SX_OUT/$1\"") {
        std::ofstream(dir_ / "xdg-open") << "#!/bin/sh\nset -- opened\n" << command_ << "\n";
        opener_ = ::chmod((dir_ / "xdg-open").c_str(), 0755) == 0;
    }
    bool openerMade() const { return opener_; }
    const std::string& folder() const { return dir_.path(); }
    // The shell command of a child that reports under `name`.
    std::vector<std::string> shellArgs(const std::string& name) const { return {"-c", command_, "sh", name}; }
    // What the child reported under `name`, once it has.
    std::string written(const std::string& name) const {
        EXPECT_TRUE(sxtest::waitFor([&] { return pathExists(dir_ / name); }, 20000)) << name << " wrote nothing";
        std::ifstream file(dir_ / name);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }
    // What a child of each kind the board starts reported, by the kind's name: a started
    // program, a held one (the updated version), the browser of a link, a dialog (a program
    // tied to the board, whose answer is read), and one whose output is read, which runs
    // `captured`.
    std::vector<std::pair<std::string, std::string>> fromEachKind(const std::vector<std::string>& captured) const {
        std::vector<std::pair<std::string, std::string>> out;
        out.emplace_back("a started program",
                         startProgram("/bin/sh", shellArgs("started")) ? written("started") : "");
        const std::unique_ptr<HeldProgram> held = startHeldProgram("/bin/sh", shellArgs("held"));
        out.emplace_back("a held program", held ? written("held") : "");
        out.emplace_back("the browser of a link", openAddress("http://example.com/a") ? written("opened") : "");
        std::vector<std::string> dialog = shellArgs("dialog");
        dialog.insert(dialog.begin(), "/bin/sh");
        const std::shared_ptr<CapturedProgram> tied = startCapture(dialog, nullptr);
        out.emplace_back("a dialog", tied ? written("dialog") : "");
        out.emplace_back("a program whose output is read", runAndCapture(captured, nullptr));
        return out;
    }

private:
    testutil::TempFolder dir_;
    std::string command_;
    bool opener_ = false;
    testutil::EnvVar path_{"PATH", dir_.path() + ":" + environmentValue("PATH")};
    testutil::EnvVar out_{"SX_OUT", dir_.path()};
};

// A program the board starts, whichever way (a program, a held one such as the updated
// version, the browser of a link, one whose output is read), gets the board's environment
// but not its launch id: with it, a window the child shows would be placed as the board's own
// start, behind the board.
TEST(Launch, AChildGetsNoLaunchIdOfTheBoards) {
    // Each child writes its environment whole.
    const ChildReports reports("env");
    ASSERT_TRUE(reports.openerMade());
    const testutil::EnvVar id("DESKTOP_STARTUP_ID", "menu-7-sonivex_TIME4242");
    for (const auto& [kind, written] : reports.fromEachKind({"env"})) {
        const std::string environment = "\n" + written;
        EXPECT_NE(environment.find("\nSX_OUT=" + reports.folder() + "\n"), std::string::npos)
            << kind << ": the board's environment did not reach it:" << environment;
        EXPECT_EQ(environment.find("\nDESKTOP_STARTUP_ID="), std::string::npos)
            << kind << ": it got the board's launch id:" << environment;
    }
    EXPECT_EQ(environmentValue("DESKTOP_STARTUP_ID"), "menu-7-sonivex_TIME4242") << "the board keeps its own";
}

void noteNothing(int) {}

// A board started with SIGHUP or SIGINT ignored (`nohup`, a shell's background job) keeps
// them so, and a program it starts, whichever way, keeps them ignored too: the update of a
// `nohup` board goes on after the logout as the board does. What the board catches, SIGTERM
// always, a child gets at its default action.
TEST(Launch, AChildKeepsIgnoredTheEndSignalsTheBoardKeepsIgnored) {
    const struct {
        const char* name;
        std::vector<int> ignored;  // by the board; it catches the other end signals
    } rows[] = {
        {"catching them all", {}},
        {"started under nohup", {SIGHUP}},
        {"started as a background job", {SIGINT}},
        {"started with both ignored", {SIGHUP, SIGINT}},
    };
    static constexpr int kEndSignals[] = {SIGHUP, SIGINT, SIGTERM};
    struct Kept {
        struct sigaction before[3]{};
        Kept() {
            for (int i = 0; i < 3; ++i) ::sigaction(kEndSignals[i], nullptr, &before[i]);
        }
        ~Kept() {
            for (int i = 0; i < 3; ++i) ::sigaction(kEndSignals[i], &before[i], nullptr);
        }
    } kept;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (const int number : kEndSignals) {
            const bool ignored = std::find(row.ignored.begin(), row.ignored.end(), number) != row.ignored.end();
            struct sigaction action {};
            action.sa_handler = ignored ? SIG_IGN : noteNothing;
            ::sigaction(number, &action, nullptr);
        }
        // Each child writes the line of the signals it ignores (a mask in hexadecimal).
        const ChildReports reports("grep SigIgn /proc/self/status");
        ASSERT_TRUE(reports.openerMade());
        for (const auto& [kind, line] : reports.fromEachKind({"grep", "SigIgn", "/proc/self/status"})) {
            ASSERT_TRUE(line.starts_with("SigIgn:")) << kind << ": " << line;
            const unsigned long long mask = std::stoull(line.substr(line.find_first_not_of(" \t", 7)), nullptr, 16);
            for (const int number : kEndSignals) {
                const bool ignored = std::find(row.ignored.begin(), row.ignored.end(), number) != row.ignored.end();
                EXPECT_EQ((mask & (1ULL << (number - 1))) != 0, ignored)
                    << kind << (ignored ? " does not ignore " : " ignores ") << ::strsignal(number);
            }
        }
    }
}

// How a held child ended, seen without collecting it: the signal that ended it, or 0 when
// it exited by itself; -1 while it runs or when it is not an unreaped child of this process.
int endSignal(int pid) {
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != pid)
        return -1;
    return info.si_code == CLD_EXITED ? 0 : info.si_status;
}

// A held program is seen to end however it ends, is signalled only while it runs, and keeps
// its id (an unreaped child) until it is let go; then it is collected at once.
TEST(Launch, AHeldProgramKeepsItsIdUntilLetGo) {
    struct Case {
        const char* label;
        std::vector<std::string> args;
        bool ask, kill;
        int endedBy;
    };
    testutil::TempFolder dir;
    // The deaf one says when it has stopped listening, and then works without end.
    const std::string deaf = "trap '' TERM; : >'" + (dir / "deaf") + "'; while :; do :; done";
    const Case cases[] = {
        {"ends by itself", {"-c", "exit 3"}, false, false, 0},
        {"asked to end", {"-c", "exec sleep 30"}, true, false, SIGTERM},
        {"deaf to a request, killed", {"-c", deaf}, true, true, SIGKILL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::unique_ptr<HeldProgram> program = startHeldProgram("/bin/sh", c.args);
        ASSERT_TRUE(program);
        const int pid = program->processId();
        if (c.kill) {
            EXPECT_TRUE(sxtest::waitFor([&] { return pathExists(dir / "deaf"); }, 20000));
        }
        if (c.ask) {
            EXPECT_FALSE(program->waitForEnd(0));
            EXPECT_TRUE(program->askToEnd());
        }
        if (c.kill) {
            // At work: its processor time grows, and the request to end did not end it.
            EXPECT_TRUE(sxtest::waitFor([&] { return program->processorTime() > 0; }, 20000));
            EXPECT_FALSE(program->waitForEnd(0));
            EXPECT_TRUE(program->kill());
        }
        EXPECT_TRUE(program->waitForEnd(20000));
        EXPECT_EQ(endSignal(pid), c.endedBy) << "ended, the child is still held unreaped";
        EXPECT_GE(program->processorTime(), 0);
        EXPECT_FALSE(program->askToEnd()) << "nothing is sent to a program that has ended";
        EXPECT_FALSE(program->kill());
        program.reset();
        EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1) << "let go, the child is collected";
        EXPECT_EQ(errno, ECHILD);
    }
}

// Let go while it runs, a held program goes on, and is collected by the time it ends.
TEST(Launch, AHeldProgramLetGoWhileRunningIsCollectedWhenItEnds) {
    std::unique_ptr<HeldProgram> program = startHeldProgram("/bin/sh", {"-c", "exec sleep 30"});
    ASSERT_TRUE(program);
    const int pid = program->processId();
    program.reset();
    EXPECT_EQ(endSignal(pid), -1) << "still running";
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    EXPECT_TRUE(sxtest::waitFor([&] {
        siginfo_t info{};
        errno = 0;
        return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 && errno == ECHILD;
    }, 20000)) << "no zombie is left behind";
}

TEST(Launch, AHeldProgramIsNullWhenNothingStarts) {
    EXPECT_EQ(startHeldProgram("/nonexistent/program", {}), nullptr);
    EXPECT_EQ(startHeldProgram("", {}), nullptr);
    trace::Scope scope;
    EXPECT_EQ(startHeldProgram("/bin/sh", {"-c", "exit 0"}), nullptr) << "recorded, nothing started to be held";
    EXPECT_EQ(trace::texts(trace::kStartProgram), std::vector<std::string>{"/bin/sh -c exit 0"});
}

// What a background program printed and how it ended, as its end routine saw them.
struct CaptureEnd {
    std::mutex mutex;
    std::condition_variable changed;
    bool ended = false;
    int status = -2;
    std::string output;
    std::function<void(int, std::string)> routine() {
        return [this](int st, std::string out) {
            std::lock_guard lock(mutex);
            status = st, output = std::move(out), ended = true;
            changed.notify_all();
        };
    }
    void wait() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return ended; });
    }
};

TEST(Launch, BackgroundCaptureEndsByItselfOrWhenStopped) {
    CaptureEnd finished;
    auto program = startCapture({"sh", "-c", "printf 'a\\nb c'; exit 3"}, finished.routine());
    ASSERT_TRUE(program);
    finished.wait();
    EXPECT_EQ(finished.status, 3);
    EXPECT_EQ(finished.output, "a\nb c");

    CaptureEnd stopped;
    auto sleeper = startCapture({"sleep", "30"}, stopped.routine());
    ASSERT_TRUE(sleeper);
    EXPECT_TRUE(sleeper->running());
    sleeper->stop();
    stopped.wait();
    EXPECT_EQ(stopped.status, -1);  // ended by a signal, not by itself
    EXPECT_FALSE(sleeper->running());
    sleeper->stop();  // nothing left to signal

    EXPECT_EQ(startCapture({"/nonexistent/program"}, [](int, std::string) { ADD_FAILURE(); }), nullptr);
}

// A captured child is given UTF-8 arguments (zenity's titles): its character type is UTF-8
// whatever the environment named, its language as it was.
TEST(Launch, ACapturedChildReadsItsArgumentsAsUtf8) {
    const struct {
        std::vector<std::string> given;
        std::vector<std::string> child;
    } cases[] = {
        {{"PATH=/bin"}, {"PATH=/bin", "LC_CTYPE=C.UTF-8"}},
        {{"LANG=C"}, {"LANG=C", "LC_CTYPE=C.UTF-8"}},
        {{"LANG=zh_CN.GBK", "LC_CTYPE=zh_CN.GBK"}, {"LANG=zh_CN.GBK", "LC_CTYPE=C.UTF-8"}},
        {{"LANG=en_US.UTF-8", "LC_ALL=zh_CN.GBK", "LC_MESSAGES=C"}, {"LC_MESSAGES=C", "LANG=zh_CN.GBK", "LC_CTYPE=C.UTF-8"}},
        {{"LANG=zh_CN.utf8"}, {"LANG=zh_CN.utf8"}},
        {{"LANG=C", "LC_CTYPE=en_US.UTF-8"}, {"LANG=C", "LC_CTYPE=en_US.UTF-8"}},
        {{"LANG=C", "LC_ALL=C.UTF-8"}, {"LANG=C", "LC_ALL=C.UTF-8"}},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8ChildEnvironment(c.given), c.child) << c.given.front();

    // As a program started with no locale at all runs it (an empty value names none).
    const testutil::EnvVar lang("LANG", ""), all("LC_ALL", ""), ctype("LC_CTYPE", "");
    CaptureEnd ended;
    auto program = startCapture({"locale", "charmap"}, ended.routine());
    ASSERT_TRUE(program);
    ended.wait();
    EXPECT_EQ(ended.output, "UTF-8\n");
}

// A child of `parent` stopped by a signal; 0 when there is none.
pid_t stoppedChildOf(pid_t parent) {
    const auto child =
        sxtest::findProcess([&](const sxtest::ProcessEntry& p) { return p.parent == parent && p.state == 'T'; });
    return child ? child->pid : 0;
}

void noteEndSignal(int) {}

// A process of the test's own that starts a captured program (a dialog, as the board starts
// zenity's) and waits, until it is killed. It catches the end signals as the board does.
pid_t startCaptureInStarter(const std::string& script, CapturedChildPause pause) {
    const pid_t starter = ::fork();
    if (starter == 0) {
        for (const int number : {SIGTERM, SIGHUP, SIGINT}) std::signal(number, noteEndSignal);
        pauseCapturedChildrenForTesting(pause);
        const auto program = startCapture({"sh", "-c", script}, nullptr);
        if (!program) ::_exit(3);
        for (;;) ::pause();
    }
    return starter;
}

void killAndCollect(pid_t pid) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// Killed outright, the program takes its dialog with it: the dialog's pick would go nowhere.
TEST(Launch, ACapturedProgramEndsWhenItsStarterIsKilled) {
    testutil::TempFolder dir;
    const pid_t starter =
        startCaptureInStarter("echo $$ > '" + dir / "pid.part" + "' && mv '" + dir / "pid.part" + "' '" + dir / "pid" +
                                  "' && exec sleep 30",
                              CapturedChildPause::None);
    ASSERT_GT(starter, 0);
    pid_t dialog = 0;
    const bool shown = sxtest::waitFor([&] { return (std::ifstream(dir / "pid") >> dialog) && dialog > 0; }, 10000);
    killAndCollect(starter);
    ASSERT_TRUE(shown) << "the captured program never ran";
    const bool ended = sxtest::waitFor([&] { return !sxtest::processRuns(dialog); }, 10000);
    if (!ended) ::kill(dialog, SIGKILL);
    EXPECT_TRUE(ended) << "the captured program outlived the process that started it";
}

// The starter killed between the child's fork and its exec, before the child tied itself to
// the starter or after: the child, let go on, finds its starter gone, or takes the SIGTERM
// of the tie by its default action although the starter caught SIGTERM itself, and runs
// nothing.
TEST(Launch, ACapturedProgramWhoseStarterDiedBeforeItsExecRunsNothing) {
    for (const CapturedChildPause pause : {CapturedChildPause::BeforeTie, CapturedChildPause::AfterTie}) {
        SCOPED_TRACE(pause == CapturedChildPause::BeforeTie ? "before the tie" : "after the tie");
        testutil::TempFolder dir;
        const pid_t starter = startCaptureInStarter("echo ran > '" + dir / "ran" + "'; exec sleep 30", pause);
        ASSERT_GT(starter, 0);
        pid_t child = 0;
        const bool stopped = sxtest::waitFor([&] { return (child = stoppedChildOf(starter)) > 0; }, 10000);
        killAndCollect(starter);
        ASSERT_TRUE(stopped) << "the child never stopped";
        // A child the tie's SIGTERM ended while it stood stopped may be gone already.
        ::kill(child, SIGCONT);
        const bool ended = sxtest::waitFor([&] { return !sxtest::processRuns(child); }, 10000);
        if (!ended) ::kill(child, SIGKILL);
        EXPECT_TRUE(ended) << "the child of a starter gone before its exec lives on";
        EXPECT_FALSE(std::filesystem::exists(dir / "ran")) << "the program ran with no one to take its answer";
    }
}

TEST(Launch, CaptureRunsWithAnArgumentVector) {
    int status = -2;
    // The argument reaches the program as one piece; a shell would have run the second command.
    EXPECT_EQ(runAndCapture({"printf", "%s", "a; echo injected"}, &status), "a; echo injected");
    EXPECT_EQ(status, 0);
    runAndCapture({"false"}, &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(runAndCapture({"/nonexistent/program"}, &status), "");
    EXPECT_NE(status, 0);
}

// A program that does not end, or writes without end, is killed at its bound.
TEST(Launch, CaptureWithinBoundsTimeAndOutput) {
    struct Row {
        std::vector<std::string> argv;
        int status;
        std::string output;  // the output's start
        std::size_t atMost;
    };
    const Row rows[] = {
        {{"printf", "%s", "answer"}, 0, "answer", 6},
        {{"sh", "-c", "printf early; exec sleep 30"}, -1, "early", 5},
        {{"sh", "-c", "printf x; exec sleep 30 >/dev/null"}, -1, "x", 1},
        {{"yes"}, -1, "y\ny\n", 4096 + 8192},
        {{"false"}, 1, "", 0},
        {{"/nonexistent/program"}, -1, "", 0},
    };
    for (const Row& row : rows) {
        int status = -2;
        const auto started = std::chrono::steady_clock::now();
        // The bound leaves a loaded machine time to start the shell and its first printf.
        const std::string out = runAndCaptureWithin(row.argv, 2000, 4096, &status);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20)) << row.argv.back();
        EXPECT_EQ(status, row.status) << row.argv.back();
        EXPECT_TRUE(out.starts_with(row.output)) << row.argv.back() << ": " << out.substr(0, 20);
        EXPECT_LE(out.size(), row.atMost) << row.argv.back();
    }
}

}  // namespace
}  // namespace platform
