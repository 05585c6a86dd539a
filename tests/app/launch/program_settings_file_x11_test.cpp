// The settings file as a user meets it, the built program on a private X server with openbox.
// A settings file another program grew (a section "[other]" of junk keys, 96 bytes a line,
// appended to the file of a first start, to 40 MB) starts the board with the bytes it read by
// the time its window shows about one file's size beyond a plain start's, not one per key it
// asks (a link another user planted at the settings file is program_planted_links_x11_test's).
// Screenshots go to artifacts/ (program_settings_file_*.png).
#include "program_planted_link.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <fstream>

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
    const std::uintmax_t grownSize = fs::file_size(settings);
    // The other program is done with the file well before the board starts.
    ASSERT_TRUE(sxtest::waitFor([&] {
        struct stat st {};
        return ::stat(settings.c_str(), &st) == 0 && std::time(nullptr) - st.st_ctim.tv_sec >= 1;
    }, 10000));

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

}  // namespace
}  // namespace sonivex
