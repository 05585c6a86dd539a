// Fonts for captions, measuring a text before painting it, centring one box in another,
// an image's format as text, and system icons as PNG bytes.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace platform {
struct GpFont;
struct GpImage;
struct GpStringFormat;
}  // namespace platform

namespace sonivex {

// A GDI+ font of the family (program text), size, style bits (1 bold, 2 italic,
// 4 underline, 8 strikeout) and unit; nullptr when the family is not installed. The
// caller deletes it. GdipCreateFont's status goes to lastGdipStatus.
platform::GpFont* createGdipFont(const std::string& family, float size, int style, int unit = 0);

// The text's width on an anti-aliased grid-fitted canvas, floor + 1; out height the
// same and box the measured box. A family that is not installed measures 1 x 1.
int measureText(const std::string& text, const std::string& family, int size, int style,
                platform::GpStringFormat* format, int& height, platform::RectF& box);
int measureText(const std::string& text, const std::string& family, int size, int style,
                platform::GpStringFormat* format = nullptr);

struct TextSize {
    int width = 0;
    int height = 0;
    friend constexpr bool operator==(TextSize, TextSize) = default;
};
// Measured inside (0, 0, layoutWidth, layoutHeight), truncated; {0, 0} without a font.
TextSize measureTextInRect(const std::string& text, const std::string& family, int size, int style,
                           int layoutWidth, int layoutHeight, platform::GpStringFormat* format = nullptr);

// {outer / 2 - inner / 2} in both directions into point; returns x, or y with the flag.
float centreOffset(float outerWidth, float outerHeight, float innerWidth, float innerHeight, bool wantY,
                   platform::PointF& point);

// The image's raw format GUID as text ("{B96B3CAF-...}" for PNG); the all-zero GUID
// text when GDI+ cannot tell (no image).
std::string imageRawFormatText(platform::GpImage* image);

// The icons of a system library as PNG bytes, one entry per number (empty when the icon
// is missing). Icons come from the PNG set shipped under the assets folder
// (icons/<library name>/<number>.png); no library is ever loaded. An unknown library
// leaves the list as it was.
void loadIconAsPng(const std::string& dllName, const std::vector<int>& numbers, std::vector<std::string>& icons);

}  // namespace sonivex
