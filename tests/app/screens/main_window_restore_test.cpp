// The start-up restore on the whole main window: each row a settings file (and list files)
// as the previous run left them, and the state the window starts in.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "app/globals/AppGlobals.h"
#include "app/support/MainWindowScene.h"
#include "platform/kernel/files.h"
#include "platform/win/win.h"

namespace sonivex {
namespace {

using testing::MainWindowScene;

struct RestoreCase {
    const char* name;
    std::string settings;  // the whole settings file; empty: none
    int page;              // of pageTabs[0] after the start
};

class MainWindowRestore : public MainWindowScene {
protected:
    void prepare() override {
        if (!given_.settings.empty()) {
            ASSERT_TRUE(platform::writeWholeFile(settingsPath(), given_.settings));
        }
    }
    static void given(const RestoreCase& c) { given_ = c; }
    std::string settingsBytes() const { return platform::readWholeFile(settingsPath()).value_or("<none>"); }

    static inline RestoreCase given_;
};

// Set before each scene is built (prepare runs inside SetUp).
class MainWindowRestoreTable : public MainWindowRestore, public ::testing::WithParamInterface<RestoreCase> {
protected:
    void SetUp() override {
        given(GetParam());
        MainWindowRestore::SetUp();
    }
};

// A later start (the built-in sounds are installed) with every restoring key set.
const std::string kLaterStart = "[shifou]\r\nshouci=2016\r\n[dangqian]\r\nshihoubaocun=shi\r\n";

int currentPage() { return globals().pageTabs[0].currentPage(); }

const RestoreCase kCases[] = {
    {"no settings file shows the home page", "", 1},
    {"saved online page", kLaterStart + "[daohan]\r\nweizhi=3\r\n", 3},
    {"saved local page", kLaterStart + "[daohan]\r\nweizhi=2\r\n", 2},
    {"saved settings part", kLaterStart + "[daohan]\r\nweizhi=4\r\n", 5},
    {"saved about part", kLaterStart + "[daohan]\r\nweizhi=5\r\n", 5},
    {"page outside 1 to 5 stays as built", kLaterStart + "[daohan]\r\nweizhi=9\r\n", 1},
    {"saved page without its switch",
     "[shifou]\r\nshouci=2016\r\n[dangqian]\r\nshihoubaocun=fou\r\n[daohan]\r\nweizhi=3\r\n", 1},
};

TEST_P(MainWindowRestoreTable, StartsInTheSavedState) {
    EXPECT_TRUE(platform::IsWindowVisible(form()));
    EXPECT_EQ(currentPage(), GetParam().page);
    // Nothing but the first-run marks is written while the state is restored.
    if (GetParam().settings.find("shouci=2016") != std::string::npos) {
        EXPECT_EQ(settingsBytes(), GetParam().settings);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, MainWindowRestoreTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                             std::string name;
                             for (const char c : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

}  // namespace
}  // namespace sonivex
