// A host window: one native window that hosts windowless elements. This is the part the
// component core stands on: binding a window (its HostTable record, its properties and
// its procedure), the host versions of position, size, visibility, the disabled state and
// the caption, the private codes elements send their host (focus, hover, redraw), and
// sending WM_DESTROY to every element when the window goes. Painting and composition,
// mouse tracking, caption buttons, fades and animations are the full host's.
#pragma once

#include <optional>
#include <string>

#include "platform/types.h"
#include "ui/core/ComponentBase.h"

namespace sonivex {

class HostWindow final : public ComponentBase {
public:
    HostWindow() {
        initComponentBase();
        initHostWindow();
    }
    ~HostWindow() override;

    // Creates a popup window of the library's host class and binds it; 0 on failure.
    platform::Hwnd create(platform::Rect rect, const std::string& title = {}, bool visible = true,
                          platform::Hwnd owner = {});
    // Binds an existing window: takes a HostTable record, sets the host properties and
    // puts the host procedure in front of the window's own. 1, or 0 when it cannot.
    int attach(platform::Hwnd window);

    // ---- The host window procedure ------------------------------------------------------
    platform::LRESULT handleMessage(platform::Hwnd hwnd, platform::UINT msg, platform::WPARAM wParam,
                                    platform::LPARAM lParam) override;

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

    // The handler of that kind for an element, through its handler-lookup thunk; 0 when
    // the index names no element.
    Routine callElementHandler(int elementIndex, int kind);
    // Focuses an element (WM_KILLFOCUS to the old one, WM_SETFOCUS to the new one);
    // 1 on success.
    int focusElement(int elementIndex);
    int focusedElement() const { return focusElement_; }
    void setHoverElement(int elementIndex) { hoverElement_ = elementIndex; }

    void setMinimumWidth(int width) { minimumWidth_ = width; }
    void setChildMode(int childMode) { childMode_ = childMode; }
    int fullRedraws() const { return fullRedraws_; }
    int skinRefreshes() const { return skinRefreshes_; }

private:
    void initHostWindow();
    void detach();
    // Left or top: stored, then the window moved with nothing else given.
    int place(bool horizontal, std::optional<int> value);
    // Width or height: raised to the minimum, stored, and the window resized in place.
    int resize(bool horizontal, std::optional<int> value);

    platform::Hwnd ownerWindow_;
    std::intptr_t savedWindowProc_ = 0;
    int hoverElement_ = 0;
    int focusElement_ = 0;
    int minimumWidth_ = 0;
    int childMode_ = 0;
    int repaintPending_ = 0;
    Routine destroyRoutine_ = 0;
    int fullRedraws_ = 0;
    int skinRefreshes_ = 0;
};

// brushMode of the host of `window` (0: the host's own): value 0 only reads it; any other
// value is stored (a set mode never goes back to 0). -1 when the window is no host.
int hostBrushMode(platform::Hwnd window, int value);

// Window A's rectangle relative to window B's (both window rectangles on the screen).
platform::Rect windowRectRelative(platform::Hwnd a, platform::Hwnd b);

}  // namespace sonivex
