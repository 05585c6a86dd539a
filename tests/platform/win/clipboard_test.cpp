// Clipboard text on the headless desktop: CF_TEXT-style GBK with CR LF line ends.
#include "WinFixture.h"

namespace wintest {
namespace {

using Clipboard = WinFixture;

TEST_F(Clipboard, TextComesBackWithCrLfLineEnds) {
    EXPECT_EQ(GetClipboardText(), "");
    struct Case {
        const char* name;
        std::string set;
        std::string read;
    };
    const Case cases[] = {
        {"plain GBK", "音量 50%", "音量 50%"},
        {"CR LF kept", "一\r\n二", "一\r\n二"},
        {"lone LF", "一\n二\n", "一\r\n二\r\n"},
        {"lone CR", "a\rb", "a\r\nb"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(SetClipboardText(c.set)) << c.name;
        EXPECT_EQ(GetClipboardText(), c.read) << c.name;
    }
}

}  // namespace
}  // namespace wintest
