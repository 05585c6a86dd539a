// The controls' explicit copy operations (the progress bar's is in ProgressBar.cpp, beside
// its glow images). Each copy is a new object with the common
// members (ElementBase::copyElementFrom) and every value and owned member of its class:
// texts, images kept as bytes, skins, rectangles, handlers. Nothing native goes over:
// the copy has no buffer or painting DC, no timer, no tooltip window and no decoded
// picture of the original's (it decodes its own), so either object can go first and
// nothing is freed twice. A copy is no element until it is created.
#include "ui/controls/AnimatedImage.h"
#include "ui/controls/ButtonElement.h"
#include "ui/controls/ColourPicker.h"
#include "ui/controls/LabelElement.h"
#include "ui/controls/LinkLabel.h"
#include "ui/controls/MovableText.h"
#include "ui/controls/PictureElement.h"
#include "ui/controls/RadioButton.h"
#include "ui/controls/ScrollBar.h"
#include "ui/controls/ShapeElement.h"
#include "ui/controls/Slider.h"
#include "ui/controls/SpinButton.h"
#include "ui/controls/SwitchElement.h"
#include "ui/controls/ToolbarElement.h"

namespace sonivex {

std::unique_ptr<ButtonElement> ButtonElement::copy() const {
    auto twin = std::make_unique<ButtonElement>();
    twin->copyElementFrom(*this);
    twin->mode_ = mode_;
    twin->framed_ = framed_;
    twin->accentColor_ = accentColor_;
    twin->outlineColor_ = outlineColor_;
    twin->image_ = image_;
    twin->imageAbove_ = imageAbove_;
    twin->hotTrack_ = hotTrack_;
    twin->normalImage_ = normalImage_;
    twin->hoverImage_ = hoverImage_;
    twin->pressedImage_ = pressedImage_;
    twin->disabledStateImage_ = disabledStateImage_;
    twin->tooltipText_ = tooltipText_;
    twin->style_ = style_;
    twin->drawTextOnImages_ = drawTextOnImages_;
    return twin;
}

std::unique_ptr<LabelElement> LabelElement::copy() const {
    auto twin = std::make_unique<LabelElement>();
    twin->copyElementFrom(*this);
    twin->horizontalAlignment_ = horizontalAlignment_;
    twin->verticalAlignment_ = verticalAlignment_;
    twin->multiLine_ = multiLine_;
    twin->ellipsis_ = ellipsis_;
    return twin;
}

std::unique_ptr<SwitchElement> SwitchElement::copy() const {
    auto twin = std::make_unique<SwitchElement>();
    twin->copyElementFrom(*this);
    twin->checkImageMode_ = checkImageMode_;
    twin->checkImages_ = checkImages_;
    twin->animated_ = animated_;
    twin->optionFlag_ = optionFlag_;
    twin->buttonFaceMode_ = buttonFaceMode_;
    twin->faceKind_ = faceKind_;
    twin->markImage_ = markImage_;
    twin->accentColor_ = accentColor_;
    twin->imageAbove_ = imageAbove_;
    twin->checkedShowsPressed_ = checkedShowsPressed_;
    twin->normalImage_ = normalImage_;
    twin->hoverImage_ = hoverImage_;
    twin->pressedImage_ = pressedImage_;
    twin->disabledStateImage_ = disabledStateImage_;
    twin->drawTextOnImages_ = drawTextOnImages_;
    twin->tooltipText_ = tooltipText_;
    twin->capsuleMode_ = capsuleMode_;
    twin->onText_ = onText_;
    twin->offText_ = offText_;
    twin->onColor_ = onColor_;
    twin->offColor_ = offColor_;
    twin->knobColor_ = knobColor_;
    twin->trackRect_ = trackRect_;
    twin->knobRect_ = knobRect_;
    twin->checkedImage_ = checkedImage_;
    twin->uncheckedImage_ = uncheckedImage_;
    twin->pressed_ = pressed_;
    twin->textFormatFlags_ = textFormatFlags_;
    return twin;
}

std::unique_ptr<PictureElement> PictureElement::copy() const {
    auto twin = std::make_unique<PictureElement>();
    twin->copyElementFrom(*this);
    twin->image_ = image_;
    twin->drawMode_ = drawMode_;
    twin->slides_ = slides_;
    twin->slideIndex_ = slideIndex_;
    twin->slideInterval_ = slideInterval_;
    twin->fadeAlpha_ = fadeAlpha_;
    twin->fadeStep_ = fadeStep_;
    twin->stretchSlides_ = stretchSlides_;
    twin->rotationAngle_ = rotationAngle_;
    twin->mouseMoveHandler_ = mouseMoveHandler_;
    if (!image_.empty()) twin->imageDc_.loadFromBytes(image_, rotationAngle_);
    return twin;
}

std::unique_ptr<ToolbarElement> ToolbarElement::copy() const {
    auto twin = std::make_unique<ToolbarElement>();
    twin->copyElementFrom(*this);
    twin->imageList_ = imageList_;
    twin->items_ = items_;
    twin->itemRects_ = itemRects_;
    twin->itemClickHandler_ = itemClickHandler_;
    twin->itemSpacing_ = itemSpacing_;
    twin->checkMode_ = checkMode_;
    twin->vertical_ = vertical_;
    twin->itemSkin_ = itemSkin_;
    return twin;
}

std::unique_ptr<SliderElement> SliderElement::copy() const {
    auto twin = std::make_unique<SliderElement>();
    twin->copyElementFrom(*this);
    twin->position_ = position_;
    twin->maximum_ = maximum_;
    twin->minimum_ = minimum_;
    twin->smallStep_ = smallStep_;
    twin->pageStep_ = pageStep_;
    twin->thumbWidth_ = thumbWidth_;
    twin->thumbHeight_ = thumbHeight_;
    twin->vertical_ = vertical_;
    twin->showPanel_ = showPanel_;
    twin->stepChangedHandler_ = stepChangedHandler_;
    twin->useImages_ = useImages_;
    twin->trackSkin_ = trackSkin_;
    twin->thumbSkin_ = thumbSkin_;
    twin->fillSkin_ = fillSkin_;
    twin->rangeSkin_ = rangeSkin_;
    twin->trackRect_ = trackRect_;
    twin->thumbRect_ = thumbRect_;
    twin->thumbRimColor_ = thumbRimColor_;
    twin->trackColor_ = trackColor_;
    twin->fillColor_ = fillColor_;
    twin->rangeColor_ = rangeColor_;
    twin->seekStyle_ = seekStyle_;
    twin->rangeStart_ = rangeStart_;
    twin->rangeLength_ = rangeLength_;
    twin->positionChangedHandler_ = positionChangedHandler_;
    return twin;
}

std::unique_ptr<LinkLabelElement> LinkLabelElement::copy() const {
    auto twin = std::make_unique<LinkLabelElement>();
    twin->copyElementFrom(*this);
    twin->linkMode_ = linkMode_;
    twin->hoverColor_ = hoverColor_;
    twin->visitedColor_ = visitedColor_;
    twin->borderInset_ = borderInset_;
    twin->borderColor_ = borderColor_;
    twin->cornerRadius_ = cornerRadius_;
    twin->visited_ = visited_;
    twin->address_ = address_;
    twin->extraText_ = extraText_;
    twin->hovered_ = hovered_;
    twin->clickHandler_ = clickHandler_;
    twin->textRenderingHint_ = textRenderingHint_;
    twin->clickDisabled_ = clickDisabled_;
    return twin;
}

std::unique_ptr<ShapeElement> ShapeElement::copy() const {
    auto twin = std::make_unique<ShapeElement>();
    twin->copyElementFrom(*this);
    twin->shapeKind_ = shapeKind_;
    twin->borderColor_ = borderColor_;
    twin->borderStyle_ = borderStyle_;
    twin->borderWidth_ = borderWidth_;
    twin->image_ = image_;
    twin->imagePlacement_ = imagePlacement_;
    twin->cornerRadius_ = cornerRadius_;
    twin->fillColor_ = fillColor_;
    twin->fillAlpha_ = fillAlpha_;
    twin->glowColor_ = glowColor_;
    twin->glowBlur_ = glowBlur_;
    twin->gradientOn_ = gradientOn_;
    twin->gradient_ = gradient_;
    twin->borderAlpha_ = borderAlpha_;
    return twin;
}

std::unique_ptr<RadioButtonElement> RadioButtonElement::copy() const {
    auto twin = std::make_unique<RadioButtonElement>();
    twin->copyElementFrom(*this);
    twin->markImagesSet_ = markImagesSet_;
    twin->markImages_ = markImages_;
    twin->focusFrame_ = focusFrame_;
    twin->faceStyle_ = faceStyle_;
    twin->faceKind_ = faceKind_;
    twin->faceImage_ = faceImage_;
    twin->accentColor_ = accentColor_;
    twin->imageAboveCaption_ = imageAboveCaption_;
    twin->checkedShowsPressed_ = checkedShowsPressed_;
    twin->stateImages_ = stateImages_;
    twin->captionOnImages_ = captionOnImages_;
    twin->tooltipText_ = tooltipText_;
    twin->pressed_ = pressed_;
    return twin;
}

std::unique_ptr<MovableTextElement> MovableTextElement::copy() const {
    auto twin = std::make_unique<MovableTextElement>();
    twin->copyElementFrom(*this);
    twin->backgroundImage_ = backgroundImage_;
    twin->fillColor_ = fillColor_;
    twin->fillAlpha_ = fillAlpha_;
    twin->text_ = text_;
    twin->textRect_ = textRect_;
    twin->textColor_ = textColor_;
    twin->textAlpha_ = textAlpha_;
    twin->fontFace_ = fontFace_;
    twin->fontSize_ = fontSize_;
    twin->movable_ = movable_;
    twin->moveMode_ = moveMode_;
    twin->moveMargin_ = moveMargin_;
    twin->moveOffsetX_ = moveOffsetX_;
    twin->moveOffsetY_ = moveOffsetY_;
    twin->moveCursor_ = moveCursor_;
    twin->movedHandler_ = movedHandler_;
    twin->movingHandler_ = movingHandler_;
    return twin;
}

std::unique_ptr<AnimatedImageElement> AnimatedImageElement::copy() const {
    auto twin = std::make_unique<AnimatedImageElement>();
    twin->copyElementFrom(*this);
    twin->playIndex_ = playIndex_;
    twin->frameCount_ = frameCount_;
    twin->imageBytes_ = imageBytes_;
    twin->frames_ = frames_;
    twin->frameDelays_ = frameDelays_;
    twin->drawMode_ = drawMode_;
    twin->rotation_ = rotation_;
    return twin;
}

void ScrollBarElement::copyBarFrom(const ScrollBarElement& other) {
    copyElementFrom(other);
    trackRect_ = other.trackRect_;
    thumbRect_ = other.thumbRect_;
    backArrowRect_ = other.backArrowRect_;
    forwardArrowRect_ = other.forwardArrowRect_;
    backArrowSkin_ = other.backArrowSkin_;
    forwardArrowSkin_ = other.forwardArrowSkin_;
    trackSkin_ = other.trackSkin_;
    thumbSkin_ = other.thumbSkin_;
    pageForward_ = other.pageForward_;
    baseColor_ = other.baseColor_;
    minimum_ = other.minimum_;
    maximum_ = other.maximum_;
    position_ = other.position_;
    lineStep_ = other.lineStep_;
    pageStep_ = other.pageStep_;
    scrollHandler_ = other.scrollHandler_;
    animatedHover_ = other.animatedHover_;
    wheelStep_ = other.wheelStep_;
    roundedStyle_ = other.roundedStyle_;
    arrowLength_ = other.arrowLength_;
    mouseUpHandler_ = other.mouseUpHandler_;
    spareValue_ = other.spareValue_;
    colours_ = other.colours_;
}

std::unique_ptr<VScrollBarElement> VScrollBarElement::copy() const {
    auto twin = std::make_unique<VScrollBarElement>();
    twin->copyBarFrom(*this);
    return twin;
}

std::unique_ptr<HScrollBarElement> HScrollBarElement::copy() const {
    auto twin = std::make_unique<HScrollBarElement>();
    twin->copyBarFrom(*this);
    return twin;
}

std::unique_ptr<SpinButtonElement> SpinButtonElement::copy() const {
    auto twin = std::make_unique<SpinButtonElement>();
    twin->copyElementFrom(*this);
    twin->firstHalf_ = firstHalf_;
    twin->secondHalf_ = secondHalf_;
    twin->vertical_ = vertical_;
    twin->stepHandler_ = stepHandler_;
    twin->boxColor_ = boxColor_;
    twin->style_ = style_;
    twin->gap_ = gap_;
    twin->fixedHalfSize_ = fixedHalfSize_;
    return twin;
}

std::unique_ptr<ColorPickerElement> ColorPickerElement::copy() const {
    auto twin = std::make_unique<ColorPickerElement>();
    twin->copyElementFrom(*this);
    twin->color_ = color_;
    twin->swatchRect_ = swatchRect_;
    twin->borderInset_ = borderInset_;
    twin->borderColor_ = borderColor_;
    twin->arrowWidth_ = arrowWidth_;
    twin->arrowRect_ = arrowRect_;
    twin->colorChosenHandler_ = colorChosenHandler_;
    twin->dialogPosition_ = dialogPosition_;
    twin->openOnClick_ = openOnClick_;
    twin->cancelledHandler_ = cancelledHandler_;
    twin->customColours_ = customColours_;
    return twin;
}

}  // namespace sonivex
