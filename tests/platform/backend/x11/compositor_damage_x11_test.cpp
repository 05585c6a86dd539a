// A compositing manager that loses the damage of a put keeps an older picture of the window
// on the screen: mutter kept a box's field showing the keys typed before the last one. The
// program draws each window in place once more when its puts have settled, which a
// compositor takes as fresh damage. Here the test plays the compositor on a bare Xvfb: it owns
// the screen's compositor selection, keeps its own copy of the window's picture, brought up
// to date from the server's damage reports alone, and loses the reports of the last put of
// two quick changes to the field.
#include <gtest/gtest.h>

// The window system first: the X headers define macros its names would trip on.
#include "platform/gdi/gdi.h"
#include "platform/win/win.h"

#include "platform/win/internal.h"
#include "platform/backend/x11/ClassSuite.h"
#include "platform/backend/x11/x11_fixtures.h"
#include "support/WaitFor.h"

#include <cstdint>
#include <functional>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

// The DAMAGE extension spoken on the wire: its client library is no part of the build.
#include <X11/Xlibint.h>
#include <X11/extensions/damageproto.h>
#undef min
#undef max

namespace {

using namespace platform;

// A damage report as the connection's queue holds it: the head of every XEvent, then the
// damaged part of the window.
struct DamageReport {
    int type;
    unsigned long serial;
    Bool send_event;
    Display* display;
    Drawable drawable;
    XRectangle area;
};
static_assert(sizeof(DamageReport) <= sizeof(XEvent));

Bool damageReportFromWire(Display* dpy, XEvent* event, xEvent* wire) {
    const auto* notify = reinterpret_cast<const xDamageNotifyEvent*>(wire);
    auto* report = reinterpret_cast<DamageReport*>(event);
    report->type = notify->type & 0x7F;
    report->serial = _XSetLastRequestRead(dpy, reinterpret_cast<xGenericReply*>(wire));
    report->send_event = (notify->type & 0x80) != 0;
    report->display = dpy;
    report->drawable = notify->drawable;
    report->area = {notify->area.x, notify->area.y, notify->area.width, notify->area.height};
    return True;
}

// A compositing manager on a connection of its own: it holds _NET_WM_CM_S0, so the program
// takes the screen as composited, and keeps a copy of one window's pixels that only the
// server's damage reports bring up to date, each report by reading the part it names.
class StandInCompositor {
public:
    ~StandInCompositor() {
        if (dpy_) XCloseDisplay(dpy_);
    }

    bool start(const std::string& display) {
        dpy_ = XOpenDisplay(display.c_str());
        int opcode = 0, firstEvent = 0, firstError = 0;
        if (!dpy_ || !XQueryExtension(dpy_, DAMAGE_NAME, &opcode, &firstEvent, &firstError)) return false;
        opcode_ = static_cast<CARD8>(opcode);
        reportType_ = firstEvent + XDamageNotify;
        XESetWireToEvent(dpy_, reportType_, damageReportFromWire);
        // The server takes no other request of the extension before the client has said
        // which version it speaks.
        LockDisplay(dpy_);
        auto* ask = static_cast<xDamageQueryVersionReq*>(
            _XGetRequest(dpy_, X_DamageQueryVersion, sz_xDamageQueryVersionReq));
        ask->reqType = opcode_;
        ask->damageReqType = X_DamageQueryVersion;
        ask->majorVersion = DAMAGE_MAJOR;
        ask->minorVersion = DAMAGE_MINOR;
        xDamageQueryVersionReply answer{};
        const Status answered = _XReply(dpy_, reinterpret_cast<xReply*>(&answer), 0, xTrue);
        UnlockDisplay(dpy_);
        synced();
        if (!answered || answer.majorVersion < 1) return false;
        const ::Window owner = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, 1, 1, 0, 0, 0);
        const Atom selection = XInternAtom(dpy_, "_NET_WM_CM_S0", False);
        XSetSelectionOwner(dpy_, selection, owner, CurrentTime);
        return XGetSelectionOwner(dpy_, selection) == owner;
    }

    // The window looked at from now on (in view before it is read).
    void lookAt(::Window xw, int width, int height) {
        xw_ = xw;
        width_ = width;
        height_ = height;
    }

    // From now on the window's damage is reported; the copy starts as the window's whole
    // picture, as a compositor reads a window it begins to show.
    void watch() {
        loseReports();  // those of a window looked at before
        LockDisplay(dpy_);
        auto* create = static_cast<xDamageCreateReq*>(_XGetRequest(dpy_, X_DamageCreate, sz_xDamageCreateReq));
        create->reqType = opcode_;
        create->damageReqType = X_DamageCreate;
        create->damage = static_cast<CARD32>(XAllocID(dpy_));
        create->drawable = static_cast<CARD32>(xw_);
        create->level = XDamageReportRawRectangles;
        UnlockDisplay(dpy_);
        synced();
        copy_ = window();
    }

    // The reports that came, each part read into the copy.
    void takeReports() {
        XEvent e;
        while (XCheckTypedEvent(dpy_, reportType_, &e)) {
            const XRectangle& area = reinterpret_cast<const DamageReport&>(e).area;
            read(area.x, area.y, area.width, area.height, copy_);
        }
    }

    // Every report of what the server has done so far is lost.
    void loseReports() {
        XSync(dpy_, False);
        XEvent e;
        while (XCheckTypedEvent(dpy_, reportType_, &e)) {
        }
    }

    // The window's own pixels.
    std::vector<std::uint32_t> window() {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width_) * height_, 0);
        read(0, 0, width_, height_, pixels);
        return pixels;
    }
    const std::vector<std::uint32_t>& copy() const { return copy_; }
    bool current() { return copy_ == window(); }
    std::uint32_t windowPixel(int x, int y) { return window()[static_cast<std::size_t>(y) * width_ + x] & 0xFFFFFF; }
    std::uint32_t copyPixel(int x, int y) const { return copy_[static_cast<std::size_t>(y) * width_ + x] & 0xFFFFFF; }
    Display* display() const { return dpy_; }

private:
    // What Xlib does after a request of its own: XSynchronize's round trip, where it is on.
    void synced() {
        if (dpy_->synchandler) (*dpy_->synchandler)(dpy_);
    }

    void read(int left, int top, int width, int height, std::vector<std::uint32_t>& into) {
        if (width <= 0 || height <= 0 || left < 0 || top < 0 || left + width > width_ || top + height > height_) return;
        XImage* image = XGetImage(dpy_, xw_, left, top, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                  AllPlanes, ZPixmap);
        if (!image) return;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                into[static_cast<std::size_t>(top + y) * width_ + left + x] =
                    static_cast<std::uint32_t>(XGetPixel(image, x, y));
        XDestroyImage(image);
    }

    Display* dpy_ = nullptr;
    CARD8 opcode_ = 0;
    int reportType_ = 0;
    ::Window xw_ = 0;
    int width_ = 0, height_ = 0;
    std::vector<std::uint32_t> copy_;
};

constexpr Rect kPlace{40, 40, 200, 130};
constexpr Rect kField{20, 30, 140, 60};  // in the window
constexpr std::uint32_t kBack = 0x3060C0, kFirstKey = 0xC04010, kSecondKey = 0x20A0E0;

std::string hex(std::uint32_t colour) {
    std::ostringstream out;
    out << std::hex << std::setw(6) << std::setfill('0') << colour;
    return out.str();
}

class X11CompositorDamage : public x11test::ClassSuite {
protected:
    void SetUp() override {
        // The selection is held before the window system comes up: the program reads it as it
        // connects.
        if (xvfb()) {
            ASSERT_TRUE(compositor_.start(xvfb()->display())) << "the server has no DAMAGE extension";
        }
        x11test::ClassSuite::SetUp();
    }

    // Handles window messages until `done` holds, for at most `limit` of real time.
    bool pumpWithin(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        return sxtest::waitWithin([&] { return pumpUntil(done, 1); }, limit);
    }

    StandInCompositor compositor_;
};

// The window's picture: the background (`whole`) and the field in `fieldColour`. A plain
// window draws the field alone through the field's own DC (the put covers the field); a
// layered one is given its whole picture.
void draw(Hwnd top, Hwnd field, bool layered, std::uint32_t fieldColour, bool whole) {
    if (layered) {
        Surface picture(kPlace.width(), kPlace.height());
        picture.fill(0xFF000000u | kBack);
        for (int y = kField.top; y < kField.bottom; ++y)
            for (int x = kField.left; x < kField.right; ++x) picture.row(y)[x] = 0xFF000000u | fieldColour;
        Point pos{kPlace.left, kPlace.top};
        UpdateLayeredWindowSurface(top, &pos, picture, {0, 0}, {kPlace.width(), kPlace.height()}, 255);
        return;
    }
    const auto fill = [](Hwnd hwnd, Rect r, std::uint32_t colour) {
        Hbrush brush = CreateSolidBrush(RGB(colour >> 16 & 0xFF, colour >> 8 & 0xFF, colour & 0xFF));
        Hdc dc = GetDC(hwnd);
        FillRect(dc, &r, brush);
        ReleaseDC(hwnd, dc);
        DeleteObject(brush);
    };
    if (whole) fill(top, {0, 0, kPlace.width(), kPlace.height()}, kBack);
    fill(field, {0, 0, kField.width(), kField.height()}, fieldColour);
}

// Two keys typed into the field in quick succession: the compositor shows the first, loses
// the damage of the second's put, and shows the window as it is once the puts have settled.
TEST_F(X11CompositorDamage, ALostDamageOfTheLastPutIsMadeGoodOnceThePutsSettle) {
    if (!x11Ready()) return;
    struct Kind {
        const char* name;
        bool layered;
    };
    for (const Kind& kind : {Kind{"plain window, the field a child", false}, Kind{"layered window", true}}) {
        SCOPED_TRACE(kind.name);
        Hwnd top = CreateWindowEx(kind.layered ? WS_EX_LAYERED : 0, kClass, "typed", WS_POPUP | WS_VISIBLE, kPlace.left,
                                  kPlace.top, kPlace.width(), kPlace.height(), Hwnd(), 0, Hmodule(), 0);
        ASSERT_TRUE(top);
        Hwnd field = kind.layered ? Hwnd() : CreateWindowEx(0, kClass, "", WS_CHILD | WS_VISIBLE, kField.left, kField.top,
                                                           kField.width(), kField.height(), top, 0, Hmodule(), 0);
        const ::Window xw = static_cast<::Window>(platform::detail::state().backend->desktopWindowId(top));
        const int fx = kField.left + kField.width() / 2, fy = kField.top + kField.height() / 2;
        compositor_.lookAt(xw, kPlace.width(), kPlace.height());
        draw(top, field, kind.layered, kBack, true);
        // In view, and the program has heard so: the exposure of the map, answered with the
        // picture again, is behind it.
        ASSERT_TRUE(pumpWithin([&] {
            return platform::detail::state().backend->showsOnScreen(top) &&
                   x11test::viewable(compositor_.display(), xw) && compositor_.windowPixel(fx, fy) == kBack;
        }));
        compositor_.watch();

        // The first key: its damage comes, and the compositor shows it.
        draw(top, field, kind.layered, kFirstKey, false);
        ASSERT_TRUE(pumpWithin([&] {
            compositor_.takeReports();
            return compositor_.copyPixel(fx, fy) == kFirstKey && compositor_.current();
        })) << "the compositor shows " << hex(compositor_.copyPixel(fx, fy));

        // The second key at once: once the server has put it, its damage is lost. No message
        // is handled meanwhile, so nothing else of the program's is drawn.
        draw(top, field, kind.layered, kSecondKey, false);
        platform::detail::state().backend->flush();
        ASSERT_TRUE(sxtest::waitWithin([&] { return compositor_.windowPixel(fx, fy) == kSecondKey; },
                                       std::chrono::seconds(10)));
        compositor_.loseReports();
        ASSERT_EQ(compositor_.copyPixel(fx, fy), kFirstKey) << "the lost damage left no old picture to mend";
        const std::string png = std::string("x11_compositor_damage_") + (kind.layered ? "layered" : "plain");
        savePixels(compositor_.copy(), kPlace.width(), kPlace.height(), png + "_lost.png");

        EXPECT_TRUE(pumpWithin([&] {
            compositor_.takeReports();
            return compositor_.current();
        })) << "the compositor still shows " << hex(compositor_.copyPixel(fx, fy)) << " for "
            << hex(compositor_.windowPixel(fx, fy));
        savePixels(compositor_.copy(), kPlace.width(), kPlace.height(), png + "_settled.png");
        DestroyWindow(top);
    }
}

}  // namespace
