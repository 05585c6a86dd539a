// HostWindow: the explicit copy. A host's members are of two kinds: what the program gave
// it (look, texts, images, fonts, handlers, options) and what binds it to its window (the
// handle and record, thunks, layers and the other DCs, icons, cursor, timers, the
// registered class, the modal run's disabled windows, and the numbers of the window's
// elements under the mouse, in focus or anchored). The copy takes the first kind and none
// of the second: sharing a DC or a thunk, both objects would free it, and element numbers
// name elements of a record the copy does not have.
#include "ui/window/HostWindow.h"

namespace sonivex {

std::unique_ptr<HostWindow> HostWindow::copy() const { return copyOf(*this); }

void HostWindow::copyFrom(const HostWindow& other) {
    copyComponentFrom(other);

    // Owned members: each the copy's own.
    imageEntries_ = other.imageEntries_;
    captionButtons_->copyBarFrom(*other.captionButtons_);
    backgroundSkin_ = other.backgroundSkin_;
    titleTextRect_ = other.titleTextRect_;
    captionImageList_ = other.captionImageList_;
    backgroundImage_ = other.backgroundImage_;
    titleFont_ = other.titleFont_;
    titleIconBytes_ = other.titleIconBytes_;
    titleIconRect_ = other.titleIconRect_;
    eventText_ = other.eventText_;

    // Values: the owner is another window, named and never freed by a host.
    ownerWindow_ = other.ownerWindow_;
    backgroundMode_ = other.backgroundMode_;
    backgroundNineGrid_ = other.backgroundNineGrid_;
    backgroundColor_ = other.backgroundColor_;
    opacity_ = other.opacity_;
    backgroundImageX_ = other.backgroundImageX_;
    backgroundImageY_ = other.backgroundImageY_;
    edgeResizing_ = other.edgeResizing_;
    edgeBandWidth_ = other.edgeBandWidth_;
    frameColor_ = other.frameColor_;
    frameAlpha_ = other.frameAlpha_;
    frameColor2_ = other.frameColor2_;
    frameAlpha2_ = other.frameAlpha2_;
    cornerRadius2_ = other.cornerRadius2_;
    dragMove_ = other.dragMove_;
    borderWidth_ = other.borderWidth_;
    followsOwner_ = other.followsOwner_;
    modal_ = other.modal_;
    showEffect_ = other.showEffect_;
    closeEffect_ = other.closeEffect_;
    layered_ = other.layered_;
    opaqueWindow_ = other.opaqueWindow_;
    frameBorder_ = other.frameBorder_;
    roundCorners_ = other.roundCorners_;
    frameStyle_ = other.frameStyle_;
    sizeLimitsOn_ = other.sizeLimitsOn_;
    minWidth_ = other.minWidth_;
    minHeight_ = other.minHeight_;
    maxWidth_ = other.maxWidth_;
    maxHeight_ = other.maxHeight_;
    layerWidth_ = other.layerWidth_;
    layerHeight_ = other.layerHeight_;
    showTitle_ = other.showTitle_;
    titleIconAlign_ = other.titleIconAlign_;
    captionStyle_ = other.captionStyle_;
    captionButtonMask_ = other.captionButtonMask_;
    maximizeItem_ = other.maximizeItem_;
    captionCommandsDisabled_ = other.captionCommandsDisabled_;
    dblClickMaximizeHeight_ = other.dblClickMaximizeHeight_;

    // Routines of the application, called with the copy's own window once it has one.
    createdHandler_ = other.createdHandler_;
    closingHandler_ = other.closingHandler_;
    sizeChangingHandler_ = other.sizeChangingHandler_;
    positionChangingHandler_ = other.positionChangingHandler_;
    destroyRoutine_ = other.destroyRoutine_;
    dropFilesHandler_ = other.dropFilesHandler_;
    mouseStayHandler_ = other.mouseStayHandler_;
    closeButtonHandler_ = other.closeButtonHandler_;
    minimizeButtonHandler_ = other.minimizeButtonHandler_;
    maximizeButtonHandler_ = other.maximizeButtonHandler_;
    skinButtonHandler_ = other.skinButtonHandler_;
    menuButtonHandler_ = other.menuButtonHandler_;
}

}  // namespace sonivex
