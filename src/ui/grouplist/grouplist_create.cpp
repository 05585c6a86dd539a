// The group list's life: construction, creation in a host window with its scroll bar and
// tip window, the painting entry points and the full reset when the host lets it go.
#include "platform/gdi/gdi.h"
#include "platform/gdiplus/gdiplus.h"
#include "ui/controls/ElementPaintTarget.h"
#include "ui/controls/scroll_gdip.h"
#include "ui/core/UiLibrary.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/GdiImage.h"
#include "ui/draw/ImageEncoding.h"
#include "ui/grouplist/GroupListElement.h"

namespace sonivex {

using namespace platform;

namespace {

constexpr std::int32_t kAccent = 0xDDCA22;
constexpr std::int32_t kGrey = 0x808080;
constexpr int kInset = 3;
constexpr int kArrowLength = 15;
constexpr int kRotate270 = 3;

}  // namespace

GroupListElement::GroupListElement() {
    initComponentBase();
    initElementBase();
    initGroupListElement();
}

GroupListElement::~GroupListElement() {
    tooltip_.destroyWindow();
    releaseNative();
}

void GroupListElement::initGroupListElement() {
    groups_ = {};
    columns_ = {};
    ++rowsChanged_;
}

void GroupListElement::buildExpanderImages() {
    const std::string& builtin = uiLibrary().images.chevronDown;
    GdiImage turned;
    s_.collapsedImage = loadTurnedGlyph(turned, builtin, kRotate270) ? imageToBytes(turned.handle()) : std::string();
    s_.expandedImage = builtin;
}

int GroupListElement::create(Hwnd hostWindow, const GroupListCreateArgs& args) {
    if (s_.hostWindow) return 0;
    const int width = args.width.value_or(200);
    const int height = args.height.value_or(100);
    ElementCreateArgs base;
    base.host = hostWindow;
    base.parentIndex = args.parent;
    base.left = args.left;
    base.top = args.top;
    base.width = width;
    base.height = height;
    base.backColour = args.colour1;
    base.backAlpha = args.colour2;
    // The first picture comes after the layout, so it already shows the content.
    const int index = ElementBase::create(base, CLASS_GROUP_LIST, 1, FirstPaint::AfterLayout);
    // A window that is no host leaves the element as it was: nothing half built.
    if (index == 0) return 0;
    s_.hostWindow = hostWindow;
    const FontSpec font = getFont();
    s_.fontFace = font.face;
    s_.fontSize = font.size;
    s_.fontGlow = font.glow;
    s_.fontGlowColour = font.glowColour;
    s_.fontStyle = font.style;
    s_.scrollBarWidth = args.scrollBarWidth.value_or(12);
    s_.paintOption = args.paintOption;
    s_.contentLeft = s_.contentTop = kInset;
    s_.contentWidth = width - 2 * kInset;
    s_.contentHeight = height - 2 * kInset;
    s_.thirdTextColour = 0;
    s_.textColour = 0;
    s_.selectedColour = s_.hotColour = kAccent;
    s_.selectedAlpha = 120;
    s_.hotAlpha = 60;
    buildExpanderImages();
    columns_ = {GroupListColumn{1, 0}};
    s_.hotGroup = s_.hotItem = s_.selectedGroup = s_.selectedItem = 0;
    groups_ = {};
    s_.secondaryTextColour = args.secondaryTextColour.value_or(kGrey);
    s_.drawOption = args.drawOption.value_or(1);
    s_.groupHeaderHeight = args.groupHeaderHeight.value_or(26);
    s_.itemHeight = args.itemHeight.value_or(26);
    s_.painterWord = args.painterWord;
    s_.scrollThunk = getAuxiliaryThunk();

    tooltip_.create(hostWindow);
    Rect noArea;
    tooltip_.addTool(noArea, true, "", static_cast<std::uintptr_t>(index));

    ScrollBarCreateArgs bar;
    bar.host = hostWindow;
    bar.parentIndex = index;
    bar.left = width - s_.scrollBarWidth - 2;
    bar.top = 2;
    bar.width = s_.scrollBarWidth;
    bar.height = height - 4;
    bar.baseColor = ColorRef(static_cast<std::uint32_t>(args.scrollBarValue));
    bar.roundedStyle = args.scrollBarOption.value_or(1);
    bar.arrowLength = args.scrollBarArrows.value_or(1) != 0 ? kArrowLength : 0;
    scrollBar_->create(bar);
    scrollBar_->visible(0, 0);
    scrollBar_->setScrollHandler(s_.scrollThunk);

    // The bar stands where it was made until the element is sized.
    s_.layoutValid = 1;
    layout();
    paintFirstFrame();
    return index;
}

std::intptr_t GroupListElement::paint(int mode) {
    // A back colour is copied over the whole buffer before anything else is drawn.
    const Rect area = getHostRect();
    const bool covering = backColor() >= 0 && area.width() == width_ && area.height() == height_;
    const Hdc dc = covering ? beginCoveringPaint() : beginPaint();
    if (!dc) return 0;
    s_.memoryDc = dc;
    Canvas canvas;
    ElementPaintTarget target;
    if (!target.begin(canvas, *this, dc)) return 0;
    GdipSetTextRenderingHint(canvas.graphics(), TextRenderingHint::AntiAliasGridFit);
    paintContent(canvas);
    // A snapshot request keeps its PNG and shows nothing; every other paint is shown.
    if (target.finish(canvas, *this, dc) && mode == 9) present();
    return 0;
}

std::intptr_t GroupListElement::auxiliaryCallback(std::intptr_t, std::intptr_t, std::intptr_t) {
    if (s_.inAuxiliaryCallback == 1) return 0;
    s_.inAuxiliaryCallback = 1;
    layout();
    paint(9);
    s_.inAuxiliaryCallback = 0;
    return 0;
}

void GroupListElement::redraw() {
    layout();
    if (scrollBar_->isCreated()) scrollBar_->redraw();
    paint(9);
}

void GroupListElement::resetStyle() {
    tooltip_.destroyWindow();
    extraSkin_.clear();
    initGroupListElement();
    // The object goes back to a list never created, but for its scroll bar and what
    // sizes and scrolls its rows.
    const GroupListState kept = s_;
    s_ = GroupListState{};
    s_.contentWidth = kept.contentWidth;
    s_.contentHeight = kept.contentHeight;
    s_.layoutValid = kept.layoutValid;
    s_.scrollBarWidth = kept.scrollBarWidth;
    s_.animationMode = kept.animationMode;
    s_.inAuxiliaryCallback = kept.inAuxiliaryCallback;
    s_.fontFace = "宋体";
    s_.fontSize = 12;
    s_.fontGlowColour = 0xFFFFFF;
    s_.secondaryTextColour = kGrey;
    s_.separatorAlpha = 254;
}

}  // namespace sonivex
