// The four button drawers of the group list: header, header cell, item and item cell
// buttons all go through the shared face renderer, clipped to the content area. Docked
// buttons are moved beside their text first; only a header button keeps a skin of its
// own, a header cell's state images make one for the drawing.
#include "ui/controls/ButtonFace.h"
#include "ui/draw/Canvas.h"
#include "ui/grouplist/GroupListElement.h"

namespace sonivex {

using namespace platform;

void GroupListElement::drawButtonOf(GroupListButtonRow& row, int button, bool secondDocking, int part, int group,
                                    int item, StateSkin* skin, Canvas& canvas) {
    if (button < 1 || static_cast<std::size_t>(button) > row.buttons.size()) return;
    const GroupListButton& b = row.buttons[static_cast<std::size_t>(button - 1)];
    if (b.present == 0) return;
    if (b.placement == 3 || b.placement == 4) placeTextButton(part, group, item, button);
    if (secondDocking && (b.placement == 5 || b.placement == 6)) placeSecondTextButton(part, group, item, button);
    if (static_cast<std::size_t>(button) > row.buttonRects.size()) return;
    const Rect& r = row.buttonRects[static_cast<std::size_t>(button - 1)];
    ButtonFaceArgs face;
    face.left = r.left;
    face.top = r.top;
    face.width = b.width;
    face.height = b.height;
    face.text = b.text;
    face.image = b.icon;
    face.disabledImage = b.greyIcon;
    face.accentColor = ColorRef(static_cast<std::uint32_t>(b.fillColour) & 0xFFFFFFu);
    face.textColor = ColorRef(static_cast<std::uint32_t>(b.textColour) & 0xFFFFFFu);
    face.disabledTextColor = ColorRef(static_cast<std::uint32_t>(b.disabledTextColour) & 0xFFFFFFu);
    face.linkAlign = b.placement;
    face.hotTrack = b.hotEffect;
    face.faceKind = static_cast<FaceKind>(b.kind >= 0 && b.kind <= 2 ? b.kind : 0);
    face.normalImage = b.normalImage;
    face.hoverImage = b.hotImage;
    face.pressedImage = b.pressedImage;
    face.disabledStateImage = b.disabledImage;
    face.hover = b.hot;
    face.pressed = b.pressed;
    face.disabled = b.disabled;
    face.imageAbove = b.textBelowIcon;
    face.skinEnabled = skin != nullptr ? 1 : 0;
    face.skin = skin;
    face.clipRect = {s_.contentLeft, s_.contentTop, s_.contentLeft + s_.contentWidth, s_.contentTop + s_.contentHeight};
    face.clipRectGiven = true;
    face.drawTextOnImages = 1;
    drawButtonFace(canvas, face);
}

void GroupListElement::drawGroupButton(int group, int button, Canvas& canvas) {
    GroupListGroup& g = groupAt(group);
    if (button < 1 || static_cast<std::size_t>(button) > g.buttons.size()) return;
    const GroupListButton& b = g.buttons[static_cast<std::size_t>(button - 1)];
    // The renderer draws with a copy, so the button's own skin keeps its state.
    StateSkin copy = b.skin;
    drawButtonOf(g, button, false, 1, group, 0, b.kind == 2 ? &copy : nullptr, canvas);
}

void GroupListElement::drawGroupSubItemButton(int cell, int group, int button, Canvas& canvas) {
    GroupListSubItem& c = groupAt(group).subItems[static_cast<std::size_t>(cell - 1)];
    if (button < 1 || static_cast<std::size_t>(button) > c.buttons.size()) return;
    const GroupListButton& b = c.buttons[static_cast<std::size_t>(button - 1)];
    StateSkin made;
    if (b.kind == 2) made.setNineGridMode(b.normalImage, b.hotImage, b.pressedImage, b.disabledImage);
    drawButtonOf(c, button, false, cell + 1, group, 0, b.kind == 2 ? &made : nullptr, canvas);
}

void GroupListElement::drawItemButton(int group, int item, int button, Canvas& canvas) {
    drawButtonOf(itemAt(group, item), button, false, 1, group, item, nullptr, canvas);
}

void GroupListElement::drawItemSubItemButton(int cell, int group, int item, int button, Canvas& canvas) {
    GroupListSubItem& c = itemAt(group, item).subItems[static_cast<std::size_t>(cell - 1)];
    drawButtonOf(c, button, true, cell + 1, group, item, nullptr, canvas);
}

}  // namespace sonivex
