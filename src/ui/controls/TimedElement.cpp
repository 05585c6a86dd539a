/*
 * Creates an element, starts its timer and hands out callback thunks, with 0 as the answer when
 * the window's Fc_lbID property is below 1, except that an element created earlier gets its index
 * back before that check.
 */
#include "ui/controls/TimedElement.h"

#include "platform/win/win.h"
#include "ui/core/HostTable.h"
#include "ui/core/WindowProperties.h"

namespace sonivex {

using namespace platform;

int TimedElementBase::createTimed(const ElementCreateArgs& args, int classCode, int takesFocus) {
    if (elementIndex_ > 0) return elementIndex_;
    if (GetProp(args.host, prop::Fc_lbID) < 1) return 0;
    return create(args, classCode, takesFocus);
}

std::intptr_t TimedElementBase::startFrameTimer(int intervalMs) {
    if (GetProp(hwnd_, prop::Fc_lbID) < 1) return 0;
    return startTimer(intervalMs);
}

Thunk TimedElementBase::methodThunk(int m, int k) {
    if (GetProp(hwnd_, prop::Fc_lbID) < 1 || elementIndex_ < 1) return 0;
    const ElementRecord* own = record();
    // A released record can still be found by the lookup, so its flag is tested as well.
    if (own == nullptr || own->released) return 0;
    return makeOwnMethodThunk(m, k);
}

}  // namespace sonivex
