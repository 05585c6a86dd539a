// ToolbarElement: drawing items. Each item is drawn on its own picture of the item's size
// (so the element's draw hook sees every primitive of it) and then copied into the
// element buffer at the item's place, or faded in there over the old look. A snapshot
// request draws every item at its place on one picture of the whole toolbar instead.
#include "platform/gdiplus/gdiplus.h"
#include "platform/win/win.h"
#include "ui/controls/ButtonFace.h"
#include "ui/controls/ToolbarElement.h"
#include "ui/core/HostTable.h"
#include "ui/core/WindowUtils.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/draw/GlowText.h"
#include "ui/draw/ImageEncoding.h"
#include "ui/window/PresentElement.h"

namespace sonivex {

using namespace platform;

namespace {

constexpr char kSnapshotRequest = '\x01';
constexpr std::uint32_t kDisabledTextColour = 0x808080;
// The draw context a hook reads while an item is drawn: the item number comes first.
constexpr const char* kItemContextNames = "按钮索引";

ColorRef colourOf(std::int32_t value) { return ColorRef(static_cast<std::uint32_t>(value)); }

}  // namespace

void ToolbarElement::drawFace(Canvas& canvas, int item, int left, int top, int hover, int pressed) {
    const ToolbarItem& entry = at(item);
    const Rect r = itemRect(item);
    const FontSpec font = getFont();
    ButtonFaceArgs face;
    face.left = left;
    face.top = top;
    face.width = r.width();
    face.height = r.height();
    face.text = entry.text;
    face.textColor = colourOf(font.colour);
    face.disabledTextColor = ColorRef(kDisabledTextColour);
    face.faceKind = FaceKind::FACE_STATE_IMAGES;
    face.normalImage = imageList_.frameBytes(entry.normalImage);
    face.hoverImage = imageList_.frameBytes(entry.hoverImage);
    face.pressedImage = imageList_.frameBytes(entry.pressedImage);
    face.disabledStateImage = imageList_.frameBytes(entry.disabledImage);
    face.hover = hover;
    face.pressed = pressed;
    face.disabled = entry.disabled;
    itemSkin_.setNineGridMode(face.normalImage, face.hoverImage, face.pressedImage, face.disabledStateImage);
    face.skinEnabled = 1;
    face.skin = &itemSkin_;
    face.fontFace = font.face;
    face.fontSize = font.size;
    face.fontStyle = font.style;
    face.glow = font.glow;
    face.glowColor = colourOf(font.glowColour);
    face.drawTextOnImages = 1;
    drawButtonFace(canvas, face);
}

void ToolbarElement::drawItem(int item, int present, int animate, int hover, int pressed) {
    if (!exists(item) || item > static_cast<int>(itemRects_.size())) return;
    const Rect r = itemRect(item);
    if (checkMode_ != 0) pressed = at(item).checked;
    setDrawContext(item, 0, 0, 0, std::string(kItemContextNames));
    if (snapshotCanvas_) {
        drawFace(*snapshotCanvas_, item, r.left, r.top, hover, pressed);
        setDrawContext();
        itemSkin_.clear();
        return;
    }
    const Hdc picture = createMemoryDibDc({0, 0, r.width(), r.height()});
    Canvas canvas;
    if (!picture || !canvas.beginOnDc(picture, {}, elementIndex_, hwnd_)) {
        deleteDc(picture);
        setDrawContext();
        itemSkin_.clear();
        return;
    }
    drawFace(canvas, item, 0, 0, hover, pressed);
    setDrawContext();
    // A state frame would make the item's picture the element's buffer: the hook alone is
    // told of the item then (the frame goes round the whole toolbar at its paint).
    const ElementRecord* own = record();
    if (own && !own->stateStyle.active()) {
        presentElement(hwnd_, getDrawHook(0), getDrawHook(1), elementIndex_, canvas.graphics(), picture);
    }
    canvas.end();
    placeItemPicture(item, picture, present, animate);
    itemSkin_.clear();
}

void ToolbarElement::placeItemPicture(int item, Hdc picture, int present, int animate) {
    const Rect r = itemRect(item);
    if (animate != 0 && hasUpdateRegion() == 0) {
        FadeArgs fade;
        fade.key = item;
        fade.left = r.left;
        fade.top = r.top;
        fade.width = r.width();
        fade.height = r.height();
        startAnimation(picture, fade);
        return;
    }
    // The buffer the record holds now: the one of the last paint unless the element lost
    // it meanwhile (hidden), and never a handle deleted since.
    const Hdc buffer = currentBuffer();
    if (buffer) BitBlt(buffer, r.left, r.top, r.width(), r.height(), picture, 0, 0, SRCCOPY);
    deleteDc(picture);
    if (present != 0 || animate != 0) ElementBase::present();
}

std::intptr_t ToolbarElement::paint(int mode) {
    elementDc_ = beginPaint(mode != 0 ? 1 : 0);
    if (!elementDc_) return 0;
    if (cachedBitmap() == std::string(1, kSnapshotRequest)) {
        // Every item at its place on one picture of the toolbar.
        OwnedImage image(newArgbBitmap(width_, height_));
        Canvas canvas;
        if (!image.get() || !canvas.beginOnImage(image.get())) return 0;
        snapshotCanvas_ = &canvas;
        for (int i = 1; i <= itemCount(); ++i) drawItem(i);
        snapshotCanvas_ = nullptr;
        cachedBitmap(imageToBytes(image.get()));
        canvas.end();
        return 0;
    }
    for (int i = 1; i <= itemCount(); ++i) drawItem(i);
    if (mode != 0) ElementBase::present();
    return 0;
}

}  // namespace sonivex
