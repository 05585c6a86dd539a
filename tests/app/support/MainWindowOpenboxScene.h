// The whole main window on the program's own X11 back end under openbox, built as the
// program builds it (globals, message dialogs, the form and its start-up), with a run
// directory and a lock folder of its own and the help site mapped onto a local site that
// the test owns; the trace seam is off, so the band's load and the tray icon are real.
// Include it after the window system's headers: the X headers define macros that its
// names would trip on.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/globals/AppGlobals.h"
#include "app/frame/MainForm.h"
#include "app/start/MainStartup.h"
#include "app/settings/StartupConfig.h"
#include "app/start/MainFormEvents.h"
#include "platform/audio/AudioEngine.h"
#include "platform/kernel/folders.h"
#include "platform/net/ConnectTo.h"
#include "platform/trace.h"
#include "platform/win/win.h"
#include "support/EnvVar.h"
#include "support/SoundSite.h"
#include "ui/containers/MessageDialog.h"
#include "ui/containers/openbox_suite.h"

namespace sonivex::testing {

using platform::Hwnd;
using platform::Rect;

class MainWindowOpenboxScene : public OpenboxSuite {
protected:
    void SetUp() override {
        startDesktop(10, 10, 0xFFFFFF);
        if (IsSkipped() || HasFailure()) return;
        root_ = std::filesystem::temp_directory_path() / ("sx-mainwindow-x11-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root_ / "run");
        std::filesystem::create_directories(root_ / "runtime");
        ::chmod((root_ / "runtime").c_str(), 0700);
        runtime_ = std::make_unique<testutil::EnvVar>("XDG_RUNTIME_DIR", (root_ / "runtime").string());
        // With a display named and no session bus, the audio library's start would have
        // libdbus launch a bus through X11 and keep what it read for the life of the process.
        noBus_ = std::make_unique<testutil::EnvVar>("DBUS_SESSION_BUS_ADDRESS", "disabled:");
        platform::setRunDirectoryForTesting((root_ / "run").string());
        platform::trace::setRecording(false);
        platform::net::setConnectTo({site_.connectToEntry("help.site.test")});
        initGlobals();
        buildMessageDialogs();
        startupConfig() = StartupConfig{};
        startupConfig().helpSiteUrl = "help.site.test";
        form_ = loadMainForm(&onMainWindowCreated, &handleMainFormEvent);
        ASSERT_TRUE(form_);
        ASSERT_TRUE(pumpUntil([&] { return platform::IsWindowVisible(form_) != 0; }));
    }
    void TearDown() override {
        if (globalsBuilt()) {
            platform::AudioDestroy(globals().playerEngine.handle());
            if (platform::IsWindow(form_)) platform::DestroyWindow(form_);
            pumpUntil([] { return false; }, 100);
            freeMessageDialogs();
            freeGlobals();
        }
        stopDesktop();
        releaseSingleInstance();
        startupConfig() = StartupConfig{};
        platform::net::setConnectTo({});
        platform::setRunDirectoryForTesting("");
        runtime_.reset();
        noBus_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    // The screen's colour at a point of the main window's client area, as 0xRRGGBB.
    unsigned long shownAt(int x, int y) {
        Rect r;
        platform::GetWindowRect(form_, &r);
        XImage* image = XGetImage(probe(), DefaultRootWindow(probe()), r.left + x, r.top + y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return 0xBAD0BAD;
        const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
        XDestroyImage(image);
        return pixel;
    }

    // The screen's colours over a rectangle of the client area, 0xRRGGBB row by row; empty
    // when unreadable.
    std::vector<std::uint32_t> shownArea(const Rect& area) {
        Rect r;
        platform::GetWindowRect(form_, &r);
        XSync(probe(), False);
        std::vector<std::uint32_t> pixels;
        XImage* image = XGetImage(probe(), DefaultRootWindow(probe()), r.left + area.left, r.top + area.top,
                                  static_cast<unsigned>(area.width()), static_cast<unsigned>(area.height()), AllPlanes,
                                  ZPixmap);
        if (!image) return pixels;
        for (int y = 0; y < area.height(); ++y)
            for (int x = 0; x < area.width(); ++x)
                pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF));
        XDestroyImage(image);
        return pixels;
    }
    // A point of the client area on the screen.
    platform::Point onMain(int x, int y) {
        Rect r;
        platform::GetWindowRect(form_, &r);
        return {r.left + x, r.top + y};
    }

    sxtest::SoundSite site_;
    std::filesystem::path root_;
    std::unique_ptr<testutil::EnvVar> runtime_, noBus_;
    Hwnd form_;
};

}  // namespace sonivex::testing
