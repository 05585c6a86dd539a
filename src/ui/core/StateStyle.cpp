/*
 * Merges the given style values into the stored style of an element or a host and passes the
 * result on to whatever draws from it. The record is found through the window, only the given
 * fields are overwritten, and a host's own style then goes on to its skin. Mode and size are
 * stored first because the glow images depend on both.
 */
#include "ui/core/StateStyle.h"

#include "ui/core/ComponentBase.h"
#include "ui/core/Events.h"
#include "ui/core/GlowImages.h"
#include "ui/core/HostTable.h"

namespace sonivex {

using namespace platform;

namespace {

// The host's skin takes the style: colour mode, then in mode 1 the glow images.
void applyToHostSkin(ComponentBase& host, const StateStyle& style) {
    StateSkin skin;
    host.skin(&skin);
    const Hwnd owner = host.getHwnd();
    skin.setColorMode(Argb(style.normalColor), Argb(style.hoverColor), Argb(style.pressedColor),
                      Argb(style.disabledColor), style.dashStyle, style.size, static_cast<float>(style.size), owner);
    if (style.mode == 1) {
        const Margins margins{style.margins[0], style.margins[1], style.margins[2], style.margins[3]};
        skin.setImageMode(style.glowImages[0], style.glowImages[1], style.glowImages[2], style.glowImages[3],
                          style.size, static_cast<float>(style.size - 3), margins, owner);
    }
    CommonProperties values;
    values.skin = &skin;
    values.skinEnabled = 1;
    host.setCommonProperties(values);
}

}  // namespace

int setElementStyle(ComponentBase& component, const ElementStyleArgs& args) {
    const Hwnd window = component.getHwnd();
    HostRecord* host = hostTable().recordOfWindow(window);
    if (!host) return 0;
    ElementRecord* element = component.getIndex() >= 1 ? host->element(component.getIndex()) : nullptr;
    StateStyle& style = element ? element->stateStyle : host->stateStyle;
    if (args.mode) style.mode = *args.mode;
    if (args.size) style.size = *args.size;
    const std::optional<std::uint32_t> colours[4] = {args.normalColor, args.hoverColor, args.pressedColor,
                                                     args.disabledColor};
    // Arguments, fields and glowImages are matched by position, so all three must keep the order
    // normal, hover, pressed, disabled.
    std::uint32_t* fields[4] = {&style.normalColor, &style.hoverColor, &style.pressedColor, &style.disabledColor};
    for (int i = 0; i < 4; ++i) {
        if (colours[i]) *fields[i] = *colours[i];
    }
    if (args.dashStyle) style.dashStyle = *args.dashStyle;
    // Tests the stored mode, so a later call that gives only a colour still renders its image. A
    // colour left out keeps its earlier image. The margins follow the size: size 5 gives 6 on each
    // side.
    if (style.mode == 1) {
        for (int i = 0; i < 4; ++i) {
            if (colours[i]) style.glowImages[static_cast<std::size_t>(i)] = makeGlowImage(Argb(*colours[i]), style.size);
        }
        style.margins.fill(style.size + 1);
    }
    // An element's style stays in its record; the skin belongs to the host alone.
    if (!element && host->hostObject) applyToHostSkin(*host->hostObject, style);
    if (args.redraw.value_or(1) == 1) sendHostEvent(window, EVT_REDRAW_STATE, 0, 0);
    return 1;
}

}  // namespace sonivex
