// Sound files dragged from another program onto the main window on the program's own X11
// back end, under an Xvfb the test starts itself: the XDND drop reaches the drop handler
// and the sounds join the current category. The screenshot is kept in the build folder's
// artifacts/.
#include <gtest/gtest.h>

// The window system first: the X headers define macros its names would trip on.
#include "app/globals/AppGlobals.h"
#include "app/frame/AppLook.h"
#include "app/frame/MainForm.h"
#include "platform/win/win.h"
#include "app/support/SoundBoardLists.h"
#include "app/support/AppXvfbSuite.h"
#include "app/start/MainFormEvents.h"
#include "support/XdndSource.h"

#include <filesystem>
#include <string>

namespace sonivex {
namespace {

using namespace platform;
using namespace testing;

class DropsX11 : public AppXvfbSuite {
protected:
    void TearDown() override {
        std::filesystem::remove_all(folder_);
        AppXvfbSuite::TearDown();
    }
    std::filesystem::path folder_ = std::filesystem::temp_directory_path() / "sx-drops-x11";
};

TEST_F(DropsX11, FilesDraggedFromAnotherProgramJoinTheCurrentCategory) {
    if (!x11Ready()) return;
    const Hwnd main = loadMainForm(nullptr, &handleMainFormEvent);
    ASSERT_TRUE(main);
    window = main;
    HostCreateArgs args;
    args.backgroundColor = 0xFFFFFF;
    args.layered = 0;
    args.showTitle = 0;
    ASSERT_TRUE(globals().mainFrame.attach(main, args));
    ShowWindow(main, SW_SHOW);
    DragAcceptFiles(main, 1);
    buildSoundBoardLists(main);
    std::filesystem::create_directories(folder_ / "pack.mp3");
    const std::string base = "file://" + folder_.string();
    pumpUntil([] { return false; }, 20);

    sxtest::XdndSource source(probe, [this](const std::function<bool()>& done) { return pumpUntil(done); });
    ASSERT_TRUE(source.dragOver(300, 250, base + "/a.mp3\r\n" + base + "/b.WAV\r\n" + base + "/pack.mp3\r\n" + base +
                                             "/notes.txt\r\n"));
    EXPECT_EQ(source.accepted(), 1);
    ASSERT_TRUE(source.drop());
    EXPECT_TRUE(pumpUntil([] { return soundList().getItemCount() == 4; }));

    EXPECT_EQ(soundList().getCellTip(3), folder_.string() + "/a.mp3");
    EXPECT_EQ(soundList().getCellText(3), "a");
    EXPECT_EQ(soundList().getCellTip(4), folder_.string() + "/b.WAV");
    EXPECT_EQ(soundStore().getItemCount(1), 4);
    EXPECT_EQ(categoryList().getCellText(1), "默认音效(4)");
    std::vector<std::uint32_t> shot;
    pumpUntil([&] {
        shot = screenPixels(50, 50, 650, 520);
        return false;
    }, 10);
    savePixels(shot, 650, 520, "drops_x11_after_drop.png");
}

}  // namespace
}  // namespace sonivex
