// The group list: a vertical list of groups, each a header (caption, expander image,
// cells and buttons) over a run of items that shows while the group is expanded. The
// program keeps one, hidden, as the store of the sound categories (groups) and their
// sounds (items: the display name in `text`, the file and hotkey tag in `dataText`); it
// is still a complete control, with its painters and mouse handling.
//
// Groups and items are 1-based; item 0 of a (group, item) pair is the group header. The
// element keeps its scalar state in one record (`GroupListState`) and its groups and
// columns in arrays; its scroll bar and tooltip are member objects that live as long as
// it does.
//
// The class is split by concern: creation, painting entry points and messages
// (grouplist_create.cpp, grouplist_input.cpp), insertion and reading
// (grouplist_model.cpp), the model operations (grouplist_ops.cpp), the buttons, pictures
// and disabled items (grouplist_buttons.cpp), the layout and hit tests
// (grouplist_layout.cpp), and the painters (grouplist_paint.cpp, grouplist_button_paint.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"
#include "ui/controls/ScrollBar.h"
#include "ui/controls/Tooltip.h"
#include "ui/core/ElementBase.h"
#include "ui/grouplist/GroupListRecords.h"

namespace sonivex {

class Canvas;

// create's arguments after the host window; each one not given takes its default.
struct GroupListCreateArgs {
    int parent = 0, left = 0, top = 0;
    std::optional<int> width{}, height{};                     // 200 x 100
    std::optional<int> groupHeaderHeight{}, itemHeight{};     // 26 each
    std::int32_t colour1 = 0, colour2 = 0;                // the common create's back colour and alpha
    std::optional<std::int32_t> secondaryTextColour{};      // 0x808080
    std::optional<int> drawOption{};                        // 1
    std::int32_t painterWord = 0;
    std::int32_t paintOption = 0;
    std::int32_t scrollBarValue = 0;                      // the bar's base colour
    std::optional<int> scrollBarWidth{};                    // 12
    std::optional<int> scrollBarOption{};                   // 1: rounded
    std::optional<int> scrollBarArrows{};                   // 1: arrows of 15 pixels
};

// insertItem's arguments after the group; what is not given counts as empty.
struct GroupItemArgs {
    std::string text{};
    std::string image{};
    std::string secondText{};
    std::string thirdText{};
    std::optional<int> position{};  // -1 appends
    std::string dataText{};
    std::optional<int> redraw{};    // 1
    std::optional<FontSpec> thirdTextFont{};   // "宋体", 12 when not given
    std::optional<FontSpec> secondTextFont{};  // a copy of the third text's font
};

// setTextFont's arguments: each one given replaces its member.
struct GroupTextFont {
    std::optional<std::string> face{};
    std::optional<int> size{};
    std::optional<std::int32_t> textColour{};
    std::optional<int> style{}, glow{};
    std::optional<std::int32_t> glowColour{}, secondaryTextColour{}, thirdTextColour{};
};

// setItem's arguments after the group: each value given replaces its field.
struct GroupItemChange {
    std::optional<int> item{};  // 0 = the header
    std::optional<std::string> text{}, thirdText{}, image{};
    std::optional<int> part{};    // 1 = the own fields, k >= 2 = cell k - 1
    std::optional<int> redraw{};  // 1 repaints the header or item
    std::optional<std::string> secondText{};
};

// addButton's arguments after the part and the group; what is not given counts as empty
// or 0, a missing size takes the row's (and follows it at each layout).
struct GroupButtonArgs {
    int item = 0;  // 0 = the header
    std::string icon{}, text{};
    std::optional<int> width{}, height{};
    std::string tip{};
    int textBelowIcon = 0;
    int kind = 0;  // 0 image face, 1 text face, 2 four state images (the normal one required)
    std::string normalImage{};
    std::optional<std::string> hotImage{}, pressedImage{}, disabledImage{};  // the normal one when not given
    std::optional<int> redraw{};  // 1
};

// Which buttons a button setter changes. Part 1 is the header's or item's own list, part
// k >= 2 that of cell k - 1; with part k >= 2 a group below 1 means that cell of every
// header and item. A button below 1 means every button of the list.
struct GroupButtonAddress {
    int part = 0;
    int group = 0;
    int item = 0;  // 0 = the header
    int button = 0;
};

// setPictureRect's values; each one given replaces its edge, the right and bottom edges
// counted from the left and top as they are then.
struct PictureRect {
    std::optional<int> x{}, y{}, width{}, height{};
    int redraw = 0;  // exactly 1 redraws the element
};

// The scalar members of a group list, zero when built.
struct GroupListState {
    platform::Hwnd hostWindow;  // non-zero: created
    platform::Hdc memoryDc;
    std::int32_t drawOption = 0;  // non-zero: the two-line border
    std::int32_t groupHeaderHeight = 0, itemHeight = 0;
    std::int32_t selectedColour = 0, selectedAlpha = 0;
    std::int32_t hotColour = 0, hotAlpha = 0;
    std::string collapsedImage, expandedImage;
    std::int32_t scrollable = 0;
    Routine clickHandler = 0, groupExpandedHandler = 0, groupCollapsedHandler = 0, itemPartClickHandler = 0,
            buttonClickHandler = 0, linkClickHandler = 0, hotChangedHandler = 0, doubleClickHandler = 0,
            rightButtonDownHandler = 0, rightButtonUpHandler = 0;
    Routine scrollThunk = 0;
    std::int32_t contentLeft = 0, contentTop = 0, contentWidth = 0, contentHeight = 0;
    std::int32_t rowWidth = 0, columnSpace = 0;  // the width rows and columns share
    std::int32_t mouseDown = 0;
    std::int32_t hotGroup = 0, hotItem = 0;
    std::int32_t selectedGroup = 0, selectedItem = 0;
    GroupListButtonRef hotButton, pressedButton;
    std::string fontFace;
    std::int32_t fontSize = 0, fontGlow = 0, fontGlowColour = 0, fontStyle = 0;
    std::int32_t textColour = 0, secondaryTextColour = 0, thirdTextColour = 0;
    std::int32_t invertTextColour = 0;
    std::int32_t painterWord = 0;  // non-zero: items drawn as tiles, icon over text
    std::int32_t separatorShown = 0, separatorColour = 0, separatorAlpha = 0;
    std::int32_t linksEnabled = 0;  // the icons are clickable (hand cursor, link handler)
    std::int32_t mouseInside = 0;
    std::int32_t paintOption = 0;  // non-zero: square highlights without an outline
    std::int32_t layoutValid = 0;  // 0 after WM_SIZE: the next layout places the scroll bar
    std::int32_t scrollBarWidth = 0;
    std::int32_t animationMode = 0;  // single-row repaints fade in through the element's animations
    std::int32_t inAuxiliaryCallback = 0;
};

class GroupListElement final : public ElementBase {
public:
    GroupListElement();
    ~GroupListElement() override;

    // ---- Life and creation (grouplist_create.cpp) ---------------------------------------
    // Frees every group and column; sets nothing else.
    void initGroupListElement();
    // The element index; 0 when it is created already or the window is no host (the
    // element is then left as it was, so a later create on a real host still works).
    int create(platform::Hwnd hostWindow, const GroupListCreateArgs& args = {});
    // Draws the whole element into a fresh buffer; mode 9 presents it too.
    std::intptr_t paint(int mode) override;
    // The scroll bar's notification (through scrollThunk): lays out and repaints.
    std::intptr_t auxiliaryCallback(std::intptr_t, std::intptr_t, std::intptr_t) override;
    void redraw() override;

    // ---- Insertion (grouplist_model.cpp) --------------------------------------------------
    // The new group's index; -1 for a position other than -1 and 1..count + 1.
    int insertGroup(const std::string& caption, int expanded = 0, std::optional<int> position = {},
                    std::optional<int> redraw = {});
    // The new item's index in its group; -1 for a group or position out of range.
    int insertItem(int group, const GroupItemArgs& args = {});

    // ---- Model operations (grouplist_ops.cpp); 0 for an index out of range ----------------
    // Width -1 (or none) shares the free width; position 0 and 1 are refused.
    int insertColumn(std::optional<int> width = {}, std::optional<int> position = {}, std::optional<int> redraw = {});
    int deleteGroup(int group, std::optional<int> redraw = {});
    int deleteItem(int group, int item, std::optional<int> redraw = {});
    int clearGroups(std::optional<int> redraw = {});
    int clearGroupItems(int group, std::optional<int> redraw = {});
    int expandGroup(int group, std::optional<int> redraw = {});
    int collapseGroup(int group);
    // Host coordinates, as hitTest.
    int itemAtPoint(int x, int y, int& group, int& item) const;
    // The first selected header or item in display order; a header leaves `item` alone.
    int getSelection(int& group, int& item) const;
    int selectItem(int group, std::optional<int> item = {}, std::optional<int> ensureVisible = {});
    int setInvertTextColour(std::optional<int> flag = {});
    int setTextFont(const GroupTextFont& font);
    // The first part is the header's or item's own text, part k >= 2 that of cell k - 1; "" out of range.
    std::string getText(int group, std::optional<int> item = {}, std::optional<int> part = {}) const;
    std::string getThirdText(int group, std::optional<int> item = {}, std::optional<int> part = {}) const;
    std::string getItemData(int group, int item) const;
    int setItemData(int group, int item, const std::optional<std::string>& data);
    int setItem(int group, const GroupItemChange& change);
    // Scrolls the item towards the view and lays out again.
    int scrollToItem(int group, int item);
    // Stores the flag and repaints the item; the first disabling makes the grey copy of
    // the item's image, kept from then on.
    int setItemDisabled(int group, int item, std::optional<int> disabled = {});
    // A picture with its tip along the item's bottom edge, at the position (-1 appends).
    // 0 for an item that is not there or a position outside 1..count + 1.
    int addPicture(int group, int item, const std::string& image, const std::string& text,
                   std::optional<int> position = {});
    int addItemPart(int group, int item, const std::string& image, const std::string& text,
                    std::optional<int> position = {}) {
        return addPicture(group, item, image, text, position);
    }

    // ---- Buttons (grouplist_buttons.cpp); 0 for a part, group, item or button not there ----
    int addButton(int part, int group, const GroupButtonArgs& args = {});
    int setButtonColours(const GroupButtonAddress& at, std::optional<std::int32_t> fill = {},
                         std::optional<std::int32_t> text = {}, std::optional<std::int32_t> disabledText = {});
    // A non-empty icon gets its grey copy made anew; an empty one keeps the old grey copy.
    int setButtonContent(const GroupButtonAddress& at, const std::optional<std::string>& text = {},
                         const std::optional<std::string>& icon = {});
    int setButtonDisabled(const GroupButtonAddress& at, std::optional<int> disabled = {});
    // The images are stored only with kind 2 (which needs the normal one).
    int setButtonImages(const GroupButtonAddress& at, std::optional<int> kind = {},
                        const std::optional<std::string>& normal = {}, const std::optional<std::string>& hot = {},
                        const std::optional<std::string>& pressed = {},
                        const std::optional<std::string>& disabled = {});
    // Placements 3 to 6 dock the button beside a text when that place is free.
    int setButtonLayout(const GroupButtonAddress& at, std::optional<int> placement = {},
                        std::optional<int> rowAlignment = {}, std::optional<int> redraw = {});
    int setButtonHotEffect(const GroupButtonAddress& at, std::optional<int> hotEffect = {});
    // The caption ("" for a button not there); the icon goes to `icon` when the button is.
    std::string buttonContent(int part, int group, int item, int button, std::string* icon = nullptr) const;
    // -1 for a button that is not there.
    int isButtonDisabled(int part, int group, int item, int button) const;
    std::int32_t buttonFillColour(int part, int group, int item, int button) const;
    std::int32_t buttonTextColour(int part, int group, int item, int button) const;
    std::string buttonTip(int part, int group, int item, int button) const;

    // Whether single-row repaints fade in; the value after an optional set.
    int animatedRowRepaint(std::optional<int> value = {}) {
        if (value) s_.animationMode = *value;
        return s_.animationMode;
    }

    // ---- Style setters and cell accessors (grouplist_accessors.cpp) ------------------------
    // Not given: shown, grey, opaque.
    int setSeparatorLine(std::optional<int> show = {}, std::optional<std::int32_t> colour = {},
                         std::optional<int> alpha = {});
    // Each value given replaces its own; nothing is repainted.
    int setStateColors(std::optional<std::int32_t> hotColour = {}, std::optional<int> hotAlpha = {},
                       std::optional<std::int32_t> selectedColour = {}, std::optional<int> selectedAlpha = {});
    // The element's expander images (the open one is the closed one when not given), and
    // the group's own too when `group` names one.
    int setGroupIcons(const std::string& collapsed, const std::optional<std::string>& expanded = {}, int group = 0);
    // Switches the icon clicks (on when not given); the routine is kept only while on.
    int setIconClickHandler(std::optional<int> enabled, Routine routine);
    // Button 0 (or none) removes every button of the list; 0 for a part, group, item or
    // button that is not there.
    int removeButton(int part, int group, std::optional<int> item = {}, std::optional<int> button = {});
    int getHeaderHeight() const { return s_.groupHeaderHeight; }
    int getItemHeight() const { return s_.itemHeight; }
    // The caption after an optional set; "" for a group that is not there.
    std::string groupCaption(int group, const std::optional<std::string>& text = {});
    // Part 1 of an item: the second text's font, or else the third text's; part k >= 2:
    // the second font of cell k - 1 of the header (item 0) or the item.
    int setCellFont(int group, int item, std::optional<int> part, const std::optional<FontSpec>& font = {},
                    const std::optional<FontSpec>& secondFont = {});
    // The column's width after an optional set; -1 for a column that is not there.
    int columnWidth(int column, std::optional<int> width = {}, std::optional<int> autoWidth = {});
    int setPictureRect(int group, int item, int picture, const PictureRect& rect);
    std::string itemRightText(int group, int item) const;
    // Frees every group and column and the tip window; the host is not touched.
    void destroy();
    // An independent group list with the same model, settings and handlers. It names the
    // same host window but owns no window of its own: its tooltip and scroll bar are fresh
    // objects, so neither list can destroy what the other shows.
    std::unique_ptr<GroupListElement> copy() const;

    // ---- Handlers -------------------------------------------------------------------------
    int setClickHandler(Routine r) { s_.clickHandler = r; return 1; }
    int setGroupExpandedHandler(Routine r) { s_.groupExpandedHandler = r; return 1; }
    int setGroupCollapsedHandler(Routine r) { s_.groupCollapsedHandler = r; return 1; }
    int setItemPartClickHandler(Routine r) { s_.itemPartClickHandler = r; return 1; }
    int setButtonClickHandler(Routine r) { s_.buttonClickHandler = r; return 1; }
    int setLinkClickHandler(Routine r) { s_.linkClickHandler = r; return 1; }
    int setHotChangedHandler(Routine r) { s_.hotChangedHandler = r; return 1; }
    int setDoubleClickHandler(Routine r) { s_.doubleClickHandler = r; return 1; }
    int setRightButtonDownHandler(Routine r) { s_.rightButtonDownHandler = r; return 1; }
    int setRightButtonUpHandler(Routine r) { s_.rightButtonUpHandler = r; return 1; }

    // ---- Layout and hit tests (grouplist_layout.cpp) --------------------------------------
    // Places every header, item, cell, button and picture, and shows, hides and ranges the
    // scroll bar for the content.
    void layout();
    // Shares the column space: the auto-width columns split what the fixed ones leave, or
    // the fixed ones shrink in proportion when they do not fit.
    void fitColumns();
    // The column's width (-1 for a column not there); a width given fixes it.
    int setColumnWidth(int column, std::optional<int> width = {}, std::optional<int> redraw = {});
    // Host coordinates; 1 on a header (item left as it was, so start it at 0) or an item
    // of an expanded group. Edges count as inside.
    int hitTest(int x, int y, int& group, int& item) const;
    // Where the last layout put a header (item 0) or an item: an item's place follows from
    // its header's, and is empty while its group is collapsed.
    platform::Rect rowRect(int group, int item) const;
    // The buttons of a header (forItem 0) or an item in one row, and of a cell in one stack.
    void layoutButtons(int group, int item, int forItem);
    void layoutItemSubItemButtons(int group, int item, int cell);
    void layoutGroupSubItemButtons(int group, int cell);
    // The button under the host point, its own before its cells'; points the tip at it.
    int showButtonTip(int x, int y, int group, int item, GroupListButtonRef& hit);
    // Moves a docked button beside the measured text (second text); the button's new bottom,
    // 0 for a cell or button not there.
    int placeTextButton(int part, int group, int item, int button);
    int placeSecondTextButton(int part, int group, int item, int button);
    // The width of the button docked before the text (A), after it (B), before the second
    // text (C) or after it (D); 0 when none.
    int buttonWidthA(int part, int group, int item) const { return dockedWidth(part, group, item, 3); }
    int buttonWidthB(int part, int group, int item) const { return dockedWidth(part, group, item, 4); }
    int buttonWidthC(int part, int group, int item) const { return dockedWidth(part, group, item, 5); }
    int buttonWidthD(int part, int group, int item) const { return dockedWidth(part, group, item, 6); }
    // The pictures in a row along the item's bottom edge; their number.
    int layoutPictures(int group, int item);
    // The picture under the host point (1-based, 0 none); points the tip at it.
    int showPictureTip(int group, int item, int x, int y);
    // Host coordinates: 1 on the icon of the header (item 0) or item while icons are links.
    int isOverLink(int x, int y, int group, int item) const;
    int isGroupExpanded(int group) const;

    // ---- Painters (grouplist_paint.cpp, grouplist_button_paint.cpp) ---------------------------
    // The frame and every row in view.
    void paintContent(Canvas& canvas);
    // The frame's two outlines over the buffer of one colour, or the pixels they gave there
    // the last time put back.
    void drawFrame(Canvas& canvas);
    // With a canvas: draws onto it. Without: draws the row alone into the element's buffer
    // and presents it, or with `animate` non-zero fades it in through an animation.
    void paintGroupHeader(int group, Canvas* ready = nullptr, std::optional<int> animate = {});
    void paintItem(int group, int item, Canvas* ready = nullptr, std::optional<int> animate = {});
    void drawGroupSubItem(int group, int cell, Canvas& canvas);
    void drawItemSubItem(int group, int item, int cell, Canvas& canvas);
    void drawGroupButton(int group, int button, Canvas& canvas);
    void drawItemButton(int group, int item, int button, Canvas& canvas);
    void drawGroupSubItemButton(int cell, int group, int button, Canvas& canvas);
    void drawItemSubItemButton(int cell, int group, int item, int button, Canvas& canvas);

    // ---- Reading --------------------------------------------------------------------------
    const GroupListState& state() const { return s_; }
    int getGroupCount() const { return static_cast<int>(groups_.size()); }
    // 0 for a group out of range.
    int getItemCount(int group) const;
    int getColumnCount() const { return static_cast<int>(columns_.size()); }
    const GroupListGroup* group(int index) const;
    const GroupListItem* item(int group, int index) const;
    const GroupListColumn* column(int index) const;
    // The button list of part 1 (the header's or item's own) or of cell part - 1; nullptr
    // when any index is out of range.
    const GroupListButtonRow* buttonRow(int part, int group, int item) const;
    // The records themselves, for the operations that change their buttons and cells;
    // nullptr out of range.
    GroupListGroup* groupRecord(int index) { return validGroup(index) ? &groupAt(index) : nullptr; }
    GroupListItem* itemRecord(int group, int index) { return validItem(group, index) ? &itemAt(group, index) : nullptr; }
    VScrollBarElement& scrollBar() { return *scrollBar_; }
    const TooltipControl& tooltip() const { return tooltip_; }

protected:
    std::optional<platform::LRESULT> onMessage(platform::Hwnd hwnd, platform::UINT msg, platform::WPARAM wParam,
                                               platform::LPARAM lParam) override;

private:
    bool validGroup(int g) const { return g >= 1 && g <= getGroupCount(); }
    bool validItem(int g, int i) const { return validGroup(g) && i >= 1 && i <= getItemCount(g); }
    GroupListGroup& groupAt(int g) { return groups_[static_cast<std::size_t>(g - 1)]; }
    const GroupListGroup& groupAt(int g) const { return groups_[static_cast<std::size_t>(g - 1)]; }
    GroupListItem& itemAt(int g, int i) { return groupAt(g).items[static_cast<std::size_t>(i - 1)]; }
    const GroupListItem& itemAt(int g, int i) const { return groupAt(g).items[static_cast<std::size_t>(i - 1)]; }
    // One cell per column after the first, each in the element's text font.
    void fillSubItems(std::vector<GroupListSubItem>& cells);
    void buildExpanderImages();
    // The main (or third) text of part 1 or of cell `part` - 1; "" out of range.
    std::string partText(int group, int item, int part, bool third) const;
    // Input (grouplist_input.cpp).
    GroupListButtonRow* buttonRow(int part, int group, int item);
    void onMouseMove(platform::LPARAM lParam);
    void onMouseLeave();
    void onWheel(platform::WPARAM wParam);
    void callAtPoint(Routine handler, platform::LPARAM lParam);
    void unhot(int group, int item, std::optional<int> animate);
    void onLeftButtonDown(platform::LPARAM lParam);
    void onLeftButtonUp();
    GroupListButton* buttonOf(const GroupListButtonRef& ref);
    void repaintOwner(const GroupListButtonRef& ref, std::optional<int> animate);
    // Takes the hot look off the button under the mouse and forgets it.
    void clearHotButton(std::optional<int> animate = {});
    // Moves the selection with its flags and repaints the old and the new row.
    void selectRecord(int group, int item);
    // Clears the selection's flag and repaints it; true when it was an item.
    bool deselect(std::optional<int> itemAnimate);
    bool callOnRow(Routine handler, std::initializer_list<std::intptr_t> values, int group, int item);
    void pressButton(const GroupListButtonRef& hit);
    void pressHeader(int group);
    // The full reset after the host said WM_DESTROY.
    void resetStyle();
    // Layout steps (grouplist_layout.cpp).
    bool inView(const platform::Rect& row) const;
    // The items of the group whose rows may lie within [top, bottom] (element
    // coordinates); first > last when none do.
    std::pair<int, int> itemsWithin(int group, int top, int bottom) const;
    void placeItem(int group, int item);
    int dockedWidth(int part, int group, int item, int placement) const;
    int placeDocked(int part, int group, int item, int button, bool second);
    void layoutCells(std::vector<GroupListSubItem>& cells, const platform::Rect& row, int height);
    void layoutStack(GroupListSubItem& cell, int align, int rightInset);
    // Painters' steps (grouplist_paint.cpp).
    bool beginPiece(Canvas& canvas, const platform::Rect& clip, std::optional<int> animate, platform::Hdc& dc);
    void finishPiece(Canvas& canvas, platform::Hdc dc, const platform::Rect& clip, const platform::Rect& row,
                     std::intptr_t key, std::optional<int> animate);
    platform::Rect headerClip(const platform::Rect& bounds) const;
    platform::Rect itemClip(const platform::Rect& bounds) const;
    bool rowOutOfView(const platform::Rect& bounds) const;
    void drawHeader(Canvas& canvas, int group);
    void drawItem(Canvas& canvas, int group, int item);
    void drawItemLook(Canvas& canvas, const GroupListItem& it);
    int drawItemIcon(Canvas& canvas, GroupListItem& it);
    // The picture of `bytes` decoded, null when they do not decode: the last one is kept
    // for the next row that shows the same bytes (a page's rows mostly share one icon).
    platform::GpImage* rowIcon(const std::string& bytes);
    void drawItemTexts(Canvas& canvas, int group, int item, int iconWidth);
    void drawPictures(Canvas& canvas, const GroupListItem& it);
    // Only an item cell's buttons move beside the second text.
    void drawButtonOf(GroupListButtonRow& row, int button, bool secondDocking, int part, int group, int item,
                      StateSkin* skin, Canvas& canvas);
    // Buttons (grouplist_buttons.cpp).
    struct ButtonTarget;
    bool chooseButtons(const GroupButtonAddress& at, std::vector<ButtonTarget>& out, bool& everyGroup);
    void refreshButtons(const std::vector<ButtonTarget>& targets, bool everyGroup, bool relayout);
    // Applies the change to every chosen button, then repaints their owners (the whole
    // element for every group); 0 when the address names nothing.
    int changeButtons(const GroupButtonAddress& at, const std::function<void(GroupListButton&)>& change,
                      bool repaint = true);
    const GroupListButton* findButton(int part, int group, int item, int button) const;

    GroupListState s_;
    // Counts the changes that add or remove groups or items: a press that calls a handler
    // goes on only while the rows it found are still the same.
    std::uint32_t rowsChanged_ = 0;
    std::unique_ptr<VScrollBarElement> scrollBar_ = std::make_unique<VScrollBarElement>();
    std::vector<GroupListGroup> groups_;
    std::vector<GroupListColumn> columns_;
    // The items the last layout placed on the element (group, item): the next layout
    // moves them to their new places, so no item keeps a place on the element it left.
    std::vector<std::pair<int, int>> placed_;
    TooltipControl tooltip_;
    StateSkin extraSkin_;
    struct KeptIcon;
    struct KeptIconDeleter {
        void operator()(KeptIcon* icon) const;
    };
    std::unique_ptr<KeptIcon, KeptIconDeleter> rowIcon_;
    struct KeptFrame;
    struct KeptFrameDeleter {
        void operator()(KeptFrame* frame) const;
    };
    std::unique_ptr<KeptFrame, KeptFrameDeleter> frame_;
};

}  // namespace sonivex
