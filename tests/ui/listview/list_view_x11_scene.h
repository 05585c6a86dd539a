// What the list view's X11 tests share: the host scene with one list view on it.
#pragma once

#include "ui/listview/ListViewElement.h"
#include "ui/support/HostX11Scene.h"

namespace sonivex::testing {

class ListViewX11Scene : public HostX11Scene {
protected:
    ListViewX11Scene(int width, int height) : HostX11Scene(width, height, kTitle) {}
    void destroyElements() override { list.destroy(); }

    static constexpr const char* kTitle = "list-view";
    ListViewElement list;
};

}  // namespace sonivex::testing
