#include "app/online/OnlinePage.h"

// The online sounds page: the status line in its bottom strip, the result list, the pager
// under it, and the two rules that close the page area above and below. The page
// background, the status strip and the search controls are built before; the result rows
// are filled by the search.
#include <array>
#include <string>

#include "app/globals/AppGlobals.h"
#include "app/frame/AppAssets.h"
#include "app/frame/ScreenElements.h"

namespace sonivex {

namespace {

constexpr std::int32_t kRuleColour = 0xECECEC;
constexpr std::int32_t kGridColour = 0xC0C0C0;
constexpr int kPagerTop = 373;

struct ResultColumn {
    const char* header;  // never shown: the list has no header
    int width;
};
// Number, title, address (kept hidden at width 0), progress cell, row buttons.
constexpr std::array<ResultColumn, 5> kResultColumns{{
    {"音效序号", 40}, {"音效标题", 300}, {"音效地址", 0}, {"下载进度条", 105}, {"右侧附加钮", 110}}};

void buildStatusLine() {
    AppGlobals& g = globals();
    const int strip = g.statusStrip().getIndex();
    placeLabel(g.statusLine(), strip, {24, 10, 520, 24}, "状态提示:准备就绪,可以输入关键词搜索");

    StateImageButtonArgs hint;
    hint.parentIndex = strip;
    hint.left = 8, hint.top = 14, hint.width = 22, hint.height = 22;
    hint.normalImage = appAssetBytes("status_hint.png");
    g.statusHintButton().createFromImage(mainHostWindow(), hint);
}

void buildResultList() {
    ListViewElement& list = globals().resultList();
    ReportModeArgs args;
    args.parent = globals().onlineBackground().getIndex();
    args.left = 10, args.top = 5, args.width = 560, args.height = 356;
    args.rowHeight = 50;
    args.headerVisible = 0;
    args.multiSelect = 0;
    args.hotTracking = 0, args.gridLines = 1, args.bordered = 0;
    args.backColour = 0xFFFFFF;
    args.scrollBarColour = kGridColour;
    args.hotWholeRow = 1, args.headerGradient = 0, args.gloss = 1;
    list.createReportMode(mainHostWindow(), args);
    list.setGridLineColour(kGridColour);

    list.setColumnHeader(1, kResultColumns[0].header);
    for (std::size_t c = 1; c < kResultColumns.size(); ++c) {
        ColumnArgs column;
        column.width = kResultColumns[c].width;
        column.headerText = kResultColumns[c].header;
        list.insertColumn(column);
    }
    list.setColumnWidth(1, kResultColumns[0].width);
}

// Each element's left follows from the one before it, read back from the element, so the
// row keeps its spacing if one of them moves.
void buildPager() {
    AppGlobals& g = globals();
    const int page = g.onlineBackground().getIndex();
    const std::string pagerFace = appAssetBytes("pager_button.png");
    const std::string numberFace = appAssetBytes("page_number.gif");
    auto pagerButton = [&](ButtonElement& button, int left, int width, const std::string& caption,
                           const std::string& face) {
        StateImageButtonArgs args;
        args.parentIndex = page;
        args.left = left, args.top = kPagerTop, args.width = width, args.height = 25;
        args.normalImage = face;
        args.caption = caption;
        button.createFromImage(mainHostWindow(), args);
        return button.left();
    };

    int left = pagerButton(g.previousPageButton(), 110, 60, "上一页", pagerFace) + 65;
    for (std::size_t n = 0; n < kPageNumberButtons.size(); ++n) {
        left = pagerButton(g.pageNumberButton(n), left, 25, std::to_string(n + 1), numberFace) + 30;
    }

    ComboCreateArgs chooser;
    chooser.parentIndex = page;
    chooser.left = left, chooser.top = kPagerTop, chooser.width = 50, chooser.height = 25;
    chooser.maxListHeight = 260;
    chooser.listOnly = 1;
    chooser.borderColour = kGridColour;
    g.pageCombo().create(mainHostWindow(), chooser);

    pagerButton(g.nextPageButton(), g.pageCombo().left() + 55, 60, "下一页", pagerFace);
}

}  // namespace

void buildOnlinePage() {
    buildStatusLine();
    buildResultList();
    buildPager();
    AppGlobals& g = globals();
    placeFilledPicture(g.topBarRule(), g.topBar().getIndex(), {0, 63, 580, 1}, kRuleColour);
    placeFilledPicture(g.bottomRule(), 0, {70, 479, 580, 1}, kRuleColour);
}

}  // namespace sonivex
