// The base of every windowless element. An element lives inside a host window: the host
// keeps its ElementRecord (the host-side truth: rectangle in host coordinates, shown,
// disabled, class, parent and children, draw hook, state style) and seven thunks on the
// element object, and every code reaches the element through its message thunk
// (sendElementEvent). Geometry and visibility changes travel as messages the element
// sends itself, so that a class can react in its own message procedure before the base
// applies them.
//
// What a class adds: its create operation (calling create() with its class code), its
// paint(mode), and optionally onMessage() for its own codes; its paint takes its buffer
// from beginPaint() and ends with present(). The buffer, presenting and the animation
// timer live in element_buffer.cpp, the element's fonts and routing in element_fonts.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/types.h"
#include "platform/win/Callables.h"
#include "ui/core/ComponentBase.h"
#include "ui/core/Records.h"

namespace sonivex {

struct HostRecord;

// A running timed move, resize or fade (stepped by the animation timer).
struct AnimationEntry {
    std::intptr_t key = 0;
    std::int32_t done = 0;
    std::int32_t progress = 0;  // 0 .. 255, 255 = at its end
    platform::Hdc snapshotDc;
    // A fade's picture: where it goes in the buffer, its rounded clip, and the size of the
    // host's parent window when it started (a resize there ends every fade).
    std::int32_t cornerRadius = 0;
    std::int32_t left = 0, top = 0, width = 0, height = 0;
    std::int32_t parentWindowWidth = 0, parentWindowHeight = 0;
};

// What startAnimation takes besides the picture; each value not given takes its default.
struct FadeArgs {
    std::optional<int> cornerRadius = {};       // < 1: no clip
    std::optional<int> startAlpha = {};         // 25
    std::optional<std::intptr_t> key = {};      // 1
    std::optional<int> left = {}, top = {};     // 0
    std::optional<int> width = {}, height = {}; // the element's size now
    std::optional<int> interval = {};           // 45 ms
};

// The fields setFont takes; each one not given keeps the element's value.
struct FontArgs {
    std::optional<std::string> face = {};
    std::optional<std::int32_t> colour = {}, size = {}, style = {}, glow = {}, glowColour = {}, glowRadius = {};
};

// The values create() takes; position and size are relative to the parent element.
struct ElementCreateArgs {
    platform::Hwnd host;
    int parentIndex = 0;
    int left = 0;
    int top = 0;
    std::optional<int> width;   // 100 when not given
    std::optional<int> height;  // 60 when not given
    std::string caption;
    const StateSkin* skin = nullptr;  // copied when given, and the skin enabled
    int visible = 1;
    int disabled = 0;
    std::optional<std::int32_t> backColour;  // -1 (none) when not given
    int backAlpha = 0;
    int clipInset = 0;
    int clipCorner = 0;

    // An element at a parent-relative rectangle, everything else as by default.
    static ElementCreateArgs at(platform::Hwnd host, int parentIndex, platform::Rect r, int visible = 1) {
        ElementCreateArgs args;
        args.host = host;
        args.parentIndex = parentIndex;
        args.left = r.left;
        args.top = r.top;
        args.width = r.width();
        args.height = r.height();
        args.visible = visible;
        return args;
    }
};

// The class code of element `index` of the host window; -1 for a window that is no host,
// an index outside the records, or a released record.
int getElementClassCode(platform::Hwnd hostWindow, int index);
// The 1-based position of the first entry equal to the value, or 0.
int findListPosition(const std::vector<int>& list, int value);

class Canvas;
class ItemLock;

class ElementBase : public ComponentBase {
public:
    ~ElementBase() override;

    // ---- The element's message procedure ------------------------------------------------
    // Message hook (phase 0), filter, the class's own handling, message hook (phase 1),
    // then the common handling (handleEvent).
    platform::LRESULT handleMessage(platform::Hwnd hwnd, platform::UINT msg, platform::WPARAM wParam,
                                    platform::LPARAM lParam) override;
    // The common handling of every code an element knows (event handlers, geometry,
    // visibility, record fields); unknown codes answer 1.
    platform::LRESULT handleEvent(platform::Hwnd hostWindow, platform::UINT code, platform::WPARAM wParam,
                                  platform::LPARAM lParam);

    // ---- Geometry, visibility, state ----------------------------------------------------
    int left(std::optional<int> value = {}, std::optional<int> redraw = {}) override;
    int top(std::optional<int> value = {}, std::optional<int> redraw = {}) override;
    int width(std::optional<int> value = {}, std::optional<int> redraw = {}) override;
    int height(std::optional<int> value = {}, std::optional<int> redraw = {}) override;
    int disabled(std::optional<int> value = {}) override;
    int visible(std::optional<int> value = {}, std::optional<int> notify = {}) override;
    std::string caption(std::optional<std::string> text = {}, std::optional<int> redraw = {}) override;
    void setDestroyHandler(Routine r) override { handlers_[EVENT_DESTROYED] = r; }
    // Redraw and repaint default to 0 here; redraw 1 forces repaint 1.
    void move(std::optional<int> left, std::optional<int> top, std::optional<int> width = {},
              std::optional<int> height = {}, std::optional<int> redraw = {}, std::optional<int> repaint = {});
    void applyRect(std::optional<int> left, std::optional<int> top, std::optional<int> width,
                   std::optional<int> height, std::optional<int> redraw = {}, std::optional<int> repaint = {});
    // Paints with mode 9: draws into the buffer and presents (classes may do more).
    virtual void redraw();
    int hasFocus();
    int setFocus(std::optional<int> activate = {});
    int isHovered();
    // Moves and sizes the element given host client coordinates, repainting its buffer;
    // the host shows it only when `redrawHost` is 1 (a layout presents once, at its end).
    void setHostBounds(std::optional<int> left, std::optional<int> top, std::optional<int> width,
                       std::optional<int> height, std::optional<int> redrawHost = {});

    // ---- Registration and teardown ------------------------------------------------------
    // How the common creation step ends: with the element's first paint, or without it
    // for a class that lays itself out afterwards and then calls paintFirstFrame, so
    // that the first picture already shows the laid-out element.
    enum class FirstPaint { AtCreate, AfterLayout };
    // Registers in the host, stores the common properties and links the new index into
    // the parent and the z-order; returns the index or 0 (not a host, or a parent index
    // that names a released slot).
    int create(const ElementCreateArgs& args, int classCode, int takesFocus,
               FirstPaint firstPaint = FirstPaint::AtCreate);
    // The first paint of a created element.
    void paintFirstFrame();
    int registerInHost(platform::Hwnd hostWindow, int classCode, platform::Rect rect, int parentIndex,
                       int takesFocus, int clipInset = 0, int clipCorner = 0);
    // Sends WM_DESTROY to itself: handler kind 16, then teardown.
    void destroyElement();
    // The cached host index, read again from the window when it names no record.
    int getHostIndex();
    // The object a bound variable held before it was bound to this element (binding,
    // ElementBinding.h).
    ElementBase* boundObject() const { return boundObject_; }
    void setBoundObject(ElementBase* object) { boundObject_ = object; }

    // ---- Further element operations -----------------------------------------------------
    // Thunk to the class's own method n (ownMethod), made once per n.
    Thunk makeOwnMethodThunk(int n, int argCount);
    std::intptr_t startTimer(int intervalMs);
    // KillTimer's result; the id is a thread timer's.
    int stopTimer(std::intptr_t id);
    // 0 test, 1 add at the front, 2 remove; answers 1 when the index is (or was) listed.
    int hostListMembership(int mode);
    // The element's 1-based place in the host's z-order list, 0 when absent.
    int getZOrderPosition();
    // From the first of handle, path or standard number that is given; nothing given
    // clears the cursor (0). 0 when the new cursor cannot be made (the old one stays).
    int setCursorFromFile(std::optional<int> standardNumber, std::optional<std::string> path = {},
                          platform::Hcursor handle = {});
    platform::Hcursor cursor() const { return cursor_; }
    // The two option flags the host's composition reads. Setting is refused (0) when a back
    // colour is set and the second flag would be 0; otherwise 1. Reading: flag `which`.
    int optionPair(std::optional<int> first, std::optional<int> second);
    int optionFlag(int which) const { return optionPair_[which == 1 ? 1 : 0]; }
    void bindToElement(int value);
    int resolveHostIndex();
    int parentIndex() const { return parentIndex_; }
    const std::vector<std::pair<int, Thunk>>& ownThunks() const { return ownThunks_; }

    // ---- Background (the painters read these) -------------------------------------------
    virtual void setBackground(std::int32_t colour, std::int32_t alpha);
    std::int32_t backColor(std::optional<std::int32_t> colour = {}, std::optional<int> redraw = {});
    std::int32_t backAlpha(std::optional<std::int32_t> alpha = {}, std::optional<int> redraw = {});

    // ---- Fonts and routing (element_fonts.cpp) -------------------------------------------
    // Each field not given keeps the element's member. An empty face becomes "微软雅黑"
    // and a face that is not installed "微软雅黑" or else "宋体"; a size below 1 the
    // default font's. The record gets the result; anything given sends
    // MSG_ELEM_FONT_CHANGED to the element.
    void setFont(const FontArgs& args);
    // As setFont without the empty-face step, and a glow radius not given becomes 2.
    void setFontResetGlow(const FontArgs& args);
    // The effective font: the element's own, its record's, a stored font for its window
    // and kind, its host's or the default (see element_fonts.cpp for the order).
    FontSpec getFont();
    std::int32_t getExtraValue() const { return extraValue_; }
    void setExtraValue(std::int32_t value) { extraValue_ = value; }
    std::int32_t getBackAlpha() const { return backAlpha_; }
    // The common handling, for what a class's message procedure leaves over.
    platform::LRESULT dispatchEvent(platform::Hwnd hostWindow, platform::UINT code, platform::WPARAM wParam,
                                    platform::LPARAM lParam) {
        return handleEvent(hostWindow, code, wParam, lParam);
    }
    // The element's filter thunk from its host's list; 0 when the host is not registered.
    Thunk getFilterThunk();

    // ---- Buffer, presenting and animations (element_buffer.cpp) ---------------------------
    // A new memory DC with a 32-bit DIB section of the element's size; the caller owns it.
    platform::Hdc createBuffer();
    // Replaces the record's buffer with a fresh one and returns it for painting. A hidden
    // element keeps no buffer and answers 0 (presenting its area first when asked); so
    // does an element that is not registered, and one whose drawing would not be seen
    // (drawingWaitsForHostShow), which keeps its buffer as it is.
    platform::Hdc beginPaint(int presentIfHidden = 0);
    // beginPaint for a paint that writes every pixel of the buffer itself (its first step
    // copies a fill over all of it): a buffer of the same size serves as it is, uncleared,
    // where nothing but the element's own paint draws on it (drawsOnlyItsOwnPaint).
    platform::Hdc beginCoveringPaint(int presentIfHidden = 0);
    // Instead of beginPaint, for a paint whose whole picture is known beforehand to be one
    // premultiplied pixel (0: nothing drawn), or that inside a band drawn small into
    // `edges` (SolidPicture; the DC is the record's from now on): the record keeps that
    // in place of a buffer, the composition blends it as it would the buffer, and a reader
    // of the buffer (currentBuffer) gets one made from it. False where beginPaint answers
    // 0 (then nothing is painted, as there, and the edges are deleted).
    bool paintOneColour(std::uint32_t pixel, int presentIfHidden = 0, platform::Hdc edges = {}, int band = 0);
    // Whether nothing but the class's own drawing makes the picture: no draw hook or
    // after-paint hook, no state frame, no running fade and no snapshot request, each of
    // which draws on or around the buffer.
    bool drawsOnlyItsOwnPaint();
    // Whether the host's first show is still to come, which draws the element if it is shown
    // then (a top-level host draws every element shown in that paint); never for a snapshot
    // of the element's own paint. What a paint does besides drawing still has to be done
    // when it is held.
    bool drawingWaitsForHostShow();
    // The buffer the record holds now, for drawing over the last paint's picture; a host
    // that let it go while the program was quiet paints it again first. 0 without one.
    platform::Hdc currentBuffer();
    // Shows the element's area of the host (the host composes every element there). A
    // present asked for while another one draws on the same host runs right after it.
    virtual void present();
    // Shows a part of the element's area (buffer coordinates: the buffer's top left is
    // the element's), for a change that touched no more than that (a caret).
    void presentArea(const platform::Rect& area);
    // Copies the buffer onto the DC at the element's host position, alpha-blended when
    // the flag is set; the copy's result.
    int blendToDc(platform::Hdc dc, int blend);
    // Excludes every shown child's host rectangle from the canvas's or the DC's clip.
    void excludeChildrenFromGraphics(Canvas& canvas);
    void excludeChildrenFromDc(platform::Hdc dc);
    // Appends an animation; the first one starts the 45 ms animation timer.
    void startAnimation(const AnimationEntry& entry);
    // The 1-based position of the animation with the key, 0 when none.
    int findAnimation(std::intptr_t key) const;
    // One step of animation n: nothing when done; a disabled element stops every
    // animation; otherwise the class draws the step, a progress above 200 becomes 255,
    // and at 255 the entry is done.
    virtual void blitRounded(int position);
    // single != 0: brings the animation with the key to its end; otherwise stops the
    // timer and brings every animation to its end, freeing them.
    virtual void cancelAnimation(std::intptr_t key = 0, int single = 0);
    std::intptr_t onAnimationTimer(platform::Hwnd hwnd, platform::UINT msg, std::intptr_t id,
                                   platform::DWORD time) override;
    std::intptr_t animationTimer() const { return animationTimer_; }

    // ---- Drawing order, top list, placement (element_order.cpp) --------------------------
    // Moves the element, with its descendants, in the host's drawing order: -1/-2 to the
    // start/end of the top-level order, -4/-3 to the start/end of its siblings (a code of
    // the other level is mapped to this one), -5/-6 one place later/earlier among its
    // siblings (nothing moves at the ends), n >= 1 right before entry n of the order.
    // 1 when done; 0 for code 0, an element not created or missing from its siblings, an
    // n beyond the order or inside the element's own family.
    int setZOrder(int code);
    // Not given: 1 when the element is in the host's top list. 1: puts it at the front
    // (again, when it is there already); 0: removes its first entry.
    int topListMembership(std::optional<int> add = {});
    // Parent-relative placement in one step; values not given keep theirs. WM_SIZE goes
    // to the element when its size changed; children are placed again unless told not.
    void setBounds(std::optional<int> left = {}, std::optional<int> top = {}, std::optional<int> width = {},
                   std::optional<int> height = {}, std::optional<int> redrawHost = {},
                   std::optional<int> notifyChildren = {});
    int toLocalX(int x) const { return x - hostLeft_; }
    int toLocalY(int y) const { return y - hostTop_; }
    // 1 when the host window has an area waiting to be painted.
    int hasUpdateRegion();
    int zOrderRequest() const { return zOrderRequest_; }

    // ---- Timers and fades (element_timers.cpp) -------------------------------------------
    // Cross-fades the picture (consumed) into the buffer: the first frame at once, then
    // alpha steps of 25 on the animation timer until a frame above 200 is drawn opaque.
    // A running fade of the same key is finished first. 1 when it runs; 0 for no picture,
    // a disabled element or one without a host (the picture is deleted in both).
    int startAnimation(platform::Hdc sourceDc, const FadeArgs& args = {});
    // Draws the next frame of fade n; 0 when it was finished, the element is disabled (every
    // fade is dropped and the timer stopped) or the drawing failed (the fade ends opaque).
    int stepAnimation(int position);
    // The first finished fade, reused by the next start; 0 when none.
    int firstAnimation() const;
    // The running fade of the key; 0 when none.
    int findRunningAnimation(std::intptr_t key) const;
    // Stops the animation timer and forgets every fade without drawing (their pictures are
    // deleted): for a host that goes.
    void dropAnimations();

    // ---- Thunks, cursor, item lock (element_cursor.cpp) ------------------------------------
    // The element's callbacks in its host's lists; 0 while the host is not registered.
    Thunk getMessageThunk();
    Thunk getTimerThunk();
    Thunk getAnimationThunk();
    Thunk getAuxiliaryThunk();
    Thunk getPaintThunk();
    // The first given of: a handle (kept; 1 at once when it is the cursor already), a file
    // path (an empty one is refused), cursor-file bytes (one byte: a standard number) and a
    // standard number. With none given the cursor is forgotten (not destroyed) and the
    // result is 0. A cursor that cannot be made leaves the old one (result 0); otherwise
    // the old one is destroyed, the hovered element's cursor reaches its host's class at
    // once, and the result is 1.
    int setCursor(std::optional<int> number, const std::optional<std::string>& path = {},
                  const std::optional<std::string>& bytes = {}, platform::Hcursor handle = {});
    ItemLock* setLock(ItemLock* lock) { return itemLock_ = lock; }
    void clearLock() { itemLock_ = nullptr; }
    ItemLock* getLock() const { return itemLock_; }

    // ---- Buffer, capture, snapshot (element_capture.cpp) ---------------------------------
    // Replaces the skin (clearing the old one unless kept) and paints, presenting when asked.
    std::intptr_t setSkin(const StateSkin& skin, std::optional<int> present = {}, std::optional<int> keepCurrent = {});
    std::intptr_t repaintBuffer() { return paint(0); }
    // The buffer, or with fresh = 1 a new empty one the caller owns; 0 without a host.
    platform::Hdc getBufferDc(std::optional<int> fresh = {});
    // Puts the picture (consumed) into the buffer: 0 copies it, 1 blends it over, 2 under
    // the element's drawing; then presents. 1; 0 without a host (the picture is kept).
    int mergeIntoBuffer(platform::Hdc picture, std::optional<int> mode = {});
    // The capture cell. Given: stores a copy, answers empty bytes. Not given: a stored
    // image answers the single byte 00; otherwise the cell itself (empty, or the request 01).
    std::string cachedBitmap(std::optional<std::string> bytes = {});
    // Encoded bytes of the element: as its own paint draws it (ownPaint), else cut from
    // the host's composition at the element's place and scaled to width x height; the
    // format used goes back to the caller. Empty bytes when no image could be made.
    std::string snapshot(std::string* format = nullptr, std::optional<int> width = {},
                         std::optional<int> height = {}, std::optional<int> ownPaint = {});
    // Refused (0) when a back colour is set and mouseTransparent would be 0; otherwise the
    // given values are kept and pixelHitTest is answered.
    int setHitTestMode(std::optional<int> pixelHitTest = {}, std::optional<int> mouseTransparent = {});

    // The record of this element in its host; nullptr when not created.
    ElementRecord* record();
    HostRecord* hostRecord();

protected:
    ElementBase() = default;
    // For a class's explicit copy, on a new object (element_copy.cpp): the common members
    // as copyComponentFrom takes them; nothing native (thunks, animations and their timer,
    // cursor, lock) is taken over, so the copy frees nothing of the original's.
    void copyElementFrom(const ElementBase& other);
    void initElementBase();
    // A class's own handling of a message, before the common one; a value ends the
    // handling with that result.
    virtual std::optional<platform::LRESULT> onMessage(platform::Hwnd, platform::UINT, platform::WPARAM,
                                                       platform::LPARAM) {
        return std::nullopt;
    }
    // The class's own method n for makeOwnMethodThunk; none by default.
    virtual ThunkMethod ownMethod(int) { return {}; }
    // Releases the element's own members and resets the component (teardown's last step).
    virtual void releaseBuffers();
    // Asks the parent (or the host) to show this element's area again.
    void requestRedraw();
    // Called from onMessage: the value it returns ends the message at once, without the
    // after-phase message hook.
    void endMessageHere() { messageEndsHere_ = true; }
    // Releases the element's thunks and stops its timers; called by the leaf destructor
    // path, so a host never calls into a destroyed object.
    void releaseNative();

    std::vector<AnimationEntry> animations_;
    std::vector<std::pair<int, Thunk>> ownThunks_;
    std::intptr_t animationTimer_ = 0;
    std::int32_t extraValue_ = 0;
    std::string fontFace_;
    std::int32_t fontColour_ = 0, fontSize_ = 0, fontStyle_ = 0, fontGlow_ = 0, fontGlowColour_ = 0,
                 fontGlowRadius_ = 0;
    std::int32_t backColour_ = 0;
    std::int32_t backAlpha_ = 0;
    std::intptr_t savedHostProc_ = 0;
    platform::Hcursor cursor_;
    std::intptr_t lock_ = 0;
    std::string captionBuffer_;
    std::string tagBuffer_;
    std::string classCodeText_;
    std::vector<int> childListBuffer_;
    std::int32_t wheelToParent_ = 0;
    std::int32_t optionPair_[2] = {0, 0};
    std::int32_t zOrderPosition_ = 0;
    std::string cachedBitmap_;
    std::int32_t binding_ = 0;
    std::int32_t zOrderRequest_ = 0;
    ItemLock* itemLock_ = nullptr;

private:
    // The record a paint draws for; none (the picture let go and the element presented when
    // asked) for a hidden element, none for an unregistered one or one whose drawing waits
    // for the host's first show.
    ElementRecord* paintableRecord(int presentIfHidden);
    platform::Hdc beginPaintClearing(int presentIfHidden, bool clear);
    // Whether the capture cell asks for a snapshot of the element's own paint.
    bool snapshotRequested() const;
    // One present: the element's whole area (none given) or a part of it, host coordinates.
    void presentWish(std::optional<platform::Rect> hostArea);
    void teardown();
    // Width or height: stores a new size, tells the element (WM_SIZE) and asks for a redraw.
    int resize(bool horizontal, std::optional<int> value, std::optional<int> redrawFlag);
    // Sends itself WM_MOVE with a parent-relative rectangle (repainting, and with redraw 1
    // presenting).
    void moveSelf(const platform::Rect& local, std::optional<int> redrawFlag);
    // Places the element from its parent's rectangle (values not given keep theirs) and
    // sends itself WM_SIZE when its size changed (element_order.cpp).
    void placeFromParent(std::optional<int> left, std::optional<int> top, std::optional<int> width,
                         std::optional<int> height);
    // The parent's rectangle in host coordinates; empty without a parent.
    platform::Rect parentHostRect();
    // Puts a new element into the drawing order and its parent's children.
    void linkIntoHost(HostRecord& host, int index, int parent);
    platform::LRESULT handleWindowMessage(platform::UINT code, platform::WPARAM wParam, platform::LPARAM lParam,
                                          bool& handled);
    platform::LRESULT handleRecordCode(platform::UINT code, platform::WPARAM wParam, platform::LPARAM lParam,
                                       bool& handled);
    platform::LRESULT handlePropertyCode(platform::UINT code, platform::WPARAM wParam, platform::LPARAM lParam,
                                         bool& handled);
    platform::LRESULT handleObjectCode(platform::UINT code, platform::WPARAM wParam, platform::LPARAM lParam,
                                       bool& handled);
    void onDestroyMessage();
    void onShowWindow(platform::WPARAM wParam, platform::LPARAM lParam);
    void onSetFocus(platform::Hwnd window);
    void onMouseHover(platform::Hwnd window);
    void refreshFontFromRecord();
    // setFont's steps; emptyFaceStep turns an empty face into "微软雅黑" first.
    void applyFont(const FontArgs& args, bool emptyFaceStep);
    // 1 while a WM_DESTROY is being handled: the destroy handler runs once per creation.
    bool destroying_ = false;
    bool messageEndsHere_ = false;
    ElementBase* boundObject_ = nullptr;
};

// Lets go of a record's one-colour picture (paintOneColour), its edges with it.
void dropOneColourPicture(ElementRecord& record);

// The procedure an element puts in the host's "Fc_hProc" while a child window of the
// host has the keyboard focus: everything goes to DefWindowProc.
platform::WNDPROC elementDefaultProc();

}  // namespace sonivex
