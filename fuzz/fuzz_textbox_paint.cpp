// A text box typed into, against a whole paint: after every keystroke the box's picture, which
// keystrokes may paint in part (with what the box keeps from one keystroke for the next), must
// be the one a whole paint gives of a second box that was given the same keys, and a key that
// leaves the text, the caret and the selection as they were (Return in a single line, an
// input method's result with nothing committed) leaves the picture as it was.
// Input: a shape field (face, style, size, wrapping, alignment, box size, spacing, caret,
// then optionally the background and the password mode), a field of keystrokes (one byte
// each: 1 Backspace, 2 Delete, 3 and 4 a step left and right, 5 a wide character, 6 an input
// method's result message with nothing committed, 7 a queued "W" and 8 a queued space (as an
// input method delivers its characters), 9 the two characters after the caret selected and
// deleted, 13 Return, 14 Ctrl+A (all selected), 15 the application's selection from past the
// caret line's end back to the caret, painted whole (the next key drops it), any other a
// letter), then the text (GBK), all separated by NUL bytes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzFields.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/gdi.h"
#include "platform/win/messages.h"
#include "platform/win/win.h"
#include "ui/controls/TextBoxElement.h"
#include "ui/core/ComponentFonts.h"
#include "ui/core/Events.h"
#include "ui/core/ModuleGlobals.h"
#include "ui/window/HostWindow.h"

namespace {

using namespace sonivex;

// Handles everything that is waiting now.
void pump() {
    platform::MSG m;
    while (platform::PeekMessage(&m, platform::Hwnd(), 0, 0, platform::PM_REMOVE)) {
        platform::TranslateMessage(&m);
        platform::DispatchMessage(&m);
    }
}

// One headless host for every input, made at the first.
platform::Hwnd host() {
    static const platform::Hwnd window = [] {
        platform::InitWindowSystem(platform::BackendKind::Headless);
        setStartUpDefaultFont();
        initModuleGlobals();
        static HostWindow made;
        const platform::Hwnd shown = made.create({0, 0, 400, 300}, "fuzz");
        pump();  // the host's first paint, as a shown window gets it
        return shown;
    }();
    return window;
}

std::vector<std::uint32_t> picture(const TextBoxElement& box) {
    const platform::Surface* s = platform::GetDCSurface(box.cleanDc());
    std::vector<std::uint32_t> out;
    for (int y = 0; s && y < s->height; ++y)
        for (int x = 0; x < s->width; ++x) out.push_back(s->at(x, y));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Fields fields(data, size);
    const std::string_view shape = fields.next();
    const std::string_view keys = fields.next().substr(0, 16);
    std::string text(fields.next().substr(0, 400));
    const auto byte = [&](std::size_t at) { return static_cast<int>(fuzz::readLe(shape, at, 1)); };
    static const char* const kFaces[] = {"微软雅黑", "宋体", "新宋体", "仿宋"};
    const platform::Hwnd window = host();
    if (!window) fuzz::fail("no host window");

    TextBoxCreateArgs args;
    args.width = 30 + byte(0) % 250;
    args.height = 12 + byte(1) % 120;
    args.text = text;
    // Beyond the first shape bytes: the background (white, or one of two colours whose
    // channels differ) and the password mode.
    static const std::int32_t kBacks[] = {0xFFFFFF, 0x6687D4, 0x668765};
    args.backColour = kBacks[byte(9) % 3];
    args.backAlpha = 255;
    args.inputMode = byte(10) & 1 ? TEXT_MODE_PASSWORD : TEXT_MODE_NORMAL;
    args.multiLine = byte(2) & 1;
    args.alignment = byte(2) / 2 % 3;
    args.spacing = byte(3) % 4;
    const auto made = [&](TextBoxElement& box) {
        if (box.create(window, args) <= 0) return false;
        box.setFont({.face = kFaces[byte(4) % 4], .colour = 0x202020, .size = 9 + byte(5) % 24, .style = byte(6) & 3});
        box.redraw();
        box.setCaretIndex(1 + byte(7) % 3, byte(8));
        return true;
    };
    const auto press = [window](TextBoxElement& box, char key) {
        switch (static_cast<unsigned char>(key)) {
            case 1: box.onKeyDownWith(8, 0); break;
            case 2: box.onKeyDownWith(46, 0); break;
            case 3: box.onKeyDownWith(37, 0); break;
            case 4: box.onKeyDownWith(39, 0); break;
            case 5: box.onCharWith(0xD6D0, 0, 0); break;
            case 6:
                sendElementEvent(box.getIndex(), window, platform::WM_IME_COMPOSITION, 63,
                                 static_cast<platform::LPARAM>(platform::GCS_RESULTSTR));
                break;
            case 7: box.onCharWith('W', 1, 0); break;
            case 8: box.onCharWith(' ', 1, 0); break;
            case 9: {
                int p = 0, i = 0;
                if (!box.caretIndex(p, i)) break;
                const TextPlace caret = box.caret();
                box.setSelection(p, caret.line, caret.column + 1, p, caret.line, caret.column + 2);
                box.onKeyDownWith(46, 0);
                break;
            }
            case 14: box.onKeyDownWith('A', KEY_MOD_CTRL); break;
            case 15: {
                const TextPlace caret = box.caret();
                const TextLine* line = box.line(caret.para, caret.line);
                if (!line) break;
                box.setSelection(caret.para, caret.line, line->charCount + 2, caret.para, caret.line,
                                 caret.column > 0 ? caret.column : 1);
                box.redraw();
                break;
            }
            default: box.onCharWith(static_cast<unsigned char>(key) & 0x7F, 0, 0); break;
        }
    };
    TextBoxElement typed;
    if (!made(typed)) return 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string textBefore = typed.text();
        const TextPlace caretBefore = typed.caret();
        const TextSelection selectionBefore = typed.selection();
        const std::vector<std::uint32_t> before = picture(typed);
        press(typed, keys[i]);
        if (typed.text() == textBefore && typed.caret() == caretBefore && typed.selection() == selectionBefore)
            fuzz::check(picture(typed) == before, "a key that changed nothing changed the picture");
        TextBoxElement whole;
        if (!made(whole)) fuzz::fail("a second box was not made");
        for (std::size_t k = 0; k <= i; ++k) press(whole, keys[k]);
        whole.redraw();
        fuzz::check(picture(typed) == picture(whole), "a keystroke's picture differs from a whole paint's");
        whole.destroyElement();
    }
    typed.destroyElement();
    return 0;
}
