// The program's own icons on the headless desktop: the default group's small and big
// pictures, named icons loaded at a size (and names that are no resource names refused),
// and WM_SETICON kept as the window's state and shown by the desktop, the class icon
// standing in for what the window has not set.
#include "WinFixture.h"

#include "platform/gdi/gdi.h"
#include "platform/win/icons.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace wintest {
namespace {

Size iconSize(Hicon icon) {
    const Surface* picture = GetIconSurface(icon);
    return picture ? Size{picture->width, picture->height} : Size{};
}

// Points the assets folder elsewhere for the life of the object.
class AssetsAt {
public:
    explicit AssetsAt(const std::string& folder) {
        if (const char* was = std::getenv("SX_ASSETS")) previous_ = was;
        setenv("SX_ASSETS", folder.c_str(), 1);
    }
    ~AssetsAt() {
        if (previous_) setenv("SX_ASSETS", previous_->c_str(), 1);
        else unsetenv("SX_ASSETS");
    }

private:
    std::optional<std::string> previous_;
};

using Icons = WinFixture;

TEST_F(Icons, TheDefaultGroupGivesASmallAndABigIconDrawnForTheirSizes) {
    Hicon small, big;
    ASSERT_TRUE(loadDefaultIcons(&small, &big));
    EXPECT_EQ(iconSize(small), (Size{16, 16}));
    EXPECT_EQ(iconSize(big), (Size{32, 32}));
    // The big icon is a picture of its own, not the small one stretched.
    const Surface* smallPicture = GetIconSurface(small);
    const Surface* bigPicture = GetIconSurface(big);
    ASSERT_TRUE(smallPicture && bigPicture);
    int differing = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) differing += bigPicture->at(x, y) != smallPicture->at(x / 2, y / 2);
    EXPECT_GT(differing, 100);
    EXPECT_EQ(bigPicture->at(16, 30) >> 24, 0xFFu) << "the tile is opaque inside";
    DestroyIcon(small);
    DestroyIcon(big);
}

TEST_F(Icons, WithoutTheGroupNeitherIconIsWritten) {
    const auto empty = std::filesystem::temp_directory_path() / ("sx-no-icons-" + std::to_string(getpid()));
    std::filesystem::create_directories(empty / "ui");
    {
        AssetsAt assets(empty.string());
        Hicon small(7), big(9);  // untouched when nothing is found
        EXPECT_FALSE(loadDefaultIcons(&small, &big));
        EXPECT_EQ(small, Hicon(7));
        EXPECT_EQ(big, Hicon(9));
        EXPECT_FALSE(LoadImage(GetModuleHandle(nullptr), "DEFAULT_ICON", IMAGE_ICON, 32, 32, 0));
    }
    std::filesystem::remove_all(empty);
}

TEST_F(Icons, NamedIconsLoadAtTheSizeAskedAndOtherNamesGiveNone) {
    struct Case {
        const char* name;
        UINT type;
        int size;
        Size expected;  // {0, 0}: no icon
    };
    const Case cases[] = {
        {"DEFAULT_ICON", IMAGE_ICON, 32, {32, 32}},
        {"default_icon", IMAGE_ICON, 16, {16, 16}},
        {"#129", IMAGE_ICON, 24, {24, 24}},           // made at the size asked
        {"DEFAULT_ICON", IMAGE_ICON, 0, {32, 32}},    // its own size
        {"NO_SUCH_ICON", IMAGE_ICON, 32, {}},
        {"", IMAGE_ICON, 32, {}},
        {"../ui/default_icon", IMAGE_ICON, 32, {}},  // a path is no resource name
        {"ui/default_icon", IMAGE_ICON, 32, {}},
        {"default_icon.png", IMAGE_ICON, 32, {}},
        {"DEFAULT_ICON", 0 /* IMAGE_BITMAP */, 32, {}},
        {"DEFAULT_ICON", IMAGE_ICON, -1, {}},
    };
    for (const Case& c : cases) {
        Hicon icon = LoadImage(GetModuleHandle(nullptr), c.name, c.type, c.size, c.size, 0);
        EXPECT_EQ(iconSize(icon), c.expected) << '"' << c.name << "\" at " << c.size;
        if (icon) DestroyIcon(icon);
    }
}

TEST_F(Icons, SetIconIsKeptAndShownAndTheClassIconStandsInForWhatIsNotSet) {
    Hicon small, big;
    ASSERT_TRUE(loadDefaultIcons(&small, &big));
    Surface classPicture(48, 48);
    classPicture.fill(0xFF336699u);
    Hicon classIcon = CreateIconFromSurface(classPicture);
    WNDCLASSEX wc;
    wc.lpszClassName = "IconWindow";
    wc.lpfnWndProc = MakeWndProc([](Hwnd h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); });
    wc.hIcon = classIcon;
    ASSERT_NE(RegisterClassEx(wc), 0u);
    Hwnd w = CreateWindowEx(0, "IconWindow", "icons", WS_POPUP, 0, 0, 50, 50, Hwnd(), 0, Hmodule(), 0);
    ASSERT_TRUE(w);
    EXPECT_EQ(headless::windowIconSizes(w), (std::vector<Size>{{48, 48}}));

    EXPECT_EQ(SendMessage(w, WM_SETICON, ICON_SMALL, small.raw()), 0);
    EXPECT_EQ(headless::windowIconSizes(w), (std::vector<Size>{{48, 48}, {16, 16}}));
    EXPECT_EQ(SendMessage(w, WM_SETICON, ICON_BIG, big.raw()), 0);
    EXPECT_EQ(headless::windowIconSizes(w), (std::vector<Size>{{32, 32}, {16, 16}}));
    EXPECT_EQ(SendMessage(w, WM_GETICON, ICON_SMALL, 0), small.raw());
    EXPECT_EQ(SendMessage(w, WM_GETICON, ICON_BIG, 0), big.raw());
    EXPECT_EQ(SendMessage(w, WM_GETICON, 2, 0), 0);

    // Setting none again gives back the icon it replaces and lets the class icon show.
    EXPECT_EQ(SendMessage(w, WM_SETICON, ICON_BIG, 0), big.raw());
    EXPECT_EQ(headless::windowIconSizes(w), (std::vector<Size>{{48, 48}, {16, 16}}));
    DestroyWindow(w);
    UnregisterClass("IconWindow", Hmodule());
    ReleaseCallable(wc.lpfnWndProc);
    for (Hicon icon : {small, big, classIcon}) DestroyIcon(icon);
}

}  // namespace
}  // namespace wintest
