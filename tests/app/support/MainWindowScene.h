// The whole main window on the headless desktop (1024 x 768, a 30-pixel panel at the
// bottom), built as the program builds it: the global objects, the message dialogs and
// the component library, then the form, whose created notification runs the start-up of
// the main window (start-up values, the whole build, the window shown on its home page,
// the tray icon). Torn down again in the opposite order.
//
// Each test has a run directory of its own (so the settings file "qvdat.dll" starts
// absent), a private runtime folder for the single-instance lock, and the trace seam
// recording (tray, dialogs and opened addresses are recorded, not done). A test that
// wants other start-up values (a settings file, site addresses) overrides prepare(),
// which runs before the form is made.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "app/globals/AppGlobals.h"
#include "app/frame/MainForm.h"
#include "app/start/MainStartup.h"
#include "app/settings/StartupConfig.h"
#include "app/start/MainFormEvents.h"
#include "app/support/MainWindowParts.h"
#include "platform/audio/AudioEngine.h"
#include "platform/backend/headless/Headless.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/profile.h"
#include "platform/trace.h"
#include "platform/win/win.h"
#include "support/EnvVar.h"
#include "ui/containers/MessageDialog.h"
#include "ui/core/UiLibrary.h"
#include "ui/support/HostDesktop.h"

namespace sonivex::testing {

class MainWindowScene : public HostDesktop {
protected:
    void SetUp() override {
        static std::atomic<int> scenes{0};
        root_ = std::filesystem::temp_directory_path() /
                ("sx-mainwindow-" + std::to_string(::getpid()) + "-" + std::to_string(++scenes));
        std::filesystem::create_directories(root_ / "run");
        std::filesystem::create_directories(root_ / "runtime");
        ::chmod((root_ / "runtime").c_str(), 0700);
        runtime_ = std::make_unique<testutil::EnvVar>("XDG_RUNTIME_DIR", (root_ / "runtime").string());
        platform::setRunDirectoryForTesting((root_ / "run").string());
        trace_ = std::make_unique<platform::trace::Scope>();

        HostDesktop::SetUp();
        startMainWindowParts();
        prepare();
        form_ = loadMainForm(&onMainWindowCreated, &handleMainFormEvent);
        ASSERT_TRUE(form_) << "the form could not be made";
        pump();
    }

    void TearDown() override {
        endMainWindowParts();
        HostDesktop::TearDown();
        releaseSingleInstance();
        startupConfig() = StartupConfig{};
        trace_.reset();
        platform::setRunDirectoryForTesting("");
        runtime_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    // Runs before the form is made: the run directory exists and is empty, the globals
    // and the library are built.
    virtual void prepare() {}

    // The run directory (UTF-8, also its GBK form: the tests' names are ASCII).
    std::string runDirectory() const { return (root_ / "run").string(); }
    std::string settingsPath() const { return runDirectory() + "\\qvdat.dll"; }
    void writeSetting(const char* section, const char* key, const std::string& value) const {
        platform::WritePrivateProfileString(section, key, value, settingsPath());
    }
    std::string readSetting(const char* section, const char* key) const {
        return platform::GetPrivateProfileString(section, key, "", settingsPath());
    }

    platform::Hwnd form() const { return form_; }
    static AppGlobals& g() { return globals(); }

    static platform::Rect windowRect(platform::Hwnd w) {
        platform::Rect r;
        platform::GetWindowRect(w, &r);
        return r;
    }
    // The screen point at (x, y) of the form's client area.
    platform::Point screenPoint(int x, int y) const {
        const platform::Rect w = windowRect(form_);
        return {w.left + x, w.top + y};
    }
    // The middle of an element of the main window, on the screen.
    platform::Point middleOf(const ComponentBase& element) const {
        const platform::Rect r = element.getHostRect();
        return screenPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    void clickAt(platform::Point p) {
        platform::headless::mouseMove(p);
        pump();
        platform::headless::click(p);
        pump();
    }
    void clickElement(const ComponentBase& element) { clickAt(middleOf(element)); }
    // The middle of a list's item (a tile, a row) on the screen: the middle of the points of
    // the main window the list finds it at, every second one each way.
    platform::Point middleOfItem(const ListViewElement& list, int item) const {
        const platform::Rect place = list.getHostRect();
        platform::Rect found{place.right, place.bottom, place.left - 1, place.top - 1};
        for (int y = place.top; y < place.bottom; y += 2)
            for (int x = place.left; x < place.right; x += 2)
                if (list.itemAtPoint(x, y) == item)
                    found = {std::min(found.left, x), std::min(found.top, y), std::max(found.right, x),
                             std::max(found.bottom, y)};
        EXPECT_LE(found.left, found.right) << "no item " << item;
        return screenPoint((found.left + found.right) / 2, (found.top + found.bottom) / 2);
    }

    // Where the settings page is not built into the page area, a scroll panel stands in for
    // settingsPanels[1] on page 5, with content taller than the page so that it scrolls.
    void ensureSettingsPanel() {
        ScrollPanelElement& panel = globals().settingsPanels[1];
        if (panel.isCreated()) return;
        ScrollPanelCreateArgs args;
        args.parentIndex = globals().pageTabs[0].getIndex();
        args.width = 580, args.height = 417;
        panel.create(form_, args);
        PictureCreateArgs content;
        content.parentIndex = panel.getIndex();
        content.width = 500, content.height = 1400;
        settingsPanelContent_.create(form_, content);
        globals().pageTabs[0].bindWindow(5, panel.getIndex());
    }

private:
    std::filesystem::path root_;
    std::unique_ptr<testutil::EnvVar> runtime_;
    std::unique_ptr<platform::trace::Scope> trace_;
    platform::Hwnd form_;
    PictureElement settingsPanelContent_;
};

}  // namespace sonivex::testing
