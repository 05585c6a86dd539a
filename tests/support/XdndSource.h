// Plays another program that drags files onto one of ours through XDND: it owns the
// XdndSelection, sends enter, position and drop to the window under a screen point, and
// hands over the file list as text/uri-list when the target asks for it. Include it after
// the window system's headers: the X headers define macros that its names would trip on.
#pragma once

#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/WaitFor.h"

namespace sxtest {

// Plays the other program's part of a selection transfer: stores the data on the
// requestor's property and tells it so.
inline void answerSelectionRequest(Display* display, const XSelectionRequestEvent& r, Atom type,
                                   const std::string& data) {
    XChangeProperty(display, r.requestor, r.property, type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
    XEvent n{};
    n.xselection.type = SelectionNotify;
    n.xselection.requestor = r.requestor;
    n.xselection.selection = r.selection;
    n.xselection.target = r.target;
    n.xselection.property = r.property;
    n.xselection.time = r.time;
    XSendEvent(display, r.requestor, False, NoEventMask, &n);
    XFlush(display);
}

class XdndSource {
public:
    // Waits, handling the program's messages, until the condition holds; false on time-out.
    using PumpUntil = std::function<bool(const std::function<bool()>&)>;

    XdndSource(Display* display, PumpUntil pumpUntil) : display_(display), pumpUntil_(std::move(pumpUntil)) {
        source_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(display_, atom("XdndSelection"), source_, CurrentTime);
    }
    ~XdndSource() { XDestroyWindow(display_, source_); }
    XdndSource(const XdndSource&) = delete;
    XdndSource& operator=(const XdndSource&) = delete;

    // The window under the screen point that takes drops (XdndAware), 0 when none does: a
    // source sends nothing to a window that does not say it takes drops. Under a window
    // manager the window at the point is its frame, and the target is the window within it.
    ::Window targetAt(int x, int y) {
        const ::Window root = DefaultRootWindow(display_);
        int tx = 0, ty = 0;
        ::Window at = 0;
        XTranslateCoordinates(display_, root, root, x, y, &tx, &ty, &at);
        while (at != 0 && !dropAware(at)) {
            ::Window inner = 0;
            if (!XTranslateCoordinates(display_, root, at, x, y, &tx, &ty, &inner)) return 0;
            at = inner;
        }
        return at;
    }
    // Drags over the window under the screen point: true once the target answered, with
    // accepted() telling whether it takes the drop.
    bool dragOver(int x, int y, const std::string& uriList) {
        uriList_ = uriList;
        target_ = targetAt(x, y);
        if (target_ == 0) return false;
        send("XdndEnter", 5L << 24, static_cast<long>(atom("text/uri-list")), 0, 0);
        send("XdndPosition", 0, (static_cast<long>(x) << 16) | y, CurrentTime,
             static_cast<long>(atom("XdndActionCopy")));
        return pumpUntil_([&] { return serve() || accepted_ >= 0; });
    }
    // Drops on the target of the last drag: true once the target reported it finished.
    bool drop() {
        send("XdndDrop", 0, CurrentTime, 0, 0);
        return pumpUntil_([&] { return serve() || finished_; });
    }
    long accepted() const { return accepted_; }
    ::Window target() const { return target_; }

private:
    bool dropAware(::Window w) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char* data = nullptr;
        const bool aware = XGetWindowProperty(display_, w, atom("XdndAware"), 0, 1, False, AnyPropertyType, &type,
                                              &format, &count, &left, &data) == Success &&
                           type != None;
        if (data) XFree(data);
        return aware;
    }

    Atom atom(const char* name) { return XInternAtom(display_, name, False); }
    void send(const char* type, long l1, long l2, long l3, long l4) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = target_;
        e.xclient.message_type = atom(type);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(source_);
        e.xclient.data.l[1] = l1, e.xclient.data.l[2] = l2, e.xclient.data.l[3] = l3, e.xclient.data.l[4] = l4;
        XSendEvent(display_, target_, False, NoEventMask, &e);
        XFlush(display_);
    }
    // Answers the target's requests on the source side; never ends a wait by itself.
    bool serve() {
        while (XPending(display_)) {
            XEvent e;
            XNextEvent(display_, &e);
            if (e.type == ClientMessage && e.xclient.message_type == atom("XdndStatus"))
                accepted_ = e.xclient.data.l[1] & 1;
            if (e.type == ClientMessage && e.xclient.message_type == atom("XdndFinished")) finished_ = true;
            if (e.type == SelectionRequest)
                answerSelectionRequest(display_, e.xselectionrequest, e.xselectionrequest.target, uriList_);
        }
        return false;
    }

    Display* display_;
    PumpUntil pumpUntil_;
    ::Window source_ = 0;
    ::Window target_ = 0;
    std::string uriList_;
    long accepted_ = -1;
    bool finished_ = false;
};

// Drags the file from another program onto the window under the screen point and drops it
// there, as a user does from a file manager. The drag starts once a window that takes drops
// stands at the point: a window that has just closed (a box answered a moment ago) can stay
// on the screen until the window manager takes its frame away, and a user's drag goes on
// over it until the window below shows. A failure says which step went wrong.
inline testing::AssertionResult dropFile(Display* display, int x, int y, const std::string& path,
                                         const XdndSource::PumpUntil& pumpUntil) {
    XdndSource source(display, pumpUntil);
    if (!pumpUntil([&] { return source.targetAt(x, y) != 0; }))
        return testing::AssertionFailure() << "no window that takes drops at " << x << "," << y;
    if (!source.dragOver(x, y, "file://" + path + "\r\n"))
        return testing::AssertionFailure() << "no status from window " << source.target() << " in time";
    if (source.accepted() != 1)
        return testing::AssertionFailure() << "window " << source.target() << " at " << x << "," << y
                                           << " refused the drag";
    if (!source.drop())
        return testing::AssertionFailure() << "window " << source.target() << " did not finish the drop in time";
    return testing::AssertionSuccess();
}
inline testing::AssertionResult dropFile(Display* display, int x, int y, const std::string& path) {
    return dropFile(display, x, y, path, [](const std::function<bool()>& done) { return waitFor(done, 5000); });
}

}  // namespace sxtest
