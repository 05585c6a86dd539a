// The main window's fonts: the window's own font for every element without one, the
// elements whose text differs, the popup menus' items, and the elements of pages that do
// not exist yet, which are passed over without harm.
#include <gtest/gtest.h>

#include <string>

#include "home_page_scene.h"
#include "app/main/MainFonts.h"
#include "app/skin/PopupMenus.h"
#include "ui/core/ComponentFonts.h"

namespace sonivex {
namespace {

using namespace platform;

constexpr std::int32_t kText = 0x515151;

class MainFontsTest : public testing::HomePageScene {
protected:
    // The build has set the fonts already. Where the pages that hold them are not built,
    // stand-ins are made, and the fonts are set again over the whole window.
    void SetUp() override {
        HomePageScene::SetUp();
        AppGlobals& g = globals();
        if (!g.mainLabels[2].isCreated()) {
            LabelCreateArgs label;
            label.left = 100, label.top = 100, label.caption = "播放进度";
            ASSERT_GT(g.mainLabels[2].create(host, label), 0);
        }
        if (!g.mainTextBoxes[1].isCreated()) {
            TextBoxCreateArgs box;
            box.left = 100, box.top = 200;
            ASSERT_GT(g.mainTextBoxes[1].create(host, box), 0);
        }
        applyMainWindowFonts();
    }
};

TEST_F(MainFontsTest, ElementsTakeTheirFontsAndTheRestTheWindowFont) {
    AppGlobals& g = globals();
    const std::string face = appLook().uiFontName;
    const struct {
        const char* name;
        ElementBase* element;
        std::int32_t colour;
        int size;
    } rows[] = {
        {"feedback button", &g.mainButtons[1], kText, 12},
        {"search button", &g.mainButtons[5], 0xFFFFFF, 12},
        {"links button", &g.mainButtons[13], 0xECECEC, 12},
        {"maker link", &g.linkLabels[0], kText, 12},
        {"play progress label", &g.mainLabels[2], kText, 12},
        {"ribbon 1", &g.mainLabels[26], 0xFFFFFF, 14},
        {"ribbon 2", &g.mainLabels[27], 0xFFFFFF, 14},
        {"ribbon 3", &g.mainLabels[28], 0xFFFFFF, 14},
        {"download folder box", &g.mainTextBoxes[1], kText, 12},
        // No font of its own: the window's.
        {"footer mark", &g.mainButtons[6], kText, 14},
        {"nav home", &g.navButtons[0], kText, 14},
        {"search box", &g.mainTextBoxes[0], kText, 14},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const FontSpec font = row.element->getFont();
        EXPECT_EQ(font.face, face);
        EXPECT_EQ(font.colour, row.colour);
        EXPECT_EQ(font.size, row.size);
        EXPECT_EQ(font.style, 0);
    }
}

// The menus are made after the window's fonts are set, at their first need, and take the
// menu font then.
TEST_F(MainFontsTest, MenuItemsTakeTheMenuFontAndTheTrayMenuWhiteText) {
    const struct {
        int menu;
        std::uint32_t colour;
    } rows[] = {{MENU_SOUND_ITEM, kText}, {MENU_SOUND_LIST, kText}, {MENU_CATEGORY, kText},
                {MENU_MAIN, 0xFFFFFF}, {MENU_SKIN, kText}};
    for (const auto& row : rows) {
        PopupMenuElement& menu = popupMenu(row.menu);
        ASSERT_GT(menu.itemCount(), 0);
        for (int item = 1; item <= menu.itemCount(); ++item) {
            SCOPED_TRACE(::testing::Message() << "menu " << row.menu << " item " << item);
            const PopupMenuItem record = menu.itemRecord(item);
            EXPECT_EQ(record.fontName, appLook().uiFontName);
            EXPECT_EQ(record.fontSize, 12);
            EXPECT_EQ(record.textColor, ColorRef(row.colour));
        }
    }
    // An item added afterwards (the move menus fill later) is not the routine's to font.
    PopupMenuItemArgs later;
    later.text = "新分类";
    PopupMenuElement& main = popupMenu(MENU_MAIN);
    main.insertItem(later);
    applyMainWindowFonts();
    EXPECT_EQ(main.itemRecord(1).textColor, ColorRef(0xFFFFFF)) << "a menu made before keeps its font";
    main.insertItem(later);
    EXPECT_NE(main.itemRecord(main.itemCount()).textColor, ColorRef(0xFFFFFF));
}

// The elements of the local, online, settings and about pages carry their fonts where those
// pages are built; where one is not, the routine passes it over and leaves it uncreated.
TEST_F(MainFontsTest, ElementsOfOtherPagesHaveTheirFontsWhereTheyExist) {
    AppGlobals& g = globals();
    const struct {
        const char* name;
        ElementBase* element;
    } rows[] = {
        {"about page link", &g.linkLabels[4]},  {"volume label", &g.mainLabels[3]},
        {"status line", &g.mainLabels[4]},      {"output label", &g.mainLabels[11]},
        {"folder label", &g.mainLabels[12]},    {"version line", &g.mainLabels[13]},
        {"switch 1", &g.optionSwitches[1]},     {"switch 2", &g.optionSwitches[2]},
        {"switch 3", &g.optionSwitches[3]},     {"switch 4", &g.optionSwitches[4]},
        {"switch 5", &g.optionSwitches[5]},     {"switch 6", &g.optionSwitches[6]},
        {"switch 7", &g.optionSwitches[7]},     {"switch 8", &g.optionSwitches[8]},
        {"switch 9", &g.optionSwitches[9]},     {"output combo", &g.mainCombos[0]},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.element->isCreated() == 0) {
            EXPECT_EQ(row.element->getHwnd(), Hwnd()) << "passed over, not created";
            continue;
        }
        const FontSpec font = row.element->getFont();
        EXPECT_EQ(font.face, appLook().uiFontName);
        EXPECT_EQ(font.colour, kText);
        EXPECT_EQ(font.size, 12);
    }
    const std::optional<FontSpec> windowFont = findStoredFont(host, 0);
    ASSERT_TRUE(windowFont.has_value());
    EXPECT_EQ(windowFont->face, appLook().uiFontName);
    EXPECT_EQ(windowFont->size, 14);
    EXPECT_EQ(windowFont->colour, kText);
}

}  // namespace
}  // namespace sonivex
