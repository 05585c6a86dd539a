// The browser control: the stand-in for an embedded web-browser control. No web engine
// runs and no page script is ever executed: setting the address fetches the page once
// through the HTTP client, finds the page's first picture (the first <img src> outside
// comments and scripts, resolved against the page's address, http and https only), fetches
// it and decodes it with the GDI+ image decoders, and from then on the control shows the
// picture, or a plain placeholder when there is none (no such picture, an error status,
// a malformed page, an unreachable site, bytes that are no picture). The fetch runs on a
// worker of the control's own.
//
// The properties (address, place, size, visible) may be set from any thread, as a program
// drives a form control from a worker. Off the main thread a change is posted to the
// control's own message window and applied, in the order it was made, when the main
// thread's message loop handles the post; the worker's result arrives the same way. So
// every change is seen, and every change handler runs, on the main thread only.
//
// The control keeps what it shows; it draws nothing itself. Its owner shows the picture
// at the control's place (the change handler tells it when to look again).
//
// Destroying the control while a fetch runs is safe: the fetch is told to stop (curl ends
// the request within about a second) and its result is dropped; the destructor waits for
// the worker, so nothing of the control is touched after it is gone.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace platform {

// What the control shows.
enum class BrowserShows {
    Nothing,      // no address was ever set
    Loading,      // the page or its picture is on its way
    Picture,      // the page's first picture
    Placeholder,  // the load failed (failure() says why)
};

// Why a load ended in the placeholder.
enum class BrowserFailure {
    None,
    NotWebAddress,  // the address is no http or https address: nothing was fetched
    Unreachable,    // the page did not arrive (name, connection, time-out, too large)
    PageStatus,     // the page answered with a status other than 2xx
    NoPicture,      // the page holds no <img> with an http or https source
    PictureStatus,  // the picture did not arrive, or not with a 2xx status
    BadPicture,     // the picture's bytes are no picture the decoders read
};

struct BrowserPicture {
    std::string bytes;  // as fetched (PNG, JPEG, GIF, BMP...)
    int width = 0, height = 0;
};

class BrowserControl {
public:
    // Main thread, once the window system runs. The control starts with no address at the
    // given place and size (parent-relative), shown or not.
    BrowserControl(Rect bounds, bool visible);
    ~BrowserControl();
    BrowserControl(const BrowserControl&) = delete;
    BrowserControl& operator=(const BrowserControl&) = delete;

    // ---- Properties: any thread ---------------------------------------------------------
    // Loads the address: "http://" is put before an address without a scheme.
    void setAddress(std::string_view gbkAddress);
    void setLeft(int left);
    void setTop(int top);
    void setWidth(int width);
    void setHeight(int height);
    void setVisible(bool visible);

    // ---- Reading: main thread -----------------------------------------------------------
    const std::string& address() const { return address_; }
    Rect bounds() const { return bounds_; }
    int left() const { return bounds_.left; }
    int top() const { return bounds_.top; }
    int width() const { return bounds_.width(); }
    int height() const { return bounds_.height(); }
    bool visible() const { return visible_; }
    BrowserShows shows() const { return shows_; }
    BrowserFailure failure() const { return failure_; }
    const BrowserPicture& picture() const { return picture_; }
    // The picture's resolved address ("" before one was found).
    const std::string& pictureAddress() const { return pictureAddress_; }

    // Main thread: runs after every applied change of a property or of what is shown.
    void setChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }

    // The control's message window (hidden; never shown).
    Hwnd window() const { return window_; }

    struct Shared;

private:
    struct Change;
    void apply(const Change& change);
    void post(Change change);
    void applyPosted();
    void takeResult();
    void startLoad(const std::string& address);
    void notify();

    static LRESULT messageProc(Hwnd hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    std::shared_ptr<Shared> shared_;
    Hwnd window_;
    std::string address_;
    Rect bounds_;
    bool visible_ = false;
    BrowserShows shows_ = BrowserShows::Nothing;
    BrowserFailure failure_ = BrowserFailure::None;
    BrowserPicture picture_;
    std::string pictureAddress_;
    std::function<void()> changed_;
};

// ---- The page's picture (pure, any thread) ------------------------------------------------

// The address of the first <img> of the page whose src is an http or https address once
// resolved against the page's address ("&amp;" and the other basic entities decoded,
// the fragment dropped); nothing when there is none.
std::optional<std::string> firstPictureAddress(std::string_view page, std::string_view pageAddress);
// A reference resolved against an http or https base: absolute, scheme-relative ("//"),
// rooted ("/") or relative, with "." and ".." segments removed; "" when the result is no
// http or https address.
std::string resolveWebAddress(std::string_view base, std::string_view reference);

}  // namespace platform
