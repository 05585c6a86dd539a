// The 5 x 5 colour matrix that image attributes apply when an image is drawn, its
// presets, and the tinting of icons in the skin colour.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/types.h"

namespace platform {
struct GpImageAttributes;
}

namespace sonivex {

// Row-major, entry = 5 x row + column. A colour is the row vector (r, g, b, a, 1) with
// components 0..1; output component j = sum over rows i of input i x entry (i, j).
// Row 3 is what the source alpha adds to each component, row 4 the constant offsets.
class ColorMatrix {
public:
    static constexpr int kEntries = 25;

    ColorMatrix() { reset(); }

    void reset();
    const std::array<float, kEntries>& values() const { return values_; }
    // Takes the array only when it holds exactly 25 entries.
    bool setValues(const std::vector<float>& values);
    float entry(int index) const { return index >= 0 && index < kEntries ? values_[index] : 0.0f; }

    void setEntry15(float v) { values_[15] = v; }
    void setEntry16(float v) { values_[16] = v; }
    void setEntry17(float v) { values_[17] = v; }
    void setEntry18(float v) { values_[18] = v; }
    void setOffset(float v);

    // The presets write only their own entries; reset first for a clean preset.
    void grayscale();
    void invert();
    void setDiagonal(float v);
    void saturation(float s);
    void hueRotate(int degrees);

private:
    std::array<float, kEntries> values_{};
};

void resetMatrixToIdentity(ColorMatrix& matrix);

// Puts the matrix (and a grey matrix when one is given) into image attributes; true when
// accepted. Flags and adjust type 0 are the defaults. The status goes to lastGdipStatus.
bool applyColorMatrix(platform::GpImageAttributes* attributes, const ColorMatrix& matrix,
                      const ColorMatrix* greyMatrix = nullptr, int flags = 0, int adjustType = 0);

// A width x height PNG of the image stretched over it, recoloured: every pixel gets the
// colour added in proportion to its own alpha, and its alpha is scaled by alphaScale.
// Black icon pixels thus take the colour; transparent ones stay transparent. Bytes that
// do not decode give a transparent image of that size.
std::string tintedImageCopy(int width, int height, const std::string& imageBytes,
                            platform::ColorRef colour, int alphaScale);

// A PNG of the image in grey, at its own size and alpha, for disabled buttons and items.
// The red weight is 0.229, so a grey copy of white comes out slightly darker than white.
// Bytes that do not decode give an empty result.
std::string colorMatrixImageCopy(const std::string& imageBytes);

}  // namespace sonivex
