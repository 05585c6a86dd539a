// A host scene with one group list at (kLeft, kTop) of the host, and the steps the group
// list tests share: creating it, filling it the way the program fills its store, and
// pointing at a header or an item.
#pragma once

#include <string>
#include <vector>

#include "ui/controls/control_scene.h"
#include "ui/grouplist/GroupListElement.h"

namespace sonivex::testing {

class GroupListScene : public ControlScene {
protected:
    int make(GroupListCreateArgs args = {}) {
        args.left = kLeft;
        args.top = kTop;
        return list.create(window, args);
    }
    // Groups "G1".."Gn" of `items` items each ("g.i", data "d g.i"), without redraws,
    // then one redraw.
    void fill(int groups, int items, int expanded = 1) {
        for (int g = 1; g <= groups; ++g) {
            list.insertGroup("G" + std::to_string(g), expanded, {}, 0);
            for (int i = 1; i <= items; ++i) {
                GroupItemArgs a;
                a.text = std::to_string(g) + "." + std::to_string(i);
                a.dataText = "d " + a.text;
                a.redraw = 0;
                list.insertItem(g, a);
            }
        }
        list.redraw();
    }
    // The packed host point at the middle of a header (item 0) or an item.
    platform::LPARAM over(int group, int item) const {
        const platform::Rect& r = item == 0 ? list.group(group)->headerRect : list.item(group, item)->itemRect;
        return at(list, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    std::vector<std::string> captions() const {
        std::vector<std::string> out;
        for (int g = 1; g <= list.getGroupCount(); ++g) out.push_back(list.group(g)->caption);
        return out;
    }

    GroupListElement list;
};

}  // namespace sonivex::testing
