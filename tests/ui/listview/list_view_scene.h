// A host scene with one list view at (kLeft, kTop) of the host, and the few steps every
// list view test takes: creating it in either mode and filling it without redraws.
#pragma once

#include <future>
#include <string>
#include <thread>

#include "ui/controls/control_scene.h"
#include "ui/core/ItemLock.h"
#include "ui/listview/ListViewElement.h"

namespace sonivex::testing {

// Holds an item lock from another thread, as a worker filling the list would, until
// release() or its end.
class ForeignLockHolder {
public:
    explicit ForeignLockHolder(ItemLock& lock)
        : thread_([this, &lock] {
              lock.enter();
              held_.set_value();
              release_.get_future().wait();
              lock.leave();
          }) {
        held_.get_future().wait();
    }
    ForeignLockHolder(const ForeignLockHolder&) = delete;
    ForeignLockHolder& operator=(const ForeignLockHolder&) = delete;
    ~ForeignLockHolder() { release(); }
    void release() {
        if (!thread_.joinable()) return;
        release_.set_value();
        thread_.join();
    }

private:
    std::promise<void> held_, release_;
    std::thread thread_;
};

class ListViewScene : public ControlScene {
protected:
    int makeReport(ReportModeArgs args = {}) {
        args.left = kLeft;
        args.top = kTop;
        return list.createReportMode(window, args);
    }
    int makeIcons(ListModeArgs args = {}) {
        args.left = kLeft;
        args.top = kTop;
        return list.createListMode(window, args);
    }
    // Appends rows "1".."n" (text and data alike) without redrawing, then redraws once.
    void addRows(int n, bool withData = false) {
        for (int i = 1; i <= n; ++i) {
            ItemArgs row;
            row.text = std::to_string(i);
            if (withData) row.data = "data " + std::to_string(i);
            row.redraw = 0;
            list.insertItem(row);
        }
        list.redraw();
    }
    void addColumns(std::initializer_list<int> widths) {
        for (int w : widths) {
            ColumnArgs c;
            c.width = w;
            c.redraw = 0;
            list.insertColumn(c);
        }
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (int i = 1; i <= list.getItemCount(); ++i) out.push_back(list.item(i)->text);
        return out;
    }

    ListViewElement list;
};

}  // namespace sonivex::testing
