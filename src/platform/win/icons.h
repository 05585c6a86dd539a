// The program's own icons. On Win32 they are icon-group resources of the executable; here an
// icon group is a set of PNG pictures shipped in the assets folder's ui/: the group named
// "NAME" is "name.png" (its 16 x 16 picture) and "name_<size>.png" for its other sizes
// (16 to 256). The group with the id 129 is the program's default group, "DEFAULT_ICON".
#pragma once

#include <string>

#include "platform/types.h"
#include "platform/win/messages.h"

namespace platform {

inline constexpr UINT IMAGE_ICON = 1;
inline constexpr WPARAM ICON_SMALL = 0;
inline constexpr WPARAM ICON_BIG = 1;
inline constexpr int kDefaultIconGroupId = 129;

// The picture of the icon group `name` that best fits cx x cy (the same size, else the next
// larger, else the largest), as an icon of cx x cy (its own size where cx or cy is 0). Only
// IMAGE_ICON is offered; `module` and `flags` are accepted as Win32 takes them. 0 when the
// group or a picture of it cannot be read, and for a name that is no resource name
// (letters, digits, "_" and "-", or "#" and a number): a name never reaches outside the
// icon folder.
Hicon LoadImage(Hmodule module, const std::string& name, UINT type, int cx, int cy, UINT flags);

// The program's own icon group (the id 129, else "DEFAULT_ICON"), its pictures that fit
// 16 x 16 and 32 x 32 each made an icon at its own size: the small and the big window
// icon. When there is no group, neither is written; returns whether there was one.
bool loadDefaultIcons(Hicon* small, Hicon* big);

}  // namespace platform
