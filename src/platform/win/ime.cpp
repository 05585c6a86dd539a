// The input-method context of a window. Committed text is delivered once, as characters
// (input.cpp); the context answers the composition queries of the text box: the last result
// and the composition form, whose point is passed to the desktop's input method, and the
// candidates' place, which is passed on in its stead.
#include <algorithm>
#include <cstring>

#include "platform/win/internal.h"

namespace platform {
namespace detail {
namespace {

// A context is named by its top-level window; the handle is only trusted after a lookup.
Window* contextWindow(Himc himc) {
    Window* w = win(Hwnd(himc.raw()));
    return (w && isTopLevel(*w)) ? w : nullptr;
}

// Hands the desktop's input method a point in client coordinates of the window the
// context was taken for, as a point of the top-level window.
void tellSpot(Window& top, Point spot) {
    State& s = state();
    if (!s.backend) return;
    Window* owner = win(top.imeWindow);
    if (owner && owner != &top) {
        Point o = originInTopLevel(*owner);
        spot.x += o.x, spot.y += o.y;
    }
    s.backend->imeSpot(top.hwnd, spot);
}

}  // namespace

void imeCommitted(Hwnd target, const std::string& gbk) {
    if (Window* top = topLevelOf(target)) top->imeResult = gbk;
}

}  // namespace detail

using namespace detail;

Himc ImmGetContext(Hwnd hwnd) {
    Window* top = topLevelOf(hwnd);
    if (!win(hwnd) || !top) return Himc();
    top->imeWindow = hwnd;
    return Himc(top->hwnd.raw());
}

BOOL ImmReleaseContext(Hwnd hwnd, Himc himc) {
    Window* top = topLevelOf(hwnd);
    return (top && contextWindow(himc) == top) ? 1 : 0;
}

BOOL ImmGetCompositionWindow(Himc himc, COMPOSITIONFORM* form) {
    Window* top = contextWindow(himc);
    if (!top || !form) return 0;
    *form = top->composition;
    return 1;
}

BOOL ImmSetCompositionWindow(Himc himc, const COMPOSITIONFORM* form) {
    Window* top = contextWindow(himc);
    if (!top || !form) return 0;
    top->composition = *form;
    if (form->dwStyle & (CFS_POINT | CFS_FORCE_POSITION)) tellSpot(*top, form->ptCurrentPos);
    return 1;
}

// The desktop's input methods show composition and candidates in one window at one spot:
// the candidates' place is that spot, below the excluded line for CFS_EXCLUDE.
BOOL ImmSetCandidateWindow(Himc himc, const CANDIDATEFORM* form) {
    Window* top = contextWindow(himc);
    if (!top || !form) return 0;
    if (form->dwStyle & CFS_EXCLUDE)
        tellSpot(*top, {form->rcArea.left, form->rcArea.bottom});
    else if (form->dwStyle & CFS_CANDIDATEPOS)
        tellSpot(*top, form->ptCurrentPos);
    return 1;
}

long ImmGetCompositionString(Himc himc, DWORD index, void* buffer, DWORD bufferLength) {
    Window* top = contextWindow(himc);
    if (!top) return 0;
    if (index == GCS_COMPSTR) return 0;  // nothing is shown as being composed here
    if (index != GCS_RESULTSTR) return IMM_ERROR_GENERAL;
    const std::string& text = top->imeResult;
    if (!buffer || bufferLength == 0) return static_cast<long>(text.size());
    std::size_t n = std::min<std::size_t>(text.size(), bufferLength);
    std::memcpy(buffer, text.data(), n);
    return static_cast<long>(n);
}

}  // namespace platform
