// A link another user plants while no board runs, in a data folder every user may write (no
// sticky bit), aimed at a private file of the board's user; and the kernel's word on whether
// the program opened that file. For the launch tests of the files the board must never read
// or write through such a link. Only the super-user can give a link to another user.
#pragma once

#include "program_desktop.h"
#include "support/OpenWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

namespace sonivex::launchtest {

constexpr uid_t kOtherUser = 65534;

// The file's bytes; empty when it cannot be read.
inline std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using testutil::OpenWatch;

class PlantedLinkDesktop : public ProgramDesktop {
protected:
    // The data folder, made writable for every user.
    void shareDataFolder() {
        fs::create_directories(dataFolder());
        fs::permissions(dataFolder(), fs::perms::all, fs::perm_options::replace);
    }
    // A private file of the board's user (0600) with the text, in a home folder of the test's.
    fs::path privateFile(const std::string& name, const std::string& text) {
        const fs::path file = root_ / "home" / name;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
        return file;
    }
    // Another user's link at `at`, aimed at `target`.
    static ::testing::AssertionResult plantLink(const fs::path& target, const fs::path& at) {
        std::error_code failed;
        fs::create_symlink(target, at, failed);
        if (failed || ::lchown(at.c_str(), kOtherUser, kOtherUser) != 0)
            return ::testing::AssertionFailure() << "no link planted at " << at;
        return ::testing::AssertionSuccess();
    }
    // Every box the program shows, each answered with Enter once it has the keyboard and saved
    // as a screenshot named after the step, until the program ended or no box came for a while
    // of the last (30 s for the first, 3 s after): how many there were. The while is the
    // clock's (waitWithin): one look through the desktop's windows takes tens of milliseconds
    // on a loaded machine, and a count of looks stretched a 15 s wait to 90.
    int answerBoxes(const std::string& step) {
        static const std::string title = reinterpret_cast<const char*>(u8"提示");
        int answered = 0;
        for (;;) {
            ::Window box = 0;
            sxtest::waitWithin([&] { return viewable(box = x11test::windowTitled(dpy_, title)) || programEnded(); },
                               std::chrono::seconds(answered == 0 ? 30 : 3));
            if (!viewable(box)) return answered;
            sxtest::waitFor([&] { return focusWithin(box); }, 5000);
            sxtest::saveScreenshot(dpy_, step + "_" + std::to_string(++answered));
            pressKey(XK_Return);
            if (!sxtest::waitFor([&] { return !viewable(box); }, 5000)) return answered;
        }
    }
};

}  // namespace sonivex::launchtest
