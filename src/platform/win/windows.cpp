// The window table: classes, creation and destruction, properties, procedures, text,
// parents and owners, enumeration.
#include <algorithm>
#include <cctype>

#include "platform/gdi/gdi.h"
#include "platform/win/internal.h"

namespace platform {
namespace detail {

// Built on first use and never deleted, so the window table stays usable while static objects are
// destroyed at program exit.
State& state() {
    static State* s = new State;
    return *s;
}

// Holds the little that threads other than the main one may read; its mutex must be held around
// each access, as markLive and IsWindow do.
CrossThread& cross() {
    static CrossThread* c = new CrossThread;
    return *c;
}

// A handle is an index into the table. Zero, negative and out-of-range values, emptied slots and
// records no longer alive all give null. The raw pointer keeps nothing alive, so look the handle
// up again after anything that can run a window procedure.
Window* win(Hwnd hwnd) {
    State& s = state();
    if (hwnd.value <= 0 || static_cast<std::size_t>(hwnd.value) >= s.windows.size()) return nullptr;
    Window* w = s.windows[hwnd.value].get();
    return (w && w->alive) ? w : nullptr;
}

// Same lookup as win, but the result shares ownership: the record stays valid even if the window
// is destroyed meanwhile, though its alive flag is then false.
std::shared_ptr<Window> winRef(Hwnd hwnd) {
    Window* w = win(hwnd);
    return w ? state().windows[hwnd.value] : nullptr;
}

// A window is a child while it has a parent; the WS_CHILD bit may be changed before or after
// SetParent (bound windows do both), so the bit alone does not decide.
bool isTopLevel(const Window& w) { return !w.parent; }

// Climbs parent links, not owner links, and gives a top-level window itself. The result is null
// for a dead handle or when a parent on the way is gone.
Window* topLevelOf(Hwnd hwnd) {
    Window* w = win(hwnd);
    while (w && !isTopLevel(*w)) w = win(w->parent);
    return w;
}

// A child's rect is relative to its parent, a top-level one's to the screen, so the corners add
// up. With a top-level window at (100, 50), a child at (10, 20) and a grandchild at (5, 5), the
// grandchild's origin is (115, 75).
Point clientOriginOnScreen(const Window& w) {
    Point p{w.rect.left, w.rect.top};
    const Window* cur = &w;
    while (!isTopLevel(*cur)) {
        cur = win(cur->parent);
        if (!cur) break;
        p.x += cur->rect.left;
        p.y += cur->rect.top;
    }
    return p;
}

// Screen origin less the top-level corner: the grandchild at (115, 75) under a window at (100, 50)
// gives (15, 25). A top-level window itself gives (0, 0).
Point originInTopLevel(const Window& w) {
    Point screen = clientOriginOnScreen(w);
    const Window* top = topLevelOf(w.hwnd);
    if (!top) return {};
    return {screen.x - top->rect.left, screen.y - top->rect.top};
}

// One hidden ancestor hides the window, whatever its own bit says. A chain that breaks before
// reaching a top-level window counts as not visible.
bool visibleChain(const Window& w) {
    const Window* cur = &w;
    while (cur) {
        if (!(cur->style & WS_VISIBLE)) return false;
        if (isTopLevel(*cur)) return true;
        cur = win(cur->parent);
    }
    return false;
}

// Takes the ancestors into account, unlike IsWindowEnabled, which looks at the window's own bit
// alone.
bool enabledChain(const Window& w) {
    const Window* cur = &w;
    while (cur) {
        if (cur->style & WS_DISABLED) return false;
        if (isTopLevel(*cur)) return true;
        cur = win(cur->parent);
    }
    return false;
}

LRESULT callProc(Window& w, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Keep the window record alive through the call: the procedure may destroy it.
    auto keep = state().windows[w.hwnd.value];
    WNDPROC proc = w.proc;
    // Tooltips with subclassing tools see their owner's mouse messages first.
    if (((msg >= WM_MOUSEMOVE && msg <= WM_MBUTTONDBLCLK) || msg == WM_MOUSELEAVE) && tooltipsWatching()) {
        tooltipObserve(w.hwnd, msg, lParam);
        // Observing may have led to the window's destruction or a change of its procedure, so the
        // handle is checked and the procedure read again before the call.
        if (!win(w.hwnd)) return 0;
        proc = w.proc;
    }
    if (!proc) return DefWindowProc(w.hwnd, msg, wParam, lParam);
    return InvokeCallable(proc, {w.hwnd.raw(), static_cast<std::intptr_t>(msg), wParam, lParam});
}

// Keeps the list sorted and free of duplicates, which the binary search in IsWindow depends on.
// Adding 2 to {1, 3} finds the place of 3 and inserts before it; adding or removing twice changes
// nothing.
void markLive(Hwnd hwnd, bool live) {
    CrossThread& c = cross();
    std::lock_guard lock(c.mutex);
    auto it = std::lower_bound(c.live.begin(), c.live.end(), hwnd.value);
    if (live) {
        if (it == c.live.end() || *it != hwnd.value) c.live.insert(it, hwnd.value);
    } else if (it != c.live.end() && *it == hwnd.value) {
        c.live.erase(it);
    }
}

namespace {

// Whether the window is in the topmost band: topmost itself, or owned (at any depth) by a
// topmost window, whose owned windows stay above it.
bool inTopmostBand(const Window& w) {
    const Window* at = &w;
    // The depth limit ends the walk even if the owner links form a ring.
    for (int depth = 0; at && depth < 64; ++depth) {
        if (at->exStyle & WS_EX_TOPMOST) return true;
        at = at->owner ? win(at->owner) : nullptr;
    }
    return false;
}

}  // namespace

// Keeps the topmost band above the others and owned windows above their owners.
void restack() {
    State& s = state();
    std::vector<Hwnd> top, normal;
    // The list runs from front to back. Splitting it keeps the order within each band and drops
    // handles of dead windows.
    for (Hwnd h : s.topLevels) {
        Window* w = win(h);
        if (!w) continue;
        (inTopmostBand(*w) ? top : normal).push_back(h);
    }
    auto ownersFirst = [](std::vector<Hwnd>& band) {
        // An owned window must come before (above) its owner: move each owner below its
        // lowest owned window, repeating until stable (bands are short).
        for (std::size_t pass = 0; pass < band.size(); ++pass) {
            bool moved = false;
            for (std::size_t i = 0; i < band.size(); ++i) {
                Window* w = win(band[i]);
                if (!w || !w->owner) continue;
                auto ownerIt = std::find(band.begin(), band.end(), w->owner);
                auto selfIt = band.begin() + static_cast<std::ptrdiff_t>(i);
                // With {A, B} and A owning B, i = 1 takes A out and puts it back at 1, giving {B,
                // A}. Chains need more passes: if B also owns C, {A, B, C} becomes {A, C, B} after
                // the first pass and {C, B, A} after the second. An owner in the other band is not
                // found and stays put.
                if (ownerIt != band.end() && ownerIt < selfIt) {
                    Hwnd owner = *ownerIt;
                    band.erase(ownerIt);
                    band.insert(band.begin() + static_cast<std::ptrdiff_t>(i), owner);
                    moved = true;
                }
            }
            if (!moved) break;
        }
    };
    ownersFirst(top);
    ownersFirst(normal);
    top.insert(top.end(), normal.begin(), normal.end());
    s.topLevels = std::move(top);
}

// Restacking only reorders our list; this hands the result to the backend, so call it after
// restack when the order may have changed.
void notifyZOrder() {
    State& s = state();
    if (s.backend) s.backend->zOrderChanged(s.topLevels);
}

std::string lower(std::string text) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 127 can be where char is signed.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace detail

using namespace detail;

// ---- Classes ----------------------------------------------------------------------------

UINT RegisterClassEx(const WNDCLASSEX& wc) {
    State& s = state();
    if (wc.lpszClassName.empty()) return 0;
    std::string key = lower(wc.lpszClassName);
    // Names are compared without case, so a second registration differing only in case also fails
    // and leaves the first class as it was.
    if (s.classes.count(key)) return 0;
    // Windows share this record instead of copying it, which is why a later SetClassLong through
    // one window is seen by all windows of the class.
    auto cls = std::make_shared<WindowClass>();
    cls->wc = wc;
    s.classes[key] = cls;
    // The count is taken after the insertion, so the first class gets 0xC001; a result of 0 is
    // left to mean failure.
    return static_cast<UINT>(0xC000 + s.classes.size());
}

BOOL UnregisterClass(const std::string& name, Hmodule) {
    State& s = state();
    auto it = s.classes.find(lower(name));
    // A class in use can't go. The count rises in enterWindow and falls in freeTree, so it drops
    // only after WM_NCDESTROY has been handled.
    if (it == s.classes.end() || it->second->windowCount > 0) return 0;
    s.classes.erase(it);
    return 1;
}

BOOL GetClassInfoEx(Hmodule, const std::string& name, WNDCLASSEX* out) {
    auto it = state().classes.find(lower(name));
    if (it == state().classes.end()) return 0;
    if (out) *out = it->second->wc;
    return 1;
}

std::intptr_t GetClassLong(Hwnd hwnd, int index) {
    Window* w = win(hwnd);
    if (!w) return 0;
    const WNDCLASSEX& wc = w->cls->wc;
    switch (index) {
        case GCL_HCURSOR: return wc.hCursor.raw();
        case GCL_HICON: return wc.hIcon.raw();
        case GCL_HBRBACKGROUND: return wc.hbrBackground;
        case GCL_WNDPROC: return wc.lpfnWndProc;
        case GCL_STYLE: return wc.style;
        default: return 0;
    }
}

std::intptr_t SetClassLong(Hwnd hwnd, int index, std::intptr_t value) {
    Window* w = win(hwnd);
    if (!w) return 0;
    WNDCLASSEX& wc = w->cls->wc;
    // Read before the switch writes, since the caller gets the previous value. An unknown index
    // returns 0 and changes nothing.
    std::intptr_t old = GetClassLong(hwnd, index);
    switch (index) {
        case GCL_HCURSOR: wc.hCursor = Hcursor(value); break;
        case GCL_HICON: wc.hIcon = Hicon(value); break;
        case GCL_HBRBACKGROUND: wc.hbrBackground = value; break;
        // Reaches only windows created later: each window takes its own copy of the procedure in
        // enterWindow, and callProc uses that copy.
        case GCL_WNDPROC: wc.lpfnWndProc = value; break;
        case GCL_STYLE: wc.style = static_cast<UINT>(value); break;
        default: return 0;
    }
    if (index == GCL_HICON) {
        // Every window of the class that has no icon of its own shows the new one.
        for (Hwnd top : state().topLevels)
            if (Window* t = win(top); t && t->cls == w->cls) showWindowIcons(*t);
    }
    return old;
}

void detail::showWindowIcons(const Window& w) {
    State& s = state();
    if (!s.backend || !isTopLevel(w)) return;
    const WNDCLASSEX& wc = w.cls->wc;
    // Slot 1 holds the window's big icon and slot 0 the small one; an empty slot falls back to the
    // class icon of that size.
    Hicon big = w.icons[1] ? w.icons[1] : wc.hIcon;
    Hicon small = w.icons[0] ? w.icons[0] : wc.hIconSm;
    std::vector<const Surface*> pictures;
    for (Hicon icon : {big, small}) {
        const Surface* picture = icon ? GetIconSurface(icon) : nullptr;
        // When both sizes resolve to the same surface, the backend gets it once. With no usable
        // icon it gets an empty list.
        if (picture && std::find(pictures.begin(), pictures.end(), picture) == pictures.end())
            pictures.push_back(picture);
    }
    s.backend->windowIcons(w.hwnd, pictures);
}

std::string GetClassName(Hwnd hwnd) {
    Window* w = win(hwnd);
    return w ? w->cls->wc.lpszClassName : std::string();
}

// The name is ignored: there is one fixed, non-zero module handle, which GetWindowLong also
// reports for GWL_HINSTANCE.
Hmodule GetModuleHandle(const char*) { return Hmodule(0x400000); }

// ---- Creation and destruction -----------------------------------------------------------

namespace {

// A new window's record, in the window table and linked to its parent, or as a top-level
// window (with its owner) in front of the others and on the desktop.
Hwnd enterWindow(const std::shared_ptr<WindowClass>& cls, const std::string& title, DWORD style, DWORD exStyle,
                 Rect rect, Hwnd hwndParent, std::intptr_t menu) {
    State& s = state();
    auto w = std::make_shared<Window>();
    // The new handle is the index the record is about to get. An empty table first gets its null
    // slot 0, so the first window is 1; with four slots in use the next is 4. Destruction empties
    // a slot without removing it, so the handle isn't given out again here.
    w->hwnd = Hwnd(static_cast<std::intptr_t>(s.windows.empty() ? 1 : s.windows.size()));
    if (s.windows.empty()) s.windows.push_back(nullptr);  // handle 0 is none
    w->cls = cls;
    w->proc = w->cls->wc.lpfnWndProc;
    w->text = title;
    // The window starts hidden even if WS_VISIBLE was asked for; CreateWindowEx shows it through
    // ShowWindow once the create messages have been accepted.
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    w->id = menu;
    w->rect = rect;
    s.windows.push_back(w);
    w->cls->windowCount++;
    Hwnd hwnd = w->hwnd;
    markLive(hwnd, true);

    if (style & WS_CHILD) {
        w->parent = hwndParent;
        // The front of the list is the top of the siblings. The parent is used unchecked, so the
        // caller must have made sure it is alive, as CreateWindowEx does for WS_CHILD.
        win(hwndParent)->children.insert(win(hwndParent)->children.begin(), hwnd);
        // Children stop here: fitting a surface, the stacking list and the backend calls below are
        // for top-level windows.
        return hwnd;
    }
    // Ownership is between top-level windows, so naming a button as owner makes the window holding
    // that button the owner.
    Window* ownerTop = hwndParent ? topLevelOf(hwndParent) : nullptr;
    w->owner = ownerTop ? ownerTop->hwnd : Hwnd();
    fitSurface(*w);
    s.topLevels.insert(s.topLevels.begin(), hwnd);
    restack();
    if (s.backend) {
        s.backend->windowCreated(hwnd, w->rect, w->style, w->exStyle);
        s.backend->windowTitle(hwnd, title);
        if (w->cls->wc.hIcon || w->cls->wc.hIconSm) showWindowIcons(*w);
    }
    // Comes after windowCreated, so that the backend already knows the new handle when it appears
    // in the order.
    notifyZOrder();
    return hwnd;
}

}  // namespace

Hwnd CreateWindowEx(DWORD exStyle, const std::string& className, const std::string& title, DWORD style, int x,
                    int y, int width, int height, Hwnd hwndParent, std::intptr_t menu, Hmodule instance,
                    LPARAM param) {
    State& s = state();
    // Window records are created on the main thread alone, which is what lets the table be used
    // without a lock.
    if (!s.ready || !IsMainThread()) return Hwnd();
    auto clsIt = s.classes.find(lower(className));
    if (clsIt == s.classes.end()) return Hwnd();
    Window* parent = win(hwndParent);
    if ((style & WS_CHILD) && !parent) return Hwnd();

    // The tooltip control is always a popup tool window that never takes activation (on X11
    // this keeps it out of the window manager's hands, as menus are) and lets the mouse
    // through to the window under it, as its hit test answers "transparent".
    if (clsIt->first == lower(TOOLTIPS_CLASS)) {
        style = (style | WS_POPUP) & ~WS_CHILD;
        exStyle |= WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TRANSPARENT;
    }
    // CW_USEDEFAULT leaves the place to the system: for our popup windows the top-left
    // corner and no size, until the window places itself.
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) width = height = 0;
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    Hwnd hwnd = enterWindow(clsIt->second, title, style, exStyle, {x, y, x + width, y + height},
                            parent ? hwndParent : Hwnd(), menu);

    // Lives on this stack frame, so the pointer passed in lParam is valid only while the two
    // create messages are handled.
    CREATESTRUCT cs;
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = hwndParent;
    cs.x = x, cs.y = y, cs.cx = width, cs.cy = height;
    cs.style = style;
    cs.lpszName = title;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    auto csPtr = reinterpret_cast<LPARAM>(&cs);
    // A create message comes before any child exists; a refusal destroys the window.
    if (!sendTo(hwnd, WM_NCCREATE, 0, csPtr) || sendTo(hwnd, WM_CREATE, 0, csPtr) == -1) {
        // If WM_NCCREATE returns 0, WM_CREATE is never sent, yet the window still gets its destroy
        // messages, so a procedure must cope with WM_DESTROY without a preceding WM_CREATE.
        DestroyWindow(hwnd);
        return Hwnd();
    }
    // The create handlers may have destroyed the window themselves while still reporting success.
    if (!win(hwnd)) return Hwnd();
    Window* created = win(hwnd);
    // Copied before WM_SIZE goes out, because its handler may destroy the window and leave the
    // pointer dangling.
    Point origin{created->rect.left, created->rect.top};
    sendTo(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(created->rect.width(), created->rect.height()));
    sendTo(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
    if ((style & WS_VISIBLE) && win(hwnd)) {
        // Children and WS_EX_NOACTIVATE windows are shown without taking activation from the
        // current window.
        bool noActivate = (style & WS_CHILD) || (exStyle & WS_EX_NOACTIVATE);
        ShowWindow(hwnd, noActivate ? SW_SHOWNA : SW_SHOW);
    }
    return win(hwnd) ? hwnd : Hwnd();
}

namespace {

void sendDestroyTree(Hwnd hwnd) {
    // WM_DESTROY goes to a window before its children, WM_NCDESTROY after them.
    Window* w = win(hwnd);
    if (!w) return;
    sendTo(hwnd, WM_DESTROY, 0, 0);
    w = win(hwnd);
    if (!w) return;
    // A copy, because the handlers run below may add, remove or destroy children while the loop
    // goes on.
    std::vector<Hwnd> kids = w->children;
    for (Hwnd child : kids) {
        Window* c = win(child);
        if (c && !c->destroying) {
            // Marks the child before its WM_DESTROY, so a DestroyWindow call on it from a handler
            // returns at once instead of starting a second teardown.
            c->destroying = true;
            windowGoing(*c);
            sendDestroyTree(child);
        }
    }
}

// Works from the leaves up: each child is freed completely before its parent gets WM_NCDESTROY.
// The window is looked up again after every step that runs handlers.
void freeTree(Hwnd hwnd) {
    State& s = state();
    Window* w = win(hwnd);
    if (!w) return;
    std::vector<Hwnd> kids = w->children;
    for (Hwnd child : kids) freeTree(child);
    w = win(hwnd);
    if (!w) return;
    sendTo(hwnd, WM_NCDESTROY, 0, 0);
    w = win(hwnd);
    if (!w) return;
    // Timers, device contexts, hotkeys and tray entries are released only after WM_NCDESTROY, so
    // its handler still finds them in place.
    dropTimersOf(hwnd);
    releaseDcsOf(hwnd);
    unregisterHotkeysOf(hwnd);
    removeTrayOf(hwnd);
    if (Window* p = win(w->parent)) std::erase(p->children, hwnd);
    bool top = isTopLevel(*w);
    if (top) std::erase(s.topLevels, hwnd);
    // The record owns its region, so it is deleted here; clearing the handle keeps a lingering
    // record from referring to it.
    if (w->region) DeleteObject(w->region);
    w->region = Hrgn();
    // Others may still hold the record through winRef or callProc. From here win gives null for
    // the handle, although the memory remains.
    w->alive = false;
    w->cls->windowCount--;
    markLive(hwnd, false);
    if (top && s.backend) {
        s.backend->windowDestroyed(hwnd);
        notifyZOrder();
    }
    // The record itself goes when the last running procedure lets go of it.
    s.windows[hwnd.value].reset();
}

}  // namespace

BOOL DestroyWindow(Hwnd hwnd) {
    State& s = state();
    Window* w = win(hwnd);
    if (!w || !IsMainThread()) return 0;
    if (w->destroying) return 1;  // already on its way (e.g. called again from WM_NCDESTROY)
    w->destroying = true;
    // The record is still used after the owned windows' handlers have run, and those could free
    // it; this reference keeps it valid to the end.
    auto keep = winRef(hwnd);
    // Owned windows go first, as Win32 destroys them before their owner.
    if (isTopLevel(*w)) {
        // Collected first, because each DestroyWindow below changes the top-level list being
        // walked.
        std::vector<Hwnd> owned;
        for (Hwnd h : s.topLevels)
            if (Window* o = win(h); o && o->owner == hwnd) owned.push_back(h);
        for (Hwnd h : owned) DestroyWindow(h);
    }
    if (w->style & WS_VISIBLE) {
        // Hidden before any destroy message is sent, so handlers already see the window as not
        // visible.
        w->style &= ~WS_VISIBLE;
        if (isTopLevel(*w) && s.backend) s.backend->windowShown(hwnd, false, false);
    }
    windowGoing(*w);
    sendDestroyTree(hwnd);
    freeTree(hwnd);
    return 1;
}

BOOL IsWindow(Hwnd hwnd) {
    if (hwnd.value <= 0) return 0;
    // The table belongs to the main thread; other threads search the locked list of live handles.
    // Their answer may be out of date as soon as the lock is released.
    if (IsMainThread()) return win(hwnd) ? 1 : 0;
    CrossThread& c = cross();
    std::lock_guard lock(c.mutex);
    return std::binary_search(c.live.begin(), c.live.end(), hwnd.value) ? 1 : 0;
}

BOOL IsWindowVisible(Hwnd hwnd) {
    Window* w = win(hwnd);
    return (w && visibleChain(*w)) ? 1 : 0;
}

BOOL IsWindowEnabled(Hwnd hwnd) {
    Window* w = win(hwnd);
    return (w && !(w->style & WS_DISABLED)) ? 1 : 0;
}

BOOL IsIconic(Hwnd hwnd) {
    Window* w = win(hwnd);
    return (w && w->minimized) ? 1 : 0;
}

BOOL IsZoomed(Hwnd hwnd) {
    Window* w = win(hwnd);
    return (w && w->maximized) ? 1 : 0;
}

BOOL EnableWindow(Hwnd hwnd, BOOL enable) {
    Window* w = win(hwnd);
    if (!w) return 0;
    // The result is the previous state, non-zero if the window was disabled, and not a sign of
    // success. WM_ENABLE is sent only on a real change.
    BOOL wasDisabled = (w->style & WS_DISABLED) ? 1 : 0;
    if (enable && wasDisabled) {
        w->style &= ~WS_DISABLED;
        sendTo(hwnd, WM_ENABLE, 1, 0);
    } else if (!enable && !wasDisabled) {
        w->style |= WS_DISABLED;
        State& s = state();
        // A disabled window loses the focus and the capture it held.
        if (s.capture == hwnd) ReleaseCapture();
        if (s.focus == hwnd) SetFocus(Hwnd());
        // Giving up the capture or focus may have run handlers that destroyed the window.
        if (win(hwnd)) sendTo(hwnd, WM_ENABLE, 0, 0);
    }
    return wasDisabled;
}

// ---- Properties, procedures, text -------------------------------------------------------

BOOL SetProp(Hwnd hwnd, const std::string& name, std::intptr_t value) {
    Window* w = win(hwnd);
    if (!w) return 0;
    w->props[name] = value;
    return 1;
}

std::intptr_t GetProp(Hwnd hwnd, std::string_view name) {
    Window* w = win(hwnd);
    if (!w) return 0;
    auto it = w->props.find(name);
    // A missing property and one stored as 0 look the same to the caller.
    return it == w->props.end() ? 0 : it->second;
}

std::intptr_t RemoveProp(Hwnd hwnd, std::string_view name) {
    Window* w = win(hwnd);
    if (!w) return 0;
    auto it = w->props.find(name);
    if (it == w->props.end()) return 0;
    // The stored value goes back to the caller; if it stands for something allocated, freeing that
    // is the caller's job.
    std::intptr_t value = it->second;
    w->props.erase(it);
    return value;
}

std::intptr_t GetWindowLong(Hwnd hwnd, int index) {
    Window* w = win(hwnd);
    if (!w) return 0;
    switch (index) {
        case GWL_WNDPROC: return w->proc;
        case GWL_STYLE: return static_cast<std::intptr_t>(w->style);
        case GWL_EXSTYLE: return static_cast<std::intptr_t>(w->exStyle);
        case GWL_ID: return w->id;
        case GWL_USERDATA: return w->userData;
        case GWL_HWNDPARENT: return (isTopLevel(*w) ? w->owner : w->parent).raw();
        case GWL_HINSTANCE: return GetModuleHandle(nullptr).raw();
        default: return 0;
    }
}

std::intptr_t SetWindowLong(Hwnd hwnd, int index, std::intptr_t value) {
    State& s = state();
    Window* w = win(hwnd);
    if (!w) return 0;
    std::intptr_t old = GetWindowLong(hwnd, index);
    switch (index) {
        case GWL_WNDPROC: w->proc = value; break;
        case GWL_ID: w->id = value; break;
        case GWL_USERDATA: w->userData = value; break;
        case GWL_HWNDPARENT:
            if (isTopLevel(*w)) {
                // The value is reduced to its top-level window, and a window can't own itself:
                // naming it or one of its children clears the owner. For a child window the value
                // is ignored; SetParent is what moves it.
                Window* o = topLevelOf(Hwnd(value));
                w->owner = (o && o != w) ? o->hwnd : Hwnd();
                restack();
                notifyZOrder();
            }
            break;
        case GWL_STYLE: {
            DWORD next = static_cast<DWORD>(value);
            bool wasVisible = w->style & WS_VISIBLE;
            w->style = next;
            if (isTopLevel(*w) && s.backend) {
                s.backend->windowStyle(hwnd, w->style, w->exStyle);
                // The backend is told to show or hide only when the visible bit really flips, not
                // on every style change.
                if (wasVisible != bool(next & WS_VISIBLE)) s.backend->windowShown(hwnd, next & WS_VISIBLE, w->minimized);
            }
            break;
        }
        case GWL_EXSTYLE: {
            DWORD before = w->exStyle;
            w->exStyle = static_cast<DWORD>(value);
            if (isTopLevel(*w)) {
                // The exclusive or leaves the bit set only if it differs between old and new, so
                // restacking is skipped when the topmost state stays the same.
                if ((before ^ w->exStyle) & WS_EX_TOPMOST) {
                    restack();
                    notifyZOrder();
                }
                // A window that becomes layered shows nothing until it is presented; one
                // that stops being layered paints normally again, over the last picture
                // it showed (not over black while its parts paint).
                if ((before ^ w->exStyle) & WS_EX_LAYERED) {
                    w->layeredPresented = false;
                    ensureSurface(*w);
                    if (w->exStyle & WS_EX_LAYERED) {
                        // A surface nothing has drawn on is transparent already; leaving
                        // it alone leaves its pages to the first picture.
                        if (!w->surfaceBlank) {
                            w->surface.fill(0);
                            pictureChanged(*w);
                        }
                        w->surfaceBlank = true;
                        presentTopLevel(*w);
                    }
                }
                if (s.backend) {
                    s.backend->windowStyle(hwnd, w->style, w->exStyle);
                    s.backend->inputShapeChanged(hwnd);
                }
            }
            break;
        }
        default: return 0;
    }
    return old;
}

// Lets a subclassing procedure pass a message on to the one it replaced, as returned by
// SetWindowLong. It calls the given procedure directly, without callProc's tooltip step and
// without holding the record.
LRESULT CallWindowProc(WNDPROC proc, Hwnd hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!proc) return 0;
    return InvokeCallable(proc, {hwnd.raw(), static_cast<std::intptr_t>(msg), wParam, lParam});
}

BOOL SetWindowText(Hwnd hwnd, const std::string& text) {
    if (!win(hwnd)) return 0;
    // Goes through the window procedure, so controls and subclasses can react to or refuse the new
    // text. Reading is different: the text getters take it straight from the record.
    return sendTo(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())) ? 1 : 0;
}

int GetWindowTextLength(Hwnd hwnd) {
    Window* w = win(hwnd);
    return w ? static_cast<int>(w->text.size()) : 0;
}

std::string GetWindowText(Hwnd hwnd) {
    Window* w = win(hwnd);
    return w ? w->text : std::string();
}

int GetWindowText(Hwnd hwnd, char* buffer, int max) {
    if (!buffer || max <= 0) return 0;
    Window* w = win(hwnd);
    if (!w) {
        buffer[0] = 0;
        return 0;
    }
    // One byte is kept for the terminating zero. "Hello" with max 4 copies 3 bytes, leaves "Hel"
    // in the buffer and returns 3.
    int n = std::min<int>(static_cast<int>(w->text.size()), max - 1);
    std::copy_n(w->text.data(), n, buffer);
    buffer[n] = 0;
    return n;
}

// ---- Relations --------------------------------------------------------------------------

Hwnd GetParent(Hwnd hwnd) {
    Window* w = win(hwnd);
    if (!w) return Hwnd();
    // A top-level window reports its owner here, so a non-empty result doesn't prove that the
    // window is a child.
    return isTopLevel(*w) ? w->owner : w->parent;
}

Hwnd SetParent(Hwnd child, Hwnd newParent) {
    State& s = state();
    Window* w = win(child);
    if (!w) return Hwnd();
    Window* p = win(newParent);
    if (newParent && !p) return Hwnd();
    for (Window* a = p; a; a = isTopLevel(*a) ? nullptr : win(a->parent))
        if (a == w) return Hwnd();  // no cycles
    // Kept for the result: a former top-level window has no parent and reports the desktop
    // instead, which leaves an empty handle to mean failure.
    Hwnd old = isTopLevel(*w) ? Hwnd() : w->parent;
    // Measured before the links change, so that the window can keep its place on the screen under
    // its new parent.
    Point screen = clientOriginOnScreen(*w);
    Size size{w->rect.width(), w->rect.height()};
    bool wasTop = isTopLevel(*w);
    if (Window* op = win(w->parent)) std::erase(op->children, child);
    if (wasTop) std::erase(s.topLevels, child);
    if (p) {
        // Win32 keeps the style bits as they are; our layer treats any window with a parent
        // as a child from now on, which is what every caller here wants.
        w->style |= WS_CHILD;
        w->style &= ~WS_POPUP;
        w->parent = newParent;
        w->owner = Hwnd();
        p->children.insert(p->children.begin(), child);
        Point po = clientOriginOnScreen(*p);
        // Screen position turned into parent coordinates: a window at (115, 75) moved under a
        // parent at (100, 50) lands at (15, 25) with its size unchanged.
        w->rect = {screen.x - po.x, screen.y - po.y, screen.x - po.x + size.cx, screen.y - po.y + size.cy};
        // Only the backend's window goes; the record and handle live on, and the window is now
        // part of its new top-level window.
        if (wasTop && s.backend) s.backend->windowDestroyed(child);
    } else {
        w->style &= ~WS_CHILD;
        w->parent = Hwnd();
        w->rect = {screen.x, screen.y, screen.x + size.cx, screen.y + size.cy};
        // A top-level window draws on a surface of its own, so a former child needs one of its
        // full size before it is presented.
        w->surface.resize(size.cx, size.cy);
        pictureChanged(*w);
        s.topLevels.insert(s.topLevels.begin(), child);
        // The backend has not known this window as a top-level one, so it is announced afresh with
        // its title, icons and visibility.
        if (!wasTop && s.backend) {
            s.backend->windowCreated(child, w->rect, w->style, w->exStyle);
            s.backend->windowTitle(child, w->text);
            showWindowIcons(*w);
            s.backend->windowShown(child, w->style & WS_VISIBLE, false);
        }
    }
    restack();
    notifyZOrder();
    if (Window* top = topLevelOf(child)) presentTopLevel(*top);
    return old ? old : GetDesktopWindow();
}

Hwnd GetAncestor(Hwnd hwnd, UINT flags) {
    Window* w = win(hwnd);
    if (!w) return Hwnd();
    switch (flags) {
        case GA_PARENT: return isTopLevel(*w) ? GetDesktopWindow() : w->parent;
        case GA_ROOT: return topLevelOf(hwnd) ? topLevelOf(hwnd)->hwnd : Hwnd();
        case GA_ROOTOWNER: {
            Window* top = topLevelOf(hwnd);
            while (top && win(top->owner)) top = win(top->owner);
            return top ? top->hwnd : Hwnd();
        }
        default: return Hwnd();
    }
}

// The desktop is not a window of ours; a fixed handle that no window ever gets stands for it.
Hwnd GetDesktopWindow() { return Hwnd(0x7FFF0001); }

Hwnd FindWindowEx(Hwnd parent, Hwnd after, const char* className, const char* title) {
    State& s = state();
    // No parent, or the desktop, means searching the top-level windows; otherwise only direct
    // children are searched, not deeper ones.
    const std::vector<Hwnd>* list = &s.topLevels;
    if (parent && parent != GetDesktopWindow()) {
        Window* p = win(parent);
        if (!p) return Hwnd();
        list = &p->children;
    }
    std::vector<Hwnd> snapshot = *list;
    auto it = snapshot.begin();
    if (after) {
        it = std::find(snapshot.begin(), snapshot.end(), after);
        // The search resumes just behind the given window, so passing each result back in walks
        // all matches from front to back. A window that isn't in this list ends the search.
        if (it == snapshot.end()) return Hwnd();
        ++it;
    }
    std::string cls = className ? lower(className) : std::string();
    for (; it != snapshot.end(); ++it) {
        Window* w = win(*it);
        if (!w) continue;
        // Class names match without regard to case, titles must match exactly, and a null argument
        // accepts anything.
        if (className && lower(w->cls->wc.lpszClassName) != cls) continue;
        if (title && w->text != title) continue;
        return *it;
    }
    return Hwnd();
}

Hwnd FindWindow(const char* className, const char* title) { return FindWindowEx(Hwnd(), Hwnd(), className, title); }

DWORD GetCurrentThreadId() {
    // The hash is cut to 31 bits and its lowest bit set, so the id is never 0, the failure value
    // of GetWindowThreadProcessId. A hash of 0x80000004 becomes 4 and then 5.
    return static_cast<DWORD>(std::hash<std::thread::id>{}(std::this_thread::get_id()) & 0x7FFFFFFF) | 1;
}

DWORD GetWindowThreadProcessId(Hwnd hwnd, DWORD* processId) {
    if (!IsWindow(hwnd)) return 0;
    if (processId) *processId = 1;
    // Uses the same formula as GetCurrentThreadId, so the two compare equal on the main thread,
    // where every window is created.
    return static_cast<DWORD>(std::hash<std::thread::id>{}(state().mainThread) & 0x7FFFFFFF) | 1;
}

}  // namespace platform
