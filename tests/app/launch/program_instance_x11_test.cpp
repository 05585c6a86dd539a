// The single instance through the built program on a private X server: one board runs on a data
// folder whatever runtime folder each start sees and whoever else may write the folder; a second
// start reaches a board on a full disk; callers of the board's call channel that hang up at
// once, and a real second start that gives up while the board is stopped, leave the board
// running and answering; a second start brings the board back whoever holds the name its channel
// once had and from another network namespace, starts in the place of a board that ends (also
// one whose exit shows a box), and says so in a box where it cannot reach the board; the channel
// goes when the board ends, by whichever road it ends; a board whose lock file was taken from it
// (removed, replaced, its folder moved) writes nothing over the files of a board that started on
// the folder since, and takes the lock again where none did; a board starts on a data folder
// mounted read-only; a start that can take no lock says why in a box; a launcher's busy feedback
// ends for the board and for a second start; under kwin a second start brings the board forward;
// a box up as the board is minimised comes back with it, shown over it and no icon.
#include "program_desktop.h"

#include <grp.h>
#include <sched.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>

#include <X11/Xatom.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/core/SoundBoardFile.h"
#include "app/start/MainStartup.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/callchannel.h"
#include "platform/kernel/process.h"
#include "platform/audio/audio_fixtures.h"
#include "support/EnvVar.h"
#include "support/SmallFileSystem.h"
#include "support/XdndSource.h"

namespace sonivex {
namespace {

using namespace launchtest;

class ProgramInstanceTest : public ProgramDesktop {
protected:
    // The board's call channel (its socket file), as a later start finds it.
    std::string channelName() const {
        const AsAStart start(*this);
        return platform::callChannelPath("Sonivex");
    }
    socklen_t channelAddress(sockaddr_un& address) const {
        const std::string path = channelName();
        address = {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.data(), std::min(path.size(), sizeof address.sun_path - 1));
        return static_cast<socklen_t>(sizeof address);
    }
    // Whether a process listens at the channel's socket file (the system's table of sockets).
    bool channelListens(const std::string& path) const {
        std::ifstream table("/proc/net/unix");
        for (std::string line; std::getline(table, line);)
            if (!path.empty() && line.ends_with(" " + path)) return true;
        return false;
    }

    // The board started, its main window shown and its call channel open; the window.
    ::Window startBoard() {
        startProgram();
        const ::Window main = waitForMainWindow();
        EXPECT_NE(main, 0u) << "the main window did not show";
        EXPECT_TRUE(sxtest::waitFor([&] { return channelListens(channelName()); }, 10000)) << "no call channel";
        return main;
    }
    // The board started on a data folder whose disk (mounted) is full: its window, and the box
    // that tells what the start could not write, once it holds the keyboard.
    void startOnAFullDisk(testutil::SmallFileSystem& disk, ::Window& main, ::Window& box) {
        ASSERT_TRUE(fs::create_directory(fs::path(disk.path()) / "sonivex"));
        disk.fill();
        programEnvironment_.emplace_back("XDG_DATA_HOME", disk.path());
        startProgram();
        main = waitForMainWindow();
        ASSERT_NE(main, 0u) << "the main window did not show; " << desktopState();
        const std::string caption = reinterpret_cast<const char*>(u8"提示");
        ASSERT_TRUE(sxtest::waitFor([&] { return viewable(box = x11test::windowTitled(dpy_, caption)); }, 30000))
            << "the full disk was not told; " << desktopState();
        ASSERT_TRUE(sxtest::waitFor([&] { return focusWithin(box); }, 10000)) << desktopState();
    }
    // A caller that connects, says 's' and hangs up at once, as a start killed mid-call does.
    void callAndHangUp() {
        sockaddr_un address{};
        const socklen_t size = channelAddress(address);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const timeval patience{5, 0};  // a board that is gone or stuck keeps no connect for ever
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), size) == 0 &&
            ::send(fd, "s", 1, MSG_NOSIGNAL) != 1)
            ADD_FAILURE() << "the call could not be made";
        ::close(fd);
    }
    // A caller that connects and hangs up without waiting for room in the board's queue:
    // false when the queue of calls not yet taken is full.
    bool queueAndHangUp(const sockaddr_un& address, socklen_t size) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const bool queued = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), size) == 0;
        ::close(fd);
        return queued;
    }
    // A later start's call on the board's data folder, made from here: true when the board
    // answered.
    bool boardAnswers() {
        const AsAStart start(*this);
        return platform::callHolder("Sonivex", 10000);
    }
    // This process as a start of the board sees the world: its runtime folder, and its data
    // folder as the run directory.
    struct AsAStart {
        explicit AsAStart(const ProgramInstanceTest& test)
            : runtime("XDG_RUNTIME_DIR", (test.root_ / "runtime").string()) {
            platform::setRunDirectory(test.dataFolder().string());
        }
        ~AsAStart() { platform::setRunDirectory(""); }
        testutil::EnvVar runtime;
    };
    // The program's main windows that show: top-level windows that are one, or hold one in
    // the window manager's frame.
    int mainWindowsShown() {
        int shown = 0;
        for (::Window top : x11test::shownTopLevels(dpy_))
            if (netName(top) == "SonivexV6.0" || x11test::windowTitled(dpy_, "SonivexV6.0", top) != 0) ++shown;
        return shown;
    }
    std::string netName(::Window xw) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::string name;
        if (XGetWindowProperty(dpy_, xw, XInternAtom(dpy_, "_NET_WM_NAME", False), 0, 64, False, AnyPropertyType,
                               &type, &format, &count, &after, &data) == Success &&
            data && format == 8)
            name.assign(reinterpret_cast<const char*>(data), count);
        if (data) XFree(data);
        return name;
    }
    // The program's box once it shows, answered with a click on its one button ("确定", at the
    // right end of its bottom bar); false when none showed or it stayed.
    bool answerBox(const std::string& which) {
        const std::string caption = reinterpret_cast<const char*>(u8"提示");
        ::Window box = 0;
        if (!sxtest::waitFor([&] { return viewable(box = x11test::windowTitled(dpy_, caption)); }, 30000)) {
            ADD_FAILURE() << which << ": no box showed";
            return false;
        }
        const Box at = placed(box);
        clickAt(at.right - 50, at.bottom - 18);
        if (sxtest::waitFor([&] { return !viewable(box); }, 10000)) return true;
        sxtest::saveScreenshot(dpy_, "program_instance_box_stayed");
        ADD_FAILURE() << which << ": the box stayed";
        return false;
    }
    // How often a start's standard error (a file of programErrors_) holds the text.
    static int timesSaid(const fs::path& errors, const char* text) {
        const std::string all = fileBytes(errors);
        int count = 0;
        for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++count;
        return count;
    }
    // Whether the standard error of the last start holds the text.
    bool errorsSay(const char* text) const { return timesSaid(programErrors_, text) > 0; }
    static std::string fileBytes(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The bytes of every file of the data folder (its own files, not the sounds' folder), by name.
    std::map<std::string, std::string> dataFiles() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(dataFolder()))
            if (entry.is_regular_file()) files[entry.path().filename().string()] = fileBytes(entry.path());
        return files;
    }
    // A short sound dropped onto the board's window from another program, as a user drags one
    // from a file manager; its path, empty when the board did not take the drop.
    std::string dropSound(::Window main, const std::string& name) {
        const fs::path sound = root_ / "drops" / name;
        fs::create_directories(sound.parent_path());
        std::ofstream(sound, std::ios::binary) << sxtest::wavBytes(8000, 1, sxtest::squareWave(800, 8192));
        const Box at = onScreen(main);
        sxtest::XdndSource source(dpy_, [](const std::function<bool()>& done) { return sxtest::waitFor(done, 5000); });
        const bool dropped = source.dragOver(at.left + 300, at.top + 300, "file://" + sound.string() + "\r\n") &&
                             source.accepted() == 1 && source.drop();
        return dropped ? sound.string() : std::string();
    }
    // The board ended by SIGTERM, as a session's end ends it.
    void endBoard() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        if (waitForExit(20000) == -1) ADD_FAILURE() << "the board did not end";
    }
    // Whether the board still runs; its wait status goes to status_ once it ended.
    bool running() {
        if (pid_ <= 0) return false;
        if (::waitpid(pid_, &status_, WNOHANG) == 0) return true;
        pid_ = -1;
        return false;
    }
    int status_ = 0;
};

// Two starts on one data folder that see different runtime folders (one from the desktop, one
// from a shell that has none, or another one), also on a data folder that everyone can write:
// the later start hands over to the board and ends, and one board shows.
TEST_F(ProgramInstanceTest, OneBoardRunsOnADataFolderWhateverRuntimeFolderEachStartSees) {
    const fs::path other = root_ / "other-runtime";
    fs::create_directories(other);
    fs::permissions(other, fs::perms::owner_all, fs::perm_options::replace);
    const struct {
        const char* name;
        const char* first;  // nullptr: no runtime folder; "": the test's own
        const char* later;
        fs::perms dataFolder;
    } rows[] = {
        {"a later start without a runtime folder", "", nullptr, fs::perms::owner_all},
        {"a board started without a runtime folder", nullptr, "", fs::perms::owner_all},
        {"a later start with another runtime folder", "", "other", fs::perms::owner_all},
        // As a tmpfs mounted without a mode leaves it.
        {"a data folder everyone can write, a later start with another runtime folder", "", "other",
         fs::perms::all},
        {"a data folder everyone can write, a board started without a runtime folder", nullptr, "", fs::perms::all},
    };
    const auto startWith = [&](const char* runtime) {
        programEnvironment_.clear();
        programUnset_.clear();
        if (runtime == nullptr) programUnset_.push_back("XDG_RUNTIME_DIR");
        else if (*runtime != 0) programEnvironment_.emplace_back("XDG_RUNTIME_DIR", other.string());
        startProgram();
    };
    for (const auto& row : rows) {
        fs::create_directories(dataFolder());
        fs::permissions(dataFolder(), row.dataFolder, fs::perm_options::replace);
        startWith(row.first);
        const ::Window main = waitForMainWindow();
        ASSERT_NE(main, 0u) << row.name << ": the main window did not show";
        const pid_t board = pid_;
        startWith(row.later);
        const pid_t later = pid_;
        const int status = waitForExit(30000);
        if (status == -1) {
            sxtest::saveScreenshot(dpy_, "program_instance_two_boards");
            EXPECT_EQ(mainWindowsShown(), 1) << row.name;
            ::kill(later, SIGKILL);
            ::waitpid(later, nullptr, 0);
        }
        pid_ = board;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << row.name << ": the later start ran beside the board, wait status " << status;
        EXPECT_EQ(mainWindowsShown(), 1) << row.name;
        EXPECT_TRUE(running()) << row.name << ": the board ended, wait status " << status_;
        endBoard();
    }
}

// A start that can take no lock says why in a box as well as on the standard error, and
// ends once the box is closed: a link or another user's file at the lock's name in a data
// folder everyone can write, or a folder there.
TEST_F(ProgramInstanceTest, AStartThatCanTakeNoLockSaysWhyInABox) {
    const fs::path lock = dataFolder() / "Sonivex.lock";
    const struct {
        const char* name;
        std::function<bool()> plant;  // false: not possible here
    } rows[] = {
        {"a link at the lock's name", [&] { return ::symlink((root_ / "elsewhere").c_str(), lock.c_str()) == 0; }},
        // Only the superuser can give a file away.
        {"another user's file at the lock's name",
         [&] {
             std::ofstream(lock).flush();
             return ::getuid() == 0 && ::chown(lock.c_str(), 65534, 65534) == 0;
         }},
        {"a folder at the lock's name", [&] { return fs::create_directory(lock); }},
    };
    const std::string caption = reinterpret_cast<const char*>(u8"提示");
    for (const auto& row : rows) {
        fs::create_directories(dataFolder());
        fs::permissions(dataFolder(), fs::perms::all, fs::perm_options::replace);
        fs::remove(lock);
        if (!row.plant()) continue;
        startProgram();
        ::Window box = 0;
        ASSERT_TRUE(sxtest::waitFor([&] { return viewable(box = x11test::windowTitled(dpy_, caption)); }, 30000))
            << row.name << ": no box showed, wait status " << (running() ? 0 : status_) << "; " << desktopState();
        EXPECT_TRUE(running()) << row.name << ": the start ended with the box, wait status " << status_;
        EXPECT_EQ(mainWindowsShown(), 0) << row.name << ": the board showed without a lock";
        // The box drawn: more than one colour in it.
        const Box at = placed(box);
        ASSERT_TRUE(sxtest::waitFor([&] {
            const std::vector<unsigned long> shown = pageArea(at, {0, 0, at.width(), at.height()});
            return std::adjacent_find(shown.begin(), shown.end(), std::not_equal_to<>()) != shown.end();
        }, 10000)) << row.name << ": the box was never drawn";
        sxtest::saveScreenshot(dpy_, "program_instance_no_lock_box_" + std::to_string(&row - rows));
        ASSERT_TRUE(sxtest::waitFor([&] { return focusWithin(box); }, 10000)) << row.name << "; " << desktopState();
        pressKey(XK_Return);
        const int status = waitForExit(20000);
        ASSERT_NE(status, -1) << row.name << ": the start did not end once the box was closed; " << desktopState();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << row.name << ": wait status " << status;
        EXPECT_FALSE(fs::exists(root_ / "elsewhere")) << row.name << ": the start followed the link";
    }
}

// The data folder's disk full at the first start: the board runs with what it could write, and
// a second start, a user's way back to a board out of sight, brings its window back, as it
// does once there is room again.
TEST_F(ProgramInstanceTest, ASecondStartReachesABoardOnAFullDisk) {
    testutil::SmallFileSystem disk(512);
    if (!disk.mounted()) GTEST_SKIP() << "no right to mount a file system";
    ::Window main = 0, box = 0;
    startOnAFullDisk(disk, main, box);
    if (HasFatalFailure()) return;
    // What the first start could not write is told in a box: answered.
    pressKey(XK_Return);
    ASSERT_TRUE(sxtest::waitFor([&] { return !viewable(box); }, 10000)) << "the box stayed; " << desktopState();
    const pid_t board = pid_;
    for (const char* round : {"the disk full", "room made again"}) {
        if (std::string(round) == "room made again") disk.free();
        XIconifyWindow(dpy_, main, DefaultScreen(dpy_));
        XFlush(dpy_);
        ASSERT_TRUE(sxtest::waitFor([&] { return !viewable(main); }, 10000))
            << round << ": the board did not go out of sight; " << desktopState();
        startProgram();
        const int status = waitForExit(30000);
        pid_ = board;
        ASSERT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << round << ": the second start ran beside the board, wait status " << status;
        // Back in view and drawn: more than one colour where it stands.
        EXPECT_TRUE(sxtest::waitFor([&] {
            if (!viewable(main)) return false;
            const Box at = onScreen(main);
            const std::vector<unsigned long> shown = pageArea(at, {0, 0, at.width(), at.height()});
            return std::adjacent_find(shown.begin(), shown.end(), std::not_equal_to<>()) != shown.end();
        }, 10000)) << round << ": the second start did not bring the board back; " << desktopState();
        sxtest::saveScreenshot(dpy_, "program_instance_full_disk_" + std::to_string(round[0] == 't'));
        EXPECT_TRUE(running()) << round << ": the board ended, wait status " << status_;
    }
}

// A process of another user (nobody's) that listens at an abstract socket's name until it is
// killed: 0 when it could not.
pid_t listenAsAnotherUser(const std::string& name) {
    int ready[2];
    if (::pipe(ready) != 0) return 0;
    const pid_t squatter = ::fork();
    if (squatter == 0) {
        ::close(ready[0]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(1);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + 1, name.data(), name.size());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address),
                   static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size())) != 0 ||
            ::listen(fd, 8) != 0)
            ::_exit(1);
        if (::write(ready[1], "y", 1) != 1) ::_exit(1);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char listening = 0;
    const bool ok = squatter > 0 && ::read(ready[0], &listening, 1) == 1;
    ::close(ready[0]);
    if (ok) return squatter;
    if (squatter > 0) ::waitpid(squatter, nullptr, 0);
    return 0;
}

// A second start, a user's way back to a board out of sight, brings the board's window back:
// also where a process of another user listens at the name an earlier board's channel had
// (named after the lock file's identity, listed for every user), taken when that board ended;
// and from another network namespace, as some sandboxes start programs.
TEST_F(ProgramInstanceTest, ASecondStartBringsTheBoardBackWhoeverHoldsTheOldNameAndFromAnotherNetwork) {
    if (::getuid() != 0) GTEST_SKIP() << "only the superuser can start a process of another user";
    startProgram();
    ASSERT_NE(waitForMainWindow(), 0u) << "the first board did not show; " << desktopState();
    endBoard();
    struct stat lock {};
    ASSERT_EQ(::stat((dataFolder() / "Sonivex.lock").c_str(), &lock), 0);
    char identity[64];
    std::snprintf(identity, sizeof identity, "Sonivex-%llx-%llx.call", static_cast<unsigned long long>(lock.st_dev),
                  static_cast<unsigned long long>(lock.st_ino));
    const pid_t squatter = listenAsAnotherUser(identity);
    ASSERT_GT(squatter, 0) << "no process of another user listens at " << identity;
    startProgram();
    const ::Window main = waitForMainWindow();
    ASSERT_NE(main, 0u) << "the board did not show; " << desktopState();
    const pid_t board = pid_;
    const struct {
        const char* name;
        std::function<void()> inTheChild;
    } rows[] = {
        {"another user listens at the old name", nullptr},
        {"a second start from another network namespace",
         [] {
             if (::unshare(CLONE_NEWNET) != 0) ::_exit(124);
         }},
    };
    for (const auto& row : rows) {
        XIconifyWindow(dpy_, main, DefaultScreen(dpy_));
        XFlush(dpy_);
        ASSERT_TRUE(sxtest::waitFor([&] { return !viewable(main); }, 10000))
            << row.name << ": the board did not go out of sight; " << desktopState();
        inTheChild_ = row.inTheChild;
        startProgram();
        inTheChild_ = nullptr;
        const int status = waitForExit(60000);
        pid_ = board;
        ASSERT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << row.name << ": the second start ran beside the board, wait status " << status;
        EXPECT_TRUE(sxtest::waitFor([&] { return viewable(main); }, 10000))
            << row.name << ": the second start did not bring the board back; " << desktopState();
        sxtest::saveScreenshot(dpy_, "program_instance_brought_back_" + std::to_string(&row - rows));
        EXPECT_TRUE(running()) << row.name << ": the board ended, wait status " << status_;
    }
    ::kill(squatter, SIGKILL);
    ::waitpid(squatter, nullptr, 0);
}

// A start made while the board ends, its exit slow as a large board's is (held here where the
// board's process ends, its lock and channel still open, the call it got unanswered for longer
// than a start waits for an answer): it waits for the board's end and starts in its place.
TEST_F(ProgramInstanceTest, AStartMadeWhileTheBoardEndsStartsOnceItHasEnded) {
    startProgram();
    ASSERT_NE(waitForMainWindow(), 0u) << "the board did not show; " << desktopState();
    const pid_t board = pid_;
    ASSERT_EQ(::ptrace(PTRACE_SEIZE, board, nullptr, PTRACE_O_TRACEEXIT), 0) << std::strerror(errno);
    ASSERT_EQ(::kill(board, SIGTERM), 0);
    // Signals on the way pass on; the board stops where it ends.
    bool ending = false, gone = false;
    sxtest::waitFor([&] {
        int status = 0;
        if (::waitpid(board, &status, WNOHANG | __WALL) != board) return false;
        if (!WIFSTOPPED(status)) return gone = true;
        if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) return ending = true;
        ::ptrace(PTRACE_CONT, board, nullptr, status >> 16 == 0 ? WSTOPSIG(status) : 0);
        return false;
    }, 20000);
    ASSERT_FALSE(gone) << "the board ended before it was held";
    ASSERT_TRUE(ending) << "the board did not end on SIGTERM";
    programErrors_ = root_ / "later-start.err";
    startProgram();
    const pid_t later = pid_;
    const bool waits =
        sxtest::waitFor([&] { return errorsSay("waiting for it to end") || !running(); }, 60000) && running();
    ::ptrace(PTRACE_DETACH, board, nullptr, 0);
    int boardStatus = 0;
    EXPECT_EQ(::waitpid(board, &boardStatus, 0), board);
    ASSERT_TRUE(waits) << "the start ended while the board ended, wait status " << status_ << ": no board runs";
    pid_ = later;
    EXPECT_NE(waitForMainWindow(), 0u) << "the start did not show a board once the old one ended; " << desktopState();
    sxtest::saveScreenshot(dpy_, "program_instance_after_slow_end");
    EXPECT_TRUE(running()) << "the start ended, wait status " << status_;
    EXPECT_EQ(mainWindowsShown(), 1);
}

// A start made while the board's exit shows its box (a save that failed, on a full disk): the
// exit runs a message loop there, in which the board would still answer the start, which then
// ended and left no board once the exit was over. The exit answers no more calls: the start
// waits, and starts in the board's place once the box is answered and the board has ended.
TEST_F(ProgramInstanceTest, AStartMadeWhileTheExitShowsABoxStartsOnceTheBoardHasEnded) {
    testutil::SmallFileSystem disk(200);
    if (!disk.mounted()) GTEST_SKIP() << "no right to mount a file system";
    programEnvironment_.emplace_back("XDG_DATA_HOME", disk.path());
    startProgram();
    ASSERT_NE(waitForMainWindow(), 0u) << "the board did not show; " << desktopState();
    ASSERT_TRUE(answerBox("the first start's failed copy")) << desktopState();
    const pid_t board = pid_;
    // The close road: the exit cannot write the category file and says so in its box.
    ASSERT_EQ(runTool({"wmctrl", "-c", "SonivexV6.0"}), 0);
    const std::string caption = reinterpret_cast<const char*>(u8"提示");
    ::Window box = 0;
    ASSERT_TRUE(sxtest::waitFor([&] { return viewable(box = x11test::windowTitled(dpy_, caption)); }, 30000))
        << "the exit showed no box; " << desktopState();
    programErrors_ = root_ / "later-start.err";
    startProgram();
    const pid_t later = pid_;
    const bool waits =
        sxtest::waitFor([&] { return errorsSay("waiting for it to end") || !running(); }, 60000) && running();
    sxtest::saveScreenshot(dpy_, "program_instance_start_during_exit_box");
    pid_ = board;
    EXPECT_TRUE(running()) << "the board ended with its box up, wait status " << status_;
    ASSERT_TRUE(waits) << "the start ended while the exit's box stood, wait status " << status_
                       << ": no board runs once the exit is over";
    ASSERT_TRUE(answerBox("the exit's failed save")) << desktopState();
    const int boardStatus = waitForExit(20000);
    EXPECT_TRUE(boardStatus != -1 && WIFEXITED(boardStatus) && WEXITSTATUS(boardStatus) == 0)
        << "wait status " << boardStatus;
    pid_ = later;
    EXPECT_NE(waitForMainWindow(), 0u) << "the start did not show a board once the old one ended; " << desktopState();
    sxtest::saveScreenshot(dpy_, "program_instance_after_exit_box");
    EXPECT_TRUE(running()) << "the start ended, wait status " << status_;
}

// What takes the data folder's lock file from a running board, from outside the program.
enum class LockTaken { Removed, Replaced, FolderMoved };
struct LockTakenRow {
    const char* name;
    LockTaken how;
};

void takeLockFile(const fs::path& folder, LockTaken how) {
    const fs::path lock = folder / "Sonivex.lock";
    if (how == LockTaken::Removed) fs::remove(lock);
    if (how == LockTaken::Replaced) {
        std::ofstream(folder / "Sonivex.lock.new").flush();
        fs::rename(folder / "Sonivex.lock.new", lock);
    }
    if (how == LockTaken::FolderMoved) fs::rename(folder, folder.parent_path() / "sonivex-moved");
}

// The lock file removed or replaced, or the data folder moved, while a board runs: a second
// start takes the folder's new lock and runs as a board on it. The first board, ended by a
// session's end, writes nothing over the second's files (here its category file with a
// category of its own) and says so once on its standard error.
TEST_F(ProgramInstanceTest, ABoardWhoseLockWasTakenWritesNothingOverTheNextBoardsFiles) {
    const LockTakenRow rows[] = {
        {"the lock file removed", LockTaken::Removed},
        {"the lock file replaced", LockTaken::Replaced},
        {"the data folder moved", LockTaken::FolderMoved},
    };
    const fs::path firstErrors = root_ / "first.err", secondErrors = root_ / "second.err";
    for (const auto& row : rows) {
        fs::remove_all(root_ / "data");
        programErrors_ = firstErrors;
        ASSERT_NE(startBoard(), 0u) << row.name;
        const pid_t first = pid_;
        ASSERT_TRUE(sxtest::waitFor([&] { return fs::exists(dataFolder() / "datlieb1.dll"); }, 10000)) << row.name;
        takeLockFile(dataFolder(), row.how);
        programErrors_ = secondErrors;
        startProgram();
        const pid_t second = pid_;
        ASSERT_TRUE(sxtest::waitFor([&] { return mainWindowsShown() == 2 || !running(); }, 30000) && running())
            << row.name << ": the second start did not run as a board, wait status " << status_ << "; "
            << desktopState();
        // Past its start-up, in its loop.
        ASSERT_TRUE(boardAnswers()) << row.name << ": the second board does not answer";
        // The second board's change, written as it writes its category file.
        const fs::path boardFile = dataFolder() / "datlieb1.dll";
        ASSERT_TRUE(sxtest::waitFor([&] { return fs::exists(boardFile); }, 10000)) << row.name;
        SoundBoardParse board = parseSoundBoard(fileBytes(boardFile));
        board.categories.push_back({"second", {{"second", (root_ / "second.mp3").string()}}});
        const std::optional<std::string> changed = formatSoundBoard(board.categories);
        ASSERT_TRUE(changed);
        std::ofstream(dataFolder() / "datlieb1.dll.new", std::ios::binary) << *changed;
        fs::rename(dataFolder() / "datlieb1.dll.new", boardFile);
        const std::map<std::string, std::string> before = dataFiles();

        pid_ = first;
        endBoard();
        std::string changedFiles;
        const std::map<std::string, std::string> after = dataFiles();
        for (const auto& [name, bytes] : after)
            if (!before.contains(name) || before.at(name) != bytes) changedFiles += " " + name;
        for (const auto& [name, bytes] : before)
            if (!after.contains(name)) changedFiles += " " + name + " (removed)";
        EXPECT_EQ(changedFiles, "") << row.name << ": the first board wrote over the second's files";
        EXPECT_EQ(timesSaid(firstErrors, "nothing is saved"), 1)
            << row.name << ": the first board said:\n" << fileBytes(firstErrors);
        pid_ = second;
        EXPECT_TRUE(running()) << row.name << ": the second board ended, wait status " << status_;
        EXPECT_TRUE(boardAnswers()) << row.name << ": the second board no longer answers a later start";
        endBoard();
    }
}

// The lock file removed or replaced while only one board runs: the board's next save takes the
// folder's lock again, so that a later start is handed to it rather than run beside it, and
// its end writes its files as ever.
TEST_F(ProgramInstanceTest, ABoardWhoseLockFileWasRemovedTakesItAgainAndSaves) {
    const LockTakenRow rows[] = {
        {"the lock file removed", LockTaken::Removed},
        {"the lock file replaced", LockTaken::Replaced},
    };
    programErrors_ = root_ / "board.err";
    for (const auto& row : rows) {
        fs::remove_all(root_ / "data");
        const ::Window main = startBoard();
        ASSERT_NE(main, 0u) << row.name;
        const pid_t board = pid_;
        takeLockFile(dataFolder(), row.how);
        const std::string sound = dropSound(main, "dropped.mp3");
        ASSERT_FALSE(sound.empty()) << row.name << ": the board took no drop; " << desktopState();
        EXPECT_TRUE(sxtest::waitFor([&] {
            return fileBytes(dataFolder() / "datlieb1.dll").find(sound) != std::string::npos;
        }, 10000)) << row.name << ": the change was not written";
        EXPECT_TRUE(fs::exists(dataFolder() / "Sonivex.lock")) << row.name << ": the lock was not taken again";
        const fs::path boardErrors = programErrors_;
        programErrors_.clear();
        startProgram();
        const pid_t later = pid_;
        const bool ended = sxtest::waitFor([&] { return !running() || mainWindowsShown() == 2; }, 30000) && !running();
        if (!ended) {
            ::kill(later, SIGKILL);
            ::waitpid(later, nullptr, 0);
        }
        programErrors_ = boardErrors;
        pid_ = board;
        EXPECT_TRUE(ended && WIFEXITED(status_) && WEXITSTATUS(status_) == 0)
            << row.name << ": a later start ran beside the board, wait status " << (ended ? status_ : -1);
        EXPECT_EQ(mainWindowsShown(), 1) << row.name;
        endBoard();
        EXPECT_NE(fileBytes(dataFolder() / "datlieb1.dll").find(sound), std::string::npos) << row.name;
        EXPECT_EQ(timesSaid(boardErrors, "nothing is saved"), 0) << row.name << ": " << fileBytes(boardErrors);
    }
}

// A data folder on a file system mounted read-only: the board starts, its lock taken on the
// file as it stands (it tells the saves it cannot make). A second start cannot reach it (the
// folder can hold no call channel) and says so in a box rather than ending silently.
TEST_F(ProgramInstanceTest, ABoardStartsOnADataFolderMountedReadOnly) {
    testutil::SmallFileSystem disk(8192);
    if (!disk.mounted()) GTEST_SKIP() << "no right to mount a file system";
    programEnvironment_.emplace_back("XDG_DATA_HOME", disk.path());
    startProgram();
    ASSERT_NE(waitForMainWindow(), 0u) << "the board did not show on a writable folder; " << desktopState();
    endBoard();
    ASSERT_TRUE(fs::exists(fs::path(disk.path()) / "sonivex" / "Sonivex.lock"));
    ASSERT_TRUE(disk.setReadOnly(true));
    startProgram();
    const ::Window main = waitForMainWindow();
    sxtest::saveScreenshot(dpy_, "program_instance_read_only");
    EXPECT_NE(main, 0u) << "the board did not start on a read-only data folder, wait status "
                        << (running() ? 0 : status_) << "; " << desktopState();
    EXPECT_TRUE(running()) << "wait status " << status_;
    endBoard();
    EXPECT_TRUE(disk.setReadOnly(false));
}

TEST_F(ProgramInstanceTest, TheBoardOutlivesFiftyCallersThatHangUpAtOnce) {
    ASSERT_NE(startBoard(), 0u);
    for (int n = 0; n < 50; ++n) callAndHangUp();
    EXPECT_TRUE(boardAnswers()) << "the board no longer answers a later start";
    EXPECT_TRUE(running()) << "the board ended, wait status " << status_;
}

// A burst of callers that hang up has filled the board's queue while it was busy: a later
// start made then waits for room and is answered once the board takes the queue.
TEST_F(ProgramInstanceTest, ALaterStartIsAnsweredAfterABurstFilledTheQueue) {
    ASSERT_NE(startBoard(), 0u);
    const pid_t board = pid_;
    ASSERT_TRUE(stopBoard()) << "the board was never stopped outside a grab of the server";
    sockaddr_un address{};
    const socklen_t size = channelAddress(address);
    int queued = 0;
    while (queued < 1000 && queueAndHangUp(address, size)) ++queued;
    ASSERT_GT(queued, 0);
    ASSERT_LT(queued, 1000) << "the queue of calls never filled";
    const AsAStart start(*this);
    std::future<bool> later = std::async(std::launch::async, [] {
        return platform::callHolder("Sonivex", 10000);
    });
    const bool gaveUpAtOnce = later.wait_for(std::chrono::milliseconds(300)) == std::future_status::ready;
    ASSERT_EQ(::kill(board, SIGCONT), 0);
    EXPECT_FALSE(gaveUpAtOnce) << "the later start gave up while the board was busy";
    EXPECT_TRUE(later.get()) << "the later start was not answered";
    EXPECT_TRUE(running()) << "the board ended, wait status " << status_;
}

// The second start cannot reach the board while it is stopped: it waits for the board to
// answer or end, then says so in a box and ends once the box is closed. The board answers its
// call once it runs again, to a caller that is gone.
TEST_F(ProgramInstanceTest, ASecondStartThatCannotReachTheBoardSaysSoInABox) {
    ASSERT_NE(startBoard(), 0u);
    const pid_t board = pid_;
    ASSERT_TRUE(stopBoard()) << "the board was never stopped outside a grab of the server";
    startProgram();
    const pid_t second = pid_;
    const std::string caption = reinterpret_cast<const char*>(u8"提示");
    ::Window box = 0;
    const bool told = sxtest::waitFor([&] { return viewable(box = x11test::windowTitled(dpy_, caption)) || !running(); },
                                      kHolderEndWaitMs + 30000) &&
                      viewable(box);
    if (told) {
        sxtest::saveScreenshot(dpy_, "program_instance_no_answer_box");
        ASSERT_TRUE(sxtest::waitFor([&] { return focusWithin(box); }, 10000)) << desktopState();
        pressKey(XK_Return);
    }
    const int secondStatus = told ? waitForExit(20000) : status_;
    if (secondStatus == -1) {
        ::kill(second, SIGKILL);
        ::waitpid(second, nullptr, 0);
    }
    pid_ = board;
    ASSERT_EQ(::kill(board, SIGCONT), 0);
    ASSERT_TRUE(told) << "the second start ended without a word, wait status " << secondStatus;
    EXPECT_TRUE(secondStatus != -1 && WIFEXITED(secondStatus) && WEXITSTATUS(secondStatus) == 1)
        << "wait status " << secondStatus;
    EXPECT_TRUE(boardAnswers()) << "the board no longer answers a later start";
    EXPECT_TRUE(running()) << "the board ended, wait status " << status_;
}

TEST_F(ProgramInstanceTest, TheCallChannelGoesWhenTheBoardEnds) {
    const struct {
        const char* road;
        int signal;  // 0: the close button
    } roads[] = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"the close button", 0}};
    for (const auto& road : roads) {
        const ::Window main = startBoard();
        ASSERT_NE(main, 0u) << road.road;
        const std::string channel = channelName();
        if (road.signal != 0) {
            ::kill(pid_, road.signal);
        } else {
            const Box at = onScreen(main);
            clickAt(at.left + kCloseX, at.top + kCloseY);
        }
        const int status = waitForExit(20000);
        ASSERT_NE(status, -1) << road.road << ": the board did not end";
        EXPECT_TRUE(WIFEXITED(status)) << road.road << ": wait status " << status;
        EXPECT_FALSE(channelListens(channel)) << road.road << ": the channel stayed";
        EXPECT_FALSE(fs::exists(channel)) << road.road << ": the channel's socket file stayed";
    }
}

// What a launcher reads of the startup-notification messages sent to the root: each sender's
// text, from its _NET_STARTUP_INFO_BEGIN message to its closing nul. On a connection of its
// own, as a launcher has.
class LaunchMessages {
public:
    explicit LaunchMessages(const std::string& display) : dpy_(XOpenDisplay(display.c_str())) {
        if (!dpy_) return;
        begin_ = XInternAtom(dpy_, "_NET_STARTUP_INFO_BEGIN", False);
        more_ = XInternAtom(dpy_, "_NET_STARTUP_INFO", False);
        XSelectInput(dpy_, DefaultRootWindow(dpy_), PropertyChangeMask);
        XSync(dpy_, False);
    }
    ~LaunchMessages() {
        if (dpy_) XCloseDisplay(dpy_);
    }
    LaunchMessages(const LaunchMessages&) = delete;
    LaunchMessages& operator=(const LaunchMessages&) = delete;

    bool listens() const { return dpy_ != nullptr; }
    // Whether `text` has come whole.
    bool came(const std::string& text) {
        while (dpy_ && XPending(dpy_)) {
            XEvent e{};
            XNextEvent(dpy_, &e);
            if (e.type != ClientMessage || e.xclient.format != 8) continue;
            const ::Window from = e.xclient.window;
            if (e.xclient.message_type == begin_) partial_[from].clear();
            else if (e.xclient.message_type != more_ || !partial_.count(from)) continue;
            const std::size_t length = strnlen(e.xclient.data.b, sizeof e.xclient.data.b);
            partial_[from].append(e.xclient.data.b, length);
            if (length < sizeof e.xclient.data.b) {
                whole_.push_back(partial_[from]);
                partial_.erase(from);
            }
        }
        return std::find(whole_.begin(), whole_.end(), text) != whole_.end();
    }
    std::string heard() const {
        std::string all;
        for (const std::string& text : whole_) all += "[" + text + "] ";
        return all.empty() ? "nothing" : all;
    }

private:
    Display* dpy_;
    Atom begin_ = 0, more_ = 0;
    std::map<::Window, std::string> partial_;
    std::vector<std::string> whole_;
};

// A start from a launcher (a menu, a dock) that shows a busy cursor until the program says it
// has started: the board says so once its picture is in view, and a second start, which shows
// nothing of its own, once it has handed over. Ids are quoted, a quote or backslash escaped.
TEST_F(ProgramInstanceTest, TheLaunchersBusyFeedbackEndsForTheBoardAndForASecondStart) {
    LaunchMessages launcher(desk_.display());
    ASSERT_TRUE(launcher.listens());
    programEnvironment_.emplace_back("DESKTOP_STARTUP_ID", "menu-4711-testhost-sonivex-0_TIME0");
    const ::Window main = startBoard();
    ASSERT_NE(main, 0u);
    EXPECT_TRUE(sxtest::waitFor([&] { return launcher.came("remove: ID=\"menu-4711-testhost-sonivex-0_TIME0\""); },
                                20000))
        << "the board's start was not ended; heard " << launcher.heard();
    const pid_t board = pid_;
    programEnvironment_ = {{"DESKTOP_STARTUP_ID", "dock \"2\"\\sonivex_TIME0"}};
    startProgram();
    const int status = waitForExit(30000);
    pid_ = board;
    ASSERT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
    EXPECT_TRUE(sxtest::waitFor([&] { return launcher.came("remove: ID=\"dock \\\"2\\\"\\\\sonivex_TIME0\""); }, 20000))
        << "the second start was not ended; heard " << launcher.heard();
    EXPECT_EQ(mainWindowsShown(), 1);
}

// Under kwin, which keeps a program from taking the focus from the one the user works in: a
// second start, from a shell or from a launcher, is the user's own action, and brings the
// board forward over the window the user clicked last. A launcher's click older than that
// is not, and the board only asks for attention.
class ProgramInstanceUnderKwin : public ProgramInstanceTest {
protected:
    ProgramInstanceUnderKwin() { windowManager_ = sxtest::desktops::kwin(); }
    void TearDown() override {
        if (other_ != 0) XDestroyWindow(dpy_, other_);
        ProgramInstanceTest::TearDown();
    }

    // The server's clock now, read off a change to the other program's window.
    Time serverTimeNow() {
        const Atom probe = XInternAtom(dpy_, "SX_TEST_TIME", False);
        XChangeProperty(dpy_, other_, probe, XA_STRING, 8, PropModeAppend, nullptr, 0);
        // The window manager's changes to the window come as well, some of them earlier.
        const auto ofProbe = [](Display*, XEvent* e, XPointer atom) -> Bool {
            return e->type == PropertyNotify && e->xproperty.atom == *reinterpret_cast<Atom*>(atom);
        };
        Atom wanted = probe;
        XEvent e{};
        XIfEvent(dpy_, &e, ofProbe, reinterpret_cast<XPointer>(&wanted));
        return e.xproperty.time;
    }
    // Another program's window, as a toolkit makes one: it tells the window manager the time
    // of the user's last action in it.
    void showOtherProgram() {
        XSetWindowAttributes attrs{};
        attrs.event_mask = PropertyChangeMask;
        attrs.background_pixel = 0x808080;
        other_ = XCreateWindow(dpy_, DefaultRootWindow(dpy_), 100, 100, 500, 400, 0, CopyFromParent, InputOutput,
                               CopyFromParent, CWEventMask | CWBackPixel, &attrs);
        XStoreName(dpy_, other_, "another program");
        XWMHints hints{};
        hints.flags = InputHint;
        hints.input = True;
        XSetWMHints(dpy_, other_, &hints);
        noteUserAction();
        XMapRaised(dpy_, other_);
        XFlush(dpy_);
    }
    void noteUserAction() {
        const long now = static_cast<long>(serverTimeNow());
        XChangeProperty(dpy_, other_, XInternAtom(dpy_, "_NET_WM_USER_TIME", False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&now), 1);
        XFlush(dpy_);
    }
    // A click in the other program where nothing covers it, which it notes as toolkits do;
    // true once it has the focus. On a loaded machine kwin may still move the window to the
    // place its placement chose after it looked still, and the click at the old place met
    // the board: then the user clicks again where the window now stands.
    bool clickIntoOtherProgram() {
        for (int attempt = 0; attempt < 3; ++attempt) {
            const Box at = onScreen(other_);
            if (!clickOn(other_, at.right - 20, at.bottom - 20)) return false;
            noteUserAction();
            if (sxtest::waitFor([&] { return focusWithin(other_) || !(onScreen(other_) == at); }, 10000) &&
                focusWithin(other_))
                return true;
            if (onScreen(other_) == at) return false;  // in its place, and the click did not focus it
        }
        return false;
    }
    bool hasState(::Window xw, const char* state) {
        const std::vector<std::string> states = atomNames(xw, "_NET_WM_STATE");
        return std::find(states.begin(), states.end(), state) != states.end();
    }

    ::Window other_ = 0;
};

TEST_F(ProgramInstanceUnderKwin, ASecondStartBringsTheBoardForward) {
    enum Launch { FromAShell, FromALauncher, FromAnOldClick };
    const struct {
        const char* name;
        Launch launch;
        bool minimized;  // the board minimized first
        bool forward;
    } rows[] = {
        {"a second start from a shell", FromAShell, false, true},
        {"a second start from a launcher", FromALauncher, false, true},
        {"a second start from a shell, the board minimized", FromAShell, true, true},
        {"a launcher's click before the user's last action elsewhere", FromAnOldClick, false, false},
    };
    const ::Window main = startBoard();
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(sxtest::waitFor([&] { return focusWithin(main); }, 10000)) << "the board never had the focus";
    const pid_t board = pid_;
    showOtherProgram();
    ASSERT_TRUE(sxtest::waitFor([&] { return viewable(other_); }, 10000)) << "the other program did not show";
    // Under load kwin shows the window before it frames and places it: a click meant for it
    // then lands on the board. It is clicked once framed and still in two looks 200 ms apart.
    Box last{};
    ASSERT_TRUE(sxtest::waitFor([&] {
        const Box now = onScreen(other_);
        const bool still = now.left == last.left && now.top == last.top;
        last = now;
        if (!still) pause(200);
        return still && topLevelOf(other_) != other_;
    }, 30000)) << "kwin never framed and placed the other program; " << desktopState();
    for (const auto& row : rows) {
        const Time before = serverTimeNow();
        // The server's clock counts milliseconds and moves on only as the server wakes: an
        // action made right after `before` can carry that same time, and kwin lets a request as
        // new as the active window's last action through. The user acts once the clock has
        // moved on, so that a launcher's click at `before` is older.
        ASSERT_TRUE(sxtest::waitFor([&] { return serverTimeNow() != before; }, 10000)) << "the server's clock stood";
        // The user works in the other program.
        ASSERT_TRUE(clickIntoOtherProgram())
            << row.name << ": the other program did not take the focus; " << desktopState();
        if (row.minimized) {
            XIconifyWindow(dpy_, main, DefaultScreen(dpy_));
            XFlush(dpy_);
            ASSERT_TRUE(sxtest::waitFor([&] { return iconic(main) && !viewable(main); }, 10000))
                << row.name << ": the board was not minimized; " << desktopState();
        }
        programEnvironment_.clear();
        if (row.launch != FromAShell) {
            const Time click = row.launch == FromALauncher ? serverTimeNow() : before;
            programEnvironment_.emplace_back("DESKTOP_STARTUP_ID", "launcher-1-test_TIME" + std::to_string(click));
        }
        startProgram();
        const int status = waitForExit(30000);
        pid_ = board;
        ASSERT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << row.name << ": wait status " << status;
        if (row.forward) {
            EXPECT_TRUE(sxtest::waitFor([&] { return viewable(main) && focusWithin(main); }, 10000))
                << row.name << ": the board did not come forward"
                << (hasState(main, "_NET_WM_STATE_DEMANDS_ATTENTION") ? " (it demands attention)" : "") << "; "
                << desktopState();
        } else {
            EXPECT_TRUE(sxtest::waitFor([&] { return hasState(main, "_NET_WM_STATE_DEMANDS_ATTENTION"); }, 10000))
                << row.name << ": kwin was not asked with the launcher's time; " << desktopState();
            // The board may take the server's focus for a moment, which kwin gives back.
            EXPECT_TRUE(sxtest::waitFor([&] { return focusWithin(other_); }, 10000))
                << row.name << ": the board took the focus; " << desktopState();
        }
        sxtest::saveScreenshot(dpy_, "program_instance_kwin_" + std::to_string(&row - rows));
    }
}

// A minimise that comes while the board is busy with its start is kept: what the start still
// had to do (what follows its first show, the answer to its box, which hands the activation
// back to the board) neither shows the board again nor asks the manager to activate it after
// the minimise was asked, which the manager would carry out first and then undo. The race is
// held open by stopping a process: the board's, as a loaded machine holds it, or the manager's,
// as a loaded one is slow to take what was asked of it. A second start brings the board back.
// Under each manager that minimises windows (i3 does not).
class ProgramMinimisedInItsStart : public UnderWindowManager<ProgramInstanceTest> {
protected:
    // Whether the manager minimises a window of another program asked to.
    bool managerMinimises() {
        OtherProgram probe(desk_.display());
        const ::Window xw = probe.open({300, 300, 500, 400});
        if (!sxtest::waitFor([&] { return viewable(xw); }, 10000)) return false;
        XIconifyWindow(dpy_, xw, DefaultScreen(dpy_));
        XFlush(dpy_);
        return sxtest::waitFor([&] { return iconic(xw) && !viewable(xw); }, 10000);
    }
    // The board's shadow in view: a shown window of the board's (or the manager's frame around
    // one) that stands around the board; 0 when none shows within 20 s.
    ::Window shownShadow(::Window main) {
        ::Window shadow = 0;
        sxtest::waitFor([&] {
            const Box board = onScreen(main);  // kwin frames a new window at the corner first
            for (::Window top : x11test::shownTopLevels(dpy_)) {
                const Box at = onScreen(top);
                if (top != topLevelOf(main) && at.left < board.left && at.right > board.right && at.top < board.top &&
                    at.bottom > board.bottom && holdsTheBoards(top, 0))
                    return (shadow = top) != 0;
            }
            return false;
        }, 20000);
        return shadow;
    }
    // Whether the window, or one inside it (a frame's client), is the board process's.
    bool holdsTheBoards(::Window xw, int depth) {
        bool ours = x11test::windowPid(dpy_, xw) == pid_;
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned inside = 0;
        if (!ours && depth < 2 && XQueryTree(dpy_, xw, &root, &parent, &children, &inside))
            for (unsigned i = 0; i < inside && !ours; ++i) ours = holdsTheBoards(children[i], depth + 1);
        if (children) XFree(children);
        return ours;
    }
    void minimise(::Window main) {
        XIconifyWindow(dpy_, main, DefaultScreen(dpy_));
        XSync(dpy_, False);
    }
    // The board held while the manager minimises it: it hears of that, and of whatever the
    // manager did with its other windows, all at once when it goes on.
    void minimiseStopped(::Window main, int waitMs) {
        ASSERT_TRUE(stopBoard()) << "the board was never stopped outside a grab of the server";
        minimise(main);
        const bool minimised = sxtest::waitFor([&] { return iconic(main) && !viewable(main); }, waitMs);
        ::kill(pid_, SIGCONT);
        ASSERT_TRUE(minimised) << "the manager did not minimise the stopped board; " << desktopState();
    }
    // Once the board has taken the minimise (its shadow, in view before, goes out of view, or
    // it is back in view) and the manager has taken all the board asked of it before (it
    // manages a window mapped after), the board is still minimised; a second start brings it
    // back.
    void expectKeptMinimised(::Window main, ::Window shadow) {
        ASSERT_TRUE(sxtest::waitFor([&] { return !viewable(shadow) || viewable(main); }, 20000))
            << "the board never took its minimise; " << desktopState();
        OtherProgram later(desk_.display());
        const ::Window mappedAfter = later.open({300, 300, 500, 400});
        ASSERT_TRUE(sxtest::waitFor([&] { return viewable(mappedAfter); }, 20000))
            << "the manager did not show a window mapped after; " << desktopState();
        sxtest::saveScreenshot(dpy_, std::string("program_minimised_in_its_start_") + windowManager_.name);
        EXPECT_TRUE(iconic(main) && !viewable(main)) << "the board came back by itself; " << desktopState();
        startAgain();
        if (HasFatalFailure()) return;
        EXPECT_TRUE(sxtest::waitFor([&] { return viewable(main); }, 10000))
            << "the second start did not bring the board back; " << desktopState();
    }
};

// The board stopped once its window and shadow show, the rest of its start to come, and
// minimised by the manager meanwhile.
TEST_P(ProgramMinimisedInItsStart, TheBoardHeldOnceItsWindowShows) {
    if (!managerMinimises()) GTEST_SKIP() << windowManager_.name << " minimises no window";
    startProgram();
    const ::Window main = waitForMainWindow();
    ASSERT_NE(main, 0u) << "the board did not show; " << desktopState();
    const ::Window shadow = shownShadow(main);
    ASSERT_NE(shadow, 0u) << "the board's shadow never showed; " << desktopState();
    minimiseStopped(main, 10000);
    if (HasFatalFailure()) return;
    expectKeptMinimised(main, shadow);
}

// The box that tells what the first start could not write on a full disk, answered with its
// key just after the board was minimised, the manager not yet come to the minimise: the
// board's activation, handed back as the box goes, reaches the manager after the minimise.
TEST_P(ProgramMinimisedInItsStart, TheStartsBoxAnsweredAsTheBoardIsMinimised) {
    if (!managerMinimises()) GTEST_SKIP() << windowManager_.name << " minimises no window";
    testutil::SmallFileSystem disk(512);
    if (!disk.mounted()) GTEST_SKIP() << "no right to mount a file system";
    ::Window main = 0, box = 0;
    startOnAFullDisk(disk, main, box);
    if (HasFatalFailure()) return;
    const ::Window shadow = shownShadow(main);
    ASSERT_NE(shadow, 0u) << "the board's shadow never showed; " << desktopState();
    const pid_t manager = desk_.managerGroup();
    ASSERT_EQ(::kill(-manager, SIGSTOP), 0);
    minimise(main);
    pressKey(XK_Return);
    const bool answered = sxtest::waitFor([&] { return !viewable(box); }, 10000);
    ::kill(-manager, SIGCONT);
    ASSERT_TRUE(answered) << "the box stayed; " << desktopState();
    expectKeptMinimised(main, shadow);
}

// The start's box still up when the board is minimised goes out of view with the board (the
// manager makes it an icon too), and a second start brings both back: the box shown over the
// board, not as an icon, which some managers take as the board's minimise and carry out again
// (openbox), while others leave the box an icon on the task bar under the board (marco).
TEST_P(ProgramMinimisedInItsStart, TheStartsBoxUpAsTheBoardIsMinimisedComesBackWithIt) {
    if (!managerMinimises()) GTEST_SKIP() << windowManager_.name << " minimises no window";
    testutil::SmallFileSystem disk(512);
    if (!disk.mounted()) GTEST_SKIP() << "no right to mount a file system";
    ::Window main = 0, box = 0;
    startOnAFullDisk(disk, main, box);
    if (HasFatalFailure()) return;
    // The box goes with the board where the manager makes transients icons too: the board
    // hears of the two at once, the box's icon maybe first, as a loaded machine has it.
    minimiseStopped(main, 20000);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(sxtest::waitFor([&] { return !viewable(box); }, 20000)) << "the box stayed; " << desktopState();
    startAgain();
    if (HasFatalFailure()) return;
    // The box given back to the manager (shown, or an icon), and then all the manager was
    // asked before taken: it manages a window mapped after.
    ASSERT_TRUE(sxtest::waitFor([&] { return viewable(main) && (viewable(box) || iconic(box)); }, 20000))
        << "the second start did not bring the board and its box back; " << desktopState();
    OtherProgram later(desk_.display());
    const ::Window mappedAfter = later.open({0, 0, 40, 40});
    ASSERT_TRUE(sxtest::waitFor([&] { return viewable(mappedAfter); }, 20000))
        << "the manager did not show a window mapped after; " << desktopState();
    sxtest::saveScreenshot(dpy_, std::string("program_box_back_with_the_board_") + windowManager_.name);
    EXPECT_TRUE(viewable(main) && !iconic(main)) << "the board went again; " << desktopState();
    EXPECT_TRUE(viewable(box) && !iconic(box)) << "the box came back as an icon; " << desktopState();
    const std::vector<::Window> shown = x11test::shownTopLevels(dpy_);
    const auto boxAt = std::find(shown.begin(), shown.end(), topLevelOf(box));
    EXPECT_LT(boxAt, std::find(shown.begin(), shown.end(), topLevelOf(main))) << "the box is not over the board; "
                                                                               << desktopState();
}

INSTANTIATE_TEST_SUITE_P(Desktops, ProgramMinimisedInItsStart,
                         ::testing::ValuesIn(sxtest::desktops::all()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sonivex
