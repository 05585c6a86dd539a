// An ending signal that comes with input ends the built program within a second, its files
// written as its close writes them, on a private X server with openbox, xfwm4 and marco:
// sent after clicks on the board while a message box is open (the window manager gives the
// board the keyboard at those clicks, an element of it takes the focus beside the search
// box, and the board's own messages must still reach it), and after the pointer left the
// board once a window over it closed (input that brings no message holds the signal, and
// the loop has nothing else to do). The test makes the signal come with the input every
// time: it stops the program's main thread (ptrace) while that thread sleeps in its loop's
// wait, gives the desktop's input meanwhile, and sends the signal as the wait wakes for that
// input, so that the loop takes the signal's wake-up with the input. Screenshots go to
// artifacts/ (program_end_signal_<manager>_*.png).
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/user.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "app/core/SoundBoardFile.h"
#include "program_desktop.h"
// After the test framework: X11 macros would clash with its names.
#include "program_children.h"

namespace sonivex {
namespace {

using namespace launchtest;

// The first tile of the board inside the main window, on its local page.
constexpr int kTileX = 140, kTileY = 88;
constexpr int kLocalPage = 2;
// The message box's title as the window system has it (UTF-8).
const std::string kBoxTitle = reinterpret_cast<const char*>(u8"提示");
// How long the program may take to end after the signal.
constexpr int kEndLimitMs = 1000;
// The board's own menu ("添加音效" first) and the height of its items.
constexpr int kSoundListMenuItems = 5, kMenuItemHeight = 30;

std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The identity of a file's contents as last replaced (the program writes a new file and
// renames it over the old one): its inode.
ino_t fileNode(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// The program's main thread held by ptrace in its loop's wait with no time-out (the loop has
// nothing to do); then let go so that an ending signal reaches it just as that wait wakes
// for the input given meanwhile: the handler runs after the wait returned, before the loop
// reads its wake-up counter, so that the loop takes the signal's wake-up and the input at
// once. The program's other threads run on.
class IdleMainThread {
public:
    explicit IdleMainThread(pid_t pid) : tid_(pid) {
        if (::ptrace(PTRACE_SEIZE, tid_, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD)) != 0) return;
        seized_ = true;
        // The loop sleeps without a time-out once what it had to do is done (a fade, the
        // memory given back after painting): the thread is looked at until it does, for 30 s
        // of real time (each look takes a while of its own).
        stopped_ = sxtest::waitWithin([&] { return stopInTheIdleWait(); }, std::chrono::seconds(30));
    }
    ~IdleMainThread() { letGo(0); }
    IdleMainThread(const IdleMainThread&) = delete;
    IdleMainThread& operator=(const IdleMainThread&) = delete;

    bool stopped() const { return stopped_; }
    // Where the thread was found the last time it was looked at and let go on, for a report.
    const std::string& lastSeen() const { return lastSeen_; }

    // Lets the wait wake (for input the desktop has sent meanwhile), then sends `signal` to
    // the thread and lets it go with it. False when the wait did not wake within 10 s.
    bool signalAsTheWaitWakes(int signal) {
        if (!stopped_) return false;
        int status = 0;
        // The wait starts again where it stopped, and returns: its entry, then its exit.
        for (;;) {
            if (::ptrace(PTRACE_SYSCALL, tid_, nullptr, nullptr) != 0 || !stopOf(status, 10000)) return false;
            if (!WIFSTOPPED(status) || WSTOPSIG(status) != (SIGTRAP | 0x80)) return false;
            user_regs_struct regs{};
            if (::ptrace(PTRACE_GETREGS, tid_, nullptr, &regs) != 0) return false;
            const bool entry = static_cast<long long>(regs.rax) == -ENOSYS;
            if (!entry && static_cast<long long>(regs.rax) > 0) break;
            if (!entry) return false;
        }
        // The signal comes now, for this thread: it is taken on the way back from the wait.
        if (::syscall(SYS_tgkill, tid_, tid_, signal) != 0) return false;
        if (::ptrace(PTRACE_CONT, tid_, nullptr, nullptr) != 0 || !stopOf(status, 10000)) return false;
        if (!WIFSTOPPED(status) || WSTOPSIG(status) != signal) return false;
        letGo(signal);
        return true;
    }

private:
    // The thread's next stop within limitMs.
    bool stopOf(int& status, int limitMs) {
        return sxtest::waitFor([&] { return ::waitpid(tid_, &status, __WALL | WNOHANG) == tid_; }, limitMs);
    }
    void letGo(int signal) {
        if (seized_) ::ptrace(PTRACE_DETACH, tid_, nullptr, reinterpret_cast<void*>(static_cast<long>(signal)));
        seized_ = false;
    }
    // Stops the thread where it is; keeps it stopped when that is the loop's untimed wait,
    // else lets it go on.
    bool stopInTheIdleWait() {
        int status = 0;
        if (::ptrace(PTRACE_INTERRUPT, tid_, nullptr, nullptr) != 0 || ::waitpid(tid_, &status, __WALL) != tid_)
            return false;
        // A signal that came for the thread meanwhile stops it as well: it is passed on.
        const bool interrupted = status >> 16 == PTRACE_EVENT_STOP;
        user_regs_struct regs{};
        if (interrupted && ::ptrace(PTRACE_GETREGS, tid_, nullptr, &regs) == 0) {
            const bool untimedPoll = regs.orig_rax == SYS_poll && static_cast<int>(regs.rdx) == -1;
            const bool untimedPpoll = regs.orig_rax == SYS_ppoll && regs.rdx == 0;
            if ((untimedPoll || untimedPpoll) && regs.rsi >= 1) {
                errno = 0;
                const long first = ::ptrace(PTRACE_PEEKDATA, tid_, reinterpret_cast<void*>(regs.rdi), nullptr);
                // The loop's wait watches its wake-up counter first; a round trip to the X
                // server waits on the connection alone.
                const int fd = static_cast<int>(first & 0xFFFFFFFF);  // pollfd's fd
                std::error_code unreadable;
                const fs::path what =
                    fs::read_symlink("/proc/" + std::to_string(tid_) + "/fd/" + std::to_string(fd), unreadable);
                if (errno == 0 && what == "anon_inode:[eventfd]") return true;
            }
        }
        lastSeen_ = interrupted ? "in system call " + std::to_string(static_cast<long long>(regs.orig_rax)) +
                                      " (arguments " + std::to_string(regs.rdi) + ", " + std::to_string(regs.rsi) +
                                      ", " + std::to_string(static_cast<long long>(regs.rdx)) + ")"
                                : "stopped by signal " + std::to_string(WSTOPSIG(status));
        const long passed = interrupted ? 0 : WSTOPSIG(status);
        ::ptrace(PTRACE_CONT, tid_, nullptr, reinterpret_cast<void*>(passed));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return false;
    }

    pid_t tid_;
    std::string lastSeen_ = "never looked at";
    bool seized_ = false;
    bool stopped_ = false;
};

class ProgramEndSignalTest : public UnderWindowManager<ProgramDesktop> {
protected:
    fs::path settingsPath() const { return dataFolder() / "qvdat.dll"; }
    fs::path boardPath() const { return dataFolder() / "datlieb1.dll"; }
    void shot(const std::string& step) {
        sxtest::saveScreenshot(dpy_, std::string("program_end_signal_") + windowManager_.name + "_" + step);
    }

    // The data of a program that ran before: its board shows one category whose one tile's
    // sound file was deleted since.
    void boardWithADeletedSound(const std::string& defaultTitle = "默认音效(0)") {
        fs::create_directories(dataFolder());
        std::ofstream(settingsPath()) << "[shifou]\r\nshouci=2016\r\n[yinxia0]\r\nfenlei=2\r\n";
        const SoundRecord tile{"gone", (dataFolder() / "gone.mp3").string()};
        ASSERT_TRUE(writeSoundBoardFile(boardPath().string(), {{defaultTitle, {}}, {"铃声(1)", {tile}}}));
    }

    // With the main thread stopped in its idle wait, `input` gives the desktop's input;
    // SIGTERM comes as the wait wakes for it. The program ends within kEndLimitMs with code
    // 0, its exit's settings written and its board, which nothing changed, left alone.
    void signalWhileStoppedEndsIt(const std::function<void()>& input) {
        const ino_t boardBefore = fileNode(boardPath());
        IdleMainThread idle(pid_);
        ASSERT_TRUE(idle.stopped()) << "the program's main thread never slept in its wait without a time-out; last "
                                    << idle.lastSeen() << "; " << desktopState();
        input();
        XSync(dpy_, False);
        const auto signalled = std::chrono::steady_clock::now();
        ASSERT_TRUE(idle.signalAsTheWaitWakes(SIGTERM)) << "the main thread's wait did not wake for the input";
        const int status = waitForExit(kEndLimitMs);
        const auto tookMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - signalled).count();
        shot("after_signal");
        ASSERT_NE(status, -1) << "the program still runs " << tookMs << " ms after the signal";
        ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal, not by the program";
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_NE(fileText(settingsPath()).find("[dangqian]\r\nzijia=2"), std::string::npos)
            << "the exit's settings were not written: " << fileText(settingsPath());
        // Nothing changed on the board: its file stays the one it read.
        EXPECT_EQ(fileNode(boardPath()), boardBefore) << "the exit wrote a board nothing changed on";
    }

    ::Window main_ = 0;
    Box at_;
};

// A click on a tile whose sound was deleted brings a message box; clicks on the board's
// navigation strip while it shows reach a disabled window, which the window manager
// activates all the same.
TEST_P(ProgramEndSignalTest, ASignalAfterClicksOnTheBoardUnderAMessageBoxEndsTheProgram) {
    ASSERT_NO_FATAL_FAILURE(boardWithADeletedSound());
    ASSERT_NO_FATAL_FAILURE(startOnPage(kLocalPage, main_, at_));
    const int navX = at_.left + kNavCentreX, navY = at_.top + kFirstNavCentreY;
    ASSERT_TRUE(clickOn(main_, at_.left + kTileX, at_.top + kTileY)) << desktopState();
    ::Window box = 0;
    ASSERT_TRUE(sxtest::waitFor([&] { return viewable(box = x11test::windowTitled(dpy_, kBoxTitle)); }, 10000))
        << "no message box for the deleted sound; " << desktopState();
    // The pointer rests on the strip before the thread stops: what it brings is handled then.
    pointerTo(navX, navY);
    shot("box");
    signalWhileStoppedEndsIt([&] {
        for (int click = 0; click < 4; ++click) {
            button(true);
            button(false);
        }
    });
}

// A window of another program over the board closes, the pointer over it; the pointer then
// leaves the board: the board hears that it left, which it never tracked, and nothing else.
TEST_P(ProgramEndSignalTest, ASignalAfterThePointerLeftTheIdleBoardEndsTheProgram) {
    ASSERT_NO_FATAL_FAILURE(boardWithADeletedSound());
    ASSERT_NO_FATAL_FAILURE(startOnPage(kLocalPage, main_, at_));
    // The pointer off the board, then onto a window over it that takes no focus.
    pointerTo(at_.right + 40, at_.bottom + 40);
    XSetWindowAttributes attrs{};
    attrs.override_redirect = True;
    attrs.background_pixel = BlackPixel(dpy_, DefaultScreen(dpy_));
    const ::Window over = XCreateWindow(dpy_, DefaultRootWindow(dpy_), at_.left + 100, at_.top + 100, 200, 150, 0,
                                        CopyFromParent, InputOutput, CopyFromParent,
                                        CWOverrideRedirect | CWBackPixel, &attrs);
    XMapRaised(dpy_, over);
    XSync(dpy_, False);
    const int overX = at_.left + 200, overY = at_.top + 175;
    ASSERT_TRUE(sxtest::waitFor([&] { return viewable(over) && topLevelAt(overX, overY) == over; }))
        << "the window is not over the board; " << desktopState();
    pointerTo(overX, overY);
    XSync(dpy_, False);
    shot("window_over");
    signalWhileStoppedEndsIt([&] {
        XDestroyWindow(dpy_, over);
        XSync(dpy_, False);
        pointerTo(at_.right + 40, at_.bottom + 40);
    });
}

// Openbox, and the two managers under which the late ends were met.
INSTANTIATE_TEST_SUITE_P(WindowManagers, ProgramEndSignalTest,
                         ::testing::Values(sxtest::desktops::openbox(), sxtest::desktops::xfwm4(),
                                           sxtest::desktops::marco()),
                         [](const auto& info) { return std::string(info.param.name); });

// The ending signals, each of which a test sends in turn to a program started for it.
constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};

// An ending signal never waits on a box and leaves nothing behind, where a user met it
// waiting or killed: the built program ends within kEndLimitMs with exit code 0 and no
// process of its own left, with its list files read-only and nothing changed, with the
// start-up's box of the hotkeys it could not have up, and with the file dialog of
// "添加音效" open, which goes with it.
class ProgramEndSignalWithoutWaitTest : public ProgramEndSignalTest {
protected:
    void SetUp() override {
        ProgramEndSignalTest::SetUp();
        programErrors_ = root_ / "errors.txt";
    }
    void TearDown() override {
        if (holder_) XCloseDisplay(holder_);
        ProgramEndSignalTest::TearDown();
    }
    // A start of its own for each signal, on the data `prepare` writes.
    void eachSignal(const std::function<void()>& prepare, const std::function<void(int)>& run) {
        for (const int signal : kEndSignals) {
            SCOPED_TRACE(::strsignal(signal));
            std::error_code ignored;
            fs::permissions(dataFolder(), fs::perms::owner_all, fs::perm_options::add, ignored);
            fs::remove_all(dataFolder(), ignored);
            ASSERT_NO_FATAL_FAILURE(prepare());
            ASSERT_NO_FATAL_FAILURE(run(signal));
        }
    }

    // The signal sent to the program alone, as a session's end or a service stop sends it.
    void signalEndsTheProgram(int signal) {
        const pid_t group = pid_;
        ASSERT_EQ(::kill(pid_, signal), 0);
        const int status = waitForExit(kEndLimitMs);
        shot("after_signal");
        const bool left = !sxtest::waitFor([&] { return !groupRuns(group); }, 5000);
        if (left) ::kill(-group, SIGKILL);
        ASSERT_NE(status, -1) << "the program still runs " << kEndLimitMs << " ms after the signal; " << desktopState();
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << ", not by the program";
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_FALSE(left) << "a process the program started outlived it";
    }

    // The data of a program that ran before, hotkeys on: one sound of the board has the
    // hotkey Ctrl + F9, which another client holds.
    void boardWithATakenHotkey() {
        fs::create_directories(dataFolder());
        std::ofstream(settingsPath()) << "[shifou]\r\nshouci=2016\r\n[yinxia0]\r\nfenlei=2\r\n[rejian]\r\nqiyong=shi\r\n";
        const SoundRecord tile{"taken【快捷键Ctrl + F9】", (dataFolder() / "taken.mp3").string()};
        ASSERT_TRUE(writeSoundBoardFile(boardPath().string(), {{"默认音效(0)", {}}, {"铃声(1)", {tile}}}));
        if (!holder_) holder_ = x11test::grabCtrlKeyElsewhere(dpy_, XK_F9);
        ASSERT_TRUE(holder_);
    }
    // The file dialog of "添加音效", opened from the board's own menu under a right click
    // beside its one tile; the dialog's client window, 0 when it did not show.
    ::Window openAddSoundsDialog() {
        const std::vector<::Window> before = x11test::shownTopLevels(dpy_);
        if (!clickOn(main_, at_.left + 400, at_.top + 380, 3)) return 0;
        const ::Window menu = newWindow(before);
        if (!menu) return 0;
        const Box menuAt = onScreen(menu);
        const int firstItemY = menuAt.top + (menuAt.height() - kSoundListMenuItems * kMenuItemHeight) / 2 +
                               kMenuItemHeight / 2;
        pointerTo((menuAt.left + menuAt.right) / 2 - 10, firstItemY - 5);
        if (!clickOn(menu, (menuAt.left + menuAt.right) / 2, firstItemY)) return 0;
        return zenityDialog();
    }
    // The client window of the zenity dialog that shows, 0 when none came within 20 s.
    ::Window zenityDialog() {
        ::Window found = 0;
        sxtest::waitFor([&] {
            for (::Window frame : x11test::shownTopLevels(dpy_))
                if ((found = zenityWindowIn(dpy_, frame)) != 0) return true;
            return false;
        }, 20000);
        return found;
    }

    Display* holder_ = nullptr;
};

TEST_P(ProgramEndSignalWithoutWaitTest, ReadOnlyListFilesWithNothingChanged) {
    const auto readOnlyLists = [&] {
        // The board as the program writes it: its exit has nothing to change.
        ASSERT_NO_FATAL_FAILURE(boardWithADeletedSound("默认音效(空)"));
        std::ofstream(dataFolder() / "datlieb2.dll");  // no last result list
        for (const fs::path& list : {boardPath(), dataFolder() / "datlieb2.dll"})
            fs::permissions(list, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    };
    eachSignal(readOnlyLists, [&](int signal) {
        const std::string board = fileText(boardPath());
        ASSERT_NO_FATAL_FAILURE(startOnPage(1, main_, at_));
        ASSERT_NO_FATAL_FAILURE(signalEndsTheProgram(signal));
        EXPECT_EQ(fileText(boardPath()), board);
        EXPECT_EQ(fileText(programErrors_).find("datlieb"), std::string::npos)
            << "a list file that holds the board was told as not saved: " << fileText(programErrors_);
        EXPECT_NE(fileText(settingsPath()).find("[dangqian]"), std::string::npos) << "the exit's settings were not written";
    });
}

TEST_P(ProgramEndSignalWithoutWaitTest, TheStartUpsBoxOfTakenHotkeysUp) {
    eachSignal([&] { boardWithATakenHotkey(); }, [&](int signal) {
        startProgram();
        ::Window box = 0;
        ASSERT_TRUE(sxtest::waitFor([&] { return viewable(box = x11test::windowTitled(dpy_, kBoxTitle)); }, 30000))
            << "no box of the taken hotkey; " << desktopState();
        shot("startup_box");
        ASSERT_NO_FATAL_FAILURE(signalEndsTheProgram(signal));
        EXPECT_NE(fileText(settingsPath()).find("[dangqian]"), std::string::npos) << "it did not end as the close does";
    });
}

TEST_P(ProgramEndSignalWithoutWaitTest, TheFileDialogOfAddingSoundsOpen) {
    eachSignal([&] { boardWithADeletedSound(); }, [&](int signal) {
        ASSERT_NO_FATAL_FAILURE(startOnPage(kLocalPage, main_, at_));
        const ::Window dialog = openAddSoundsDialog();
        ASSERT_TRUE(dialog) << "the file dialog did not show; " << desktopState();
        shot("file_dialog");
        ASSERT_NO_FATAL_FAILURE(signalEndsTheProgram(signal));
    });
}

// A board started with SIGHUP ignored (`nohup sonivex &`), or SIGINT (a shell's background
// job), keeps it ignored: the signal leaves it running and answering a later start. SIGTERM
// still ends it as its close does, its files written.
TEST_P(ProgramEndSignalWithoutWaitTest, ASignalIgnoredAtTheStartLeavesTheBoardRunning) {
    for (const int ignored : {SIGHUP, SIGINT}) {
        SCOPED_TRACE(::strsignal(ignored));
        std::error_code gone;
        fs::remove_all(dataFolder(), gone);
        ASSERT_NO_FATAL_FAILURE(boardWithADeletedSound());
        inTheChild_ = [ignored] {
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            ::sigaction(ignored, &ignore, nullptr);
        };
        ASSERT_NO_FATAL_FAILURE(startOnPage(1, main_, at_));
        inTheChild_ = nullptr;
        ASSERT_EQ(::kill(pid_, ignored), 0);
        // A later start is answered by the board's loop, which has seen the signal by then.
        ASSERT_NO_FATAL_FAILURE(startAgain()) << "the board did not answer a later start after the signal";
        ASSERT_EQ(waitForExit(0), -1) << "the board ended at a signal it was started with ignored";
        shot("alive_after_ignored_signal");
        ASSERT_NO_FATAL_FAILURE(signalEndsTheProgram(SIGTERM));
        EXPECT_NE(fileText(settingsPath()).find("[dangqian]"), std::string::npos) << "it did not end as the close does";
    }
}

// The signals a process ignores (the SigIgn mask of /proc/<pid>/status); 0 when it is gone.
unsigned long long ignoredSignals(pid_t pid) {
    std::istringstream status(fileText("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("SigIgn:")) return std::stoull(line.substr(7), nullptr, 16);
    return 0;
}

// The zenity the program started, 0 when none runs.
pid_t zenityOf(pid_t program) {
    const auto zenity = sxtest::findProcess([&](const sxtest::ProcessEntry& p) {
        return p.parent == program && p.state != 'Z' &&
               fileText("/proc/" + std::to_string(p.pid) + "/comm") == "zenity\n";
    });
    return zenity ? zenity->pid : 0;
}

// A board started under `nohup` (SIGHUP ignored) starts its dialogs with SIGHUP ignored too:
// the hangup of a logout, which the whole group gets, leaves the board and its file dialog
// as they were. SIGTERM ends the board and the dialog with it.
TEST_P(ProgramEndSignalWithoutWaitTest, ADialogOfABoardStartedUnderNohupOutlivesAHangup) {
    ASSERT_NO_FATAL_FAILURE(boardWithADeletedSound());
    inTheChild_ = [] {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGHUP, &ignore, nullptr);
    };
    ASSERT_NO_FATAL_FAILURE(startOnPage(kLocalPage, main_, at_));
    inTheChild_ = nullptr;
    const ::Window dialog = openAddSoundsDialog();
    ASSERT_TRUE(dialog) << "the file dialog did not show; " << desktopState();
    pid_t zenity = 0;
    ASSERT_TRUE(sxtest::waitFor([&] { return (zenity = zenityOf(pid_)) != 0; }, 10000)) << "no zenity of the board's";
    const unsigned long long ignored = ignoredSignals(zenity);
    EXPECT_NE(ignored & (1ULL << (SIGHUP - 1)), 0u) << "the dialog of a nohup board does not ignore SIGHUP";
    EXPECT_EQ(ignored & (1ULL << (SIGTERM - 1)), 0u) << "the dialog ignores SIGTERM";
    ASSERT_EQ(::kill(-pid_, SIGHUP), 0);
    // A stop after the hangup: a dialog the hangup ended is ending already and never stops,
    // one that ignored it stops.
    ASSERT_EQ(::kill(zenity, SIGSTOP), 0);
    ASSERT_TRUE(sxtest::waitFor([&] {
        const auto entry = sxtest::processEntry(zenity);
        return !entry || entry->state == 'Z' || entry->state == 'T';
    }, 10000));
    EXPECT_TRUE(sxtest::processStopped(zenity)) << "the hangup ended the dialog";
    ::kill(zenity, SIGCONT);
    // The board answers a later start once its loop has seen the hangup.
    ASSERT_NO_FATAL_FAILURE(startAgain()) << "the board did not answer a later start after the hangup";
    ASSERT_EQ(waitForExit(0), -1) << "the board ended at the hangup";
    EXPECT_TRUE(viewable(dialog)) << "the dialog went at the hangup; " << desktopState();
    shot("nohup_dialog_after_hangup");
    ASSERT_NO_FATAL_FAILURE(signalEndsTheProgram(SIGTERM));
}

INSTANTIATE_TEST_SUITE_P(Openbox, ProgramEndSignalWithoutWaitTest, ::testing::Values(sxtest::desktops::openbox()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sonivex
