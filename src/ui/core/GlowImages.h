// Glow images: a square PNG of 2 x (s + 4) pixels for a glow size s, holding a rounded
// square of side s whose fill runs from the state colour at its centre to transparent at
// its edge, stretched over the whole image, with an 8 x 8 square at the image's centre
// left transparent. A state style in mode 1 keeps one per state colour.
#pragma once

#include <optional>
#include <string>

#include "platform/types.h"

namespace platform {
struct GpPath;
struct GpImage;
}  // namespace platform

namespace sonivex {

// The glow's PNG bytes. The corner diameter defaults to the side, the focus scale to 0.1.
// With keptImage the caller also receives the image (and disposes of it).
std::string makeGlowImage(platform::Argb centreColour, int side, std::optional<int> cornerDiameter = {},
                          std::optional<float> focusScale = {}, platform::GpImage** keptImage = nullptr);

// Adds a rounded rectangle of corner diameter d to the path, creating it when null: four
// quarter arcs from the top left clockwise, then the closing line along the left edge.
void addRoundedSquarePath(platform::GpPath*& path, float x, float y, float width, float height, float d);

}  // namespace sonivex
