// The headless desktop with the module globals built and an empty host table, for tests
// that create their own hosts: a 1024 x 768 screen whose work area leaves 30 pixels of
// panel at the bottom.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/headless/Headless.h"
#include "platform/win/Callables.h"
#include "ui/core/ModuleGlobals.h"
#include "ui/support/UiDesktop.h"

namespace sonivex::testing {

class HostDesktop : public UiDesktop {
protected:
    void SetUp() override {
        UiDesktop::SetUp();
        platform::headless::setScreen({0, 0, 1024, 768}, {0, 0, 1024, 738});
        initModuleGlobals();
    }
    void TearDown() override {
        for (platform::Hwnd w : platform::headless::zOrder()) platform::DestroyWindow(w);
        freeModuleGlobals();
        for (platform::WNDPROC proc : procs_) platform::ReleaseCallable(proc);
        UiDesktop::TearDown();
    }

    // A window of its own class whose procedure records every message number it gets
    // before the default handling (read with heard()).
    platform::Hwnd recordingWindow(platform::Rect r) {
        auto log = std::make_shared<std::vector<platform::UINT>>();
        const platform::WNDPROC proc = platform::MakeWndProc(
            [log](platform::Hwnd h, platform::UINT m, platform::WPARAM wp, platform::LPARAM lp) {
                log->push_back(m);
                return platform::DefWindowProc(h, m, wp, lp);
            });
        procs_.push_back(proc);
        const std::string name = "SxRecording" + std::to_string(procs_.size());
        platform::WNDCLASSEX wc;
        wc.lpszClassName = name;
        wc.lpfnWndProc = proc;
        platform::RegisterClassEx(wc);
        const platform::Hwnd w = platform::CreateWindowEx(0, name, "", platform::WS_POPUP | platform::WS_VISIBLE,
                                                          r.left, r.top, r.width(), r.height(), platform::Hwnd(),
                                                          0, platform::Hmodule(), 0);
        logs_[w.raw()] = log;
        return w;
    }
    std::vector<platform::UINT>& heard(platform::Hwnd w) { return *logs_.at(w.raw()); }

private:
    std::vector<platform::WNDPROC> procs_;
    std::map<std::intptr_t, std::shared_ptr<std::vector<platform::UINT>>> logs_;
};

}  // namespace sonivex::testing
