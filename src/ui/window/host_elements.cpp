// HostWindow: what the elements on the host ask of it through the host's record, so that
// an element composes and presents without knowing the host's class.
#include "ui/window/HostComposition.h"
#include "ui/window/HostWindow.h"

namespace sonivex {

using namespace platform;

Hdc HostWindow::composeForPresent(std::optional<int> elementIndex, std::optional<Rect> area, Rect* composed) {
    RenderRequest request = fadingRequest(hwnd_);
    request.elementIndex = area ? std::nullopt : elementIndex;
    request.dirtyRect = area;
    return recomposeLayer(hwnd_, request, composed);
}

Hdc HostWindow::composeElementPicture(int elementIndex) {
    RenderRequest request;
    request.elementIndex = elementIndex;
    return renderChildren(hwnd_, request);
}

}  // namespace sonivex
