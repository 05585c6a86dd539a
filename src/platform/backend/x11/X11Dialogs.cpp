// Other programs' dialogs over the window they are for. zenity makes some of its dialogs
// transient for the window it is told to attach to, but not its file and folder choosers:
// those would open as windows of their own, which the window manager stacks in the normal
// layer, and a click on the board (or its task bar entry) would bring the board over them.
// The windows that a dialog's process opens are found in the window manager's client list
// by their _NET_WM_PID and marked transient for the owner here; window managers follow a
// WM_TRANSIENT_FOR set after the map. i3 does not: it raises the floating window it focuses,
// so the owner, disabled while its dialog is up, hands the focus it is given on to the dialog
// (focusedIn), as it does to a box of its own.
#include "platform/backend/x11/X11Backend.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace platform::detail {

namespace {

// A window's 32-bit list property (absent or of another form: empty).
std::vector<unsigned long> longsOf(Display* dpy, ::Window xw, Atom property, Atom type) {
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> out;
    if (XGetWindowProperty(dpy, xw, property, 0, 4096, False, type, &actual, &format, &count, &after, &data) ==
            Success &&
        data && format == 32 && actual == type) {
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        out.assign(items, items + count);
    }
    if (data) XFree(data);
    return out;
}

}  // namespace

void X11Backend::dialogOpened(Hwnd owner, int pid) {
    const ::Window xw = xwindow(owner);
    if (!xw || pid <= 0) return;
    dialogOwners_[pid] = xw;
    attachDialogWindows();  // a window the process showed before the wait began
}

void X11Backend::dialogClosed(int pid) { dialogOwners_.erase(pid); }

// The window manager's client list changed while a dialog's process runs: a window it
// opened may be there now.
bool X11Backend::followDialogs(const XEvent& e) {
    if (dialogOwners_.empty() || e.type != PropertyNotify || e.xproperty.window != root_ ||
        e.xproperty.atom != atoms_["_NET_CLIENT_LIST"])
        return false;
    attachDialogWindows();
    return true;
}

// Each managed window of a dialog's process that is transient for no window yet is made
// transient for that dialog's owner; one already transient (the chooser's own boxes, a
// dialog that took the owner itself) keeps what it has.
void X11Backend::attachDialogWindows() {
    for (const unsigned long client : longsOf(dpy_, root_, atoms_["_NET_CLIENT_LIST"], XA_WINDOW)) {
        const std::vector<unsigned long> pid = longsOf(dpy_, client, atoms_["_NET_WM_PID"], XA_CARDINAL);
        const auto dialog = pid.empty() ? dialogOwners_.end() : dialogOwners_.find(static_cast<int>(pid[0]));
        if (dialog == dialogOwners_.end()) continue;
        ::Window current = None;
        if (XGetTransientForHint(dpy_, client, &current) && current != None && current != root_) continue;
        XSetTransientForHint(dpy_, client, dialog->second);
    }
    XFlush(dpy_);
}

// The window of a dialog's process shown for `owner` that the window manager stacks highest;
// 0 when no dialog is up for it.
::Window X11Backend::dialogWindowFor(::Window owner) {
    if (dialogOwners_.empty()) return 0;
    ::Window found = 0;
    for (const unsigned long client : longsOf(dpy_, root_, atoms_["_NET_CLIENT_LIST_STACKING"], XA_WINDOW)) {
        const std::vector<unsigned long> pid = longsOf(dpy_, client, atoms_["_NET_WM_PID"], XA_CARDINAL);
        const auto dialog = pid.empty() ? dialogOwners_.end() : dialogOwners_.find(static_cast<int>(pid[0]));
        if (dialog != dialogOwners_.end() && dialog->second == owner) found = client;
    }
    return found;
}

}  // namespace platform::detail
