// Image attributes: colour matrices (with the grey matrix and its flags) and the wrap
// mode, and what a colour matrix does to the pixels of an image being drawn.
#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/gdi/blend.h"
#include "platform/gdiplus/image.h"

namespace platform {

GpStatus GdipCreateImageAttributes(GpImageAttributes** attributes) {
    if (!attributes) return GpStatus::InvalidParameter;
    *attributes = new GpImageAttributes();
    return GpStatus::Ok;
}

GpStatus GdipCloneImageAttributes(const GpImageAttributes* attributes, GpImageAttributes** clone) {
    if (!attributes || !clone) return GpStatus::InvalidParameter;
    *clone = new GpImageAttributes(*attributes);
    return GpStatus::Ok;
}

GpStatus GdipDisposeImageAttributes(GpImageAttributes* attributes) {
    if (!attributes) return GpStatus::InvalidParameter;
    delete attributes;
    return GpStatus::Ok;
}

GpStatus GdipSetImageAttributesColorMatrix(GpImageAttributes* attributes, int adjustType, BOOL enable,
                                           const ColorMatrix* matrix, const ColorMatrix* grey, int flags) {
    if (!attributes || adjustType < 0 || adjustType >= ColorAdjustTypeCount) return GpStatus::InvalidParameter;
    GpImageAttributes::Adjust& adjust = attributes->adjust[adjustType];
    if (!enable) {
        adjust = GpImageAttributes::Adjust{};
        return GpStatus::Ok;
    }
    if (!matrix || flags < ColorMatrixFlagsDefault || flags > ColorMatrixFlagsAltGray) return GpStatus::InvalidParameter;
    if (flags == ColorMatrixFlagsAltGray && !grey) return GpStatus::InvalidParameter;
    adjust.enabled = true;
    adjust.matrix = *matrix;
    adjust.hasGrey = grey != nullptr;
    adjust.grey = grey ? *grey : ColorMatrix{};
    adjust.flags = flags;
    return GpStatus::Ok;
}

GpStatus GdipSetImageAttributesWrapMode(GpImageAttributes* attributes, WrapMode wrap, Argb colour, BOOL clamp) {
    if (!attributes || static_cast<int>(wrap) < 0 || static_cast<int>(wrap) > 4) return GpStatus::InvalidParameter;
    attributes->wrapMode = wrap;
    attributes->wrapColour = colour;
    attributes->wrapClamp = clamp != 0;
    return GpStatus::Ok;
}

namespace {

// The matrix in 0..255 units with the constant row scaled to 255, for one pass of
// integer pixels: out_j = sum_i in_i * m[i][j] + m[4][j] * 255.
struct PreparedMatrix {
    float m[5][4];

    explicit PreparedMatrix(const ColorMatrix& cm) {
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) m[i][j] = cm.m[i][j];
        for (int j = 0; j < 4; ++j) m[4][j] = cm.m[4][j] * 255.0f;
    }

    // Straight ARGB in, straight ARGB out, components clamped to 0..255.
    std::uint32_t apply(std::uint32_t argb) const {
        const float in[4] = {static_cast<float>((argb >> 16) & 0xFF), static_cast<float>((argb >> 8) & 0xFF),
                             static_cast<float>(argb & 0xFF), static_cast<float>(argb >> 24)};
        std::uint32_t channel[4];
        for (int j = 0; j < 4; ++j) {
            float v = in[0] * m[0][j] + in[1] * m[1][j] + in[2] * m[2][j] + in[3] * m[3][j] + m[4][j];
            // Rounds half away from zero as lround does: the value is not negative here.
            channel[j] = static_cast<std::uint32_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f);
        }
        return (channel[3] << 24) | (channel[0] << 16) | (channel[1] << 8) | channel[2];
    }
};

bool isGrey(std::uint32_t argb) {
    const std::uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    return r == g && g == b;
}

// A bitmap being drawn takes the bitmap type's settings when it has any, else the
// default type's.
const GpImageAttributes::Adjust* adjustForBitmaps(const GpImageAttributes* attributes) {
    if (!attributes) return nullptr;
    if (attributes->adjust[ColorAdjustTypeBitmap].enabled) return &attributes->adjust[ColorAdjustTypeBitmap];
    if (attributes->adjust[ColorAdjustTypeDefault].enabled) return &attributes->adjust[ColorAdjustTypeDefault];
    return nullptr;
}

// Drawing an image with an opacity sets only the alpha scale: on premultiplied pixels
// that is one multiplication of every channel.
bool onlyScalesAlpha(const GpImageAttributes::Adjust& adjust, float& scale) {
    const auto& m = adjust.matrix.m;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j) {
            if (i == 3 && j == 3) continue;
            if (m[i][j] != (i == j ? 1.0f : 0.0f)) return false;
        }
    scale = m[3][3];
    return adjust.flags == ColorMatrixFlagsDefault && scale >= 0.0f && scale <= 1.0f;
}

}  // namespace

Surface applyImageAttributes(const GpImageAttributes* attributes, const Surface& source) {
    Surface result(source);
    applyImageAttributesInPlace(attributes, result);
    return result;
}

void applyImageAttributesInPlace(const GpImageAttributes* attributes, Surface& pixels) {
    const GpImageAttributes::Adjust* adjust = adjustForBitmaps(attributes);
    if (!adjust) return;
    float alphaScale = 1.0f;
    if (onlyScalesAlpha(*adjust, alphaScale)) {
        const unsigned factor = static_cast<unsigned>(std::lround(alphaScale * 255.0f));
        for (std::uint32_t& p : pixels.pixels) p = scalePixel(p, factor);
        return;
    }
    const PreparedMatrix colours(adjust->matrix);
    const PreparedMatrix greys(adjust->hasGrey ? adjust->grey : adjust->matrix);
    // Many pictures repeat a few colours (icons, flat skins): remember the last one.
    std::uint32_t lastIn = 0, lastOut = 0;
    bool haveLast = false;
    for (std::uint32_t& p : pixels.pixels) {
        if (haveLast && p == lastIn) {
            p = lastOut;
            continue;
        }
        const std::uint32_t straight = unpremultiply(p);
        std::uint32_t out;
        if (adjust->flags != ColorMatrixFlagsDefault && isGrey(straight)) {
            out = adjust->flags == ColorMatrixFlagsSkipGrays ? straight : greys.apply(straight);
        } else {
            out = colours.apply(straight);
        }
        lastIn = p;
        lastOut = premultiply(out);
        haveLast = true;
        p = lastOut;
    }
}

}  // namespace platform
