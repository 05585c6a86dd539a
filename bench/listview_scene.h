// The list view benchmarks' scene: a shown headless host of 650x520 with one 600x480 list view,
// the library's globals made for it and everything taken down again in order (the list
// first, then the scene it stands on).
#pragma once

#include <initializer_list>
#include <memory>

#include "support/headless_scene.h"
#include "ui/listview/ListViewElement.h"

struct ListViewBenchScene : HeadlessScene {
    ListViewBenchScene() : HeadlessScene(650, 520) {}

    // A report whose first column and further columns have the widths given; white rows
    // when asked.
    void makeReport(int firstColumnWidth, std::initializer_list<int> widths, bool white = false) {
        sonivex::ReportModeArgs args;
        args.width = 600;
        args.height = 480;
        args.firstColumnWidth = firstColumnWidth;
        if (white) {
            args.backColour = 0xFFFFFF;
            args.backAlpha = 255;
        }
        list->createReportMode(window, args);
        for (int width : widths) {
            sonivex::ColumnArgs column;
            column.width = width;
            column.redraw = 0;
            list->insertColumn(column);
        }
    }

    std::unique_ptr<sonivex::ListViewElement> list = std::make_unique<sonivex::ListViewElement>();
};
