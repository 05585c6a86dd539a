// The list view: rows shown either as an icon list (a grid of tiles: the sound board) or
// as a report (a header of columns over rows of cells: the result list, the category
// list and every combo box's drop-down list). It is the busiest element of the program,
// so its layout touches only what the view shows: a report lays out the rows in view, an
// icon list the tiles from the first changed one down to the bottom of the view.
//
// The element keeps its scalar state in one record (`ListViewState`, the fields named as
// the rest of the library names them) and its rows, columns and selection in 1-based
// arrays; its two scroll bars, tooltip and cell editor are member objects that live as
// long as it does. Rows are touched only on the window thread: a worker hands its change
// to postChange, which runs it there.
//
// The class is split by concern: life, copy and worker changes (listview_life.cpp),
// creation and the base overrides (listview_create.cpp), columns (listview_columns.cpp),
// items (listview_items.cpp), the icon-list and report layouts (listview_layout.cpp), the
// cell-button layout (listview_buttons.cpp), the paint path and header (listview_paint.cpp),
// icon tiles (listview_icon_paint.cpp), report rows (listview_row_paint.cpp), selection and
// item properties (listview_select.cpp), hit tests and selection by mouse
// (listview_hit.cpp), the mouse, wheel and key messages (listview_input.cpp), cells and
// cell buttons (listview_cells.cpp), their setters (listview_cell_style.cpp) and painters
// (listview_cell_paint.cpp), progress cells (listview_progress.cpp), the cell editor and
// small accessors (listview_edit.cpp) and the row sort (listview_sort.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"
#include "ui/controls/ScrollBar.h"
#include "ui/controls/TextBoxElement.h"
#include "ui/controls/Tooltip.h"
#include "ui/core/ElementBase.h"
#include "ui/listview/ListViewCellArgs.h"
#include "ui/listview/ListViewRecords.h"
#include "ui/listview/ListViewRows.h"
#include "ui/listview/listview_holder.h"

namespace sonivex {

class Canvas;
class ItemLock;
struct ListText;

inline constexpr int kIconListMode = 0;
inline constexpr int kReportMode = 2;
// The private codes a list view answers besides the common ones.
inline constexpr platform::UINT MSG_LIST_FIT_SCROLL_BARS = 97531;

// createListMode's arguments after the host window; each one not given takes its default.
struct ListModeArgs {
    int parent = 0, left = 0, top = 0;
    std::optional<int> width, height;  // 200 x 100
    std::optional<int> multiSelect, bordered;  // 1, 1
    std::optional<std::int32_t> backColour;    // the button-face colour
    std::int32_t backAlpha = 0;
    std::optional<int> tileWidth, tileHeight;  // 74 x 74
    int pressedLook = 0;
    std::int32_t scrollBarColour = 0;
    std::optional<int> scrollBarStyle;      // 1
    std::optional<int> scrollBarThickness;  // 12
    std::optional<int> scrollBarArrows;     // 1: arrows of 15 pixels
    std::optional<int> iconWidth, iconHeight;  // tileWidth x 0.6, square
};

// createReportMode's arguments after the host window.
struct ReportModeArgs {
    int parent = 0, left = 0, top = 0;
    std::optional<int> width, height;  // 200 x 100
    std::optional<int> rowHeight;      // 26
    std::optional<int> headerVisible, multiSelect, hotTracking;  // 1 each
    std::optional<int> gridLines;      // 0
    std::optional<int> bordered;       // 1
    std::optional<std::int32_t> backColour;
    std::int32_t backAlpha = 0;
    std::optional<int> selectedRowHeight;  // rowHeight
    std::optional<int> plainHighlight;     // 0
    const StateSkin* buttonSkin = nullptr;  // copied when it is set
    std::optional<int> headerHeight;       // 20, kept only with the header shown
    std::optional<int> iconVerticalAlign;  // 1
    std::optional<int> columnResize;       // 1
    std::int32_t scrollBarColour = 0;
    std::optional<int> scrollBarStyle, scrollBarThickness, scrollBarArrows;
    std::int32_t vScrollMode = 0;
    std::int32_t firstColumnWidth = 0;
    std::optional<int> hotWholeRow, headerGradient, gloss;  // 1 each
};

// insertColumn's arguments; position -1 (or none) appends.
struct ColumnArgs {
    std::optional<int> width;  // 50
    std::string headerText;
    std::string headerImage;
    std::optional<int> reserved;
    std::optional<std::int32_t> buttonColour;  // 0xFFFFFF
    std::optional<int> position;
    std::optional<int> headerSeparator;  // 1
    std::optional<int> redraw;           // 1
    std::optional<int> headerTextAlign, textAlign;
};

// insertItem's arguments; what is not given counts as empty, 0 or the default named.
struct ItemArgs {
    std::optional<int> position;  // -1 appends
    std::string icon;
    std::string text;
    std::string secondText;
    std::optional<std::int32_t> secondTextColour;  // 0x606060
    std::string data;
    std::int32_t value = 0;
    std::optional<int> redraw;       // 1
    std::optional<FontSpec> font;    // the element's font
    std::optional<std::int32_t> backColour;  // -1
    std::string tip;
    std::string hoverImage, pressedImage;
    std::string markImage0, markImage1, markImage2;
    ValuePair markOffset{};
    std::int32_t markVisible = 0;
    std::optional<FontSpec> secondTextFont;  // "宋体", 12
};

// setItem's arguments: each one given replaces its field.
struct ItemChange {
    std::optional<std::string> icon, text, secondText;
    std::optional<std::int32_t> secondTextColour;
    std::optional<std::string> data;
    std::optional<std::int32_t> value;
    std::optional<FontSpec> font;
    std::optional<std::int32_t> backColour;
    std::optional<std::string> tip, hoverImage, pressedImage;
    std::optional<FontSpec> secondTextFont;
    std::optional<std::string> markImage0, markImage1, markImage2;
    std::optional<ValuePair> markOffset;
    std::optional<std::int32_t> markVisible;
};

// setHighlightColours' arguments: each one given replaces its member.
struct HighlightColours {
    std::optional<std::int32_t> hotColour = {}, hotAlpha = {}, selectColour = {}, selectAlpha = {}, tileColour = {},
                                tileAlpha = {};
};

// setRowColours' arguments after the row: without a column the row and all its cells.
struct RowColours {
    std::optional<int> column = {};
    std::optional<std::int32_t> textColour = {}, backColour = {}, backAlpha = {}, subTextColour = {};
    std::optional<int> redraw = {};  // 1
};

// setRowFont's arguments after the row, addressed as setRowColours.
struct RowFont {
    std::optional<int> column = {};
    std::optional<std::string> fontName = {};
    std::optional<std::int32_t> fontSize = {}, fontStyle = {}, textEffect = {}, effectColour = {}, textColour = {};
    std::optional<int> redraw = {};  // 1
};

// The scalar members of a list view, zero when built.
struct ListViewState {
    platform::Hwnd hostWindow;  // non-zero: created
    std::int32_t displayMode = kIconListMode;
    std::int32_t iconVerticalAlign = 0;
    std::int32_t bordered = 0;
    std::int32_t plainHighlight = 0;
    std::int32_t vScrollShown = 0, hScrollShown = 0;
    std::int32_t backColour = 0, backAlpha = 0;
    std::int32_t cellBackAlpha = 0;
    std::int32_t textColourOverride = kNoColour;
    platform::Hdc paintDc;
    std::int32_t multiSelect = 0;
    std::int32_t leftButtonHeld = 0;
    std::int32_t hotTracking = 0;
    std::int32_t hotItem = 0, lastHotItem = 0;
    std::int32_t hotColumn = 0, lastHotColumn = 0;
    std::int32_t selectedItem = 0, previousSelectedItem = 0;
    Routine cellButtonHandler = 0;
    Routine scrollThunk = 0;
    Routine headerClickHandler = 0, itemClickHandler = 0, selectionHandler = 0, doubleClickHandler = 0,
            rightButtonDownHandler = 0, rightButtonUpHandler = 0, hotChangedHandler = 0;
    Routine spareHandler = 0;
    Routine cellButtonHandler2 = 0;
    std::int32_t tileWidth = 0, tileHeight = 0;
    std::int32_t iconWidth = 0, iconHeight = 0;
    float tileGapX = 0, tileGapY = 0;
    std::int32_t columnsPerRow = 0;
    std::int32_t visibleRows = 0;
    std::int32_t itemCount = 0;
    std::int32_t rowCount = 0;
    std::int32_t marginX = 0, marginY = 0;
    std::int32_t rowHeight = 0, selectedRowHeight = 0;
    std::int32_t headerVisible = 0, headerHeight = 0;
    std::int32_t headerColour = 0, headerAlpha = 0;
    std::int32_t gridLines = 0, gridColour = 0;
    std::int32_t hotColour = 0, hotAlpha = 0;
    std::int32_t selectColour = 0, selectAlpha = 0;
    std::int32_t accentColour = 0;
    std::int32_t keepSelectionVisible = 0;
    CellButtonRef lastHotButton, hotButton, pressedButton;
    platform::Hcursor buttonCursor;
    std::int32_t buttonCursorOn = 0;
    Routine iconClickHandler = 0;
    std::int32_t firstVisibleItem = 0, lastVisibleItem = 0;
    std::int32_t pressedLook = 0;
    std::int32_t buttonSkinSet = 0;
    std::int32_t anchorItem = 0;
    std::int32_t mouseInside = 0;
    std::int32_t columnResize = 0;
    std::int32_t dragStartX = 0, dragStartWidth = 0;
    std::int32_t resizingColumnEdge = 0;
    std::int32_t dragColumn = 0;
    std::int32_t contentInset = 0;
    std::int32_t rowPaintBusy = 0, paintBusy = 0, layoutBusy = 0;
    std::int32_t hScrollPlaced = 0, vScrollPlaced = 0;
    std::int32_t mouseColumn = 0, pressColumn = 0;
    std::string editOriginalText;
    std::int32_t editItem = 0, editColumn = 0;
    std::int32_t editCommitOnScroll = 0;
    Routine auxiliaryRoutine = 0;
    std::int32_t hScrollPos = 0, vScrollPos = 0;
    std::int32_t lastScrollHorizontal = 0;
    Routine columnResizeHandler = 0;
    FontSpec headerFont;
    std::array<float, 4> imageMargins{};
    std::int32_t tileGapAdjust = 0, tileGapAdjustAdds = 0;
    std::int32_t vScrollMode = 0;
    std::int32_t tileColour = 0, tileAlpha = 0;
    std::int32_t tileBorderColour = 0, tileBorderAlpha = 0;
    std::array<float, 4> textMargins{};
    std::int32_t hotWholeRow = 0;
    std::int32_t headerGradient = 0;
    std::int32_t gloss = 0;
    Routine markClickHandler = 0;
};

class ListViewElement final : public ElementBase {
public:
    ListViewElement();
    ~ListViewElement() override;

    // ---- Life (listview_life.cpp) ---------------------------------------------------------
    // Empties the selection, the rows and the columns.
    void initListViewElement();
    // Frees every row, column and the member objects' windows; never touches the host.
    void destroy();
    // An independent list view with the same rows, columns, settings and handlers. It
    // names the same host window but owns no window of its own: its tooltip, scroll bars
    // and editor are fresh objects, so neither copy can destroy what the other shows.
    std::unique_ptr<ListViewElement> copy() const;
    // Runs a change of the rows on the window thread: at once when called there, else
    // queued and run by the window thread's message loop. 0 when refused (a worker's
    // change to a list view that was never created).
    int postChange(std::function<void(ListViewElement&)> change);

    // ---- Creation and base overrides (listview_create.cpp) ------------------------------
    // The element index; 0 when it is created already or the window is no host.
    int createListMode(platform::Hwnd hostWindow, const ListModeArgs& args = {});
    int createReportMode(platform::Hwnd hostWindow, const ReportModeArgs& args = {});
    // The scroll bars' notification (through scrollThunk): lays out and repaints.
    std::intptr_t auxiliaryCallback(std::intptr_t window, std::intptr_t elementIndex, std::intptr_t position) override;
    void redraw() override;
    // Lays out again and re-applies the element's rectangle to the host.
    std::intptr_t repaintBuffer();
    // Draws the whole element into a fresh buffer that stays its drawing DC; mode 9
    // presents it too. Nothing while a layout or another paint runs.
    std::intptr_t paint(int mode) override;
    // Brings the scroll bars' lengths in line with each other and the element.
    void fitScrollBars();
    void setAuxiliaryRoutine(Routine routine) { s_.auxiliaryRoutine = routine; }

    // ---- Columns (listview_columns.cpp; report mode only) ----------------------------------
    int insertColumn(const ColumnArgs& args = {});
    int getColumnWidth(int column) const;
    int getColumnTextAlign(int column) const;
    std::string getColumnHeaderText(int column) const;
    int getColumnHeaderAlign(int column) const;
    int setColumnWidth(int column, int width, std::optional<int> headerSeparator = {}, std::optional<int> redraw = {});
    int setColumnTextAlign(int column, int align, std::optional<int> redraw = {});
    int setColumnHeaderAlign(int column, int align, std::optional<int> repaint = {});
    int setGridLines(int mode, std::optional<int> redraw = {});
    int setGridLineColour(std::int32_t colour, std::optional<int> redraw = {});
    int setColumnHeader(int column, const std::string& headerText, const std::optional<std::string>& headerImage = {},
                        std::optional<int> repaint = {});
    // Repaints one header cell into the kept buffer and presents it.
    void repaintHeaderCell(int column);

    // ---- Painting (listview_paint.cpp, listview_icon_paint.cpp, listview_row_paint.cpp) ----
    // Fills the rectangle with the element's back colour (black drawn as (1, 0, 0)).
    void fillBackground(Canvas& canvas, const platform::Rect& area);
    // 1 when the report row (or tile) shows inside the area the rows may take.
    int isRowVisible(int item) const;
    // With a canvas: draws on it as part of a whole paint. Without: draws the piece alone
    // into the kept buffer on a canvas of its own and presents the element.
    void drawHeaderCell(int column, Canvas* ready);
    void drawIconItem(int item, Canvas* ready, bool skipIfPending = false);
    void drawReportRow(int item, Canvas* ready, bool skipIfPending = false, bool presentWhenDone = true);
    // One row or tile drawn alone, as the operations that change one row do.
    void repaintRow(int item);

    // ---- Items (listview_items.cpp) --------------------------------------------------------
    // The new row's index; 0 when refused.
    int insertItem(const ItemArgs& args = {});
    // Appends `count` rows without redrawing, as insertItem with no position and redraw
    // 0 would one by one. `describe` fills row i's arguments into one kept ItemArgs,
    // which holds whatever the previous row left in it. Returns how many went in (0
    // when refused).
    int appendItems(std::size_t count, const std::function<void(std::size_t, ItemArgs&)>& describe);
    int setItem(int index, const ItemChange& change);
    int deleteItem(int index, std::optional<int> redraw = {});
    int clearItems(std::optional<int> redraw = {});
    // Removes the first entry of the selected indexes equal to the row.
    void removeSelectedIndex(int index);

    // ---- Layout (listview_layout.cpp, listview_buttons.cpp) ----------------------------------
    void relayoutIconList();
    void layoutIconItems(int from = 0, bool fromGiven = false);
    void relayoutReport(int item = 0, bool itemGiven = false, int onlyCurrent = 0, bool onlyCurrentGiven = false);
    void layoutCellButtons(int item, int column, int button = 0, bool buttonGiven = false);
    void placeBadge(int item, int column, int button);

    // ==== Cells, cell buttons, progress cells, editing and sorting ==========================
    // Columns count from 1 (column 1 is the row's own fields); a column, row or button out
    // of range gives the failure result and changes nothing.

    // ---- Cells and cell buttons (listview_cells.cpp) -----------------------------------------
    // 1, or 0 for a row out of range or (report mode) a column beyond the last. In icon mode
    // the column is ignored and the row's own fields change.
    int setCell(int item, const CellChange& change);
    // The button's number within its cell, or -1 (icon mode, row or column out of range,
    // kind 2 without a normal image). The first button reuses a fresh cell's blank slot.
    int addCellButton(int item, int column, const CellButtonArgs& args = {});
    // Button records counted, the blank one of a fresh cell included; -1 out of range.
    int getCellButtonCount(int column, int item) const;
    int isCellButtonDisabled(int column, int item, int button) const;
    // -1 also for a button without badge.
    int isCellButtonBadgeDisabled(int column, int item, int button) const;
    // The caption, and the icon into `icon` when given; "-1" (icon untouched) when refused.
    std::string getCellButtonText(int column, int item, int button, std::string* icon = nullptr) const;
    platform::Rect getCellButtonRect(int column, int item, int button) const;
    // Until the next button layout.
    void setCellButtonRect(int column, int item, int button, const platform::Rect& rect);
    std::int32_t getCellButtonTextColour(int column, int item, int button) const;
    std::int32_t getCellButtonFillColour(int column, int item, int button) const;
    std::string getCellButtonTip(int column, int item, int button) const;
    // The icon of a cell of column 2 or later; empty for column 1 and out of range.
    std::string getCellIcon(int item, int column) const;
    int setCellBackImage(int item, int column, const std::string& image, std::optional<int> mode = {},
                         std::optional<int> repaint = {});
    // Report mode, columns 2 and later: the column and every row's cell of it go.
    int deleteColumn(int column, std::optional<int> repaint = {});
    int setSpareHandler(Routine routine);
    void setAuxiliaryHandler(Routine routine) { s_.auxiliaryRoutine = routine; }

    // ---- Cell-button styles (listview_cell_style.cpp) -----------------------------------------
    // Buttons are chosen by (column, item, button): item 0 and button 0 every button of the
    // column; button 0 every button of the row's cell; else that one button (a number above
    // the cell's count changes nothing, result 1). 0 for a column out of range, a button
    // without its row, or a row out of range.
    int setCellButtonColours(int column, int item, int button, std::optional<std::int32_t> fill = {},
                             std::optional<std::int32_t> text = {}, std::optional<std::int32_t> disabledText = {},
                             std::optional<int> repaint = {});
    // Kind 2 (given or not) needs image 1 and takes it for each of images 2..4 not given.
    int setCellButtonImages(int column, int item, int button, std::optional<int> kind, const std::string& image1,
                            const std::optional<std::string>& image2 = {}, const std::optional<std::string>& image3 = {},
                            const std::optional<std::string>& image4 = {}, std::optional<int> repaint = {});
    int setCellButtonLayout(int column, int item, int button, std::optional<int> placement = {},
                            std::optional<int> align = {}, std::optional<int> flow = {}, std::optional<int> gap = {},
                            std::optional<int> relayout = {});
    // Button not given or <= 0: every button of the cell.
    int deleteCellButton(int column, int item, std::optional<int> button = {}, std::optional<int> repaint = {});
    int setCellButtonDisabled(int column, int item, int button, std::optional<int> disabled = {},
                              std::optional<int> badgeDisabled = {}, std::optional<int> repaint = {});
    int setCellButtonHidden(int column, int item, int button, std::optional<int> hidden = {},
                            std::optional<int> repaint = {});
    int setCellButtonHotEffect(int column, int item, int button, std::optional<int> hotEffect = {});
    int setCellButtonContent(int column, int item, int button, const std::optional<std::string>& text = {},
                             const std::optional<std::string>& icon = {}, std::optional<int> textAlign = {},
                             std::optional<int> repaint = {});

    // ---- Cell buttons and progress cells painted (listview_cell_paint.cpp) ------------------
    // The cell's rectangle (integers); all zero out of range.
    platform::Rect cellRectangle(int item, int column) const;
    // Button b of cell j (column j + 1), and button k of column 1, drawn on the row's canvas.
    void drawCellButton(int j, int item, int b, Canvas& canvas, const platform::Rect& clip);
    void drawItemButton(int item, int k, Canvas& canvas, const platform::Rect& clip);
    // Moves a docked button beside the measured text or second text of its cell.
    void dockButtonToText(int item, int column, int b);
    void dockButtonToSubText(int item, int column, int b);
    // The progress bar of column 1 (no cell) or of cell `cell` (column cell + 1).
    void drawProgressCell(int item, std::optional<int> cell, Canvas& canvas);

    // ---- Progress cells (listview_progress.cpp) -----------------------------------------------
    // Where the bar sits inside its cell (column 1 when not given).
    void layoutProgressBar(int item, std::optional<int> column = {});
    // Report mode; 0 when the cell is a progress cell already (remove it first).
    int setProgressCellStyle(int item, std::optional<int> column, const ProgressStyleArgs& args = {});
    int removeProgressCell(int item, std::optional<int> column = {}, std::optional<int> repaint = {});
    // Stored no higher than the maximum; a repaint draws the one cell alone.
    int setProgressPosition(int item, std::optional<int> column, int position, std::optional<int> repaint = {});
    int getProgressPosition(int item, std::optional<int> column = {}) const;
    int getProgressMaximum(int item, std::optional<int> column = {}) const;
    int setProgressMaximum(int item, std::optional<int> column, int maximum);
    int setProgressColours(int item, std::optional<int> column, const ProgressColours& colours);

    // ---- Editing and small accessors (listview_edit.cpp) --------------------------------------
    // Opens the editor over the cell; an edit still open is committed to its own cell first.
    void beginCellEdit(const CellEditArgs& args = {});
    // The editor's rectangle {x, y, width, height} in host coordinates (local 1: element).
    platform::RectF cellEditRect(int column = 0, int item = 0, int local = 0);
    // Writes the editor's text into its cell when it changed, closes the editor and tells
    // the host (EVT_REDRAW_STATE).
    void commitCellEdit();
    // The width of the button holding placement 3..6 in the row's column 1 (no cell) or
    // in cell k (column k + 1); 0 when no button holds it.
    int dockedButtonWidth(int placement, int item, std::optional<int> cell = {}) const;
    int dockedButton3Width(int item, std::optional<int> cell = {}) const { return dockedButtonWidth(3, item, cell); }
    int dockedButton4Width(int item, std::optional<int> cell = {}) const { return dockedButtonWidth(4, item, cell); }
    int dockedButton5Width(int item, std::optional<int> cell = {}) const { return dockedButtonWidth(5, item, cell); }
    int dockedButton6Width(int item, std::optional<int> cell = {}) const { return dockedButtonWidth(6, item, cell); }
    int clearHotItem(std::optional<int> item = {});
    int getSavedHScrollPos() const { return s_.hScrollPos; }
    int getSavedVScrollPos() const { return s_.vScrollPos; }
    int setItemMark(int item, const std::optional<std::string>& image0 = {},
                    const std::optional<std::string>& image1 = {}, const std::optional<std::string>& image2 = {},
                    std::optional<ValuePair> offset = {}, std::optional<int> visible = {});
    // Every value is stored, given or not (an empty face and size 0 paint as "宋体" 12).
    void setHeaderFont(const std::string& face = {}, std::int32_t colour = 0, int size = 0, int style = 0);
    void setImageMargins(std::optional<int> x, std::optional<int> y = {}, std::optional<int> w = {},
                         std::optional<int> h = {});
    void setTextMargins(std::optional<int> x, std::optional<int> y = {}, std::optional<int> w = {},
                        std::optional<int> h = {});
    std::int32_t itemBackColour(int item, std::optional<std::int32_t> colour = {});
    // The icon list's gap settings; a vertical gap of 0 or none given is 1.
    void setRowMetrics(int gapAdjust, std::optional<int> gapY = {}, std::optional<int> adds = {});
    void setMargins(int left, int top) { s_.marginX = left, s_.marginY = top; }
    int columnsOverflow() const;
    void setIdleBorder(std::optional<std::int32_t> colour, std::optional<int> alpha = {});
    int hotWholeRow(std::optional<int> value = {});
    std::int32_t getScrollMaximum(std::optional<int> horizontal = {});
    std::int32_t getScrollPosition(std::optional<int> horizontal = {});
    PartRects getScrollBarPartRects(std::optional<int> horizontal = {});
    // Deep copies of the embedded scroll bars.
    std::unique_ptr<HScrollBarElement> copyHScrollBar() const { return hScrollBar_->copy(); }
    std::unique_ptr<VScrollBarElement> copyVScrollBar() const { return vScrollBar_->copy(); }

    // ---- Sorting (listview_sort.cpp) ----------------------------------------------------------
    // Orders the rows by the texts of a column, byte-wise on unsigned bytes (an empty text
    // first), stable, ascending unless descending is 1. Whole rows move, each with its data,
    // looks, buttons and flags; the selected and other kept indexes follow their rows.
    void sortRows(int column, std::optional<int> descending = {}, std::optional<int> redraw = {});

    // ---- Reading -------------------------------------------------------------------------
    const ListViewState& state() const { return s_; }
    int getItemCount() const { return s_.itemCount; }
    int getColumnCount() const { return static_cast<int>(columns_.size()); }
    const ListViewItem* item(int index) const;
    // The row itself, for the operations that change its cells and buttons; nullptr for
    // an index outside the rows.
    ListViewItem* itemRecord(int index) { return validItem(index) ? &at(index) : nullptr; }
    const ListViewColumn* column(int index) const;
    // Entry c - 1 of the row's cells: the cell of column c >= 2.
    const ListViewCell* cell(int index, int column) const;
    const std::vector<int>& selectedItems() const { return selectedItems_; }
    platform::RectF getItemRect(int index) const;
    platform::RectF getCellRect(int index, int column) const;
    platform::RectF columnHeaderRect(int column) const;
    VScrollBarElement& vScrollBar() { return *vScrollBar_; }
    HScrollBarElement& hScrollBar() { return *hScrollBar_; }
    const TooltipControl& tooltip() const { return tooltip_; }
    const StateSkin& buttonSkin() const { return buttonSkin_; }
    TextBoxElement& editBox() { return *editBox_; }
    // The tool id of a row's tip: row tips have ids of their own, apart from the
    // element's tool (whose id is the element index).
    static std::uintptr_t rowToolId(int row);

    // ---- Setters the layout reads (whole settings of later operations) ------------------
    void setTextColourOverride(std::int32_t colour) { s_.textColourOverride = colour; }
    // The idle look of icon tiles; nothing is drawn for it while the alpha is 0.
    void setTileColours(std::int32_t colour, int alpha, std::int32_t borderColour, int borderAlpha) {
        s_.tileColour = colour;
        s_.tileAlpha = alpha;
        s_.tileBorderColour = borderColour;
        s_.tileBorderAlpha = borderAlpha;
    }

    // ---- Selection and item properties (listview_select.cpp) -------------------------------
    // Points are in host client coordinates, as the mouse messages carry them.
    int itemAtPoint(int x, int y) const;
    int getColumnAtPoint(int x, int y) const;
    // Clears every selected row; no row is current afterwards.
    int deselectAll();
    int setHighlightColours(const HighlightColours& colours);
    int setAccentColour(std::int32_t colour);
    int setTextColours(std::optional<std::int32_t> textColourOverride, std::optional<std::int32_t> accentColour = {},
                       std::optional<int> redraw = {});
    int setCellButtonHandler(Routine routine);
    int setCellButtonHandler2(Routine routine);
    int setItemClickHandler(Routine routine);
    int setHeaderClickHandler(Routine routine);
    int setRightButtonUpHandler(Routine routine);
    int setRightButtonDownHandler(Routine routine);
    int setSelectionHandler(Routine routine);
    int setDoubleClickHandler(Routine routine);
    // Appends the selected rows' indexes, lowest first; the number appended.
    int getSelectedItems(std::vector<int>& out) const;
    int setKeepSelectionVisible(std::optional<int> value = {}, std::optional<int> redraw = {});
    int scrollToItem(int index);
    // Selects (or with 0 deselects) a row; a single-select list keeps one row selected.
    int selectItem(int index, std::optional<int> selected = {});
    int isItemSelected(int index) const;
    int getItemValue(int index) const;
    int setItemValue(int index, std::int32_t value);
    std::string getItemData(int index) const;
    std::string getItemIcon(int index) const;
    // Column 1 is the row itself; a column outside the report's gives "" (setter: 0).
    std::string getCellText(int item, std::optional<int> column = {}) const;
    std::string getCellTip(int item, std::optional<int> column = {}) const;
    int setCellTip(int item, std::optional<int> column, const std::string& text);
    std::string getCellSubText(int item, std::optional<int> column = {}) const;
    // The first row from `start` whose text equals (exact) or starts with the text,
    // byte for byte; -1 when none.
    int findItem(const std::string& text, std::optional<int> column = {}, std::optional<int> start = {},
                 std::optional<int> exact = {}) const;
    int getSelectedIndex() const { return s_.selectedItem; }
    int setColumnColours(int column, std::optional<std::int32_t> textColour, std::optional<std::int32_t> backColour = {});
    int setRowColours(int item, const RowColours& colours);
    int setRowFont(int item, const RowFont& font);
    int setHeaderColour(std::int32_t colour, std::optional<int> alpha = {}, std::optional<int> redraw = {});
    // The alpha comes first: it is also the alpha of the cells made from now on. The
    // colour is kept when not given. Hides the element's (colour, alpha) setter on
    // purpose; code that holds the list view as an element still reaches that one.
    int setBackground(int alpha, std::optional<std::int32_t> colour = {});
    platform::Hdc getPaintDc() const { return s_.paintDc; }

    // ---- Hit tests and selection by mouse (listview_hit.cpp) -------------------------------
    // -2 on a column's grip (gripColumn names it), -1 elsewhere in the header, an item, or 0.
    int hitTest(int x, int y, int& gripColumn) const;
    // The column under the point: of the hot row while there is one, else of the header.
    int columnAtPoint(int x, int y) const;
    // The cell button under the point (column written), 0 when none or hidden.
    int cellButtonAt(int item, int x, int y, int& column) const;
    // 1 when the point is on a button's badge (column and button written).
    int cellButtonBadgeAt(int item, int& column, int& button, int x, int y) const;
    int isOverItemIcon(int item, int x, int y) const;
    platform::Rect itemRect(int item) const;
    // A click's selection by the exact key state: 9 Ctrl, 5 Shift, anything else plain.
    void selectAtPoint(platform::WPARAM keyState, platform::LPARAM packedPoint);
    void toggleAtCtrlClick(int sel, bool row);
    void selectRangeToShiftClick(int sel, bool row);
    int firstSelectedItem() const;
    int clearSelection(std::optional<int> redraw = {});
    // Scrolls the row (the current one when none is given) into view when wholly outside.
    void ensureItemVisible(std::optional<int> item = {});
    // Back to the uncreated state when the host says WM_DESTROY; the settings stay.
    void resetState();

    // ---- Message handling (listview_input.cpp) ---------------------------------------------
    int setHotChangedHandler(Routine routine);
    int setIconClickHandler(Routine routine);
    int setIconClickable(std::optional<int> flag = {});
    int setColumnResizeHandler(Routine routine);
    int setMarkClickHandler(Routine routine);
    void setItemLock(ItemLock* lock) { setLock(lock); }
    void clearItemLock() { clearLock(); }
    int getCurrentColumn(std::optional<int> pressed = {}) const;
    int getCurrentItem(std::optional<int> selected = {}) const;
    // The arrow keys move the current row (report: up and down; icons: all four).
    void handleKeyDown(platform::WPARAM key);
    void clearHoverButton(std::optional<int> repaint = {});
    void releasePressedButton();
    void repaintIfNoPendingUpdate();

protected:
    std::optional<platform::LRESULT> onMessage(platform::Hwnd hwnd, platform::UINT msg, platform::WPARAM wParam,
                                               platform::LPARAM lParam) override;

private:
    bool isReport() const { return s_.displayMode == kReportMode; }
    bool validItem(int index) const { return index >= 1 && index <= static_cast<int>(items_.size()); }
    bool validColumn(int column) const { return column >= 1 && column <= static_cast<int>(columns_.size()); }
    ListViewItem& at(int index) { return items_[static_cast<std::size_t>(index - 1)]; }
    const ListViewItem& at(int index) const { return items_[static_cast<std::size_t>(index - 1)]; }
    // Both creators' common part: the host registration, tooltip and font; 0 when the
    // list view is created already or the window is no host.
    struct CommonCreate {
        int parent, left, top, width, height;
        std::optional<std::int32_t> backColour;
        std::int32_t backAlpha;
    };
    int createCommon(platform::Hwnd hostWindow, const CommonCreate& c, int classCode);
    void layoutForMode();
    // The report's layout steps.
    void placeReportScrollBars(int total, int hdr);
    void layoutReportRow(int row, float x, float& y, int total);
    void clearRowRect(int row);
    void setReportThumbs(int total, int extra);
    // Row tips: a tool per row, added the first time a row has one.
    void setRowTool(int row, const platform::RectF& rect, const std::string& text);
    void dropRowTools();
    static void applyFont(ListViewItem& row, const FontSpec& font);
    // Fills a fresh row from insertItem's arguments, with `elementFont` standing for the
    // element's font where the arguments give none.
    void fillRow(ListViewItem& row, const ItemArgs& args, const FontSpec& elementFont) const;
    bool takesRows() const;
    void clearRowTip(int index);
    // Makes sure the window that runs workers' changes exists (window thread).
    static void preparePostBox();
    // The painters' steps.
    struct TextBoxes {
        platform::RectF text, subText;
    };
    void drawFrame(Canvas& canvas);
    void drawTileLooks(Canvas& canvas, const ListViewItem& tile, const platform::Rect& clip, const platform::RectF& area);
    float drawTileImage(Canvas& canvas, const ListViewItem& tile, float x0, float y0, float& dy);
    void drawTileCaption(Canvas& canvas, const ListViewItem& tile, float x0, float y0, float dy, float imageHeight);
    void paintIconBody(Canvas& canvas);
    void paintReportBody(Canvas& canvas);
    bool beginPiece(Canvas& canvas, const platform::Rect& clip);
    void endPiece(Canvas& canvas);
    platform::Rect rowClip(int item) const;
    void drawRowBackgrounds(Canvas& canvas, int item, const platform::Rect& clip);
    void drawRowLook(Canvas& canvas, int item);
    ListText rowTextFont(const ListViewCell& fields, int column, bool selected) const;
    void drawFirstColumn(Canvas& canvas, int item);
    void drawCellContent(Canvas& canvas, int item, int cell);
    TextBoxes drawColumnTexts(Canvas& canvas, const ListViewCell& fields, int column, bool selected, float left,
                              float room, int docked3, int docked5, float top, float height, bool firstColumn);
    // ---- Cells, cell buttons and progress cells -----------------------------------------------
    // The row's column as the cell operations see it; empty out of range.
    CellHolder holder(int item, int column);
    CellHolder holder(int item, int column) const { return const_cast<ListViewElement*>(this)->holder(item, column); }
    // The one button (column, item, button) names; nullptr out of range.
    const ListViewCellButton* cellButton(int column, int item, int button) const;
    // Runs `visit` on every button (column, item, button) chooses; the selection's case
    // (2 every row, 3 one row, 4 one button), 0 when refused.
    int forSelectedButtons(int column, int item, int button,
                           const std::function<void(CellHolder&, ListViewCellButton&, int)>& visit);
    // The style setters' repaint: the whole element for every row, else the row alone.
    void repaintSelection(int selection, int item, bool underLock, bool wholeIsRedraw);
    void applyButtonFace(ListViewCellButton& b, const platform::Rect& face, Canvas& canvas, const platform::Rect& clip,
                         bool withFont, bool pressedByBadge);
    void drawBadge(ListViewCellButton& b, Canvas& canvas, const platform::Rect& clip);
    void drawRowContent(Canvas& canvas, int item, const platform::Rect& clip);
    void dockButton(int item, int column, int b, bool toSubText);
    // Draws and presents one cell of a row alone, under the item lock (nothing while
    // another thread holds it).
    void repaintCell(int item, int column);
    ProgressCellState* progressOf(int item, std::optional<int> column);
    // Bookkeeping after whole rows moved: every kept index follows its row.
    void remapRowIndexes(const std::vector<int>& newIndexOf);
    friend struct ListViewPostBox;
    // Input helpers (listview_hit.cpp, listview_input.cpp).
    ListViewCellButton* buttonOf(const CellButtonRef& ref);
    CellButtonRef buttonUnder(int x, int y) const;
    template <typename Visit>
    int walkCellButtons(int item, const Visit& visit) const;
    ScrollPart scrollPartAt(int x, int y);
    // One row's changed selection on screen: the row alone, or the whole element when a
    // selected row's height differs from the others'.
    void showSelectionChange(int item);
    // The current row names a selected row or none.
    void settleCurrentRow();
    void callHandler(Routine routine, std::vector<std::intptr_t> values);
    void showCursor(platform::Hcursor cursor);
    void restoreCursor();
    void endColumnDrag();
    void onMouseMove(platform::WPARAM wParam, platform::LPARAM lParam);
    void trackHotButton(int x, int y, ScrollPart part);
    void onHotItemChanged();
    void onHotButtonMoved();
    void onMouseLeave();
    void onLeftButtonUp(platform::LPARAM lParam);
    void onLeftButtonDown(platform::WPARAM wParam, platform::LPARAM lParam);
    bool pressCellButton(int x, int y);
    void onWheel(platform::WPARAM wParam);
    void onDoubleClick(platform::LPARAM lParam);
    void callAtPoint(Routine routine, platform::LPARAM lParam);

    ListViewState s_;
    std::unique_ptr<VScrollBarElement> vScrollBar_ = std::make_unique<VScrollBarElement>();
    std::unique_ptr<HScrollBarElement> hScrollBar_ = std::make_unique<HScrollBarElement>();
    std::vector<int> selectedItems_;
    TooltipControl tooltip_;
    RowStore<ListViewItem> items_;
    std::vector<ListViewColumn> columns_;
    StateSkin buttonSkin_;
    std::unique_ptr<TextBoxElement> editBox_ = std::make_unique<TextBoxElement>();
    // Rows whose tip tool exists (index = row).
    std::vector<char> rowTools_;
    // The buffer area a single-piece repaint draws, presented alone when it ends.
    platform::Rect pieceClip_{};
    // While set, a row painted alone draws and presents no more than this area.
    std::optional<platform::Rect> rowAreaLimit_;
    // The element's cursor before the input showed a sizing or button cursor over it.
    std::optional<platform::Hcursor> restCursor_;
};

}  // namespace sonivex
