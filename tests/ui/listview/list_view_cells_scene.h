// The scene of the cell tests: a shown 360 x 150 report of three columns (100, 100, 60)
// and white rows, buttons added without repaints, and what reached the screen since the
// last look.
#pragma once

#include <algorithm>
#include <vector>

#include "platform/backend/headless/Headless.h"
#include "ui/listview/list_view_scene.h"

namespace sonivex::testing {

class ListViewCellsScene : public ListViewScene {
protected:
    void makeTable(int rows = 3) {
        ReportModeArgs args;
        args.width = 360;
        args.height = 150;
        args.firstColumnWidth = 100;
        args.backColour = 0xFFFFFF;
        args.backAlpha = 255;
        ASSERT_GT(makeReport(args), 0);
        addColumns({100, 60});
        addRows(rows);
        platform::ShowWindow(window, platform::SW_SHOWNOACTIVATE);
        pump();
        platform::headless::takePresentedAreas(window);
    }
    static CellButtonArgs quiet() {
        CellButtonArgs b;
        b.redraw = 0;
        return b;
    }
    const ListViewCellButton& buttonAt(int item, int column, int b) const {
        const auto& buttons = column == 1 ? list.item(item)->buttons : list.cell(item, column)->buttons;
        return buttons.at(static_cast<std::size_t>(b - 1));
    }
    // Which rows of the element reached the screen since the last call, told by the
    // middle of each row's first column.
    std::vector<int> presentedRows() {
        pump();
        const std::vector<platform::Rect> shown = platform::headless::takePresentedAreas(window);
        std::vector<int> rows;
        for (int row = 1; row <= list.getItemCount(); ++row) {
            const platform::RectF r = list.getItemRect(row);
            const int x = kLeft + static_cast<int>(r.x) + 50, y = kTop + static_cast<int>(r.y + r.h / 2);
            if (std::any_of(shown.begin(), shown.end(), [&](const platform::Rect& a) {
                    return x >= a.left && x < a.right && y >= a.top && y < a.bottom;
                })) {
                rows.push_back(row);
            }
        }
        return rows;
    }
};

}  // namespace sonivex::testing
