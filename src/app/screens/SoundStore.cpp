/*
 * Forms category titles and keeps their counts current. renewCategoryCount takes the count from
 * the board's rows and passes each existing title through titleWithCount, so the name survives and
 * only the number changes.
 */
#include "app/screens/SoundStore.h"

#include "app/globals/AppGlobals.h"

namespace sonivex {

std::string newCategoryTitle(std::string_view name) { return std::string(name) + "(空)"; }

std::string defaultCategoryTitle(int count) { return "默认音效(" + std::to_string(count) + ")"; }

// "(" and ")" are below GBK's trail bytes, so a byte search cannot land inside a character.
std::string titleWithCount(std::string_view title, int count) {
    const std::size_t open = title.find('(');
    if (open == std::string_view::npos) return std::string(title);
    const std::size_t close = title.find(')', open + 1);
    if (close == std::string_view::npos) return std::string(title);
    // Both brackets are kept and only the text between them goes: "默认音效(5)" with 12 gives
    // "默认音效(12)", and a new category's "(空)" turns into a number the same way.
    return std::string(title.substr(0, open + 1)) + std::to_string(count) + std::string(title.substr(close));
}

void renewCategoryCount(int category) {
    AppGlobals& g = globals();
    // Groups start at 1, so 0 is turned away too.
    if (category < 1 || category > g.soundGroupList.getGroupCount()) return;
    const int count = g.soundLists[0].getItemCount();
    g.soundGroupList.groupCaption(category, titleWithCount(g.soundGroupList.groupCaption(category), count));
    ListViewElement& categories = g.soundLists[2];
    CellChange row;
    row.text = titleWithCount(categories.getCellText(category), count);
    categories.setCell(category, row);
}

}  // namespace sonivex
