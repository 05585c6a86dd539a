// The tray icon's picture: the icon file scaled to the size the tray gives, or no picture
// (the tray's own background shows) where gdk-pixbuf cannot be loaded.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// The drawing layer's headers come before Xlib's, whose macros would trip on their names.
#include "platform/gdiplus/PixbufLibrary.h"
#include "platform/gdiplus/image_fixtures.h"

#include "platform/backend/x11/X11Tray.h"

namespace platform::detail {
namespace {

// A 2x2 icon whose every pixel is opaque red.
std::string redIcon() {
    const testing_images::Bytes ico = testing_images::makeIcon(2, 2, {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000});
    return std::string(ico.begin(), ico.end());
}

TEST(TrayIconPicture, IsTheIconScaledToTheTraysSize) {
    const Surface picture = decodeTrayIcon(redIcon(), 24);
    ASSERT_EQ(picture.width, 24);
    ASSERT_EQ(picture.height, 24);
    EXPECT_EQ(picture.at(0, 0), 0xFFFF0000u);
    EXPECT_EQ(picture.at(23, 23), 0xFFFF0000u);
    EXPECT_TRUE(decodeTrayIcon("not an icon", 24).empty());
}

int decodeWithoutTheLibrary() {
    setGdkPixbufSonameForTesting("libsx-no-such-pixbuf.so.0");
    return decodeTrayIcon(redIcon(), 24).empty() ? 0 : 1;
}

// In a freshly started copy of the test program, so that the library is not loaded yet.
TEST(TrayIconPicture, IsNoneWithoutGdkPixbuf) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(decodeWithoutTheLibrary()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace platform::detail
