// The tray icon on X11: an XEmbed system-tray client. Each icon the program sets becomes a
// small window docked with the tray manager of the screen (when there is one); its size hints
// ask for a square of the usual icon size, and the picture is drawn at whatever size the tray
// gives. Its clicks come back to the owner as the tray's callback codes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/Surface.h"
#include "platform/types.h"

#include <X11/Xlib.h>

namespace platform::detail {

class X11Tray {
public:
    X11Tray(Display* dpy, int screen, Visual* visual, int depth, Colormap colormap);
    ~X11Tray();
    X11Tray(const X11Tray&) = delete;
    X11Tray& operator=(const X11Tray&) = delete;

    // Brings the docked icons in line with the icons the program has set.
    void sync();
    // Handles events of tray windows, and a tray that starts (its MANAGER message on the root
    // window): the icons without a tray dock into it. False for any other event.
    bool handle(const XEvent& e);
    // Whether a tray has taken in the window's icon.
    bool shown(Hwnd owner) const;

private:
    struct Icon {
        Hwnd owner;
        ::Window window = 0;
        std::string bytes;
        std::string tip;
        Surface picture;  // at the size the tray gave, a square centred in it
        bool pictureStale = true;  // decoded when a tray first shows it, not before
        int width = 0, height = 0;  // the icon window's size
        std::uint64_t lastPress = 0;
        bool embedded = false;  // a tray took the icon window in
        int givenBack = 0;      // give-backs in a row by a tray still there, none lasting in between
        std::uint64_t shownAt = 0;  // when the tray that holds it first showed it (0: not yet)
        bool used = false;          // the user pressed on it in that tray
    };

    void dock(Icon& icon);
    void requestDock(Icon& icon, ::Window manager);
    void resized(Icon& icon, int width, int height);
    void draw(Icon& icon);
    void setTip(Icon& icon);
    Icon* find(::Window w);
    bool trayStarted(const XEvent& e);
    void reparented(Icon& icon, ::Window parent);

    Display* dpy_;
    int screen_;
    Visual* visual_;
    int depth_;
    Colormap colormap_;
    GC gc_ = nullptr;
    std::vector<Icon> icons_;
};

// Decodes an icon file (ICO or PNG bytes) to a size x size premultiplied picture; empty on
// failure.
Surface decodeTrayIcon(const std::string& bytes, int size);

}  // namespace platform::detail
