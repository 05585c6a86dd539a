// A host window on the headless desktop, with the module globals built, for element tests.
#pragma once

#include "ui/core/HostTable.h"
#include "ui/core/ModuleGlobals.h"
#include "ui/support/TestElement.h"
#include "ui/support/UiDesktop.h"
#include "ui/window/HostWindow.h"

namespace sonivex::testing {

class HostScene : public UiDesktop {
protected:
    void SetUp() override {
        UiDesktop::SetUp();
        initModuleGlobals();
        window = host.create({100, 100, 500, 400}, "host");
        ASSERT_TRUE(window);
        // The host's first paint, as a shown window gets it before anything is done in it.
        pump();
    }
    void TearDown() override {
        if (platform::IsWindow(window)) platform::DestroyWindow(window);
        freeModuleGlobals();
        UiDesktop::TearDown();
    }

    HostRecord& hostRec() { return *hostTable().recordOfWindow(window); }
    ElementRecord& rec(int index) { return *hostRec().element(index); }

    HostWindow host;
    platform::Hwnd window;
};

}  // namespace sonivex::testing
