/*
 * Exercises the file, save, colour and folder dialogs from request to answer. The run functions
 * hand a request and a reply to the current DialogProvider, then let a DialogWaiter block until
 * the reply is answered or the caller gives up. Scripted providers check the result buffers, the
 * trace and the rules for late answers. With no provider set the desktop's zenity is used: its
 * argument vectors and output parsers are tested alone, then the whole path with a shell script in
 * its place.
 */
#include "platform/shell/dialogs.h"

#include "platform/trace.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "platform/kernel/temp_folder.h"
#include "support/WaitFor.h"

namespace platform {
namespace {

// Plain literals here are GBK, while zenity takes and prints UTF-8; the cast keeps the bytes of a
// u8 literal as they are.
std::string utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Answers every dialog at once from fixed values.
class ScriptedDialogs : public DialogProvider {
public:
    // Empty means that the user cancelled.
    std::vector<std::string> files;
    std::optional<std::string> folder;
    std::optional<ColorRef> colour;

    std::vector<std::string> openFiles(const OpenFileRequest&) override { return files; }
    // Builds the answer from the request, so a test can see that folder and name reached the
    // provider.
    std::optional<std::string> saveFile(const SaveFileRequest& r) override { return r.initialFolder + "\\" + r.fileName; }
    std::optional<ColorRef> chooseColour(const ColourRequest&) override { return colour; }
    std::optional<std::string> browseFolder(const FolderRequest&) override { return folder; }
};

class DialogsTest : public ::testing::Test {
protected:
    ScriptedDialogs dialogs;
    void SetUp() override { setDialogProvider(&dialogs); }
    // The provider is a member of the fixture, so it must be withdrawn before the fixture is
    // destroyed or the stored pointer would dangle.
    void TearDown() override { setDialogProvider(nullptr); }
    // The buffer argument is the size in bytes that the answer must fit into, closing zeros
    // included.
    static std::optional<std::string> open(bool multi, std::size_t buffer = 98192) {
        OpenFileRequest r;
        r.multiSelect = multi;
        return runOpenFileDialog(r, buffer, blockingDialogWaiter());
    }
};

TEST_F(DialogsTest, OpenFileBufferHasTheExplorerLayout) {
    struct Case {
        const char* label;
        std::vector<std::string> answer;
        std::optional<std::string> buffer;
    };
    const Case cases[] = {
        {"cancelled", {}, std::nullopt},
        {"one file", {"C:\\snd\\a.mp3"}, "C:\\snd\\a.mp3"},
        {"three files", {"C:\\snd\\a.mp3", "C:\\snd\\b.mp3", "C:\\snd\\c.wav"},
         std::string("C:\\snd\0a.mp3\0b.mp3\0c.wav", 24)},
        {"drive root keeps its separator", {"D:\\a.mp3", "D:\\b.mp3"}, std::string("D:\\\0a.mp3\0b.mp3", 15)},
        {"linux root", {"/a.mp3", "/b.mp3"}, std::string("/\0a.mp3\0b.mp3", 13)},
        {"trail byte 5C folder", {"C:\\昞\\a.mp3", "C:\\昞\\b.mp3"}, std::string("C:\\昞\0a.mp3\0b.mp3", 17)},
        {"two folders cannot be one answer", {"C:\\x\\a.mp3", "C:\\y\\b.mp3"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        dialogs.files = c.answer;
        EXPECT_EQ(open(true), c.buffer);
    }
}

TEST_F(DialogsTest, SingleSelectAndBufferLimit) {
    dialogs.files = {"C:\\a.mp3", "C:\\b.mp3"};
    // Without multi-select the first path is the answer and is returned whole, not split into
    // folder and name.
    EXPECT_EQ(open(false), "C:\\a.mp3");
    EXPECT_EQ(open(false, 10), "C:\\a.mp3");  // 8 bytes and two zero bytes fit
    EXPECT_EQ(open(false, 9), std::nullopt);  // too long for the buffer: a dialog error
}

TEST_F(DialogsTest, RequestsAndAnswersAreTraced) {
    // The requests and answers are collected as long as this scope lives; a scripted provider is
    // still asked while recording.
    trace::Scope scope;
    dialogs.files = {"C:\\a.mp3"};
    dialogs.colour = RGB(1, 2, 3);
    OpenFileRequest r;
    r.title = "添加音效";
    DialogWaiter& wait = blockingDialogWaiter();
    runOpenFileDialog(r, 98192, wait);
    EXPECT_EQ(runColourDialog({Hwnd(), RGB(9, 9, 9)}, wait), RGB(1, 2, 3));
    EXPECT_EQ(runFolderDialog({Hwnd(), "t", ""}, wait), std::nullopt);
    EXPECT_EQ(runSaveFileDialog({Hwnd(), "s", {}, "C:\\d", "x.txt"}, wait), "C:\\d\\x.txt");
    // Colours are traced as decimal numbers with red in the lowest byte: 9 + 9*256 + 9*65536 =
    // 592137, and 1 + 2*256 + 3*65536 = 197121. The folder dialog was cancelled, so its answer is
    // traced as an empty text, which keeps both lists the same length.
    const std::vector<std::string> requests = {"open-file\t添加音效", "colour\t592137", "folder\tt", "save-file\ts"};
    const std::vector<std::string> answers = {"C:\\a.mp3", "197121", "", "C:\\d\\x.txt"};
    EXPECT_EQ(trace::texts(trace::kDialogRequest), requests);
    EXPECT_EQ(trace::texts(trace::kDialogAnswer), answers);
}

// No provider is set here, so a real dialog would be due; under recording it counts as cancelled,
// yet its request is still traced.
TEST(Dialogs, ZenityIsNeverRunWhileRecording) {
    trace::Scope scope;
    OpenFileRequest r;
    r.multiSelect = true;
    EXPECT_EQ(runOpenFileDialog(r, 98192, blockingDialogWaiter()), std::nullopt);
    EXPECT_EQ(runColourDialog({}, blockingDialogWaiter()), std::nullopt);
    EXPECT_EQ(trace::texts(trace::kDialogRequest).size(), 2u);
}

// A waiter that gives up at once, as the modal loop does when the owner goes away.
class GivingUpWaiter : public DialogWaiter {
public:
    bool wait(Hwnd, DialogAnswerState&) override { return false; }
};

// Keeps the reply and answers it later, on another thread.
class LateDialogs : public DialogProvider {
public:
    // A copy shares its state with the caller's reply, so answering it later reaches the same
    // dialog call.
    std::optional<PathsReply> reply;
    // Counts the runs of the close routines; the last test step adds 10 so that its own routine
    // can be told from the provider's.
    std::atomic<int> closed{0};
    // Returns without an answer, as a real dialog does that is still on screen, and leaves a
    // routine for closing it.
    void showOpenFiles(const OpenFileRequest&, const PathsReply& r) override {
        reply = r;
        r.onAbandon([this] { ++closed; });
    }
};

TEST(Dialogs, AnswersArriveOnceFromAnyThreadAndAbandoningClosesTheDialog) {
    LateDialogs late;
    setDialogProvider(&late);
    OpenFileRequest r;
    // The blocking waiter sleeps until another thread answers; a second answer is ignored.
    std::thread answering;
    PathsReply reply;
    int wakes = 0;
    // Set before the thread starts, so the first answer cannot slip past it. The plain counter is
    // read after the join, which makes the other thread's write visible.
    reply.state().setWake([&] { ++wakes; });
    // Takes the reply by value; both copies refer to one state, so the wait below sees the answer.
    answering = std::thread([reply] {
        reply.answer({"C:\\late.mp3"});
        reply.answer({"C:\\second.mp3"});
    });
    EXPECT_TRUE(blockingDialogWaiter().wait(Hwnd(), reply.state()));
    answering.join();
    EXPECT_EQ(reply.take(), std::vector<std::string>{"C:\\late.mp3"});
    // The second answer neither replaced the first nor woke the caller again.
    EXPECT_EQ(wakes, 1);

    // A caller that gives up closes the provider's dialog; the late answer reaches no one.
    GivingUpWaiter givingUp;
    // wait returns false at once, so the run function abandons the reply and reports a cancelled
    // dialog.
    EXPECT_EQ(runOpenFileDialog(r, 98192, givingUp), std::nullopt);
    EXPECT_EQ(late.closed, 1);
    ASSERT_TRUE(late.reply);
    late.reply->answer({"C:\\too-late.mp3"});
    // An answer after the abandonment is dropped, not stored for a later take.
    EXPECT_FALSE(late.reply->state().answered());
    // A close routine given after the abandonment runs at once.
    late.reply->onAbandon([&] { late.closed += 10; });
    // 1 from the provider's routine plus 10 from the one just given; the first did not run a
    // second time.
    EXPECT_EQ(late.closed, 11);
    // late is a local object, so the provider pointer has to be cleared before it goes out of
    // scope.
    setDialogProvider(nullptr);
}

TEST(Dialogs, ZenityArgumentVectors) {
    struct Case {
        const char* label;
        std::vector<std::string> argv;
        std::vector<std::string> expected;
    };
    const std::vector<FileFilter> filters = {{"音效文件", "*.mp3;*.wav"}, {"全部", "*.*"}};
    // Each expected text is one whole argument, so blanks and line ends need no quoting. GBK
    // becomes UTF-8 and backslashes become slashes. A folder gets a closing slash unless it has
    // one, so that the path names the folder itself and not an entry to select in its parent. The
    // patterns of a filter are parted by blanks instead of semicolons. A window number is passed
    // in decimal: 0x2a00007 is 44040199; zero leaves --attach out.
    const Case cases[] = {
        {"open, several files, filters and a GBK title",
         zenityOpenFileArguments({Hwnd(), "添加音效", filters, "C:\\音效", true}),
         {"zenity", "--file-selection", "--modal", utf8(u8"--title=添加音效"), "--multiple", "--separator=\n",
          utf8(u8"--filename=C:/音效/"), utf8(u8"--file-filter=音效文件 | *.mp3 *.wav"), utf8(u8"--file-filter=全部 | *.*")}},
        {"open one file, no title, folder already ending in a separator",
         zenityOpenFileArguments({Hwnd(), "", {}, "/tmp/", false}),
         {"zenity", "--file-selection", "--modal", utf8(u8"--title=打开"), "--filename=/tmp/"}},
        {"open with nothing given", zenityOpenFileArguments({}),
         {"zenity", "--file-selection", "--modal", utf8(u8"--title=打开")}},
        {"save with a folder and a name", zenitySaveFileArguments({Hwnd(), "导出", {{"列表", "*.txt"}}, "/home/a", "列表.txt"}),
         {"zenity", "--file-selection", "--modal", utf8(u8"--title=导出"), "--save", "--confirm-overwrite",
          utf8(u8"--filename=/home/a/列表.txt"), utf8(u8"--file-filter=列表 | *.txt")}},
        {"save with a name only", zenitySaveFileArguments({Hwnd(), "s", {}, "", "x.txt"}),
         {"zenity", "--file-selection", "--modal", "--title=s", "--save", "--confirm-overwrite", "--filename=x.txt"}},
        {"save with no title", zenitySaveFileArguments({Hwnd(), "", {}, "/home/a", "列表"}),
         {"zenity", "--file-selection", "--modal", utf8(u8"--title=另存为"), "--save", "--confirm-overwrite",
          utf8(u8"--filename=/home/a/列表")}},
        {"colour", zenityColourArguments({Hwnd(), RGB(255, 88, 0)}),
         {"zenity", "--color-selection", "--modal", utf8(u8"--title=颜色"), "--color=rgb(255,88,0)"}},
        {"folder", zenityFolderArguments({Hwnd(), "下载目录", "D:\\down"}),
         {"zenity", "--file-selection", "--modal", utf8(u8"--title=下载目录"), "--directory", "--filename=D:/down/"}},
        {"folder with no title", zenityFolderArguments({Hwnd(), "", ""}),
         {"zenity", "--file-selection", "--modal", utf8(u8"--title=浏览文件夹"), "--directory"}},
        {"open attached to its owner's window", zenityOpenFileArguments({Hwnd(), "t", {}, "", false, 0x2a00007}),
         {"zenity", "--file-selection", "--modal", "--title=t", "--attach=44040199"}},
        {"save attached", zenitySaveFileArguments({Hwnd(), "t", {}, "", "", 7}),
         {"zenity", "--file-selection", "--modal", "--title=t", "--attach=7", "--save", "--confirm-overwrite"}},
        {"colour attached", zenityColourArguments({Hwnd(), RGB(0, 0, 0), {}, 7}),
         {"zenity", "--color-selection", "--modal", utf8(u8"--title=颜色"), "--attach=7", "--color=rgb(0,0,0)"}},
        {"folder attached", zenityFolderArguments({Hwnd(), "t", "", 7}),
         {"zenity", "--file-selection", "--modal", "--title=t", "--attach=7", "--directory"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.argv, c.expected);
    }
}

TEST(Dialogs, ZenityPathAnswers) {
    struct Case {
        const char* label;
        std::string utf8;
        std::vector<std::string> paths;
    };
    // Paths arrive one to a line in UTF-8 and are expected in GBK. The last row holds an emoji
    // that GBK cannot express: the readable first path is dropped too, so a caller does not get
    // part of a selection as if it were all of it.
    const Case cases[] = {
        {"one file", "/snd/a.mp3\n", {"/snd/a.mp3"}},
        {"several files", utf8(u8"/snd/a.mp3\n/snd/b c.mp3\n/snd/音效.wav\n"), {"/snd/a.mp3", "/snd/b c.mp3", "/snd/音效.wav"}},
        {"no final line end", "/a.mp3", {"/a.mp3"}},
        {"empty lines are skipped", "\n/a.mp3\n\n", {"/a.mp3"}},
        {"cancel prints nothing", "", {}},
        {"a name with no GBK form cancels the whole answer", "/a.mp3\n/\xF0\x9F\x8E\xB5.mp3\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(parseZenityPaths(c.utf8), c.paths);
    }
}

TEST(Dialogs, FilterTextAndColourAnswers) {
    const std::vector<FileFilter> filters = {{"音效文件", "*.mp3;*.wav"}, {"全部", "*.*"}};
    // Descriptions and patterns alternate between the bars. A bar at the end adds no empty filter,
    // and a description without a pattern gives none.
    EXPECT_EQ(parseFilterText("音效文件|*.mp3;*.wav|全部|*.*"), filters);
    EXPECT_EQ(parseFilterText("音效文件|*.mp3;*.wav|全部|*.*|"), filters);
    EXPECT_EQ(parseFilterText("only a description"), std::vector<FileFilter>{});
    EXPECT_EQ(parseFilterText(""), std::vector<FileFilter>{});
    struct Case {
        const char* text;
        std::optional<ColorRef> colour;
    };
    // Alpha is ignored. Twelve hex digits are four to a channel, so ffff 0000 0000 is 255, 0, 0. A
    // channel outside 0 to 255 makes the whole answer invalid instead of being clamped, and the
    // three-digit short form is not taken.
    const Case colours[] = {
        {"rgb(255,88,69)\n", RGB(255, 88, 69)},
        {"rgb(1, 2, 3)", RGB(1, 2, 3)},
        {"rgba(1,2,3,0.5)", RGB(1, 2, 3)},
        {"#f25845", RGB(0xF2, 0x58, 0x45)},
        {"#ffff00000000", RGB(255, 0, 0)},
        {"rgb(300,0,0)", std::nullopt},
        {"rgb(-1,0,0)", std::nullopt},
        {"rgb(1,2)", std::nullopt},
        {"#fff", std::nullopt},
        {"#gg0000", std::nullopt},
        {"", std::nullopt},
        {"garbage", std::nullopt},
    };
    for (const Case& c : colours) EXPECT_EQ(parseZenityColour(c.text), c.colour) << c.text;
}

// The desktop's provider end to end, with a stand-in zenity first on PATH that keeps the
// arguments it was given (NUL-separated: one of them holds a line end).
class StandInZenity : public ::testing::Test {
protected:
    testutil::TempFolder dir;
    // The search path before the test, put back by TearDown; a test may change PATH further, as
    // the one without zenity does.
    std::string savedPath;
    void SetUp() override {
        savedPath = ::getenv("PATH");
        ::setenv("PATH", (dir.path() + ":" + savedPath).c_str(), 1);
    }
    void TearDown() override { ::setenv("PATH", savedPath.c_str(), 1); }
    // The script's body, run after it saved its arguments.
    void install(const std::string& body) {
        const std::string file = dir / "zenity";
        // The script writes its arguments, each closed by a zero byte, then its process number,
        // and only then runs the body. The stream is a temporary, so the file is written and
        // closed before it is made executable and started.
        std::ofstream(file) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" << dir / "args"
                            << "'\necho $$ > '" << dir / "pid" << "'\n"
                            << body << "\n";
        ::chmod(file.c_str(), 0755);
    }
    std::vector<std::string> arguments() const {
        std::ifstream in(dir / "args");
        // The script's "$@" leaves out the program name; it is added here so that the result
        // compares directly with the argument vectors.
        std::vector<std::string> out{"zenity"};
        std::string arg;
        while (std::getline(in, arg, '\0')) out.push_back(arg);
        return out;
    }
};

TEST_F(StandInZenity, AnswersAndCancelsComeBackFromTheChild) {
    install(utf8(u8"printf '/snd/a.mp3\\n/snd/音效.mp3\\n'"));
    OpenFileRequest request{Hwnd(), "添加音效", {{"音效", "*.mp3"}}, "/snd", true};
    // The child's UTF-8 lines come back as a GBK buffer: /snd (4) + 1 + a.mp3 (5) + 1 + 音效.mp3 (8)
    // = 19 bytes.
    EXPECT_EQ(runOpenFileDialog(request, 98192, blockingDialogWaiter()), std::string("/snd\0a.mp3\0音效.mp3", 19));
    EXPECT_EQ(arguments(), zenityOpenFileArguments(request));

    // Overwrites the earlier script; the next dialog starts a new process and so runs the new
    // body.
    install("echo 'rgb(1,2,3)'");
    EXPECT_EQ(runColourDialog({Hwnd(), RGB(4, 5, 6)}, blockingDialogWaiter()), RGB(1, 2, 3));
    install("echo 'rgb(1,2,3)'; exit 1");  // the cancel button
    // The child printed a valid colour, but its exit status decides: anything printed before a
    // failure is not an answer.
    EXPECT_EQ(runColourDialog({Hwnd(), RGB(4, 5, 6)}, blockingDialogWaiter()), std::nullopt);
    ::setenv("PATH", "/nonexistent", 1);  // no zenity at all: cancelled, never waited for
    EXPECT_EQ(runFolderDialog({Hwnd(), "t", ""}, blockingDialogWaiter()), std::nullopt);
}

// zenity's own warnings (dconf's, GTK's, ten lines a dialog) go nowhere: the program's
// standard error holds its own messages alone. The answer and the status still come.
TEST_F(StandInZenity, TheDialogsStandardErrorStaysOutOfTheProgramsOwn) {
    install("echo '(zenity:1): dconf-WARNING **: failed to commit changes to dconf' >&2; echo /snd/a.mp3");
    const std::string errors = dir / "errors";
    std::fflush(stderr);
    // The swap is made on descriptor 2 itself, because a child inherits descriptors and would not
    // notice a redirected C++ stream. The copy brings the real one back. Both descriptors are
    // checked before the swap, and nothing between the two dup2 calls returns early, so the test's
    // own messages are not lost.
    const int saved = ::dup(2);
    const int file = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(saved, 0);
    ASSERT_GE(file, 0);
    ::dup2(file, 2);
    ::close(file);
    const auto answer = runOpenFileDialog({Hwnd(), "t", {}, "", false}, 4096, blockingDialogWaiter());
    ::dup2(saved, 2);
    ::close(saved);
    // Discarding the warnings must not touch standard output, which carries the answer.
    EXPECT_EQ(answer, std::string("/snd/a.mp3"));
    std::ifstream in(errors);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "")
        << "the dialog wrote to the program's standard error";
}

// A caller that gives up (owner gone, program quitting) ends the dialog's process.
TEST_F(StandInZenity, AnAbandonedDialogIsEnded) {
    // exec lets sleep take over the script's process number, so the number in the pid file is that
    // of the process that has to end. A sleep started as the shell's child would have a number of
    // its own.
    install("exec sleep 30");
    class GiveUpOnceShown : public DialogWaiter {
    public:
        explicit GiveUpOnceShown(std::string pidFile) : pidFile_(std::move(pidFile)) {}
        // The file exists for a moment before the number is in it, so the loop waits for a
        // positive number and not just for the file. Giving up sooner could end the child before
        // it had recorded itself.
        bool wait(Hwnd, DialogAnswerState&) override {
            while (!std::ifstream(pidFile_).good() || readPid() <= 0) std::this_thread::yield();
            pid = readPid();
            return false;
        }
        int pid = 0;

    private:
        // Stays 0 when the file is absent or still empty, which the loop above takes as not ready.
        int readPid() const {
            int value = 0;
            std::ifstream(pidFile_) >> value;
            return value;
        }
        std::string pidFile_;
    } waiter(dir / "pid");
    EXPECT_EQ(runFolderDialog({Hwnd(), "t", ""}, waiter), std::nullopt);
    // Must hold before the kill calls below, since 0 and negative numbers address process groups
    // there.
    ASSERT_GT(waiter.pid, 0);
    // The stopped child is reaped by its reader; until then it may linger as a zombie.
    for (int i = 0; i < 10000 && ::kill(waiter.pid, 0) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Signal 0 sends nothing and just asks whether the process exists. A zombie still exists, so
    // the loop above allows 10000 pauses of a millisecond for the reaping.
    EXPECT_NE(::kill(waiter.pid, 0), 0);
}

// The program's end closes the dialogs it started: the child is asked to end while its
// caller still waits, and what it answers then reaches no one.
TEST_F(StandInZenity, ClosingTheOpenDialogsEndsTheirChildren) {
    // The trap is set after the fork, and the child is asked to end only once it is ready: a
    // child forked while the trap stood would keep the trap's handler until its exec, lose
    // the signal there and live on as `sleep 30`.
    install("sleep 30 >/dev/null & child=$!; trap 'kill $child; echo /snd/late.mp3; exit 0' TERM; echo $$ > '" +
            dir / "ready" + "'; wait");
    class CloseOnceShown : public DialogWaiter {
    public:
        explicit CloseOnceShown(std::string pidFile) : pidFile_(std::move(pidFile)) {}
        // Everything happens inside the wait, while the caller has not yet given up. The number is
        // read from the ready file, which the script writes after setting its trap; the pid file
        // comes too early for that.
        bool wait(Hwnd, DialogAnswerState& answer) override {
            int pid = 0;
            while ((std::ifstream(pidFile_) >> pid, pid) <= 0) std::this_thread::yield();
            closeOpenDialogs();
            // The child's end is seen once its reader has reaped it.
            ended = sxtest::waitFor([&] { return ::kill(pid, 0) != 0; }, 10000);
            // Read before returning false: giving up abandons the reply, after which answered()
            // would be false in any case and would prove nothing about the close.
            answeredAfterClose = answer.answered();
            return false;
        }
        // Both results start at the value that fails the test, so a waiter that was never called
        // cannot pass.
        bool ended = false;
        bool answeredAfterClose = true;

    private:
        std::string pidFile_;
    } waiter(dir / "ready");
    // The script prints a path and exits with 0 when asked to end, so without the close this would
    // look like a normal answer.
    EXPECT_EQ(runOpenFileDialog({Hwnd(), "t", {}, "", false}, 4096, waiter), std::nullopt);
    EXPECT_TRUE(waiter.ended) << "the dialog's child outlived the close";
    EXPECT_FALSE(waiter.answeredAfterClose) << "the closed dialog's answer reached its caller";
}

}  // namespace
}  // namespace platform
