// The list view benchmarks' scene: a headless host of 650x520 with one 600x480 list view,
// the library's globals made for it and everything taken down again in order.
#pragma once

#include <initializer_list>
#include <memory>

#include "headless_host.h"
#include "ui/core/UiLibrary.h"
#include "ui/listview/ListViewElement.h"

struct ListViewBenchScene {
    ListViewBenchScene() {
        window = startHeadlessHost(host, 650, 520);
        sonivex::initUiLibrary();
        list = std::make_unique<sonivex::ListViewElement>();
    }
    ~ListViewBenchScene() {
        list.reset();
        sonivex::freeUiLibrary();
        platform::DestroyWindow(window);
        sonivex::freeModuleGlobals();
        platform::ShutdownWindowSystem();
    }
    ListViewBenchScene(const ListViewBenchScene&) = delete;
    ListViewBenchScene& operator=(const ListViewBenchScene&) = delete;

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

    sonivex::HostWindow host;
    platform::Hwnd window;
    std::unique_ptr<sonivex::ListViewElement> list;
};
