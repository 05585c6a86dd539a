// The local sounds page: the sound board (a list of tiles) with its folding category list,
// the hidden store of every category and sound, and the bottom strip with the play
// progress and the volume. The page background is built before; start-up fills the store
// and the lists, restores the volume and gives the skin-coloured images.
#include "app/board/LocalPage.h"


#include "app/globals/AppGlobals.h"
#include "app/frame/AppAssets.h"
#include "app/frame/AppLook.h"
#include "app/frame/ScreenElements.h"
#include "app/board/Volume.h"
#include "platform/win/win.h"

namespace sonivex {

namespace {

constexpr std::int32_t kLineColour = 0xC0C0C0;
// The category list's ground and the rule between its titles and the board.
constexpr std::int32_t kCategoryGrey = 0xECECEC;
// The page a store that is never shown is bound to: the program selects only 1 to 5.
constexpr int kStorePage = 6;

// The board's place on its page while the category list is folded.
constexpr Place kBoardPlace{5, 5, 570, 406};

// Tiles of 123 x 38, four to a row, the rows 58 apart; the free width of a row is shared
// among its gaps.
void buildSoundBoard() {
    ListViewElement& board = globals().soundList();
    ListModeArgs args;
    args.parent = globals().localBackground().getIndex();
    args.left = kBoardPlace.left, args.top = kBoardPlace.top;
    args.width = kBoardPlace.width, args.height = kBoardPlace.height;
    args.bordered = 0;
    args.tileWidth = kTileWidth, args.tileHeight = kTileHeight;
    args.scrollBarColour = kLineColour;
    args.iconWidth = 125, args.iconHeight = 40;
    board.createListMode(mainHostWindow(), args);
    board.setRowMetrics(0, 20);
    board.setTextMargins(kTileTextLeft, -1, kTileTextRight - kTileTextLeft - kTileWidth);
    board.setImageMargins(15, 2);
}

// Folded at start (width 0); unfolding makes it 125 wide.
void buildCategoryList() {
    ListViewElement& categories = globals().categoryList();
    ReportModeArgs args;
    args.parent = globals().localBackground().getIndex();
    args.left = -2, args.top = -4, args.width = 0, args.height = 423;
    args.rowHeight = 45;
    args.headerVisible = 0;
    args.multiSelect = 0;
    args.hotTracking = 1, args.gridLines = 1, args.bordered = 0;
    args.backColour = kCategoryGrey;
    args.backAlpha = 150;
    categories.createReportMode(mainHostWindow(), args);
    categories.setGridLineColour(kLineColour);
    // The column as wide as the unfolded list: a wider one would add a horizontal bar.
    categories.setColumnWidth(1, kUnfoldedCategoryWidth);
}

void buildSoundStore() {
    AppGlobals& g = globals();
    GroupListCreateArgs args;
    args.parent = g.pageArea().getIndex();
    const int index = g.soundGroupList.create(mainHostWindow(), args);
    g.soundGroupList.visible(0);
    g.pageArea().bindWindow(kStorePage, index);
}

void buildPlayStrip() {
    AppGlobals& g = globals();
    const int parent = placeFilledPicture(g.playStrip(), 0, {70, 480, 580, 40}, 0xFFFFFF);
    placeLabel(g.playProgressCaption(), parent, {20, 10, 57, 22}, "播放进度");

    ProgressBarCreateArgs progress;
    progress.host = mainHostWindow();
    progress.parentIndex = parent;
    progress.left = 80, progress.top = 16, progress.width = 180, progress.height = 10;
    progress.minimum = 20;
    progress.barColor = appLook().skinColour;
    progress.barAlpha = 255;
    progress.borderColor = platform::ColorRef(kLineColour);
    progress.showText = 0;
    progress.barStyle = 2;
    g.playProgressBar.create(progress);

    placeLabel(g.volumeLabel(), parent, {315, 10, 56, 22}, volumeCaption(kMaxVolume));

    SwitchCapsuleArgs speaker;
    speaker.place = {parent, 370, 9, 19, 19};
    speaker.onColor = 0x00FF00;
    speaker.checkedImage = appAssetBytes("volume_on.png");
    speaker.uncheckedImage = appAssetBytes("volume_off.png");
    g.soundSwitch().createWithImages(mainHostWindow(), speaker);

    SliderCreateArgs slider;
    slider.host = mainHostWindow();
    slider.parentIndex = parent;
    slider.left = 390, slider.top = 10, slider.width = 160, slider.height = 22;
    slider.minimum = kMinVolume, slider.maximum = kMaxVolume;
    g.volumeSlider.create(slider);

    g.playStrip().visible(0);
}

void buildFoldHandle() {
    StateImageButtonArgs args;
    args.parentIndex = globals().localBackground().getIndex();
    args.left = 0, args.top = 120, args.width = 13, args.height = 140;
    args.tooltipText = "音效分组";
    globals().foldHandle().createFromImage(mainHostWindow(), args);
}

// The line between the titles and the board while the list is unfolded.
void buildCategoryRule() {
    placeFilledPicture(globals().categoryRule(), globals().categoryList().getIndex(), {124, 0, 1, 423}, kCategoryGrey);
}

}  // namespace

void showCategoryList(bool unfolded) {
    AppGlobals& g = globals();
    const int shift = unfolded ? kUnfoldedCategoryWidth : 0;
    g.categoryList().move({}, {}, shift, {}, 1);
    g.soundList().move(unfolded ? shift : kBoardPlace.left, {}, kBoardPlace.width - shift, {}, 1);
}

bool categoryListUnfolded() { return globals().categoryList().width() > 0; }

void buildLocalPage() {
    // Files dropped anywhere on the main window reach the drop handler.
    platform::DragAcceptFiles(mainHostWindow(), 1);
    buildSoundBoard();
    buildCategoryList();
    buildSoundStore();
    buildPlayStrip();
    buildFoldHandle();
    buildCategoryRule();
}

}  // namespace sonivex
