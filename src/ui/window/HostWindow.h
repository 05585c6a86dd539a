// A host window: one native window that carries windowless elements. The object exists
// before its window; create() makes a window of its own class (or attach() binds one that
// exists), and from then on every message of the window goes through handleMessage, the
// host window procedure. The host routes the mouse to the element under it (or to the one
// that holds it), keys to the focused element, raises the host's own events, and composes
// its background layer and its elements' buffers into the window (HostComposition.h).
// WM_NCDESTROY detaches the host: the record is freed for the next host and the object is
// ready to create or bind again.
//
// Around that core: the skin background painter and the title (host_skin.cpp,
// host_title.cpp), the caption buttons (host_caption.cpp, CaptionBar.h), window
// operations, commands and edge resizing on the window system's move and size loops
// (host_ops.cpp, host_commands.cpp), accessors (host_access.cpp), background fades and
// layered painting (host_fade.cpp) and the show and close effects (host_animation.cpp,
// HostAnimation.h).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"
#include "ui/core/ComponentBase.h"
#include "ui/core/Records.h"
#include "ui/draw/ImageList.h"
#include "ui/draw/PictureBytes.h"
#include "ui/draw/StateSkin.h"
#include "ui/window/CaptionBar.h"
#include "ui/window/HostComposition.h"
#include "ui/window/HostRecords.h"

namespace platform {
struct GpPath;
}

namespace sonivex {

class Canvas;
class GdiImage;

class HostWindow : public ComponentBase {
public:
    HostWindow() {
        initComponentBase();
        initHostWindow();
    }
    ~HostWindow() override;

    // ---- Copy (host_copy.cpp) -----------------------------------------------------------
    // A host of its own with this one's look and settings: texts, images, colours, fonts,
    // handlers, the background entries and skin, and its own caption toolbar. It takes
    // nothing tied to the window (handle, record, thunks, layers and other DCs, icons,
    // cursor, timers, the registered class, the windows a modal run disabled, the hover,
    // focus and anchor element numbers): it has no window until it creates or binds one,
    // and either object may go first.
    std::unique_ptr<HostWindow> copy() const;
    // The same copy into a host that exists and has never had a window (a member of
    // another object that is being copied).
    void copyFrom(const HostWindow& other);

    // ---- Creating and binding -----------------------------------------------------------
    // Makes the window; its handle, or 0 when the host is still bound to a live window or
    // the window cannot be made. A modal creation returns once the window is gone.
    platform::Hwnd create(const HostCreateArgs& args);
    // Shorthand: a plain (not layered) window at a screen rectangle, other values as
    // create() defaults them.
    platform::Hwnd create(platform::Rect rect, const std::string& title = {}, bool visible = true,
                          platform::Hwnd owner = {});
    // Binds an existing window as it is (not layered, its frame kept), other values as
    // attach() below defaults them; 1, or 0 when it cannot.
    int attach(platform::Hwnd window);

    // Binds an existing top-level or form window (host_bind.cpp) with the values of
    // creation (title, position, size, style, modal and class are not used): the window,
    // or 0 when it or this host is bound already.
    platform::Hwnd attach(platform::Hwnd window, const HostCreateArgs& args);
    // Binds a window as a child host; `owner` is the parent host window a popup is moved
    // into (refused without one). Opacity defaults to 0 and the frame alpha 0 becomes 255.
    platform::Hwnd attachAsChild(platform::Hwnd window, const HostCreateArgs& args);
    int isReparented() const { return reparented_; }
    int isChildMode() const { return childMode_; }
    // A top-level host whose first show's paint is still to come: that paint draws every
    // element shown, so an element's own drawing before it would never be seen. False
    // while that paint (or a redraw standing in for it) is drawing the elements.
    bool elementsWaitForFirstShow() const override {
        return !childMode_ && firstShowPending_ && paintingElements_ == 0;
    }
    // The composition an element's present and snapshot ask for (host_elements.cpp).
    platform::Hdc composeForPresent(std::optional<int> elementIndex, std::optional<platform::Rect> area,
                                    platform::Rect* composed) override;
    platform::Hdc composeElementPicture(int elementIndex) override;
    int layerWidth() const { return layerWidth_; }
    int layerHeight() const { return layerHeight_; }
    std::intptr_t savedWindowProc() const { return savedWindowProc_; }

    // ---- The host window procedure ------------------------------------------------------
    platform::LRESULT handleMessage(platform::Hwnd hwnd, platform::UINT msg, platform::WPARAM wParam,
                                    platform::LPARAM lParam) override;

    // ---- Hit test, painting -------------------------------------------------------------
    // The element under a client point that takes the mouse; 0 for the window itself.
    int elementAtPoint(int x, int y);
    // 1 when the mouse passes through the element at the cursor position.
    int elementPassesMouse(int elementIndex);
    // Rebuilds the background layer; with renderElements every shown element renders its
    // buffer; with present the composition reaches the screen.
    void paint(int present = 0, int renderElements = 0);
    // The program is quiet (host_release.cpp): lets go of what a repaint makes again (the
    // background and composed layers, the title's background, every element's picture)
    // and notes what to make again before anything reads them (restoreKeptLayers, in
    // HostTable.h). Nothing while the host fades, presents or waits for its first show.
    // The window keeps what it shows.
    void releaseKeptLayers();

    // ---- Host versions of the common operations -----------------------------------------
    int left(std::optional<int> value = {}, std::optional<int> redraw = {}) override;
    int top(std::optional<int> value = {}, std::optional<int> redraw = {}) override;
    int width(std::optional<int> value = {}, std::optional<int> redraw = {}) override;
    int height(std::optional<int> value = {}, std::optional<int> redraw = {}) override;
    int disabled(std::optional<int> value = {}) override;
    int visible(std::optional<int> value = {}, std::optional<int> notify = {}) override;
    // Set: stores the text and sends WM_SETTEXT unless the second value is given as 0.
    std::string caption(std::optional<std::string> text = {}, std::optional<int> sendToWindow = {}) override;
    void setDestroyHandler(Routine r) override { destroyRoutine_ = r; }
    // Moves the window; values not given keep the present ones. Held to the minimum width
    // and a minimum height of 30.
    int move(std::optional<int> x = {}, std::optional<int> y = {}, std::optional<int> width = {},
             std::optional<int> height = {});
    // Asks the program to close: the next SC_CLOSE goes through (a modal host posts the
    // close request its loop turns into SC_CLOSE).
    void close();

    // ---- Caption commands ---------------------------------------------------------------
    // A click on caption item `item` (known by its tip text): the button's handler, and
    // unless it takes the click, the window command. 0 when the host has no record, else 1.
    int runCaptionCommand(platform::Hwnd window, int toolbarElement, int item);
    void setCloseButtonHandler(Routine r) { closeButtonHandler_ = r; }
    void setMinimizeButtonHandler(Routine r) { minimizeButtonHandler_ = r; }
    void setMaximizeButtonHandler(Routine r) { maximizeButtonHandler_ = r; }
    void setSkinButtonHandler(Routine r) { skinButtonHandler_ = r; }
    void setMenuButtonHandler(Routine r) { menuButtonHandler_ = r; }
    void setCaptionCommandsDisabled(int value) { captionCommandsDisabled_ = value; }
    int maximizeItem() const { return maximizeItem_; }

    // ---- Caption buttons (host_caption.cpp) -----------------------------------------------
    // Tears the caption toolbar down and builds it again for the mask in the caption style,
    // with the minimum size the buttons need; the toolbar's index, 0 when none is built.
    int buildCaptionButtons(int mask);
    // Empties the caption image list, takes the style when given and builds again.
    int refreshCaption(int mask, std::optional<int> style = {});
    // Takes the style when given, builds again when a mask is given, then redraws whole.
    void setCaptionStyle(std::optional<int> mask = {}, std::optional<int> style = {});
    int getCaptionStyle() const { return captionStyle_; }
    // The caption toolbar's host rectangle; empty without one.
    platform::Rect getCaptionButtonsRect();
    // The thunk of the host's own method n (1: runCaptionCommand) taking argCount
    // arguments, made once per n and freed at detach; 0 for a method the host does not lend.
    Thunk makeElementThunk(int n, int argCount);
    // The maximise button shows the restore look (or back the maximise look).
    void showCaptionMaximized(bool maximized);
    // Empty but while a build runs.
    const ImageList& captionImageList() const { return captionImageList_; }
    int isMaximized() const { return maximized_; }
    int isMinimized() const { return minimized_; }

    // ---- Fades, layered painting, show and close animations ------------------------------
    // (host_fade.cpp, host_animation.cpp)
    // Any value given replaces the present one; with `fade` the old background fades into
    // the new one over ten ticks of the fade timer (every 60 ms unless told).
    void setBackground(std::optional<std::int32_t> colour = {}, std::optional<int> opacity = {},
                       std::optional<std::string> image = {}, std::optional<int> mode = {}, int fade = 0,
                       std::optional<int> fadeIntervalMs = {});
    // The background layer's DC ("Fcsx_bjcj"); none before the first paint.
    platform::Hdc getBackgroundLayer() const;
    // Starts the background fade's timer (FADE_TIMER_ID) at 25 with the fade layer under the
    // new background; each tick draws a frame 25 more opaque, and the frame at 250 ends it.
    void startFade(int intervalMs = 60);
    // One fade frame at the alpha (250: the last, without the old picture), presented.
    void fadeStep(int alpha);
    // WM_PAINT's two roads: the repaint posted after shows and size changes, and the first
    // paint after the window is shown (which plays the show effect once).
    void repaintLayered(platform::Hwnd window);
    void firstShowPaint(platform::Hwnd window, platform::Hdc paintDc);
    // 1 where the composed window is fully transparent; 0 elsewhere and outside it.
    int isTransparentAt(int x, int y);
    // The COLORREF at a client point of the composed window; CLR_INVALID (0xFFFFFFFF)
    // outside it, and -1 (which no colour reads as) when the window has no host.
    std::int64_t getPixel(int x, int y);
    // WS_EX_LAYERED on (non-zero) or off for the window (0: the host's own); returns the
    // state. With `refresh` the window is drawn again.
    int setLayeredStyle(platform::Hwnd window = {}, std::optional<int> on = {}, int refresh = 0);
    // Puts the background layer on the screen at the host's place while the layered style
    // is on; the rectangle is not used.
    void updateLayered(const platform::Rect& rect);
    // The show effect (SHOW_FADE when none is given); numbers outside the table present the
    // window at once.
    void playShowAnimation(std::optional<int> effect = {});
    // WM_CLOSE: 0 when the closing handler keeps the window; otherwise plays the close
    // effect and returns 1.
    int closeWithAnimation(platform::Hwnd window, platform::UINT msg, platform::WPARAM wParam,
                           platform::LPARAM lParam);
    // WM_MOVE of a plain host: a window still showing the system's grey is drawn again.
    void redrawIfUnpainted();

    // ---- Elements -----------------------------------------------------------------------
    // The element's handler of that kind (inherited from its parents); 0 for no element.
    Routine callElementHandler(int elementIndex, int kind);
    Routine getElementHandler(int elementIndex, int kind) { return callElementHandler(elementIndex, kind); }
    // A copy of the element's host rectangle; empty for no element.
    platform::Rect getElementRect(int elementIndex);
    // Focuses an element (WM_KILLFOCUS to the old one, WM_SETFOCUS to the new one); 1 on success.
    int focusElement(int elementIndex);
    int focusedElement() const { return focusElement_; }
    int hoveredElement() const { return hoverElement_; }
    void setHoverElement(int elementIndex) { hoverElement_ = elementIndex; }

    // ---- Handlers and settings ----------------------------------------------------------
    void setClosingHandler(Routine r) { closingHandler_ = r; }
    void setSizeChangingHandler(Routine r) { sizeChangingHandler_ = r; }
    void setPositionChangingHandler(Routine r) { positionChangingHandler_ = r; }
    void setDropFilesHandler(Routine r) { dropFilesHandler_ = r; }
    void setMouseStayHandler(Routine r) { mouseStayHandler_ = r; }
    void setMinimumWidth(int width) { minWidth_ = width; }
    void setChildMode(int childMode) { childMode_ = childMode; }
    void setLayerSize(int width, int height) { layerWidth_ = width, layerHeight_ = height; }

    // ---- Window operations, commands and edge resizing (host_ops.cpp, host_commands.cpp) --
    // The five caption routines in this order; one not given removes that handler.
    void setCaptionHandlers(Routine menu = 0, Routine skin = 0, Routine minimize = 0, Routine maximize = 0,
                            Routine close = 0);
    void setResizedHandler(Routine r) { setResizeHandler(r); }
    void setMovedHandler(Routine r) { setMoveHandler(r); }
    // Per-pixel alpha on or off (not given: off), then the title, region and caption
    // buttons laid out again and the window redrawn.
    void setLayered(std::optional<int> on = {});
    // Closes at once: SC_CLOSE is let through and the close posted.
    void closeNow();
    // Repaints and presents the window; `full` not given counts as 1.
    virtual void redraw(std::optional<int> full = {});
    // Edge code of a client point packed as a mouse LPARAM: 0 none, 1 left, 2 top, 3 right,
    // 4 bottom, 5 top-left, 6 top-right, 7 bottom-right, 8 bottom-left, 255 over an element.
    int edgeAtPoint(platform::Hwnd window, platform::LPARAM point);
    // The system's resize loop from an edge named "左边", "右边", "顶边", "左上", "右上",
    // "底边", "左下" or "右下"; another name sends nothing and answers 1.
    platform::LRESULT beginEdgeResize(const std::string& name);
    // The first move with the left button held: a body drag or an edge resize.
    void hitTestEdge(platform::Hwnd window, platform::LPARAM point);
    // A left press that may start a body drag or an edge resize holds the mouse until the
    // first move or the release, which may land outside the window.
    void holdPressForDrag(platform::Hwnd window);
    void releasePressHold(platform::Hwnd window);
    // A move without the button: the resize cursor of the edge band under the mouse.
    void updateEdgeCursor(platform::Hwnd window, platform::LPARAM point);
    // The window commands, through the system's own (the caption double click and the
    // caption buttons call them too).
    virtual void maximize();
    virtual void minimize();
    virtual void restore();
    // The rounded region of a window without per-pixel alpha.
    virtual void applyRoundRegion();
    // The client rectangle less the border on every side.
    platform::Rect getInnerRect();
    // Sets always-on-top when `on` is given, else reports it; 0 in child mode.
    int setTopmost(std::optional<int> on = {});
    // Maximums not given are the work area's size, taken afresh at each call.
    void setSizeLimits(std::optional<int> minWidth = {}, std::optional<int> minHeight = {},
                       std::optional<int> maxWidth = {}, std::optional<int> maxHeight = {},
                       std::optional<int> on = {});
    // (old & ~remove) | add into the window long; 1 when it changed. Extra position flags
    // make a SetWindowPos that applies the change.
    static int changeWindowLong(platform::Hwnd window, int index, std::intptr_t remove, std::intptr_t add,
                                platform::UINT extraFlags);
    int dragMove(std::optional<int> value = {});
    void setEdgeResizing(int value) { edgeResizing_ = value; }
    int getEdgeResizing() const { return edgeResizing_; }
    // The edge code under the mouse when the left button last went down.
    int pressEdge() const { return pressEdge_; }
    int bringToTop(int topmost);

    // ---- Accessors and utilities (host_access.cpp) --------------------------------------
    int isFocusedElement(int elementIndex) const { return elementIndex == focusElement_ ? 1 : 0; }
    // Tab order: the next focusable, enabled, visible element after the focused one,
    // wrapping to the first; the focus stays on an element of class 29.
    virtual void focusNextElement();
    // Clip the DC to the top-level elements; both answer the number of element records.
    int excludeElementsClip(platform::Hdc dc);
    int intersectElementsClip(platform::Hdc dc);
    // Images over the skin background; each answers the new number of entries.
    int addSkinEntry(const std::string& imageBytes, int x, int y, std::optional<int> width = {},
                     std::optional<int> height = {}, std::optional<int> alpha = {}, int redrawFlag = 0);
    int addDcEntry(platform::Hdc imageDc, int imageWidth, int imageHeight, int x, int y,
                   std::optional<int> width = {}, std::optional<int> height = {}, std::optional<int> alpha = {},
                   int redrawFlag = 0);
    int setImageEntryValues(std::optional<int> entry = {}, std::optional<int> x = {}, std::optional<int> y = {},
                            std::optional<int> width = {}, std::optional<int> height = {},
                            std::optional<int> redrawFlag = {});
    const BackgroundEntry* imageEntry(int entry) const;
    // A standard cursor by number, or one loaded from a file; 1 when it took.
    int setCursor(int number, std::optional<std::string> path = {});
    // One byte: a standard cursor number; more: a .cur file; empty: no cursor (0).
    int setCursorFromBytes(const std::string& bytes);
    platform::Hcursor cursorHandle() const { return cursorHandle_; }
    // The host record's cursor value of `window` (0: this host): set when not 0; -1 when
    // the window is no host.
    int elementCursor(platform::Hwnd window, int value, std::optional<int> redrawFlag = {});
    // Mouse capture; a capture holds body dragging off until it ends.
    int beginCapture();
    void endCapture();
    int isCapturing() const { return capturing_; }
    // Position of the first flagged attached window of a frame host; 0 when none.
    static int attachedWindowIndex(platform::Hwnd window);
    // Host records that are live and have a window; -1 when there is none.
    static int countOpenWindows();
    int mouseX();
    int mouseY();
    // For every element of every host: its index, its parent and its host rectangle,
    // appended; answers the number of host records.
    static int listAllElements(std::vector<int>& indexes, std::vector<int>& parents,
                               std::vector<platform::Rect>& rects);
    // Stores the caption band's height unless the value is 0; answers the stored one.
    int doubleClickOption(int value);
    int getBackgroundMode() const { return backgroundMode_; }
    int getCaptionButtonMask() const { return captionButtonMask_; }
    // Passes a message code of the library's host key list to the element holding the
    // mouse, else the focused one, else the hovered one.
    void onHotkey(platform::Hwnd window, platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam);
    // A rounded rectangle whose corner ellipses are `percent` of the width and height
    // (held to 1..100); 1 when the figure closed. (Named apart from the drawing layer's
    // addRoundRectPath, which takes a corner size with the same argument types.)
    static int addPercentRoundRectPath(platform::GpPath* path, float x, float y, float width, float height, int percent);
    // The window's picture encoded in `format` (in: the format GUID text, BMP when empty;
    // out: the one used), scaled to width x height (the layer size when not given).
    std::string snapshot(std::string* format = nullptr, std::optional<int> width = {},
                         std::optional<int> height = {});

    // ---- State a caller may read --------------------------------------------------------
    int isLayered() const { return layered_; }
    int isModal() const { return modal_; }
    int isClosing() const { return closing_; }
    int borderWidth() const { return borderWidth_; }
    std::int32_t backgroundColor() const { return backgroundColor_; }
    int opacity() const { return opacity_; }
    // The title's font: face, size, style, colour, glow, glow colour and radius.
    const FontSpec& titleFont() const { return titleFont_; }
    const std::string& backgroundImage() const { return backgroundImage_.bytes(); }
    int edgeBandWidth() const { return edgeBandWidth_; }
    int dblClickMaximizeHeight() const { return dblClickMaximizeHeight_; }
    int frameAlpha() const { return frameAlpha_; }
    int followsOwner() const { return followsOwner_; }
    int ownerEntryIndex() const { return ownerEntryIndex_; }
    int repaintPending() const { return repaintPending_; }
    platform::Hwnd ownerWindow() const { return ownerWindow_; }
    const std::string& windowClassName() const { return windowClassName_; }
    const std::vector<platform::Hwnd>& disabledWindows() const { return disabledWindows_; }
    const std::string& eventText() const { return eventText_; }
    Routine mouseStayHandler() const { return mouseStayHandler_; }
    const std::vector<int>& anchoredElements() const { return anchoredElements_; }
    const CaptionBar& captionButtons() const { return *captionButtons_; }
    const StateSkin& backgroundSkin() const { return backgroundSkin_; }
    std::size_t methodThunkCount() const { return methodThunks_.size(); }
    std::size_t imageEntryCount() const { return imageEntries_.size(); }
    platform::Rect layoutBaseRect() const { return layoutBaseRect_; }
    platform::Hdc backgroundLayer() const { return backgroundLayerDc_; }
    int fullRedraws() const { return fullRedraws_; }
    int skinRefreshes() const { return skinRefreshes_; }

    // ---- Skin background and title (host_background.cpp, host_skin.cpp, host_title.cpp) --
    // The title font; a value not given keeps the member. An empty face, or one that is
    // not installed, falls back to "微软雅黑" (else "宋体"); a size <= 0 becomes 14. With
    // redraw the title is drawn again over its saved background.
    void setFont(std::optional<std::string> face = {}, std::optional<std::int32_t> colour = {},
                 std::optional<int> size = {}, std::optional<int> style = {}, std::optional<int> glow = {},
                 std::optional<std::int32_t> glowColour = {}, std::optional<int> glowRadius = {},
                 std::optional<int> redraw = {});
    // Placement of the background image (0 when not given); redraw repaints the window.
    void setBackgroundMode(std::optional<int> mode = {}, std::optional<int> redraw = {});
    int backgroundMode() const { return backgroundMode_; }
    // The decoded background picture, drawn at the offset last given; empty bytes remove it
    // (host_background_image.cpp).
    void setBackgroundImage(const std::string& bytes);
    void setBackgroundImageOffset(int x, int y);
    platform::Hdc backgroundImageDc() const { return backgroundImageDc_; }
    int backgroundImageWidth() const { return backgroundImageWidth_; }
    int backgroundImageHeight() const { return backgroundImageHeight_; }
    // Where the title text goes, and 4 once an icon has been drawn (the text then starts
    // right of it).
    const platform::Rect& titleTextRect() const { return titleTextRect_; }
    int titleIconAlign() const { return titleIconAlign_; }
    int showTitle() const { return showTitle_; }
    // Draws the title; outside a paint (withinPaint 0) over the background saved under it
    // by the last paint, then shows the window again.
    void drawTitleText(Canvas& canvas, int withinPaint);
    void drawTitleIcon(Canvas& canvas);
    // Copies the source's client-sized area into the composed layer ("Fcsx_gycj").
    void copyToHitLayer(platform::Hdc source);
    platform::Hdc hitLayerDc() const { return hitLayerDc_; }
    // The window text changed (WM_SETTEXT): the caption follows it and the title is laid
    // out and drawn again.
    void onTitleTextChanged(const char* text);

protected:
    // ---- Steps that later parts of the host fill in -------------------------------------
    // Paints the skin background into the background layer, with the canvas begun on it.
    virtual void paintSkinBackground(Canvas& canvas);
    virtual void layoutTitleText();
    // Builds the caption toolbar from the creation mask.
    virtual void layoutCaptionButtons();
    // Puts the caption toolbar in the top-right corner of a client area of that width.
    virtual void placeCaptionButtons(int clientWidth);
    // One frame of the fade at the alpha: fadeStep.
    virtual void drawFadeFrame(int alpha);
    // The name of a caption item: its tip text.
    virtual std::string captionItemName(int item) { return captionButtons_->itemName(item); }

private:
    friend struct HostProcedure;

    void initHostWindow();
    void releaseOwnThunks();
    void storeCreateArgs(const HostCreateArgs& args, int width, int height);
    platform::Point creationPosition(const HostCreateArgs& args, int width, int height) const;
    void onCreate(platform::Hwnd hwnd);
    // Gives the new window its icons: the named one as its small icon, or the program's
    // default pair. The host keeps them and frees them when it detaches.
    void setWindowIcons(const HostCreateArgs& args);
    void freeWindowIcons();
    void linkToOwner();
    void runMessageLoop();
    void onShowWindow(platform::Hwnd hwnd, platform::WPARAM show);
    // Enables again, once and in order, the windows a modal creation disabled.
    void enableDisabledWindows();
    void detach();
    int place(bool horizontal, std::optional<int> value);
    // Binding's shared steps (host_bind.cpp).
    bool bindRefused(platform::Hwnd window) const;
    void storeBindArgs(const HostCreateArgs& args, int frameAlphaDefault);
    platform::Rect placeBound(platform::Hwnd window, bool relativeToParent);
    void takeRecordFor(platform::Hwnd window);
    void subclassBound(platform::Hwnd window, int acceptFiles);
    int resize(bool horizontal, std::optional<int> value);
    // Skin background and title (host_background.cpp, host_skin.cpp, host_title.cpp).
    // The background layer's paint: skin background, title icon, the saved background
    // under the title, title text.
    void paintBackgroundLayer(Canvas& canvas);
    // The layer's W x H picture in the scratch DC kept for it (layerCopyDc_).
    platform::Hdc copyOfLayer(platform::Hdc layer, int W, int H);
    void paintLayeredSkin(Canvas& canvas, platform::GpPath* outline, const GdiImage& image, int W, int H, int inset);
    void paintOpaqueSkin(Canvas& canvas, platform::GpPath* outline, const GdiImage& image, int W, int H, int inset);
    void setDefaultTitleFont();
    void resetTitleFont();
    void saveTitleBackground();
    void restoreTitleBackground(Canvas& canvas);
    void presentTitle(const platform::Rect& restored);
    // The bound window's background: a nine-grid skin from a marked image, the colour an
    // unmarked image averages to on a window without per-pixel alpha, and the picture
    // (host_background_image.cpp).
    void deriveBackground(bool leftSide);
    // Decodes backgroundImage_ once and derives from that one picture what the host keeps
    // of it: the nine-grid skin, with deriveColour the colour and faded edges, and the
    // picture DC. Bytes that are no image derive nothing.
    void loadBackgroundImage(bool deriveColour, bool leftSide);
    // The picture DC: the image drawn at its own size at the offset last given. With
    // pixelsFree (an image nobody else holds) an unhooked picture at the corner takes the
    // image's pixels over, leaving the image empty.
    void drawBackgroundPicture(platform::GpImage* image, bool pixelsFree = false);

    // ---- The procedure's handlers (host_proc.cpp, host_mouse.cpp, host_private.cpp) ------
    platform::LRESULT defaultPath(platform::Hwnd hwnd, platform::UINT msg, platform::WPARAM wParam,
                                  platform::LPARAM lParam);
    std::optional<platform::LRESULT> dispatchWindowMessage(platform::Hwnd hwnd, platform::UINT msg,
                                                           platform::WPARAM wParam, platform::LPARAM lParam);
    std::optional<platform::LRESULT> dispatchInputMessage(platform::Hwnd hwnd, platform::UINT msg,
                                                          platform::WPARAM wParam, platform::LPARAM lParam);
    std::optional<platform::LRESULT> dispatchButtonMessage(platform::Hwnd hwnd, platform::UINT msg,
                                                           platform::WPARAM wParam, platform::LPARAM lParam);
    std::optional<platform::LRESULT> dispatchPrivateMessage(platform::Hwnd hwnd, platform::UINT msg,
                                                            platform::WPARAM wParam, platform::LPARAM lParam);
    std::optional<platform::LRESULT> onClose(platform::Hwnd hwnd, platform::UINT msg, platform::WPARAM wParam,
                                             platform::LPARAM lParam);
    void onDestroy(platform::Hwnd hwnd);
    platform::LRESULT onPaintMessage(platform::Hwnd hwnd, platform::LPARAM lParam);
    void onWindowPosChanging(platform::Hwnd hwnd, platform::LPARAM lParam);
    void onWindowPosChanged(platform::LPARAM lParam);
    void onSizeMessage(platform::Hwnd hwnd, platform::WPARAM wParam, platform::LPARAM lParam);
    void onMoveMessage(platform::Hwnd hwnd, platform::WPARAM wParam, platform::LPARAM lParam);
    std::optional<platform::LRESULT> onKey(platform::Hwnd hwnd, platform::UINT msg, platform::WPARAM wParam,
                                           platform::LPARAM lParam);
    std::optional<platform::LRESULT> onSysCommand(platform::Hwnd hwnd, platform::UINT msg, platform::WPARAM wParam,
                                                  platform::LPARAM lParam);
    void onTimer(platform::Hwnd hwnd, platform::WPARAM id);
    void onDropFiles(platform::Hwnd hwnd, platform::WPARAM drop, platform::LPARAM lParam);
    void onActivate(platform::Hwnd hwnd, platform::WPARAM wParam, platform::LPARAM lParam);
    void onFocusChange(platform::Hwnd hwnd, platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam);
    void onQueryOpen(platform::Hwnd hwnd);
    void onCaptureChanged(platform::Hwnd hwnd, platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam);
    void stopMouseStayTimer(platform::Hwnd hwnd, platform::UINT msg);

    // ---- Mouse, hover, focus, size (host_mouse.cpp) -------------------------------------
    void onMouseMove(platform::Hwnd hwnd, platform::WPARAM wParam, platform::LPARAM lParam);
    void onMouseLeave(platform::Hwnd hwnd, platform::WPARAM wParam, platform::LPARAM lParam);
    void trackHover(platform::Hwnd hwnd, platform::LPARAM position, platform::WPARAM keys);
    void forwardToHovered(platform::Hwnd hwnd, platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam);
    platform::LRESULT onLButtonDown(platform::Hwnd hwnd, platform::UINT msg, platform::WPARAM wParam,
                                    platform::LPARAM lParam);
    platform::LRESULT onLButtonUp(platform::Hwnd hwnd, platform::UINT msg, platform::WPARAM wParam,
                                  platform::LPARAM lParam);
    // Double click and the right button: one algorithm with the kind of the message.
    platform::LRESULT onOtherButton(platform::Hwnd hwnd, platform::UINT msg, platform::WPARAM wParam,
                                    platform::LPARAM lParam);
    void applyPendingFocus();
    void onSize(platform::Hwnd hwnd, platform::WPARAM wParam, platform::LPARAM lParam);
    void onMove(platform::Hwnd hwnd, platform::WPARAM wParam, platform::LPARAM lParam);
    void setVisualState(int elementIndex, int state);
    // The host's own routine of a kind, with [window, ...] as its arguments; nullopt when
    // there is none.
    std::optional<std::intptr_t> raiseHostEvent(int kind, std::vector<std::intptr_t> args);
    bool elementQualifies(int elementIndex) const;
    int isMouseOverElement(int elementIndex) const;

    // ---- Fades and animations (host_fade.cpp, host_animation.cpp) ------------------------
    void showFlip(platform::Hwnd window);
    void playCloseEffect(platform::Hwnd window, int effect);
    void endBorrowedLayering(platform::Hwnd window, platform::Hdc picture);
    // Composes the window for the request and puts it on the screen (host_fade.cpp).
    void presentComposition(platform::Hwnd window, const RenderRequest& request, int width, int height);
    // A plain window's first picture went into its surface without its child hosts, which
    // wait for it (waitsForParentsFirstShow): each shown one presents itself now, before
    // the picture leaves for the screen.
    void presentWaitingChildHosts(platform::Hwnd window);
    // Whether the next first-show paint plays the show effect.
    bool showEffectDue(platform::Hwnd window) const;
    bool presentsItselfAsChild() const;

    // ---- Edge resizing and background entries (host_commands.cpp, host_access.cpp) -----
    // The edge band (1..8, 0 in the interior) of a client point, by the window's size.
    int edgeBandAt(platform::Hwnd window, platform::LPARAM point) const;
    void startBodyDrag(platform::Hwnd window);
    int appendImageEntry(BackgroundEntry entry, int x, int y, std::optional<int> width, std::optional<int> height,
                         std::optional<int> alpha, int redrawFlag);

    // What releaseKeptLayers let go of: which layers, and the elements that had a picture.
    struct KeptLayers {
        bool background = false;
        bool composed = false;
        std::vector<int> painted;
    };
    // Makes again what releaseKeptLayers let go of: the ancestors' layers first (a child
    // host's picture lies over their backgrounds), the background layer, the pictures of
    // the elements that had one, and the composed layer.
    void restoreLayers(const KeptLayers& kept);
    // A top-level plain host's first fade shows its background layer itself, with the
    // window composed over it (host_animation.cpp): whether this show may, and the hand-over
    // that follows, after which the host keeps no background layer and the next read
    // paints it again (restoreKeptLayers).
    bool showsOverBackgroundLayer(int effect) const;
    void handOverBackgroundLayer();

    // ---- Private messages and the anchor layout (host_private.cpp) ----------------------
    void refreshSkin();
    void beginLayout();
    void addToLayout(int elementIndex);
    void runLayout(platform::Hwnd hwnd, int clientWidth, int clientHeight);

    // Members, in the order the host keeps them. The objects among them are built in
    // this order too: the thunk cache and background entries, the caption toolbar, the
    // background skin, then the rectangles, lists and the caption image list.
    std::vector<std::pair<int, Thunk>> methodThunks_;
    std::vector<BackgroundEntry> imageEntries_;
    std::unique_ptr<CaptionBar> captionButtons_ = makeCaptionBar();
    StateSkin backgroundSkin_;
    platform::Rect titleTextRect_;
    ImageList captionImageList_;
    platform::Hwnd ownerWindow_;
    int maximizeToggle_ = 0, maximized_ = 0, minimized_ = 0;
    std::intptr_t savedWindowProc_ = 0;
    PictureBytes backgroundImage_;
    int backgroundMode_ = 0;
    int backgroundNineGrid_ = 0;
    std::int32_t backgroundColor_ = 0;
    int opacity_ = 0;
    platform::Hdc backgroundLayerDc_;
    // The background layer went to the first show's picture: the restore the host's record
    // holds is the one that paints it again, and nothing else waits to be made again.
    bool backgroundHandedOver_ = false;
    // A layered skin's copy of the background layer, kept between paints.
    platform::Hdc layerCopyDc_;
    int previousHoverElement_ = 0;
    int hoverElement_ = 0;
    int focusElement_ = 0;
    int trackingMouseLeave_ = 0;
    int edgeResizing_ = 0;
    std::int32_t frameColor_ = 0;
    int dragMove_ = 0;
    int borderWidth_ = 0;
    int followsOwner_ = 0;
    int ownerEntryIndex_ = 0;
    int repaintPending_ = 0;
    int childMode_ = 0;
    int reparented_ = 0;
    int modal_ = 0;
    Routine createdHandler_ = 0;
    Routine closingHandler_ = 0;
    Routine sizeChangingHandler_ = 0;
    Routine positionChangingHandler_ = 0;
    int showEffect_ = 0, closeEffect_ = 0;
    int layered_ = 0;
    int frameBorder_ = 0;
    int roundCorners_ = 0;
    int frameStyle_ = 0;
    int sizeLimitsOn_ = 0;
    int minWidth_ = 0, minHeight_ = 0, maxWidth_ = 0, maxHeight_ = 0;
    int layerWidth_ = 0, layerHeight_ = 0;
    int sizingFlag_ = 0;
    int dragStarted_ = 0;
    int firstShowPending_ = 0;
    std::string windowClassName_;
    platform::Hicon windowIcons_[2];      // small, big
    FontSpec titleFont_;
    int showTitle_ = 0;
    std::string titleIconBytes_;
    platform::Hcursor cursorHandle_;
    int restoredFromMinimize_ = 0;
    int modalWindowsEnabled_ = 0;
    int edgeDragState_ = 0;
    int pressHold_ = 0;  // the mouse is held from a press until its first move
    // A step of the hold (taking or ending it) run when the handling of a mouse message is
    // done, whichever way it returns.
    struct PressHoldStep {
        HostWindow& host;
        platform::Hwnd window;
        void (HostWindow::*step)(platform::Hwnd);
        ~PressHoldStep() { (host.*step)(window); }
    };
    int captionStyle_ = 0;
    std::vector<platform::Hwnd> disabledWindows_;
    int opaqueWindow_ = 0;
    Routine destroyRoutine_ = 0;
    int dblClickMaximizeHeight_ = 0;
    Routine dropFilesHandler_ = 0;
    int frameAlpha_ = 0;
    std::int32_t frameColor2_ = 0;
    int frameAlpha2_ = 0;
    int cornerRadius2_ = 0;
    std::array<float, 4> titleIconRect_{};
    int captionButtonMask_ = 0;
    int capturing_ = 0;
    Routine closeButtonHandler_ = 0, minimizeButtonHandler_ = 0, maximizeButtonHandler_ = 0;
    Routine skinButtonHandler_ = 0, menuButtonHandler_ = 0;
    int captionCommandsDisabled_ = 0;
    int maximizeItem_ = 0;
    std::string eventText_;
    int keyDownPending_ = 0;
    int edgeBandWidth_ = 0;
    int pendingFocusElement_ = 0;
    int closing_ = 0;
    platform::UINT lastMessage_ = 0;
    int lastClickWasDouble_ = 0;
    platform::WPARAM lastMouseKeys_ = 0;
    int modalClosePosted_ = 0;
    platform::Rect layoutBaseRect_;
    std::vector<int> anchoredElements_;
    Routine mouseStayHandler_ = 0;
    std::intptr_t mouseStayTimerId_ = 0;
    int mouseStayElapsed_ = 0;
    std::intptr_t fadeTimerId_ = 0;
    int fadeStep_ = 0;
    platform::Hdc fadeLayerDc_;
    // Window commands and accessors.
    int captureMode_ = 0;
    int savedRegionBorder_ = 0, savedBorderWidth_ = 0;
    int pressEdge_ = 0;
    int layeredStyleOn_ = 0;  // the layered style switch (host_fade.cpp)
    int fullRedraws_ = 0;
    int skinRefreshes_ = 0;
    // paint() is drawing the elements: a redraw an element asks for meanwhile (a tab
    // control that shows its page from its paint) is that same paint, presented at its end.
    int paintingElements_ = 0;
    int redrawFolded_ = 0;
    // The decoded background picture.
    platform::Hdc backgroundImageDc_;
    int backgroundImageWidth_ = 0, backgroundImageHeight_ = 0;
    int backgroundImageX_ = 0, backgroundImageY_ = 0;
    // Skin background and title.
    platform::Hdc titleBackgroundDc_;
    platform::Rect titleBackgroundRect_;  // where titleBackgroundDc_ was taken from
    platform::Hdc hitLayerDc_;
    int titleIconAlign_ = 0;
};

// brushMode of the host of `window` (0: the host's own): value 0 only reads it; any other
// value is stored (a set mode never goes back to 0). -1 when the window is no host.
int hostBrushMode(platform::Hwnd window, int value);

// The COLORREF of the image shrunk to one pixel (0 when it cannot be read).
std::int32_t imageSampleColor(const std::string& imageBytes);
std::int32_t imageSampleColor(platform::GpImage* image);
// The image with its bottom band and its right band (the left with leftSide) faded into
// the colour; a band is 30% of the image's width. A single 32-bit ARGB picture is faded
// on its own pixels and taken from `image`; any other is faded on a 32-bit ARGB copy.
// The caller owns what comes back; nullptr when no bitmap can be made.
platform::GpBitmap* fadeImageEdges(GdiImage& image, std::int32_t colour, bool leftSide);

// Draws background entries in list order into a width x height target: a skin entry in
// its normal state over its rectangle, an image entry's DC blended into its rectangle
// from the image's top-left part (a smaller image stretched, a larger one cut), each at
// its alpha. The window's draw hook sees the skins' primitives.
void drawBackgroundEntries(platform::Hdc target, std::vector<BackgroundEntry>& entries, platform::Hwnd window,
                           int width, int height);

// Handles every message that is waiting now (a WM_QUIT is posted again and ends it).
void processPendingMessages();
// Every host lets go of what a repaint makes again (HostWindow::releaseKeptLayers): the
// window system calls it once painting has been quiet for a while.
void releaseQuietHosts();

// The lowest freed record of the host table, or 0.
int findFreeHostRecord();
// Appends every top-level window of the calling thread; returns their count.
int listThreadWindows(std::vector<platform::Hwnd>& out);

// Object variables that stand for host windows. The variable is pointed at the host of
// `window`, else at host record n, else at the live host object n names (a number that
// names none is refused, never followed); the object it held before, or nullptr when
// refused (n 0 or -1 included).
HostWindow* referToHost(HostWindow*& variable, platform::Hwnd window, std::intptr_t n);
// The host of `window` only; nullptr when the window is no host.
HostWindow* referToWindowHost(HostWindow*& variable, platform::Hwnd window);
// 0 for no object; otherwise the variable takes it and the result is 1.
int setObjectChecked(HostWindow*& variable, HostWindow* object);
// The focusable flag of element `element` of the host of `window`, after storing `value`
// into it when `set` is not 0; 0 for no host or an element number out of range.
int elementFocusable(platform::Hwnd window, int element, int value, int set);

}  // namespace sonivex
