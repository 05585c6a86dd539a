/*
 * Copies a place and a look into a creation record and creates the element in the main window;
 * fields not set here keep the record's defaults.
 */
#include "app/frame/ScreenElements.h"

#include "app/globals/AppGlobals.h"

namespace sonivex {

platform::Hwnd mainHostWindow() { return globals().mainFrame.getHwnd(); }

// The returned index can serve as `parent` in a later call, nesting that element in this one.
int placeLabel(LabelElement& label, int parent, Place place, const std::string& caption) {
    LabelCreateArgs args;
    args.parentIndex = parent;
    args.left = place.left, args.top = place.top, args.width = place.width, args.height = place.height;
    args.caption = caption;
    return label.create(mainHostWindow(), args);
}

int placeFilledPicture(PictureElement& picture, int parent, Place place, std::int32_t colour, int alpha) {
    PictureCreateArgs args;
    args.parentIndex = parent;
    args.left = place.left, args.top = place.top, args.width = place.width, args.height = place.height;
    args.backColor = colour;
    args.backAlpha = alpha;
    return picture.create(mainHostWindow(), args);
}

}  // namespace sonivex
