#include "platform/backend/x11/X11Clipboard.h"

#include "platform/kernel/codepage.h"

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

// STRING is Latin-1: the first 256 code points, one byte each.
std::string utf8ToLatin1(const std::string& utf8) {
    std::string out;
    std::u16string wide = utf8ToUtf16(utf8);
    for (std::size_t i = 0; i < wide.size(); ++i) {
        char16_t c = wide[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size()) ++i;  // one character, one "?"
        out.push_back(c <= 0xFF ? static_cast<char>(c) : '?');
    }
    return out;
}

std::string latin1ToUtf8(const std::string& latin1) {
    std::u16string wide;
    for (char c : latin1) wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    return utf16ToUtf8(wide);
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
    // Asked of the server: another program may have taken the clipboard a moment ago, and
    // the news of it (SelectionClear) may still wait in the queue.
    ::Window owner = XGetSelectionOwner(dpy_, clipboard_);
    if (owner_ && owner == window_) return owned_;
    if (owner == None) return {};
    if (auto text = fetch(utf8_)) return *text;
    if (auto latin1 = fetch(XA_STRING)) return latin1ToUtf8(*latin1);
    return {};
}

std::optional<std::string> X11Clipboard::fetch(Atom target) {
    XDeleteProperty(dpy_, window_, property_);
    XConvertSelection(dpy_, clipboard_, target, property_, window_, CurrentTime);
    XFlush(dpy_);
    long end = monotonicMs() + kAnswerWaitMs;
    XEvent e;
    // Only the answer is taken from the queue; every other event waits for the loop.
    while (!XCheckTypedWindowEvent(dpy_, window_, SelectionNotify, &e)) {
        long left = end - monotonicMs();
        if (left <= 0) return std::nullopt;
        pollfd fd{ConnectionNumber(dpy_), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(std::min(left, 20L)));
    }
    if (e.xselection.property == None) return std::nullopt;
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
        Atom offered[] = {targets_, utf8_, text_, XA_STRING};
        XChangeProperty(dpy_, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(offered), 4);
        reply.xselection.property = property;
    } else if (owner_ && request.target == XA_STRING) {
        std::string latin1 = utf8ToLatin1(owned_);
        XChangeProperty(dpy_, request.requestor, property, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(latin1.data()), static_cast<int>(latin1.size()));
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
