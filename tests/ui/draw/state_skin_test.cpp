/*
 * Exercises a skin that holds one record for each of four button states and paints them by colour
 * outline, whole image or nine-grid. The first group sets a mode and reads back the stored
 * records, defaults and copies without drawing. The second paints into memory targets and probes
 * single pixels, chosen just inside and just outside an expected edge. A mode has to be set before
 * a skin draws, and most drawing tests then give it an area. The last two tests bring in a draw
 * hook and an owner window, both of which can change what reaches the surface.
 */
#include "ui/draw/StateSkin.h"

#include <gtest/gtest.h>

#include "draw_fixtures.h"
#include "draw_test_support.h"
#include "platform/win/win.h"

namespace sonivex {
namespace {

using fixtures::Bitmap;
using fixtures::DcTarget;
using platform::Argb;
using platform::RectF;

constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kGreen = 0xFF00FF00;
constexpr std::uint32_t kBlue = 0xFF0000FF;

// The state of a skin that has not been set: mode numbers are 0, but each of the four records
// already has nine zero cells, so code may index the cells without checking the size first.
void expectBuiltState(const StateSkin& skin) {
    EXPECT_EQ(skin.isSet(), 0);
    EXPECT_EQ(skin.colorMode(), 0);
    EXPECT_EQ(skin.imageMode(), 0);
    EXPECT_EQ(skin.margins(), Margins{});
    for (int k = 0; k < 4; ++k) {
        const SkinStateRecord& record = skin.state(k);
        // Stops here on a wrong count, because the helper is about the cells themselves and a
        // missing one would otherwise pass the loop unnoticed.
        ASSERT_EQ(record.cells.size(), 9u);
        for (const RectF& cell : record.cells) EXPECT_EQ(cell, RectF{});
        EXPECT_EQ(record.rect, IntQuad{});
        EXPECT_EQ(record.rectF, RectF{});
        EXPECT_TRUE(record.imageBytes.empty());
    }
}

TEST(StateSkinTest, NewSkinAndItsCopyAreUnsetAndComplete) {
    StateSkin skin;
    expectBuiltState(skin);
    const StateSkin copy = skin;
    expectBuiltState(copy);
}

// Changes the copy after copying and then looks at the original, which would show the change if
// the two shared records or text. Assignment is checked apart from copy construction.
TEST(StateSkinTest, CopyOfASetSkinStaysSetAndIsDeep) {
    StateSkin skin;
    ASSERT_EQ(skin.setNineGridMode(fixtures::markerPng(30, 20, {10, 20}, {})), 1);
    skin.text(std::string("note"));
    StateSkin copy = skin;
    EXPECT_EQ(copy.isSet(), 1);
    EXPECT_EQ(copy.state(2), skin.state(2));
    copy.clear();
    copy.text(std::string("other"));
    EXPECT_EQ(skin.isSet(), 1);
    EXPECT_FALSE(skin.state(0).imageBytes.empty());
    EXPECT_EQ(skin.text(), "note");

    StateSkin coloured;
    coloured.setColorMode(Argb(kRed));
    StateSkin assigned;
    assigned = coloured;
    EXPECT_EQ(assigned.isSet(), 1);
    EXPECT_EQ(assigned.colorMode(), 1);
}

TEST(StateSkinTest, ColorModeDefaults) {
    StateSkin skin;
    // The normal colour is required: with 0 there the call is refused and the skin stays unset,
    // even though a hover colour is given.
    EXPECT_EQ(skin.setColorMode(Argb(0), Argb(kRed)), 0);
    EXPECT_EQ(skin.isSet(), 0);
    EXPECT_EQ(skin.colorMode(), 0);

    // Hover and pressed are 0 and take the normal red, while disabled keeps its own blue. The
    // width -4 is raised to 1 and the radius 7.9 is cut to 7.
    EXPECT_EQ(skin.setColorMode(Argb(kRed), Argb(0), Argb(0), Argb(kBlue), 2, -4, 7.9f), 1);
    EXPECT_EQ(skin.isSet(), 1);
    // In colour mode the rect of state 0 carries the four state colours as signed integers, not a
    // position.
    EXPECT_EQ(skin.state(0).rect, (IntQuad{static_cast<std::int32_t>(kRed), static_cast<std::int32_t>(kRed),
                                           static_cast<std::int32_t>(kRed), static_cast<std::int32_t>(kBlue)}));
    EXPECT_EQ(skin.borderWidth(), 1);
    EXPECT_EQ(skin.cornerRadius(), 7);
    EXPECT_EQ(skin.state(0).boundWindow, 2);  // the dash style
}

// Only the normal image is required. Image indexes follow the states from 0, so 1 is the hover
// image that was left empty, 2 the pressed one and 3 the disabled one.
TEST(StateSkinTest, ImageModeFillsMissingStatesWithTheNormalImage) {
    StateSkin skin;
    EXPECT_EQ(skin.setImageMode(""), 0);
    const std::string normal = fixtures::solidPng(4, 4, kRed);
    const std::string pressed = fixtures::solidPng(4, 4, kBlue);
    // The border width is passed as 0 and comes back as 1, the same lower limit as in colour mode.
    EXPECT_EQ(skin.setImageMode(normal, "", pressed, "", 0, 3.5f, {1, 2, 3, 4}), 1);
    EXPECT_EQ(skin.image(1), normal);
    EXPECT_EQ(skin.image(2), pressed);
    EXPECT_EQ(skin.image(3), normal);
    EXPECT_EQ(skin.borderWidth(), 1);
    EXPECT_EQ(skin.margins(), (Margins{1, 2, 3, 4}));
}

TEST(StateSkinTest, NineGridModeRecords) {
    const std::string marked = fixtures::markerPng(30, 20, {10, 20}, {6, 14});
    StateSkin skin;
    // One image is enough: the other three states receive equal records, and radius 10 and border
    // 3 apply when neither is given.
    ASSERT_EQ(skin.setNineGridMode(marked), 1);
    EXPECT_EQ(skin.cornerRadius(), 10);
    EXPECT_EQ(skin.borderWidth(), 3);
    for (int k = 1; k < 4; ++k) {
        EXPECT_EQ(skin.state(k), skin.state(0)) << "state " << k;
    }
    EXPECT_EQ(skin.hoverImageSize(), (ImageSize{30, 20}));
    EXPECT_EQ(skin.state(0).plain, 0);
    EXPECT_EQ(skin.state(0).cells[8], (RectF{11, 7, 9, 7}));

    // A hover image given but empty counts as not given: the state takes the normal one.
    ASSERT_EQ(skin.setNineGridMode(marked, std::string()), 1);
    EXPECT_EQ(skin.state(1), skin.state(0));
    EXPECT_EQ(skin.hoverImageSize(), (ImageSize{30, 20}));
    EXPECT_EQ(skin.pressedImageSize(), (ImageSize{30, 20}));

    // No markers: drawn whole.
    ASSERT_EQ(skin.setNineGridMode(fixtures::solidPng(8, 6, kRed)), 1);
    EXPECT_EQ(skin.state(0).plain, 1);
    for (const RectF& cell : skin.state(0).cells) EXPECT_EQ(cell, RectF{});

    // Bytes that are no image: records reset, not set.
    EXPECT_EQ(skin.setNineGridMode("garbage bytes", {}, {}, {}, 4, 5, 1), 0);
    EXPECT_EQ(skin.isSet(), 0);
    EXPECT_EQ(skin.state(3).drawMode, 1);
    EXPECT_TRUE(skin.state(3).cells.empty());
}

TEST(StateSkinTest, RectAccessorsAndPiecewiseSetters) {
    StateSkin skin;
    const IntQuad rect{1, 2, 3, 4};
    // A state outside 0-3 stores nothing and reads state 0.
    EXPECT_EQ(skin.stateRect(7, rect), IntQuad{});
    EXPECT_EQ(skin.stateRect(2, rect), rect);
    EXPECT_EQ(skin.stateRect(-1), IntQuad{});
    EXPECT_EQ(skin.stateRectF(3, RectF{1, 1, 5, 5}), (RectF{1, 1, 5, 5}));

    // An omitted border leaves the border alone. Setting a single value this way is enough to mark
    // the skin as set.
    EXPECT_EQ(skin.setBorderAndRadius(std::nullopt, 6), 6);
    EXPECT_EQ(skin.isSet(), 1);

    SkinValues values;
    values.border = 2;
    values.images[1] = fixtures::markerPng(30, 20, {10, 20}, {});
    values.drawMode = 1;
    values.rect = {0, 0, 0, 9};  // third value 0: not taken
    values.rectF = {0, 0, 40, 30};
    // Fields left out of the values keep what the skin had, so the radius is still 6 afterwards.
    // The image at index 1 is parsed for the hover state only, while the draw mode reaches state 3
    // as well.
    skin.setAll(values);
    EXPECT_EQ(skin.borderWidth(), 2);
    EXPECT_EQ(skin.cornerRadius(), 6);
    EXPECT_EQ(skin.hoverImageSize(), (ImageSize{30, 20}));
    EXPECT_EQ(skin.state(3).drawMode, 1);
    // Still the rectangle stored through stateRect above, because the one in values was not taken.
    EXPECT_EQ(skin.state(2).rect, rect);
    const SkinValues all = skin.getAll();
    EXPECT_EQ(all.images[1], values.images[1]);
    EXPECT_EQ(all.rectF, (RectF{0, 0, 40, 30}));
}

// The outline is drawn one less than the area in each direction so that it stays inside: x runs
// from 10 to 10 + 100 - 1 = 109 and y from 20 to 20 + 30 - 1 = 49. Column 110 must stay untouched.
TEST(StateSkinDrawTest, ColorOutlineCoversTheAreaLessOne) {
    DcTarget target(130, 60);
    StateSkin skin;
    skin.setColorMode(Argb(kRed), Argb(0), Argb(0), Argb(0), 0, 1, 0);
    skin.setArea(10, 20, 100, 30);
    skin.drawHover(target.canvas());  // hover 0 draws the normal colour
    EXPECT_EQ(target.at(10, 35), kRed);
    EXPECT_EQ(target.at(109, 35), kRed);
    EXPECT_EQ(target.at(50, 20), kRed);
    EXPECT_EQ(target.at(50, 49), kRed);
    EXPECT_EQ(target.at(110, 35), 0u);
    EXPECT_EQ(target.at(50, 35), 0u);  // not filled
}

TEST(StateSkinDrawTest, ImageModeStretchesOrCutsByMargins) {
    // 20 x 10: blue with the last five columns red.
    Bitmap image(20, 10, kBlue);
    image.fill(15, 0, 5, 10, kRed);
    const std::string png = image.png();
    struct Case {
        const char* name;
        Margins margins;
        std::uint32_t at80;
    };
    // Column 80 tells the two ways apart. Stretched whole, 20 columns become 100, and the red from
    // column 15 on starts at x = 75. With a right margin of 5 the red keeps its width and starts
    // at 95, so 80 is still blue.
    const Case cases[] = {
        {"left and top margins only: stretched whole", {5, 5, 0, 0}, kRed},
        {"right margin: nine parts", {0, 0, 5, 0}, kBlue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DcTarget target(100, 10);
        StateSkin skin;
        skin.setImageMode(png, "", "", "", 1, 0, c.margins);
        skin.setArea(50, 50, 100, 10);  // the image mode paints at the origin
        skin.drawPressed(target.canvas());
        EXPECT_EQ(target.at(80, 5), c.at80);
        EXPECT_EQ(target.at(97, 5), kRed);
        EXPECT_EQ(target.at(2, 5), kBlue);
    }
}

// The left cell covers x 0 to 8 and the right one starts at 300 - 9 = 291. The middle source cell
// is 79 wide, so it repeats to fill the 282 columns between them.
TEST(StateSkinDrawTest, NineGridTilesTheMiddle) {
    // Row 1 markers at 10 and 90: left cell red, middle green, right cell blue.
    Bitmap image(100, 40, kGreen);
    image.fill(0, 0, 10, 40, kRed);
    image.fill(90, 0, 10, 40, kBlue);
    image.set(10, 1, 0xFFFF00FF);
    image.set(90, 1, 0xFFFF00FF);
    StateSkin skin;
    ASSERT_EQ(skin.setNineGridMode(image.png()), 1);
    skin.setArea(0, 0, 300, 40);
    DcTarget target(300, 40);
    skin.drawNormal(target.canvas());
    EXPECT_EQ(target.at(5, 20), kRed);
    EXPECT_EQ(target.at(8, 20), kRed);
    // Source column 9 is red but belongs to no cell, so the green middle begins right after the 9
    // columns of the left cell.
    EXPECT_EQ(target.at(9, 20), kGreen);
    EXPECT_EQ(target.at(150, 20), kGreen);
    EXPECT_EQ(target.at(290, 20), kGreen);
    EXPECT_EQ(target.at(291, 20), kBlue);
    EXPECT_EQ(target.at(150, 1), kGreen);  // the marker pixels are not drawn

    // Clearing both the skin and the target shows that an unset skin paints nothing, rather than
    // leaving earlier pixels in place.
    skin.clear();
    target.clear();
    skin.drawNormal(target.canvas());
    EXPECT_EQ(skin.isSet(), 0);
    EXPECT_EQ(target.at(150, 20), 0u);
}

// A state whose image was given empty draws the normal look, in both image modes, so
// that a button does not vanish under the mouse; a state with its own image keeps it.
TEST(StateSkinDrawTest, StatesGivenEmptyImagesDrawTheNormalLook) {
    const std::string normal = fixtures::solidPng(12, 8, kRed);
    const std::string pressed = fixtures::solidPng(12, 8, kBlue);
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing; the two
        // images are passed in instead.
        void (*set)(StateSkin&, const std::string&, const std::string&);
    };
    const Case cases[] = {
        {"nine-grid", [](StateSkin& s, const std::string& n, const std::string& p) {
             s.setNineGridMode(n, std::string(), p, std::string());
         }},
        {"whole image", [](StateSkin& s, const std::string& n, const std::string& p) {
             s.setImageMode(n, "", p, "");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StateSkin skin;
        c.set(skin, normal, pressed);
        ASSERT_EQ(skin.isSet(), 1);
        skin.setArea(0, 0, 12, 8);
        const std::pair<void (StateSkin::*)(Canvas&), std::uint32_t> looks[] = {
            {&StateSkin::drawNormal, kRed},
            {&StateSkin::drawHover, kRed},
            {&StateSkin::drawPressed, kBlue},
            {&StateSkin::drawDisabled, kRed},
        };
        for (const auto& [draw, colour] : looks) {
            // Each look gets a new target. On a shared one, a state that draws nothing would pass
            // on the pixels of the look before it.
            DcTarget target(12, 8);
            (skin.*draw)(target.canvas());
            EXPECT_EQ(target.at(6, 4), colour);
        }
    }
}

// An image without markers is not stretched to the 50 x 50 area, which only supplies the corner.
// Its 8 x 6 pixels cover x from 4 to 11 and y from 3 to 8.
TEST(StateSkinDrawTest, PlainImageAtNaturalSizeAtTheAreaCorner) {
    StateSkin skin;
    ASSERT_EQ(skin.setNineGridMode(fixtures::solidPng(8, 6, kRed)), 1);
    skin.setArea(4, 3, 50, 50);
    DcTarget target(60, 60);
    skin.drawNormal(target.canvas());
    EXPECT_EQ(target.at(4, 3), kRed);
    EXPECT_EQ(target.at(11, 8), kRed);
    EXPECT_EQ(target.at(12, 8), 0u);
    EXPECT_EQ(target.at(3, 3), 0u);
}

// Draw mode 1 uses a uniform border and takes its target from the rectangle argument, as no area
// is set here. No border is given, so the default of 3 applies and matches the frame: in a 30 x 20
// target the lower right corner piece covers x 27 to 29 and y 17 to 19.
TEST(StateSkinDrawTest, UniformBorderFillsTheTarget) {
    // 10 x 10: a red frame three pixels wide around a green centre.
    Bitmap image(10, 10, kRed);
    image.fill(3, 3, 4, 4, kGreen);
    StateSkin skin;
    ASSERT_EQ(skin.setNineGridMode(image.png(), {}, {}, {}, {}, {}, 1, {}, RectF{0, 0, 30, 20}), 1);
    DcTarget target(40, 30);
    skin.drawNormal(target.canvas());
    EXPECT_EQ(target.at(1, 1), kRed);
    EXPECT_EQ(target.at(15, 10), kGreen);
    EXPECT_EQ(target.at(28, 18), kRed);
    EXPECT_EQ(target.at(32, 10), 0u);
}

// Every piece a skin paints is offered to the element's draw hook first.
TEST(StateSkinDrawTest, PiecesGoThroughTheDrawHook) {
    constexpr platform::Hwnd kWindow{4242};
    testing::FakeHostTable hosts;
    testing::RecordingHook hook;
    const int host = hosts.addHost(kWindow, 1);
    // The hook is reached only if the canvas is opened with this same window and element 1, as
    // beginOnDc does below.
    hosts.element(host, 1).routine = hook.routine();
    hosts.element(host, 1).enabled = 1;

    Bitmap vertical(100, 40, kGreen);
    vertical.set(10, 1, 0xFFFF00FF);
    vertical.set(90, 1, 0xFFFF00FF);
    using Op = DrawOp;
    struct Case {
        const char* name;
        std::function<void(StateSkin&)> set;
        std::vector<Op> ops;
    };
    // Cutting by margins sends nine parts with one opcode, while the uniform border sends its four
    // corners first with another and then the five stretched parts.
    const std::vector<Op> nineParts(9, Op::DRAW_OP_IMAGE_RECTS_I);
    std::vector<Op> uniform(4, Op::DRAW_OP_IMAGE_RECT_RECT_I);
    uniform.insert(uniform.end(), 5, Op::DRAW_OP_IMAGE_RECTS_I);
    // The list pins the number and order of pieces for each kind of look. A marked image split
    // only vertically has three filled cells, so it offers two end images and one tiled fill, and
    // nothing for the six empty cells.
    const Case cases[] = {
        {"colour outline", [](StateSkin& s) { s.setColorMode(Argb(kRed)); }, {Op::DRAW_OP_PATH}},
        {"whole image", [](StateSkin& s) { s.setImageMode(fixtures::solidPng(4, 4, kRed)); },
         {Op::DRAW_OP_IMAGE_SCALED}},
        {"image by margins",
         [](StateSkin& s) { s.setImageMode(fixtures::solidPng(20, 20, kRed), "", "", "", 1, 0, {2, 2, 2, 2}); },
         nineParts},
        {"marked nine-grid", [&](StateSkin& s) { s.setNineGridMode(vertical.png()); },
         {Op::DRAW_OP_IMAGE_RECTS, Op::DRAW_OP_IMAGE_RECTS, Op::DRAW_OP_FILL_RECTANGLE}},
        {"plain nine-grid", [](StateSkin& s) { s.setNineGridMode(fixtures::solidPng(4, 4, kRed)); },
         {Op::DRAW_OP_IMAGE_RECT}},
        {"uniform border",
         [](StateSkin& s) {
             s.setNineGridMode(fixtures::solidPng(10, 10, kRed), {}, {}, {}, {}, {}, 1, {}, RectF{0, 0, 30, 20});
         },
         uniform},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both answers must give the same list of pieces. Only the pixels differ, since 0 leaves
        // the drawing to the canvas.
        for (std::intptr_t answer : {0, 1}) {
            hook.calls.clear();
            hook.answer = answer;
            StateSkin skin;
            c.set(skin);
            skin.setArea(0, 0, 60, 30);
            testing::MemorySurface surface(64, 32);
            Canvas canvas;
            ASSERT_TRUE(canvas.beginOnDc(surface.dc(), std::nullopt, 1, kWindow));
            skin.drawNormal(canvas);
            // Ending the canvas comes before the checks because it offers the end-of-paint
            // operation that closes the expected list.
            canvas.end();
            std::vector<Op> expected = c.ops;
            expected.push_back(Op::DRAW_OP_END_PAINT);
            EXPECT_EQ(hook.opcodes(), expected);
            // A hook that answers 1 has done the drawing itself.
            EXPECT_EQ(surface.blank(), answer == 1) << "answer " << answer;
        }
    }
}

// The state kept as a property on the owner window decides what is painted, ahead of the state the
// caller asks for. Grey is the pressed look and is never expected, so the case that asks for
// pressed and gets red proves the override. The value 5 matches no known window state and leaves
// the asked state in force.
TEST(StateSkinDrawTest, OwnerWindowStateOverridesTheDrawnState) {
    ASSERT_TRUE(platform::InitWindowSystem(platform::BackendKind::Headless));
    platform::WNDCLASSEX wc;
    wc.lpszClassName = "SkinOwnerTest";
    wc.lpfnWndProc = platform::MakeWndProc([](platform::Hwnd h, platform::UINT m, platform::WPARAM w,
                                              platform::LPARAM l) { return platform::DefWindowProc(h, m, w, l); });
    ASSERT_NE(platform::RegisterClassEx(wc), 0u);
    const platform::Hwnd owner = platform::CreateWindowEx(0, "SkinOwnerTest", "", platform::WS_POPUP, 0, 0, 10, 10,
                                                          platform::Hwnd(), 0, platform::Hmodule(), 0);
    ASSERT_TRUE(owner);

    struct Case {
        const char* name;
        std::intptr_t windowState;
        int asked;
        std::uint32_t drawn;
    };
    const Case cases[] = {
        {"inactive draws hover", WINDOW_STATE_INACTIVE, SKIN_STATE_NORMAL, kGreen},
        {"active draws normal", WINDOW_STATE_ACTIVE, SKIN_STATE_PRESSED, kRed},
        {"disabled draws disabled", WINDOW_STATE_DISABLED, SKIN_STATE_NORMAL, kBlue},
        {"other values keep the state", 5, SKIN_STATE_HOVER, kGreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case before drawing, on the one window that both skins are bound to.
        platform::SetProp(owner, "CK_yyzt", c.windowState);
        StateSkin coloured;
        coloured.setColorMode(Argb(kRed), Argb(kGreen), Argb(0xFF808080), Argb(kBlue), 0, 1, 0, owner);
        coloured.setArea(0, 0, 10, 10);
        DcTarget target(12, 12);
        coloured.draw(target.canvas(), coloured.state(c.asked), c.asked);
        // Probes the left edge because colour mode paints only an outline. The image skin below
        // fills its area, so there a pixel in the middle is read.
        EXPECT_EQ(target.at(0, 5), c.drawn);

        StateSkin imaged;
        imaged.setImageMode(fixtures::solidPng(2, 2, kRed), fixtures::solidPng(2, 2, kGreen),
                            fixtures::solidPng(2, 2, 0xFF808080), fixtures::solidPng(2, 2, kBlue), 1, 0, {}, owner);
        imaged.setArea(0, 0, 10, 10);
        DcTarget imageTarget(12, 12);
        imaged.draw(imageTarget.canvas(), imaged.state(c.asked), c.asked);
        EXPECT_EQ(imageTarget.at(5, 5), c.drawn);
    }
    platform::DestroyWindow(owner);
    platform::ShutdownWindowSystem();
    // Released last, after the window and the window system are gone, because the registered class
    // refers to this procedure until then.
    platform::ReleaseCallable(wc.lpfnWndProc);
}

}  // namespace
}  // namespace sonivex
