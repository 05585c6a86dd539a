// Keyboard text on X11: an input method (XIM) with an input context per top-level window,
// or plain key translation where no input method can be opened. Key presses become UTF-8
// text here; the back end turns it into the program's GBK characters.
//
// The input method is opened by `open`, not with the object: opening it reads the locale's
// compose table (several milliseconds and most of a megabyte of heap), which a session that
// types nothing never needs. The back end opens it for the first text box that takes the
// focus, or for the first key typed into one of its windows before that.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>

#include <X11/Xlib.h>

namespace platform::detail {

class X11InputMethod {
public:
    explicit X11InputMethod(Display* dpy) : dpy_(dpy) {}
    ~X11InputMethod();
    X11InputMethod(const X11InputMethod&) = delete;
    X11InputMethod& operator=(const X11InputMethod&) = delete;

    // Opens the desktop's input method, the first time only; windows attach afterwards.
    void open();
    bool tried() const { return tried_; }

    // Gives the window an input context (none before `open`); the answer is the events the
    // input method needs on top of the window's own.
    long attach(::Window xw);
    void detach(::Window xw);
    void focus(::Window xw, bool in);
    // Where the input method shows its composition and candidates: the caret's place below
    // the text line (window coordinates). Input methods that place their window themselves
    // ignore it.
    void spot(::Window xw, int x, int y);
    // What a key press types (UTF-8, maybe empty) and its keysym (NoSymbol for text that an
    // input method committed).
    std::string lookup(XKeyEvent& key, KeySym* sym);

private:
    static void closedByServer(XIM im, XPointer self, XPointer);

    Display* dpy_;
    bool tried_ = false;
    XIM im_ = nullptr;
    unsigned long style_ = 0;   // the style where the input method places its own window
    XFontSet fontSet_ = nullptr;  // made where the input method is told the caret's place
    std::map<::Window, XIC> contexts_;
};

// How many times this process opened an input method (read by tests).
std::size_t inputMethodOpenings();

// UTF-8 text as an ICCCM STRING (Latin-1, with tab and newline the only controls), if it
// holds no other characters.
std::optional<std::string> stringText(const std::string& utf8);

// The characters of UTF-8 text in GBK, one by one: control characters and characters with
// no GBK form are left out.
std::string typedGbk(const std::string& utf8);

}  // namespace platform::detail
