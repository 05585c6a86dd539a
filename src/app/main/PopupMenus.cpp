#include "app/main/PopupMenus.h"

// The main window's popup menus and the hidden colour picker of the skin menu. The menu
// command handler acts on the 1-based position of the clicked item, separators counted,
// so the order of the items below is part of the program's behaviour.
#include <optional>
#include <vector>

#include "app/globals/AppGlobals.h"
#include "app/frame/AppAssets.h"
#include "app/settings/StartupConfig.h"

namespace sonivex {

namespace {

constexpr int kMenuWidth = 150;
constexpr int kMenuItemHeight = 30;

struct MenuEntry {
    std::string text;
    int icon = 0;        // frame of the menu's image list, 0 for none
    bool separator = false;
    int submenu = -1;    // index in popupMenus of the menu the item opens
};

// Creates the menu owned by the main window and appends the items in order.
void buildMenu(int index, const ImageList* images, int flatStyle, const std::vector<MenuEntry>& items) {
    AppGlobals& g = globals();
    PopupMenuElement& menu = g.popupMenus[index];
    menu.create(g.mainFrame.getHwnd(), kMenuWidth, kMenuItemHeight, images ? *images : ImageList{}, flatStyle, 1);
    for (const MenuEntry& entry : items) {
        PopupMenuItemArgs args;
        args.text = entry.text;
        args.icon = entry.icon;
        args.separator = entry.separator ? 1 : 0;
        if (entry.submenu >= 0) args.submenu = g.popupMenus[entry.submenu].getWindow();
        menu.insertItem(args);
    }
}

// Loads image list n from its strip; a missing strip leaves the list empty, and the menu
// then simply draws no icons.
const ImageList& loadMenuStrip(int n, std::string_view file) {
    ImageList& list = globals().menuImageLists[n];
    list.loadStrip(appAssetBytes(file), kMagentaMarker);
    return list;
}

void buildSkinColourPicker() {
    AppGlobals& g = globals();
    ColourPickerCreateArgs args;
    args.host = g.mainFrame.getHwnd();
    args.width = 0;
    args.height = 0;
    args.colour = -1;
    args.backColor = platform::ColorRef(0xFFFFFFFF);
    args.backAlpha = 0;
    args.border = 0;
    args.borderColor = platform::ColorRef(0xFFFFFFFF);
    g.skinColourPicker.create(args);
    g.skinColourPicker.visible(0);
}

}  // namespace

void buildPopupMenus() {
    buildSkinColourPicker();
    buildMenu(MENU_MOVE_SOUND, nullptr, 0, {});
    buildMenu(MENU_MOVE_ALL, nullptr, 0, {});

    buildMenu(MENU_SOUND_ITEM, &loadMenuStrip(0, "menu_sound_item_strip.png"), 0,
              {{"删除音效", 1}, {"定位路径", 2}, {"设置最爱", 3}, {"自定义名称", 4}, {"设置快捷键", 5},
               {"删除快捷键", 7}, {"移动音效到", 6, false, MENU_MOVE_SOUND}});
    buildMenu(MENU_SOUND_LIST, &loadMenuStrip(1, "menu_sound_list_strip.png"), 0,
              {{"添加音效", 1}, {"清空列表", 2}, {"还原默认", 3}, {"导入列表", 4}, {"导出列表", 5}});
    buildMenu(MENU_CATEGORY, &loadMenuStrip(2, "menu_category_strip.png"), 0,
              {{"删除分类", 3}, {"新建分类", 4}, {"移动全部", 8, false, MENU_MOVE_ALL}, {"重命名", 7}});
    buildMenu(MENU_MAIN, &loadMenuStrip(3, "menu_main_strip.png"), 0,
              {{startupConfig().makerName},
               {"", 0, true},
               {"显示界面", 1},
               {"选项设置", 2},
               {"使用帮助", 4},
               {"问题反馈", 6},
               {"", 0, true},
               {"关于我们", 8},
               {"立即退出", 9}});
    // No image list: the icon value is kept but nothing is drawn for it.
    buildMenu(MENU_SKIN, nullptr, 1, {{"默认皮肤", 1}, {"自定义皮肤", 1}});
}

}  // namespace sonivex
