// The main window's popup menus: every item of every menu at its position (separators
// counted, as the command handler counts them), the two submenus, the menus' common
// settings, where each menu opens and the hidden colour picker of the skin menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/frame/AppAssets.h"
#include "app/settings/StartupConfig.h"
#include "app/main/MainWindow.h"
#include "app/support/AppScreenScene.h"
#include "app/skin/PopupMenus.h"

namespace sonivex {
namespace {

using namespace platform;

// One expected menu position. A separator is written with empty text, icon 0 and no submenu, so
// its whole record is compared in the same way as that of a normal item.
struct Item {
    std::string text;
    int icon;
    bool separator;
    int submenu;  // index of the menu it opens, -1 for none
};

// One menu with its expected look and content. An empty `items` demands a menu without items, as
// for the two move menus, whose entries come from the categories at run time.
struct MenuRow {
    const char* name;
    int menu;
    int flatStyle;
    int strip;  // index of its image list, -1 for none
    std::vector<Item> items;
};

// Stands in the settings before a menu is asked for, so finding it as the main menu's first item
// shows that the text comes from there.
const std::string kMaker = "测试制作者";

// The place in `items` gives the position: entry 0 is position 1, and separators take an entry
// too. In the main menu that puts "关于我们" at 8 and "立即退出" at 9. Icon numbers are independent of
// positions: "删除快捷键" is item 6 but has icon 7.
std::vector<MenuRow> expectedMenus() {
    return {
        {"sound item", MENU_SOUND_ITEM, 0, 0,
         {{"删除音效", 1, false, -1},
          {"定位路径", 2, false, -1},
          {"设置最爱", 3, false, -1},
          {"自定义名称", 4, false, -1},
          {"设置快捷键", 5, false, -1},
          {"删除快捷键", 7, false, -1},
          {"移动音效到", 6, false, MENU_MOVE_SOUND}}},
        {"sound list", MENU_SOUND_LIST, 0, 1,
         {{"添加音效", 1, false, -1},
          {"清空列表", 2, false, -1},
          {"还原默认", 3, false, -1},
          {"导入列表", 4, false, -1},
          {"导出列表", 5, false, -1}}},
        {"category", MENU_CATEGORY, 0, 2,
         {{"删除分类", 3, false, -1},
          {"新建分类", 4, false, -1},
          {"移动全部", 8, false, MENU_MOVE_ALL},
          {"重命名", 7, false, -1}}},
        {"move sound", MENU_MOVE_SOUND, 0, -1, {}},
        {"move all", MENU_MOVE_ALL, 0, -1, {}},
        {"main", MENU_MAIN, 0, 3,
         {{kMaker, 0, false, -1},
          {"", 0, true, -1},
          {"显示界面", 1, false, -1},
          {"选项设置", 2, false, -1},
          {"使用帮助", 4, false, -1},
          {"问题反馈", 6, false, -1},
          {"", 0, true, -1},
          {"关于我们", 8, false, -1},
          {"立即退出", 9, false, -1}}},
        {"skin", MENU_SKIN, 1, -1, {{"默认皮肤", 1, false, -1}, {"自定义皮肤", 1, false, -1}}},
    };
}

class PopupMenusTest : public testing::AppScreenScene {
protected:
    // The maker name has to be set before a test's first `menu()` call, because a menu is built
    // when it is first asked for.
    void SetUp() override {
        AppScreenScene::SetUp();
        savedMaker_ = startupConfig().makerName;
        startupConfig().makerName = kMaker;
    }
    // The settings object outlives the test, so the old name goes back for the tests that run
    // after it in the same process.
    void TearDown() override {
        startupConfig().makerName = savedMaker_;
        AppScreenScene::TearDown();
    }
    static PopupMenuElement& menu(int n) { return popupMenu(n); }

private:
    std::string savedMaker_;
};

TEST_F(PopupMenusTest, EveryMenuHoldsItsItemsAtTheirPositions) {
    for (const MenuRow& row : expectedMenus()) {
        SCOPED_TRACE(row.name);
        const PopupMenuElement& m = menu(row.menu);
        ASSERT_TRUE(IsWindow(m.getWindow()));
        EXPECT_FALSE(IsWindowVisible(m.getWindow())) << "built hidden";
        EXPECT_EQ(m.fields().ownerWindow, mainWindow);
        EXPECT_EQ(m.fields().width, 150);
        EXPECT_EQ(m.fields().itemHeight, 30);
        EXPECT_EQ(m.fields().flatStyle, row.flatStyle);
        EXPECT_EQ(m.fields().stripeShown, 1);
        // An assertion rather than an expectation, since the loop indexes `row.items` by the
        // menu's own count and would read past its end if the menu had more items.
        ASSERT_EQ(m.itemCount(), static_cast<int>(row.items.size()));
        for (int pos = 1; pos <= m.itemCount(); ++pos) {
            SCOPED_TRACE("position " + std::to_string(pos));
            // Positions start at 1 and the vector at 0, so position 8 reads entry 7.
            const Item& want = row.items[pos - 1];
            const PopupMenuItem got = const_cast<PopupMenuElement&>(m).itemRecord(pos);
            EXPECT_EQ(got.text, want.text);
            EXPECT_EQ(got.icon, want.icon);
            EXPECT_EQ(got.separator, want.separator ? 1 : 0);
            // Submenus are linked by window handle: "移动音效到" must carry the window of the
            // move-sound menu, and an item with -1 a null handle.
            EXPECT_EQ(got.submenuWindow, want.submenu >= 0 ? menu(want.submenu).getWindow() : Hwnd());
        }
    }
}

TEST_F(PopupMenusTest, TheIconStripsAreCutIntoTheirFrames) {
    const struct {
        const char* file;
        int frames, height;
    } strips[] = {{"menu_sound_item_strip.png", 7, 20},
                  {"menu_sound_list_strip.png", 5, 20},
                  {"menu_category_strip.png", 8, 20},
                  {"menu_main_strip.png", 9, 16}};
    for (const auto& s : strips)
        if (appAssetBytes(s.file).empty()) GTEST_SKIP() << s.file << " is not drawn yet";
    // The results are dropped. The calls are there to get the menus built, which fills the image
    // lists read below.
    for (int n : {MENU_SOUND_ITEM, MENU_SOUND_LIST, MENU_CATEGORY, MENU_MAIN}) menu(n);
    // Here `n` counts image lists, not menus, so the order of `strips` has to match that of
    // `menuImageLists`.
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(strips[n].file);
        const ImageList& list = globals().menuImageLists[n];
        EXPECT_EQ(list.frameCount(), strips[n].frames);
        EXPECT_EQ(list.height(), strips[n].height);
    }
    EXPECT_EQ(menu(MENU_MAIN).fields().imageList.frameCount(), 9) << "the menu holds its own copy";
}

// A menu opens with its top left at the point (plus the caller's offset) and stays inside
// the work area: near the right edge it opens to the left, near the panel above the point.
TEST_F(PopupMenusTest, EachMenuOpensAtTheMouseInsideTheWorkArea) {
    // The screen is 1024 wide and a menu 150. At x 1000 it would reach 1150, so it must open from
    // 850 to 1000 instead.
    const struct {
        const char* name;
        Point mouse;
        int offset;
        bool leftOfMouse, aboveMouse;
    } places[] = {{"free", {300, 200}, 0, false, false},
                  {"tray offset", {300, 200}, 20, false, false},
                  {"right edge", {1000, 200}, 0, true, false},
                  {"above the panel", {300, 730}, 0, false, true}};
    for (int n : {MENU_SOUND_ITEM, MENU_SOUND_LIST, MENU_CATEGORY, MENU_MAIN, MENU_SKIN}) {
        for (const auto& place : places) {
            SCOPED_TRACE(std::to_string(n) + " " + place.name);
            // `popup` is given no point, so the mouse has to be in place before the call.
            headless::mouseMove(place.mouse);
            menu(n).popup({}, {}, 1, place.offset);
            pump();
            const Rect r = windowRect(menu(n).getWindow());
            EXPECT_TRUE(IsWindowVisible(menu(n).getWindow()));
            EXPECT_EQ(r.width(), 150);
            EXPECT_EQ(r.left, place.leftOfMouse ? place.mouse.x - 150 : place.mouse.x);
            // The menus differ in height, so above the panel the test checks the lower limit and
            // not an exact top.
            if (place.aboveMouse) {
                EXPECT_LE(r.bottom, 738);
            } else {
                EXPECT_EQ(r.top, place.mouse.y + place.offset);
            }
            EXPECT_GE(r.left, 0);
            EXPECT_LE(r.right, 1024);
            // Hidden again so that the visibility check of the next place sees a new opening.
            menu(n).hide(1);
            pump();
        }
    }
}

TEST_F(PopupMenusTest, TheItemsAreThirtyPixelsHighAndSeparatorsCountAsPositions) {
    PopupMenuElement& m = menu(MENU_MAIN);
    // The menu is not opened in this test, so its item rectangles are laid out by hand first.
    m.layout();
    // Positions 2 and 7 are left out because they are the separators.
    for (int pos : {1, 3, 4, 5, 6, 8, 9}) EXPECT_EQ(m.itemRect(pos).height(), 30) << pos;
    // A click on "关于我们" and on "立即退出" reports 8 and 9.
    EXPECT_EQ(m.itemAtY((m.itemRect(8).top + m.itemRect(8).bottom) / 2), 8);
    EXPECT_EQ(m.itemAtY((m.itemRect(9).top + m.itemRect(9).bottom) / 2), 9);
}

TEST_F(PopupMenusTest, TheSkinColourPickerIsHiddenAndTakesNoRoom) {
    ColorPickerElement& picker = skinColourPicker();
    EXPECT_EQ(picker.isCreated(), 1);
    EXPECT_EQ(picker.getHwnd(), mainWindow);
    EXPECT_EQ(picker.visible(), 0);
    EXPECT_EQ(picker.width(), 0);
    EXPECT_EQ(picker.height(), 0);
}

}  // namespace
}  // namespace sonivex
