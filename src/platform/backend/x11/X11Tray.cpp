// The window system's headers come before Xlib's, whose macros would trip on their names.
#include "platform/kernel/codepage.h"
#include "platform/win/internal.h"

#include "platform/backend/x11/X11Tray.h"

#include <algorithm>

#include "platform/gdiplus/PixbufLibrary.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace platform::detail {
namespace {

constexpr int kIconSize = 24;
constexpr long kRequestDock = 0;
// How often in a row an icon asks again a tray that gave it back: a tray under load may drop
// an icon it took in, but one that refuses every icon must not have it asking for ever.
constexpr int kMostAsksAgain = 3;
// An embedding has lasted, and a give-back after it starts the count again, when the user
// pressed on the icon in that tray, or when it was shown at least this long before it was
// given back, on the program's clock. A tray that shows the icon and gives it back at once
// (under load, or for ever) is judged by neither its showing nor a timer that has to fire:
// both ends are read from the clock as their events are handled, and a program stalled
// between them sees them close together and counts the give-back.
constexpr std::uint64_t kLastingEmbeddingMs = 30000;

}  // namespace

Surface decodeTrayIcon(const std::string& bytes, int size) {
    Surface out;
    // Without gdk-pixbuf the icon stays empty: the tray shows its own background.
    const GdkPixbufFunctions* library = gdkPixbuf();
    if (bytes.empty() || library == nullptr) return out;
    GdkPixbufLoader* loader = library->loaderNew();
    bool ok = library->loaderWrite(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), nullptr);
    ok = library->loaderClose(loader, nullptr) && ok;
    GdkPixbuf* decoded = ok ? library->loaderGetPixbuf(loader) : nullptr;
    GdkPixbuf* scaled = decoded ? library->scaleSimple(decoded, size, size, GDK_INTERP_BILINEAR) : nullptr;
    if (scaled) {
        out.resize(size, size);
        int channels = library->getNChannels(scaled);
        int stride = library->getRowstride(scaled);
        const guchar* px = library->readPixels(scaled);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const guchar* p = px + y * stride + x * channels;
                std::uint32_t a = channels == 4 ? p[3] : 255;
                auto pre = [a](std::uint32_t c) { return (c * a + 127) / 255; };
                out.row(y)[x] = (a << 24) | (pre(p[0]) << 16) | (pre(p[1]) << 8) | pre(p[2]);
            }
        }
        g_object_unref(scaled);
    }
    g_object_unref(loader);
    return out;
}

X11Tray::X11Tray(Display* dpy, int screen, Visual* visual, int depth, Colormap colormap)
    : dpy_(dpy), screen_(screen), visual_(visual), depth_(depth), colormap_(colormap) {}

X11Tray::~X11Tray() {
    for (Icon& icon : icons_)
        if (icon.window) XDestroyWindow(dpy_, icon.window);
    if (gc_) XFreeGC(dpy_, gc_);
}

void X11Tray::sync() {
    const auto& wanted = state().tray;
    // Icons the program removed go away.
    for (auto it = icons_.begin(); it != icons_.end();) {
        bool kept = std::any_of(wanted.begin(), wanted.end(), [&](const TrayIcon& t) { return t.owner == it->owner; });
        if (kept) {
            ++it;
            continue;
        }
        if (it->window) XDestroyWindow(dpy_, it->window);
        it = icons_.erase(it);
    }
    for (const TrayIcon& t : wanted) {
        auto it = std::find_if(icons_.begin(), icons_.end(), [&](const Icon& i) { return i.owner == t.owner; });
        if (it == icons_.end()) {
            Icon fresh;
            fresh.owner = t.owner;
            fresh.width = fresh.height = kIconSize;
            icons_.push_back(std::move(fresh));
            it = icons_.end() - 1;
        }
        if (it->bytes != t.icon) {
            it->bytes = t.icon;
            it->pictureStale = true;
        }
        it->tip = t.tip;
        if (!it->window) dock(*it);
        if (it->window) {
            setTip(*it);
            draw(*it);
        }
    }
}

void X11Tray::dock(Icon& icon) {
    std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(screen_);
    ::Window manager = XGetSelectionOwner(dpy_, XInternAtom(dpy_, selection.c_str(), False));
    if (!manager) return;  // no tray on this desktop: the icon stays invisible
    XSetWindowAttributes attrs{};
    attrs.colormap = colormap_;
    attrs.border_pixel = 0;
    attrs.background_pixel = 0;
    attrs.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
    ::Window root = RootWindow(dpy_, screen_);
    icon.window = XCreateWindow(dpy_, root, 0, 0, kIconSize, kIconSize, 0, depth_, InputOutput, visual_,
                                CWColormap | CWBorderPixel | CWBackPixel | CWEventMask, &attrs);
    // Trays size their icons by these hints; without them a tray may give a sliver.
    XSizeHints hints{};
    hints.flags = PMinSize | PBaseSize | PSize;
    hints.min_width = hints.min_height = hints.base_width = hints.base_height = kIconSize;
    hints.width = hints.height = kIconSize;
    XSetWMNormalHints(dpy_, icon.window, &hints);
    long info[2] = {0, 1};  // XEmbed version 0, mapped
    Atom xembedInfo = XInternAtom(dpy_, "_XEMBED_INFO", False);
    XChangeProperty(dpy_, icon.window, xembedInfo, xembedInfo, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(info), 2);
    requestDock(icon, manager);
}

void X11Tray::requestDock(Icon& icon, ::Window manager) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = manager;
    e.xclient.message_type = XInternAtom(dpy_, "_NET_SYSTEM_TRAY_OPCODE", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = CurrentTime;
    e.xclient.data.l[1] = kRequestDock;
    e.xclient.data.l[2] = static_cast<long>(icon.window);
    XSendEvent(dpy_, manager, False, NoEventMask, &e);
    XFlush(dpy_);
}

void X11Tray::setTip(Icon& icon) {
    std::string utf8 = gbkToUtf8(icon.tip);
    XChangeProperty(dpy_, icon.window, XInternAtom(dpy_, "_NET_WM_NAME", False), XInternAtom(dpy_, "UTF8_STRING", False),
                    8, PropModeReplace, reinterpret_cast<const unsigned char*>(utf8.data()),
                    static_cast<int>(utf8.size()));
}

void X11Tray::resized(Icon& icon, int width, int height) {
    if (width == icon.width && height == icon.height) return;
    icon.width = width, icon.height = height;
    icon.pictureStale = true;
    XClearWindow(dpy_, icon.window);
    draw(icon);
}

// The picture is decoded here, at the size the tray gave: a desktop without a tray never
// needs it.
void X11Tray::draw(Icon& icon) {
    if (icon.pictureStale) {
        icon.picture = decodeTrayIcon(icon.bytes, std::max(1, std::min(icon.width, icon.height)));
        icon.pictureStale = false;
    }
    if (icon.picture.empty()) return;
    if (!gc_) gc_ = XCreateGC(dpy_, icon.window, 0, nullptr);
    auto side = static_cast<unsigned>(icon.picture.width);
    XImage* image = XCreateImage(dpy_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0,
                                 reinterpret_cast<char*>(icon.picture.pixels.data()), side, side, 32,
                                 icon.picture.width * 4);
    if (!image) return;
    XPutImage(dpy_, icon.window, gc_, image, 0, 0, (icon.width - icon.picture.width) / 2,
              (icon.height - icon.picture.height) / 2, side, side);
    image->data = nullptr;
    XDestroyImage(image);
}

X11Tray::Icon* X11Tray::find(::Window w) {
    for (Icon& icon : icons_)
        if (icon.window == w && w) return &icon;
    return nullptr;
}

bool X11Tray::shown(Hwnd owner) const {
    return std::any_of(icons_.begin(), icons_.end(), [&](const Icon& i) { return i.owner == owner && i.embedded; });
}

// A tray manager announces itself with a MANAGER message on the root window when it takes
// the tray selection of this screen.
bool X11Tray::trayStarted(const XEvent& e) {
    if (e.type != ClientMessage || e.xclient.window != RootWindow(dpy_, screen_)) return false;
    if (e.xclient.message_type != XInternAtom(dpy_, "MANAGER", False)) return false;
    const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(screen_);
    return static_cast<Atom>(e.xclient.data.l[1]) == XInternAtom(dpy_, selection.c_str(), False);
}

// Taken into a tray, or given back to the root window (the window system maps it there, as
// a stray square): then it goes. When the tray ended, the icon docks again when a tray
// comes; when the tray is still there (one under load gave it back soon after taking it
// in), the icon asks it again at once, a few times in a row at most.
void X11Tray::reparented(Icon& icon, ::Window parent) {
    const bool lasted = icon.shownAt != 0 && (icon.used || clock().nowMs() - icon.shownAt >= kLastingEmbeddingMs);
    icon.shownAt = 0;
    icon.used = false;
    icon.embedded = parent != RootWindow(dpy_, screen_);
    if (icon.embedded) return;
    XDestroyWindow(dpy_, icon.window);
    icon.window = 0;
    if (lasted) icon.givenBack = 0;
    if (icon.givenBack >= kMostAsksAgain) return;
    ++icon.givenBack;
    sync();
}

bool X11Tray::handle(const XEvent& e) {
    if (trayStarted(e)) {
        // An icon window that no tray took in (the tray that was asked ended first, or never
        // embeds) asks the new one; the icons without a window dock afresh.
        for (Icon& icon : icons_) {
            icon.givenBack = 0;
            if (icon.window && !icon.embedded) requestDock(icon, static_cast<::Window>(e.xclient.data.l[2]));
        }
        sync();
        return true;
    }
    Icon* icon = find(e.xany.window);
    if (!icon) return false;
    int code = 0;
    // A press on the icon shown in a tray: the user had it, the embedding lasted.
    if (e.type == ButtonPress && icon->shownAt != 0) icon->used = true;
    if (e.type == ReparentNotify) {
        reparented(*icon, e.xreparent.parent);
    } else if (e.type == DestroyNotify) {
        icon->window = 0;
        icon->embedded = false;
    } else if (e.type == Expose) {
        if (icon->embedded && icon->shownAt == 0) icon->shownAt = std::max<std::uint64_t>(clock().nowMs(), 1);
        draw(*icon);
    } else if (e.type == ConfigureNotify) {
        resized(*icon, e.xconfigure.width, e.xconfigure.height);
    } else if (e.type == ButtonPress && e.xbutton.button == 1) {
        // A second press soon after the first is the double click.
        std::uint64_t now = clock().nowMs();
        if (icon->lastPress && now - icon->lastPress <= GetDoubleClickTime()) {
            code = 2;
            icon->lastPress = 0;
        } else {
            icon->lastPress = now;
        }
    } else if (e.type == ButtonRelease) {
        code = e.xbutton.button == 1 ? 1 : e.xbutton.button == 3 ? 3 : 0;
    }
    if (code) {
        RawInput in;
        in.kind = RawInput::TrayClick;
        in.code = code;
        in.target = icon->owner;
        in.pt = {e.xbutton.x_root, e.xbutton.y_root};
        in.pointed = true;
        QueueRawInput(std::move(in));
    }
    return true;
}

}  // namespace platform::detail
