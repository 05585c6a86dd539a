// The sound board's lists as start-up leaves them, built into a test's main window: the
// tile list of the current category's sounds, the list of category titles and the hidden
// store of categories and sounds, each at a place of its own.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/globals/AppGlobals.h"

namespace sonivex::testing {

inline ListViewElement& soundList() { return globals().soundLists[0]; }
inline ListViewElement& resultList() { return globals().soundLists[1]; }
inline ListViewElement& categoryList() { return globals().soundLists[2]; }
inline GroupListElement& soundStore() { return globals().soundGroupList; }

// A category: a group of the store, a row of categoryList, and while it is the first, its
// sounds as rows of soundList.
inline void addCategory(const std::string& title, const std::vector<std::string>& paths) {
    const int group = soundStore().insertGroup(title);
    ItemArgs row;
    row.text = title;
    categoryList().insertItem(row);
    for (const std::string& path : paths) {
        GroupItemArgs item;
        item.text = path;
        item.dataText = path;
        soundStore().insertItem(group, item);
        if (group == 1) {
            ItemArgs tile;
            tile.text = path;
            tile.tip = path;
            soundList().insertItem(tile);
        }
    }
}

// soundList filled with category n's sounds, n current.
inline void switchToCategory(int n) {
    globals().values.currentCategory = n;
    soundList().clearItems();
    for (int i = 1; i <= soundStore().getItemCount(n); ++i) {
        ItemArgs tile;
        tile.tip = soundStore().getItemData(n, i);
        soundList().insertItem(tile);
    }
}

// The result list with its five columns (the address column at width 0), empty.
inline void buildResultList(platform::Hwnd window) {
    ReportModeArgs report;
    report.left = 150, report.top = 300, report.width = 480, report.height = 200;
    ASSERT_GT(resultList().createReportMode(window, report), 0);
    for (int width : {40, 300, 0, 105, 110}) {
        ColumnArgs column;
        column.width = width;
        resultList().insertColumn(column);
    }
}

// The three lists in the window, with "默认音效(2)" (two sounds, current) and "铃声(空)".
inline void buildSoundBoardLists(platform::Hwnd window) {
    ListModeArgs tiles;
    tiles.left = 70, tiles.top = 64, tiles.width = 430, tiles.height = 300, tiles.tileWidth = 123,
    tiles.tileHeight = 38;
    ASSERT_GT(soundList().createListMode(window, tiles), 0);
    ReportModeArgs report;
    report.left = 500, report.top = 64, report.width = 150, report.height = 300;
    ASSERT_GT(categoryList().createReportMode(window, report), 0);
    GroupListCreateArgs store;
    store.left = 0, store.top = 480, store.width = 40, store.height = 40;
    ASSERT_GT(soundStore().create(window, store), 0);
    addCategory("默认音效(2)", {"C:\\音效\\掌声.mp3", "C:\\音效\\欢呼.mp3"});
    addCategory("铃声(空)", {});
    globals().values.currentCategory = 1;
}

}  // namespace sonivex::testing
