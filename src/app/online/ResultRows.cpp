/*
 * Builds the rows of the result list, for the restore from the saved file here and for other
 * callers that have their fields ready. addResultRow inserts an empty row, then fills its cells,
 * styles the progress cell and adds the buttons, all without repainting, so the caller must redraw
 * the list once after the last row.
 */
#include "app/online/ResultRows.h"

#include "app/board/ListFiles.h"
#include "app/core/ResultListFile.h"
#include "app/frame/AppAssets.h"
#include "app/frame/AppLook.h"
#include "app/globals/AppGlobals.h"
#include "ui/core/ComponentFonts.h"

namespace sonivex {

namespace {

constexpr int kResultFontSize = 14;

// The pictures are named by pointers to members, so one constant table serves whatever set of
// pictures a fill has loaded.
struct ResultButton {
    const char* text;
    int left;
    std::string ResultRowPictures::*normal;
    std::string ResultRowPictures::*hot;
};
// The order is the button number the click handler switches on: 1 plays, 2 edits, 3 collects. With
// a width of 20, the left edges leave gaps of 5: the first button ends at 25 and the next starts
// at 30.
constexpr ResultButton kResultButtons[] = {
    {"播放", 5, &ResultRowPictures::play, &ResultRowPictures::playHot},
    {"修改", 30, &ResultRowPictures::edit, &ResultRowPictures::editHot},
    {"收藏", 55, &ResultRowPictures::favourite, &ResultRowPictures::favouriteHot},
};

}  // namespace

// Filled by position, so this order must follow the members: the icon, then each button's normal
// picture before its hot one.
ResultRowPictures ResultRowPictures::load() {
    return {appAssetBytes("result_icon.png"),     appAssetBytes("play_button.png"),
            appAssetBytes("play_button_hot.png"), appAssetBytes("edit_button.png"),
            appAssetBytes("edit_button_hot.png"), appAssetBytes("favourite_button.png"),
            appAssetBytes("favourite_button_hot.png")};
}

// Rows count from 1, so 0, which addResultRow returns for a refused row, is never a result row.
bool isResultRow(int row) {
    const ListViewElement& list = globals().resultList();
    return list.isCreated() && row >= 1 && row <= list.getItemCount();
}

int addResultRow(const std::vector<std::string>& fields, const ResultRowPictures& pictures) {
    ListViewElement& list = globals().resultList();
    if (!list.isCreated()) return 0;
    const AppLook& look = appLook();
    ItemArgs args;
    args.font = makeFontSpec(look.uiFontName, static_cast<std::int32_t>(look.textColour.value), 0, kResultFontSize, 0,
                             0, 0);
    args.redraw = 0;
    const int row = list.insertItem(args);
    if (row == 0) return 0;
    for (std::size_t j = 0; j < fields.size(); ++j) {
        CellChange cell;
        // Fields count from 0 and columns from 1: for a number, a title and an address, the
        // address at index 2 lands in column 3, where the preview reads it.
        cell.column = static_cast<int>(j) + 1;
        cell.text = fields[j];
        cell.redraw = 0;
        list.setCell(row, cell);
        CellChange icon;
        icon.column = 2;
        icon.icon = pictures.icon;
        icon.redraw = 0;
        list.setCell(row, icon);
    }
    ProgressStyleArgs progress;
    progress.width = 90, progress.height = 15;
    list.setProgressCellStyle(row, kResultProgressColumn, progress);
    ProgressColours colours;
    // The skin colour is copied into the row as it is added.
    colours.barColour = static_cast<std::int32_t>(look.skinColour.value);
    colours.barAlpha = 255;
    colours.repaint = 0;
    list.setProgressColours(row, kResultProgressColumn, colours);
    for (const auto& button : kResultButtons) {
        CellButtonArgs args;
        args.text = button.text;
        args.width = 20, args.height = 20;
        args.kind = 2;
        args.normalImage = pictures.*button.normal;
        args.hotImage = pictures.*button.hot;
        args.pressedImage = pictures.*button.normal;
        args.offset = ValuePair{button.left, 14};
        args.redraw = 0;
        list.addCellButton(row, kResultButtonColumn, args);
    }
    return row;
}

void loadResultList() {
    if (!globals().resultList().isCreated()) return;
    const std::string path = resultListFilePath();
    const std::string bytes = readListFile(path);
    const auto results = parseResultList(bytes);
    // Skipped entries are reported together with the bytes as read; the rows that did parse are
    // still added below.
    reportDamagedFile(path, bytes, results.skipped);
    const auto pictures = ResultRowPictures::load();
    for (const auto& row : results.rows) addResultRow(row, pictures);
    globals().resultList().redraw();
}

}  // namespace sonivex
