// The text box's copy, cut and paste on the X11 desktop under a private Xvfb: what the
// box copies another program (xclip) reads from the CLIPBOARD selection as UTF-8, and
// what that program offers the box pastes as GBK text with CR LF line breaks. A picture
// of the screen after the paste is saved under the build folder's artifacts/.
#include <gtest/gtest.h>
// The window system first: the X headers define macros (None, Bool...) that its names would trip on.
#include "platform/win/messages.h"
#include "platform/win/win.h"
#include "ui/controls/TextBoxElement.h"
#include "ui/core/Events.h"
#include "ui/core/ModuleGlobals.h"
#include "ui/window/HostWindow.h"
#include "support/XvfbSuite.h"
#include <X11/Xlib.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace sonivex::testing {
namespace {

using namespace platform;

// Whether some client of the display owns the CLIPBOARD selection now.
bool clipboardHasOwner() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    const bool owned = XGetSelectionOwner(d, XInternAtom(d, "CLIPBOARD", False)) != 0;
    XCloseDisplay(d);
    return owned;
}

// UTF-8 bytes as the desktop's programs see them.
std::string utf8(std::u8string_view text) { return std::string(text.begin(), text.end()); }

class TextBoxClipboardX11 : public sxtest::XvfbSuite {
protected:
    void SetUp() override {
        startX11();
        if (!x11Ready()) return;
        if (access("/usr/bin/xclip", X_OK) != 0) GTEST_SKIP() << "xclip is not installed";
        initModuleGlobals();
        HostCreateArgs hostArgs;
        hostArgs.x = 100, hostArgs.y = 100, hostArgs.width = 260, hostArgs.height = 80;
        hostArgs.title = "textbox-clipboard";
        window = host.create(hostArgs);
        ASSERT_TRUE(window);
        TextBoxCreateArgs args;
        args.left = 10, args.top = 10, args.width = 240, args.height = 60;
        args.multiLine = 1;
        args.borderColour = 0xC0C0C0;
        ASSERT_GT(box.create(window, args), 0);
        box.setFont({.face = "宋体", .size = 16});
        box.redraw();
    }
    void TearDown() override {
        if (box.isCreated()) box.destroyElement();
        if (window) DestroyWindow(window);
        freeModuleGlobals();
        stopX11();
    }

    // Runs a program (an argument vector, no shell) with `input` on its standard input,
    // handling window messages the while: the program may be asking this process for the
    // clipboard. Its standard output once it has ended; "<failed>" when it could not run.
    std::string runWhilePumping(const std::vector<std::string>& argv, const std::string& input) {
        int toChild[2], fromChild[2];
        if (pipe2(toChild, O_CLOEXEC) != 0) return "<failed>";
        if (pipe2(fromChild, O_CLOEXEC) != 0) return "<failed>";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        pid_t pid = 0;
        const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(toChild[0]);
        close(fromChild[1]);
        if (spawned == 0 && !input.empty()) (void)!write(toChild[1], input.data(), input.size());
        close(toChild[1]);
        fcntl(fromChild[0], F_SETFL, O_NONBLOCK);
        std::string output;
        bool ended = spawned != 0;
        auto readSome = [&] {
            char chunk[4096];
            for (ssize_t n; (n = read(fromChild[0], chunk, sizeof chunk)) > 0;) output.append(chunk, n);
        };
        pumpUntil([&] {
            readSome();
            int status = 0;
            ended = ended || waitpid(pid, &status, WNOHANG) == pid;
            return ended;
        });
        readSome();
        close(fromChild[0]);
        return spawned == 0 && ended ? output : "<failed>";
    }

    HostWindow host;
    Hwnd window;
    TextBoxElement box;
};

TEST_F(TextBoxClipboardX11, AnotherProgramReadsWhatTheBoxCopiedAndCut) {
    if (!x11Ready()) return;
    box.caption(std::string("音效 copy\r\nline two"));
    box.selectAll();
    EXPECT_EQ(sendElementEvent(box.getIndex(), window, EVT_COPY, 0, 0), 1);
    const std::vector<std::string> readClipboard{"xclip", "-selection", "clipboard", "-o"};
    EXPECT_EQ(runWhilePumping(readClipboard, ""), utf8(u8"音效 copy\nline two"));
    EXPECT_EQ(box.caption(), "音效 copy\r\nline two");

    box.setSelection(1, 1, 1, 1, 1, 2);
    sendElementEvent(box.getIndex(), window, EVT_CUT, 0, 0);
    EXPECT_EQ(runWhilePumping(readClipboard, ""), utf8(u8"音效"));
    EXPECT_EQ(box.caption(), " copy\r\nline two");
}

TEST_F(TextBoxClipboardX11, TheBoxPastesWhatAnotherProgramOffers) {
    if (!x11Ready()) return;
    box.caption(std::string("start "));
    box.setCaretPlace({1, 1, 6});
    // xclip leaves a process of its own behind that serves the one request of the paste.
    const std::vector<std::string> offer{"xclip", "-selection", "clipboard", "-loops", "1", "-i"};
    ASSERT_EQ(runWhilePumping(offer, utf8(u8"粘贴 paste\nsecond line")), "");
    // xclip's serving process may take the selection only after the first one has ended.
    ASSERT_TRUE(pumpUntil([] { return clipboardHasOwner(); }));
    EXPECT_EQ(sendElementEvent(box.getIndex(), window, EVT_PASTE, 0, 0), 1);
    EXPECT_EQ(box.caption(), "start 粘贴 paste\r\nsecond line");
    EXPECT_EQ(box.caret(), (TextPlace{2, 1, 11}));

    // The screen at the box's place shows the pasted second paragraph: dark text pixels
    // in the band of the second line, which was empty before the paste.
    box.redraw();
    const int bandTop = box.lineRect(2, 1).top, bandBottom = box.lineRect(2, 1).bottom;
    std::vector<std::uint32_t> shot;
    auto secondLineShown = [&] {
        shot = screenPixels(110, 110, 240, 60);
        int dark = 0;
        for (int y = bandTop; y < bandBottom && !shot.empty(); ++y)
            for (int x = 0; x < 240; ++x) dark += (shot[static_cast<std::size_t>(y * 240 + x)] & 0xFF) < 0x60 ? 1 : 0;
        return dark > 20;
    };
    EXPECT_TRUE(pumpUntil(secondLineShown));
    savePixels(shot, 240, 60, "textbox_clipboard_paste.png");
}

}  // namespace
}  // namespace sonivex::testing
