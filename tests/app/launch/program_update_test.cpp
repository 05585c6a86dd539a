// The built program as its own update helper, in a temporary run directory: started by
// an "old" process that then ends, it waits for it, puts the downloaded program in place of
// the executable and starts it (a tiny stand-in program plays the new version, or the built
// program itself on a private X server). A batch or
// a download that is not right leaves the executable as it was, still working, and says
// why on the standard error, and the old program is started again.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <memory>
#include <thread>

#include "app/core/SelfUpdate.h"
#include "app/core/SoundBoardFile.h"
#include "platform/backend/x11/DesktopSession.h"
#include "platform/backend/x11/x11_fixtures.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/instancelock.h"
#include "platform/kernel/process.h"
#include "platform/net/ConnectTo.h"
#include "support/EnvVar.h"
#include "support/SoundSite.h"
#include "support/WaitFor.h"

namespace sonivex {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeAll(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string batchFor(const std::string& exe) {
    return "@echo off\r\nTaskkill /f /im " + exe + "\r\nDel " + exe + "\r\nren KORVEL5.exe.tmp " + exe +
           "\r\nstart " + exe + "\r\nDel %0\r\nExit";
}

// Runs a command line through the shell and gives its exit status and what it wrote to
// the standard error.
int runShell(const std::string& command, std::string* errors) {
    // One file per test process: ctest runs the tests of this file side by side.
    const fs::path errorFile = fs::temp_directory_path() / ("sx-update-err-" + std::to_string(::getpid()));
    const std::string withErrors = command + " 2>" + errorFile.string();
    const int status = std::system(withErrors.c_str());
    if (errors != nullptr) *errors = readAll(errorFile);
    fs::remove(errorFile);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ProgramUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("sx-update-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "bin");
        fs::create_directories(root_ / "run");
        // The executable in a folder of its own. A rename over the name leaves the built one
        // alone.
        placeProgram(SX_PROGRAM_PATH);
        ::setenv("SX_UPDATE_MARKER", marker().c_str(), 1);
        // A program started again after a stopped update finds another instance holding
        // the lock and gives way at once, without a window.
        fs::create_directories(root_ / "runtime");
        fs::permissions(root_ / "runtime", fs::perms::owner_all, fs::perm_options::replace);
        runtime_ = std::make_unique<testutil::EnvVar>("XDG_RUNTIME_DIR", (root_ / "runtime").string());
        dataHome_ = std::make_unique<testutil::EnvVar>("XDG_DATA_HOME", (root_ / "data").string());
        // The lock guards the program's data folder: held here on the one it starts on.
        fs::create_directories(root_ / "data" / "sonivex");
        platform::setRunDirectory((root_ / "data" / "sonivex").string());
        instance_ = std::make_unique<platform::InstanceLock>("Sonivex");
        platform::setRunDirectory("");
        ASSERT_TRUE(instance_->acquired());
        // ... and it answers the program started again, as a running board does.
        const int channel = instance_->callChannel();
        ASSERT_GE(channel, 0) << instance_->channelFailure();
        answerer_ = std::thread([this, channel] {
            while (!stopAnswering_) {
                pollfd wait{channel, POLLIN, 0};
                if (::poll(&wait, 1, 50) == 1) instance_->takeCalls();
            }
        });
    }
    void TearDown() override {
        stopAnswering_ = true;
        if (answerer_.joinable()) answerer_.join();
        instance_.reset();
        dataHome_.reset();
        runtime_.reset();
        ::unsetenv("SX_UPDATE_MARKER");
        fs::remove_all(root_);
    }
    // The executable at exe(): a hard link to a built one where it can be (the built
    // program is large), else a copy.
    void placeProgram(const char* built) {
        fs::remove(exe());
        std::error_code linked;
        fs::create_hard_link(built, exe(), linked);
        if (linked) fs::copy_file(built, exe());
    }
    // The program with the tests' hooks (program_seams.cpp), whose helper takes its waits
    // shortened from the environment.
    void useProgramWithShortWaits() { placeProgram(SX_SEAMED_PROGRAM_PATH); }
    // Whether a process runs the program at exe(), seen through /proc.
    bool programRunning() const {
        for (const auto& entry : fs::directory_iterator("/proc")) {
            std::error_code ignored;
            if (fs::read_symlink(entry.path() / "exe", ignored) == exe()) return true;
        }
        return false;
    }

    fs::path exe() const { return root_ / "bin" / "sonivex"; }
    fs::path run() const { return root_ / "run"; }
    fs::path marker() const { return root_ / "started.txt"; }

    // The helper started by a process that ends 200 ms later without waiting for it; the
    // helper's exit status (-1 when it did not end within 10 s) and its standard error.
    int helperStatus(std::string* errors) {
        const fs::path status = root_ / "status", err = root_ / "errors";
        fs::remove(status);
        const std::string helper = exe().string() + " --carry-out-update " + (run() / "5update.bat").string();
        runShell("/bin/sh -c '( " + helper + " $$ 2>" + err.string() + "; echo $? >" + status.string() +
                     " ) & sleep 0.2'",
                 nullptr);
        // The helper's own waits end well within this; a start of the sanitized program on a
        // loaded machine can take more than ten seconds of it.
        for (int waited = 0; waited < 40000 && readAll(status).find('\n') == std::string::npos; waited += 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        *errors = readAll(err);
        const std::string code = readAll(status);
        return code.empty() ? -1 : std::stoi(code);
    }
    // Whether the helper started by helperStatus has ended, up to 10 s.
    bool waitForHelper() {
        return sxtest::waitFor([&] { return readAll(root_ / "status").find('\n') != std::string::npos; }, 10000);
    }
    // The helper refused the update: the executable as it was, nothing left beside it, the
    // old program started again (and giving way to the running one), and still the program.
    void expectOldProgramKept(const std::string& name, std::uintmax_t size) {
        std::string errors;
        EXPECT_EQ(helperStatus(&errors), 1) << name;
        EXPECT_FALSE(fs::exists(marker())) << name;
        EXPECT_EQ(fs::file_size(exe()), size) << name;
        EXPECT_FALSE(fs::exists(exe().string() + ".update-new")) << name;
        EXPECT_FALSE(fs::exists(exe().string() + ".update-old")) << name;
        EXPECT_FALSE(fs::exists(exe().string() + ".update-shown")) << name;
        EXPECT_NE(errors.find("the old program was started again"), std::string::npos) << name << ": " << errors;
        for (int waited = 0; waited < 5000 && programRunning(); waited += 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(programRunning()) << name << ": the program started again gave way to the running one";
        EXPECT_EQ(runShell(exe().string() + " --carry-out-update", &errors), 1) << name;
        EXPECT_NE(errors.find("update:"), std::string::npos) << name;
    }
    // The update fetched into the run directory as the update window fetches it.
    platform::net::TransferResult fetchUpdate(const std::string& address) {
        platform::net::TransferOptions options;
        setUpdateTransferOptions(options, address, run().string(), {});
        const auto task = platform::net::DownloadTask::start(options);
        for (int waited = 0; waited < 60000 && !task->finished(); waited += 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return task->result();
    }

    fs::path root_;
    std::unique_ptr<testutil::EnvVar> runtime_, dataHome_;
    std::unique_ptr<platform::InstanceLock> instance_;
    std::thread answerer_;
    std::atomic<bool> stopAnswering_{false};
};

TEST_F(ProgramUpdateTest, TheHelperPutsTheNewProgramInPlaceAndStartsIt) {
    const std::string standIn = readAll(SX_UPDATE_STAND_IN);
    ASSERT_FALSE(standIn.empty());
    writeAll(run() / "KORVEL5.exe.tmp", standIn);
    writeAll(run() / "5update.bat", batchFor("sonivex"));
    const std::string helper = exe().string() + " --carry-out-update " + (run() / "5update.bat").string();
    std::string errors;
    // The old process: starts the helper with its own id, then ends.
    const int status = runShell("/bin/sh -c '" + helper + " $$ & sleep 0.3'", &errors);
    ASSERT_EQ(status, 0) << errors;
    for (int waited = 0; waited < 10000 && !fs::exists(marker()); waited += 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(fs::exists(marker())) << "the new program did not start";
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(readAll(marker()), "started with 1 argument(s) as " + exe().string());
    EXPECT_EQ(readAll(exe()), standIn) << "the executable is the new program";
    EXPECT_TRUE(fs::is_regular_file(exe()));
    EXPECT_NE(fs::status(exe()).permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_FALSE(fs::exists(exe().string() + ".update-old")) << "the old one is let go once the new one runs";
    EXPECT_FALSE(fs::exists(exe().string() + ".update-new"));
    EXPECT_FALSE(fs::exists(exe().string() + ".update-shown")) << "the helper takes the new program's mark";
    EXPECT_FALSE(fs::exists(run() / "5update.bat"));
    EXPECT_FALSE(fs::exists(run() / "KORVEL5.exe.tmp"));
    EXPECT_EQ(runShell(std::string(SX_PROGRAM_PATH) + " --carry-out-update", &errors), 1)
        << "the built program is still itself";
    EXPECT_NE(errors.find("update:"), std::string::npos);
}

TEST_F(ProgramUpdateTest, AWrongBatchOrDownloadLeavesTheProgramInPlaceAndWorking) {
    std::string otherMachine = readAll(SX_UPDATE_STAND_IN);
    otherMachine[18] = 40;  // 32-bit ARM
    struct Row {
        const char* name;
        std::string batch;
        std::optional<std::string> download;
        const char* reason;
    };
    const Row rows[] = {
        {"html page", batchFor("sonivex"), "<html><body>new version</body></html>", "not a program of this machine"},
        {"other machine", batchFor("sonivex"), otherMachine, "not a program of this machine"},
        {"no download", batchFor("sonivex"), std::nullopt, "not a program of this machine"},
        {"batch for another program", batchFor("board.exe"), readAll(SX_UPDATE_STAND_IN), "not this program's"},
        {"batch with more in it", batchFor("sonivex") + "\r\nrm -rf /", readAll(SX_UPDATE_STAND_IN),
         "not this program's"},
    };
    const auto before = fs::file_size(exe());
    for (const Row& row : rows) {
        fs::remove(run() / "KORVEL5.exe.tmp");
        writeAll(run() / "5update.bat", row.batch);
        if (row.download) writeAll(run() / "KORVEL5.exe.tmp", *row.download);
        std::string errors;
        EXPECT_EQ(helperStatus(&errors), 1) << row.name;
        EXPECT_NE(errors.find(row.reason), std::string::npos) << row.name << ": " << errors;
        expectOldProgramKept(row.name, before);
    }
}

// A new version that answers the start check but dies at every ordinary start: the helper
// waits for it to show its window, sees it end first, and puts the old program back.
TEST_F(ProgramUpdateTest, ANewVersionThatCrashesAtItsStartGivesTheOldProgramBack) {
    const std::string program = readAll(exe());
    writeAll(run() / "KORVEL5.exe.tmp", readAll(SX_UPDATE_STAND_IN));
    writeAll(run() / "5update.bat", batchFor("sonivex"));
    testutil::EnvVar crashes("SX_STAND_IN_CRASHES", "1");
    std::string errors;
    EXPECT_EQ(helperStatus(&errors), 1);
    EXPECT_NE(errors.find("did not start and show its window"), std::string::npos) << errors;
    EXPECT_TRUE(readAll(exe()) == program) << "the executable is the old program again";
    expectOldProgramKept("crashing new version", program.size());
}

// A new version that answers the start check, then hangs at its start: no window, no end.
// It would hold the program's lock, and the old program put back would give way to it: the
// helper ends it, asking first and killing one that does not listen, and the old program
// gets its name back and is started again.
TEST_F(ProgramUpdateTest, ANewVersionThatHangsAtItsStartIsEndedAndTheOldProgramGivenBack) {
    useProgramWithShortWaits();
    const std::string program = readAll(exe());
    // A hung start is seen after a second here, not the minute a real start may take.
    testutil::EnvVar shortWait("SONIVEX_UPDATE_SHOWN_WAIT_MS", "1000");
    const fs::path pidFile = root_ / "hung.pid";
    testutil::EnvVar hangs("SX_STAND_IN_HANGS", pidFile.string());
    for (const bool ignoresTerm : {false, true}) {
        SCOPED_TRACE(ignoresTerm ? "deaf to a request to end" : "ends when asked");
        std::optional<testutil::EnvVar> deaf;
        if (ignoresTerm) deaf.emplace("SX_STAND_IN_IGNORES_TERM", "1");
        fs::remove(pidFile);
        writeAll(run() / "KORVEL5.exe.tmp", readAll(SX_UPDATE_STAND_IN));
        writeAll(run() / "5update.bat", batchFor("sonivex"));
        std::string errors;
        EXPECT_EQ(helperStatus(&errors), 1);
        EXPECT_NE(errors.find("did not start and show its window"), std::string::npos) << errors;
        const std::string pid = readAll(pidFile);
        ASSERT_FALSE(pid.empty()) << "the new version did not start";
        const bool ended = platform::waitForProcessEnd(std::stoi(pid), 0);
        EXPECT_TRUE(ended) << "the hung new version still runs after the helper";
        if (!ended) ::kill(std::stoi(pid), SIGKILL);
        EXPECT_TRUE(readAll(exe()) == program) << "the executable is the old program again";
        EXPECT_FALSE(fs::exists(exe().string() + ".update-old"));
        EXPECT_FALSE(fs::exists(exe().string() + ".update-new"));
        EXPECT_FALSE(fs::exists(exe().string() + ".update-shown"));
        EXPECT_NE(errors.find("the old program was started again"), std::string::npos) << errors;
        for (int waited = 0; waited < 5000 && programRunning(); waited += 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(programRunning()) << "the program started again gave way to the running one";
    }
}

// A new version that shows no sign of life at its start (no window, no work done) is given
// up once it has been silent for the bound, not after the whole wait for its window; one
// whose start is slow but busy is still running past that bound, shows its window and is
// kept.
TEST_F(ProgramUpdateTest, ASilentStartIsGivenUpAfterTheSilenceBoundABusyOneIsKept) {
    useProgramWithShortWaits();
    const std::string program = readAll(exe());
    const std::string standIn = readAll(SX_UPDATE_STAND_IN);
    // The silence is shortened to two seconds; the whole wait keeps its minute, longer than
    // helperStatus waits for the helper.
    testutil::EnvVar silence("SONIVEX_UPDATE_SILENCE_MS", "2000");
    const fs::path pidFile = root_ / "hung.pid";
    {
        testutil::EnvVar hangs("SX_STAND_IN_HANGS", pidFile.string());
        writeAll(run() / "KORVEL5.exe.tmp", standIn);
        writeAll(run() / "5update.bat", batchFor("sonivex"));
        std::string errors;
        EXPECT_EQ(helperStatus(&errors), 1) << "the helper still waits for a silent new version";
        EXPECT_NE(errors.find("did not start and show its window"), std::string::npos) << errors;
        const std::string pid = readAll(pidFile);
        ASSERT_FALSE(pid.empty()) << "the new version did not start";
        if (!platform::waitForProcessEnd(std::stoi(pid), 0)) {
            ADD_FAILURE() << "the silent new version still runs";
            ::kill(std::stoi(pid), SIGKILL);
            EXPECT_TRUE(waitForHelper()) << "the helper did not end once its new version had";
        }
        EXPECT_TRUE(readAll(exe()) == program) << "the executable is the old program again";
        EXPECT_FALSE(fs::exists(exe().string() + ".update-old"));
        EXPECT_NE(errors.find("the old program was started again"), std::string::npos) << errors;
    }
    {
        // Three times the bound of silence at work before its window shows.
        testutil::EnvVar works("SX_STAND_IN_WORKS_MS", "6000");
        writeAll(run() / "KORVEL5.exe.tmp", standIn);
        writeAll(run() / "5update.bat", batchFor("sonivex"));
        std::string errors;
        EXPECT_EQ(helperStatus(&errors), 0) << errors;
        EXPECT_EQ(readAll(marker()), "started with 1 argument(s) as " + exe().string());
        EXPECT_TRUE(readAll(exe()) == standIn) << "the busy new version was kept";
        EXPECT_FALSE(fs::exists(exe().string() + ".update-old"));
    }
}

// The new version waits on its start-up's box of the hotkeys it could not have (another
// program holds the one of its board's sound), which uses no processor: its window is
// built, it is alive, and the helper keeps it, with its box up. The new version is the
// built program on a private X server under openbox.
TEST_F(ProgramUpdateTest, ANewVersionThatWaitsOnItsStartUpBoxIsKept) {
    useProgramWithShortWaits();
    sxtest::DesktopSession desk;
    if (!desk.start(sxtest::desktops::openbox())) GTEST_SKIP() << desk.why();
    Display* holder = x11test::grabCtrlKeyElsewhere(desk.probe(), XK_F9);
    ASSERT_TRUE(holder);
    const fs::path data = root_ / "desktop-data" / "sonivex";
    fs::create_directories(data);
    writeAll(data / "qvdat.dll", "[shifou]\r\nshouci=2016\r\n[yinxia0]\r\nfenlei=2\r\n[rejian]\r\nqiyong=shi\r\n");
    const SoundRecord tile{"taken【快捷键Ctrl + F9】", (data / "taken.mp3").string()};
    ASSERT_TRUE(writeSoundBoardFile((data / "datlieb1.dll").string(), {{"默认音效(0)", {}}, {"铃声(1)", {tile}}}));
    testutil::EnvVar dataHome("XDG_DATA_HOME", data.parent_path().string());
    testutil::EnvVar display("DISPLAY", desk.display());
    testutil::EnvVar assets("SX_ASSETS", SX_SOURCE_DIR "/assets");
    testutil::EnvVar audio("SDL_AUDIODRIVER", "dummy");
    // A bound of silence the box outlasts by far, while the helper waits.
    testutil::EnvVar silence("SONIVEX_UPDATE_SILENCE_MS", "3000");
    writeAll(run() / "KORVEL5.exe.tmp", readAll(SX_PROGRAM_PATH));
    writeAll(run() / "5update.bat", batchFor("sonivex"));
    std::string errors;
    EXPECT_EQ(helperStatus(&errors), 0) << errors;
    EXPECT_EQ(errors.find("did not start and show its window"), std::string::npos) << errors;
    EXPECT_FALSE(fs::exists(exe().string() + ".update-old")) << "the old program is still kept to be put back";
    const std::string boxTitle = reinterpret_cast<const char*>(u8"提示");
    EXPECT_TRUE(sxtest::waitFor([&] { return x11test::windowTitled(desk.probe(), boxTitle) != 0; }, 10000))
        << "the new version's box is not up";
    EXPECT_TRUE(programRunning()) << "the kept new version does not run";
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::error_code ignored;
        if (fs::read_symlink(entry.path() / "exe", ignored) == exe()) ::kill(std::stoi(entry.path().filename()), SIGKILL);
    }
    XCloseDisplay(holder);
}

// The first process that opens the file is held there and crashes (SIGSEGV); every later
// open goes through. A kernel's permission events hold the opener until they are answered.
class CrashAtFirstOpen {
public:
    explicit CrashAtFirstOpen(const fs::path& file) {
        // The events name the thread that opens: the crash is that thread's, as a fault in
        // its read would be. Sent to the process, any thread may take it, and under the
        // sanitizers, whose report of it takes a while, the opening thread went on meanwhile
        // and the window showed.
        fd_ = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC | FAN_NONBLOCK | FAN_REPORT_TID, O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) return;
        if (::fanotify_mark(fd_, FAN_MARK_ADD, FAN_OPEN_PERM, AT_FDCWD, file.c_str()) != 0) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
        watcher_ = std::thread([this] { answer(); });
    }
    ~CrashAtFirstOpen() {
        stop_ = true;
        if (watcher_.joinable()) watcher_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    bool ready() const { return fd_ >= 0; }
    pid_t crashed() const { return crashed_; }  // the thread that opened first

private:
    void answer() {
        alignas(fanotify_event_metadata) char buffer[4096];
        while (!stop_) {
            pollfd readable{fd_, POLLIN, 0};
            if (::poll(&readable, 1, 20) <= 0) continue;
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            if (got <= 0) continue;
            auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
            for (ssize_t left = got; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
                if (event->fd < 0) continue;
                if (crashed_ == 0) {
                    crashed_ = event->pid;
                    ::syscall(SYS_tkill, event->pid, SIGSEGV);
                }
                const fanotify_response response{event->fd, FAN_ALLOW};
                [[maybe_unused]] const ssize_t written = ::write(fd_, &response, sizeof response);
                ::close(event->fd);
            }
        }
    }

    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<pid_t> crashed_{0};
    std::thread watcher_;
};

// The new version's window is built, and it crashes in the restore, as it reads the board:
// it never said its start worked, and the helper puts the old program back.
TEST_F(ProgramUpdateTest, ANewVersionThatCrashesInItsRestoreGivesTheOldProgramBack) {
    sxtest::DesktopSession desk;
    if (!desk.start(sxtest::desktops::openbox())) GTEST_SKIP() << desk.why();
    const fs::path data = root_ / "desktop-data" / "sonivex";
    fs::create_directories(data);
    writeAll(data / "qvdat.dll", "[shifou]\r\nshouci=2016\r\n");
    ASSERT_TRUE(writeSoundBoardFile((data / "datlieb1.dll").string(), {{"默认音效(0)", {}}}));
    CrashAtFirstOpen crash(data / "datlieb1.dll");
    if (!crash.ready()) GTEST_SKIP() << "no permission events of the file system here (root is needed)";
    testutil::EnvVar dataHome("XDG_DATA_HOME", data.parent_path().string());
    testutil::EnvVar display("DISPLAY", desk.display());
    testutil::EnvVar assets("SX_ASSETS", SX_SOURCE_DIR "/assets");
    testutil::EnvVar audio("SDL_AUDIODRIVER", "dummy");
    const std::string program = readAll(exe());
    writeAll(run() / "KORVEL5.exe.tmp", program);
    writeAll(run() / "5update.bat", batchFor("sonivex"));
    std::string errors;
    EXPECT_EQ(helperStatus(&errors), 1) << errors;
    EXPECT_NE(crash.crashed(), 0) << "the new version never read its board";
    EXPECT_NE(errors.find("did not start and show its window"), std::string::npos) << errors;
    EXPECT_NE(errors.find("the old program was started again"), std::string::npos) << errors;
    EXPECT_FALSE(fs::exists(exe().string() + ".update-old"));
    EXPECT_FALSE(fs::exists(exe().string() + ".update-shown"));
    EXPECT_TRUE(readAll(exe()) == program);
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::error_code ignored;
        if (fs::read_symlink(entry.path() / "exe", ignored) == exe()) ::kill(std::stoi(entry.path().filename()), SIGKILL);
    }
}

// Run by bash as the first process of a pid namespace of its own: the old process starts
// the helper and ends. The new version ends at its start, and a process takes its id as
// soon as it is free (see the stand-in). Once the helper has ended, the result file gets
// the new version's id, the bystander's (0 when it never got that id), the bystander's
// state ("gone" when it no longer exists) and the helper's exit status.
constexpr const char* kBystanderScript = R"sh(exe=$1 batch=$2 result=$3
/bin/sh -c '( "$0" --carry-out-update "$1" $$; echo $? >"$2.status" ) & sleep 0.2' "$exe" "$batch" "$result"
SECONDS=0
until [ -s "$result.status" ] && [ -s "$result.taken" ] || [ $SECONDS -ge 60 ]; do sleep 0.01; done
read new bystander <"$result.taken"
state=$(cut -d' ' -f3 /proc/$bystander/stat 2>/dev/null)
echo "$new $bystander ${state:-gone} $(cat "$result.status")" >"$result"
)sh";

// A new version that ends at its start frees its process id, and another process may take
// it at once: here it does, while the helper's watching thread is stopped. The helper
// signals its own child only: the process that took the id is left alone, however long the
// helper waits for the new version's window.
TEST_F(ProgramUpdateTest, AProcessThatTakesTheNewVersionsFreedIdIsLeftAlone) {
    useProgramWithShortWaits();
    if (runShell("unshare -rpf --mount-proc true", nullptr) != 0)
        GTEST_SKIP() << "no pid namespace can be made here";
    const std::string program = readAll(exe());
    writeAll(run() / "KORVEL5.exe.tmp", readAll(SX_UPDATE_STAND_IN));
    writeAll(run() / "5update.bat", batchFor("sonivex"));
    const fs::path result = root_ / "bystander", script = root_ / "bystander.sh";
    writeAll(script, kBystanderScript);
    testutil::EnvVar freesId("SX_STAND_IN_FREES_ID", result.string() + ".taken");
    testutil::EnvVar shortWait("SONIVEX_UPDATE_SHOWN_WAIT_MS", "2000");
    std::string errors;
    ASSERT_EQ(runShell("unshare -rpf --mount-proc /bin/bash " + script.string() + " " + exe().string() + " " +
                           (run() / "5update.bat").string() + " " + result.string(),
                       &errors),
              0)
        << errors;
    std::istringstream seen(readAll(result));
    int newVersion = 0, bystander = 0, status = -1;
    std::string state;
    seen >> newVersion >> bystander >> state >> status;
    ASSERT_GT(newVersion, 0) << "the new version did not start: " << errors;
    EXPECT_EQ(bystander, newVersion) << "the bystander never got the freed id";
    EXPECT_TRUE(state == "S" || state == "R") << "the bystander was ended: " << state;
    EXPECT_EQ(status, 1);
    EXPECT_NE(errors.find("did not start and show its window"), std::string::npos) << errors;
    EXPECT_TRUE(readAll(exe()) == program) << "the executable is the old program again";
}

// The stand-in with its program interpreter renamed: the system cannot start it.
std::string withoutInterpreter(std::string program) {
    const std::size_t at = program.find("/ld-linux");
    if (at != std::string::npos) program[at + 1] = 'X';
    return program;
}

// An update site that misbehaves, over https as an update is fetched: what it serves never
// becomes the program. Each file is first judged as the update window judges it, then
// handed to the helper all the same, which refuses it too.
TEST_F(ProgramUpdateTest, AHostileUpdateSiteNeverReplacesTheProgram) {
    sxtest::SoundSite site;
    const std::string pem = (root_ / "site.pem").string();
    ASSERT_TRUE(site.enableTls(pem));
    platform::net::setTrustedCertificates(pem);
    const std::string standIn = readAll(SX_UPDATE_STAND_IN);
    std::string otherMachine = standIn;
    otherMachine[18] = 40;  // 32-bit ARM
    const std::string program = readAll(SX_PROGRAM_PATH);
    ASSERT_GT(program.size(), 2000000u);
    ASSERT_NE(withoutInterpreter(standIn), standIn);
    site.serve("/cut", program.substr(0, 1000000));
    site.serve("/no-start", withoutInterpreter(standIn));
    site.serve("/no-answer", readAll("/bin/true"));
    site.serve("/other", otherMachine);
    site.serve("/plain", standIn);
    site.serve("/moved", "", "302 Found", {"Location: " + site.address("/plain")});
    struct Row {
        const char* path;
        bool windowRefuses;
        const char* helperSays;
    };
    const Row rows[] = {
        {"/cut", true, "not whole"},
        {"/no-start", false, "start check"},
        {"/no-answer", false, "start check"},
        {"/other", true, "not a program of this machine"},
        {"/moved", true, "not a program of this machine"},
    };
    const auto before = fs::file_size(exe());
    for (const Row& row : rows) {
        fs::remove(run() / "KORVEL5.exe.tmp");
        const platform::net::TransferResult fetched = fetchUpdate(site.tlsAddress(row.path));
        std::string file = readAll(run() / "KORVEL5.exe.tmp");
        EXPECT_EQ(downloadRefusal(fetched, file).empty(), !row.windowRefuses) << row.path << ": " << fetched.error;
        writeAll(run() / "5update.bat", batchFor("sonivex"));
        std::string errors;
        EXPECT_EQ(helperStatus(&errors), 1) << row.path;
        EXPECT_NE(errors.find(row.helperSays), std::string::npos) << row.path << ": " << errors;
        expectOldProgramKept(row.path, before);
    }
    int plain = 0;
    for (const auto& request : site.requests()) plain += request.target == "/plain" ? 1 : 0;
    EXPECT_EQ(plain, 0) << "the redirect to http was not followed";

    site.misbehave("/endless", sxtest::SoundSite::Misbehaviour::EndlessBody);
    const platform::net::TransferResult endless = fetchUpdate(site.tlsAddress("/endless"));
    EXPECT_EQ(endless.failure, platform::net::TransferFailure::TooLarge) << endless.error;
    EXPECT_LE(fs::file_size(run() / "KORVEL5.exe.tmp"), static_cast<std::uintmax_t>(kUpdateMaxBytes));
    EXPECT_NE(downloadRefusal(endless, "").find("过大"), std::string::npos);
    platform::net::setTrustedCertificates("");
}

}  // namespace
}  // namespace sonivex
