// A report of eight rows under the mouse: two columns (100 and 60 pixels) under a header,
// rows of 26 pixels from y 21, and the steps the input tests share: pointing at a row,
// clicking with a key state, and a journal that records handler calls in their order.
#pragma once

#include <string>
#include <vector>

#include "ui/listview/list_view_scene.h"

namespace sonivex::testing {

// Handlers that note their name and arguments (after window and element index) in one
// shared journal, so that the order across handlers shows.
class HandlerJournal {
public:
    HandlerJournal() = default;
    HandlerJournal(const HandlerJournal&) = delete;
    HandlerJournal& operator=(const HandlerJournal&) = delete;
    ~HandlerJournal() {
        for (std::intptr_t h : handles_) platform::ReleaseCallable(h);
    }
    // A routine that notes "name a b ..." and then runs `also`, if any.
    std::intptr_t routine(const std::string& name, int argCount, std::function<void()> also = {}) {
        const std::intptr_t h = platform::RegisterCallable(
            [this, name, also](const std::intptr_t* args, int count) -> std::intptr_t {
                std::string entry = name;
                for (int i = 2; i < count; ++i) entry += " " + std::to_string(args[i]);
                entries.push_back(entry);
                if (also) also();
                return 0;
            },
            argCount);
        handles_.push_back(h);
        return h;
    }
    std::vector<std::string> entries;

private:
    std::vector<std::intptr_t> handles_;
};

class ListViewInputScene : public ListViewScene {
protected:
    static constexpr int kRows = 8;

    void makeList(ReportModeArgs args = {}) {
        args.height = args.height.value_or(300);
        if (args.firstColumnWidth == 0) args.firstColumnWidth = 100;
        ASSERT_GT(makeReport(args), 0);
        addColumns({60});
        addRows(kRows, true);
    }
    // A host point inside row k, dx pixels from its left edge.
    platform::LPARAM onRow(int k, int dx = 20) const {
        const platform::RectF r = list.getItemRect(k);
        return at(list, static_cast<int>(r.x) + dx, static_cast<int>(r.y) + 10);
    }
    // A point below every row.
    platform::LPARAM belowRows() const { return at(list, 50, 21 + kRows * 26 + 20); }
    void move(platform::LPARAM point, platform::WPARAM keys = 0) { send(list, platform::WM_MOUSEMOVE, keys, point); }
    void click(platform::LPARAM point, platform::WPARAM keys = platform::MK_LBUTTON) {
        move(point);
        send(list, platform::WM_LBUTTONDOWN, keys, point);
        send(list, platform::WM_LBUTTONUP, keys & ~platform::MK_LBUTTON, point);
    }
    // The rows whose selected flag is set, lowest first.
    std::vector<int> flagged() const {
        std::vector<int> out;
        for (int i = 1; i <= list.getItemCount(); ++i) {
            if (list.item(i)->selected != 0) out.push_back(i);
        }
        return out;
    }

    HandlerJournal journal;
};

}  // namespace sonivex::testing
