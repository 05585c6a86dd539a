// The input box on the program's own X11 back end, under an Xvfb the test starts itself:
// the box shows its skin-coloured band, frame and white body at the middle of the screen.
// The screenshot is kept in the build folder's artifacts/.
#include <gtest/gtest.h>

// The window system first: the X headers define macros its names would trip on.
#include "app/frame/AppLook.h"
#include "app/windows/InputBox.h"
#include "platform/win/win.h"
#include "app/support/AppXvfbSuite.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace sonivex {
namespace {

using namespace platform;

class InputBoxX11 : public testing::AppXvfbSuite {
protected:
    static bool near(std::uint32_t pixel, std::uint32_t rgb) {
        for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((rgb >> shift) & 0xFF)) > 8)
                return false;
        return true;
    }
};

TEST_F(InputBoxX11, TheBoxShowsItsBandFrameAndBody) {
    if (!x11Ready()) return;
    appLook().skinColour = ColorRef(0xF25845);  // RGB 45 58 F2 on the screen
    showInputBox("自定义名称", "提示:音效名称建议在4个汉字左右比较合适", "新名称", 0);
    const Hwnd box = globals().inputBoxFrame.getHwnd();
    ASSERT_TRUE(IsWindow(box));
    Rect r;
    GetWindowRect(box, &r);
    EXPECT_EQ(r.width(), kInputBoxWidth);
    EXPECT_EQ(r.height(), kInputBoxHeight);
    std::vector<std::uint32_t> shot;
    const auto at = [&](int x, int y) { return shot[static_cast<std::size_t>(y * r.width() + x)]; };
    const bool shown = pumpUntil([&] {
        shot = screenPixels(r.left, r.top, r.width(), r.height());
        return !shot.empty() && near(at(200, 20), 0x4558F2) && near(at(0, 90), 0x4558F2) &&
               near(at(100, 150), 0xFFFFFF);
    });
    savePixels(shot, r.width(), r.height(), "input_box_x11.png");
    EXPECT_TRUE(shown) << "band, frame and body on the screen";
    globals().inputBoxFrame.closeNow();
    EXPECT_TRUE(pumpUntil([&] { return !IsWindow(box); }));
}

}  // namespace
}  // namespace sonivex
