// Component fonts: the store's keys, setComponentFont's normalising and reach, the
// element's own font setters and the order in which an element's font is resolved.
#include <gtest/gtest.h>

#include "platform/gdi/gdi.h"
#include "platform/gdiplus/gdiplus.h"
#include "ui/core/ComponentFonts.h"
#include "ui/draw/Canvas.h"
#include "ui/draw/DrawHelpers.h"
#include "ui/draw/TextMeasure.h"
#include "ui/support/HostScene.h"

namespace sonivex::testing {
namespace {

using namespace platform;

class ComponentFonts : public HostScene {
protected:
    void SetUp() override {
        HostScene::SetUp();
        // The font store and the default font are reached through free functions and outlive a
        // test. They are reset on both sides, so no font leaks in from an earlier test or out to a
        // later one.
        resetComponentFonts();
        setStartUpDefaultFont();
    }
    void TearDown() override {
        resetComponentFonts();
        HostScene::TearDown();
    }
    // The section name ends in the window's handle number. A null handle gives 0, the section that
    // stands for every window.
    std::string section(Hwnd w) { return "待补字体" + std::to_string(w.raw()); }
    FontSpec font(const std::string& face, int size, int colour = 0x112233) {
        // The argument order differs from FontSpec's members: here the size comes fourth, there it
        // comes second.
        return makeFontSpec(face, colour, 0x00FF00, size, 1, 1, 3);
    }
};

TEST_F(ComponentFonts, DefaultFontIsSongtiTwelve) {
    const FontSpec& d = defaultFont();
    EXPECT_EQ(d, (FontSpec{"宋体", 12, 0, 0, 0, 0xFFFFFF, 4}));
}

TEST_F(ComponentFonts, StoringWritesSevenKeysAndALaterStoreReplacesThem) {
    FontSpec f = font("微软雅黑", 15);
    ASSERT_EQ(setComponentFont(window, 11, f), 1);
    const IniDocument& store = fontCache();
    const std::string s = section(window);
    // Values are kept as text: numbers in decimal, so 0x112233 reads back as 1122867 and 0x00FF00
    // as 65280, and the glow flag as a word.
    struct Row {
        const char* key;
        const char* value;
    } rows[] = {{"组件11字体名称", "微软雅黑"}, {"组件11字体大小", "15"},   {"组件11字体颜色", "1122867"},
                {"组件11字体风格", "1"},        {"组件11字体发光", "真"},   {"组件11字体发光色", "65280"},
                {"组件11字体发光半径", "3"}};
    for (const Row& row : rows) EXPECT_EQ(store.getValue(s, row.key), row.value) << row.key;

    FontSpec second = makeFontSpec("宋体", 5, 0, 20, 0, 0, 4);
    ASSERT_EQ(setComponentFont(window, 11, second), 1);
    EXPECT_EQ(store.getValue(s, "组件11字体名称"), "宋体");
    EXPECT_EQ(store.getValue(s, "组件11字体大小"), "20");
    EXPECT_EQ(store.getValue(s, "组件11字体发光"), "假");

    FontSpec everywhere = font("宋体", 9);
    ASSERT_EQ(setComponentFont(Hwnd(), 11, everywhere), 1);
    EXPECT_EQ(store.getValue("待补字体0", "组件11字体大小"), "9");
}

TEST_F(ComponentFonts, SettingNormalisesTheCallersRecord) {
    // The record is passed by reference and corrected in place. A face that is not installed
    // becomes "宋体" and a size of 0 becomes 14, which is not the default font's 12.
    FontSpec missing = font("NoSuchFaceAnywhere", 0);
    ASSERT_EQ(setComponentFont(window, 0, missing), 1);
    EXPECT_EQ(missing.face, "宋体");
    EXPECT_EQ(missing.size, 14);

    // No window together with kind 0 means the default font itself. The refusal must leave the
    // present default untouched.
    FontSpec noFace = font("", 10);
    EXPECT_EQ(setComponentFont(Hwnd(), 0, noFace), 0);  // a default font needs a face
    EXPECT_EQ(defaultFont().face, "宋体");

    // A negative size is treated like 0 and becomes 14. The caller's record and the default then
    // match, because both hold the corrected values.
    FontSpec newDefault = font("微软雅黑", -3);
    ASSERT_EQ(setComponentFont(Hwnd(), 0, newDefault), 1);
    EXPECT_EQ(defaultFont(), newDefault);
    EXPECT_EQ(defaultFont().size, 14);
}

TEST_F(ComponentFonts, AWindowThatIsNoHostChangesNothing) {
    const Hwnd plain = plainWindow({0, 0, 50, 50});
    FontSpec f = font("宋体", 12);
    EXPECT_EQ(setComponentFont(plain, 11, f), 0);
    // The call fails before anything is written, so no section appears for a window without a
    // host.
    EXPECT_FALSE(fontCache().hasSections());
}

TEST_F(ComponentFonts, WholeWindowReachesEveryElementOneKindOnlyItsOwn) {
    TestElement label, box;
    ASSERT_EQ(label.create(window, 0, {0, 0, 40, 20}, CLASS_LABEL), 1);
    ASSERT_EQ(box.create(window, 0, {0, 30, 40, 20}, CLASS_TEXT_BOX), 2);

    FontSpec boxes = font("微软雅黑", 16);
    // A kind limits the reach to matching elements. Only element 2 gets the font and the refresh
    // event, while element 1 and the host keep an unset font.
    ASSERT_EQ(setComponentFont(window, CLASS_TEXT_BOX, boxes), 1);
    EXPECT_EQ(rec(2).font, boxes);
    EXPECT_EQ(rec(1).font, FontSpec{});
    EXPECT_EQ(box.countOf(EVT_FONT_REFRESH), 1);
    EXPECT_EQ(label.countOf(EVT_FONT_REFRESH), 0);
    EXPECT_EQ(hostRec().font, FontSpec{});

    FontSpec all = font("宋体", 18);
    // Kind 0 with a window covers the host's own font and its elements of both kinds.
    ASSERT_EQ(setComponentFont(window, 0, all), 1);
    EXPECT_EQ(hostRec().font, all);
    EXPECT_EQ(rec(1).font, all);
    EXPECT_EQ(rec(2).font, all);
    EXPECT_EQ(label.getFont(), all);

    FontSpec later = font("宋体", 7);
    ASSERT_EQ(setComponentFont(Hwnd(), CLASS_LABEL, later), 1);
    EXPECT_EQ(rec(1).font, all);  // no window: existing elements keep theirs
}

// Resolution order while the record's font is unset: stored (window, kind), (window,
// every kind), (every window, kind); then the element's own; then the host's; then the
// default.
TEST_F(ComponentFonts, ResolutionOrderFollowsTheStoreThenOwnThenHostThenDefault) {
    // Every source has its own size, so the size alone names the winner: 21 to 23 for the three
    // stored places, 24 for the element, 25 for the host, 12 for the default. Each row drops the
    // strongest source left in the row before.
    struct Row {
        const char* name;
        bool windowKind, windowAll, allKind, own, hostFont;
        int expectedSize;
    } rows[] = {
        {"window and kind first", true, true, true, true, true, 21},
        {"window, every kind", false, true, true, true, true, 22},
        {"every window, this kind", false, false, true, true, true, 23},
        {"own font", false, false, false, true, true, 24},
        {"host font", false, false, false, false, true, 25},
        {"default", false, false, false, false, false, 12},
    };
    for (const Row& row : rows) {
        // The store, the default and the host's font last beyond one pass of the loop, so each row
        // starts by clearing them.
        resetComponentFonts();
        setStartUpDefaultFont();
        hostRec().font = {};
        TestElement e;
        const int index = e.create(window, 0, {0, 0, 10, 10}, CLASS_TEXT_BOX);
        ASSERT_GE(index, 1);
        // storeComponentFont writes only to the store and leaves existing elements alone, unlike
        // setComponentFont. It also takes the font before the kind.
        if (row.windowKind) storeComponentFont(window, font("微软雅黑", 21), CLASS_TEXT_BOX);
        if (row.windowAll) storeComponentFont(window, font("微软雅黑", 22), 0);
        if (row.allKind) storeComponentFont(Hwnd(), font("微软雅黑", 23), CLASS_TEXT_BOX);
        // setFont fills the record as well, and the order under test applies only while the
        // record's font is unset.
        if (row.own) {
            e.setFont({.face = std::string("宋体"), .size = 24});
            rec(index).font = {};  // only the element's members hold it
        }
        // The host's font has a size but no face. The resolved font must still have one, so an
        // empty face is filled in along the way.
        if (row.hostFont) hostRec().font = font("", 25);
        const FontSpec got = e.getFont();
        EXPECT_EQ(got.size, row.expectedSize) << row.name;
        EXPECT_FALSE(got.face.empty()) << row.name;
        e.destroyElement();
    }
}

TEST_F(ComponentFonts, AStoredFontReachesAnElementCreatedLaterOnce) {
    FontSpec f = font("微软雅黑", 19);
    ASSERT_EQ(setComponentFont(window, CLASS_TEXT_BOX, f), 1);
    TestElement box;
    ASSERT_EQ(box.create(window, 0, {0, 0, 10, 10}, CLASS_TEXT_BOX), 1);
    // Once getFont has answered, the stored font has been copied to the record and one refresh
    // sent. The second getFont further down must not send another.
    EXPECT_EQ(box.getFont(), f);
    EXPECT_EQ(box.countOf(EVT_FONT_REFRESH), 1);
    EXPECT_EQ(rec(1).font, f);
    // The element's members hold it now, and the store is no longer read.
    storeComponentFont(window, font("宋体", 30), CLASS_TEXT_BOX);
    EXPECT_EQ(box.getFont(), f);
    EXPECT_EQ(box.countOf(EVT_FONT_REFRESH), 1);
}

TEST_F(ComponentFonts, StoredGapsReadWithTheStoresDefaults) {
    // Written straight into the section for every window, with most keys left out. Kind 11 is the
    // text box created below.
    fontCache().setValue("待补字体0", "组件11字体名称", "宋体");
    fontCache().setValue("待补字体0", "组件11字体发光", "1");
    // A fractional radius is rounded: 2.5 is read as 3.
    fontCache().setValue("待补字体0", "组件11字体发光半径", "2.5");
    TestElement box;
    ASSERT_EQ(box.create(window, 0, {0, 0, 10, 10}, CLASS_TEXT_BOX), 1);
    // The missing size reads as 14 and the other missing numbers as 0. The glow is on, since "1"
    // is accepted as well as the word the store writes.
    EXPECT_EQ(box.getFont(), (FontSpec{"宋体", 14, 0, 0, 1, 0, 3}));
}

TEST_F(ComponentFonts, SetFontFallbacksAndWhatItSends) {
    TestElement e;
    ASSERT_EQ(e.create(window, 0, {0, 0, 10, 10}), 1);
    struct Row {
        const char* name;
        std::string face;
        const char* expected;
    } rows[] = {{"empty face", "", "微软雅黑"}, {"missing face", "NoSuchFaceAnywhere", "微软雅黑"},
                {"installed face", "宋体", "宋体"}};
    for (const Row& row : rows) {
        // An unusable face falls back to "微软雅黑" here, not to the default font's "宋体", and a size
        // of 0 takes the default's 12 rather than the 14 that setComponentFont gives.
        e.setFont({.face = row.face, .size = 0});
        EXPECT_EQ(rec(1).font.face, row.expected) << row.name;
        EXPECT_EQ(rec(1).font.size, 12) << row.name;  // below 1: the default font's size
    }
    e.clearLog();
    // The record is emptied so that its refill can be seen. A call with no fields sends no change
    // message, yet copies the element's members, still "宋体" from the last row, into the record.
    rec(1).font = {};
    e.setFont({});
    EXPECT_EQ(e.countOf(MSG_ELEM_FONT_CHANGED), 0);
    EXPECT_EQ(rec(1).font.face, "宋体");  // the record still gets the members

    // An absent glow radius becomes 2 here. The single message counted since clearLog comes from
    // this call, as the empty setFont sent none.
    e.setFontResetGlow({.face = std::string("NoSuchFaceAnywhere"), .glowRadius = std::nullopt});
    EXPECT_EQ(rec(1).font.face, "微软雅黑");
    EXPECT_EQ(rec(1).font.glowRadius, 2);
    EXPECT_EQ(e.countOf(MSG_ELEM_FONT_CHANGED), 1);
}

TEST_F(ComponentFonts, AnElementWithoutHostUsesItsOwnFontWithGapsFilled) {
    // This element is never created in a window, so there is no record or host to consult. The
    // size of 0 is filled from the default font.
    TestElement loose;
    loose.setFont({.face = std::string("微软雅黑"), .size = 0});
    EXPECT_EQ(loose.getFont().face, "微软雅黑");
    EXPECT_EQ(loose.getFont().size, 12);
}

TEST_F(ComponentFonts, InstalledFacesAndWideText) {
    EXPECT_EQ(isFontInstalled(""), 1);  // any font at all
    EXPECT_EQ(isFontInstalled("宋体"), 1);
    EXPECT_EQ(isFontInstalled("NoSuchFaceAnywhere"), 0);
    const std::u16string wide = u"微软雅黑";
    EXPECT_EQ(isFontInstalled("", &wide), 1);
    // The result is raw little-endian UTF-16 with its terminator: 41 00 for A, 8B 5B for U+5B8B,
    // then 00 00. The length 6 is given explicitly because the literal contains zero bytes.
    EXPECT_EQ(toWideText("A宋"), std::string("A\0\x8b\x5b\0\0", 6));
    EXPECT_EQ(textToFlag("真"), 1);
    EXPECT_EQ(textToFlag("1"), 1);
    EXPECT_EQ(textToFlag("假"), 0);
}

// The default face draws real glyphs: "宋体" is mapped to an installed CJK font.
TEST_F(ComponentFonts, TextDrawsInTheMappedSongti) {
    const Hdc dc = createMemoryDibDc({0, 0, 80, 30});
    Canvas canvas;
    ASSERT_TRUE(canvas.beginOnDc(dc));
    GpFont* gpFont = createGdipFont(defaultFont().face, static_cast<float>(defaultFont().size), 0);
    ASSERT_NE(gpFont, nullptr);
    GpSolidFill* brush = nullptr;
    // Opaque black differs from an empty, zeroed pixel only in its alpha, which is why the count
    // below looks at the top byte alone.
    GdipCreateSolidFill(Argb(0xFF000000), &brush);
    EXPECT_TRUE(canvas.drawString("音量", gpFont, brush, {0, 0, 80, 30}));
    GdipDeleteBrush(brush);
    GdipDeleteFont(gpFont);
    canvas.end();
    const Surface* surface = GetDCSurface(dc);
    ASSERT_NE(surface, nullptr);
    int inked = 0;
    // Each comparison adds 0 or 1, so this counts the pixels that are more than half opaque.
    for (std::uint32_t p : surface->pixels) inked += (p >> 24) > 128;
    EXPECT_GT(inked, 20);
    // The surface was obtained from this context, so the context is deleted only after the pixels
    // have been counted.
    DeleteDC(dc);
}

}  // namespace
}  // namespace sonivex::testing

namespace sonivex::testing {
namespace {

class ElementRouting : public HostScene {};

// What a class's message procedure leaves over reaches the common handling, and its
// filter thunk is the one its host keeps for it.
TEST_F(ElementRouting, DispatchReachesTheCommonHandlingAndTheFilterComesFromTheHost) {
    TestElement e;
    ASSERT_EQ(e.create(window, 0, {0, 0, 30, 30}), 1);
    EXPECT_EQ(e.getFilterThunk(), hostRec().elementThunk(ElementThunk::Filter, 1));
    EXPECT_NE(e.getFilterThunk(), 0);
    EXPECT_EQ(e.dispatchEvent(window, 987654, 0, 0), 1);  // an unknown code answers 1
    // The log is emptied first, so the zero below speaks only for the dispatch that follows.
    e.clearLog();
    e.dispatchEvent(window, WM_SETFOCUS, 0, 0);
    EXPECT_EQ(e.countOf(WM_SETFOCUS), 0);  // the common handling only, not the class's own
    TestElement loose;
    // The thunk is looked up through the host, so an element that was never created has none and
    // answers 0.
    EXPECT_EQ(loose.getFilterThunk(), 0);
}

}  // namespace
}  // namespace sonivex::testing
