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

// Each output colour channel comes from its own input channel and the alpha, and the
// output alpha from the alpha alone (a tint, a per-channel scale or offset).
bool keepsChannelsApart(const ColorMatrix& cm) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            if (i != j && cm.m[i][j] != 0.0f) return false;
    return true;
}

// For such a matrix a premultiplied pixel's result is, channel by channel, a function of
// that channel's value and the alpha. Each (alpha, value) met is worked out once, by the
// whole computation on a pixel of that value in every channel (the zero terms add exact
// zeros, so the values are those of the pixel itself), and looked up after that.
class ChannelTables {
public:
    explicit ChannelTables(const PreparedMatrix& matrix) : matrix_(matrix), tables_(new Table[256]) {}
    std::uint32_t apply(std::uint32_t p) {
        const unsigned a = p >> 24;
        Table& t = tables_[a];
        if (!met_[a]) {
            std::fill_n(t.known, 256, false);
            t.alpha = premultiply(matrix_.apply(a << 24)) >> 24;
            met_[a] = true;
        }
        const unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        return (t.alpha << 24) | (std::uint32_t{value(t, a, r, 0)} << 16) | (std::uint32_t{value(t, a, g, 1)} << 8) |
               value(t, a, b, 2);
    }

private:
    struct Table {
        std::uint32_t alpha;
        bool known[256];
        std::uint8_t channel[3][256];
    };
    std::uint8_t value(Table& t, unsigned a, unsigned c, int which) {
        if (!t.known[c]) {
            const std::uint32_t out = premultiply(matrix_.apply(unpremultiply(a << 24 | c << 16 | c << 8 | c)));
            t.channel[0][c] = static_cast<std::uint8_t>(out >> 16);
            t.channel[1][c] = static_cast<std::uint8_t>(out >> 8);
            t.channel[2][c] = static_cast<std::uint8_t>(out);
            t.known[c] = true;
        }
        return t.channel[which][c];
    }
    const PreparedMatrix& matrix_;
    std::unique_ptr<Table[]> tables_;  // a table is set up when its alpha is first met
    bool met_[256] = {};
};

// Below this many pixels, tabling 256 values per alpha costs more than it saves.
constexpr std::size_t kTabledFrom = 4096;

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
    if (adjust->flags == ColorMatrixFlagsDefault && pixels.pixels.size() >= kTabledFrom &&
        keepsChannelsApart(adjust->matrix)) {
        ChannelTables tables(colours);
        for (std::uint32_t& p : pixels.pixels) p = tables.apply(p);
        return;
    }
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
