// The scroll panel's creation with its two hidden bars, the positions and steps the
// application sets, the paint, and the explicit copy.
#include <algorithm>

#include "platform/gdiplus/gdiplus.h"
#include "ui/containers/ScrollPanel.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/draw/GlowText.h"

namespace sonivex {

using namespace platform;

namespace {

// Creates the panel element with a vertical and a horizontal scroll bar as its children, and leads
// each bar's scroll events back to the panel through ownMethod(). The position setters write to a
// bar first, read back what it holds and shift the panel's children by that. create() settles the
// border inset and corner radius before anything else is made, because the base element's clip and
// the bars' sizes depend on them; paint() uses the same two to clip a skin.
constexpr int kBorderAlpha = 120;
constexpr int kArrowLength = 15;
// The vertical bar is placed this far from the right edge at creation; the layout moves
// it into its real place before it first shows.
constexpr int kCreateBarWidth = 12;

}  // namespace

ScrollPanelElement::ScrollPanelElement() {
    initComponentBase();
    initElementBase();
}

ScrollPanelElement::~ScrollPanelElement() { releaseNative(); }

int ScrollPanelElement::create(Hwnd host, const ScrollPanelCreateArgs& a) {
    // A panel that already has an index is left as it is, and the answer is 0, the same as for a
    // failed creation.
    if (elementIndex_ != 0) return 0;
    children_.clear();
    cornerRadius_ = 0;
    showBorder_ = a.showBorder;
    borderColor_ = a.borderColor;
    borderInset_ = showBorder_ != 0 ? 1 : 0;
    barsAvoidCorner_ = a.barsAvoidCorner;
    // A skin that is set overrules the plain border: its own width becomes the inset, whatever
    // showBorder says.
    if (a.skin && a.skin->isSet()) {
        borderInset_ = a.skin->borderWidth();
        cornerRadius_ = a.skin->cornerRadius();
    }
    contentWidth_ = contentHeight_ = 0;
    const int width = a.width.value_or(300), height = a.height.value_or(400);

    ElementCreateArgs base;
    base.host = host;
    base.parentIndex = a.parentIndex;
    base.left = a.left;
    base.top = a.top;
    base.width = width;
    base.height = height;
    base.backColour = a.backColour.value_or(0xFFFFFF);
    base.backAlpha = a.backAlpha.value_or(200);
    base.skin = a.skin;
    base.clipInset = borderInset_;
    base.clipCorner = cornerRadius_;
    const int index = ElementBase::create(base, CLASS_SCROLL_PANEL, 1);
    // The bars need this index as their parent, so a failed base ends the creation before either
    // bar is made.
    if (index == 0) return 0;

    ScrollBarCreateArgs bar;
    bar.host = host;
    bar.parentIndex = index;
    bar.baseColor = ColorRef(static_cast<std::uint32_t>(a.barColour));
    bar.animatedHover = barsAvoidCorner_ != 0 ? 0 : 1;
    bar.roundedStyle = a.barStyle.value_or(1);
    bar.arrowLength = a.barArrows.value_or(1) != 0 ? kArrowLength : 0;
    const int thickness = a.barThickness.value_or(12);

    ScrollBarCreateArgs vertical = bar;
    // For a panel 300 wide with an inset of 1 the bar starts at 287, and at the default thickness
    // of 12 it ends at 299, just inside the border.
    vertical.left = width - kCreateBarWidth - borderInset_;
    vertical.top = borderInset_;
    vertical.width = thickness;
    vertical.height = height - 2 * borderInset_;
    vertical.minimum = 1;
    // The range starts out as the visible height: 398 for a height of 400 and an inset of 1.
    vertical.maximum = height - 2 * borderInset_;
    vertical.visible = 0;
    verticalBar_->create(vertical);
    // The 1 selects the case in ownMethod(), and the horizontal bar's 2 does likewise, so these
    // numbers must change together.
    verticalBar_->setScrollHandler(makeOwnMethodThunk(1, 3));

    ScrollBarCreateArgs horizontal = bar;
    horizontal.width = width - 2 * borderInset_;
    horizontal.height = thickness;
    horizontalBar_->create(horizontal);
    horizontalBar_->visible(0);
    horizontalBar_->setScrollHandler(makeOwnMethodThunk(2, 3));
    // The horizontal bar is always created shown: its first picture goes from the screen.
    present();
    return index;
}

// Each routine takes the new position from the third value, a[2]. It holds a bare pointer to this
// panel and must not be called after the panel is gone. An unknown number gives an empty routine.
ThunkMethod ScrollPanelElement::ownMethod(int n) {
    switch (n) {
        case 1:
            return [this](const std::intptr_t* a) {
                onVerticalScroll(static_cast<int>(a[2]));
                return std::intptr_t(0);
            };
        case 2:
            return [this](const std::intptr_t* a) {
                onHorizontalScroll(static_cast<int>(a[2]));
                return std::intptr_t(0);
            };
        default: return {};
    }
}

int ScrollPanelElement::verticalPosition(int value) {
    // Zero is a question, not a position: it returns the current position and moves nothing. Other
    // values are held between 0 and the maximum, so with a maximum of 398 a value of 500 hands the
    // bar 398 and -5 hands it 0.
    if (value == 0) return verticalBar_->position();
    verticalBar_->position(std::max(0, std::min(value, verticalBar_->getMaximum())));
    scrollChildrenVertically(verticalBar_->position());
    present();
    return verticalBar_->position();
}

int ScrollPanelElement::horizontalPosition(int value) {
    if (value == 0) return horizontalBar_->position();
    // The horizontal bar stores what it is given: its minimum holds here too.
    const int held = std::max(0, std::min(value, horizontalBar_->getMaximum()));
    // After the clamp the value is raised to the bar's minimum: with a minimum of 1, a value of -5
    // becomes 0 and then 1.
    horizontalBar_->position(std::max(held, horizontalBar_->getMinimum()));
    scrollChildrenHorizontally(horizontalBar_->position());
    present();
    return horizontalBar_->position();
}

void ScrollPanelElement::setScrollSteps(std::optional<int> lineStep, std::optional<int> pageStep,
                                        std::optional<int> wheelStep, std::optional<int> position) {
    // The wheel step is remembered only when the caller gives one, and a negative one is kept as
    // 0.
    if (wheelStep) givenWheelStep_ = std::max(0, *wheelStep);
    ScrollBarElement& v = *verticalBar_;
    // What the caller leaves out is filled with the bar's present value, so one step can be
    // changed alone. A given position goes to both bars, while the wheel step goes to the vertical
    // one only.
    v.setRange({}, {}, lineStep.value_or(v.lineStep()), pageStep.value_or(v.pageStep()),
               position.value_or(v.position()), wheelStep.value_or(v.wheelStep()));
    ScrollBarElement& h = *horizontalBar_;
    h.setRange({}, {}, lineStep.value_or(h.lineStep()), pageStep.value_or(h.pageStep()),
               position.value_or(h.position()));
    // The children move even when no position was given, following whatever the bars now hold.
    // Unlike the position setters, this method does not call present() itself.
    scrollChildrenVertically(v.position());
    scrollChildrenHorizontally(h.position());
}

void ScrollPanelElement::resetBarAppearance() {
    ScrollColourChanges colours;
    colours.fill(Argb(0));
    verticalBar_->setAppearance(colours, 1);
    horizontalBar_->setAppearance(colours, 1);
}

std::intptr_t ScrollPanelElement::paint(int mode) {
    paintFrame(mode, [this](Canvas& canvas) {
        setDrawContext();
        GpGraphics* g = canvas.graphics();
        const int w = width_, h = height_;
        const Argb back = argbFromRgb(ColorRef(static_cast<std::uint32_t>(backColour_)), backAlpha_);
        if (skinEnabled_ != 0 && skin_.isSet()) {
            OwnedPath clip;
            GpPath* path = nullptr;
            // GDI+ hands the path back through a raw pointer; clip takes ownership at once, so the
            // path is freed when the drawing ends.
            GdipCreatePath(FillMode::Alternate, &path);
            clip.reset(path);
            const float inset = static_cast<float>(borderInset_);
            if (cornerRadius_ > 0) {
                addRoundRectPath(path, inset, inset, float(w - borderInset_), float(h - borderInset_), cornerRadius_);
            } else {
                GdipAddPathRectangle(path, inset, inset, float(w - borderInset_), float(h - borderInset_));
            }
            // The clip stays set while the skin is drawn, so both the back colour and the skin's
            // picture are confined to the inset shape.
            GdipSetClipPath(g, path, CombineMode::Replace);
            GdipGraphicsClear(g, back);
            skin_.setArea(0, 0, w, h);
            // One state is drawn, the first that applies: disabled, then focused, which uses the
            // pressed picture, then hovered, then normal. A focused panel under the mouse
            // therefore looks pressed.
            if (disabled_ != 0) {
                skin_.drawDisabled(canvas);
            } else if (hasFocus() != 0) {
                skin_.drawPressed(canvas);
            } else if (isHovered() != 0) {
                skin_.drawHover(canvas);
            } else {
                skin_.drawNormal(canvas);
            }
            // Leaving here keeps the plain border off a skinned panel, even when showBorder_ is
            // set.
            return;
        }
        GdipGraphicsClear(g, back);
        if (showBorder_ != 0) {
            OwnedPen pen(newPen(ColorRef(static_cast<std::uint32_t>(borderColor_)), kBorderAlpha));
            // The far edges are drawn on the last pixels, so for a width of 300 the right line is
            // at 299.
            canvas.drawRectangle(pen.get(), 0, 0, float(w - 1), float(h - 1));
        }
    });
    return 0;
}

std::unique_ptr<ScrollPanelElement> ScrollPanelElement::copy() const {
    auto twin = std::make_unique<ScrollPanelElement>();
    // The base part is copied first, then the panel's own members one by one. A member not named
    // here keeps the value that construction gave it.
    twin->copyElementFrom(*this);
    twin->showBorder_ = showBorder_;
    twin->borderColor_ = borderColor_;
    twin->contentWidth_ = contentWidth_;
    twin->contentHeight_ = contentHeight_;
    twin->borderInset_ = borderInset_;
    twin->cornerRadius_ = cornerRadius_;
    // The bars are duplicated through their own copy(), so the two panels do not share a bar
    // object.
    twin->verticalBar_ = verticalBar_->copy();
    twin->horizontalBar_ = horizontalBar_->copy();
    twin->children_ = children_;
    twin->barsAvoidCorner_ = barsAvoidCorner_;
    twin->verticalBarPlaced_ = verticalBarPlaced_;
    twin->horizontalBarPlaced_ = horizontalBarPlaced_;
    twin->verticalScrollHandler_ = verticalScrollHandler_;
    twin->horizontalScrollHandler_ = horizontalScrollHandler_;
    twin->rightmostChildLeft_ = rightmostChildLeft_;
    twin->rightmostChildWidth_ = rightmostChildWidth_;
    twin->childCountSnapshot_ = childCountSnapshot_;
    return twin;
}

}  // namespace sonivex
