// Element state styles: four state colours, a dash style, a size and a mode, kept in the
// StateStyle of an element's or host's record. Mode 1 also renders a glow image per given
// colour. On a host, the style is applied to the host's own skin as well: colour mode
// from the colours, and in mode 1 whole-image mode from the glow images.
#pragma once

#include <cstdint>
#include <optional>

namespace sonivex {

class ComponentBase;

struct ElementStyleArgs {
    std::optional<std::int32_t> size = {}, mode = {};
    std::optional<std::uint32_t> normalColor = {}, hoverColor = {}, pressedColor = {}, disabledColor = {};
    std::optional<std::int32_t> dashStyle = {}, redraw = {};
};

// Stores each given value in the component's record (the element's, or for a host or an
// index that names no element, the host's); 0 when the window is no host, else 1.
int setElementStyle(ComponentBase& component, const ElementStyleArgs& args);

}  // namespace sonivex
