// The include layout of a source tree: reads every `#include "..."` line under a root,
// groups the files into modules and reports what breaks the layout: a cycle among modules,
// an include from a lower layer into a higher one, and a file that lies in no layer.
//
// Modules. A header and the source of the same name in its folder are one module
// (Foo.h + Foo.cpp). Every other file is a module of its own: a header without such a
// source (gdi.h, ListViewElement.h) and a source without such a header, such as the split
// sources named after the area they implement rather than after a header
// (listview_hit.cpp, host_paint.cpp, endsignals.cpp, and blit.cpp for gdi.h). No name rule
// places those under one header: listview_* belongs to ListViewElement.h, windows.cpp is
// not win.h's, and includes are sorted, so the first one names no owner. Nothing includes a
// source, so a split source never closes a cycle; its includes still count for the layers.
//
// Layers are the top folders under the root, lowest first; a file may include files of its
// own layer and of the layers below. Files directly in the root (the program's entry)
// stand above every layer. The folders inside one layer can be given an order of their own
// the same way (checkFolderOrder): a file under app/board may include app/board, and the
// folders of app listed below board, but never one listed above it.
//
// An include resolves as the compiler resolves a quoted include with the root as the
// include folder: beside the including file first, then under the root. One that names no
// file under the root (a library header written with quotes) is no part of the graph.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace testutil {

struct IncludeFindings {
    // One text per cycle: its modules, then one "file:line includes ..." line per edge.
    std::vector<std::string> cycles;
    // One text per include that runs from a lower layer (or folder) into a higher one.
    std::vector<std::string> backIncludes;
    // One text per file in a folder that is no layer (or no folder of the layer's order).
    std::vector<std::string> outsideLayers;
    // Headers and sources checked: none means the root was wrong, not that the tree is clean.
    std::size_t filesRead = 0;

    bool clean() const { return cycles.empty() && backIncludes.empty() && outsideLayers.empty(); }
    // Every finding, one paragraph each.
    std::string text() const;
};

// Checks the tree under root (the include folder). Paths in the findings are written as
// the root's own folder name followed by the path under it ("src/ui/core/Events.cpp:12").
IncludeFindings checkIncludes(const std::filesystem::path& root, const std::vector<std::string>& layers);

// Checks the order of the folders of one layer under root ("app" with its folders, lowest
// first): reports each include from a folder into one listed above it, naming its file and
// line and the two folders, and each file of the layer in a folder the list leaves out.
// Files directly in the layer's folder stand above its folders. Cycles are checkIncludes'.
IncludeFindings checkFolderOrder(const std::filesystem::path& root, const std::string& layer,
                                 const std::vector<std::string>& folders);

}  // namespace testutil
