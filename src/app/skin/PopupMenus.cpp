#include "app/skin/PopupMenus.h"

// The main window's popup menus and the hidden colour picker of the skin menu. The menu
// command handler acts on the 1-based position of the clicked item, separators counted,
// so the order of the items below is part of the program's behaviour.
#include <string>
#include <string_view>
#include <vector>

#include "app/frame/AppAssets.h"
#include "app/frame/AppLook.h"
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

struct MenuPlan {
    int strip = -1;  // index in menuImageLists, -1 for no icons
    std::string_view stripFile;
    int flatStyle = 0;
    std::vector<MenuEntry> items;
};

MenuPlan planOf(int menu) {
    switch (menu) {
    case MENU_SOUND_ITEM:
        return {0, "menu_sound_item_strip.png", 0,
                {{"删除音效", 1}, {"定位路径", 2}, {"设置最爱", 3}, {"自定义名称", 4}, {"设置快捷键", 5},
                 {"删除快捷键", 7}, {"移动音效到", 6, false, MENU_MOVE_SOUND}}};
    case MENU_SOUND_LIST:
        return {1, "menu_sound_list_strip.png", 0,
                {{"添加音效", 1}, {"清空列表", 2}, {"还原默认", 3}, {"导入列表", 4}, {"导出列表", 5}}};
    case MENU_CATEGORY:
        return {2, "menu_category_strip.png", 0,
                {{"删除分类", 3}, {"新建分类", 4}, {"移动全部", 8, false, MENU_MOVE_ALL}, {"重命名", 7}}};
    case MENU_MAIN:
        return {3, "menu_main_strip.png", 0,
                {{startupConfig().makerName},
                 {"", 0, true},
                 {"显示界面", 1},
                 {"选项设置", 2},
                 {"使用帮助", 4},
                 {"问题反馈", 6},
                 {"", 0, true},
                 {"关于我们", 8},
                 {"立即退出", 9}}};
    // No image list: the icon value is kept but nothing is drawn for it.
    case MENU_SKIN: return {-1, {}, 1, {{"默认皮肤", 1}, {"自定义皮肤", 1}}};
    default: return {};  // the move menus, filled when they open
    }
}

// Loads the plan's image list from its strip; a missing strip leaves the list empty, and
// the menu then simply draws no icons.
ImageList menuImages(const MenuPlan& plan) {
    if (plan.strip < 0) return {};
    ImageList& list = globals().menuImageLists[static_cast<std::size_t>(plan.strip)];
    list.loadStrip(appAssetBytes(plan.stripFile), kMagentaMarker);
    return list;
}

PopupMenuFont itemFontOf(int menu) {
    PopupMenuFont font;
    font.face = appLook().uiFontName;
    font.size = 12;
    font.textColor = platform::ColorRef(menu == MENU_MAIN ? static_cast<std::uint32_t>(kMenuWhite)
                                                          : appLook().textColour.value);
    return font;
}

PopupMenuStyle styleOf(int menu) {
    const platform::ColorRef white(menu == MENU_MAIN ? kMainMenuDark : kMenuWhite);
    PopupMenuStyle style;
    style.borderColor = white;
    style.cornerRadius = 0;
    style.highlightColor = appLook().skinColour;
    style.backgroundColor = white;
    style.backgroundAlpha = 255;
    style.stripeShown = 1;
    style.stripeColor = white;
    style.stripeAlpha = 255;
    style.highlightAlpha = 180;
    return style;
}

void checkSkinItems(PopupMenuElement& menu, int position) {
    for (int item = 1; item <= menu.itemCount(); ++item) menu.itemChecked(item, item == position ? 1 : 0);
}

// Creates the menu owned by the main window with its items, then gives it what the start
// and the changes since have given the menus.
void buildMenu(int menu) {
    AppGlobals& g = globals();
    const MenuPlan plan = planOf(menu);
    for (const MenuEntry& entry : plan.items) {
        if (entry.submenu >= 0) popupMenu(entry.submenu);
    }
    PopupMenuElement& element = g.popupMenus[static_cast<std::size_t>(menu)];
    element.create(g.mainFrame.getHwnd(), kMenuWidth, kMenuItemHeight, menuImages(plan), plan.flatStyle, 1);
    for (const MenuEntry& entry : plan.items) {
        PopupMenuItemArgs args;
        args.text = entry.text;
        args.icon = entry.icon;
        args.separator = entry.separator ? 1 : 0;
        if (entry.submenu >= 0) args.submenu = g.popupMenus[static_cast<std::size_t>(entry.submenu)].getWindow();
        element.insertItem(args);
    }
    element.setItemFont({}, itemFontOf(menu));
    element.setStyle(styleOf(menu));
    element.setClickHandler(g.values.menuClickHandler);
    if (menu == MENU_SKIN && g.values.skinMenuItem > 0) checkSkinItems(element, g.values.skinMenuItem);
}

}  // namespace

PopupMenuElement& popupMenu(int menu) {
    PopupMenuElement& element = globals().popupMenus[static_cast<std::size_t>(menu)];
    if (!element.getWindow()) buildMenu(menu);
    return element;
}

PopupMenuElement* builtPopupMenu(int menu) {
    PopupMenuElement& element = globals().popupMenus[static_cast<std::size_t>(menu)];
    return element.getWindow() ? &element : nullptr;
}

bool isPopupMenuWindow(platform::Hwnd window, int menu) {
    const PopupMenuElement* element = builtPopupMenu(menu);
    return window && element && element->getWindow() == window;
}

namespace {

// Calls `change(menu, element)` for each menu made so far.
template <class Change>
void changeBuiltMenus(Change change) {
    for (int menu = 0; menu < static_cast<int>(globals().popupMenus.size()); ++menu) {
        if (PopupMenuElement* element = builtPopupMenu(menu)) change(menu, *element);
    }
}

}  // namespace

void setPopupMenuClickHandler(std::intptr_t routine) {
    globals().values.menuClickHandler = routine;
    changeBuiltMenus([&](int, PopupMenuElement& element) { element.setClickHandler(routine); });
}

void checkSkinMenuItem(int position) {
    globals().values.skinMenuItem = position;
    if (PopupMenuElement* menu = builtPopupMenu(MENU_SKIN)) checkSkinItems(*menu, position);
}

void colourPopupMenus() {
    changeBuiltMenus([](int menu, PopupMenuElement& element) { element.setStyle(styleOf(menu)); });
}

void fontPopupMenus() {
    changeBuiltMenus([](int menu, PopupMenuElement& element) { element.setItemFont({}, itemFontOf(menu)); });
}

ColorPickerElement& skinColourPicker() {
    AppGlobals& g = globals();
    ColorPickerElement& picker = g.skinColourPicker;
    if (picker.isCreated()) return picker;
    ColourPickerCreateArgs args;
    args.host = g.mainFrame.getHwnd();
    args.width = 0;
    args.height = 0;
    args.colour = -1;
    args.backColor = platform::ColorRef(0xFFFFFFFF);
    args.backAlpha = 0;
    args.border = 0;
    args.borderColor = platform::ColorRef(0xFFFFFFFF);
    picker.create(args);
    picker.visible(0);
    return picker;
}

}  // namespace sonivex
