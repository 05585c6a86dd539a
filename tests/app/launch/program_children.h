// What the built program started, seen from outside: the processes of its group, and the
// window of a zenity dialog among the desktop's windows.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/types.h>

#include <string>

#include "support/ProcessTable.h"

namespace sonivex::launchtest {

// Whether a process of the group that is not a zombie runs: the program's, or one it started.
inline bool groupRuns(pid_t group) {
    return sxtest::findProcess([&](const sxtest::ProcessEntry& p) { return p.group == group && p.state != 'Z'; })
        .has_value();
}

// The window of zenity's (by its class) that is xw or inside it, three levels down at most
// (a window manager's frame); 0 when none is.
inline ::Window zenityWindowIn(Display* dpy, ::Window xw, int depth = 0) {
    XClassHint hint{};
    if (XGetClassHint(dpy, xw, &hint)) {
        const bool zenity = hint.res_name && std::string(hint.res_name) == "zenity";
        if (hint.res_name) XFree(hint.res_name);
        if (hint.res_class) XFree(hint.res_class);
        if (zenity) return xw;
    }
    ::Window rootReturn = 0, parent = 0, *children = nullptr, found = 0;
    unsigned count = 0;
    if (depth < 3 && XQueryTree(dpy, xw, &rootReturn, &parent, &children, &count))
        for (unsigned i = 0; i < count && !found; ++i) found = zenityWindowIn(dpy, children[i], depth + 1);
    if (children) XFree(children);
    return found;
}

}  // namespace sonivex::launchtest
