// The clipboard between the program and another program on the same X server: the
// CLIPBOARD selection in UTF-8 and in Latin-1, both ways.
#include <gtest/gtest.h>

// The window system first: the X headers define macros (None, Bool...) that its names would trip on.
#include "platform/win/win.h"
#include "support/WaitFor.h"
#include "support/Xvfb.h"
#include "support/XdndSource.h"

#include "platform/backend/x11/DesktopSession.h"
#include "platform/backend/x11/x11_smoke.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace {

using namespace platform;
using sxtest::answerSelectionRequest;

class X11Clipboard : public x11test::X11Smoke {};

// Plays the program that owns the clipboard, on a thread of its own for up to two seconds:
// `answer` handles each request for it and says whether that was the last one.
std::thread ownSelection(Display* display, std::function<bool(const XSelectionRequestEvent&)> answer) {
    return std::thread([display, answer] {
        for (int i = 0; i < 200; ++i) {
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            poll(&fd, 1, 10);
            while (XPending(display)) {
                XEvent e;
                XNextEvent(display, &e);
                if (e.type == SelectionRequest && answer(e.xselectionrequest)) return;
            }
        }
    });
}

// Clipboard text crosses to and from another program as UTF-8 with LF line ends; the
// program reads and writes GBK with CR LF.
TEST_F(X11Clipboard, ClipboardTextGoesBothWaysThroughTheClipboardSelection) {
    auto atom = [&](const char* name) { return XInternAtom(probe, name, False); };
    ::Window other = XCreateSimpleWindow(probe, DefaultRootWindow(probe), 0, 0, 1, 1, 0, 0, 0);
    const std::string theirs = reinterpret_cast<const char*>(u8"一\n二 ✓");  // ✓ has no GBK form
    XSetSelectionOwner(probe, atom("CLIPBOARD"), other, CurrentTime);
    XSync(probe, False);
    // The other program answers our request on its own thread while we wait for it.
    std::thread owner = ownSelection(probe, [&](const XSelectionRequestEvent& r) {
        answerSelectionRequest(probe, r, atom("UTF8_STRING"), theirs);
        return true;
    });
    std::string pasted = GetClipboardText();
    owner.join();
    EXPECT_EQ(pasted, "一\r\n二 ?");

    // Our text, asked for by the other program.
    EXPECT_TRUE(SetClipboardText("音量\r\n50%"));
    XConvertSelection(probe, atom("CLIPBOARD"), atom("UTF8_STRING"), atom("SMOKE_PASTE"), other, CurrentTime);
    XFlush(probe);
    XEvent answer{};
    bool answered = false;
    ASSERT_TRUE(pumpUntil([&] {
        answered = answered || XCheckTypedWindowEvent(probe, other, SelectionNotify, &answer) == True;
        return answered;
    }));
    ASSERT_NE(answer.xselection.property, 0u);
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    ASSERT_EQ(XGetWindowProperty(probe, other, atom("SMOKE_PASTE"), 0, 1024, True, AnyPropertyType, &type, &format, &n,
                                 &after, &data),
              Success);
    std::string got(reinterpret_cast<char*>(data), n);
    XFree(data);
    EXPECT_EQ(got, reinterpret_cast<const char*>(u8"音量\n50%"));
    EXPECT_EQ(GetClipboardText(), "音量\r\n50%");  // we own it: our own copy
    XDestroyWindow(probe, other);
}

// Latin-1 text for programs that ask for STRING; and an owner that offers nothing else.
TEST_F(X11Clipboard, ClipboardOffersAndReadsTheStringTarget) {
    if (!sxtest::installed("xclip")) GTEST_SKIP() << "xclip is not installed";
    ASSERT_TRUE(SetClipboardText("caf\xA8\xA6 音"));  // "café 音" in GBK
    std::string targets, latin1;
    std::atomic<bool> asked{false};
    // xclip asks while this thread serves the selection.
    std::thread asker([&] {
        targets = sxtest::runOn(xvfb->display(), {"xclip", "-o", "-selection", "clipboard", "-t", "TARGETS"}).out;
        latin1 = sxtest::runOn(xvfb->display(), {"xclip", "-o", "-selection", "clipboard", "-t", "STRING"}).out;
        asked = true;
        WakeMessageLoop();
    });
    pumpUntil([&] { return asked.load(); }, 500);
    asker.join();
    EXPECT_NE(targets.find("STRING"), std::string::npos) << targets;
    EXPECT_EQ(latin1, "caf\xE9 ?");

    auto atom = [&](const char* name) { return XInternAtom(probe, name, False); };
    ::Window other = XCreateSimpleWindow(probe, DefaultRootWindow(probe), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(probe, atom("CLIPBOARD"), other, CurrentTime);
    XSync(probe, False);
    // An old program: UTF-8 refused, Latin-1 given.
    std::thread owner = ownSelection(probe, [&](const XSelectionRequestEvent& r) {
        if (r.target == XA_STRING) {
            answerSelectionRequest(probe, r, XA_STRING, "caf\xE9");
            return true;
        }
        XEvent refusal{};
        refusal.xselection = {SelectionNotify, 0, True, probe, r.requestor, r.selection, r.target, 0, r.time};
        XSendEvent(probe, r.requestor, False, NoEventMask, &refusal);
        XFlush(probe);
        return false;
    });
    std::string pasted = GetClipboardText();
    owner.join();
    EXPECT_EQ(pasted, "caf\xA8\xA6");
    XDestroyWindow(probe, other);
}

}  // namespace
