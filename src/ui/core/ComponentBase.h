// The common base of every visible thing of the component library: host windows and
// windowless elements. It keeps position and size in host and in parent coordinates,
// visibility, the disabled state, caption and tag, a four-state skin, the application's
// handler routine per event kind, a message hook, a draw hook, a worker and the indexes
// of the child elements. A component is named in its host by (host index, element index);
// the host window itself has element index 0.
//
// Components hold their own address in bound callables (thunks), so they are never
// copied or moved. Construction builds the members and touches nothing outside the
// object except the library's drawing start-up (initComponentBase, called by each leaf
// constructor after every member exists).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"
#include "ui/core/Events.h"
#include "ui/core/MethodThunk.h"
#include "ui/core/WorkerTimer.h"
#include "ui/draw/DrawHook.h"
#include "ui/draw/StateSkin.h"

namespace sonivex {

// A routine of the application (a bound callable's handle); 0 = none.
using Routine = std::intptr_t;

// The values setCommonProperties takes; each one not given leaves its field alone.
struct CommonProperties {
    std::optional<int> hostLeft, hostTop, localLeft, localTop, width, height, skinEnabled;
    const StateSkin* skin = nullptr;
    std::optional<int> visible, disabled, createValueA, createValueB, isHost;
};

class ComponentBase {
public:
    virtual ~ComponentBase() = default;
    ComponentBase(const ComponentBase&) = delete;
    ComponentBase& operator=(const ComponentBase&) = delete;

    // ---- Callbacks the host reaches through thunks ------------------------------------
    virtual platform::LRESULT handleMessage(platform::Hwnd hwnd, platform::UINT msg, platform::WPARAM wParam,
                                            platform::LPARAM lParam);
    // Mode 0 draws into the element's buffer only, 9 draws and presents.
    virtual std::intptr_t paint(int mode);
    // The handler of a kind, inherited from the parent element when unset.
    virtual Routine getEventHandler(int kind);
    virtual std::intptr_t onTimer(platform::Hwnd hwnd, platform::UINT msg, std::intptr_t id, platform::DWORD time);
    virtual std::intptr_t onAnimationTimer(platform::Hwnd hwnd, platform::UINT msg, std::intptr_t id,
                                           platform::DWORD time);
    virtual std::intptr_t auxiliaryCallback(std::intptr_t a, std::intptr_t b, std::intptr_t c);
    // 1 = handled, which ends an element's handling of the message.
    virtual std::intptr_t filterMessage(platform::Hwnd hwnd, platform::UINT msg, platform::WPARAM wParam,
                                        platform::LPARAM lParam);

    // ---- What the elements on a host ask of it (the host's record names it) -------------
    // A host window answers (ui/window); any other component answers as a host that holds
    // nothing back and composes nothing.
    // Whether the elements' own drawing waits for the host's first show, whose paint draws
    // every shown element.
    virtual bool elementsWaitForFirstShow() const { return false; }
    // The host's composition for a present, in place in the composed layer the host keeps:
    // the element's area, or `area` (host coordinates) when given, with a fade's old
    // picture under the background while a fade runs. The layer stays the host's;
    // `composed` receives the area composed anew. None when nothing was composed.
    virtual platform::Hdc composeForPresent(std::optional<int> /*elementIndex*/,
                                            std::optional<platform::Rect> /*area*/, platform::Rect* /*composed*/) {
        return {};
    }
    // A new DC of the host's size that holds the composition of the element's area, its
    // children included (a snapshot's source); the caller deletes it. None without a host.
    virtual platform::Hdc composeElementPicture(int /*elementIndex*/) { return {}; }

    // ---- Value, geometry and state ------------------------------------------------------
    void setValue(int value) { value_ = value; }
    int getValue() const { return value_; }
    // Get (nothing given) or set; hosts and elements each give their own versions.
    virtual int left(std::optional<int> value = {}, std::optional<int> redraw = {});
    virtual int top(std::optional<int> value = {}, std::optional<int> redraw = {});
    virtual int width(std::optional<int> value = {}, std::optional<int> redraw = {});
    virtual int height(std::optional<int> value = {}, std::optional<int> redraw = {});
    virtual int disabled(std::optional<int> value = {});
    virtual int visible(std::optional<int> value = {}, std::optional<int> notify = {});
    // Applies a show or hide to this element and its children (an element's
    // WM_SHOWWINDOW); returns the visible member.
    int applyVisibility(std::optional<int> show = {}, std::optional<int> present = {},
                        std::optional<int> fromParent = {});
    platform::Rect getHostRect() const { return {hostLeft_, hostTop_, hostLeft_ + width_, hostTop_ + height_}; }
    platform::Rect getLocalRect() const { return {localLeft_, localTop_, localLeft_ + width_, localTop_ + height_}; }
    int getHostLeft() const { return hostLeft_; }
    int getHostTop() const { return hostTop_; }
    void setHwnd(platform::Hwnd hwnd) { hwnd_ = hwnd; }
    platform::Hwnd getHwnd() const { return hwnd_; }
    void setCommonProperties(const CommonProperties& values);
    int getParentIndex() const { return parentIndex_; }
    void setParentIndex(int index) { parentIndex_ = index; }
    int isCreated() const { return hwnd_ ? 1 : 0; }
    int getVisibleFlag() const { return visible_; }
    void setVisibleFlag(int visible) { visible_ = visible; }
    int getDisabledFlag() const { return disabled_; }
    void setDisabledFlag(int disabled) { disabled_ = disabled; }
    void setIndex(int index) { elementIndex_ = index; }
    int getIndex() const { return elementIndex_; }
    int isHost() const { return isHost_; }
    int hostIndexCached() const { return hostIndex_; }

    // ---- Caption, tag, skin -------------------------------------------------------------
    virtual std::string caption(std::optional<std::string> text = {}, std::optional<int> redraw = {});
    void setCaptionText(std::string text) { caption_ = std::move(text); }
    std::string getCaptionText() const { return caption_; }
    // Fills the host index from "Fc_lbID" when it is below 1, then gets or sets the tag.
    std::string tagText(std::optional<std::string> tag = {});
    // Returns skinEnabled; hands out a copy of the skin when asked, and with refresh
    // brings the window's shadow up to date (a non-layered window whose tag is "0").
    int skin(StateSkin* copyOut = nullptr, bool refresh = false);
    void clearSkin() { skin_.clear(); }
    const StateSkin& skinRecord() const { return skin_; }
    void setPair(int a, int b) { pairA_ = a; pairB_ = b; }
    std::intptr_t getObjectPointer() { return reinterpret_cast<std::intptr_t>(this); }

    // ---- Handlers -----------------------------------------------------------------------
    void setLeftButtonDownHandler(Routine r) { handlers_[EVENT_LEFT_DOWN] = r; }
    void setLeftButtonUpHandler(Routine r) { handlers_[EVENT_LEFT_UP] = r; }
    void setRightButtonDownHandler(Routine r) { handlers_[EVENT_RIGHT_DOWN] = r; }
    void setRightButtonUpHandler(Routine r) { handlers_[EVENT_RIGHT_UP] = r; }
    void setDoubleClickHandler(Routine r) { handlers_[EVENT_DOUBLE_CLICK] = r; }
    void setClickHandler(Routine r) { handlers_[EVENT_CLICK] = r; }
    void setRightDoubleClickHandler(Routine r) { handlers_[EVENT_RIGHT_DOUBLE_CLICK] = r; }
    // An element stores handler kind 16; a host window keeps a destroy routine of its own.
    virtual void setDestroyHandler(Routine r) { handlers_[EVENT_DESTROYED] = r; }
    void setMouseEnterHandler(Routine r) { handlers_[EVENT_MOUSE_ENTER] = r; }
    void setMouseLeaveHandler(Routine r) { handlers_[EVENT_MOUSE_LEAVE] = r; }
    void setFocusHandler(Routine r) { handlers_[EVENT_FOCUS] = r; }
    void setKillFocusHandler(Routine r) { handlers_[EVENT_FOCUS_LOST] = r; }
    void setKeyDownHandler(Routine r) { handlers_[EVENT_KEY_DOWN] = r; }
    void setKeyUpHandler(Routine r) { handlers_[EVENT_KEY_UP] = r; }
    void setMoveHandler(Routine r) { handlers_[EVENT_MOVED] = r; }
    void setResizeHandler(Routine r) { handlers_[EVENT_RESIZED] = r; }
    void setWorkerRoutine(Routine r) { handlers_[EVENT_WORKER] = r; }
    // The routine stored for a kind, without inheritance; 0 outside 0..17.
    Routine storedHandler(int kind) const {
        return kind >= 0 && kind < kEventKindCount ? handlers_[static_cast<std::size_t>(kind)] : 0;
    }

    // ---- Thunks on this object's callbacks ----------------------------------------------
    Thunk makeFilterThunk();
    Thunk makeMessageThunk();
    Thunk makeTimerThunk();
    Thunk makeAnimationThunk();
    Thunk makeAuxiliaryThunk();
    Thunk makePaintThunk();
    Thunk makeHandlerThunk();

    // ---- Children -----------------------------------------------------------------------
    int getChildren(std::vector<int>& out) const;
    void addChild(int index) { childIndexes_.push_back(index); }
    // 1 when the index was removed; 0 when it is not in the list, which stays unchanged.
    int removeChild(int index);
    const std::vector<int>& children() const { return childIndexes_; }
    // Elements of the host with this one's parent whose rectangles meet element n's,
    // topmost first; returns the count (0 without a host).
    int getOverlappingElements(int n, std::vector<int>& out);

    // ---- Back to the state before creation ----------------------------------------------
    // Keeps disabled, tag, createValueB, the pair, the host index and the destroy handler.
    virtual void resetMembers();

    // ---- Worker, message hook, draw hook ------------------------------------------------
    // No interval: 0. Interval 0 stops the worker. No worker routine: -1. Otherwise
    // starts it (on a thread of its own when the thread flag is 1) and returns 0.
    int runWorker(std::optional<int> interval = {}, std::optional<int> threadFlag = {});
    const WorkerTimer& worker() const { return worker_; }
    int workerOption(std::optional<int> value = {});
    // Phase 0 calls the hook before the class's own handling, 1 after.
    void setMessageHook(Routine routine, int phase) { messageHook_ = routine; messageHookPhase_ = phase; }
    std::intptr_t getMessageHook(int flag) const { return flag == 0 ? messageHook_ : messageHookPhase_; }
    // Registers a draw hook on this component's record, and with applyToChildren on
    // every element of a host or the direct children of an element; returns `enabled`.
    std::intptr_t setDrawHook(DrawHook routine, std::intptr_t enabled, bool applyToChildren = false);
    std::intptr_t getDrawHook(int flag) const { return flag == 0 ? drawHook_ : drawHookEnabled_; }
    // Fills (or with nothing given, empties) the draw context a hook receives; only while
    // a hook is in force.
    void setDrawContext(std::optional<int> a = {}, std::optional<int> b = {}, std::optional<int> c = {},
                        std::optional<int> d = {}, std::optional<std::string> names = {});

protected:
    ComponentBase() = default;
    // For a class's explicit copy, on a new object (element_copy.cpp): every value and
    // owned member becomes the copy's own. The copy belongs to no window: it keeps its own
    // empty window handle, element index, host index and children; its worker takes the
    // settings and does not run.
    void copyComponentFrom(const ComponentBase& other);
    // Makes sure the drawing layer is started for the library; retried by each component
    // until a start succeeds.
    void initComponentBase();
    // Refreshes hostIndex_ from the window's "Fc_lbID" (0 when it names no host).
    int refreshHostIndex();
    // Calls the message hook when its phase matches.
    void callMessageHook(int phase, platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam);
    // The application's handler arguments start with the host window and the index.
    // The handler's result, or nothing when no handler is found.
    std::optional<std::intptr_t> raiseHandler(int kind, std::vector<std::intptr_t> args);

    // Members, in the order every component has them.
    std::vector<int> childIndexes_;
    platform::Hwnd hwnd_;
    int pairA_ = 0, pairB_ = 0;
    int value_ = 0;
    int parentIndex_ = 0;
    int elementIndex_ = 0;
    int hostLeft_ = 0, hostTop_ = 0;
    int localLeft_ = 0, localTop_ = 0;
    int width_ = 0, height_ = 0;
    int createValueA_ = 0, createValueB_ = 0;
    int disabled_ = 0;
    int visible_ = 0;
    std::string caption_;
    int skinEnabled_ = 0;
    StateSkin skin_;
    std::string tag_;
    std::array<Routine, kEventKindCount> handlers_{};
    int workerOption_ = 0;
    Routine messageHook_ = 0;
    int messageHookPhase_ = 0;
    DrawHook drawHook_ = 0;
    std::intptr_t drawHookEnabled_ = 0;
    int setCount_ = 0;
    int isHost_ = 0;
    int hostIndex_ = 0;
    WorkerTimer worker_;
};

// Seams filled by the shadow-window code: what the component base asks of it.
struct ShadowWindowSeam {
    void (*create)(platform::Hwnd host, bool shown) = nullptr;
    void (*update)(platform::Hwnd host, bool repaint) = nullptr;
    // Shows or hides the host's shadow with it.
    void (*sync)(platform::Hwnd host, bool shown) = nullptr;
};
ShadowWindowSeam& shadowWindowSeam();

// A class's explicit copy: a new object made a copy of `original` by the class's copyFrom.
template <typename T>
std::unique_ptr<T> copyOf(const T& original) {
    auto twin = std::make_unique<T>();
    twin->copyFrom(original);
    return twin;
}

}  // namespace sonivex
