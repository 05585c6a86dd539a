// The clipboard on X11: the CLIPBOARD selection. Setting takes the selection and serves its
// text to other programs (UTF-8, and Latin-1 as STRING for old ones, "?" for what Latin-1
// lacks); reading asks the owner, for UTF-8 and else for STRING, and waits a short while for
// the answer, so that a paste is one synchronous call as the program expects.
#pragma once

#include <optional>
#include <string>

#include <X11/Xlib.h>

namespace platform::detail {

class X11Clipboard {
public:
    X11Clipboard(Display* dpy, ::Window root);
    ~X11Clipboard();
    X11Clipboard(const X11Clipboard&) = delete;
    X11Clipboard& operator=(const X11Clipboard&) = delete;

    void set(const std::string& utf8);
    // The clipboard's text; "" when nobody offers text or the owner does not answer.
    std::string get();
    // Requests for the text we own and the loss of the selection; false for other events.
    bool handle(const XEvent& e);

private:
    void answer(const XSelectionRequestEvent& request);
    // Asks the owner for the text as `target`; nullopt when it refuses or does not answer.
    std::optional<std::string> fetch(Atom target);

    Display* dpy_;
    ::Window window_;
    Atom clipboard_, utf8_, targets_, text_, property_;
    std::string owned_;
    bool owner_ = false;
};

}  // namespace platform::detail
