// Library start-up: the built-in images at their sizes and frame layouts, the cursors,
// the default font, the paint text and the class registration with its name retry.
#include <gtest/gtest.h>

#include "png_pixels.h"
#include "ui/core/ComponentFonts.h"
#include "ui/core/ShadowWindow.h"
#include "ui/core/UiLibrary.h"
#include "ui/support/UiDesktop.h"

namespace sonivex::testing {
namespace {

using namespace platform;

// Gives each test a desktop with the library started on it. The start answers 0 on success, and
// the library is freed before the desktop goes.
class UiLibraryTest : public UiDesktop {
protected:
    void SetUp() override {
        UiDesktop::SetUp();
        ASSERT_EQ(initUiLibrary(), 0);
    }
    void TearDown() override {
        freeUiLibrary();
        UiDesktop::TearDown();
    }
};

// The default font before the library's start, after it and after the library is freed.
class UiLibraryDefaultFont : public UiDesktop {
protected:
    // As the program stands before the library's start.
    void SetUp() override {
        UiDesktop::SetUp();
        // Clears the component fonts, so the first row does not depend on what earlier tests in
        // the same process left behind.
        resetComponentFonts();
    }
};

TEST_F(UiLibraryDefaultFont, IsEmptyOutsideTheLibrarysStart) {
    const FontSpec empty{};
    const FontSpec started{"宋体", 12, 0, 0, 0, 0xFFFFFF, 4};
    struct Row {
        const char* name;
        // A plain function pointer, so the steps must be lambdas without captures.
        void (*step)();
        FontSpec expected;
    };
    // The rows run in this order and build on each other. The last one must free the library,
    // because this fixture's TearDown does not.
    const Row rows[] = {
        {"before the start", [] {}, empty},
        {"started", [] { ASSERT_EQ(initUiLibrary(), 0); }, started},
        {"freed", [] { freeUiLibrary(); }, empty},
        {"started again", [] { ASSERT_EQ(initUiLibrary(), 0); }, started},
        {"freed again", [] { freeUiLibrary(); }, empty},
    };
    for (const Row& row : rows) {
        // Puts the row's name on failures inside the step too. An ASSERT there leaves only the
        // lambda, so the font check after it still runs.
        SCOPED_TRACE(row.name);
        row.step();
        EXPECT_EQ(defaultFont(), row.expected);
    }
}

TEST_F(UiLibraryTest, BuiltInImagesHaveTheirSizes) {
    const BuiltinImages& images = uiLibrary().images;
    struct Row {
        const char* name;
        // Refers to the library's own string, so the images must not be replaced while the rows
        // are in use.
        const std::string& bytes;
        int width, height;
    } rows[] = {
        {"arrow down", images.arrowDown, 7, 5},
        {"check mark", images.checkMark, 13, 12},
        {"arrow right", images.arrowRight, 6, 11},
        {"menu radio mark", images.menuRadioMark, 14, 14},
        {"check box strip", images.checkBoxStrip, 131, 16},
        {"radio strip", images.radioStrip, 74, 14},
        {"menu check mark", images.menuCheckMark, 14, 14},
        {"chevron down", images.chevronDown, 14, 14},
        {"tab close strip", images.tabCloseStrip, 44, 14},
        {"progress image 1", images.progressImage1, 161, 28},
        {"progress image 2", images.progressImage2, 90, 24},
        {"progress image 3", images.progressImage3, 126, 23},
        {"caption strip", images.captionStrip, 925, 20},
        {"caption strip 2", images.captionStrip2, 554, 20},
        {"close effect image", images.closeEffectImage, 481, 7},
        {"dialog button strip", images.dialogButtonStrip, 41, 24},
        {"message icon strip", images.messageIconStrip, 131, 32},
    };
    for (const Row& row : rows) {
        // Bytes that do not decode come back as 0 x 0 and fail both size checks under the row's
        // name.
        const PngPixels png = decodePng(row.bytes);
        EXPECT_EQ(png.width, row.width) << row.name;
        EXPECT_EQ(png.height, row.height) << row.name;
        int inked = 0;
        // Counts pixels with a non-zero alpha, so an image of the right size that is fully
        // transparent still fails.
        for (std::uint32_t p : png.argb) inked += (p >> 24) != 0;
        EXPECT_GT(inked, 0) << row.name;
    }
}

TEST_F(UiLibraryTest, StripsCutIntoTheirFrames) {
    const UiLibraryGlobals& g = uiLibrary();
    // These two lists were already cut by the library's start; the others are cut here from the
    // built-in strips, and loadStrip answers the number of frames found.
    EXPECT_EQ(g.switchImages.frameCount(), 6);
    EXPECT_EQ(g.radioImages.frameCount(), 5);
    ImageList caption1, caption2, tabClose, dialogButtons, messageIcons;
    EXPECT_EQ(caption1.loadStrip(g.images.captionStrip, ColorRef(0x7F007F)), 30);
    EXPECT_EQ(caption2.loadStrip(g.images.captionStrip2), 18);
    EXPECT_EQ(tabClose.loadStrip(g.images.tabCloseStrip, ColorRef(0x7F007F)), 3);
    EXPECT_EQ(dialogButtons.loadStrip(g.images.dialogButtonStrip, ColorRef(0x7F007F)), 3);
    EXPECT_EQ(messageIcons.loadStrip(g.images.messageIconStrip), 4);
    // Frame widths: the first style's close frames are 42 px, the others 28.
    EXPECT_EQ(decodePng(caption1.frameBytes(1)).width, 28);
    // Frames of one strip can differ in width, so a width cannot be had by dividing: the 925 px
    // strip has 30 frames, of which frame 1 is 28 px wide and frame 27 is 42.
    EXPECT_EQ(decodePng(caption1.frameBytes(27)).width, 42);
    EXPECT_EQ(decodePng(caption2.frameBytes(1)).width, 39);
    EXPECT_EQ(decodePng(g.switchImages.frameBytes(2)).width, 21);
    // Frame numbers count from 1, so 4 is the last of the four message icons.
    EXPECT_EQ(decodePng(messageIcons.frameBytes(4)).width, 32);
}

TEST_F(UiLibraryTest, CursorsFontAndPaintText) {
    const UiLibraryGlobals& g = uiLibrary();
    // The shape behind each handle is compared, as the handle's own value says nothing about which
    // cursor was loaded.
    EXPECT_EQ(GetCursorShape(g.handCursor), IDC_HAND);
    EXPECT_EQ(GetCursorShape(g.sizeWeCursor), IDC_SIZEWE);
    EXPECT_TRUE(g.defaultIcon);
    EXPECT_TRUE(g.hostKeyCodes.empty());
    EXPECT_EQ(defaultFont(), (FontSpec{"宋体", 12, 0, 0, 0, 0xFFFFFF, 4}));
    EXPECT_EQ(g.paintFinishedText, "绘画完毕");
    // GDI+ is already in use by now, and starting it again must still answer 1.
    EXPECT_EQ(startGdiplus(), 1);
}

TEST_F(UiLibraryTest, ShadowClassIsRegisteredAndASecondNameCarriesTheProcedure) {
    EXPECT_EQ(shadowClassName(), "FCckyy");
    WNDCLASSEX info;
    ASSERT_TRUE(GetClassInfoEx(GetModuleHandle(nullptr), "FCckyy", &info));
    EXPECT_EQ(info.style, 11u);
    EXPECT_EQ(info.hbrBackground, 16);
    std::string name;
    // The library's start has taken the plain name, so the call retries with the procedure's entry
    // number appended and hands back the name it registered.
    ASSERT_EQ(registerWindowClass("FCckyy", shadowWindowProcEntry(), name), 1);
    EXPECT_EQ(name, "FCckyy" + std::to_string(shadowWindowProcEntry()));
    // Both names taken now: the retry fails too, and the name stays the plain one.
    EXPECT_EQ(registerWindowClass("FCckyy", shadowWindowProcEntry(), name), 0);
    // The name still held the longer form from the call before, so a failed retry must write the
    // plain one back.
    EXPECT_EQ(name, "FCckyy");
}

TEST_F(UiLibraryTest, ARepeatedStartReplacesTheCopies) {
    // Marks the image and the font size with values the start would not produce, so the checks
    // below can tell fresh copies from kept ones.
    uiLibrary().images.arrowDown = "stale";
    FontSpec changed = defaultFont();
    changed.size = 30;
    defaultFont() = changed;
    // The window system restarts without freeUiLibrary in between, so the second start meets the
    // changed copies still in place.
    ShutdownWindowSystem();
    ASSERT_TRUE(InitWindowSystem(BackendKind::Headless));
    ASSERT_EQ(initUiLibrary(), 0);
    // The text "stale" is no PNG and would decode to width 0; 7 is the built-in arrow's width.
    EXPECT_EQ(decodePng(uiLibrary().images.arrowDown).width, 7);
    EXPECT_EQ(defaultFont().size, 12);
}

}  // namespace
}  // namespace sonivex::testing
