// Other programs' dialogs over the window they are for. zenity makes some of its dialogs
// transient for the window it is told to attach to, but not its file and folder choosers:
// those would open as windows of their own, which the window manager stacks in the normal
// layer, and a click on the board (or its task bar entry) would bring the board over them.
// The windows that a dialog's process opens are found in the window manager's client list
// by their _NET_WM_PID and marked transient for the owner here; window managers follow a
// WM_TRANSIENT_FOR set after the map. i3 does not: it raises the floating window it focuses,
// so the owner, disabled while its dialog is up, hands the focus it is given on to the dialog
// (focusedIn), as it does to a box of its own.
// A dialog's process ends a moment after its window goes, and under load for most of a
// second: the owner, whose modal wait ends with the process's answer, is held disabled until
// then, though the user sees the dialog gone and the owner with the keys. What the user does
// meanwhile (the click on the board right after the dialog's answer) waits for the answer
// instead of reaching a disabled window that drops it (queueInput).
// GTK's file and folder choosers open at a size of their own making (about 1100 x 820 with
// the usual font), which zenity's --width and --height do not change, whatever the screen:
// on a small one their title and buttons lay beyond its edges, and i3, which centres a
// floating window without bounding it, showed them so. A dialog's window larger than the work
// area is made to fit it here, its frame centred in it; one that fits keeps what it has, but
// for one the manager has still to put where the program asked (dialogPlace).
#include "platform/backend/x11/X11Backend.h"

#include <algorithm>
#include <optional>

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

// Where a window goes on the screen, as the manager's frame round it shows it.
struct Framed {
    Rect client;
    Rect frame;  // the frame the user sees; the client where there is none
};

// The client's place in root coordinates, and the frame round it: the manager's
// _NET_FRAME_EXTENTS where it gives them (a frame window may also hold invisible borders to
// grip beyond them), else the frame window `top`; nothing for a window that is gone or whose
// frame is still to be made.
std::optional<Framed> framedOf(Display* dpy, ::Window root, ::Window client, ::Window top) {
    XWindowAttributes attrs{}, frameAttrs{};
    int x = 0, y = 0;
    ::Window child = 0;
    if (!XGetWindowAttributes(dpy, client, &attrs) || !XTranslateCoordinates(dpy, client, root, 0, 0, &x, &y, &child))
        return std::nullopt;
    Framed out;
    out.client = {x, y, x + attrs.width, y + attrs.height};
    out.frame = out.client;
    const std::vector<unsigned long> extents =
        longsOf(dpy, client, XInternAtom(dpy, "_NET_FRAME_EXTENTS", False), XA_CARDINAL);
    if (extents.size() >= 4) {
        out.frame = {x - static_cast<int>(extents[0]), y - static_cast<int>(extents[2]),
                     out.client.right + static_cast<int>(extents[1]), out.client.bottom + static_cast<int>(extents[3])};
    } else if (top && top != client) {
        if (!XGetWindowAttributes(dpy, top, &frameAttrs)) return std::nullopt;
        const int edge = 2 * frameAttrs.border_width;
        out.frame = {frameAttrs.x, frameAttrs.y, frameAttrs.x + frameAttrs.width + edge,
                     frameAttrs.y + frameAttrs.height + edge};
        // A frame that does not hold the window yet is still to be placed and sized.
        if (out.frame.left > x || out.frame.top > y || out.frame.right < out.client.right ||
            out.frame.bottom < out.client.bottom)
            return std::nullopt;
    }
    return out;
}

// The client's place that puts a window inside the area: as large as the area holds with its
// frame (no smaller than the window's least size, no larger than it is), the frame centred.
Rect fittedPlace(const Framed& at, Rect area, Point least) {
    const int roomX = at.frame.width() - at.client.width(), roomY = at.frame.height() - at.client.height();
    const int width = std::max(least.x, std::min(at.client.width(), area.width() - roomX));
    const int height = std::max(least.y, std::min(at.client.height(), area.height() - roomY));
    const int frameLeft = area.left + std::max(0, (area.width() - width - roomX) / 2);
    const int frameTop = area.top + std::max(0, (area.height() - height - roomY) / 2);
    const int left = frameLeft + at.client.left - at.frame.left, top = frameTop + at.client.top - at.frame.top;
    return Rect{left, top, left + width, top + height};
}

// _NET_MOVERESIZE_WINDOW's flags: the place and size given, asked by a pager; the source of
// a request that names it apart (_NET_RESTACK_WINDOW's).
constexpr long kPlaceAndSize = 0xF << 8, kFromPager = 2 << 12, kFromPagerSource = 2;
// How often a window that fits the work area is asked back into it (dialogPlace).
constexpr int kMostAsksBack = 3;

}  // namespace

void X11Backend::dialogOpened(Hwnd owner, int pid) {
    const ::Window xw = xwindow(owner);
    if (!xw || pid <= 0) return;
    dialogOwners_[pid] = xw;
    attachDialogWindows();  // a window the process showed before the wait began
}

// The owner was given back its input (the modal wait ended first): what waited for the
// answer goes on.
void X11Backend::dialogClosed(int pid) {
    dialogOwners_.erase(pid);
    std::erase_if(dialogWindows_, [pid](const auto& entry) { return entry.second.pid == pid; });
    if (!dialogAnsweredOnScreen()) releaseInputAfterDialog();
}

// A window of a dialog's process withdrawn (ICCCM's word to the manager: the unmap the client
// sends the root; an unmap of the manager's own iconifies it) or destroyed goes from the
// screen; one mapped again is back.
void X11Backend::followDialogWindow(const XEvent& e) {
    // A manager that moves a window it framed tells the client so itself, in root
    // coordinates: where the program asked the window to go, its request is carried out.
    if (e.type == ConfigureNotify && e.xconfigure.send_event) {
        const XConfigureEvent& c = e.xconfigure;
        const auto found = dialogWindows_.find(c.window);
        if (found != dialogWindows_.end() && found->second.asked == Rect{c.x, c.y, c.x + c.width, c.y + c.height})
            found->second.asked.reset();
        return;
    }
    const bool withdrawn = e.type == UnmapNotify && e.xunmap.send_event;
    if (!withdrawn && e.type != DestroyNotify && e.type != MapNotify) return;
    const ::Window xw = e.type == DestroyNotify ? e.xdestroywindow.window
                        : e.type == MapNotify   ? e.xmap.window
                                                : e.xunmap.window;
    const auto found = dialogWindows_.find(xw);
    if (found == dialogWindows_.end()) return;
    found->second.shown = e.type == MapNotify;
    // Back on the screen: the owner, still disabled, drops what came meanwhile.
    if (e.type == MapNotify && !dialogAnsweredOnScreen()) releaseInputAfterDialog();
}

// Whether the windows of a dialog's process that showed are all gone again: the user answered
// it, and its process is ending.
bool X11Backend::dialogAnsweredOnScreen() const {
    for (const auto& [pid, owner] : dialogOwners_) {
        bool showed = false, shows = false;
        for (const auto& [xw, window] : dialogWindows_)
            if (window.pid == pid) showed = true, shows = shows || window.shown;
        if (showed && !shows) return true;
    }
    return false;
}

// The input that waited for a dialog's answer goes on to the window system, in the order it
// came.
void X11Backend::releaseInputAfterDialog() {
    for (RawInput& in : inputAfterDialog_) QueueRawInput(std::move(in));
    inputAfterDialog_.clear();
}

void X11Backend::queueInput(RawInput in) {
    if (!dialogAnsweredOnScreen()) return QueueRawInput(std::move(in));
    // The pointer's way there counts for nothing but its end.
    if (in.kind == RawInput::MouseMove && !inputAfterDialog_.empty() &&
        inputAfterDialog_.back().kind == RawInput::MouseMove)
        inputAfterDialog_.back() = std::move(in);
    else
        inputAfterDialog_.push_back(std::move(in));
}

// The window manager's client list changed while a dialog's process runs: a window it
// opened may be there now. A window of another program whose own news come (a dialog's, see
// attachDialogWindows) was framed, placed or sized: by the manager, or by the dialog itself
// after the manager had shown it; it is fitted into the work area again. Not on the news a
// manager sends itself (a request it did not follow is answered so), which would ask again
// for what it just refused, and again at its answer.
bool X11Backend::followDialogs(const XEvent& e) {
    if (dialogOwners_.empty()) return false;
    followDialogWindow(e);
    if ((e.type == ConfigureNotify || e.type == ReparentNotify) && !e.xany.send_event && e.xany.window != root_ &&
        !native(e.xany.window))
        attachDialogWindows();  // the news go on to whatever else follows them
    if (e.type != PropertyNotify || e.xproperty.window != root_ || e.xproperty.atom != atoms_["_NET_CLIENT_LIST"])
        return false;
    attachDialogWindows();
    return true;
}

// Each managed window of a dialog's process that is transient for no window yet is made
// transient for that dialog's owner; one already transient (the chooser's own boxes, a
// dialog that took the owner itself) keeps what it has. Each is fitted into the work area.
void X11Backend::attachDialogWindows() {
    std::optional<Rect> area;  // read once a pass, for the first window of a dialog
    for (const unsigned long client : longsOf(dpy_, root_, atoms_["_NET_CLIENT_LIST"], XA_WINDOW)) {
        const std::vector<unsigned long> pid = longsOf(dpy_, client, atoms_["_NET_WM_PID"], XA_CARDINAL);
        const auto dialog = pid.empty() ? dialogOwners_.end() : dialogOwners_.find(static_cast<int>(pid[0]));
        if (dialog == dialogOwners_.end()) continue;
        // Its news come from now on: a manager may frame and place it only after it lists it
        // (i3 lists it in a frame of no size yet), and GTK may size it again once shown. A
        // window already met keeps what its news said: the manager may list a window a moment
        // after its client withdrew it.
        XSelectInput(dpy_, client, StructureNotifyMask);
        dialogWindows_.try_emplace(client, DialogWindow{dialog->first});
        // Asked as a pager asks, with the client's own place (static gravity), which every
        // manager takes alike: i3 takes any asked place as the client's.
        if (!area) area = workArea();
        if (const std::optional<Rect> place = dialogPlace(client, *area))
            sendToWindowManager(client, XInternAtom(dpy_, "_NET_MOVERESIZE_WINDOW", False),
                                {StaticGravity | kPlaceAndSize | kFromPager, place->left, place->top, place->width(),
                                 place->height()});
        ::Window current = None;
        if (XGetTransientForHint(dpy_, client, &current) && current != None && current != root_) continue;
        XSetTransientForHint(dpy_, client, dialog->second);
        // A window that showed while its owner was still in the topmost layer (the program
        // held on a loaded machine between the dialog's start and the owner's hold) stays
        // under the owner: a manager (openbox) restacks no window for a WM_TRANSIENT_FOR that
        // comes later. It goes directly above its owner, asked as a pager asks.
        if (stackedBelow(client, dialog->second))
            sendToWindowManager(client, atoms_["_NET_RESTACK_WINDOW"],
                                {kFromPagerSource, static_cast<long>(dialog->second), Above});
    }
    XFlush(dpy_);
}

// Where a dialog's window is asked to go, if anywhere. One too large for the work area is
// fitted into it. One that fits but whose frame stands partly outside is asked back in, placed
// alike, while the manager has still to carry out the program's last request for it: on a
// loaded machine, GTK's sizes and the program's fits under i3 once ended with the chooser at
// the fitted size but its client where its frame was to go, the title above the screen. A few
// times at most, against a manager that keeps doing so. Once the window was seen where the
// program asked, its place is the user's: one dragged partly off the screen stays there.
std::optional<Rect> X11Backend::dialogPlace(::Window client, Rect area) {
    DialogWindow& window = dialogWindows_.at(client);
    const std::optional<Framed> at = framedOf(dpy_, root_, client, topLevelOf(client));
    if (!at) return std::nullopt;
    if (window.asked == at->client) window.asked.reset();
    if (at->frame.width() <= area.width() && at->frame.height() <= area.height()) {
        const bool inside = at->frame.left >= area.left && at->frame.top >= area.top &&
                            at->frame.right <= area.right && at->frame.bottom <= area.bottom;
        if (inside || !window.asked || window.askedBack == kMostAsksBack) return std::nullopt;
        ++window.askedBack;
    }
    XSizeHints hints{};
    long supplied = 0;
    Point least;
    if (XGetWMNormalHints(dpy_, client, &hints, &supplied) && (hints.flags & PMinSize))
        least = {hints.min_width, hints.min_height};
    window.asked = fittedPlace(*at, area, least);
    return window.asked;
}

// Whether the manager stacks the client `lower` below the client `upper` (its
// _NET_CLIENT_LIST_STACKING, bottom first).
bool X11Backend::stackedBelow(::Window lower, ::Window upper) {
    const std::vector<unsigned long> stacking = longsOf(dpy_, root_, atoms_["_NET_CLIENT_LIST_STACKING"], XA_WINDOW);
    const auto low = std::find(stacking.begin(), stacking.end(), lower);
    const auto up = std::find(stacking.begin(), stacking.end(), upper);
    return low != stacking.end() && up != stacking.end() && low < up;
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
