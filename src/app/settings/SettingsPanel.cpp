/*
 * Makes the lines and captions of the settings page as children of its scroll panel, which must
 * already be created, because each element takes the panel's index as its parent.
 */
#include "app/settings/SettingsPanel.h"

#include "app/globals/AppGlobals.h"

namespace sonivex {

int settingsPanelIndex() { return globals().settingsPanel().getIndex(); }

void placePanelLine(MovableTextElement& line, Place place, std::uint32_t colour) {
    MovableTextCreateArgs args;
    args.host = mainHostWindow();
    args.parentIndex = settingsPanelIndex();
    args.left = place.left, args.top = place.top, args.width = place.width, args.height = place.height;
    args.properties.backColor = platform::ColorRef(colour);
    args.properties.backAlpha = 50;
    line.create(args);
}


void placePanelCaption(LabelElement& label, Place place, const std::string& text) {
    LabelCreateArgs args;
    args.parentIndex = settingsPanelIndex();
    args.left = place.left, args.top = place.top, args.width = place.width;
    // A height of 0, as the section headers and the version line pass, leaves the default of
    // LabelCreateArgs in force.
    if (place.height > 0) args.height = place.height;
    args.caption = text;
    args.horizontalAlignment = 0;
    args.verticalAlignment = 1;
    args.multiLine = 0;
    args.ellipsis = 0;
    label.create(mainHostWindow(), args);
}

}  // namespace sonivex
