// Files dragged in from other programs (XDND): the position is answered with "copy" where a
// window that accepts files lies under the pointer; the drop reads text/uri-list and becomes
// the same raw input as a headless drop. Names without a GBK form are skipped.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/types.h"

#include <X11/Xlib.h>

namespace platform::detail {

class DropTarget {
public:
    DropTarget(Display*& dpy, std::map<std::string, Atom>& atoms) : dpy_(dpy), atoms_(atoms) {}

    void message(const XClientMessageEvent& m);
    void selection(const XSelectionEvent& e);

private:
    static bool accepts(Point at);
    void reply(Atom type, long flag, Atom action);
    std::vector<std::string> readUriList(::Window requestor, Atom property);
    static std::string percentDecode(const std::string& text);

    Display*& dpy_;
    std::map<std::string, Atom>& atoms_;
    ::Window source_ = 0;
    ::Window target_ = 0;
    Point at_;
};

}  // namespace platform::detail
