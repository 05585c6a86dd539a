// The settings file as a user meets it, the built program on a private X server with openbox.
// A settings file another program grew (a section "[other]" of junk keys, 96 bytes a line,
// appended to the file of a first start, to 40 MB) starts the board with the bytes it read by
// the time its window shows about one file's size beyond a plain start's, not one per key it
// asks (a link another user planted at the settings file is program_planted_links_x11_test's).
// On such a file a settings switch and a page change are answered by the window while the
// writer thread writes the file: the window's thread reads and writes a small part of it at
// most; and an end signal right after a click still writes what the click set.
// Screenshots go to artifacts/ (program_settings_file_*.png).
#include "program_planted_link.h"

#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>

namespace sonivex {
namespace {

using namespace launchtest;

class ProgramSettingsFileTest : public PlantedLinkDesktop {
protected:
    // The bytes the program's reads took so far (rchar of /proc/<pid>/io), -1 when unknown.
    long long bytesRead() const {
        std::ifstream io("/proc/" + std::to_string(pid_) + "/io");
        std::string name;
        long long value = -1;
        while (io >> name >> value)
            if (name == "rchar:") return value;
        return -1;
    }
    // The bytes the window's thread (the process's first) read and wrote so far (rchar and
    // wchar of /proc/<pid>/task/<pid>/io), -1 when unknown.
    std::pair<long long, long long> windowThreadBytes() const {
        std::ifstream io("/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) + "/io");
        std::string name;
        long long value = 0;
        std::pair<long long, long long> bytes{-1, -1};
        while (io >> name >> value) {
            if (name == "rchar:") bytes.first = value;
            if (name == "wchar:") bytes.second = value;
        }
        return bytes;
    }
    // A figure of the program's /proc/<pid>/status ("VmRSS:", "VmHWM:" in kB, "Threads:"), -1
    // when unknown.
    long long status(const std::string& name) const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
        std::string word;
        long long value = -1;
        while (in >> word)
            if (word == name && in >> value) return value;
        return -1;
    }
    // The program's peak of resident memory set back to what it holds now.
    void resetPeakMemory() const { std::ofstream("/proc/" + std::to_string(pid_) + "/clear_refs") << "5"; }
    // The settings file of a first start, grown by another program to 40 MB of junk keys in a
    // section of its own, which that program is done with (its change a second old); its size.
    std::uintmax_t growSettings() {
        const fs::path settings = dataFolder() / "qvdat.dll";
        constexpr std::size_t kGrownSize = 40 * 1000 * 1000;
        {
            std::ofstream out(settings, std::ios::binary | std::ios::app);
            out << "[other]\r\n";
            std::string line;
            for (std::size_t n = 0, size = fs::file_size(settings) + 9; size < kGrownSize; ++n, size += line.size()) {
                line = "junk" + std::to_string(n) + "=";
                line.resize(94, 'x');
                line += "\r\n";
                out << line;
            }
        }
        const bool settled = sxtest::waitFor([&] {
            struct stat st {};
            return ::stat(settings.c_str(), &st) == 0 && std::time(nullptr) - st.st_ctim.tv_sec >= 1;
        }, 10000);
        return settled ? fs::file_size(settings) : 0;
    }
    // The first start, which makes the settings file, ended.
    void firstStart() {
        startProgram();
        ASSERT_TRUE(waitForMainWindow()) << "the first start showed no window; " << desktopState();
        ASSERT_TRUE(closeBoard()) << desktopState();
    }
    static double secondsSince(const timespec& from) {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<double>(now.tv_sec - from.tv_sec) + (now.tv_nsec - from.tv_nsec) / 1e9;
    }
    // Ends the board through the window manager's close; true once it ended with code 0.
    bool closeBoard() {
        if (runTool({"wmctrl", "-c", "SonivexV6.0"}) != 0) return false;
        const int status = waitForExit(60000);
        return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
};

TEST_F(ProgramSettingsFileTest, AGrownSettingsFileIsReadAboutOnceAtTheStart) {
    startProgram();
    ASSERT_TRUE(waitForMainWindow()) << "the first start showed no window; " << desktopState();
    ASSERT_TRUE(closeBoard()) << desktopState();
    // What a plain later start reads by its window: the libraries, fonts, pictures and lists.
    startProgram();
    ASSERT_TRUE(waitForMainWindow()) << "the later start showed no window; " << desktopState();
    const long long plain = bytesRead();
    ASSERT_GT(plain, 0);
    ASSERT_TRUE(closeBoard()) << desktopState();

    const fs::path settings = dataFolder() / "qvdat.dll";
    // The other program is done with the file well before the board starts.
    const std::uintmax_t grownSize = growSettings();
    ASSERT_GT(grownSize, 0u) << "the grown file's change did not settle";

    timespec started{}, shown{};
    ::clock_gettime(CLOCK_MONOTONIC, &started);
    startProgram();
    const ::Window main = waitForMainWindow();
    ::clock_gettime(CLOCK_MONOTONIC, &shown);
    ASSERT_TRUE(main) << "the start with the grown file showed no window; " << desktopState();
    const long long grown = bytesRead();
    const double seconds = static_cast<double>(shown.tv_sec - started.tv_sec) + (shown.tv_nsec - started.tv_nsec) / 1e9;
    sxtest::saveScreenshot(dpy_, "program_settings_file_grown");
    std::printf("settings file %ju bytes: window after %.2f s, %lld bytes read (a plain start %lld): %.2fx the file\n",
                grownSize, seconds, grown, plain, static_cast<double>(grown - plain) / static_cast<double>(grownSize));
    EXPECT_LT(static_cast<double>(grown - plain), 1.5 * static_cast<double>(grownSize)) << "the start read the file more than once";
    ASSERT_TRUE(closeBoard()) << desktopState();
    EXPECT_NE(fileText(settings).find("junk7="), std::string::npos) << "the other program's keys were lost";
}

// The settings page of a board whose settings file another program grew to 40 MB: the switch
// "退出时保存左侧导航位置" turns and the third page shows while the writer thread writes the
// file, the window's thread reading and writing a small part of it at most (it read and wrote
// the whole file twice for each click, holding the window for seconds).
TEST_F(ProgramSettingsFileTest, ASwitchAndAPageChangeOnAGrownFileLeaveTheWindowsThreadFree) {
    constexpr Box kRestorePageSwitch{314, 154, 332, 172};
    firstStart();
    if (HasFatalFailure()) return;
    const std::uintmax_t grownSize = growSettings();
    ASSERT_GT(grownSize, 0u);
    ::Window main = 0;
    Box at;
    startOnPage(4, main, at);
    if (HasFatalFailure()) return;
    // The page change to the settings page written, as the writer writes it.
    ASSERT_TRUE(sxtest::waitFor([&] { return fileText(dataFolder() / "qvdat.dll").find("weizhi=4") != std::string::npos; }, 60000));
    // The threads the board runs with no write under way (the writer thread ends when idle).
    long long idleThreads = -1;
    ASSERT_TRUE(sxtest::waitFor([&] {
        const long long now = status("Threads:");
        if (now == idleThreads) return true;
        idleThreads = now;
        pause(200);
        return false;
    }, 30000));
    const std::pair<long long, long long> before = windowThreadBytes();
    ASSERT_GE(before.first, 0);
    resetPeakMemory();
    const long long residentBefore = status("VmRSS:");

    const std::vector<unsigned long> switchOff = pageArea(at, kRestorePageSwitch);
    timespec clicked{};
    ::clock_gettime(CLOCK_MONOTONIC, &clicked);
    ASSERT_TRUE(clickOn(main, at.left + kRestorePageSwitch.left + 8, at.top + kRestorePageSwitch.top + 8));
    pointerTo(at.left + kNavCentreX, at.top + kPageBottom - 11);
    ASSERT_TRUE(sxtest::waitFor([&] { return pageArea(at, kRestorePageSwitch) != switchOff; }, 30000)) << "the switch did not turn";
    const double switchSeconds = secondsSince(clicked);
    sxtest::saveScreenshot(dpy_, "program_settings_file_switch");

    // The switch's turn is drawn as a short animation: the page settles before the next click.
    const std::vector<unsigned long> settingsPage = settledPage(at);
    ASSERT_FALSE(settingsPage.empty()) << "the settings page never settled";
    ::clock_gettime(CLOCK_MONOTONIC, &clicked);
    ASSERT_TRUE(clickOn(main, at.left + kNavCentreX, at.top + kFirstNavCentreY + 2 * kNavPitch));
    pointerTo(at.left + kNavCentreX, at.top + kPageBottom - 11);
    ASSERT_TRUE(sxtest::waitFor([&] { return pageArea(at) != settingsPage; }, 30000)) << "the page did not change";
    const double pageSeconds = secondsSince(clicked);
    sxtest::saveScreenshot(dpy_, "program_settings_file_page");

    // Both written by now, and the autosave's round after the page change made as well.
    const fs::path settings = dataFolder() / "qvdat.dll";
    ASSERT_TRUE(sxtest::waitFor([&] {
        const std::string text = fileText(settings);
        return text.find("shihoubaocun=shi") != std::string::npos && text.find("weizhi=3") != std::string::npos &&
               text.find("zijia=3") != std::string::npos;
    }, 60000)) << "the switch and the page were not written";
    ASSERT_TRUE(sxtest::waitFor([&] { return status("Threads:") <= idleThreads; }, 60000)) << "the writer never ended";
    const std::pair<long long, long long> after = windowThreadBytes();
    const double peak = static_cast<double>(status("VmHWM:") - residentBefore) * 1024 / static_cast<double>(grownSize);
    std::printf("settings file %ju bytes: the switch answered after %.3f s, the page after %.3f s; the window's thread "
                "read %lld and wrote %lld bytes; the writes' peak memory %.2fx the file\n",
                grownSize, switchSeconds, pageSeconds, after.first - before.first, after.second - before.second, peak);
    EXPECT_LT(after.first - before.first, static_cast<long long>(grownSize / 10)) << "the window's thread read the file";
    EXPECT_LT(after.second - before.second, static_cast<long long>(grownSize / 10)) << "the window's thread wrote the file";
    ASSERT_TRUE(closeBoard()) << desktopState();
    const std::string text = fileText(settings);
    EXPECT_NE(text.find("junk7="), std::string::npos) << "the other program's keys were lost";
    EXPECT_NE(text.find("shihoubaocun=shi"), std::string::npos);
}

// An end signal right after a switch and a page change on the grown file: the exit writes
// what the clicks set, after the writer's round or with it, and the other program's keys
// stay. The page shown says the board took both clicks (the switch's first: a switch shows
// its pressed look before the click is whole).
TEST_F(ProgramSettingsFileTest, AnEndSignalRightAfterASwitchAndAPageChangeWritesThem) {
    constexpr Box kRestorePageSwitch{314, 154, 332, 172};
    firstStart();
    if (HasFatalFailure()) return;
    ASSERT_GT(growSettings(), 0u);
    ::Window main = 0;
    Box at;
    startOnPage(4, main, at);
    if (HasFatalFailure()) return;
    // The page below the switch, which its looks leave alone.
    const Box belowSwitch{kPageLeft, kRestorePageSwitch.bottom + 20, kPageRight, kPageBottom};
    const std::vector<unsigned long> settingsPage = pageArea(at, belowSwitch);
    const std::vector<unsigned long> switchOff = pageArea(at, kRestorePageSwitch);
    ASSERT_TRUE(clickOn(main, at.left + kRestorePageSwitch.left + 8, at.top + kRestorePageSwitch.top + 8));
    pointerTo(at.left + kNavCentreX, at.top + kPageBottom - 11);
    ASSERT_TRUE(sxtest::waitFor([&] { return pageArea(at, kRestorePageSwitch) != switchOff; }, 30000)) << "the switch did not turn";
    // The switch's turn is drawn as a short animation: the page settles before the next click.
    ASSERT_FALSE(settledPage(at).empty()) << "the settings page never settled";
    ASSERT_TRUE(clickOn(main, at.left + kNavCentreX, at.top + kFirstNavCentreY + 2 * kNavPitch));
    pointerTo(at.left + kNavCentreX, at.top + kPageBottom - 11);
    const bool changed = sxtest::waitFor([&] { return pageArea(at, belowSwitch) != settingsPage; }, 30000);
    sxtest::saveScreenshot(dpy_, "program_settings_file_end_signal");
    ASSERT_TRUE(changed) << "the page did not change";
    ::kill(pid_, SIGTERM);
    const int status = waitForExit(60000);
    ASSERT_NE(status, -1) << "the signal did not end the program";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal, not by the program";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string text = fileText(dataFolder() / "qvdat.dll");
    EXPECT_NE(text.find("shihoubaocun=shi"), std::string::npos) << "the switch was lost at the end signal";
    EXPECT_NE(text.find("weizhi=3"), std::string::npos) << "the page was lost at the end signal";
    EXPECT_NE(text.find("junk7="), std::string::npos) << "the other program's keys were lost";
}

}  // namespace
}  // namespace sonivex
