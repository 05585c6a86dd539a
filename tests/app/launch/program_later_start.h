// What the tests of a later start made beside a running board share: the board's call
// channel as a later start finds it, a second start's process, what a start said on its
// standard error, and the program's box ("提示") answered with a click on its one button.
#pragma once

#include "program_desktop.h"

#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/kernel/callchannel.h"
#include "platform/kernel/folders.h"

namespace sonivex::launchtest {

// A start of the test's beside the one in pid_: killed and reaped when the test leaves it
// running, unless handed back to pid_ (take) or seen to end (runs).
struct OtherStart {
    explicit OtherStart(pid_t started) : pid(started) {}
    ~OtherStart() {
        if (pid <= 0) return;
        ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    OtherStart(const OtherStart&) = delete;
    OtherStart& operator=(const OtherStart&) = delete;
    // Whether it still runs; its wait status goes to `status` once it ended.
    bool runs() {
        if (pid > 0 && ::waitpid(pid, &status, WNOHANG) == pid) pid = -1;
        return pid > 0;
    }
    pid_t take() { return std::exchange(pid, -1); }

    pid_t pid;
    int status = 0;
};

class LaterStartDesktop : public ProgramDesktop {
protected:
    // The board's call channel (its socket file) as a later start of the board finds it.
    std::string channelPath() const {
        platform::setRunDirectory(dataFolder().string());
        std::string path = platform::callChannelPath("Sonivex");
        platform::setRunDirectory("");
        return path;
    }
    // Whether a process listens at the socket file (the system's table of sockets).
    static bool listensAt(const std::string& path) {
        std::ifstream table("/proc/net/unix");
        for (std::string line; std::getline(table, line);)
            if (!path.empty() && line.ends_with(" " + path)) return true;
        return false;
    }
    // The board started, its main window shown and its call channel listening; the window.
    ::Window startListeningBoard() {
        startProgram();
        const ::Window main = waitForMainWindow();
        EXPECT_NE(main, 0u) << "the main window did not show; " << desktopState();
        EXPECT_TRUE(sxtest::waitFor([&] { return listensAt(channelPath()); }, 10000)) << "no call channel";
        return main;
    }
    // Whether the window is in view and drawn: more than one colour where it stands.
    bool inViewAndDrawn(::Window xw) {
        if (!viewable(xw)) return false;
        const Box at = onScreen(xw);
        const std::vector<unsigned long> pixels = pageArea(at, {0, 0, at.width(), at.height()});
        return std::adjacent_find(pixels.begin(), pixels.end(), std::not_equal_to<>()) != pixels.end();
    }
    // Whether the standard error of the last start (programErrors_) holds the text.
    bool startSaid(const char* text) const {
        std::ifstream in(programErrors_, std::ios::binary);
        const std::string all{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        return all.find(text) != std::string::npos;
    }
    // The program's box once one shows; 0 when none came within 30 s.
    ::Window shownBox() {
        const std::string caption = reinterpret_cast<const char*>(u8"提示");
        ::Window box = 0;
        sxtest::waitFor([&] { return viewable(box = x11test::windowTitled(dpy_, caption)); }, 30000);
        return viewable(box) ? box : 0;
    }
    // The box answered with a click on its button, at the right end of its bottom bar: whether
    // it went.
    bool clickBoxAway(::Window box) {
        const Box at = placed(box);
        clickAt(at.right - 50, at.bottom - 18);
        return sxtest::waitFor([&] { return !viewable(box); }, 10000);
    }
};

}  // namespace sonivex::launchtest
