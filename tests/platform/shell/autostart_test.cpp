/*
 * Checks the desktop entry that starts a program at login by really writing, reading back and
 * deleting it below a temporary home. The fixture saves the two environment variables that decide
 * the folder, changes them for the test and puts them back afterwards. The last test turns on
 * trace recording, under which the same calls succeed but leave the disk alone.
 */
#include "platform/shell/autostart.h"

#include "platform/kernel/files.h"
#include "platform/trace.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/kernel/temp_folder.h"

namespace platform {
namespace {

// Points HOME and XDG_CONFIG_HOME at a temporary folder, so the real home is never touched.
class AutostartTest : public ::testing::Test {
protected:
    testutil::TempFolder home;
    void SetUp() override {
        saveEnv("HOME");
        saveEnv("XDG_CONFIG_HOME");
        ::setenv("HOME", home.path().c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
    }
    void TearDown() override {
        for (auto& [name, value] : saved_) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }

private:
    // An unset variable is kept as nullopt, so TearDown unsets it again instead of leaving it set
    // to an empty text. The value is copied because a later setenv may invalidate what getenv
    // returned.
    void saveEnv(const char* name) {
        const char* v = std::getenv(name);
        saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(AutostartTest, EntryHoldsTheQuotedRealPathPerUser) {
    // The executable's path is UTF-8, while the entry's name is a plain GBK literal; the file name
    // made from it is expected in UTF-8.
    const std::string exe = reinterpret_cast<const char*>(u8"/opt/My Apps/声效 \"v2\"/$x`y\\z%.bin");
    ASSERT_TRUE(setAutostart("声效板", exe));
    const std::string file = home.path() + "/.config/autostart/" + reinterpret_cast<const char*>(u8"声效板") + ".desktop";
    EXPECT_EQ(autostartFilePath("声效板"), file);
    const auto entry = readWholeFile(home.path() + "/.config/autostart/声效板.desktop");
    ASSERT_TRUE(entry.has_value());
    const std::string exec = std::string("Exec=\"/opt/My Apps/") + reinterpret_cast<const char*>(u8"声效") +
                             " \\\\\"v2\\\\\"/\\\\$x\\\\`y\\\\\\\\z%%.bin\"\n";
    EXPECT_NE(entry->find(exec), std::string::npos) << *entry;
    // rfind from position 0 can match at the start alone, so the group header must be the first
    // line.
    EXPECT_EQ(entry->rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_TRUE(deleteAutostart("声效板"));
    EXPECT_FALSE(pathExists(home.path() + "/.config/autostart/声效板.desktop"));
    EXPECT_TRUE(deleteAutostart("声效板"));  // already gone
}

TEST_F(AutostartTest, DefaultsToOwnExecutableAndHonoursXdgConfigHome) {
    ::setenv("XDG_CONFIG_HOME", (home / "cfg").c_str(), 1);
    ASSERT_TRUE(setAutostart("a/b"));  // a separator in the name stays inside the folder
    const auto entry = readWholeFile(home.path() + "/cfg/autostart/a_b.desktop");
    ASSERT_TRUE(entry.has_value());
    // Without a path argument the entry still holds an absolute one.
    EXPECT_NE(entry->find("Exec=\"/"), std::string::npos);
    // A line end in the path would break the Exec line in two, so the entry is refused.
    EXPECT_FALSE(setAutostart("x", "/a\nb"));
}

TEST_F(AutostartTest, RecordingWritesNothing) {
    trace::Scope scope;
    EXPECT_TRUE(setAutostart("声效板", "/opt/s/sonivex"));
    EXPECT_TRUE(deleteAutostart("声效板"));
    const std::vector<trace::Entry> expected = {
        {std::string(trace::kAutostartSet), "声效板\t/opt/s/sonivex"},
        {std::string(trace::kAutostartDelete), "声效板"},
    };
    // Compares order as well as content; a tab parts the name from the path.
    EXPECT_EQ(trace::entries(), expected);
    EXPECT_FALSE(pathExists(home.path() + "/.config/autostart"));
}

}  // namespace
}  // namespace platform
