/*
 * Stands in for a real desktop inside the process: one side implements the backend the window
 * system calls, the other lets a test inject input and read the result. Both work on a single
 * shared record of windows, stacking order, hotkeys, cursor and tray. Backend calls write to it
 * and the query functions read it, while injected input skips it and goes to the raw input queue.
 * Presented areas are only noted at first, and their pixels are copied when somebody asks for the
 * picture. The hotkey functions share a lock; the other state has none and expects one thread.
 */
#include "platform/backend/headless/Headless.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "platform/win/internal.h"

namespace platform::headless {
namespace {

struct DesktopWindow {
    Rect rect;
    bool shown = false;
    bool minimized = false;
    // Counts calls to present, not areas: one present that gives three areas adds 1.
    int presents = 0;
    Surface picture;             // what the desktop shows of the window
    // Kept apart from pending because each list is emptied by a different reader:
    // takePresentedAreas clears this one, takePending the other.
    std::vector<Rect> areas;     // the areas presented, oldest first (the latest kAreasKept)
    // Presented areas not yet taken into the picture, or the whole window's picture.
    std::vector<Rect> pending;
    // While this is set, pending is empty: a whole copy includes whatever single areas would have
    // brought.
    bool pendingWhole = false;
    Point imeSpot{-1, -1};
    std::vector<Size> icons;
};

struct Desktop {
    Rect screen{0, 0, 1920, 1080};
    Rect work{0, 0, 1920, 1040};
    std::map<std::int32_t, DesktopWindow> windows;
    std::vector<Hwnd> order;
    // Pairs of modifiers and key code. Both this set and refused are used by the hotkey functions
    // under grabsMutex.
    std::set<std::pair<int, int>> grabs;
    std::set<std::pair<int, int>> refused;
    int cursor = IDC_ARROW;
    bool trayPresent = true;
};

constexpr std::size_t kAreasKept = 1024;
// Past this many noted areas present takes them in at once, so a window nobody looks at does not
// gather an endless list.
constexpr std::size_t kPendingKept = 64;

Desktop& desktop() {
    // Allocated once and never deleted, so it can still be used while other static objects are
    // destroyed at exit.
    static Desktop* d = new Desktop;
    return *d;
}

// A test may press a hotkey from another thread, as the desktop does while the program's
// main thread is busy: the grabs are looked at under this lock.
std::mutex& grabsMutex() {
    static std::mutex m;
    return m;
}

// Copies what was presented of the window and not yet taken from its picture.
void takePending(Hwnd hwnd, DesktopWindow& w) {
    // Looking makes no picture for a window that has presented none.
    if (w.pending.empty() && !w.pendingWhole) return;
    // The pixels come from the window's surface as it is now, not as it was at the present, so
    // drawing done in between shows too.
    const Surface* surface = GetWindowSurface(hwnd);
    // The notes stay in place here, so a later look can still take them in.
    if (surface == nullptr) return;
    if (w.pendingWhole) {
        w.picture = *surface;
    } else {
        for (const Rect& r : w.pending) {
            // Each area is clipped to both the surface and the kept picture, since either may be
            // smaller than the area. An area from -5 to 30 on pictures 20 wide copies columns 0 to
            // 19.
            for (int y = std::max(r.top, 0); y < std::min({r.bottom, surface->height, w.picture.height}); ++y) {
                const int from = std::max(r.left, 0), to = std::min({r.right, surface->width, w.picture.width});
                // An area wholly outside gives a reversed range, such as from 30 to 20, which
                // std::copy must not be handed.
                if (from < to) std::copy(surface->row(y) + from, surface->row(y) + to, w.picture.row(y) + from);
            }
        }
    }
    w.pending.clear();
    w.pendingWhole = false;
}

class HeadlessBackend final : public Backend {
public:
    // A new backend starts without windows, grabs or stacking order and with a tray. The screen,
    // work area, cursor and refused combinations carry over from before.
    HeadlessBackend() {
        Desktop& d = desktop();
        d.windows.clear();
        d.order.clear();
        d.grabs.clear();
        d.trayPresent = true;
    }
    void windowCreated(Hwnd hwnd, Rect rect, DWORD, DWORD) override { 
        DesktopWindow window;
        window.rect = rect;
        desktop().windows[hwnd.value] = std::move(window);
    }
    void windowDestroyed(Hwnd hwnd) override {
        desktop().windows.erase(hwnd.value);
        std::erase(desktop().order, hwnd);
    }
    // Indexing the map adds an entry for a handle it does not hold. The query functions use find
    // instead, so asking about a window never creates one.
    void windowGeometry(Hwnd hwnd, Rect rect) override { desktop().windows[hwnd.value].rect = rect; }
    void windowShown(Hwnd hwnd, bool visible, bool minimized) override {
        auto& w = desktop().windows[hwnd.value];
        w.shown = visible;
        w.minimized = minimized;
    }
    void windowStyle(Hwnd, DWORD, DWORD) override {}
    void windowTitle(Hwnd, const std::string&) override {}
    void zOrderChanged(const std::vector<Hwnd>& topFirst) override { desktop().order = topFirst; }
    // Like a screen, the desktop takes only the areas it is given from the window's picture.
    // It takes them when it is looked at: what a present gives is in the window's picture
    // until the next present of that area, so a picture presented at a frame rate is
    // copied once, by whoever drew it, and not again here.
    void present(Hwnd hwnd, const Surface& surface, const std::vector<Rect>& areas) override {
        DesktopWindow& w = desktop().windows[hwnd.value];
        w.presents++;
        w.areas.insert(w.areas.end(), areas.begin(), areas.end());
        // Drops the oldest entries beyond the limit: 1020 kept and 10 new make 1030, so the first
        // 6 go.
        if (w.areas.size() > kAreasKept) w.areas.erase(w.areas.begin(), w.areas.end() - kAreasKept);
        // The kept picture changes size only in takePending, so a first present of a surface with
        // any size counts as resized.
        const bool resized = w.picture.width != surface.width || w.picture.height != surface.height;
        // One area must cover the surface by itself. Two halves that cover it together are noted
        // as two areas.
        const bool covers = std::any_of(areas.begin(), areas.end(), [&](const Rect& r) {
            return r.left <= 0 && r.top <= 0 && r.right >= surface.width && r.bottom >= surface.height;
        });
        // Once a whole copy is due, later areas need no note of their own until that copy is made.
        if (resized || covers || w.pendingWhole) {
            // A picture of another size is shown whole: copied as it is, never cleared first.
            w.pending.clear();
            w.pendingWhole = true;
            return;
        }
        w.pending.insert(w.pending.end(), areas.begin(), areas.end());
        if (w.pending.size() > kPendingKept) takePending(hwnd, w);
    }
    void inputShapeChanged(Hwnd) override {}
    void activate(Hwnd) override {}
    void imeSpot(Hwnd hwnd, Point spot) override { desktop().windows[hwnd.value].imeSpot = spot; }
    void windowIcons(Hwnd hwnd, const std::vector<const Surface*>& pictures) override {
        std::vector<Size>& icons = desktop().windows[hwnd.value].icons;
        icons.clear();
        for (const Surface* picture : pictures)
            if (picture && !picture->empty()) icons.push_back({picture->width, picture->height});
    }
    void setCursorShape(int idc) override { desktop().cursor = idc; }
    // A refused combination is not recorded. Grabbing one already held succeeds again, but the set
    // keeps it once, so a single ungrab releases it.
    bool grabHotkey(int modifiers, int vk) override {
        std::lock_guard lock(grabsMutex());
        if (desktop().refused.count({modifiers, vk})) return false;
        desktop().grabs.insert({modifiers, vk});
        return true;
    }
    void ungrabHotkey(int modifiers, int vk) override {
        std::lock_guard lock(grabsMutex());
        desktop().grabs.erase({modifiers, vk});
    }
    void trayChanged() override {}
    bool trayIconShown(Hwnd) override { return desktop().trayPresent; }
    Rect screenRect() override { return desktop().screen; }
    Rect workArea() override { return desktop().work; }
    // There is no descriptor to wait on, as input arrives through QueueRawInput.
    int eventFd() override { return -1; }
    void readNativeEvents() override {}
    void flush() override {}
};

void queue(RawInput in) { QueueRawInput(std::move(in)); }

RawInput make(RawInput::Kind kind, Point pt = {}) {
    RawInput in;
    in.kind = kind;
    in.pt = pt;
    return in;
}

}  // namespace

// Seen at the next screenRect or workArea call; nothing is queued to announce the change.
void setScreen(Rect screen, Rect workArea) {
    desktop().screen = screen;
    desktop().work = workArea;
}

void mouseMove(Point screen) { queue(make(RawInput::MouseMove, screen)); }

void mouseDown(Point screen, int button) {
    RawInput in = make(RawInput::ButtonDown, screen);
    in.button = button;
    queue(in);
}

void mouseUp(Point screen, int button) {
    RawInput in = make(RawInput::ButtonUp, screen);
    in.button = button;
    queue(in);
}

void click(Point screen, int button) {
    mouseDown(screen, button);
    mouseUp(screen, button);
}

void wheel(Point screen, int delta) {
    RawInput in = make(RawInput::Wheel, screen);
    in.wheelDelta = delta;
    queue(in);
}

void pointerLeftDesktop() { queue(make(RawInput::Leave)); }

void switchToOtherProgram() { queue(make(RawInput::AppInactive)); }

void keyDown(int vk, const std::string& text) {
    RawInput in = make(RawInput::KeyDown);
    in.vk = vk;
    in.text = text;
    queue(in);
}

void keypadKeyDown(int vk) {
    RawInput in = make(RawInput::KeyDown);
    in.vk = vk;
    in.keypad = true;
    queue(in);
}

void keyboardTakenByGrab() { queue(make(RawInput::KeyboardTaken)); }

void keyUp(int vk) {
    RawInput in = make(RawInput::KeyUp);
    in.vk = vk;
    queue(in);
}

// Queues both halves with no text for the key.
void pressKey(int vk) {
    keyDown(vk);
    keyUp(vk);
}

void typeText(const std::string& gbk) {
    RawInput in = make(RawInput::Text);
    in.text = gbk;
    queue(in);
}

void pressHotkey(int modifiers, int vk) {
    // Only a combination the desktop handed out reaches the program.
    if (!hotkeyGrabbed(modifiers, vk)) return;
    // hotkeyGrabbed has released the lock by now, so a handler may grab or ungrab hotkeys without
    // blocking on itself.
    detail::hotkeyPressed(modifiers, vk);
}

void dropFiles(Point screen, std::vector<std::string> paths, Hwnd target) {
    RawInput in = make(RawInput::Drop, screen);
    in.paths = std::move(paths);
    in.target = target;
    queue(in);
}

void trayClick(int code, Hwnd owner) {
    RawInput in = make(RawInput::TrayClick);
    in.code = code;
    in.target = owner;
    queue(in);
}

void trayClickAt(int code, Point screen, Hwnd owner) {
    RawInput in = make(RawInput::TrayClick, screen);
    in.code = code;
    in.target = owner;
    // Marks the point as given; trayClick leaves this unset, and its point at the default.
    in.pointed = true;
    queue(in);
}

// Filters the last order received down to windows that are known and shown. A minimized window
// stays in the list while its shown flag is set, unlike in isShown.
std::vector<Hwnd> zOrder() {
    std::vector<Hwnd> out;
    for (Hwnd h : desktop().order) {
        auto it = desktop().windows.find(h.value);
        if (it != desktop().windows.end() && it->second.shown) out.push_back(h);
    }
    return out;
}

std::vector<Size> windowIconSizes(Hwnd hwnd) {
    auto it = desktop().windows.find(hwnd.value);
    return it == desktop().windows.end() ? std::vector<Size>() : it->second.icons;
}

int presentCount(Hwnd hwnd) {
    auto it = desktop().windows.find(hwnd.value);
    return it == desktop().windows.end() ? 0 : it->second.presents;
}

std::vector<Rect> takePresentedAreas(Hwnd hwnd) {
    auto it = desktop().windows.find(hwnd.value);
    if (it == desktop().windows.end()) return {};
    // Leaves an empty list behind, so the next call returns only what was presented since.
    return std::exchange(it->second.areas, {});
}

// Brings the picture up to date before returning it. The pointer leads into the window's own
// record: it ends with the window or with the making of a new backend, and the pixels behind it
// may change at a later look or present.
const Surface* shownPicture(Hwnd hwnd) {
    auto it = desktop().windows.find(hwnd.value);
    if (it == desktop().windows.end()) return nullptr;
    takePending(hwnd, it->second);
    return &it->second.picture;
}

bool isShown(Hwnd hwnd) {
    auto it = desktop().windows.find(hwnd.value);
    return it != desktop().windows.end() && it->second.shown && !it->second.minimized;
}

bool hotkeyGrabbed(int modifiers, int vk) {
    std::lock_guard lock(grabsMutex());
    return desktop().grabs.count({modifiers, vk}) > 0;
}

int cursorShape() { return desktop().cursor; }

Point imeSpot(Hwnd hwnd) {
    auto it = desktop().windows.find(hwnd.value);
    return it == desktop().windows.end() ? Point{-1, -1} : it->second.imeSpot;
}

// Affects later grabs only; a combination already handed out stays grabbed.
void refuseHotkey(int modifiers, int vk) {
    std::lock_guard lock(grabsMutex());
    desktop().refused.insert({modifiers, vk});
}

void setTrayPresent(bool present) { desktop().trayPresent = present; }

}  // namespace platform::headless

namespace platform::detail {
// Making the backend also empties the shared desktop, so handles from an earlier one are unknown
// afterwards.
std::unique_ptr<Backend> makeHeadlessBackend() { return std::make_unique<headless::HeadlessBackend>(); }
}  // namespace platform::detail
