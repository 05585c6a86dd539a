// HostWindow: the smaller operations the procedure, the element classes and the
// application use: keyboard focus and the Tab order, clipping to the elements, images over
// the skin background, cursors, mouse capture, queries over every host, a snapshot of the
// window and a rounded path.
#include <algorithm>

#include "platform/gdi/gdi.h"
#include "platform/gdiplus/objects.h"
#include "platform/win/win.h"
#include "ui/core/ElementCursor.h"
#include "ui/core/Events.h"
#include "ui/core/HostTable.h"
#include "ui/core/UiLibrary.h"
#include "ui/core/WindowProperties.h"
#include "ui/core/WindowUtils.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/draw/ImageEncoding.h"
#include "ui/window/HostComposition.h"
#include "ui/window/HostWindow.h"

namespace sonivex {

using namespace platform;

namespace {

// An element of this class keeps Tab for itself: the focus does not move on from it.
constexpr int kClassKeepsTab = 29;
// GDI+'s BMP image format, the snapshot's default.
constexpr const char* kBmpFormat = "{B96B3CAB-0728-11D3-9D7B-0000F81EF32E}";

// Whether Tab may stop on the element, judged by its own record alone; a disabled parent is looked
// for separately in focusNextElement and focusElement.
bool takesTab(const ElementRecord& e) { return e.takesFocus == 1 && e.disabled == 0 && e.shown == 1 && e.released == 0; }

}  // namespace

// ---- Focus ----------------------------------------------------------------------------------

int HostWindow::focusElement(int elementIndex) {
    HostRecord* host = hostTable().recordOfWindow(hwnd_);
    const ElementRecord* record = host ? host->element(elementIndex) : nullptr;
    // Answers 0 and leaves the focus where it was when the window has no record, the index names
    // no element, or the element is released or takes no focus. The disabled and shown flags
    // belong to the Tab order and are not looked at here.
    if (!record || record->released == 1 || record->takesFocus != 1) return 0;
    // Only the direct parent counts; an element without a parent passes.
    if (const ElementRecord* parent = host->element(record->parentIndex); parent && parent->disabled != 0) return 0;
    // A window the host owns has the keyboard: the host takes it back for its element.
    const Hwnd focus = GetFocus();
    // GA_ROOTOWNER follows parents and owners upwards, so child windows and owned popups of the
    // host both match. Focus in an unrelated window is left there, and only the element
    // bookkeeping below changes.
    if (focus != hwnd_ && focus && GetAncestor(focus, GA_ROOTOWNER) == hwnd_) SetFocus(hwnd_);
    const int previous = focusElement_;
    // Set before either event goes out, so a handler that asks for the focused element already
    // gets the new one. Focusing the same element again sends no WM_KILLFOCUS but does repeat
    // WM_SETFOCUS.
    focusElement_ = elementIndex;
    if (previous >= 1 && previous != elementIndex) sendElementEvent(previous, hwnd_, WM_KILLFOCUS, 0, 0);
    sendElementEvent(elementIndex, hwnd_, WM_SETFOCUS, 0, 0);
    return 1;
}

void HostWindow::focusNextElement() {
    const HostRecord* host = hostTable().recordOfWindow(hwnd_);
    if (!host) return;
    if (const ElementRecord* focused = host->element(focusElement_); focused && focused->classCode == kClassKeepsTab) {
        return;
    }
    // One pass finds both candidates: the first element that takes Tab, and the first one after
    // the focused element. With 1, 2 and 5 taking Tab and the focus on 2, first is 1 and next is
    // 5; with the focus on 5, next stays 0 and the order wraps to 1.
    int first = 0;
    int next = 0;
    for (int i = 1; i <= host->elementCount() && next == 0; ++i) {
        const ElementRecord& e = *host->element(i);
        if (!takesTab(e)) continue;
        if (first == 0) first = e.index;
        if (e.index <= focusElement_) continue;
        if (const ElementRecord* parent = host->element(e.parentIndex); parent && parent->disabled != 0) continue;
        next = e.index;
    }
    if (next == 0) next = first;  // past the last one the order starts again
    if (next != 0) focusElement(next);
}

// ---- Clipping -------------------------------------------------------------------------------

int HostWindow::excludeElementsClip(Hdc dc) {
    const HostRecord* host = hostTable().recordOfWindow(hwnd_);
    if (!host) return 0;
    for (int i = 1; i <= host->elementCount(); ++i) {
        const ElementRecord& e = *host->element(i);
        // Only shown top-level elements are cut out, so painting through this clip leaves their
        // rectangles untouched.
        if (e.parentIndex == 0 && e.shown == 1 && e.released == 0) {
            ExcludeClipRect(dc, e.rect.left, e.rect.top, e.rect.right, e.rect.bottom);
        }
    }
    // The count of all elements in the record, not of the rectangles cut out; 0 also stands for a
    // window without a record.
    return host->elementCount();
}

int HostWindow::intersectElementsClip(Hdc dc) {
    const HostRecord* host = hostTable().recordOfWindow(hwnd_);
    if (!host) return 0;
    for (int i = 1; i <= host->elementCount(); ++i) {
        const ElementRecord& e = *host->element(i);
        if (e.parentIndex == 0) IntersectClipRect(dc, e.rect.left, e.rect.top, e.rect.right, e.rect.bottom);
    }
    return host->elementCount();
}

// ---- Images over the skin background --------------------------------------------------------

int HostWindow::addSkinEntry(const std::string& imageBytes, int x, int y, std::optional<int> width,
                             std::optional<int> height, std::optional<int> alpha, int redrawFlag) {
    BackgroundEntry entry;
    entry.skin.setNineGridMode(imageBytes);
    return appendImageEntry(std::move(entry), x, y, width, height, alpha, redrawFlag);
}

int HostWindow::addDcEntry(Hdc imageDc, int imageWidth, int imageHeight, int x, int y, std::optional<int> width,
                           std::optional<int> height, std::optional<int> alpha, int redrawFlag) {
    BackgroundEntry entry;
    entry.kind = 1;
    entry.imageDc = imageDc;
    // The picture's own size, kept apart from the width and height it is placed at, which fall
    // back to the host's size.
    entry.imageWidth = imageWidth;
    entry.imageHeight = imageHeight;
    return appendImageEntry(std::move(entry), x, y, width, height, alpha, redrawFlag);
}

// Places the entry (the host's size and full opacity unless given) at the end of the list.
int HostWindow::appendImageEntry(BackgroundEntry entry, int x, int y, std::optional<int> width,
                                 std::optional<int> height, std::optional<int> alpha, int redrawFlag) {
    entry.x = x;
    entry.y = y;
    // The host's size is read now and stored as a plain number, so leaving the size out means the
    // size at the time of this call.
    entry.width = width.value_or(width_);
    entry.height = height.value_or(height_);
    entry.alpha = alpha.value_or(255);
    imageEntries_.push_back(std::move(entry));
    // Painting comes after the entry is in the list, so the new image is part of this paint.
    if (redrawFlag != 0) paint(1, 0);
    // The new entry's number, counted from 1, as setImageEntryValues and imageEntry expect it.
    return static_cast<int>(imageEntries_.size());
}

int HostWindow::setImageEntryValues(std::optional<int> entry, std::optional<int> x, std::optional<int> y,
                                    std::optional<int> width, std::optional<int> height,
                                    std::optional<int> redrawFlag) {
    // Without a number the first entry is meant. Values not given keep what the entry has, and the
    // repaint happens unless the flag is given as 0.
    const int n = entry.value_or(1);
    if (n < 1 || n > static_cast<int>(imageEntries_.size())) return 0;
    BackgroundEntry& e = imageEntries_[static_cast<std::size_t>(n - 1)];
    if (x) e.x = *x;
    if (y) e.y = *y;
    if (width) e.width = *width;
    if (height) e.height = *height;
    if (redrawFlag.value_or(1) != 0) paint(1, 0);
    return 1;
}

const BackgroundEntry* HostWindow::imageEntry(int entry) const {
    if (entry < 1 || entry > static_cast<int>(imageEntries_.size())) return nullptr;
    // Points into the list itself, so it should not be kept across calls that add entries.
    return &imageEntries_[static_cast<std::size_t>(entry - 1)];
}

// ---- Cursors --------------------------------------------------------------------------------

int HostWindow::setCursor(int number, std::optional<std::string> path) {
    // A path wins over the number, which is then ignored.
    const Hcursor next = path ? LoadCursorFromFile(*path) : loadStandardCursor(number);
    // Checked before anything is changed, so a failed load leaves the present cursor in use.
    if (!next) return 0;
    if (hoverElement_ == 0) {
        // Over the bare window the cursor is the class's: the one it replaces goes.
        const Hcursor replaced(SetClassLong(hwnd_, GCL_HCURSOR, next.raw()));
        if (replaced && replaced != next) DestroyCursor(replaced);
    } else if (cursorHandle_ && cursorHandle_ != next) {
        DestroyCursor(cursorHandle_);
    }
    cursorHandle_ = next;
    SetProp(hwnd_, prop::Ck_YGbzz, next.raw());
    return 1;
}

int HostWindow::setCursorFromBytes(const std::string& bytes) {
    if (bytes.empty()) {
        cursorHandle_ = Hcursor();
        return 0;
    }
    // A single byte is a standard cursor's number, anything longer a cursor's data. The unsigned
    // cast keeps high bytes positive: 0xC8 gives 200, not -56.
    const Hcursor next = bytes.size() == 1 ? loadStandardCursor(static_cast<unsigned char>(bytes[0]))
                                           : cursorFromBytes(bytes);
    if (!next) return 0;
    if (hoverElement_ == 0) {
        SetClassLong(hwnd_, GCL_HCURSOR, next.raw());
        // A new class cursor shows only at the next mouse move, so the cursor is also set
        // directly.
        SetCursor(next);
    }
    // The loader may hand back the handle already in use, which must then survive.
    if (cursorHandle_ && cursorHandle_ != next) DestroyCursor(cursorHandle_);
    cursorHandle_ = next;
    SetProp(hwnd_, prop::Ck_YGbzz, next.raw());
    return 1;
}

int HostWindow::elementCursor(Hwnd window, int value, std::optional<int> redrawFlag) {
    HostRecord* host = hostTable().recordOfWindow(window ? window : hwnd_);
    if (!host) return -1;
    // 0 asks for the stored value, so it cannot be stored through this call; -1 means the window
    // has no record.
    if (value == 0) return host->cursorValue;
    host->cursorValue = value;
    if (redrawFlag.value_or(1) == 1) redraw();
    return value;
}

// ---- Mouse capture --------------------------------------------------------------------------

int HostWindow::beginCapture() {
    // A capture holds body dragging off; its end puts back what was there.
    if (dragMove_ != 0) {
        // Mode 2 remembers that body dragging was on, mode 1 that it was off. Each begin needs its
        // end before the next one, because a second begin would find dragMove_ already 0 and
        // record mode 1.
        captureMode_ = 2;
        dragMove_ = 0;
    } else {
        captureMode_ = 1;
    }
    const int result = captureMouse(hwnd_);
    capturing_ = 1;
    return result;
}

void HostWindow::endCapture() {
    // Without an earlier beginCapture there is nothing to put back, and dragMove_ must stay as it
    // is.
    if (captureMode_ == 0) return;
    dragMove_ = captureMode_ == 2 ? 1 : 0;
    ReleaseCapture();
    capturing_ = 0;
}

// ---- Queries --------------------------------------------------------------------------------

int HostWindow::attachedWindowIndex(Hwnd window) {
    // Positions are counted from 1, so 0 is free to mean no match, whether the property, the
    // record or a fitting entry is lacking.
    if (GetProp(window, prop::CK_Fcck) != 1) return 0;
    const HostRecord* host = hostTable().recordOfWindow(window);
    if (!host) return 0;
    for (std::size_t i = 0; i < host->attachedWindows.size(); ++i) {
        if (host->attachedWindows[i].free != 0) return static_cast<int>(i) + 1;
    }
    return 0;
}

int HostWindow::countOpenWindows() {
    int open = 0;
    for (int i = 1; i <= hostTable().count(); ++i) {
        // The table can hold freed records, so its count alone does not tell how many windows are
        // open.
        const HostRecord* host = hostTable().record(i);
        if (host->freed == 0 && host->window) ++open;
    }
    // No open window is answered as -1, never as 0.
    return open == 0 ? -1 : open;
}

namespace {

// The cursor's screen position less the window rectangle's corner.
Point cursorFromWindowCorner(Hwnd window) {
    Point at;
    GetCursorPos(&at);
    Rect r;
    GetWindowRect(window, &r);
    // Measured from the outer window corner, not the client area: a cursor at x 500 over a window
    // whose left edge is 420 gives 80, and one left of the window gives a negative number.
    return {at.x - r.left, at.y - r.top};
}

}  // namespace

int HostWindow::mouseX() { return cursorFromWindowCorner(hwnd_).x; }

// Reads the cursor afresh, so a pair of mouseX and mouseY calls can straddle a mouse move.
int HostWindow::mouseY() { return cursorFromWindowCorner(hwnd_).y; }

int HostWindow::listAllElements(std::vector<int>& indexes, std::vector<int>& parents, std::vector<Rect>& rects) {
    for (int h = 1; h <= hostTable().count(); ++h) {
        const HostRecord* host = hostTable().record(h);
        for (int i = 1; i <= host->elementCount(); ++i) {
            const ElementRecord& e = *host->element(i);
            // The three lists grow in step, one position per element, and are not cleared first.
            // Hidden and released elements are included, and the result is the number of hosts,
            // not of elements.
            indexes.push_back(e.index);
            parents.push_back(e.parentIndex);
            rects.push_back(e.rect);
        }
    }
    return hostTable().count();
}

int HostWindow::doubleClickOption(int value) {
    // 0 only asks for the present value.
    if (value != 0) dblClickMaximizeHeight_ = value;
    return dblClickMaximizeHeight_;
}

void HostWindow::onHotkey(Hwnd window, UINT msg, WPARAM wParam, LPARAM lParam) {
    const HostRecord* host = hostTable().recordOfWindow(window);
    if (!host) return;
    const std::vector<int>& codes = uiLibrary().hostKeyCodes;
    if (std::find(codes.begin(), codes.end(), static_cast<int>(msg)) == codes.end()) return;
    // The first receiver set gets the message alone: the record's cursor element, then the focused
    // one, then the hovered one. With 0, 4 and 7 it goes to 4.
    for (const int receiver : {host->cursorElement, focusElement_, hoverElement_}) {
        if (receiver >= 1) {
            sendElementEvent(receiver, window, msg, wParam, lParam);
            return;
        }
    }
}

// ---- Drawing --------------------------------------------------------------------------------

int HostWindow::addPercentRoundRectPath(GpPath* path, float x, float y, float width, float height, int percent) {
    // The percentage sizes the box of each corner arc, so the radius is half of it, and the box is
    // cut to whole units. A 200 by 50 rectangle at 30 percent gets boxes of 60 by 15; at 100 the
    // four arcs meet as an ellipse.
    const int p = std::clamp(percent, 1, 100);
    const auto cw = static_cast<float>(static_cast<int>(width * static_cast<float>(p) / 100.0f));
    const auto ch = static_cast<float>(static_cast<int>(height * static_cast<float>(p) / 100.0f));
    // The arcs run clockwise from the top right. GDI+ joins each to the one before with a straight
    // edge, and closing the figure adds the top edge, so their order matters.
    GdipAddPathArc(path, x + width - cw, y, cw, ch, 270, 90);
    GdipAddPathArc(path, x + width - cw, y + height - ch, cw, ch, 0, 90);
    GdipAddPathArc(path, x, y + height - ch, cw, ch, 90, 90);
    GdipAddPathArc(path, x, y, cw, ch, 180, 90);
    return GdipClosePathFigure(path) == GpStatus::Ok ? 1 : 0;
}

std::string HostWindow::snapshot(std::string* format, std::optional<int> width, std::optional<int> height) {
    const std::string used = format && !format->empty() ? *format : std::string(kBmpFormat);
    // The caller learns which format was used, even when the snapshot then comes back empty.
    if (format) *format = used;
    const int w = width.value_or(layerWidth_), h = height.value_or(layerHeight_);
    if (!hostTable().recordOfWindow(hwnd_) || w <= 0 || h <= 0) return {};
    const Hdc composed = renderChildren(hwnd_, RenderRequest{});
    const Hdc scaled = createMemoryDibDc({0, 0, w, h});
    // The whole layer is stretched to the asked size without keeping its proportions: an 800 by
    // 600 layer with only a width of 400 given becomes 400 by 600.
    StretchBlt(scaled, 0, 0, w, h, composed, 0, 0, layerWidth_, layerHeight_, SRCCOPY);
    deleteDc(composed);
    // Encoded before the DC is deleted, since the picture lives only there.
    std::string bytes = encodeDcImage(scaled, w, h, used);
    deleteDc(scaled);
    return bytes;
}

}  // namespace sonivex
