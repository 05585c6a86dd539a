#include "platform/backend/x11/X11Clipboard.h"

#include <poll.h>
#include <time.h>

#include <algorithm>

#include <X11/Xatom.h>

namespace platform::detail {
namespace {

constexpr long kAnswerWaitMs = 1000;

// Real time, also under a test's virtual clock: the other program answers in real time.
long monotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

}  // namespace

X11Clipboard::X11Clipboard(Display* dpy, ::Window root) : dpy_(dpy) {
    window_ = XCreateSimpleWindow(dpy_, root, -10, -10, 1, 1, 0, 0, 0);
    clipboard_ = XInternAtom(dpy_, "CLIPBOARD", False);
    utf8_ = XInternAtom(dpy_, "UTF8_STRING", False);
    targets_ = XInternAtom(dpy_, "TARGETS", False);
    text_ = XInternAtom(dpy_, "TEXT", False);
    property_ = XInternAtom(dpy_, "SX_CLIPBOARD", False);
}

X11Clipboard::~X11Clipboard() { XDestroyWindow(dpy_, window_); }

void X11Clipboard::set(const std::string& utf8) {
    owned_ = utf8;
    XSetSelectionOwner(dpy_, clipboard_, window_, CurrentTime);
    owner_ = XGetSelectionOwner(dpy_, clipboard_) == window_;
    XFlush(dpy_);
}

std::string X11Clipboard::get() {
    if (owner_) return owned_;
    if (XGetSelectionOwner(dpy_, clipboard_) == None) return {};
    XDeleteProperty(dpy_, window_, property_);
    XConvertSelection(dpy_, clipboard_, utf8_, property_, window_, CurrentTime);
    XFlush(dpy_);
    long end = monotonicMs() + kAnswerWaitMs;
    XEvent e;
    // Only the answer is taken from the queue; every other event waits for the loop.
    while (!XCheckTypedWindowEvent(dpy_, window_, SelectionNotify, &e)) {
        long left = end - monotonicMs();
        if (left <= 0) return {};
        pollfd fd{ConnectionNumber(dpy_), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(std::min(left, 20L)));
    }
    if (e.xselection.property == None) return {};
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    // Large texts that come in pieces (INCR) are not taken: the paste is empty then.
    if (XGetWindowProperty(dpy_, window_, property_, 0, 1L << 24, True, AnyPropertyType, &type, &format, &count,
                           &after, &data) == Success &&
        data && format == 8 && (type == utf8_ || type == XA_STRING || type == text_))
        text.assign(reinterpret_cast<const char*>(data), count);
    if (data) XFree(data);
    return text;
}

void X11Clipboard::answer(const XSelectionRequestEvent& request) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    // Old clients name no property: the target's name serves.
    Atom property = request.property == None ? request.target : request.property;
    reply.xselection.property = None;
    if (owner_ && request.target == targets_) {
        Atom offered[] = {targets_, utf8_, text_};
        XChangeProperty(dpy_, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(offered), 3);
        reply.xselection.property = property;
    } else if (owner_ && (request.target == utf8_ || request.target == text_)) {
        XChangeProperty(dpy_, request.requestor, property, utf8_, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(owned_.data()), static_cast<int>(owned_.size()));
        reply.xselection.property = property;
    }
    XSendEvent(dpy_, request.requestor, False, NoEventMask, &reply);
    XFlush(dpy_);
}

bool X11Clipboard::handle(const XEvent& e) {
    if (e.type == SelectionRequest && e.xselectionrequest.owner == window_) {
        answer(e.xselectionrequest);
        return true;
    }
    if (e.type == SelectionClear && e.xselectionclear.window == window_) {
        owner_ = false;
        owned_.clear();
        return true;
    }
    // An answer that came after we stopped waiting.
    return e.type == SelectionNotify && e.xselection.requestor == window_;
}

}  // namespace platform::detail
