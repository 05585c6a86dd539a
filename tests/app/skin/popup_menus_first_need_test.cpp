// The popup menus and the skin colour picker are made at their first need, not at the
// start: the start leaves them unmade, and a menu made when the user first opens it is
// the menu the start would have made and everything since would have changed (items,
// icons, submenus, fonts, colours, checked item, handler), whatever was set before.
#include "app/skin/PopupMenus.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/board/BoardLoad.h"
#include "app/board/CategoryList.h"
#include "app/board/SoundStore.h"
#include "app/frame/AppLook.h"
#include "app/main/MainMenus.h"
#include "app/main/Navigation.h"
#include "app/windows/TrayIcon.h"
#include "app/support/ColourAnswers.h"
#include "app/support/MainWindowScene.h"
#include "platform/kernel/files.h"
#include "platform/shell/dialogs.h"

namespace sonivex {
namespace {

using namespace platform;
using testing::ColourAnswers;
using testing::MainWindowScene;

constexpr int kMenuCount = 7;
constexpr int kTitleBarSkinItem = 1;
const char* const kMenuNames[kMenuCount] = {"sound item", "sound list", "category", "move sound",
                                            "move all",   "main",       "skin"};


class FirstNeedScene : public MainWindowScene {
protected:
    void SetUp() override {
        appLook() = AppLook{};
        MainWindowScene::SetUp();
        setDialogProvider(&dialogs);
    }
    void TearDown() override {
        setDialogProvider(nullptr);
        MainWindowScene::TearDown();
        appLook() = AppLook{};
    }

public:
    ColourAnswers dialogs;
};

using PopupMenusAtStart = FirstNeedScene;

TEST_F(PopupMenusAtStart, TheStartMakesNoMenuAndNoColourPicker) {
    for (int menu = 0; menu < kMenuCount; ++menu) EXPECT_EQ(builtPopupMenu(menu), nullptr) << kMenuNames[menu];
    for (const ImageList& strip : g().menuImageLists) EXPECT_EQ(strip.frameCount(), 0) << "no icon strip decoded";
    EXPECT_EQ(g().skinColourPicker.isCreated(), 0);

    // The picker's first need is the custom skin item; a cancelled dialog changes nothing.
    onSkinMenuCommand(SKIN_MENU_CUSTOM);
    EXPECT_EQ(dialogs.shown, 1);
    EXPECT_EQ(g().skinColourPicker.isCreated(), 1);
    EXPECT_EQ(g().skinColourPicker.visible(), 0);
    EXPECT_EQ(builtPopupMenu(MENU_SKIN), nullptr) << "the command alone needs no menu";
}

// What happens between the start and the user's first look at the menus.
struct FirstNeedCase {
    const char* name;
    std::string settings;       // the settings file the start reads; empty: none
    void (*change)(FirstNeedScene&);
};

void PrintTo(const FirstNeedCase& c, std::ostream* os) { *os << c.name; }

const std::string kLaterStart = "[shifou]\r\nshouci=2016\r\n[dangqian]\r\nshihoubaocun=shi\r\n";
const std::string kCustomSkin = kLaterStart + "[piflx]\r\nzhi=2\r\n[ysz]\r\nzhi=65280\r\n";

class PopupMenusFirstNeed : public FirstNeedScene, public ::testing::WithParamInterface<FirstNeedCase> {
protected:
    void prepare() override {
        if (!GetParam().settings.empty()) {
            ASSERT_TRUE(writeWholeFile(settingsPath(), GetParam().settings));
        }
    }

    // The menus of one run, each described whole; `early` makes every menu where the start
    // used to, right after it.
    std::array<std::string, kMenuCount> run(bool early) {
        if (early) {
            for (int menu = 0; menu < kMenuCount; ++menu) popupMenu(menu);
        }
        if (GetParam().change) GetParam().change(*this);
        if (!early) {
            for (int menu = 0; menu < kMenuCount; ++menu)
                EXPECT_EQ(builtPopupMenu(menu), nullptr) << kMenuNames[menu] << " made before its need";
        }
        openEveryMenu();
        std::array<std::string, kMenuCount> menus;
        for (int menu = 0; menu < kMenuCount; ++menu) menus[static_cast<std::size_t>(menu)] = describe(menu);
        return menus;
    }

    // Each menu as the user opens it: a tile's and the board's right click, the category
    // list's right click, the tray icon's right click and the title bar's skin item.
    void openEveryMenu() {
        const ListViewElement& board = g().soundLists[0];
        const ListViewElement& categories = g().soundLists[2];
        ASSERT_TRUE(board.isCreated() && categories.isCreated());
        onCategoryListClick(form(), board.getIndex(), 1);
        closeMenus();
        onCategoryListClick(form(), board.getIndex(), 0);
        closeMenus();
        onCategoryListClick(form(), categories.getIndex(), 1);
        closeMenus();
        onTrayEvent(kTrayRightClick);
        closeMenus();
        onTitleBarCommand(form(), g().titleBarToolbar.getIndex(), kTitleBarSkinItem);
        closeMenus();
    }
    void closeMenus() {
        pump();
        for (int menu = 0; menu < kMenuCount; ++menu) {
            PopupMenuElement* built = builtPopupMenu(menu);
            if (built && IsWindowVisible(built->getWindow())) built->hide(1);
        }
        pump();
    }

    static int menuOfWindow(Hwnd window) {
        for (int menu = 0; menu < kMenuCount; ++menu)
            if (isPopupMenuWindow(window, menu)) return menu;
        return -1;
    }
    std::string describe(int menu) const {
        const PopupMenuElement* element = builtPopupMenu(menu);
        if (!element) return "not made";
        const PopupMenuFields& f = element->fields();
        std::ostringstream out;
        out << std::hex << "owned by the form " << (f.ownerWindow == form()) << ", " << f.width << " wide, items "
            << f.itemHeight << " high, flat " << f.flatStyle << ", stripe " << f.stripeShown << " "
            << f.stripeColor.value << "/" << f.stripeAlpha << ", icons " << f.imageList.frameCount() << " of "
            << f.imageList.height() << ", border " << f.borderColor.value << " corner " << f.cornerRadius
            << ", background " << f.backgroundColor.value << "/" << f.backgroundAlpha << ", highlight "
            << f.highlightColor.value << "/" << f.highlightAlpha << ", font " << f.fontName << " " << f.fontSize
            << " " << f.textColor.value << ", handler " << (f.clickHandler != 0) << "\n";
        for (int pos = 1; pos <= element->itemCount(); ++pos) {
            const PopupMenuItem item = const_cast<PopupMenuElement*>(element)->itemRecord(pos);
            out << pos << ": '" << item.text << "' icon " << item.icon << " separator " << item.separator
                << " submenu " << menuOfWindow(item.submenuWindow) << " font " << item.fontName << " "
                << item.fontSize << " " << item.fontStyle << " " << item.textColor.value << " checked "
                << item.checked << " disabled " << item.disabled << " hidden " << item.hidden << "\n";
        }
        return out.str();
    }
};

TEST_P(PopupMenusFirstNeed, AMenuMadeAtItsFirstNeedIsTheMenuTheStartMade) {
    const std::array<std::string, kMenuCount> early = run(true);
    TearDown();
    SetUp();
    ASSERT_FALSE(HasFatalFailure());
    const std::array<std::string, kMenuCount> late = run(false);
    for (int menu = 0; menu < kMenuCount; ++menu) {
        SCOPED_TRACE(kMenuNames[menu]);
        EXPECT_NE(late[static_cast<std::size_t>(menu)], "not made");
        EXPECT_EQ(late[static_cast<std::size_t>(menu)], early[static_cast<std::size_t>(menu)]);
        // One handler for all seven, as the start binds it.
        EXPECT_EQ(popupMenu(menu).fields().clickHandler, popupMenu(MENU_SOUND_ITEM).fields().clickHandler);
    }
}

void addTwoCategories(FirstNeedScene&) {
    for (const char* name : {"掌声", "笑声"}) globals().soundGroupList.insertGroup(newCategoryTitle(name), 0, {}, 0);
    rebuildCategoryList();
}

INSTANTIATE_TEST_SUITE_P(
    Changes, PopupMenusFirstNeed,
    ::testing::Values(
        FirstNeedCase{"a first start", "", nullptr},
        FirstNeedCase{"a custom skin restored", kCustomSkin, nullptr},
        FirstNeedCase{"the default skin picked after a custom one", kCustomSkin,
                      [](FirstNeedScene&) { onSkinMenuCommand(SKIN_MENU_DEFAULT); }},
        FirstNeedCase{"a colour picked in the dialog", "",
                      [](FirstNeedScene& scene) {
                          scene.dialogs.answers = {ColorRef(0x2266CC)};
                          scene.dialogs.shown = 0;
                          onSkinMenuCommand(SKIN_MENU_CUSTOM);
                      }},
        FirstNeedCase{"categories added", "", addTwoCategories}),
    [](const ::testing::TestParamInfo<FirstNeedCase>& info) {
        std::string name;
        for (const char c : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

}  // namespace
}  // namespace sonivex
