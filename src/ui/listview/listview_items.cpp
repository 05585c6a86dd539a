// Rows entering, changing and leaving a list view. Every index the list view keeps (the
// selected, previous, hot, anchor and edited rows, the selected list and the button
// references) follows the rows it names: an insert shifts those at or after the new row,
// a delete clears those naming the row and shifts those after it, and a clear empties
// them all, so no index ever names a row that is not there.
#include <algorithm>

#include "ui/draw/GdiImage.h"
#include "ui/listview/ListViewElement.h"

namespace sonivex {

namespace {

constexpr std::int32_t kSubTextColour = 0x606060;

ImageSizeF imageSize(const std::string& bytes) {
    if (bytes.empty()) return {};
    GdiImage image;
    if (image.loadFromBytes(bytes) != 0) return {};
    return {static_cast<float>(image.width()), static_cast<float>(image.height())};
}

// The size of the first mark image that has one, else that of the third.
ImageSizeF markSizeOf(const ListViewItem& row) {
    for (const std::string* image : {&row.markImage0, &row.markImage1}) {
        const ImageSizeF size = imageSize(*image);
        if (size.width > 1e-7f && size.height > 1e-7f) return size;
    }
    return imageSize(row.markImage2);
}

FontSpec defaultSubTextFont() {
    FontSpec font;
    font.face = "宋体";
    font.size = 12;
    return font;
}

// A tile's tip is the element's tool, moved over the tile last hovered: once a tile goes
// it names none (the shown tip goes with it), and the next hover sets it again.
void dropTileTip(TooltipControl& tooltip, int elementIndex) {
    const auto tool = static_cast<std::uintptr_t>(elementIndex);
    tooltip.updateTipText(tool, "");
    tooltip.setToolRect(tool, {});
}

void shiftIndex(std::int32_t& index, int from, int delta) {
    if (index >= from) index += delta;
}

void shiftRef(CellButtonRef& ref, int removed, int from, int delta) {
    if (ref.item == 0) return;
    if (ref.item == removed) {
        ref = {};
    } else if (ref.item >= from) {
        ref.item += delta;
    }
}

}  // namespace

void ListViewElement::applyFont(ListViewItem& row, const FontSpec& font) {
    row.fontName = font.face;
    row.fontSize = font.size;
    row.fontStyle = font.style;
    row.textEffect = font.glow;
    row.effectColour = font.glowColour;
}

void ListViewElement::fillRow(ListViewItem& row, const ItemArgs& args, const FontSpec& elementFont) const {
    row.icon = args.icon;
    row.text = args.text;
    row.data = args.data;
    row.value = args.value;
    row.tip = args.tip;
    row.hoverImage = args.hoverImage;
    row.pressedImage = args.pressedImage;
    row.markImage0 = args.markImage0;
    row.markImage1 = args.markImage1;
    row.markImage2 = args.markImage2;
    row.markOffset = args.markOffset;
    row.markVisible = args.markVisible;
    row.markSize = markSizeOf(row);
    row.subTextFont = args.secondTextFont.value_or(defaultSubTextFont());
    const FontSpec& font = args.font ? *args.font : elementFont;
    row.textColour = args.font || s_.textColourOverride == kNoColour ? font.colour : s_.textColourOverride;
    applyFont(row, font);
    const std::int32_t subTextColour = args.secondTextColour.value_or(kSubTextColour);
    if (!isReport()) {
        row.cells.resize(1);
        return;
    }
    row.subText = args.secondText;
    row.subTextColour = subTextColour;
    row.backColour = args.backColour.value_or(kNoColour);
    row.backAlpha = s_.cellBackAlpha;
    row.buttonGap = 3;
    ListViewCell fresh;
    fresh.textColour = row.textColour;
    fresh.backColour = kNoColour;
    fresh.backAlpha = s_.cellBackAlpha;
    fresh.fontName = row.fontName;
    fresh.fontSize = row.fontSize;
    fresh.fontStyle = row.fontStyle;
    fresh.textEffect = row.textEffect;
    fresh.effectColour = row.effectColour;
    fresh.subTextColour = subTextColour;
    fresh.buttonGap = 3;
    row.cells.assign(columns_.size() - 1, fresh);
}

void ListViewElement::clearRowTip(int index) {
    // The row's number may name a tool of the row that was there before: it starts
    // without a tip. A number with no tool has nothing to clear.
    const auto r = static_cast<std::size_t>(index);
    if (r < rowTools_.size() && rowTools_[r] != 0) tooltip_.updateTipText(rowToolId(index), "");
}

bool ListViewElement::takesRows() const {
    // A report row holds one cell per column after the first: without columns there is
    // no row shape to give it.
    return !(isReport() && columns_.empty());
}

int ListViewElement::insertItem(const ItemArgs& args) {
    const int count = static_cast<int>(items_.size());
    const int position = args.position.value_or(-1);
    if (position == 0 || position < -1 || (count > 0 && position > count)) return 0;
    if (!takesRows()) return 0;

    ListViewItem row;
    fillRow(row, args, args.font ? FontSpec{} : getFont());
    const int index = position == -1 || count == 0 ? count + 1 : position;
    items_.insert(items_.begin() + (index - 1), std::move(row));
    clearRowTip(index);
    s_.itemCount = static_cast<int>(items_.size());
    if (index <= count) {
        for (int& s : selectedItems_) s += s >= index ? 1 : 0;
        for (std::int32_t* kept : {&s_.selectedItem, &s_.previousSelectedItem, &s_.hotItem, &s_.lastHotItem,
                                   &s_.anchorItem, &s_.editItem}) {
            shiftIndex(*kept, index, 1);
        }
        for (CellButtonRef* ref : {&s_.hotButton, &s_.lastHotButton, &s_.pressedButton}) shiftRef(*ref, 0, index, 1);
    }
    if (args.redraw.value_or(1) == 1) redraw();
    return index;
}

int ListViewElement::appendItems(std::size_t count, const std::function<void(std::size_t, ItemArgs&)>& describe) {
    if (!takesRows() || count == 0) return 0;
    // One font for the whole run: nothing between the rows can change the element's.
    const FontSpec font = getFont();
    items_.reserve(items_.size() + count);
    ItemArgs args;
    for (std::size_t i = 0; i < count; ++i) {
        describe(i, args);
        // Built where it stays: a row record is large, and moving it costs as much as
        // filling it.
        fillRow(items_.emplace_back(), args, font);
        clearRowTip(static_cast<int>(items_.size()));
    }
    s_.itemCount = static_cast<int>(items_.size());
    return static_cast<int>(count);
}

int ListViewElement::setItem(int index, const ItemChange& change) {
    if (!validItem(index)) return 0;
    ListViewItem& row = at(index);
    if (change.icon) row.icon = *change.icon;
    if (change.text) row.text = *change.text;
    if (change.secondText) row.subText = *change.secondText;
    if (change.secondTextColour) row.subTextColour = *change.secondTextColour;
    if (change.data) row.data = *change.data;
    if (change.value) row.value = *change.value;
    if (change.font) {
        row.textColour = change.font->colour;
        applyFont(row, *change.font);
    }
    if (change.backColour) row.backColour = *change.backColour;
    if (change.tip) row.tip = *change.tip;
    if (change.hoverImage) row.hoverImage = *change.hoverImage;
    if (change.pressedImage) row.pressedImage = *change.pressedImage;
    if (change.secondTextFont) row.subTextFont = *change.secondTextFont;
    if (change.markImage0) row.markImage0 = *change.markImage0;
    if (change.markImage1) row.markImage1 = *change.markImage1;
    if (change.markImage2) row.markImage2 = *change.markImage2;
    if (change.markOffset) row.markOffset = *change.markOffset;
    if (change.markVisible) row.markVisible = *change.markVisible;
    row.markState = 0;
    row.markSize = markSizeOf(row);
    return 1;
}

void ListViewElement::removeSelectedIndex(int index) {
    const auto found = std::find(selectedItems_.begin(), selectedItems_.end(), index);
    if (found != selectedItems_.end()) selectedItems_.erase(found);
}

int ListViewElement::deleteItem(int index, std::optional<int> redraw) {
    if (!validItem(index)) return 0;
    if (isReport()) {
        clearRowTip(index);
    } else {
        dropTileTip(tooltip_, elementIndex_);
    }
    for (std::int32_t* kept : {&s_.selectedItem, &s_.previousSelectedItem, &s_.hotItem, &s_.lastHotItem,
                               &s_.anchorItem, &s_.editItem}) {
        if (*kept == index) {
            *kept = 0;
        } else {
            shiftIndex(*kept, index + 1, -1);
        }
    }
    for (CellButtonRef* ref : {&s_.hotButton, &s_.lastHotButton, &s_.pressedButton}) shiftRef(*ref, index, index + 1, -1);
    removeSelectedIndex(index);
    const int oldCount = static_cast<int>(items_.size());
    tooltip_.deleteTool(rowToolId(oldCount));
    if (static_cast<int>(rowTools_.size()) > oldCount) rowTools_.resize(static_cast<std::size_t>(oldCount));
    items_.erase(items_.begin() + (index - 1));
    s_.itemCount = static_cast<int>(items_.size());
    // The rows of the view are laid out again below; the range must not name a row
    // that is gone meanwhile.
    s_.firstVisibleItem = std::min(s_.firstVisibleItem, s_.itemCount);
    s_.lastVisibleItem = std::min(s_.lastVisibleItem, s_.itemCount);
    std::erase(selectedItems_, index);
    for (int& s : selectedItems_) s -= s > index ? 1 : 0;
    if (redraw.value_or(1) != 0) this->redraw();
    return 1;
}

int ListViewElement::clearItems(std::optional<int> redraw) {
    s_.itemCount = s_.firstVisibleItem = s_.lastVisibleItem = 0;
    s_.selectedItem = s_.previousSelectedItem = s_.hotItem = s_.lastHotItem = 0;
    s_.anchorItem = s_.editItem = 0;
    s_.hotButton = s_.lastHotButton = s_.pressedButton = {};
    selectedItems_ = {};
    items_ = {};
    // Tips of rows that are gone would still show over the empty list.
    dropRowTools();
    if (!isReport()) dropTileTip(tooltip_, elementIndex_);
    vScrollBar_->setRange({}, {}, {}, {}, 1);
    vScrollBar_->position(1);
    if (redraw.value_or(1) == 1) this->redraw();
    return 1;
}

}  // namespace sonivex
