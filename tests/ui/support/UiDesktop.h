// The headless desktop for component-library tests: a fresh window system with a virtual
// clock, a plain window class to make hosts and child windows from, and a pump.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/win/win.h"
#include "ui/core/ComponentFonts.h"

namespace sonivex::testing {

class UiDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform::InitWindowSystem(platform::BackendKind::Headless));
        platform::WNDCLASSEX wc;
        wc.lpszClassName = kPlainClass;
        wc.hCursor = platform::LoadCursor(platform::Hmodule(), platform::IDC_ARROW);
        wc.lpfnWndProc = platform::WndProcFromFunction(&platform::DefWindowProc);
        ASSERT_NE(platform::RegisterClassEx(wc), 0u);
        // The part of the library's start that every element reads; tests that need the
        // rest of it start the library themselves.
        setStartUpDefaultFont();
    }
    void TearDown() override {
        resetComponentFonts();
        platform::ShutdownWindowSystem();
    }

    // A window of the plain class; a parent makes it a child window.
    platform::Hwnd plainWindow(platform::Rect r, platform::DWORD style = platform::WS_POPUP | platform::WS_VISIBLE,
                               platform::Hwnd parent = {}, platform::DWORD exStyle = 0) {
        if (parent) style |= platform::WS_CHILD;
        return platform::CreateWindowEx(exStyle, kPlainClass, "", style, r.left, r.top, r.width(), r.height(),
                                        parent, 0, platform::Hmodule(), 0);
    }

    // Handles everything that is waiting now.
    void pump() {
        platform::MSG m;
        while (platform::PeekMessage(&m, platform::Hwnd(), 0, 0, platform::PM_REMOVE)) {
            platform::TranslateMessage(&m);
            platform::DispatchMessage(&m);
        }
    }

    static constexpr const char* kPlainClass = "SxPlainWindow";
    platform::ScopedVirtualClock clock_;
};

}  // namespace sonivex::testing
