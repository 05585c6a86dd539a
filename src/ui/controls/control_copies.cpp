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

std::unique_ptr<ButtonElement> ButtonElement::copy() const { return copyOf(*this); }

// The element part is left to copyElementFrom, so only ButtonElement's own members belong here.
// The list is written out by hand: a member added to the class reaches copies only once it has a
// line here.
void ButtonElement::copyFrom(const ButtonElement& other) {
    copyElementFrom(other);
    mode_ = other.mode_;
    framed_ = other.framed_;
    accentColor_ = other.accentColor_;
    outlineColor_ = other.outlineColor_;
    image_ = other.image_;
    imageAbove_ = other.imageAbove_;
    hotTrack_ = other.hotTrack_;
    normalImage_ = other.normalImage_;
    hoverImage_ = other.hoverImage_;
    pressedImage_ = other.pressedImage_;
    disabledStateImage_ = other.disabledStateImage_;
    tooltipText_ = other.tooltipText_;
    style_ = other.style_;
    drawTextOnImages_ = other.drawTextOnImages_;
}

std::unique_ptr<LabelElement> LabelElement::copy() const { return copyOf(*this); }

void LabelElement::copyFrom(const LabelElement& other) {
    copyElementFrom(other);
    horizontalAlignment_ = other.horizontalAlignment_;
    verticalAlignment_ = other.verticalAlignment_;
    multiLine_ = other.multiLine_;
    ellipsis_ = other.ellipsis_;
}

std::unique_ptr<SwitchElement> SwitchElement::copy() const { return copyOf(*this); }

// Covers every look of the switch at once, whichever is in use: check images, button face and
// capsule members are copied without looking at the mode flags, so a copy can later be changed to
// another look and still find the original's settings for it.
void SwitchElement::copyFrom(const SwitchElement& other) {
    copyElementFrom(other);
    checkImageMode_ = other.checkImageMode_;
    checkImages_ = other.checkImages_;
    animated_ = other.animated_;
    optionFlag_ = other.optionFlag_;
    buttonFaceMode_ = other.buttonFaceMode_;
    faceKind_ = other.faceKind_;
    markImage_ = other.markImage_;
    accentColor_ = other.accentColor_;
    imageAbove_ = other.imageAbove_;
    checkedShowsPressed_ = other.checkedShowsPressed_;
    normalImage_ = other.normalImage_;
    hoverImage_ = other.hoverImage_;
    pressedImage_ = other.pressedImage_;
    disabledStateImage_ = other.disabledStateImage_;
    drawTextOnImages_ = other.drawTextOnImages_;
    tooltipText_ = other.tooltipText_;
    capsuleMode_ = other.capsuleMode_;
    onText_ = other.onText_;
    offText_ = other.offText_;
    onColor_ = other.onColor_;
    offColor_ = other.offColor_;
    knobColor_ = other.knobColor_;
    // Both rectangles are taken as they stand and not worked out again here, so the track and knob
    // agree with each other in the copy from the start.
    trackRect_ = other.trackRect_;
    knobRect_ = other.knobRect_;
    checkedImage_ = other.checkedImage_;
    uncheckedImage_ = other.uncheckedImage_;
    // Momentary state is copied too: a copy taken while the original is held down starts out
    // pressed.
    pressed_ = other.pressed_;
    textFormatFlags_ = other.textFormatFlags_;
}

std::unique_ptr<PictureElement> PictureElement::copy() const { return copyOf(*this); }

// A slide show is copied in the middle of its course: slideIndex_, fadeAlpha_ and fadeStep_ go
// over with the slides, so the copy stands at the same slide and the same point of the fade
// instead of at the beginning.
void PictureElement::copyFrom(const PictureElement& other) {
    copyElementFrom(other);
    image_ = other.image_;
    drawMode_ = other.drawMode_;
    slides_ = other.slides_;
    slideIndex_ = other.slideIndex_;
    slideInterval_ = other.slideInterval_;
    fadeAlpha_ = other.fadeAlpha_;
    fadeStep_ = other.fadeStep_;
    stretchSlides_ = other.stretchSlides_;
    rotationAngle_ = other.rotationAngle_;
    mouseMoveHandler_ = other.mouseMoveHandler_;
    // Decodes the copy's own picture from the bytes and angle just assigned, so this has to stay
    // after both assignments. With no image bytes there is nothing to decode and the load is
    // skipped.
    if (!image_.empty()) imageDc_.loadFromBytes(image_, rotationAngle_);
}

std::unique_ptr<ToolbarElement> ToolbarElement::copy() const { return copyOf(*this); }

// The painting members elementDc_ and snapshotCanvas_ are left out on purpose of the copy's
// independence: snapshotCanvas_ points at a Canvas local to a running paint, and a copied pointer
// would dangle once that paint returned.
void ToolbarElement::copyFrom(const ToolbarElement& other) {
    copyElementFrom(other);
    imageList_ = other.imageList_;
    // items_ and itemRects_ have to go over together. Item numbers start at 1 and drawItem skips a
    // number above itemRects_.size(), so with five items but three rectangles, items 4 and 5 would
    // not be drawn.
    items_ = other.items_;
    itemRects_ = other.itemRects_;
    itemClickHandler_ = other.itemClickHandler_;
    itemSpacing_ = other.itemSpacing_;
    // With checkMode_ set, drawItem takes the pressed look from each item's checked value, so this
    // flag and items_ together make the copy show the same items as checked.
    checkMode_ = other.checkMode_;
    vertical_ = other.vertical_;
    itemSkin_ = other.itemSkin_;
}

// Fields are assigned directly and not through setters, so no range check runs and no handler is
// called from here. A slider at position_ 30 between 0 and 100 gives a twin with the same three
// numbers, whatever the order of these lines.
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
    // The copy gets the handler as well, so a position change on either slider reaches the same
    // code; a handler that must tell them apart needs to do so itself.
    twin->positionChangedHandler_ = positionChangedHandler_;
    return twin;
}

// Carries over the history of the link as well as its settings: a visited link gives a visited
// copy, and one copied under the mouse starts with hovered_ set although the mouse may be nowhere
// near the copy.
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

std::unique_ptr<ShapeElement> ShapeElement::copy() const { return copyOf(*this); }

// Fill, border, glow and gradient settings are copied whether or not they are switched on.
// gradient_ goes over even when gradientOn_ is off, so turning the gradient on later in the copy
// uses the original's colours.
void ShapeElement::copyFrom(const ShapeElement& other) {
    copyElementFrom(other);
    shapeKind_ = other.shapeKind_;
    borderColor_ = other.borderColor_;
    borderStyle_ = other.borderStyle_;
    borderWidth_ = other.borderWidth_;
    image_ = other.image_;
    imagePlacement_ = other.imagePlacement_;
    cornerRadius_ = other.cornerRadius_;
    fillColor_ = other.fillColor_;
    fillAlpha_ = other.fillAlpha_;
    glowColor_ = other.glowColor_;
    glowBlur_ = other.glowBlur_;
    gradientOn_ = other.gradientOn_;
    gradient_ = other.gradient_;
    borderAlpha_ = other.borderAlpha_;
}

// The images travel with the flags that describe them, markImages_ with markImagesSet_ and
// stateImages_ with captionOnImages_; a flag without its images would describe pictures the twin
// does not have.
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

// The twin has its text at the same place inside the element, since textRect_ and the move offsets
// are copied along with the movement settings. Moving the text in one object afterwards leaves the
// other's rectangle alone.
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

// playIndex_, frameCount_, frames_, framesDecoded_ and frameDelays_ describe one animation and
// must stay in step. Leaving out frames_ while copying framesDecoded_ would make the twin claim
// frames it lacks, and playIndex_ is only meaningful against the same frame list.
std::unique_ptr<AnimatedImageElement> AnimatedImageElement::copy() const {
    auto twin = std::make_unique<AnimatedImageElement>();
    twin->copyElementFrom(*this);
    twin->playIndex_ = playIndex_;
    twin->frameCount_ = frameCount_;
    twin->imageBytes_ = imageBytes_;
    twin->frames_ = frames_;
    twin->framesDecoded_ = framesDecoded_;
    twin->frameDelays_ = frameDelays_;
    twin->drawMode_ = drawMode_;
    twin->rotation_ = rotation_;
    return twin;
}

// Shared by the vertical and horizontal bars, which differ here only in the class of object their
// copy methods create. Range, position and rectangles are copied in one go, so the thumb rectangle
// still belongs to the copied position without a new layout.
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

// Creates the vertical class itself and fills it through the common base, so the copy keeps its
// direction by its type. A member added to VScrollBarElement alone would need its own line here,
// as copyBarFrom sees only the base part.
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

// The two half rectangles are copied with vertical_, gap_ and fixedHalfSize_, so the halves and
// the settings that go with them stay consistent in the twin.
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

// Takes the chosen colour and the custom colours along with the layout, so the twin starts from
// the same palette; later changes to color_ in one picker do not touch the other.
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
