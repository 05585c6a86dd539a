// Window DCs, update regions, layered presentation, window shapes and hit testing.
#include <algorithm>
#include <utility>

#include "platform/gdi/ClearPixels.h"
#include "platform/gdi/PixelsVersion.h"
#include "platform/gdi/blend.h"
#include "platform/gdi/fresh_pages.h"
#include "platform/win/FirstPicture.h"
#include "platform/win/UserTime.h"
#include "platform/win/internal.h"

namespace platform {
namespace detail {
namespace {

struct WindowDc {
    Hdc dc;
    Hwnd window;
    Hwnd top;
};

std::vector<WindowDc>& windowDcs() {
    static std::vector<WindowDc>* v = new std::vector<WindowDc>;
    return *v;
}

Rect intersect(Rect a, Rect b) {
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.empty()) r = Rect{};
    return r;
}

Rect unite(Rect a, Rect b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// The part of a window that its top-level surface shows, in surface coordinates. A hidden
// child (or one under a hidden parent) shows none: what it draws would land on the
// picture of the windows around it, where nothing paints it away again.
Rect visibleBoundsInTop(const Window& w) {
    const Window* top = topLevelOf(w.hwnd);
    if (!top) return {};
    Rect bounds{0, 0, top->rect.width(), top->rect.height()};
    for (const Window* cur = &w; cur && !isTopLevel(*cur); cur = win(cur->parent)) {
        if (!(cur->style & WS_VISIBLE)) return {};
        Point o = originInTopLevel(*cur);
        bounds = intersect(bounds, Rect{o.x, o.y, o.x + cur->rect.width(), o.y + cur->rect.height()});
    }
    return bounds;
}

Hdc makeWindowDc(Window& w, Rect clipInWindow, bool useClip) {
    Window* top = topLevelOf(w.hwnd);
    if (!top) return Hdc();
    ensureSurface(*top);
    Point origin = originInTopLevel(w);
    Rect bounds = visibleBoundsInTop(w);
    if (useClip) {
        Rect clip{clipInWindow.left + origin.x, clipInWindow.top + origin.y, clipInWindow.right + origin.x,
                  clipInWindow.bottom + origin.y};
        bounds = intersect(bounds, clip);
    }
    Hdc dc = CreateSurfaceDC(&top->surface, origin, bounds);
    top->surfaceBlank = false;  // the DC may draw on it
    // ...so what the copies of the window's layered pictures noted of its pixels may not hold.
    if (ClearPixels* clear = state().backend ? state().backend->clearPixelsOf(top->hwnd) : nullptr)
        clear->forgetCopies();
    if (dc) windowDcs().push_back({dc, w.hwnd, top->hwnd});
    return dc;
}

}  // namespace

void ensureSurface(Window& top) {
    if (top.surface.width != top.rect.width() || top.surface.height != top.rect.height()) {
        top.surface.resize(top.rect.width(), top.rect.height());
        top.surfaceBlank = true;
        pictureChanged(top);
    }
}

void fitSurface(Window& top) {
    if ((top.exStyle & WS_EX_LAYERED) && !top.layeredPresented) {
        top.surface = Surface();
        top.surfaceBlank = true;
        pictureChanged(top);
        return;
    }
    if (top.surface.empty() && !(top.style & WS_VISIBLE)) {
        top.surfaceBlank = true;
        return;
    }
    ensureSurface(top);
}

namespace {

constexpr std::size_t kMostPresentAreas = 4;

bool meets(const Rect& a, const Rect& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// A few rectangles, each put by itself: an area joins any it meets or touches, and past a
// handful they become their bounding box.
void addArea(std::vector<Rect>& areas, Rect area) {
    for (auto it = areas.begin(); it != areas.end();) {
        if (meets(*it, area)) {
            area = unite(*it, area);
            areas.erase(it);
            it = areas.begin();
        } else {
            ++it;
        }
    }
    areas.push_back(area);
    if (areas.size() <= kMostPresentAreas) return;
    Rect all;
    for (const Rect& r : areas) all = unite(all, r);
    areas.assign(1, all);
}

Rect surfaceArea(const Window& top) { return {0, 0, top.surface.width, top.surface.height}; }

// The first picture counts once it is on the screen: the work held back for it would
// otherwise start while the window manager still has the window to map. A click-through
// window (a drop shadow, shown with its owner and before it) is decoration beside a window,
// not the picture the start waits for.
bool countsAsPicture(const Window& top) { return !(top.exStyle & WS_EX_TRANSPARENT); }

// The program's first picture is in view: the launcher that started it may stop showing
// that it starts.
void firstPictureInView() {
    EndLaunchFeedback();
    noteFirstPicture();
}

// After a present to the back end.
void notePicture(const Window& top) {
    if (!firstPictureShown() && countsAsPicture(top) && state().backend->showsOnScreen(top.hwnd)) firstPictureInView();
}

}  // namespace

// Whether the window shows a picture of its surface: a hidden window shows nothing, and a
// layered window nothing until it was given its first picture.
bool showsSurface(const Window& top) {
    if (!(top.style & WS_VISIBLE)) return false;
    return !(top.exStyle & WS_EX_LAYERED) || top.layeredPresented || !top.surface.empty();
}

void presentTopLevel(Window& top, std::optional<Rect> area) {
    State& s = state();
    if (!showsSurface(top)) return;
    top.presentAfterPaint = false;
    ensureSurface(top);
    const Rect shown = area ? intersect(*area, surfaceArea(top)) : surfaceArea(top);
    if (shown.empty()) return;
    s.paintedSinceAsked = true;
    if (s.messageDepth > 0) {
        if (top.presentDue.empty()) s.presentsDue.push_back(top.hwnd);
        addArea(top.presentDue, shown);
        return;
    }
    if (!s.backend) return;
    s.backend->present(top.hwnd, top.surface, {shown});
    notePicture(top);
}

void presentShown(Window& top) {
    if (top.hasUpdate) {
        top.presentAfterPaint = true;
        return;
    }
    presentTopLevel(top);
}

void paintHandled(Hwnd hwnd) {
    if (Window* w = win(hwnd); w && w->presentAfterPaint && isTopLevel(*w)) presentTopLevel(*w);
}

void flushPresents() {
    State& s = state();
    std::vector<Hwnd> due;
    due.swap(s.presentsDue);
    for (Hwnd hwnd : due) {
        Window* w = win(hwnd);
        if (!w) continue;
        std::vector<Rect> areas;
        areas.swap(w->presentDue);
        if (!isTopLevel(*w) || !s.backend || !showsSurface(*w)) continue;
        ensureSurface(*w);
        // The window may have shrunk since an area was noted.
        for (Rect& r : areas) r = intersect(r, surfaceArea(*w));
        std::erase_if(areas, [](const Rect& r) { return r.empty(); });
        if (areas.empty()) continue;
        s.backend->present(hwnd, w->surface, areas);
        notePicture(*w);
    }
}

void pictureOnScreen(Hwnd hwnd) {
    if (const Window* w = win(hwnd); w && isTopLevel(*w) && countsAsPicture(*w) && !firstPictureShown())
        firstPictureInView();
}

MessageScope::MessageScope() { ++state().messageDepth; }

MessageScope::~MessageScope() {
    // A shutdown inside the message starts the count anew.
    State& s = state();
    if (s.messageDepth > 0 && --s.messageDepth == 0) flushPresents();
}

void releaseDcsOf(Hwnd top) {
    auto& dcs = windowDcs();
    for (auto it = dcs.begin(); it != dcs.end();) {
        if (it->top == top || it->window == top) {
            DeleteDC(it->dc);
            it = dcs.erase(it);
        } else {
            ++it;
        }
    }
}

bool hitTestTopLevel(const Window& w, Point screen) {
    if (!(w.style & WS_VISIBLE) || w.minimized || !w.rect.contains(screen)) return false;
    if (w.exStyle & WS_EX_TRANSPARENT) return false;
    int x = screen.x - w.rect.left, y = screen.y - w.rect.top;
    if (w.region && !PtInRegion(w.region, x, y)) return false;
    if (w.exStyle & WS_EX_LAYERED) {
        // A layered window takes the mouse only where its presented image is not fully
        // transparent; before its first present it shows (and takes) nothing.
        if (!w.layeredPresented) return false;
        const auto inArea = [&](const Rect& area) { return area.contains({x, y}); };
        if ((w.surface.at(x, y) >> 24) == 0 && std::none_of(w.inputAreas.begin(), w.inputAreas.end(), inArea))
            return false;
    }
    return true;
}

Hwnd windowFromPoint(Point screen, bool forInput) {
    State& s = state();
    for (Hwnd h : s.topLevels) {
        Window* w = win(h);
        if (!w || !hitTestTopLevel(*w, screen)) continue;
        Window* cur = w;
        for (;;) {
            Point c{screen.x - clientOriginOnScreen(*cur).x, screen.y - clientOriginOnScreen(*cur).y};
            Window* next = nullptr;
            for (Hwnd ch : cur->children) {
                Window* child = win(ch);
                if (!child || !(child->style & WS_VISIBLE) || !child->rect.contains(c)) continue;
                if (child->exStyle & WS_EX_TRANSPARENT) continue;
                // Disabled children are skipped: the point belongs to their parent.
                if (forInput && (child->style & WS_DISABLED)) continue;
                if (child->region &&
                    !PtInRegion(child->region, c.x - child->rect.left, c.y - child->rect.top))
                    continue;
                next = child;
                break;
            }
            if (!next) return cur->hwnd;
            cur = next;
        }
    }
    return Hwnd();
}

}  // namespace detail

using namespace detail;

Hwnd WindowFromPoint(Point screen) { return windowFromPoint(screen, false); }

BOOL InvalidateRect(Hwnd hwnd, const Rect* rect, BOOL) {
    State& s = state();
    if (!hwnd) {
        for (Hwnd h : std::vector<Hwnd>(s.topLevels)) InvalidateRect(h, nullptr, 0);
        return 1;
    }
    Window* w = win(hwnd);
    if (!w) return 0;
    Rect full{0, 0, w->rect.width(), w->rect.height()};
    Rect add = rect ? intersect(*rect, full) : full;
    if (add.empty()) return 1;
    w->update = w->hasUpdate ? unite(w->update, add) : add;
    w->hasUpdate = true;
    return 1;
}

BOOL ValidateRect(Hwnd hwnd, const Rect* rect) {
    Window* w = win(hwnd);
    if (!w) return 0;
    if (!rect || (rect->left <= w->update.left && rect->top <= w->update.top && rect->right >= w->update.right &&
                  rect->bottom >= w->update.bottom)) {
        w->hasUpdate = false;
        w->update = {};
    }
    return 1;
}

BOOL GetUpdateRect(Hwnd hwnd, Rect* rect, BOOL) {
    Window* w = win(hwnd);
    if (!w) return 0;
    if (rect) *rect = w->hasUpdate ? w->update : Rect{};
    return w->hasUpdate ? 1 : 0;
}

BOOL UpdateWindow(Hwnd hwnd) {
    Window* w = win(hwnd);
    if (!w) return 0;
    Window* top = topLevelOf(hwnd);
    if (w->hasUpdate && visibleChain(*w) && top && !(top->exStyle & WS_EX_LAYERED)) {
        sendTo(hwnd, WM_PAINT, 0, 0);
        if (Window* after = win(hwnd)) after->hasUpdate = false;
        paintHandled(hwnd);
    }
    return 1;
}

Hdc GetDC(Hwnd hwnd) {
    if (!hwnd) return CreateCompatibleDC(Hdc());
    Window* w = win(hwnd);
    return w ? makeWindowDc(*w, {}, false) : Hdc();
}

Hdc GetWindowDC(Hwnd hwnd) { return GetDC(hwnd); }

int ReleaseDC(Hwnd hwnd, Hdc dc) {
    auto& dcs = windowDcs();
    auto it = std::find_if(dcs.begin(), dcs.end(), [&](const WindowDc& d) { return d.dc == dc; });
    if (it == dcs.end()) {
        if (!hwnd && IsDC(dc)) return DeleteDC(dc) ? 1 : 0;
        return 0;
    }
    Hwnd top = it->top;
    dcs.erase(it);
    // What a non-layered window drew reaches the screen when its DC is released: the part
    // of the window that the DC can draw on now.
    Point origin;
    Rect drawable;
    const bool drew = GetDCSurface(dc, &origin) && GetClipBox(dc, &drawable) > NULLREGION;
    DeleteDC(dc);
    if (Window* t = win(top); t && !(t->exStyle & WS_EX_LAYERED) && drew) {
        presentTopLevel(*t, Rect{drawable.left + origin.x, drawable.top + origin.y, drawable.right + origin.x,
                                 drawable.bottom + origin.y});
    }
    return 1;
}

Hdc BeginPaint(Hwnd hwnd, PAINTSTRUCT* ps) {
    Window* w = win(hwnd);
    if (!w) return Hdc();
    Rect area = w->hasUpdate ? w->update : Rect{};
    w->hasUpdate = false;
    w->update = {};
    // A WM_PAINT with nothing invalid (posted by the program) paints through an empty clip.
    Hdc dc = makeWindowDc(*w, area, true);
    if (ps) {
        ps->hdc = dc;
        ps->fErase = 0;
        ps->rcPaint = area;
    }
    return dc;
}

BOOL EndPaint(Hwnd hwnd, const PAINTSTRUCT* ps) {
    if (!ps) return 0;
    return ReleaseDC(hwnd, ps->hdc) ? 1 : 0;
}

namespace {

// Copies `area` of a window's picture from the source (window point (0, 0) at `srcPt`),
// times the constant alpha; what lies outside the source reads as nothing. A plain copy
// notes the picture's fully transparent pixels on the way, where the back end keeps a note
// of them (`clear`), which the present then need not read again.
void copyPicture(Surface& to, const Surface& source, Point srcPt, const Rect& area, std::uint8_t constantAlpha,
                 ClearPixels* clear) {
    const bool inside = srcPt.x + area.left >= 0 && srcPt.y + area.top >= 0 && srcPt.x + area.right <= source.width &&
                        srcPt.y + area.bottom <= source.height;
    if (clear && inside && constantAlpha == 255 && clear->holds(to.width, to.height)) {
        clear->copy(to, source, srcPt, area);
        return;
    }
    if (clear) clear->forgetCopies();
    for (int y = area.top; y < area.bottom; ++y) {
        std::uint32_t* out = to.row(y);
        if (inside && constantAlpha == 255) {
            std::copy_n(source.row(srcPt.y + y) + srcPt.x + area.left, area.width(), out + area.left);
        } else if (inside) {
            scalePixels(source.row(srcPt.y + y) + srcPt.x + area.left, out + area.left,
                        static_cast<std::size_t>(area.width()), constantAlpha);
        } else {
            for (int x = area.left; x < area.right; ++x)
                out[x] = scalePixel(source.at(srcPt.x + x, srcPt.y + y), constantAlpha);
        }
    }
}

// UpdateLayeredWindowSurface; `handOver`, when given, is the source, which the window may
// take as its picture instead of copying it. `sourceVersion`: the source DC's pixels'
// (GetDCPixelsVersion), 0 when not known.
BOOL updateLayeredSurface(Hwnd hwnd, const Point* pos, const Surface& source, Point srcPt, Size size,
                          std::uint8_t constantAlpha, const Rect* dirty, Surface* handOver,
                          std::uint64_t sourceVersion = 0) {
    Window* w = win(hwnd);
    if (!w || !isTopLevel(*w) || !(w->exStyle & WS_EX_LAYERED)) return 0;
    if (size.cx < 0 || size.cy < 0) return 0;
    bool moves = pos && (pos->x != w->rect.left || pos->y != w->rect.top);
    bool sizes = size.cx != w->rect.width() || size.cy != w->rect.height();
    State& s = state();
    const Rect whole{0, 0, size.cx, size.cy};
    ClearPixels* clear = s.backend ? s.backend->clearPixelsOf(hwnd) : nullptr;
    if (dirty && !moves && !sizes && w->layeredPresented && &source != &w->surface && w->surface.width == size.cx &&
        w->surface.height == size.cy) {
        // The rest of the picture shown stays: only the changed part is copied and shown.
        const Rect area = intersect(*dirty, whole);
        const std::uint64_t before = pictureVersion(*w);
        copyPicture(w->surface, source, srcPt, area, constantAlpha, clear);
        pictureChanged(*w);
        const bool pixelForPixel = sourceVersion != 0 && constantAlpha == 255 && srcPt.x == 0 && srcPt.y == 0 &&
                                   source.width == size.cx && source.height == size.cy;
        w->lastCopy = pixelForPixel ? LayeredCopy{area, sourceVersion, before, w->pictureVersion} : LayeredCopy{};
        w->surfaceBlank = false;
        presentTopLevel(*w, area);
        if (s.backend) s.backend->inputShapeChanged(hwnd);
        return 1;
    }
    // Copy the pixels first (the source may be this window's own surface). A new picture
    // of the same place and size from another surface goes straight over the one shown;
    // any other goes into the picture the window showed before last, so presenting at a
    // frame rate allocates nothing.
    static Surface spare;
    const bool taken = handOver && handOver != &w->surface && srcPt.x == 0 && srcPt.y == 0 &&
                       handOver->width == size.cx && handOver->height == size.cy && constantAlpha == 255;
    const bool inPlace = !taken && !moves && !sizes && &source != &w->surface && w->surface.width == size.cx &&
                         w->surface.height == size.cy;
    if (inPlace && s.backend) s.backend->surfaceRedrawnWhole(hwnd);
    Surface next = taken     ? std::exchange(*handOver, Surface())
                   : inPlace ? std::move(w->surface)
                             : std::exchange(spare, Surface());
    if (!taken && (next.width != size.cx || next.height != size.cy)) {
        // New memory, zero without a clear, whose pages come at once: the copy writes it all.
        next.resize(size.cx, size.cy);
        prepareForWriting(next.pixels.data(), next.pixels.size() * sizeof(std::uint32_t));
    } else if (inPlace && w->surfaceBlank) {
        // A window's first picture goes into the surface it was made with, whose pages
        // nothing has asked for yet.
        prepareFreshPages(next.pixels.data(), next.pixels.size() * sizeof(std::uint32_t));
    }
    // A picture that moves or resizes the window is noted as it is put: the move may put
    // the picture shown until now, which a note of the new one would not fit.
    if (!taken) copyPicture(next, source, srcPt, whole, constantAlpha, moves || sizes ? nullptr : clear);
    if (clear && (taken || moves || sizes)) clear->forgetCopies();
    if (moves || sizes) {
        UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (moves ? 0 : SWP_NOMOVE) | (sizes ? 0 : SWP_NOSIZE);
        setWindowPosInternal(hwnd, Hwnd(), pos ? pos->x : w->rect.left, pos ? pos->y : w->rect.top, size.cx, size.cy,
                             flags);
        w = win(hwnd);
        if (!w) return 0;
    }
    if (inPlace)
        w->surface = std::move(next);
    else
        spare = std::exchange(w->surface, std::move(next));
    if (w->surface.width != w->rect.width() || w->surface.height != w->rect.height())
        w->surface.resize(w->rect.width(), w->rect.height());  // a size handler refused the size
    pictureChanged(*w);
    w->lastCopy = {};
    w->layeredPresented = true;
    w->surfaceBlank = false;
    presentTopLevel(*w);
    if (s.backend) s.backend->inputShapeChanged(hwnd);
    return 1;
}

}  // namespace

BOOL UpdateLayeredWindowSurface(Hwnd hwnd, const Point* pos, const Surface& source, Point srcPt, Size size,
                                std::uint8_t constantAlpha, const Rect* dirty) {
    return updateLayeredSurface(hwnd, pos, source, srcPt, size, constantAlpha, dirty, nullptr);
}

BOOL UpdateLayeredWindowSurface(Hwnd hwnd, const Point* pos, Surface&& source, Size size) {
    return updateLayeredSurface(hwnd, pos, source, {0, 0}, size, 255, nullptr, &source);
}

BOOL UpdateLayeredWindowIndirect(Hwnd hwnd, const UPDATELAYEREDWINDOWINFO* info) {
    if (!info) return 0;
    Window* w = win(hwnd);
    if (!w) return 0;
    Size sz = info->psize ? *info->psize : Size{w->rect.width(), w->rect.height()};
    std::uint8_t alpha = info->pblend ? info->pblend->SourceConstantAlpha : 255;
    Point origin;
    const Surface* source = info->hdcSrc ? GetDCPixels(info->hdcSrc, &origin) : nullptr;
    if (info->hdcSrc && !source) return 0;
    if (!source) {
        // No new picture: only move or resize, keeping the image.
        Surface keep = w->surface;
        return UpdateLayeredWindowSurface(hwnd, info->pptDst, keep, {0, 0}, sz, 255);
    }
    Point from{origin.x + (info->pptSrc ? info->pptSrc->x : 0), origin.y + (info->pptSrc ? info->pptSrc->y : 0)};
    return updateLayeredSurface(hwnd, info->pptDst, *source, from, sz, alpha, info->prcDirty, nullptr,
                                GetDCPixelsVersion(info->hdcSrc));
}

BOOL UpdateLayeredWindow(Hwnd hwnd, Hdc dst, const Point* pos, const Size* size, Hdc src, const Point* srcPt,
                         ColorRef key, const BLENDFUNCTION* blend, DWORD flags) {
    UPDATELAYEREDWINDOWINFO info;
    info.hdcDst = dst;
    info.pptDst = pos;
    info.psize = size;
    info.hdcSrc = src;
    info.pptSrc = srcPt;
    info.crKey = key;
    info.pblend = blend;
    info.dwFlags = flags;
    return UpdateLayeredWindowIndirect(hwnd, &info);
}

const Surface* GetWindowSurface(Hwnd hwnd) {
    Window* w = win(hwnd);
    if (!w || !isTopLevel(*w)) return nullptr;
    ensureSurface(*w);
    return &w->surface;
}

void detail::pictureChanged(Window& top) {
    top.pictureVersion = newPixelsVersion();
    top.windowDcCallsSeen = WindowDCCalls();
}

std::uint64_t detail::pictureVersion(Window& top) {
    // A GDI call on any window DC may have drawn on this window's picture.
    if (top.pictureVersion == 0 || top.windowDcCallsSeen != WindowDCCalls()) pictureChanged(top);
    return top.pictureVersion;
}

std::uint64_t GetWindowPictureVersion(Hwnd hwnd) {
    Window* w = win(hwnd);
    return w && isTopLevel(*w) ? pictureVersion(*w) : 0;
}

LayeredCopy GetLastLayeredCopy(Hwnd hwnd) {
    const Window* w = win(hwnd);
    return w && isTopLevel(*w) ? w->lastCopy : LayeredCopy{};
}

int SetWindowRgn(Hwnd hwnd, Hrgn region, BOOL) {
    Window* w = win(hwnd);
    if (!w) return 0;
    if (w->region && w->region != region) DeleteObject(w->region);
    w->region = region;
    State& s = state();
    if (Window* top = topLevelOf(hwnd); top && s.backend) s.backend->inputShapeChanged(top->hwnd);
    return 1;
}

}  // namespace platform
