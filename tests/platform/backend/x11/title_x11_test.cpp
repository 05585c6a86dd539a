// Window titles on the X11 desktop under a private Xvfb: besides _NET_WM_NAME, a window
// carries the old WM_NAME that tools without the newer property read (xprop, xwininfo,
// older panels), as a text property in a form Xlib turns back into the same characters,
// at creation and after SetWindowText.
#include <gtest/gtest.h>

// The window system first: the X headers define macros its names would trip on.
#include "platform/kernel/codepage.h"
#include "platform/win/win.h"

#include "platform/backend/x11/ClassSuite.h"
#include "platform/backend/x11/x11_fixtures.h"

#include <X11/Xatom.h>

#include <string>

namespace {

using namespace platform;

class X11Titles : public x11test::ClassSuite {
protected:
    // WM_NAME of a window as UTF-8 text, the way Xlib hands it to a reader; "(none)" when
    // the window has no such property.
    std::string wmName(::Window xw, Atom* encoding = nullptr) {
        XTextProperty property{};
        if (!XGetWMName(probe, xw, &property) || !property.value) return "(none)";
        if (encoding) *encoding = property.encoding;
        char** list = nullptr;
        int count = 0;
        std::string text;
        if (Xutf8TextPropertyToTextList(probe, &property, &list, &count) != Success)
            text = "(unreadable)";
        else if (count >= 1 && list)
            text = list[0];  // an empty title is a property with no items
        if (list) XFreeStringList(list);
        XFree(property.value);
        return text;
    }
};

TEST_F(X11Titles, WindowsCarryTheirTitleAsWmName) {
    if (!x11Ready()) return;
    struct Row {
        const char* name;
        std::string title;  // GBK, as the program holds it
        bool string;        // plain STRING (Latin-1), else COMPOUND_TEXT
    };
    const Atom compound = XInternAtom(probe, "COMPOUND_TEXT", False);
    const Row rows[] = {
        {"latin", "Sonivex board", true},
        {"accented latin", "caf\xA8\xA6 \xA1\xC1 2", true},  // café × 2
        {"chinese", "音效板", false},
        {"mixed", "音效 board 2", false},
        {"empty", "", true},
    };
    for (const Row& row : rows) {
        // Found by the newer property, which every window had before.
        const std::string marker = std::string("title-") + row.name;
        Hwnd w = CreateWindowEx(0, kClass, marker, WS_POPUP, 0, 0, 30, 20, Hwnd(), 0, Hmodule(), 0);
        ASSERT_TRUE(w) << row.name;
        ::Window xw = 0;
        ASSERT_TRUE(pumpUntil([&] { return (xw = x11test::windowTitled(probe, marker)) != 0; })) << row.name;
        EXPECT_EQ(wmName(xw), marker) << row.name;
        SetWindowText(w, row.title);
        const std::string wanted = gbkToUtf8(row.title);
        EXPECT_TRUE(pumpUntil([&] { return wmName(xw) == wanted; })) << row.name << ": " << wmName(xw);
        Atom encoding = 0;
        wmName(xw, &encoding);
        EXPECT_EQ(encoding, row.string ? XA_STRING : compound) << row.name;
        DestroyWindow(w);
    }
}

}  // namespace
