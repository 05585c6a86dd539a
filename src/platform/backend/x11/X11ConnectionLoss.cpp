#include "platform/backend/x11/X11ConnectionLoss.h"

#include <memory>

#include "platform/win/internal.h"

namespace platform::detail {
namespace {

// What the window system speaks to once the server has gone: nothing is shown, nothing is
// read, no hotkey or tray is had.
class GoneDesktop final : public Backend {
public:
    explicit GoneDesktop(Rect screen) : screen_(screen) {}
    void windowCreated(Hwnd, Rect, DWORD, DWORD) override {}
    void windowDestroyed(Hwnd) override {}
    void windowGeometry(Hwnd, Rect) override {}
    void windowShown(Hwnd, bool, bool) override {}
    void windowStyle(Hwnd, DWORD, DWORD) override {}
    void windowTitle(Hwnd, const std::string&) override {}
    void zOrderChanged(const std::vector<Hwnd>&) override {}
    void present(Hwnd, const Surface&, const std::vector<Rect>&) override {}
    void inputShapeChanged(Hwnd) override {}
    void activate(Hwnd) override {}
    void setCursorShape(int) override {}
    bool grabHotkey(int, int) override { return false; }
    void ungrabHotkey(int, int) override {}
    void trayChanged() override {}
    bool trayIconShown(Hwnd) override { return false; }
    Rect screenRect() override { return screen_; }
    Rect workArea() override { return screen_; }
    int eventFd() override { return -1; }
    void readNativeEvents() override {}
    void flush() override {}

private:
    Rect screen_;
};

// Xlib's default handler says so on the standard error and exits; this one leaves the
// decision to the connection's exit handler, and the standard error to the program's own
// messages.
int leaveToExitHandler(Display*) { return 0; }

void mainConnectionLost(Display*, void*) {
    State& s = state();
    const Rect screen = s.backend ? s.backend->screenRect() : Rect{};
    // The X11 back end in whose call the loss was found is let go, never destroyed: its
    // destructor would speak to the server, and its call is still on the stack.
    static_cast<void>(s.backend.release());
    s.backend = std::make_unique<GoneDesktop>(screen);
    endOnLostDesktop();
}

void otherConnectionLost(Display*, void* lost) { static_cast<std::atomic<bool>*>(lost)->store(true); }

}  // namespace

void endProgramAtLoss(Display* dpy) {
    XSetIOErrorHandler(leaveToExitHandler);
    XSetIOErrorExitHandler(dpy, mainConnectionLost, nullptr);
}

void markLoss(Display* dpy, std::atomic<bool>* lost) {
    XSetIOErrorHandler(leaveToExitHandler);
    XSetIOErrorExitHandler(dpy, otherConnectionLost, lost);
}

}  // namespace platform::detail
