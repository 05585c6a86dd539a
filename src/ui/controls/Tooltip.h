// The tooltip of an element. Elements have no windows of their own, so their tips are
// tools of the host window: an element that shows tips keeps one TooltipControl, which
// wraps one native tooltip window ("ToolTips_class32") and registers tools on the host
// with the element index as tool id. Every tool is added with TTF_SUBCLASS, so the
// tooltip window watches the host's mouse messages itself; nothing relays them.
//
// Copies share the native window. The window is reference-counted among the objects
// that hold it: a copy going away never destroys the window another object still uses,
// and destroyWindow through any of them ends it for all (no one keeps a stale handle
// that a later create could destroy after the system gave it to another window).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/types.h"

namespace sonivex {

class TooltipControl {
public:
    TooltipControl() = default;
    ~TooltipControl();
    TooltipControl(const TooltipControl& other) = default;
    TooltipControl& operator=(const TooltipControl& other);

    // Makes the tooltip window for the owner's tools (topmost, shown even while the
    // owner is inactive, balloon-shaped when asked), its tips wrapping at 600 pixels.
    // A window this object held alone is destroyed first. Returns the new window.
    platform::Hwnd create(platform::Hwnd owner, int balloon = 0);
    // Destroys the tooltip window and forgets it, for every object sharing it.
    void destroyWindow();

    // Registers a tool; without a rectangle the owner's whole client area, which is
    // written back into `rect`. The message result.
    platform::LRESULT addTool(platform::Rect& rect, bool rectGiven, const std::string& text, std::uintptr_t toolId);
    // Registers a tool whose text the caller sets later with updateTipText; until then
    // the tool has no text and shows no tip.
    platform::LRESULT addToolWithRect(const platform::Rect& rect, std::uintptr_t toolId);
    platform::LRESULT deleteTool(std::uintptr_t toolId);
    // An empty rectangle makes the tool show no tip anywhere.
    void setToolRect(std::uintptr_t toolId, const platform::Rect& rect);
    void updateTipText(std::uintptr_t toolId, const std::string& text);
    int getToolCount() const;

    void setBackColor(platform::ColorRef colour);
    void setTextColor(platform::ColorRef colour);
    void setMaxTipWidth(int width);

    platform::Hwnd getWindow() const { return shared_ ? shared_->window : platform::Hwnd(); }
    platform::Hwnd toolOwner() const { return toolOwner_; }

    static constexpr int kMaxTipWidth = 600;

private:
    struct SharedWindow {
        platform::Hwnd window;
    };
    // Drops this object's hold on the window, destroying it when no other object holds it.
    void release();
    platform::LRESULT sendTool(platform::UINT msg, std::uintptr_t toolId, const platform::Rect& rect,
                               const std::string* text);

    std::shared_ptr<SharedWindow> shared_;
    platform::Hwnd toolOwner_;
};

}  // namespace sonivex
