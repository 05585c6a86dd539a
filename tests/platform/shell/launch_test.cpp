#include "platform/shell/launch.h"

#include "platform/trace.h"

#include <gtest/gtest.h>


#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/kernel/files.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/temp_folder.h"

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
        const std::string out = runAndCaptureWithin(row.argv, 300, 4096, &status);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20)) << row.argv.back();
        EXPECT_EQ(status, row.status) << row.argv.back();
        EXPECT_TRUE(out.starts_with(row.output)) << row.argv.back() << ": " << out.substr(0, 20);
        EXPECT_LE(out.size(), row.atMost) << row.argv.back();
    }
}

}  // namespace
}  // namespace platform
