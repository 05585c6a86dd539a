// Small builders the main window's pages share: the window every element is created in,
// and the plain labels and coloured pictures that the page tables place by left, top,
// width and height in a parent element (0: the window itself).
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

namespace sonivex {

class LabelElement;
class PictureElement;

struct Place {
    int left = 0, top = 0, width = 0, height = 0;
};

// The main window's native window, the host of every element of the pages.
platform::Hwnd mainHostWindow();
// A label with its caption and the label's default look; its element index.
int placeLabel(LabelElement& label, int parent, Place place, const std::string& caption);
// A picture without image, filled with the colour at the alpha; its element index.
int placeFilledPicture(PictureElement& picture, int parent, Place place, std::int32_t colour, int alpha = 255);

}  // namespace sonivex
