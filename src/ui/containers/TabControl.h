// The tab control: a windowless element that draws a strip of tabs along one side and a
// framed content area beside it. Pages are 1-based; a page has no content of its own: the
// windows and elements bound to it are shown while it is the current page and hidden
// otherwise, and those marked for it are fitted to the page area. A tab control bound to
// another's page hides and shows its own current page's items with it (EVT_HIDE_BOUND,
// EVT_SHOW_BOUND). The main window uses one with its strip hidden as a page container;
// such a control draws at most its frame's lines and holds no buffer for them
// (paintStripless).
//
// Sources: tab_control.cpp (creation, the page table operations, teardown and copy),
// tab_pages.cpp (adding, removing, hiding, selecting), tab_layout.cpp (tab rectangles,
// the body and the element paint), tab_header_paint.cpp (one tab), tab_mouse.cpp (the
// strip's mouse, its options and the message procedure) and tab_bindings.cpp (bound
// windows and elements).
//
// Page numbers follow their pages: when a page is inserted or removed, the current,
// previous and shown page and every binding's page number move with the pages after it,
// so the same page stays current and its items stay bound to it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"
#include "ui/controls/Tooltip.h"
#include "ui/controls/scroll_paint_frame.h"
#include "ui/draw/ImageList.h"
#include "ui/window/HostWindow.h"

namespace sonivex {

class Canvas;

// Sent to a tab control bound to a page of another when that page is hidden or shown.
inline constexpr platform::UINT EVT_HIDE_BOUND = 97557;
inline constexpr platform::UINT EVT_SHOW_BOUND = 97558;

inline constexpr int TAB_TOP = 0;
inline constexpr int TAB_LEFT = 1;
inline constexpr int TAB_BOTTOM = 2;
inline constexpr int TAB_RIGHT = 3;

// The DrawContext name of a tab page's drawing.
inline constexpr const char* kTabPageContext = "子夹索引";

// A page's own host object. A copied page gets the host's copy, which has its look and
// settings but no window (a host wraps one window at most); a moved page keeps its object
// (a bound host holds its own address).
class PageHost {
public:
    PageHost() : host_(std::make_unique<HostWindow>()) {}
    PageHost(const PageHost& other) : host_(other.host_ ? other.host_->copy() : std::make_unique<HostWindow>()) {}
    PageHost& operator=(const PageHost& other);
    PageHost(PageHost&&) noexcept = default;
    PageHost& operator=(PageHost&& other) noexcept;
    // A host that still wraps a live window is kept until that window goes: the control
    // owns none of its bound windows, and the window's procedure leads into the host.
    ~PageHost();

    HostWindow& get() const { return *host_; }

private:
    std::unique_ptr<HostWindow> host_;
};

struct TabPage {
    platform::Rect tabRect;    // element coordinates, set by layoutTabs
    platform::Rect closeRect;  // 14 x 14
    int hot = 0;
    int selected = 0;
    int hidden = 0;
    int disabled = 0;
    std::string icon;
    std::string title;
    platform::ColorRef normalColour, hotColour, selectedColour;
    int normalAlpha = 0, hotAlpha = 0, selectedAlpha = 0;
    std::string fontName;
    platform::ColorRef textColour;
    int fontSize = 0;
    int fontStyle = 0;
    int glow = 0;
    platform::ColorRef glowColour;
    platform::ColorRef disabledTextColour;
    std::intptr_t boundHandle = 0;  // window handle or element index of the last binding
    int boundIsWindow = 0;
    int boundFitToPage = 0;
    std::string tag;
    // Wraps a bound native window that is no host of the library; built empty with the page.
    PageHost host;
};

// The items bound to one page: parallel lists, one entry per binding. A fresh record holds
// one 0 entry in each list, which the page's first binding discards.
struct PageBinding {
    std::vector<int> pageNumbers{0};
    std::vector<std::intptr_t> targets{0};  // window handle or element index; 0 = none
    std::vector<int> targetIsWindow{0};
    std::vector<int> wasVisible{0};
    std::vector<int> fitToPage{0};

    int size() const { return static_cast<int>(targets.size()); }
    friend bool operator==(const PageBinding&, const PageBinding&) = default;
};

// What create() takes; each optional value not given takes the default shown. The plain
// values are used as they stand.
struct TabControlCreateArgs {
    platform::Hwnd host;
    std::optional<int> parentIndex;
    std::optional<int> left, top;
    std::optional<int> width, height;           // 300 x 260
    std::optional<int> tabWidth;                // 60; below 1 shares the strip equally
    std::optional<int> tabHeight;               // 30; 0 hides the strip
    std::optional<int> orientation;             // TAB_TOP
    std::optional<int> tabSpacing;              // 2
    int firstTabOffset = 0;
    std::optional<int> fillNormalTabs;          // 1
    std::optional<int> framed;                  // 1
    std::optional<platform::ColorRef> borderColour;    // 0
    std::optional<platform::ColorRef> normalColour;    // 0xFFFFFF
    std::optional<int> normalAlpha;                    // 30
    std::optional<platform::ColorRef> hotColour;       // 0xFFFFFF
    std::optional<int> hotAlpha;                       // 30
    std::optional<platform::ColorRef> selectedColour;  // 0xFFFFFF
    std::optional<int> selectedAlpha;                  // 30
    int closeButtons = 0;
    std::optional<int> glossFlags;              // 7: bit 1 normal, 2 hot, 4 selected
    int stripHidden = 0;
    int animate = 0;
    std::optional<int> textTrimming;            // 3, the ellipsis character
    int fillContent = 0;
};

// What addPage takes; a value not given takes the element's default.
struct TabPageArgs {
    std::string title;
    std::string icon;
    std::optional<int> position;  // -1 or not given: append
    std::optional<platform::ColorRef> normalColour, hotColour, selectedColour;
    std::optional<std::string> fontName;
    std::optional<int> fontSize;
    std::optional<platform::ColorRef> textColour;
    std::optional<int> fontStyle;
    std::optional<int> glow;
    std::optional<platform::ColorRef> glowColour;
    int hidden = 0;
    int disabled = 0;
    std::string tag;
    std::optional<int> repaint;  // only 1 repaints
};

// setPageOptions' values; each one given is set.
struct TabPageFont {
    std::optional<std::string> fontName;
    std::optional<int> fontSize;
    std::optional<platform::ColorRef> textColour;
    std::optional<int> fontStyle;
    std::optional<int> glow;
    std::optional<platform::ColorRef> glowColour;
    std::optional<platform::ColorRef> disabledTextColour;
};

// setPageValues' values; each one given is set.
struct TabPageColours {
    std::optional<platform::ColorRef> normalColour, hotColour, selectedColour;
    std::optional<int> hotAlpha, selectedAlpha, normalAlpha;
};

// The control's fields, readable as a whole (painters and tests read them).
struct TabControlFields {
    platform::Hwnd hostWindow;  // non-zero once created
    int firstTabOffset = 0;
    int orientation = 0;
    int fillNormalTabs = 0;
    int tabWidth = 0;
    int tabHeight = 0;
    int tabSpacing = 0;
    std::intptr_t pageChangingHandler = 0;
    std::intptr_t pageChangedHandler = 0;
    std::intptr_t tabHoverHandler = 0;
    std::intptr_t pageRemovingHandler = 0;
    platform::ColorRef borderColour;
    int framed = 0;
    int buttonDown = 0;
    int hoverSeen = 0;
    int hotPage = 0;
    int lastHotClosePage = 0;
    int hotClosePage = 0;
    int pressedClosePage = 0;
    int currentPage = 0;
    platform::ColorRef normalColour, hotColour, selectedColour;
    int normalAlpha = 0, hotAlpha = 0, selectedAlpha = 0;
    std::vector<TabPage> pages;  // entry n - 1 is page n
    ImageList closeImages;       // frame 1 normal, 2 hot, 3 pressed
    int closeButtons = 0;
    TooltipControl tooltip;
    int glossFlags = 0;
    int animate = 0;
    int stripHidden = 0;
    int textTrimming = 0;
    std::vector<PageBinding> bindings;  // record n - 1 belongs to page n
    int previousPage = 0;
    int layingOut = 0;
    platform::RectF elementRect;
    int shownPage = 0;
    std::string closeImageNormal;
    std::string closeImageHot;
    std::intptr_t closeClickedHandler = 0;
    int fillContent = 0;
};

// The outline builders of the tab painter (r is the corner size): open at the bottom, at
// the top, at the left, and the left bracket open at the right.
void addTopTabOutline(platform::GpPath* path, float x, float y, float w, float h, float r);
void addBottomTabOutline(platform::GpPath* path, float x, float y, float w, float h, float r);
void addRightTabOutline(platform::GpPath* path, float x, float y, float w, float h, float r);
void addLeftBracketPath(platform::GpPath* path, float x, float y, float w, float h, float r);

class TabControlElement final : public FramedElement {
public:
    TabControlElement();
    ~TabControlElement() override;
    TabControlElement(const TabControlElement&) = delete;
    TabControlElement& operator=(const TabControlElement&) = delete;
    // A control of its own with copies of the pages, bindings and images. Bound windows
    // and elements are named by value, so both controls name the same ones; the copy's
    // pages wrap no window and it is no element until it is created.
    std::unique_ptr<TabControlElement> copy() const;

    // ---- Creation and the page table (tab_control.cpp) ------------------------------------
    // The element index; a control already created answers its index and changes nothing.
    int create(const TabControlCreateArgs& args);
    int isPageHidden(int page) const;    // -1 out of range
    int isPageDisabled(int page) const;  // -1 out of range
    int setPage(int page, std::optional<std::string> title = {}, std::optional<std::string> icon = {},
                std::optional<int> repaint = {});
    std::string getPageTitle(int page) const;
    int pageCount() const { return static_cast<int>(f_.pages.size()); }
    // Not given: the current page; given: selectPage's result.
    int currentPage(std::optional<int> page = {});
    // On that page, or every page when none is given; 0 for a page out of range.
    int setPageOptions(std::optional<int> page, const TabPageFont& font, std::optional<int> repaint = {});
    int setPageValues(std::optional<int> page, const TabPageColours& colours, std::optional<int> repaint = {});
    int hotPage() const { return f_.hotPage; }
    int setPageChangingHandler(std::intptr_t routine);
    int setPageChangedHandler(std::intptr_t routine);
    int setTabHoverHandler(std::intptr_t routine);
    int setPageRemovingHandler(std::intptr_t routine);

    // ---- Pages (tab_pages.cpp) ---------------------------------------------------------
    // The new page's number, or 0 for a position outside -1 and 1..count.
    int addPage(const TabPageArgs& args);
    int removePage(int page, std::optional<int> repaint = {});
    int setPageHidden(int page, std::optional<int> hidden = {}, std::optional<int> repaint = {});
    int setPageDisabled(int page, std::optional<int> disabled = {}, std::optional<int> repaint = {});
    // 1 when the page is current afterwards; 0 when it cannot be or a handler refused.
    int selectPage(int page);

    // ---- Layout and painting (tab_layout.cpp, tab_header_paint.cpp) ---------------------
    void layoutTabs();
    void paintBody(Canvas& canvas, int backgroundOnly = 0);
    // The frame of a control whose strip is hidden, for its size.
    void drawStriplessFrame(Canvas& canvas, float width, float height);
    // The paint of a control whose strip is hidden: no buffer, only its frame's lines
    // (ElementBase::paintOneColour); false where a paint draws nothing.
    bool paintStripless();
    // How far the frame's lines reach in from the control's sides.
    static constexpr int kStriplessBand = 4;
    // A current page beyond the count (pages removed meanwhile) becomes the last one; the
    // paint settles it, also a paint held until the host's first paint.
    void lowerCurrentPageToCount();
    // Within the body paint (1) on its canvas, or alone (0): the tab is drawn into a scratch
    // buffer and only it and the content frame are copied into the element's buffer.
    void paintTab(int page, Canvas& canvas, int partOfBody);
    std::intptr_t paint(int mode) override;

    // ---- The strip's mouse and options (tab_mouse.cpp) --------------------------------------
    // Host client coordinates; the page whose tab holds the point, its close button's page
    // in `closePage` (0 when the point is not on it).
    int hitTestTab(int x, int y, int& closePage);
    void onMouseMove(int x, int y);
    void onLeftButtonDown(int x, int y);
    void onLeftButtonUp(int x, int y);
    std::string pageTag(int page, std::optional<std::string> text = {});
    int setTabSize(std::optional<int> width = {}, std::optional<int> height = {});
    int hideStrip(std::optional<int> flag = {});
    void setCloseButtons(std::optional<int> on = {}, std::optional<std::string> normalImage = {},
                         std::optional<std::string> hotImage = {}, std::optional<std::intptr_t> routine = {});
    platform::Rect getTabRect(int page) const;

    // ---- Bound windows and elements (tab_bindings.cpp) ----------------------------------
    // Pages up to `page` are added as needed. 1; 0 for a page below 1, a window that is gone
    // or an element index outside the host, and then nothing changes.
    int bindWindow(int page, std::intptr_t target, int isWindow = 0, int fitToPage = 0);
    void hideAllBound(int includeElements);
    void showCurrentWindows();
    // 1 when it ran, 0 when it had nothing to do.
    int applyCurrentPage();
    void placeBound(int fit, int isWindow, std::intptr_t target);
    // The shown page's fitted items placed again (after a change of size).
    void refitCurrentPage();
    void showCurrentBound();
    void hideCurrentBound();
    // Element coordinates.
    platform::RectF pageArea();
    // Host client coordinates.
    platform::Rect pageAreaInHost();
    void getBindings(std::vector<int>& pages, std::vector<std::intptr_t>& targets) const;

    // ---- Teardown (tab_control.cpp) ------------------------------------------------------
    // WM_DESTROY: forgets pages and bindings without touching a bound item; 1.
    int resetOnDestroy();

    const TabControlFields& fields() const { return f_; }
    const TabPage* page(int n) const;
    // The element's buffer, where tab repaints go; none while hidden or not created.
    platform::Hdc paintDc();

protected:
    std::optional<platform::LRESULT> onMessage(platform::Hwnd hwnd, platform::UINT msg, platform::WPARAM wParam,
                                               platform::LPARAM lParam) override;

private:
    TabPage* pageAt(int n);
    bool validPage(int n) const { return n >= 1 && n <= pageCount(); }
    bool selectable(int n) const;
    // The first selectable page after p, else before it; 0 when none.
    int findReplacement(int p) const;
    void clearHoverOf(int p);
    TabPage newPage() const;
    void repaintTab(int page);
    void callHandler(std::intptr_t routine, int page);
    std::intptr_t callHandlerResult(std::intptr_t routine, int page);
    // Renumbers what names pages from `from` on by `delta` after an insert or removal.
    void shiftPageNumbers(int from, int delta);
    void renumberBindings();
    int setPageFlag(int page, int TabPage::*flag, std::optional<int> value, std::optional<int> repaint);
    // Applies a change to that page, or to every page when none is given.
    void changePages(std::optional<int> page, const std::function<void(TabPage&)>& change);
    // Makes page h current after a click: the old tab and the new one repainted.
    void switchByClick(int h);

    // Tab painting steps (tab_header_paint.cpp).
    void fillTabBody(Canvas& canvas, const TabPage& page, platform::RectF tab);
    void outlineTab(Canvas& canvas, const TabPage& page, platform::RectF tab);
    platform::RectF drawTabIcon(Canvas& canvas, const TabPage& page, platform::RectF tab);
    void drawTabTitle(Canvas& canvas, const TabPage& page, platform::RectF tab, platform::RectF icon);
    void drawCloseButton(Canvas& canvas, int page);
    void finishStandalone(int page, platform::Hdc scratch, int L, int T, int W, int H);
    platform::Rect contentRect() const;

    // Binding steps (tab_bindings.cpp).
    void hideItem(int isWindow, std::intptr_t target);
    void showItem(int isWindow, std::intptr_t target);
    // A window by ShowWindow; an element that wants to be seen by its visibility, with a
    // nested tab control's own items after it.
    void showOrHideItem(int isWindow, std::intptr_t target, bool show);
    // Each item of the current page, with the waiting messages handled after each.
    void showOrHideCurrentBound(bool show);
    void hideRecord(const PageBinding& record);
    bool validTarget(std::intptr_t target, int isWindow);
    // The page area in host client coordinates, as placing an element needs it.
    platform::Rect pageHostRect();

    TabControlFields f_;
};

// The element's requested-visibility flag; 0 for a window that is no host or an index
// outside its elements.
int elementWantsVisible(platform::Hwnd host, int elementIndex);
// The element's rectangle relative to its parent element, clamped to it; relative to the
// host for an element on the host; a zero rectangle when the window is no host.
platform::Rect elementRectInParent(platform::Hwnd host, int elementIndex);

}  // namespace sonivex
