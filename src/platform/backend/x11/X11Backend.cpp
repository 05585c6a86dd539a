// The X11 desktop: every top-level window is an X window with a 32-bit ARGB visual where the
// server has one; pictures are put as they are (premultiplied ARGB, what compositors expect;
// without a compositor the premultiplied colours show over black). Input comes back as raw
// input in root coordinates, so the window system routes it by Win32 rules rather than by
// X's implicit grabs. Input shapes follow alpha, window shapes and click-through styles.
#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <vector>

#include "platform/kernel/codepage.h"
#include "platform/win/internal.h"

#include "platform/backend/x11/X11Clipboard.h"
#include "platform/backend/x11/X11InputMethod.h"
#include "platform/backend/x11/X11Pictures.h"
#include "platform/backend/x11/X11Tray.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>

namespace platform::detail {
namespace {

int lastXError = 0;

int recordError(Display*, XErrorEvent* e) {
    lastXError = e->error_code;
    return 0;
}

struct KeyName {
    int vk;
    KeySym sym;
};

// Virtual keys the program names (the hotkey table and the editing keys) and their keysyms.
constexpr KeyName kKeys[] = {
    {VK_BACK, XK_BackSpace}, {VK_TAB, XK_Tab}, {VK_RETURN, XK_Return}, {VK_ESCAPE, XK_Escape},
    {VK_SPACE, XK_space}, {VK_PRIOR, XK_Prior}, {VK_NEXT, XK_Next}, {VK_END, XK_End}, {VK_HOME, XK_Home},
    {VK_LEFT, XK_Left}, {VK_UP, XK_Up}, {VK_RIGHT, XK_Right}, {VK_DOWN, XK_Down}, {VK_DELETE, XK_Delete},
    {VK_SHIFT, XK_Shift_L}, {VK_SHIFT, XK_Shift_R}, {VK_CONTROL, XK_Control_L}, {VK_CONTROL, XK_Control_R},
    {VK_MENU, XK_Alt_L}, {VK_MENU, XK_Alt_R}, {VK_MULTIPLY, XK_KP_Multiply}, {VK_ADD, XK_KP_Add},
    {VK_SUBTRACT, XK_KP_Subtract}, {VK_DECIMAL, XK_KP_Decimal}, {VK_DIVIDE, XK_KP_Divide},
    {VK_OEM_1, XK_semicolon}, {VK_OEM_PLUS, XK_equal}, {VK_OEM_COMMA, XK_comma}, {VK_OEM_MINUS, XK_minus},
    {VK_OEM_PERIOD, XK_period}, {VK_OEM_2, XK_slash}, {VK_OEM_3, XK_grave}, {VK_OEM_4, XK_bracketleft},
    {VK_OEM_5, XK_backslash}, {VK_OEM_6, XK_bracketright}, {VK_OEM_7, XK_apostrophe},
};

KeySym keysymOf(int vk) {
    if (vk >= 'A' && vk <= 'Z') return XK_a + (vk - 'A');
    if (vk >= '0' && vk <= '9') return XK_0 + (vk - '0');
    if (vk >= VK_F1 && vk <= VK_F12) return XK_F1 + (vk - VK_F1);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return XK_KP_0 + (vk - VK_NUMPAD0);
    for (const KeyName& k : kKeys)
        if (k.vk == vk) return k.sym;
    return NoSymbol;
}

int vkOf(KeySym sym) {
    if (sym >= XK_a && sym <= XK_z) return 'A' + static_cast<int>(sym - XK_a);
    if (sym >= XK_A && sym <= XK_Z) return 'A' + static_cast<int>(sym - XK_A);
    if (sym >= XK_0 && sym <= XK_9) return '0' + static_cast<int>(sym - XK_0);
    if (sym >= XK_F1 && sym <= XK_F12) return VK_F1 + static_cast<int>(sym - XK_F1);
    if (sym >= XK_KP_0 && sym <= XK_KP_9) return VK_NUMPAD0 + static_cast<int>(sym - XK_KP_0);
    for (const KeyName& k : kKeys)
        if (k.sym == sym) return k.vk;
    return 0;
}

unsigned modMask(int modifiers) {
    unsigned m = 0;
    if (modifiers & HOTKEY_CTRL) m |= ControlMask;
    if (modifiers & HOTKEY_SHIFT) m |= ShiftMask;
    if (modifiers & HOTKEY_ALT) m |= Mod1Mask;
    return m;
}

// What every top-level window listens to (an input method may ask for more).
constexpr long kWindowEvents = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                               KeyReleaseMask | EnterWindowMask | LeaveWindowMask | StructureNotifyMask |
                               FocusChangeMask;

// A grab must hold whatever the lock keys are: CapsLock (LockMask) and NumLock (Mod2Mask).
constexpr unsigned kLockVariants[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};

// Files dragged in from other programs (XDND): the position is answered with "copy" where a
// window that accepts files lies under the pointer; the drop reads text/uri-list and becomes
// the same raw input as a headless drop. Names without a GBK form are skipped.
class DropTarget {
public:
    DropTarget(Display*& dpy, std::map<std::string, Atom>& atoms) : dpy_(dpy), atoms_(atoms) {}

    void message(const XClientMessageEvent& m) {
        if (m.message_type == atoms_["XdndEnter"]) {
            source_ = static_cast<::Window>(m.data.l[0]);
        } else if (m.message_type == atoms_["XdndPosition"]) {
            source_ = static_cast<::Window>(m.data.l[0]);
            target_ = m.window;
            at_ = {static_cast<int>((m.data.l[2] >> 16) & 0xFFFF), static_cast<int>(m.data.l[2] & 0xFFFF)};
            reply(atoms_["XdndStatus"], accepts(at_) ? 1 : 0, accepts(at_) ? atoms_["XdndActionCopy"] : 0);
        } else if (m.message_type == atoms_["XdndDrop"]) {
            source_ = static_cast<::Window>(m.data.l[0]);
            target_ = m.window;
            XConvertSelection(dpy_, atoms_["XdndSelection"], atoms_["text/uri-list"], atoms_["SX_DROP"], target_,
                              static_cast<Time>(m.data.l[2]));
        } else if (m.message_type == atoms_["XdndLeave"]) {
            source_ = 0;
        }
    }

    void selection(const XSelectionEvent& e) {
        if (e.selection != atoms_["XdndSelection"] || !source_) return;
        std::vector<std::string> paths;
        if (e.property != None) paths = readUriList(e.requestor, e.property);
        if (!paths.empty() && accepts(at_)) {
            RawInput in;
            in.kind = RawInput::Drop;
            in.pt = at_;
            in.paths = std::move(paths);
            QueueRawInput(std::move(in));
        }
        reply(atoms_["XdndFinished"], 1, atoms_["XdndActionCopy"]);
        source_ = 0;
    }

private:
    static bool accepts(Point at) {
        for (Window* w = win(WindowFromPoint(at)); w; w = win(w->parent))
            if (w->acceptFiles || (w->exStyle & WS_EX_ACCEPTFILES)) return true;
        return false;
    }

    void reply(Atom type, long flag, Atom action) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = source_;
        e.xclient.message_type = type;
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(target_);
        e.xclient.data.l[1] = flag;
        e.xclient.data.l[type == atoms_["XdndStatus"] ? 4 : 2] = static_cast<long>(action);
        XSendEvent(dpy_, source_, False, NoEventMask, &e);
    }

    std::vector<std::string> readUriList(::Window requestor, Atom property) {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        std::vector<std::string> out;
        if (XGetWindowProperty(dpy_, requestor, property, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count,
                               &after, &data) != Success || !data)
            return out;
        std::string list(reinterpret_cast<char*>(data), count);
        XFree(data);
        std::size_t pos = 0;
        while (pos < list.size()) {
            std::size_t end = list.find('\n', pos);
            std::string line = list.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
            pos = end == std::string::npos ? list.size() : end + 1;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.rfind("file://", 0) != 0) continue;
            std::size_t slash = line.find('/', 7);  // skips a host name, if any
            if (slash == std::string::npos) continue;
            if (auto gbk = utf8ToGbkStrict(percentDecode(line.substr(slash)))) out.push_back(*gbk);
        }
        return out;
    }

    static std::string percentDecode(const std::string& text) {
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
                std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
                out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
                i += 2;
            } else {
                out.push_back(text[i]);
            }
        }
        return out;
    }

    Display*& dpy_;
    std::map<std::string, Atom>& atoms_;
    ::Window source_ = 0;
    ::Window target_ = 0;
    Point at_;
};

class X11Backend final : public Backend {
public:
    explicit X11Backend(Display* dpy) : dpy_(dpy) {
        screen_ = DefaultScreen(dpy_);
        root_ = RootWindow(dpy_, screen_);
        XSetErrorHandler(recordError);
        XVisualInfo vi;
        if (XMatchVisualInfo(dpy_, screen_, 32, TrueColor, &vi)) {
            visual_ = vi.visual;
            depth_ = 32;
            colormap_ = XCreateColormap(dpy_, root_, visual_, AllocNone);
        } else {
            visual_ = DefaultVisual(dpy_, screen_);
            depth_ = DefaultDepth(dpy_, screen_);
            colormap_ = DefaultColormap(dpy_, screen_);
        }
        int eventBase, errorBase;
        hasFixes_ = XFixesQueryExtension(dpy_, &eventBase, &errorBase);
        hasShape_ = XShapeQueryExtension(dpy_, &eventBase, &errorBase);
        XSelectInput(dpy_, root_, KeyPressMask | KeyReleaseMask);
        // A held key repeats as presses alone, as on Win32 (WM_KEYDOWN with the previous-state
        // bit, one WM_KEYUP at the end), not as release and press pairs: key-up handlers and
        // menus act on WM_KEYUP once.
        Bool detectable = False;
        XkbSetDetectableAutoRepeat(dpy_, True, &detectable);
        for (const char* name : {"_NET_WM_STATE", "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR",
                                 "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_UTILITY", "_NET_WM_WINDOW_TYPE_NORMAL",
                                 "_MOTIF_WM_HINTS", "_NET_WM_NAME", "UTF8_STRING", "WM_DELETE_WINDOW",
                                 "WM_PROTOCOLS", "_NET_ACTIVE_WINDOW", "_NET_WORKAREA", "XdndAware",
                                 "XdndEnter", "XdndPosition", "XdndStatus", "XdndLeave", "XdndDrop", "XdndFinished",
                                 "XdndSelection", "XdndActionCopy", "XdndTypeList", "text/uri-list", "SX_DROP",
                                 "_NET_WM_ICON"})
            atoms_[name] = XInternAtom(dpy_, name, False);
        ime_ = std::make_unique<X11InputMethod>(dpy_);
        clipboard_ = std::make_unique<X11Clipboard>(dpy_, root_);
    }

    ~X11Backend() override {
        tray_.reset();
        clipboard_.reset();
        ime_.reset();  // its input contexts go before their windows
        for (auto& [h, xw] : windows_) XDestroyWindow(dpy_, xw);
        for (auto& [id, c] : cursors_) XFreeCursor(dpy_, c);
        if (pictureCursor_) XFreeCursor(dpy_, pictureCursor_);
        if (gc_) XFreeGC(dpy_, gc_);
        XCloseDisplay(dpy_);
    }

    void windowCreated(Hwnd hwnd, Rect rect, DWORD style, DWORD exStyle) override {
        XSetWindowAttributes attrs{};
        attrs.colormap = colormap_;
        attrs.border_pixel = 0;
        attrs.background_pixel = 0;
        // Windows that never activate (menus, tips) are left to us, not the window manager.
        attrs.override_redirect = (exStyle & WS_EX_NOACTIVATE) ? True : False;
        attrs.event_mask = kWindowEvents;
        ::Window xw = XCreateWindow(dpy_, root_, rect.left, rect.top, std::max(rect.width(), 1),
                                    std::max(rect.height(), 1), 0, depth_, InputOutput, visual_,
                                    CWColormap | CWBorderPixel | CWBackPixel | CWOverrideRedirect | CWEventMask, &attrs);
        windows_[hwnd.value] = xw;
        byXWindow_[xw] = hwnd;
        if (long imEvents = ime_->attach(xw)) XSelectInput(dpy_, xw, kWindowEvents | imEvents);
        if (shownCursor_) XDefineCursor(dpy_, xw, shownCursor_);
        // No decorations: every window of the program draws its own frame.
        long motif[5] = {2, 0, 0, 0, 0};
        XChangeProperty(dpy_, xw, atoms_["_MOTIF_WM_HINTS"], atoms_["_MOTIF_WM_HINTS"], 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(motif), 5);
        Atom protocols = atoms_["WM_DELETE_WINDOW"];
        XSetWMProtocols(dpy_, xw, &protocols, 1);
        long xdndVersion = 5;
        XChangeProperty(dpy_, xw, atoms_["XdndAware"], XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&xdndVersion), 1);
        windowStyle(hwnd, style, exStyle);
    }

    void windowDestroyed(Hwnd hwnd) override {
        auto it = windows_.find(hwnd.value);
        if (it == windows_.end()) return;
        byXWindow_.erase(it->second);
        ime_->detach(it->second);
        XDestroyWindow(dpy_, it->second);
        windows_.erase(it);
    }

    void windowGeometry(Hwnd hwnd, Rect rect) override {
        if (::Window xw = xwindow(hwnd))
            XMoveResizeWindow(dpy_, xw, rect.left, rect.top, std::max(rect.width(), 1), std::max(rect.height(), 1));
    }

    void windowShown(Hwnd hwnd, bool visible, bool minimized) override {
        ::Window xw = xwindow(hwnd);
        if (!xw) return;
        if (!visible) {
            XUnmapWindow(dpy_, xw);
        } else if (minimized) {
            XIconifyWindow(dpy_, xw, screen_);
        } else {
            XMapWindow(dpy_, xw);
            Window* w = win(hwnd);
            if (w) XMoveWindow(dpy_, xw, w->rect.left, w->rect.top);
        }
    }

    void windowStyle(Hwnd hwnd, DWORD, DWORD exStyle) override {
        ::Window xw = xwindow(hwnd);
        if (!xw) return;
        std::vector<Atom> states;
        if (exStyle & WS_EX_TOPMOST) states.push_back(atoms_["_NET_WM_STATE_ABOVE"]);
        if (exStyle & WS_EX_TOOLWINDOW) states.push_back(atoms_["_NET_WM_STATE_SKIP_TASKBAR"]);
        XChangeProperty(dpy_, xw, atoms_["_NET_WM_STATE"], XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(states.data()), static_cast<int>(states.size()));
        // A mapped window belongs to the window manager, which takes state changes as requests.
        if (viewable(xw)) {
            sendStateRequest(xw, exStyle & WS_EX_TOPMOST, atoms_["_NET_WM_STATE_ABOVE"]);
            sendStateRequest(xw, exStyle & WS_EX_TOOLWINDOW, atoms_["_NET_WM_STATE_SKIP_TASKBAR"]);
        }
        Atom type = atoms_[(exStyle & WS_EX_TOOLWINDOW) ? "_NET_WM_WINDOW_TYPE_UTILITY" : "_NET_WM_WINDOW_TYPE_NORMAL"];
        XChangeProperty(dpy_, xw, atoms_["_NET_WM_WINDOW_TYPE"], XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&type), 1);
        inputShapeChanged(hwnd);
    }

    void windowTitle(Hwnd hwnd, const std::string& gbkTitle) override {
        ::Window xw = xwindow(hwnd);
        if (!xw) return;
        std::string utf8 = gbkToUtf8(gbkTitle);
        XChangeProperty(dpy_, xw, atoms_["_NET_WM_NAME"], atoms_["UTF8_STRING"], 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
    }

    void zOrderChanged(const std::vector<Hwnd>& topFirst) override {
        std::vector<::Window> stack;
        for (Hwnd h : topFirst)
            if (::Window xw = xwindow(h)) stack.push_back(xw);
        if (!stack.empty()) XRestackWindows(dpy_, stack.data(), static_cast<int>(stack.size()));
    }

    void present(Hwnd hwnd, const Surface& surface) override {
        ::Window xw = xwindow(hwnd);
        if (!xw || surface.empty()) return;
        if (!gc_) gc_ = XCreateGC(dpy_, xw, 0, nullptr);
        XImage* image = XCreateImage(dpy_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0,
                                     reinterpret_cast<char*>(const_cast<std::uint32_t*>(surface.pixels.data())),
                                     static_cast<unsigned>(surface.width), static_cast<unsigned>(surface.height), 32,
                                     surface.width * 4);
        if (!image) return;
        XPutImage(dpy_, xw, gc_, image, 0, 0, 0, 0, static_cast<unsigned>(surface.width),
                  static_cast<unsigned>(surface.height));
        image->data = nullptr;  // the pixels belong to the surface
        XDestroyImage(image);
    }

    void inputShapeChanged(Hwnd hwnd) override {
        ::Window xw = xwindow(hwnd);
        Window* w = win(hwnd);
        if (!xw || !w || !hasFixes_ || !hasShape_) return;
        std::vector<XRectangle> rects;
        bool everything = !(w->exStyle & (WS_EX_TRANSPARENT | WS_EX_LAYERED)) && !w->region;
        if (everything) {
            XFixesSetWindowShapeRegion(dpy_, xw, ShapeInput, 0, 0, None);
            return;
        }
        if (!(w->exStyle & WS_EX_TRANSPARENT)) rects = inputRects(*w);
        XserverRegion region = XFixesCreateRegion(dpy_, rects.data(), static_cast<int>(rects.size()));
        XFixesSetWindowShapeRegion(dpy_, xw, ShapeInput, 0, 0, region);
        XFixesDestroyRegion(dpy_, region);
    }

    void activate(Hwnd hwnd) override {
        ::Window xw = xwindow(hwnd);
        if (!xw || !viewable(xw)) return;
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = xw;
        e.xclient.message_type = atoms_["_NET_ACTIVE_WINDOW"];
        e.xclient.format = 32;
        e.xclient.data.l[0] = 1;  // from an application
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(dpy_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        XSetInputFocus(dpy_, xw, RevertToParent, CurrentTime);
    }

    void imeSpot(Hwnd hwnd, Point spot) override {
        if (::Window xw = xwindow(hwnd)) ime_->spot(xw, spot.x, spot.y);
    }

    bool hasClipboard() const override { return true; }
    void setClipboardText(const std::string& utf8) override { clipboard_->set(utf8); }
    std::string clipboardText() override { return clipboard_->get(); }

    void setCursorShape(int idc) override {
        unsigned shape = cursorFontShape(idc);
        auto it = cursors_.find(shape);
        if (it == cursors_.end()) it = cursors_.emplace(shape, XCreateFontCursor(dpy_, shape)).first;
        showCursor(it->second);
    }

    void setCursorImage(const Surface& picture, Point hotSpot) override {
        ::Cursor cursor = makePictureCursor(dpy_, root_, picture, hotSpot);
        if (!cursor) {
            setCursorShape(IDC_ARROW);
            return;
        }
        showCursor(cursor);
        pictureCursor_ = cursor;
    }

    void windowIcons(Hwnd hwnd, const std::vector<const Surface*>& pictures) override {
        ::Window xw = xwindow(hwnd);
        if (!xw) return;
        std::vector<unsigned long> value = netWmIcon(pictures);
        if (value.empty()) {
            XDeleteProperty(dpy_, xw, atoms_["_NET_WM_ICON"]);
            return;
        }
        // Format-32 data travels as longs in Xlib, whatever their width.
        XChangeProperty(dpy_, xw, atoms_["_NET_WM_ICON"], XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(value.data()), static_cast<int>(value.size()));
    }

    bool grabHotkey(int modifiers, int vk) override {
        KeyCode code = XKeysymToKeycode(dpy_, keysymOf(vk));
        if (!code) return false;
        XSync(dpy_, False);
        lastXError = 0;
        for (unsigned lock : kLockVariants)
            XGrabKey(dpy_, code, modMask(modifiers) | lock, root_, True, GrabModeAsync, GrabModeAsync);
        XSync(dpy_, False);
        if (lastXError == BadAccess) {
            ungrabHotkey(modifiers, vk);
            lastXError = 0;
            return false;
        }
        grabs_.push_back({modifiers, vk});
        return true;
    }

    void ungrabHotkey(int modifiers, int vk) override {
        KeyCode code = XKeysymToKeycode(dpy_, keysymOf(vk));
        if (code)
            for (unsigned lock : kLockVariants) XUngrabKey(dpy_, code, modMask(modifiers) | lock, root_);
        std::erase(grabs_, std::pair<int, int>{modifiers, vk});
        XSync(dpy_, False);
    }

    void trayChanged() override {
        if (!tray_) tray_ = std::make_unique<X11Tray>(dpy_, screen_, visual_, depth_, colormap_);
        tray_->sync();
    }

    Rect screenRect() override { return {0, 0, DisplayWidth(dpy_, screen_), DisplayHeight(dpy_, screen_)}; }

    Rect workArea() override {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        Rect area = screenRect();
        if (XGetWindowProperty(dpy_, root_, atoms_["_NET_WORKAREA"], 0, 4, False, XA_CARDINAL, &type, &format, &count,
                               &after, &data) == Success &&
            data && count >= 4 && format == 32) {
            auto* v = reinterpret_cast<long*>(data);
            area = {static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[0] + v[2]),
                    static_cast<int>(v[1] + v[3])};
        }
        if (data) XFree(data);
        return area;
    }

    int eventFd() override { return ConnectionNumber(dpy_); }

    void readNativeEvents() override {
        while (XPending(dpy_)) {
            XEvent e;
            XNextEvent(dpy_, &e);
            handle(e);
        }
    }

    void flush() override { XFlush(dpy_); }

private:
    // Defines the cursor on every window; a picture cursor shown before is freed (the
    // server keeps it while a window still shows it).
    void showCursor(::Cursor cursor) {
        for (auto& [h, xw] : windows_) XDefineCursor(dpy_, xw, cursor);
        shownCursor_ = cursor;
        if (pictureCursor_) XFreeCursor(dpy_, pictureCursor_);
        pictureCursor_ = None;
    }

    bool focusIsOurs() {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(dpy_, &focus, &revert);
        return byXWindow_.count(focus) > 0;
    }

    bool viewable(::Window xw) {
        XWindowAttributes attrs;
        return XGetWindowAttributes(dpy_, xw, &attrs) && attrs.map_state == IsViewable;
    }

    void sendStateRequest(::Window xw, bool on, Atom state) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = xw;
        e.xclient.message_type = atoms_["_NET_WM_STATE"];
        e.xclient.format = 32;
        e.xclient.data.l[0] = on ? 1 : 0;  // _NET_WM_STATE_ADD / _REMOVE
        e.xclient.data.l[1] = static_cast<long>(state);
        e.xclient.data.l[3] = 1;
        XSendEvent(dpy_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    }

    ::Window xwindow(Hwnd hwnd) const {
        auto it = windows_.find(hwnd.value);
        return it == windows_.end() ? 0 : it->second;
    }

    // Rows of pixels that take input: alpha above 0, inside the window's shape.
    std::vector<XRectangle> inputRects(const Window& w) const {
        std::vector<XRectangle> rects;
        const Surface& s = w.surface;
        bool layered = w.exStyle & WS_EX_LAYERED;
        for (int y = 0; y < w.rect.height(); ++y) {
            int x = 0;
            while (x < w.rect.width()) {
                auto takes = [&](int px) {
                    if (layered && (!w.layeredPresented || (s.at(px, y) >> 24) == 0)) return false;
                    return !w.region || PtInRegion(w.region, px, y);
                };
                while (x < w.rect.width() && !takes(x)) ++x;
                int start = x;
                while (x < w.rect.width() && takes(x)) ++x;
                if (x > start)
                    rects.push_back({static_cast<short>(start), static_cast<short>(y),
                                     static_cast<unsigned short>(x - start), 1});
            }
        }
        return rects;
    }

    static unsigned cursorFontShape(int idc) {
        switch (idc) {
            case IDC_IBEAM: return XC_xterm;
            case IDC_WAIT: return XC_watch;
            case IDC_CROSS: return XC_crosshair;
            case IDC_UPARROW: return XC_sb_up_arrow;
            case IDC_SIZENWSE: return XC_bottom_right_corner;
            case IDC_SIZENESW: return XC_bottom_left_corner;
            case IDC_SIZEWE: return XC_sb_h_double_arrow;
            case IDC_SIZENS: return XC_sb_v_double_arrow;
            case IDC_SIZEALL: return XC_fleur;
            case IDC_NO: return XC_X_cursor;
            case IDC_HAND: return XC_hand2;
            case IDC_HELP: return XC_question_arrow;
            default: return XC_left_ptr;
        }
    }

    void handle(XEvent& e) {
        if (XFilterEvent(&e, None)) return;  // taken by the input method (composition keys)
        if (tray_ && tray_->handle(e)) return;
        if (clipboard_->handle(e)) return;
        RawInput in;
        switch (e.type) {
            case Expose:
                if (e.xexpose.count == 0) reshow(e.xexpose.window);
                return;
            case MotionNotify:
                in.kind = RawInput::MouseMove;
                in.pt = {e.xmotion.x_root, e.xmotion.y_root};
                break;
            case ButtonPress:
            case ButtonRelease: {
                unsigned b = e.xbutton.button;
                in.pt = {e.xbutton.x_root, e.xbutton.y_root};
                if (b == 4 || b == 5) {
                    if (e.type == ButtonRelease) return;
                    in.kind = RawInput::Wheel;
                    in.wheelDelta = b == 4 ? 120 : -120;
                } else {
                    in.kind = e.type == ButtonPress ? RawInput::ButtonDown : RawInput::ButtonUp;
                    in.button = b == 3 ? 2 : b == 2 ? 3 : 1;
                }
                break;
            }
            case KeyPress:
            case KeyRelease:
                if (!keyInput(e.xkey, e.type == KeyPress, in)) return;
                break;
            case LeaveNotify:
                in.kind = RawInput::MouseMove;
                in.pt = {e.xcrossing.x_root, e.xcrossing.y_root};
                break;
            case ClientMessage:
                if (e.xclient.message_type != atoms_["WM_PROTOCOLS"]) {
                    dnd_.message(e.xclient);
                } else if (static_cast<Atom>(e.xclient.data.l[0]) == atoms_["WM_DELETE_WINDOW"]) {
                    auto it = byXWindow_.find(e.xclient.window);
                    if (it != byXWindow_.end()) PostMessage(it->second, WM_SYSCOMMAND, SC_CLOSE, 0);
                }
                return;
            case SelectionNotify:
                dnd_.selection(e.xselection);
                return;
            case MappingNotify:
                // Keysyms of a changed keyboard map are looked up afresh.
                if (e.xmapping.request != MappingPointer) XRefreshKeyboardMapping(&e.xmapping);
                return;
            case FocusOut:
                if (e.xfocus.detail != NotifyInferior) ime_->focus(e.xfocus.window, false);
                if (e.xfocus.mode == NotifyNormal && e.xfocus.detail != NotifyInferior && !focusIsOurs())
                    in.kind = RawInput::AppInactive;
                else
                    return;
                break;
            case FocusIn:
                if (e.xfocus.detail != NotifyInferior) ime_->focus(e.xfocus.window, true);
                // Back from another program by the keyboard (a click activates by itself).
                if (!state().appActive)
                    if (auto it = byXWindow_.find(e.xfocus.window); it != byXWindow_.end()) SetForegroundWindow(it->second);
                return;
            default: return;
        }
        QueueRawInput(std::move(in));
    }

    bool keyInput(XKeyEvent& k, bool down, RawInput& in) {
        KeySym sym = NoSymbol;
        std::string typed;
        if (down && k.window != root_) {
            typed = ime_->lookup(k, &sym);
        } else {
            char ignored[8];
            XLookupString(&k, ignored, sizeof ignored, &sym, nullptr);
        }
        // Text an input method commits comes as a press of no key.
        KeySym base = k.keycode ? XLookupKeysym(&k, 0) : NoSymbol;
        int vk = vkOf(base) ? vkOf(base) : vkOf(sym);
        int mods = ((k.state & ControlMask) ? HOTKEY_CTRL : 0) | ((k.state & ShiftMask) ? HOTKEY_SHIFT : 0) |
                   ((k.state & Mod1Mask) ? HOTKEY_ALT : 0);
        // A press of a grabbed combination is a global hotkey, wherever the focus is.
        if (down && vk && std::find(grabs_.begin(), grabs_.end(), std::pair<int, int>{mods, vk}) != grabs_.end()) {
            in.kind = RawInput::Hotkey;
            in.modifiers = mods;
            in.vk = vk;
            return true;
        }
        if (k.window == root_) return false;
        // Ctrl combinations type their control codes, which the window system derives.
        std::string gbk = (k.state & ControlMask) ? std::string() : typedGbk(typed);
        if (!vk) {
            // Keys the program has no virtual key for, and committed text, only type.
            if (!down || gbk.empty()) return false;
            in.kind = RawInput::Text;
            in.text = std::move(gbk);
            return true;
        }
        in.kind = down ? RawInput::KeyDown : RawInput::KeyUp;
        in.vk = vk;
        if (down) in.text = std::move(gbk);
        return true;
    }

    void reshow(::Window xw) {
        auto it = byXWindow_.find(xw);
        if (it == byXWindow_.end()) return;
        if (const Surface* s = GetWindowSurface(it->second)) present(it->second, *s);
    }

    Display* dpy_;
    int screen_ = 0;
    ::Window root_ = 0;
    Visual* visual_ = nullptr;
    int depth_ = 24;
    Colormap colormap_ = 0;
    GC gc_ = nullptr;
    bool hasFixes_ = false;
    bool hasShape_ = false;
    std::map<std::string, Atom> atoms_;
    std::map<std::int32_t, ::Window> windows_;
    std::map<::Window, Hwnd> byXWindow_;
    std::map<unsigned, ::Cursor> cursors_;
    ::Cursor shownCursor_ = None;
    ::Cursor pictureCursor_ = None;  // the program's own cursor, if one is shown
    std::unique_ptr<X11InputMethod> ime_;
    std::vector<std::pair<int, int>> grabs_;
    DropTarget dnd_{dpy_, atoms_};
    std::unique_ptr<X11Tray> tray_;
    std::unique_ptr<X11Clipboard> clipboard_;
};

}  // namespace

std::unique_ptr<Backend> makeX11Backend() {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) return nullptr;
    return std::make_unique<X11Backend>(dpy);
}

}  // namespace platform::detail
