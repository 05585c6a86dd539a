// Operations on a host window as a whole: keeping a frame host's attached windows in
// place and in step with its visibility, reaching the child windows bound as child hosts,
// clearing the host's cursor element, and the hook through which the host window
// procedure lets these (and the shadow window) follow its shows, hides and moves.
#pragma once

#include <optional>

#include "platform/types.h"

namespace sonivex {

// Show mode 1: act on the attached windows whose visibility is the host's present one
// (the host is about to change): show them when the host is hidden now, else hide them,
// except that with the hide gate set and a non-zero show flag they are left alone. Show
// mode 0: move each one by its offset from the host's top-left, keeping its size.
// Only a frame host ("CK_Fcck" = 1) with a host record does either; pending messages are
// handled after each attached window.
void moveAttachedWindows(platform::Hwnd host, std::optional<int> showMode = {}, std::optional<int> hideGate = {},
                         std::optional<int> showFlag = {});
// Sends MSG_HOST_REDRAW to every visible direct child window bound as a child host
// ("Fc_Cjwzj" = 1), and recurses into each of them.
void broadcastToAttachedChildren(platform::Hwnd window);
// WM_NCACTIVATE (1, 0) and a full invalidation to every visible direct child window
// (with skipChildHosts, except child hosts), recursing with the skip flag clear.
void invalidateAttachedChildren(platform::Hwnd window, bool skipChildHosts);
// The host record's cursor element becomes 0; nothing for a window that is no host.
void clearCursorElement(platform::Hwnd window);

// Called by the host window procedure for every message before its own handling: shows,
// hides and moves reach the attached windows and the shadow window.
void onHostWindowMessage(platform::Hwnd host, platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam);

}  // namespace sonivex
