#include "platform/shell/launch.h"

#include "platform/trace.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/kernel/temp_folder.h"

namespace platform {
namespace {

TEST(Launch, OnlyWebAddressesAreOpened) {
    trace::Scope scope;
    struct Case {
        const char* address;
        bool opened;
    };
    const Case cases[] = {
        {"http://example.com/a?b=1", true},
        {"HTTPS://example.com/音效", true},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"/usr/bin/xterm", false},
        {"-e http://x", false},
        {"", false},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(openAddress(c.address), c.opened);
        if (c.opened) expected.push_back(c.address);
    }
    EXPECT_EQ(trace::texts(trace::kOpenAddress), expected);
    EXPECT_EQ(trace::entries().size(), expected.size());  // refused ones leave no trace
}

TEST(Launch, ProgramsFoldersAndFilesAreRecordedNotRun) {
    testutil::TempFolder dir;
    std::ofstream(dir / "a.mp3") << "x";
    trace::Scope scope;
    EXPECT_TRUE(startProgram("/usr/bin/true", {"--flag", "带 空格"}));
    EXPECT_TRUE(openFolder(dir.path()));
    EXPECT_FALSE(openFolder(dir / "missing"));
    EXPECT_TRUE(showInFolder(dir.path() + "\\a.mp3"));
    EXPECT_FALSE(showInFolder(dir.path() + "\\b.mp3"));
    const std::vector<trace::Entry> expected = {
        {std::string(trace::kStartProgram), "/usr/bin/true --flag 带 空格"},
        {std::string(trace::kOpenFolder), dir.path()},
        {std::string(trace::kShowInFolder), dir.path() + "\\a.mp3"},
    };
    EXPECT_EQ(trace::entries(), expected);
}

TEST(Launch, CaptureRunsWithAnArgumentVector) {
    int status = -2;
    // The argument reaches the program as one piece; a shell would have run the second command.
    EXPECT_EQ(runAndCapture({"printf", "%s", "a; echo injected"}, &status), "a; echo injected");
    EXPECT_EQ(status, 0);
    runAndCapture({"false"}, &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(runAndCapture({"/nonexistent/program"}, &status), "");
    EXPECT_NE(status, 0);
}

}  // namespace
}  // namespace platform
