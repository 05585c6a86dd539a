// The scroll panel: a windowless container whose child elements may reach beyond its
// visible area (the settings page with the about page below it). It keeps each child's
// home rectangle as the child last reported it (children of a class-27 parent report
// themselves when registered and whenever they move on their own), derives the content
// size from them, shows its two scroll bars while the content is larger than the panel,
// and moves the children when a bar, the wheel or the application scrolls.
//
// The children's offset is the bar's position less the bar's minimum, so a bar at its top
// (its minimum is 1) leaves every child at home. The content extent is measured again
// whenever a tracked child moves, so it shrinks as well as grows.
//
// Sources: scroll_panel_create.cpp (creation, positions, steps, paint, copy) and
// scroll_panel_layout.cpp (messages, child tracking, layout and scrolling).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/types.h"
#include "ui/controls/ScrollBar.h"
#include "ui/controls/scroll_paint_frame.h"

namespace sonivex {

// A tracked child: its element index and home rectangle, parent-relative.
struct PanelChild {
    int index = 0;
    platform::Rect rect{};
    friend bool operator==(const PanelChild&, const PanelChild&) = default;
};

// create's arguments after the host window; each one not given takes its default.
struct ScrollPanelCreateArgs {
    int parentIndex = 0;
    int left = 0, top = 0;
    std::optional<int> width, height;                // 300 x 400
    std::optional<std::int32_t> backColour;          // 0xFFFFFF
    std::optional<int> backAlpha;                    // 200
    int showBorder = 0;
    std::int32_t borderColor = 0;
    const StateSkin* skin = nullptr;
    std::optional<int> barStyle;                     // 1
    int barsAvoidCorner = 0;
    std::int32_t barColour = 0;
    std::optional<int> barThickness;                 // 12
    std::optional<int> barArrows;                    // 1: arrows of 15 pixels
};

// Space left after the farthest child edge.
inline constexpr int kPanelContentMargin = 5;

class ScrollPanelElement final : public FramedElement {
public:
    ScrollPanelElement();
    ~ScrollPanelElement() override;

    // ---- Creation and the application's operations (scroll_panel_create.cpp) ------------
    // The element index; 0 when the panel is created already or the common create fails.
    int create(platform::Hwnd host, const ScrollPanelCreateArgs& args = {});
    // 0 only reads. Otherwise the value held to 0..the bar's maximum scrolls the children
    // there and the bar follows; the bar's position after the call.
    int verticalPosition(int value);
    int horizontalPosition(int value);
    // Each step not given keeps the bar's own; the children follow both positions. A wheel
    // step given here holds over the one the layout derives from the content's height.
    void setScrollSteps(std::optional<int> lineStep, std::optional<int> pageStep, std::optional<int> wheelStep,
                        std::optional<int> position);
    int verticalMaximum() const { return verticalBar_->getMaximum(); }
    int horizontalMaximum() const { return horizontalBar_->getMaximum(); }
    int horizontalStep(int page) { return page != 0 ? horizontalBar_->pageStep() : horizontalBar_->lineStep(); }
    int setHorizontalStep(int page, int value) {
        return page != 0 ? horizontalBar_->pageStep(value) : horizontalBar_->lineStep(value);
    }
    std::unique_ptr<VScrollBarElement> verticalScrollBar() const { return verticalBar_->copy(); }
    std::unique_ptr<HScrollBarElement> horizontalScrollBar() const { return horizontalBar_->copy(); }
    void setVerticalScrollHandler(Routine r) { verticalScrollHandler_ = r; }
    void setHorizontalScrollHandler(Routine r) { horizontalScrollHandler_ = r; }
    // Both bars back to their derived colours.
    void resetBarAppearance();
    std::intptr_t paint(int mode) override;
    // A panel with its own bars (copies) and child records; it belongs to no host.
    std::unique_ptr<ScrollPanelElement> copy() const;

    // ---- Messages, tracking, layout, scrolling (scroll_panel_layout.cpp) ----------------
    void childPlaced(int index, const platform::Rect& rect);
    void childRemoved(int index);
    void recomputeExtent();
    // 1-based position in the child records; 0 when absent.
    int findChild(int index) const;
    void layout(int width, int height);
    void onVerticalScroll(int position);
    void onHorizontalScroll(int position);
    // Moves every tracked child to the offset of a bar position.
    void scrollChildrenVertically(int position);
    void scrollChildrenHorizontally(int position);
    void measureRightmostChild();
    // The wheel step for a wheel message of the panel's window while the vertical bar
    // shows; 0 otherwise.
    platform::LRESULT filterWheelMessage(platform::Hwnd window, platform::UINT msg, platform::WPARAM wParam,
                                         platform::LPARAM lParam);
    // Tells every descendant but the panel's own bars (which scroll it themselves) to pass
    // the wheel up (1) or keep it (0).
    void setChildrenWheelForwarding(int on);
    void resetState();

    // ---- Reading --------------------------------------------------------------------------
    const std::vector<PanelChild>& children() const { return children_; }
    int contentWidth() const { return contentWidth_; }
    int contentHeight() const { return contentHeight_; }
    int borderInset() const { return borderInset_; }
    int cornerRadius() const { return cornerRadius_; }
    int showBorder() const { return showBorder_; }
    VScrollBarElement& verticalBar() { return *verticalBar_; }
    HScrollBarElement& horizontalBar() { return *horizontalBar_; }

protected:
    std::optional<platform::LRESULT> onMessage(platform::Hwnd hwnd, platform::UINT msg, platform::WPARAM wParam,
                                               platform::LPARAM lParam) override;
    ThunkMethod ownMethod(int n) override;

private:
    bool isBar(int index) const;
    // The children's offset for a bar position: the position less the bar's minimum.
    static int offsetOf(const ScrollBarElement& bar, int position);
    // The vertical bar's wheel action, up for a delta above 0; the bar's result.
    int wheelStep(platform::WPARAM wParam);
    // Moves every tracked child by the offset along one axis, keeping the other as it stands.
    void moveChildren(bool vertical, int offset);
    void layoutHorizontalBar(int width, int height);
    void applyRightmostRange();

    int showBorder_ = 0;
    std::int32_t borderColor_ = 0;
    int contentWidth_ = 0, contentHeight_ = 0;
    int borderInset_ = 0;
    int cornerRadius_ = 0;
    std::unique_ptr<VScrollBarElement> verticalBar_ = std::make_unique<VScrollBarElement>();
    std::unique_ptr<HScrollBarElement> horizontalBar_ = std::make_unique<HScrollBarElement>();
    std::vector<PanelChild> children_;
    int barsAvoidCorner_ = 0;
    int verticalBarPlaced_ = 0, horizontalBarPlaced_ = 0;
    int givenWheelStep_ = 0;  // 0: the layout's own
    Routine verticalScrollHandler_ = 0, horizontalScrollHandler_ = 0;
    platform::Hwnd panelWindow_;
    int rightmostChildLeft_ = 0, rightmostChildWidth_ = 0;
    int childCountSnapshot_ = 0;
};

}  // namespace sonivex
