// A board whose call socket was taken from it while it runs, met as a user meets it: the built
// program on a private X server, its socket file removed by a tidy-up of the data folder, or
// replaced by a socket file that nobody listens at. The board makes it again, and a second
// start, a user's way back to a board out of sight, brings the board back as before.
// Screenshots go to artifacts/ (program_call_socket_*.png).
#include "program_later_start.h"

#include <sys/socket.h>
#include <sys/un.h>

#include <cstring>
#include <functional>

namespace sonivex {
namespace {

using namespace launchtest;

using ProgramCallSocket = LaterStartDesktop;

// A socket file left at `path` as a process that bound it and ended leaves one.
bool leaveDeadSocket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) ::close(fd);
    return bound;
}

TEST_F(ProgramCallSocket, ASecondStartBringsTheBoardBackAfterItsSocketWasTakenAway) {
    const ::Window main = startListeningBoard();
    ASSERT_NE(main, 0u);
    const pid_t board = pid_;
    const std::string channel = channelPath();
    const struct {
        const char* name;
        const char* shot;
        std::function<bool()> take;
    } rows[] = {
        {"removed by a tidy-up", "removed", [&] { return fs::remove(channel); }},
        {"replaced by a socket file nobody listens at", "replaced",
         [&] {
             const std::string left = channel + ".left";
             return leaveDeadSocket(left) && ::rename(left.c_str(), channel.c_str()) == 0;
         }},
    };
    for (const auto& row : rows) {
        ASSERT_TRUE(row.take()) << row.name;
        XIconifyWindow(dpy_, main, DefaultScreen(dpy_));
        XFlush(dpy_);
        ASSERT_TRUE(sxtest::waitFor([&] { return !viewable(main); }, 10000))
            << row.name << ": the board did not go out of sight; " << desktopState();
        startProgram();
        OtherStart second(pid_);
        pid_ = board;
        const bool ended = sxtest::waitFor([&] { return !second.runs(); }, 60000);
        if (!ended) sxtest::saveScreenshot(dpy_, "program_call_socket_unreached");
        ASSERT_TRUE(ended && WIFEXITED(second.status) && WEXITSTATUS(second.status) == 0)
            << row.name << ": the second start did not hand over to the board, wait status "
            << (ended ? second.status : -1) << "; " << desktopState();
        EXPECT_TRUE(sxtest::waitFor([&] { return inViewAndDrawn(main); }, 10000))
            << row.name << ": the second start did not bring the board back; " << desktopState();
        sxtest::saveScreenshot(dpy_, std::string("program_call_socket_") + row.shot);
        EXPECT_EQ(programState(), "the program runs") << row.name;
    }
}

}  // namespace
}  // namespace sonivex
