// HostWindow: the explicit copy. A host's members are of two kinds: what the program gave
// it (look, texts, images, fonts, handlers, options) and what binds it to its window (the
// handle and record, thunks, layers and the other DCs, icons, cursor, timers, the
// registered class, the modal run's disabled windows, and the numbers of the window's
// elements under the mouse, in focus or anchored). The copy takes the first kind and none
// of the second: sharing a DC or a thunk, both objects would free it, and element numbers
// name elements of a record the copy does not have.
#include "ui/window/HostWindow.h"

namespace sonivex {

std::unique_ptr<HostWindow> HostWindow::copy() const {
    auto twin = std::make_unique<HostWindow>();
    HostWindow& t = *twin;
    t.copyComponentFrom(*this);

    // Owned members: each the copy's own.
    t.imageEntries_ = imageEntries_;
    t.captionButtons_.copyFrom(captionButtons_);
    t.backgroundSkin_ = backgroundSkin_;
    t.titleTextRect_ = titleTextRect_;
    t.captionImageList_ = captionImageList_;
    t.backgroundImage_ = backgroundImage_;
    t.titleFont_ = titleFont_;
    t.titleIconBytes_ = titleIconBytes_;
    t.titleIconRect_ = titleIconRect_;
    t.eventText_ = eventText_;

    // Values: the owner is another window, named and never freed by a host.
    t.ownerWindow_ = ownerWindow_;
    t.backgroundMode_ = backgroundMode_;
    t.backgroundNineGrid_ = backgroundNineGrid_;
    t.backgroundColor_ = backgroundColor_;
    t.opacity_ = opacity_;
    t.backgroundImageX_ = backgroundImageX_;
    t.backgroundImageY_ = backgroundImageY_;
    t.edgeResizing_ = edgeResizing_;
    t.edgeBandWidth_ = edgeBandWidth_;
    t.frameColor_ = frameColor_;
    t.frameAlpha_ = frameAlpha_;
    t.frameColor2_ = frameColor2_;
    t.frameAlpha2_ = frameAlpha2_;
    t.cornerRadius2_ = cornerRadius2_;
    t.dragMove_ = dragMove_;
    t.borderWidth_ = borderWidth_;
    t.followsOwner_ = followsOwner_;
    t.modal_ = modal_;
    t.showEffect_ = showEffect_;
    t.closeEffect_ = closeEffect_;
    t.layered_ = layered_;
    t.opaqueWindow_ = opaqueWindow_;
    t.frameBorder_ = frameBorder_;
    t.roundCorners_ = roundCorners_;
    t.frameStyle_ = frameStyle_;
    t.sizeLimitsOn_ = sizeLimitsOn_;
    t.minWidth_ = minWidth_;
    t.minHeight_ = minHeight_;
    t.maxWidth_ = maxWidth_;
    t.maxHeight_ = maxHeight_;
    t.layerWidth_ = layerWidth_;
    t.layerHeight_ = layerHeight_;
    t.showTitle_ = showTitle_;
    t.titleIconAlign_ = titleIconAlign_;
    t.captionStyle_ = captionStyle_;
    t.captionButtonMask_ = captionButtonMask_;
    t.maximizeItem_ = maximizeItem_;
    t.captionCommandsDisabled_ = captionCommandsDisabled_;
    t.dblClickMaximizeHeight_ = dblClickMaximizeHeight_;

    // Routines of the application, called with the copy's own window once it has one.
    t.createdHandler_ = createdHandler_;
    t.closingHandler_ = closingHandler_;
    t.sizeChangingHandler_ = sizeChangingHandler_;
    t.positionChangingHandler_ = positionChangingHandler_;
    t.destroyRoutine_ = destroyRoutine_;
    t.dropFilesHandler_ = dropFilesHandler_;
    t.mouseStayHandler_ = mouseStayHandler_;
    t.closeButtonHandler_ = closeButtonHandler_;
    t.minimizeButtonHandler_ = minimizeButtonHandler_;
    t.maximizeButtonHandler_ = maximizeButtonHandler_;
    t.skinButtonHandler_ = skinButtonHandler_;
    t.menuButtonHandler_ = menuButtonHandler_;
    return twin;
}

}  // namespace sonivex
