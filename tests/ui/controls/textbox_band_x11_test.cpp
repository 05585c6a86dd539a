// A key that changes nothing in a single-line text box, as a user meets it on the X11
// desktop under a private Xvfb: the text typed with real keys through XTest, the input
// method's commits through Xlib's input method (a key of a compose table commits two
// spaces at once, a key whose keysym is a character commits it), and input-method result
// messages through the window's message queue, with the real message loop and the box's
// real timers (the typing queue's flush, the caret's blink). After the last key, four
// pictures of the box are held against those a whole paint of the same state gives, and
// against those before the key: the box's caret-free picture, the element's buffer, the
// host window's composed surface, and what the X server shows at the box's place. The
// caret's columns are left out of the last three (it blinks).
#include <gtest/gtest.h>
// The window system first: the X headers define macros (None, Bool...) that its names would trip on.
#include "platform/gdi/Surface.h"
#include "platform/gdi/gdi.h"
#include "platform/win/messages.h"
#include "platform/win/win.h"
#include "ui/controls/TextBoxElement.h"
#include "ui/core/Events.h"
#include "ui/core/UiLibrary.h"
#include "ui/window/HostWindow.h"
#include "ui/support/HostXvfbSuite.h"
#include "platform/backend/x11/x11_fixtures.h"
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace sonivex::testing {
namespace {

using namespace platform;

constexpr int kBoxLeft = 12, kBoxTop = 24, kBoxWidth = 216, kBoxHeight = 12;
constexpr int kScale = 4;  // the saved pictures' pixels are squares of this size

// What one step of a sequence does, as the user does it.
enum class Step {
    ShiftT,          // Shift + T on the keyboard
    CommittedSpaces,  // two spaces the input method commits at once
    CommittedW,       // a W the input method commits
    Delete,           // the Delete key
    SelectTwoDelete,  // Shift + Right twice, then Delete
    Return,          // the Return key
    Result,          // an input-method result message, nothing committed to the window
};

// The host and the moment of the last key: a layered host (the program's windows) or a
// plain one, with the caret as typing left it or once its blink has hidden it.
struct Variant {
    bool layered;
    bool blinkedOff;
};

struct Sequence {
    const char* name;
    const char* text;
    int caret;
    std::vector<Step> steps;  // the last changes nothing
};

// The pictures of the box at one moment, each of the box's size: the caret-free picture
// and the element's buffer (premultiplied ARGB), the host surface's and the screen's
// pixels (RGB).
struct Pictures {
    std::vector<std::uint32_t> clean, buffer, surface, screen;
};

// How two pictures differ, outside the columns left out.
struct Difference {
    int pixels = 0;
    int levels = 0;  // the largest difference of one channel
};

Difference differenceOf(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, int skipFrom = 0,
                        int skipTo = 0) {
    Difference d;
    if (a.size() != b.size()) return {-1, -1};
    for (std::size_t i = 0; i < a.size(); ++i) {
        const int x = static_cast<int>(i % kBoxWidth);
        if ((x >= skipFrom && x < skipTo) || a[i] == b[i]) continue;
        ++d.pixels;
        for (int shift = 0; shift < 32; shift += 8)
            d.levels = std::max(d.levels, std::abs(static_cast<int>((a[i] >> shift) & 0xFF) -
                                                   static_cast<int>((b[i] >> shift) & 0xFF)));
    }
    return d;
}

// Where the character at `column` starts in GBK text.
std::size_t gbkOffset(const std::string& text, int column) {
    std::size_t at = 0;
    for (int c = 0; c < column && at < text.size(); ++c) at += static_cast<unsigned char>(text[at]) >= 0x81 ? 2 : 1;
    return at;
}

std::ostream& operator<<(std::ostream& out, const Difference& d) {
    return out << d.pixels << " pixels, up to " << d.levels << " levels";
}

class TextBoxBandX11 : public HostXvfbSuite {
protected:
    // The library's start-up defaults: the box's default face among them.
    // The input method of Xlib reads its compose table from XCOMPOSEFILE when it opens: one
    // key of the table commits two spaces at once, as an input method commits a phrase.
    void SetUp() override {
        composeFile_ = sxtest::artifactsFolder() / "textbox_band.XCompose";
        {
            std::ofstream table(composeFile_);
            table << "include \"%L\"\n<F35> : \"  \"\n";
        }
        setenv("XCOMPOSEFILE", composeFile_.c_str(), 1);
        HostXvfbSuite::SetUp();
        if (x11Ready()) initUiLibrary();
    }
    void TearDown() override {
        if (x11Ready()) freeUiLibrary();
        HostXvfbSuite::TearDown();
        unsetenv("XCOMPOSEFILE");
        std::filesystem::remove(composeFile_);
    }
    // Handles messages until `done` says yes or about three real seconds pass; `seen` hears
    // each message before it is dispatched.
    bool pumpUntil(const std::function<bool()>& done, const std::function<void(const MSG&)>& seen = {}) {
        for (int i = 0; i < 300 && !done(); ++i) {
            MsgWaitForCondition(done, 10);
            pumpWaiting(seen);
        }
        return done();
    }
    // Handles the messages that wait now.
    static void pumpWaiting(const std::function<void(const MSG&)>& seen = {}) {
        MSG m;
        while (PeekMessage(&m, Hwnd(), 0, 0, PM_REMOVE)) {
            if (seen) seen(m);
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
    void key(KeyCode code, bool down) {
        XTestFakeKeyEvent(probe, code, down ? True : False, 0);
        XFlush(probe);
    }
    void press(KeySym sym) {
        const KeyCode code = XKeysymToKeycode(probe, sym);
        key(code, true);
        key(code, false);
    }
    // The spare key types the keysym from now on: the server tells the change to the back
    // end before the presses that follow it.
    void mapSpare(KeySym sym) {
        if (sym == spareSym_) return;
        spareSym_ = sym;
        KeySym syms[2] = {sym, NoSymbol};
        XChangeKeyboardMapping(probe, spare_, 2, syms, 1);
        XSync(probe, False);
    }

    // The pictures now: the screen as the X server shows it at the box's place.
    Pictures picturesNow(TextBoxElement& box) {
        Pictures p;
        const Surface* clean = GetDCSurface(box.cleanDc());
        const Surface* buffer = GetDCSurface(box.getBufferDc());
        const Surface* surface = GetWindowSurface(window);
        for (int y = 0; y < kBoxHeight; ++y)
            for (int x = 0; x < kBoxWidth; ++x) {
                p.clean.push_back(clean ? clean->row(y)[x] : 0);
                p.buffer.push_back(buffer ? buffer->row(y)[x] : 0);
                p.surface.push_back(surface ? surface->row(kBoxTop + y)[kBoxLeft + x] & 0xFFFFFF : 0);
            }
        p.screen = screenPixels(origin_.left + kBoxLeft, origin_.top + kBoxTop, kBoxWidth, kBoxHeight);
        return p;
    }
    // The pictures once the screen shows the host's surface (but for the caret's columns),
    // or after about three seconds when it never does.
    Pictures settledPictures(TextBoxElement& box) {
        Pictures p;
        pumpUntil([&] {
            p = picturesNow(box);
            return differenceOf(p.screen, p.surface, caretFrom_, caretTo_).pixels == 0;
        });
        return p;
    }

    // Runs one case on a host of its own (the window's input-method context starts empty)
    // and checks the pictures after the last step.
    void runCase(const Sequence& q, std::int32_t back, int alpha, int mode, int alignment, Variant variant) {
        std::ostringstream named;
        named << q.name << ", back " << std::hex << back << std::dec << " alpha " << alpha << ", "
              << (mode == TEXT_MODE_PASSWORD ? "password" : "normal") << ", alignment " << alignment
              << (variant.layered ? ", layered host" : ", plain host")
              << (variant.blinkedOff ? ", the caret blinked off" : ", the caret shown");
        const std::string name = named.str();
        SCOPED_TRACE(name);
        HostWindow host;
        HostCreateArgs hostArgs;
        hostArgs.x = 100, hostArgs.y = 100, hostArgs.width = 240, hostArgs.height = 50;
        hostArgs.backgroundColor = 0xF0F0F0;
        hostArgs.title = "textbox-band";
        hostArgs.layered = variant.layered ? 1 : 0;
        window = host.create(hostArgs);
        ASSERT_TRUE(window);
        TextBoxElement box;
        TextBoxCreateArgs args;
        args.left = kBoxLeft, args.top = kBoxTop, args.width = kBoxWidth, args.height = kBoxHeight;
        args.text = q.text;
        args.backColour = back;
        if (alpha != 200) args.backAlpha = alpha;
        args.inputMode = mode;
        args.alignment = alignment;
        args.paddingLeft = 3;
        const int index = box.create(window, args);
        ASSERT_GT(index, 0);
        SetForegroundWindow(window);
        SetFocus(window);
        ::Window xw = 0;
        ASSERT_TRUE(pumpUntil([&] {
            xw = x11test::windowTitled(probe, "textbox-band");
            return x11test::viewable(probe, xw);
        }));
        XSetInputFocus(probe, xw, RevertToParent, CurrentTime);
        XSync(probe, False);
        origin_ = x11test::onScreen(probe, xw);
        host.focusElement(index);
        box.setCaretIndex(1, q.caret);
        ASSERT_TRUE(pumpUntil([&] { return host.focusedElement() == index && box.caretShown(); }));

        // Each step but the last, waited for by the text it leaves.
        std::string expected = box.text();
        const auto take = [&](Step step) {
            const TextPlace caret = box.caret();
            switch (step) {
                case Step::ShiftT:
                    key(XKeysymToKeycode(probe, XK_Shift_L), true);
                    press(XK_t);
                    key(XKeysymToKeycode(probe, XK_Shift_L), false);
                    expected.insert(gbkOffset(expected, caret.column), "T");
                    break;
                case Step::CommittedSpaces:
                case Step::CommittedW:
                    mapSpare(step == Step::CommittedW ? 0x1000057 : XK_F35);  // U+0057 W, or the table's key
                    key(spare_, true);
                    key(spare_, false);
                    expected.insert(gbkOffset(expected, caret.column), step == Step::CommittedW ? "W" : "  ");
                    break;
                case Step::Delete:
                    press(XK_Delete);
                    expected.erase(gbkOffset(expected, caret.column),
                                   gbkOffset(expected, caret.column + 1) - gbkOffset(expected, caret.column));
                    break;
                case Step::SelectTwoDelete:
                    key(XKeysymToKeycode(probe, XK_Shift_L), true);
                    press(XK_Right);
                    press(XK_Right);
                    key(XKeysymToKeycode(probe, XK_Shift_L), false);
                    press(XK_Delete);
                    expected.erase(gbkOffset(expected, caret.column),
                                   gbkOffset(expected, caret.column + 2) - gbkOffset(expected, caret.column));
                    break;
                case Step::Return: press(XK_Return); break;
                case Step::Result: PostMessage(window, WM_IME_COMPOSITION, 0, GCS_RESULTSTR); break;
            }
        };
        // Each step is waited for by the text it leaves, and a step that leaves the text as
        // it was by its messages having been handled.
        bool stepsTaken = true;
        const auto run = [&](std::size_t& i) {
            const Step step = q.steps[i];
            bool returnChar = false, returnUp = false, result = false;
            take(step);
            const auto done = [&] {
                if (box.text() != expected) return false;
                if (step == Step::Return) return returnChar && returnUp;
                return step != Step::Result || result;
            };
            const auto seen = [&](const MSG& m) {
                returnChar = returnChar || (m.message == WM_CHAR && m.wParam == 13);
                returnUp = returnUp || (m.message == WM_KEYUP && m.wParam == VK_RETURN);
                result = result || m.message == WM_IME_COMPOSITION;
            };
            stepsTaken = stepsTaken && pumpUntil(done, seen);
            EXPECT_TRUE(stepsTaken) << "step " << i << ": " << box.text().size() << " bytes, " << expected.size()
                                    << " wanted";
            pumpWaiting(seen);  // what the handled messages posted
        };
        std::size_t i = 0;
        for (; i + 1 < q.steps.size(); ++i) run(i);
        ASSERT_TRUE(stepsTaken);
        if (variant.blinkedOff) {
            ASSERT_TRUE(pumpUntil([&] { return !box.caretShown(); }));
        }
        caretFrom_ = static_cast<int>(std::floor(box.caretPoint().x)) - 2;
        caretTo_ = static_cast<int>(std::ceil(box.caretPoint().x)) + 3;
        const Pictures before = settledPictures(box);
        const Step last = q.steps[i];
        run(i);
        EXPECT_EQ(box.text(), expected) << "the last step changes nothing";
        const Pictures keyed = settledPictures(box);
        box.redraw();
        const Pictures whole = settledPictures(box);

        const Difference cleanVsWhole = differenceOf(keyed.clean, whole.clean);
        const Difference cleanVsBefore = differenceOf(keyed.clean, before.clean);
        const Difference bufferVsWhole = differenceOf(keyed.buffer, whole.buffer, caretFrom_, caretTo_);
        const Difference bufferVsBefore = differenceOf(keyed.buffer, before.buffer, caretFrom_, caretTo_);
        const Difference surfaceVsWhole = differenceOf(keyed.surface, whole.surface, caretFrom_, caretTo_);
        const Difference surfaceVsBefore = differenceOf(keyed.surface, before.surface, caretFrom_, caretTo_);
        const Difference screenVsWhole = differenceOf(keyed.screen, whole.screen, caretFrom_, caretTo_);
        const Difference screenVsBefore = differenceOf(keyed.screen, before.screen, caretFrom_, caretTo_);
        const Difference screenVsSurface = differenceOf(keyed.screen, keyed.surface, caretFrom_, caretTo_);
        EXPECT_EQ(cleanVsWhole.pixels, 0) << "caret-free picture against a whole paint: " << cleanVsWhole;
        EXPECT_EQ(cleanVsBefore.pixels, 0) << "caret-free picture against the one before: " << cleanVsBefore;
        EXPECT_EQ(bufferVsWhole.pixels, 0) << "element buffer against a whole paint: " << bufferVsWhole;
        EXPECT_EQ(bufferVsBefore.pixels, 0) << "element buffer against the one before: " << bufferVsBefore;
        EXPECT_EQ(surfaceVsWhole.pixels, 0) << "host surface against a whole paint: " << surfaceVsWhole;
        EXPECT_EQ(surfaceVsBefore.pixels, 0) << "host surface against the one before: " << surfaceVsBefore;
        EXPECT_EQ(screenVsWhole.pixels, 0) << "screen against a whole paint: " << screenVsWhole;
        EXPECT_EQ(screenVsBefore.pixels, 0) << "screen against the one before: " << screenVsBefore;
        EXPECT_EQ(screenVsSurface.pixels, 0) << "screen against the host surface: " << screenVsSurface;

        // Top to bottom: the caret-free picture before the step, after it and after a whole
        // paint (colour channels only), then the screen in the same three states.
        std::vector<std::uint32_t> strip;
        for (const std::vector<std::uint32_t>* part : {&before.clean, &keyed.clean, &whole.clean, &before.screen,
                                                       &keyed.screen, &whole.screen}) {
            for (int y = 0; y < kBoxHeight * kScale; ++y)
                for (int x = 0; x < kBoxWidth * kScale; ++x)
                    strip.push_back((*part)[static_cast<std::size_t>(y / kScale * kBoxWidth + x / kScale)] & 0xFFFFFF);
            strip.insert(strip.end(), kBoxWidth * kScale, 0xFF00FF);  // a magenta row between pictures
        }
        std::ostringstream file;
        file << "textbox_band_" << (last == Step::Return ? "return" : "result") << "_" << std::hex << back << std::dec
             << "_" << alpha << (mode == TEXT_MODE_PASSWORD ? "_password" : "_normal") << "_" << alignment
             << (variant.layered ? "" : "_plain") << (variant.blinkedOff ? "_blinked" : "") << ".png";
        savePixels(strip, kBoxWidth * kScale, 6 * (kBoxHeight * kScale + 1), file.str());

        box.destroyElement();
        DestroyWindow(window);
    }

    KeyCode spare_ = 0;
    KeySym spareSym_ = NoSymbol;
    std::filesystem::path composeFile_;
    Rect origin_;
    int caretFrom_ = 0, caretTo_ = 0;
};

// Both sequences the key was met after, in both back colours at full and at the default
// alpha, in normal and password mode, at each alignment, on a layered host with the caret
// shown or blinked off and on a plain host.
TEST_F(TextBoxBandX11, AKeyThatChangesNothingLeavesTheScreenAWholePaintShows) {
    if (!x11Ready()) return;
    spare_ = x11test::spareKeycode(probe);
    ASSERT_NE(spare_, 0);
    using enum Step;
    const Sequence sequences[] = {
        {"Return after typing, a commit, queued letters and deletions", "のЖjabcdpqy", 3,
         {ShiftT, CommittedSpaces, CommittedW, CommittedW, Delete, Delete, SelectTwoDelete, Return}},
        {"two input-method results with nothing committed", "Ｗ¨のqa WWの", 6, {Result, Result}},
    };
    for (const Sequence& q : sequences)
        for (const std::int32_t back : {0x6687D4, 0x668765})
            for (const int alpha : {255, 200})
                for (const int mode : {TEXT_MODE_NORMAL, TEXT_MODE_PASSWORD})
                    for (const int alignment : {0, 1, 2})
                        for (const Variant variant : {Variant{true, false}, Variant{true, true}, Variant{false, false}})
                            runCase(q, back, alpha, mode, alignment, variant);
    mapSpare(NoSymbol);
}

}  // namespace
}  // namespace sonivex::testing
