// The data copies behind the element classes' explicit copy operations. A copy is a new
// object that no host knows: it takes every value and owned member (caption, skin, texts,
// fonts, handlers) and none of what ties the original to its window, so destroying either
// one leaves the other whole, and the copy becomes an element of its own once created.
#include "ui/core/ElementBase.h"
#include "ui/core/WorkerTimer.h"

namespace sonivex {

std::unique_ptr<WorkerTimer> WorkerTimer::copy() const {
    auto twin = std::make_unique<WorkerTimer>();
    twin->copySettingsFrom(*this);
    return twin;
}

void ComponentBase::copyComponentFrom(const ComponentBase& other) {
    pairA_ = other.pairA_;
    pairB_ = other.pairB_;
    value_ = other.value_;
    parentIndex_ = other.parentIndex_;
    hostLeft_ = other.hostLeft_;
    hostTop_ = other.hostTop_;
    localLeft_ = other.localLeft_;
    localTop_ = other.localTop_;
    width_ = other.width_;
    height_ = other.height_;
    createValueA_ = other.createValueA_;
    createValueB_ = other.createValueB_;
    disabled_ = other.disabled_;
    visible_ = other.visible_;
    caption_ = other.caption_;
    skinEnabled_ = other.skinEnabled_;
    skin_ = other.skin_;
    tag_ = other.tag_;
    handlers_ = other.handlers_;
    workerOption_ = other.workerOption_;
    messageHook_ = other.messageHook_;
    messageHookPhase_ = other.messageHookPhase_;
    drawHook_ = other.drawHook_;
    drawHookEnabled_ = other.drawHookEnabled_;
    setCount_ = other.setCount_;
    isHost_ = other.isHost_;
    worker_.copySettingsFrom(other.worker_);
}

void ElementBase::copyElementFrom(const ElementBase& other) {
    copyComponentFrom(other);
    extraValue_ = other.extraValue_;
    fontFace_ = other.fontFace_;
    fontColour_ = other.fontColour_;
    fontSize_ = other.fontSize_;
    fontStyle_ = other.fontStyle_;
    fontGlow_ = other.fontGlow_;
    fontGlowColour_ = other.fontGlowColour_;
    fontGlowRadius_ = other.fontGlowRadius_;
    backColour_ = other.backColour_;
    backAlpha_ = other.backAlpha_;
    captionBuffer_ = other.captionBuffer_;
    tagBuffer_ = other.tagBuffer_;
    classCodeText_ = other.classCodeText_;
    wheelToParent_ = other.wheelToParent_;
    optionPair_[0] = other.optionPair_[0];
    optionPair_[1] = other.optionPair_[1];
    cachedBitmap_ = other.cachedBitmap_;
}

}  // namespace sonivex
