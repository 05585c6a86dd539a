// The skin's modes, accessors and record keeping. Painting is in StateSkinDraw.cpp.
#include "ui/draw/StateSkin.h"

#include <cmath>

#include "ui/draw/canvas_internal.h"

namespace sonivex {

using platform::Argb;
using platform::RectF;

namespace {

// In setAll, a float width or height within this distance of zero means that no rectangle was
// given.
constexpr float kFloatZero = 0.0000001f;

bool isValidState(int state) { return state >= 0 && state <= 3; }

}  // namespace

// The counterpart of the packing in parseNineGridImage: 0x00200040 gives width 64 and height 32.
// Sizes up to 32767 come back unchanged.
ImageSize StateSkin::sizeFromParse(std::int32_t packed) {
    // Each half is a signed 16-bit value.
    return {static_cast<std::int16_t>(packed & 0xFFFF), static_cast<std::int16_t>((packed >> 16) & 0xFFFF)};
}

// The colours are kept in the rect of state 0 and the dash style in its boundWindow, where
// drawColorMode reads them. Anything that later writes those fields, such as setAll or
// setAllStateRects, therefore changes the outline.
int StateSkin::setColorMode(Argb normal, Argb hover, Argb pressed, Argb disabled, int dashStyle,
                            int borderWidth, float cornerRadius, platform::Hwnd ownerWindow) {
    if (normal.value == 0) return 0;
    colorMode_ = 1;
    isSet_ = 1;
    imageMode_ = 0;
    ownerWindow_ = ownerWindow;
    auto orNormal = [&](Argb c) { return static_cast<std::int32_t>(c.value == 0 ? normal.value : c.value); };
    states_[0].rect = {static_cast<std::int32_t>(normal.value), orNormal(hover), orNormal(pressed),
                       orNormal(disabled)};
    cornerRadius_ = canvas_detail::truncated(cornerRadius);  // NaN and huge radii saturate
    borderWidth_ = borderWidth < 1 ? 1 : borderWidth;
    states_[0].boundWindow = dashStyle;
    return 1;
}

// The fallbacks are resolved here, so drawImageMode can index images_ directly. The state records
// are left untouched, and an empty normal image returns before anything is changed.
int StateSkin::setImageMode(const std::string& normal, const std::string& hover, const std::string& pressed,
                            const std::string& disabled, int borderWidth, float cornerRadius,
                            const Margins& margins, platform::Hwnd ownerWindow) {
    if (normal.empty()) return 0;
    colorMode_ = 0;
    imageMode_ = 1;
    isSet_ = 1;
    cornerRadius_ = canvas_detail::truncated(cornerRadius);  // NaN and huge radii saturate
    images_ = {normal, hover.empty() ? normal : hover, pressed.empty() ? normal : pressed,
               disabled.empty() ? normal : disabled};
    ownerWindow_ = ownerWindow;
    borderWidth_ = borderWidth < 1 ? 1 : borderWidth;
    margins_ = margins;
    return 1;
}

// The skin is reset before the arguments are checked, so a failed call leaves it unset, whereas
// the other two setters keep the old look when their normal value is missing. With both mode flags
// at 0, draw takes the nine-grid path.
int StateSkin::setNineGridMode(const std::string& normal, const std::optional<std::string>& hover,
                               const std::optional<std::string>& pressed,
                               const std::optional<std::string>& disabled, std::optional<int> cornerRadius,
                               std::optional<int> borderSize, int drawMode, const IntQuad& rect,
                               const RectF& rectF, std::int32_t boundWindow, std::int32_t boundElement) {
    isSet_ = 0;
    colorMode_ = 0;
    imageMode_ = 0;
    for (SkinStateRecord& record : states_) {
        record.cells.clear();
        record.imageBytes.clear();
        record.plain = 0;
        record.drawMode = drawMode;
        record.boundWindow = boundWindow;
        record.boundElement = boundElement;
        record.rect = rect;
        record.rectF = rectF;
    }
    cornerRadius_ = 0;
    borderWidth_ = 0;
    area_ = {};
    imageSizes_ = {};
    if (normal.empty()) return 0;

    // The defaults apply only to values not given; an explicit 0 is kept, and a border of 0 makes
    // draw mode 1 paint nothing.
    cornerRadius_ = cornerRadius.value_or(10);
    borderWidth_ = borderSize.value_or(3);
    imageSizes_[0] = sizeFromParse(parseNineGridImage(normal, states_[0]));
    if (imageSizes_[0].width == 0 || imageSizes_[0].height == 0) return 0;

    // A state image given but empty counts as not given: the state takes the normal
    // look instead of drawing nothing, so a button cannot vanish under the mouse.
    const std::optional<std::string>* others[3] = {&hover, &pressed, &disabled};
    // Index k addresses the record and k - 1 the argument, because the normal state is not in the
    // list. A non-empty image that cannot be read is not replaced by the normal look: its size is
    // 0 and it draws nothing.
    for (int k = 1; k <= 3; ++k) {
        if (others[k - 1]->has_value() && !(*others[k - 1])->empty()) {
            imageSizes_[k] = sizeFromParse(parseNineGridImage(**others[k - 1], states_[k]));
        } else {
            // The whole record can be copied because the loop above gave all four the same mode,
            // rectangles and bindings.
            states_[k] = states_[0];
            imageSizes_[k] = imageSizes_[0];
        }
    }
    isSet_ = 1;
    return 1;
}

// Empties the nine-grid pictures and sizes but leaves the mode flags, images_, the text, the owner
// window and the records' rectangles and bindings. To switch modes, call one of the mode setters.
void StateSkin::clear() {
    isSet_ = 0;
    cornerRadius_ = 0;
    borderWidth_ = 0;
    for (SkinStateRecord& record : states_) {
        record.imageBytes.clear();
        record.cells.clear();
        record.plain = 0;
    }
    area_ = {};
    imageSizes_ = {};
}

void StateSkin::setAllStateRects(const IntQuad& rect, const RectF& rectF) {
    for (SkinStateRecord& record : states_) {
        record.rect = rect;
        record.rectF = rectF;
    }
}

IntQuad StateSkin::stateRect(int state, const std::optional<IntQuad>& rect) {
    if (!isValidState(state)) return states_[0].rect;
    if (rect) states_[state].rect = *rect;
    return states_[state].rect;
}

RectF StateSkin::stateRectF(int state, const std::optional<RectF>& rectF) {
    if (!isValidState(state)) return states_[0].rectF;
    if (rectF) states_[state].rectF = *rectF;
    return states_[state].rectF;
}

// Without an argument this only reads; an empty string given is stored like any other.
std::string StateSkin::text(const std::optional<std::string>& text) {
    if (text) text_ = *text;
    return text_;
}

// Zero and empty mean "leave as it is", so a border or radius of 0 has to go through
// setBorderAndRadius. The set flag and the mode flags do not change.
void StateSkin::setAll(const SkinValues& v) {
    if (v.border != 0) borderWidth_ = v.border;
    if (v.radius != 0) cornerRadius_ = v.radius;
    for (int k = 0; k < 4; ++k) {
        if (v.images[k].empty()) continue;
        imageSizes_[k] = sizeFromParse(parseNineGridImage(v.images[k], states_[k]));
    }
    // Both right and bottom must be nonzero: {5, 5, 0, 20} is ignored as a whole, not applied in
    // part.
    const bool rectGiven = v.rect[2] != 0 && v.rect[3] != 0;
    const bool rectFGiven = std::fabs(v.rectF.w) > kFloatZero && std::fabs(v.rectF.h) > kFloatZero;
    for (SkinStateRecord& record : states_) {
        // Optional rather than zero-means-absent, since 0 is itself a valid mode.
        if (v.drawMode) record.drawMode = *v.drawMode;
        if (v.boundWindow != 0) record.boundWindow = v.boundWindow;
        if (v.boundElement != 0) record.boundElement = v.boundElement;
        if (rectGiven) record.rect = v.rect;
        if (rectFGiven) record.rectF = v.rectF;
    }
}

// Mode, bindings and rectangles are taken from state 0 alone, so differences set per state through
// stateRect or stateRectF are not carried. In colour mode rect and boundWindow hold the colours
// and the dash style.
SkinValues StateSkin::getAll() const {
    SkinValues v;
    v.border = borderWidth_;
    v.radius = cornerRadius_;
    for (int k = 0; k < 4; ++k) v.images[k] = states_[k].imageBytes;
    v.drawMode = states_[0].drawMode;
    v.boundWindow = states_[0].boundWindow;
    v.boundElement = states_[0].boundElement;
    v.rect = states_[0].rect;
    v.rectF = states_[0].rectF;
    return v;
}

// Marks the skin as set even when neither value is given, and returns the radius in force after
// the call.
int StateSkin::setBorderAndRadius(std::optional<int> border, std::optional<int> radius) {
    isSet_ = 1;
    if (border) borderWidth_ = *border;
    if (radius) cornerRadius_ = *radius;
    return cornerRadius_;
}

}  // namespace sonivex
